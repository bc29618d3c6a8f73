/*
 * Gathers the destination, amount and symbol, settles the network, and asks the policy about the
 * send's dollar value before the desk prepares anything. A refusal can come from the policy or,
 * later, from the prepared send itself; both give the same blocked answer. Otherwise the policy's
 * warnings join the approval card, which travels inside the answer's action. Pricing is best
 * effort: a failed lookup means no dollar value, not a failed send, and the policy then judges
 * without one.
 */
#include "wallet/tools/SendTool.h"

#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/tools/ToolNumbers.h"

#include <array>
#include <cmath>

namespace brisel::wallet {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

std::optional<std::string> text(const nlohmann::json& arguments, const char* key) {
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Text is used as sent; a number becomes its exact decimal text, and one a double may not hold
// exactly is refused rather than sent as a neighbouring amount; anything else is missing.
std::optional<std::string> amountText(const nlohmann::json& arguments) {
  const auto it = arguments.find("amount");
  if (it == arguments.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) {
    if (auto exact = toolnumbers::exactAmount(*it)) return exact;
    throw core::ToolError("Not a valid amount. Give the amount as text, such as \"0.5\".");
  }
  return std::nullopt;
}

}  // namespace

// Matches the exact spelling, so "usdc" is not found; prepareSend upper-cases the symbol before it
// gets here.
bool dollarStable(std::string_view symbol) {
  static constexpr std::array<std::string_view, 6> stable = {"USDC", "USDT", "USDT0",
                                                             "DAI",  "USDE", "USDC.E"};
  return std::find(stable.begin(), stable.end(), symbol) != stable.end();
}

std::optional<double> sendValueUSD(const std::string& symbol, std::optional<double> amount,
                                   ToolMarkets& markets, std::stop_token stop) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // amounts.
  if (!amount || !(*amount > 0)) return std::nullopt;
  if (dollarStable(symbol)) return amount;
  try {
    const auto market =
        ToolMarkets::resolve(symbol, markets.contexts(std::nullopt, std::chrono::seconds(5), stop));
    if (!market || !(market->mark > 0)) return std::nullopt;
    // A contract on 1,000 units has its mark divided: a mark of 12 means 0.012 a token, so 5000
    // tokens are worth 60 dollars.
    const double price = ToolMarkets::thousandOf(market->coin) ? market->mark / 1000 : market->mark;
    const double value = price * *amount;
    // A product too large for a double becomes infinity, which is reported as no value.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
  } catch (const std::exception&) {
    // Market failures end here, so a price service that is down can't abort the send before the
    // policy has been asked.
    return std::nullopt;
  }
}

core::ToolOutcome prepareSend(const nlohmann::json& arguments, ToolMarkets& markets, SendDesk& desk,
                              std::stop_token stop) {
  const auto to = text(arguments, "to_address");
  const auto amount = amountText(arguments);
  const auto symbol = text(arguments, "symbol");
  // An amount that is neither text nor a number counts as missing here, while a number without an
  // exact decimal text has already thrown its own error.
  if (!to || !amount || !symbol) throw core::ToolError("Needs to_address, amount and symbol");
  const auto requested = text(arguments, "chain");

  const auto pick =
      pickChain(requested, *symbol, sendChains(*symbol, *to), "send", desk.holdings(*symbol, stop));
  if (pick.ask) return *pick.ask;
  const Chain& chain = *pick.chain;

  const auto blocked = [](const std::vector<std::string>& reasons) {
    return core::toolJson(
        {{"status", "blocked"}, {"reasons", reasons}, {"note", "Nothing was prepared. Tell the user why."}});
  };
  // Pricing and preparing use the upper-case symbol; chain picking above works with the symbol as
  // given.
  const std::string sym = upper(*symbol);
  const auto usd = sendValueUSD(sym, desk.amountValue(*amount), markets, stop);
  // The network's kind goes along with the address, so this must wait until the network is
  // settled.
  const auto verdict = desk.verdict(usd, SpendPolicy::Payee{*to, chain.kind}, stop);
  // Asked before preparing, so a send the policy blocks never gets a review card.
  if (verdict.decision == PolicyVerdict::Decision::block) return blocked(verdict.blocks);

  auto prepared = desk.prepare(chain, *to, *amount, sym, stop);
  // A review whose approval can only refuse it is not opened: the wallet judges the cap again on the
  // send's own price, and without one of now (the price service is down) it moves nothing.
  if (prepared.refusal) return blocked({*prepared.refusal});
  auto approval = std::move(prepared.approval);
  // The policy's warnings follow those the card already has, so the user sees both when approving.
  approval.warnings.insert(approval.warnings.end(), verdict.warnings.begin(), verdict.warnings.end());
  nlohmann::json answer = {{"status", "review_opened"},
                           {"kind", "send"},
                           {"executed", false},
                           {"network", chain.name},
                           {"amount", prepared.amount},
                           {"note", "Waiting for the user to approve with " +
                                        std::string(platform::PlatformWords::approvalWord) + "."}};
  if (prepared.wallet) answer["wallet"] = *prepared.wallet;
  auto outcome = core::toolJson(answer);
  // The card itself is moved into the action, so approval must not be used after this.
  outcome.action = core::Action("Review send", std::move(approval), std::nullopt, std::nullopt, std::nullopt,
                                false, std::nullopt, std::nullopt);
  return outcome;
}

}  // namespace brisel::wallet
