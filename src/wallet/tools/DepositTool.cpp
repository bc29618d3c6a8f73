/*
 * Runs a deposit request through a chain of checks, any of which can end it: project, amount or
 * share, network, market token, balance and policy. Unusable arguments throw, while a deposit that
 * can't go ahead comes back as an ordinary answer with a status. The amount travels as exact text
 * and integer token units; doubles serve the positivity check, the policy's dollar value and
 * displayed figures. Wallet facts all come through the desk, and the final step only attaches a
 * link carrying the settled network, token and amount.
 */
#include "wallet/tools/DepositTool.h"

#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/Units.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/tools/SendTool.h"
#include "wallet/tools/ToolNumbers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace brisel::wallet {

namespace {

// A value of another type counts as missing, so a numeric symbol ends in the same error as no
// symbol.
std::optional<std::string> text(const nlohmann::json& arguments, const char* key) {
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Changes only ASCII a to z, whatever the locale; other bytes, such as those of UTF-8 letters,
// stay as they are.
std::string upper(std::string value) {
  for (auto& c : value) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return value;
}

std::string lower(std::string value) {
  for (auto& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return value;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Halves away from zero.
double cents(double value) { return std::round(value * 100) / 100; }

// Every Aave token of every main network: "USDC on Ethereum, USDT on Ethereum, ...".
std::string depositable() {
  std::string out;
  for (const Chain& chain : Chain::mainnets()) {
    for (const Token& token : AaveV3::tokens(chain)) {
      if (!out.empty()) out += ", ";
      out += token.symbol + " on " + chain.name;
    }
  }
  return out;
}

core::ToolOutcome unsupported(const std::string& note) {
  return core::toolJson({{"status", "unsupported"}, {"prepared", false}, {"note", note}});
}

}  // namespace

// A JSON number is taken as it is, sign included; only text has to pass the stricter decimal
// reading.
std::optional<double> readAmount(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  return toolnumbers::number(value.get_ref<const std::string&>());
}

std::string plainAmount(double value) {
  std::string out = toolnumbers::fixed(value, 6);
  // Zeros are stripped only behind a point, so "1.500000" becomes "1.5" and "2.000000" becomes
  // "2", while a text like "100" would keep its zeros.
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  // A tiny negative such as -0.0000001 is rounded to "-0.000000" and stripped to "-0", so the sign
  // is dropped here.
  if (out == "-0") out = "0";
  return out;
}

core::ToolOutcome prepareDeposit(const nlohmann::json& arguments, DepositDesk& desk, std::stop_token stop) {
  const std::string project =
      text(arguments, "project").value_or(text(arguments, "pool").value_or("aave-v3"));
  // "project" wins over "pool", and with neither the request counts as Aave. The match is a
  // substring in any case, and an empty name passes too.
  if (const auto p = lower(project); !p.empty() && p.find("aave") == std::string::npos) {
    return unsupported(
        "Brisel can only deposit into Aave v3 (Ethereum, Base, Arbitrum) from chat for now. Other "
        "pools are in Earn, DeFi, with Ask.");
  }
  const std::string sym = upper(text(arguments, "symbol").value_or(""));
  const auto amountIt = arguments.find("amount");
  const auto percentIt = arguments.find("percent");
  // An explicit null percent counts as not given, so the request is then read by its amount.
  const bool byShare = percentIt != arguments.end() && !percentIt->is_null();
  auto amount = amountIt == arguments.end() ? std::nullopt : toolnumbers::exactAmount(*amountIt);
  if (byShare && amountIt != arguments.end() && !amountIt->is_null())
    throw core::ToolError("Give an amount or a share, not both");
  // With a share the amount is still empty here and is filled in further down, once the balance is
  // known; the positivity check therefore applies only to a stated amount.
  if (sym.empty() || (!byShare && !(toolnumbers::number(amount.value_or("")).value_or(0) > 0)))
    throw core::ToolError("Needs symbol and a positive amount");

  const auto pick =
      pickChain(text(arguments, "chain"), sym, aaveChains(sym), "deposit", desk.holdings(sym, stop));
  if (pick.ask) return *pick.ask;
  // This refers into pick, which has to stay alive for the rest of the function.
  const Chain& chain = *pick.chain;

  const auto tokens = AaveV3::tokens(chain);
  const auto token = std::find_if(tokens.begin(), tokens.end(),
                                  [&](const Token& t) { return sameIgnoringCase(t.symbol, sym); });
  if (token == tokens.end()) {
    return unsupported("Brisel can't deposit " + sym + " into Aave on " + chain.name +
                       ". It can: " + depositable() + ".");
  }

  // The lookup is case-sensitive, so it uses the market's own spelling of the symbol, not the
  // upper-cased one from the request.
  const auto heldText = desk.held(chain, token->symbol, stop);
  UInt128 heldUnits = 0;
  if (heldText) {
    try {
      heldUnits = Units::parse(*heldText, token->decimals);
    } catch (const std::exception&) {
      // A balance that can't be read counts as nothing held, so the deposit ends as insufficient
      // instead of going ahead on an unknown balance.
      heldUnits = 0;
    }
  }
  // A share is of what the wallet holds there.
  if (byShare) {
    const UInt128 part = toolnumbers::share(heldUnits, *percentIt);
    // Covers an empty wallet as well as a share too small to make one token unit.
    if (part == 0) {
      return core::toolJson({{"status", "insufficient"},
                             {"prepared", false},
                             {"holding", "0 " + token->symbol + " on " + chain.name},
                             {"note", "Nothing was prepared: there is no " + token->symbol + " on " +
                                          chain.name + " to deposit. Tell the user."}});
    }
    // Turning the share back into text lets it take the same path as a stated amount from here on.
    amount = Units::format(part, token->decimals);
  }
  // The amount stays the exact text asked for: more decimals than the token has are refused, never
  // rounded into another amount.
  const UInt128 units = toolnumbers::tokenUnits(*amount, token->decimals, token->symbol);
  const auto value = toolnumbers::number(*amount);
  // Compared in whole token units, so no rounding can hide a shortfall: with 6 decimals, 10 held
  // is 10000000 units and a request for 10.000001 is 10000001, which is refused.
  if (units > heldUnits) {
    const double held = heldText ? toolnumbers::number(*heldText).value_or(0) : 0;
    return core::toolJson({{"status", "insufficient"},
                           {"prepared", false},
                           {"holding", Units::approx(held) + " " + token->symbol + " on " + chain.name},
                           {"note", "Nothing was prepared: the deposit needs " + Units::approx(*amount) +
                                        " " + token->symbol + " on " + chain.name + ". Tell the user."}});
  }
  const std::string exact = Units::format(units, token->decimals);

  // Other tokens get no price here, so the policy is asked with no dollar value instead of a
  // guessed one.
  const auto usd = dollarStable(token->symbol) ? value : std::nullopt;
  const auto verdict = desk.verdict(usd, stop);
  if (verdict.decision == PolicyVerdict::Decision::block) {
    return core::toolJson({{"status", "blocked"},
                           {"reasons", verdict.blocks},
                           {"note", "Nothing was prepared. Tell the user why."}});
  }

  // Read only for the displayed rate; without a pool the answer just lacks "apy_pct" and the
  // deposit still goes on.
  const auto pool = desk.pool(chain, token->symbol, stop);
  nlohmann::json answer = {{"status", "review_opened"},
                           {"kind", "deposit"},
                           {"executed", false},
                           {"pool", "Aave v3 on " + chain.name},
                           {"amount", exact + " " + token->symbol},
                           {"note", "Waiting for the user to review the deposit and approve it with " +
                                        std::string(platform::PlatformWords::approvalWord) + "."}};
  if (pool) {
    // The base rate leaves out rewards. When it isn't given it is the total less the reward, so
    // 5.0 with a reward of 1.2 gives 3.8, and never less than 0.
    const double base =
        pool->apyBase ? *pool->apyBase : std::max(0.0, pool->apy - pool->apyReward.value_or(0));
    answer["apy_pct"] = cents(base);
  }
  if (const auto name = desk.walletName(stop)) answer["wallet"] = *name;
  auto outcome = core::toolJson(answer);
  // The link uses the amount formatted from the checked units, so the review opens with the amount
  // that was compared with the balance and judged by the policy.
  outcome.action =
      core::Action("Review deposit", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                   std::string("leaf"), "earn-deposit:" + chain.id + ":" + token->symbol + ":" + exact);
  return outcome;
}

}  // namespace brisel::wallet
