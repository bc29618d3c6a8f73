/*
 * Turns a withdrawal request into a refusal, a plain answer or a button carrying a review.
 * prepareWithdraw checks the symbol and amount first, then asks the desk for wallets and
 * positions, narrows the positions to one and settles how much of it to take. Throughout, an
 * amount of none means the whole deposit, and an exact amount counts the token's smallest units.
 * The review itself comes from the desk; withdrawApproval words it from the same position and
 * amount.
 */
#include "wallet/tools/WithdrawTool.h"

#include "core/text/Names.h"
#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/Units.h"
#include "wallet/tools/BriselToolbox.h"
#include "wallet/tools/DepositTool.h"
#include "wallet/tools/ToolNumbers.h"

#include <algorithm>
#include <cmath>

namespace brisel::wallet {

namespace {

// Only a to z change; bytes of non-ASCII text pass through untouched, whatever the locale.
std::string upper(std::string value) {
  for (auto& c : value) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return value;
}

std::string lower(std::string value) {
  for (auto& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return value;
}

// The amount asked for, as its exact text: none for everything (no amount, or the word "all"); a
// text that reads as no number is refused rather than taken as everything.
std::optional<std::string> askedAmount(const nlohmann::json& arguments) {
  const auto it = arguments.find("amount");
  if (it == arguments.end() || it->is_null()) return std::nullopt;
  // Case does not matter here, so "ALL" and "All" also mean everything.
  if (it->is_string() && lower(it->get<std::string>()) == "all") return std::nullopt;
  const auto value = toolnumbers::exactAmount(*it);
  if (!value) throw core::ToolError("Not a valid amount");
  return value;
}

// None when the id is not in the list, which leaves the fallback wording to the caller.
std::optional<std::string> walletNamed(const std::vector<ListedWallet>& wallets, const platform::Uuid& id) {
  const auto it =
      std::find_if(wallets.begin(), wallets.end(), [&](const ListedWallet& w) { return w.id == id; });
  if (it == wallets.end()) return std::nullopt;
  return it->name;
}

// Shortened with a digit limit of 4, so this text is for reading; comparisons use the raw units in
// position.amount.
std::string held(const AavePosition& position) {
  return Units::format(position.amount, position.token.decimals, 4);
}

}  // namespace

core::Approval withdrawApproval(const AavePosition& position, std::optional<UInt128> amount,
                                const std::optional<std::string>& askedBy,
                                const std::optional<std::string>& walletName,
                                core::Approval::Operation perform) {
  const std::string& sym = position.token.symbol;
  // None stays none here, and the texts below then say "All, about ..." with the shortened
  // holding, because interest can still change the total.
  const auto exact = amount ? std::optional(Units::format(*amount, position.token.decimals)) : std::nullopt;
  std::vector<std::vector<std::string>> lines = {
      {"From", "Aave v3, " + position.chain.name},
      {"Amount", exact ? *exact + " " + sym : "All, about " + held(position) + " " + sym},
      {"To", walletName ? core::names::inSentence(*walletName) : std::string("Your wallet")},
  };
  if (position.supplyAPY) {
    // supplyAPY is a fraction: 0.0312 is shown as 3.12% APY.
    lines.push_back({"Earning now", toolnumbers::fixed(*position.supplyAPY * 100, 2) + "% APY"});
  }
  if (askedBy) lines.push_back({"Asked for by", *askedBy});
  return core::Approval("Withdraw on " + position.chain.name,
                        "Withdraw " + exact.value_or("all") + " " + sym + " from Aave", std::move(lines), {},
                        "Withdrew " + sym + " from Aave", std::nullopt, std::nullopt, {}, std::move(perform));
}

core::ToolOutcome prepareWithdraw(const nlohmann::json& arguments, const std::string& askedBy,
                                  WithdrawDesk& desk, std::stop_token stop) {
  const auto symbolIt = arguments.find("symbol");
  const std::string sym =
      symbolIt != arguments.end() && symbolIt->is_string() ? upper(symbolIt->get<std::string>()) : "";
  // A symbol that is missing, not text or empty ends here, before the desk is asked and the worker
  // has to wait.
  if (sym.empty()) throw core::ToolError("Needs symbol");
  const auto amount = askedAmount(arguments);

  const auto wallets = desk.wallets(stop);
  if (wallets.empty()) {
    throw core::ToolError("No wallet on " + std::string(platform::PlatformWords::thisDevice) + " yet");
  }

  std::optional<Chain> filter;
  // A chain that is missing, not text or empty sets no filter; a name that findChain does not know
  // is refused, so a typing error never widens the search to every network.
  if (const auto it = arguments.find("chain");
      it != arguments.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    const auto& asked = it->get_ref<const std::string&>();
    const Chain* found = BriselToolbox::findChain(asked);
    if (!found) throw core::ToolError("Unknown chain " + asked);
    filter = *found;
  }

  const auto read = desk.positions(stop);
  std::vector<AavePosition> matches;
  for (const auto& position : read.positions) {
    // Both sides are folded because sym was upper-cased above while a token may be written in
    // mixed case: "USDe" has to match "USDE".
    if (lower(position.token.symbol) != lower(sym)) continue;
    if (filter && position.chain.id != filter->id) continue;
    matches.push_back(position);
  }

  if (matches.empty()) {
    nlohmann::json answer = {{"status", "nothing_to_withdraw"},
                             {"prepared", false},
                             {"note", "The user has no " + sym + " in Aave" +
                                          (filter ? " on " + filter->name : std::string()) + ". Tell them."}};
    // Networks that could not be read are listed by id, since an empty result says nothing about
    // deposits there.
    if (!read.failed.empty()) {
      auto& unreachable = answer["unreachable"] = nlohmann::json::array();
      for (const auto& chain : read.failed) unreachable.push_back(chain.id);
    }
    return core::toolJson(answer);
  }

  // Several matches are never settled by guessing: the answer describes each one, and the wallet's
  // name is added only when more than one wallet is listed.
  if (matches.size() > 1) {
    std::string described;
    for (const auto& match : matches) {
      if (!described.empty()) described += ", ";
      described += held(match) + " " + match.token.symbol + " on " + match.chain.name;
      if (wallets.size() > 1)
        described += " (" + walletNamed(wallets, match.walletID).value_or("wallet") + ")";
    }
    return core::toolJson({{"status", "needs_choice"},
                           {"prepared", false},
                           {"question", "Which deposit? " + described + "."},
                           {"note", "Nothing was prepared. Ask the user which one."}});
  }

  // The two returns above leave exactly one match.
  const AavePosition& position = matches.front();
  // Stays none for the whole deposit.
  std::optional<UInt128> units;
  // A share and an exact amount exclude each other. An amount of "all" was already read as none,
  // so it does not clash with a percent.
  if (const auto percent = arguments.find("percent"); percent != arguments.end() && !percent->is_null()) {
    if (amount) throw core::ToolError("Give an amount or a share, not both");
    // A share of the deposit; all of it is everything, interest that comes in meanwhile too.
    const UInt128 part = toolnumbers::share(position.amount, *percent);
    if (part != position.amount) units = part;
    // A share too small to make up one unit would otherwise prepare a withdrawal of nothing.
    if (units && *units == 0) throw core::ToolError("Not a valid amount");
  } else if (amount) {
    // The text becomes smallest units: "1.5" of a token with 6 decimals is 1500000.
    units = toolnumbers::tokenUnits(*amount, position.token.decimals, position.token.symbol);
    // Asking for exactly the deposited amount passes and stays an exact figure, unlike a share of
    // 100 percent, which becomes none.
    if (*units > position.amount) {
      const std::string supplied = held(position) + " " + position.token.symbol;
      return core::toolJson(
          {{"status", "insufficient"},
           {"prepared", false},
           {"supplied", supplied},
           {"note", "Only " + supplied + " is in Aave on " + position.chain.name + ". Tell the user."}});
    }
  }

  // Built before the answer, so an error from the desk leaves the function and "review_opened" is
  // never reported without a review.
  auto approval = desk.approval(position, units, askedBy, stop);
  return core::ToolOutcome(
      R"({"status":"review_opened","kind":"withdraw","executed":false,"note":"Waiting for the user to approve with )" +
          std::string(platform::PlatformWords::approvalWord) + R"(."})",
      core::Action("Review withdrawal", std::move(approval)));
}

}  // namespace brisel::wallet
