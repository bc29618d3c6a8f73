/*
 * Decides how a funding move reaches its goal and words the amount, fee and time for the sheet.
 * choose() takes the one-step quote first and either settles on a bridge route, keeps the one-step
 * move, or asks for a first leg to Arbitrum to be priced; that leg's quote then goes to
 * throughArbitrum(), which returns a route only if the total beats the one-step fee. youGet(),
 * details() and saved() take the resulting route together with the one-step quote, and a route
 * wins wherever both are present. No state is kept between calls.
 */
#include "app/funding/FundQuote.h"

#include "app/kit/MoneyFmt.h"

#include <algorithm>
#include <charconv>

namespace brisel::app::FundQuote {

using wallet::HyperliquidRoute;
using wallet::Relay::Quote;

wallet::Relay::Place place(const FundGoal& goal) {
  if (goal.kind == FundGoal::Kind::token) {
    // A token goal whose chain is not found drops through to Hyperliquid. placeName() and
    // placeLogo() fall back the same way, so the destination and its label agree.
    if (const auto* chain = fundGoalChain(goal)) return wallet::Relay::Place::chain(*chain);
  }
  return wallet::Relay::Place::hyperliquid();
}

std::string placeName(const FundGoal& goal) {
  const auto* chain = goal.kind == FundGoal::Kind::token ? fundGoalChain(goal) : nullptr;
  return chain ? chain->name : "Hyperliquid";
}

std::string placeLogo(const FundGoal& goal) {
  const auto* chain = goal.kind == FundGoal::Kind::token ? fundGoalChain(goal) : nullptr;
  return chain ? chain->logo : "hyperliquid";
}

std::string goalSymbol(const FundGoal& goal) {
  return goal.kind == FundGoal::Kind::token ? goal.symbol : std::string("USDC");
}

std::optional<wallet::Token> sourceToken(const Holding& source) {
  // Checked before the token table, so the chain's own coin yields none and sourceDecimals() takes
  // nativeDecimals for it.
  if (source.symbol == source.chain.nativeSymbol) return std::nullopt;
  return source.chain.token(source.symbol);
}

int sourceDecimals(const Holding& source) {
  const auto token = sourceToken(source);
  return token ? token->decimals : source.chain.nativeDecimals;
}

namespace {

// A quote's amount text as a number; none when it does not read whole.
std::optional<double> number(const std::string& text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Trailing characters count as failure: "5.1x" gives none rather than 5.1, and so does empty
  // text.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

Choice choose(const Holding& source, double typed, const std::optional<Quote>& oneStep, bool gasMissing) {
  // An empty Choice (no route, no leg wanted) keeps the one-step move.
  if (source.symbol != "USDC" || source.chain.isTestnet || gasMissing) return {};
  if (source.chain.id == "arbitrum") {
    if (typed < 5.0) return {};
    // A tie keeps the one-step move. When its quote failed, the bridge is still offered, with
    // savedUSD 0 because there is nothing to compare with.
    if (oneStep && oneStep->feeUSD <= bridgeFeeUSD) return {};
    return {HyperliquidRoute{.kind = HyperliquidRoute::Kind::bridge,
                             .leg = std::nullopt,
                             .amountOut = MoneyFmt::amount(typed),
                             .feeUSD = bridgeFeeUSD,
                             .savedUSD = oneStep ? oneStep->feeUSD - bridgeFeeUSD : 0},
            false};
  }
  // From other chains the detour is priced only when the one-step quote carries a setup charge;
  // without a quote there is no fee to beat either.
  if (!oneStep || oneStep->setupUSD <= 0) return {};
  if (!wallet::Chain::arbitrum().token("USDC") || !source.chain.token("USDC")) return {};
  return {std::nullopt, true};
}

std::optional<HyperliquidRoute> throughArbitrum(const std::optional<Quote>& leg, double oneStepFee) {
  if (!leg) return std::nullopt;
  const auto out = number(leg->amountOut);
  // Tests what arrives on Arbitrum, not what was typed, and asks 5 cents more than the 5.0 minimum
  // in choose(): 5.04 is turned down, 5.05 passes.
  if (!out || *out < 5.05) return std::nullopt;
  // Both hops are counted: a leg at $0.20 makes $0.21, which against a one-step fee of $1.30 saves
  // $1.09. An equal total is turned down.
  const double fee = leg->feeUSD + bridgeFeeUSD;
  if (fee >= oneStepFee) return std::nullopt;
  return HyperliquidRoute{.kind = HyperliquidRoute::Kind::viaArbitrum,
                          .leg = leg,
                          .amountOut = leg->amountOut,
                          .feeUSD = fee,
                          .savedUSD = oneStepFee - fee};
}

std::string youGet(const FundGoal& goal, const std::optional<HyperliquidRoute>& route,
                   const std::optional<Quote>& quote) {
  if (route) return route->amountOut + " " + goalSymbol(goal);
  if (quote) return quote->amountOut + " " + goalSymbol(goal);
  return "\u2014";
}

std::string arrives(std::int64_t seconds) {
  if (seconds <= 60) return "In under a minute";
  // Whole minutes, rounded down: 150 seconds reads "In about 2 min".
  return "In about " + std::to_string(seconds / 60) + " min";
}

std::vector<Line> details(const std::optional<HyperliquidRoute>& route, const std::optional<Quote>& quote) {
  if (route) {
    const bool via = route->kind == HyperliquidRoute::Kind::viaArbitrum;
    return {{"Fee", MoneyFmt::usd(route->feeUSD, 2)},
            {"Arrives", via ? "In a few minutes" : "In about a minute"},
            {"Route", via ? "Relay to Arbitrum, then Hyperliquid's bridge" : "Hyperliquid's bridge"}};
  }
  if (!quote) return {};
  std::vector<Line> lines;
  if (quote->setupUSD <= 0) {
    lines.push_back({"Fee", MoneyFmt::usd(quote->feeUSD, 2)});
  } else {
    // feeUSD is taken to include the setup charge, so a fee of 1.25 with setup 1.00 shows as 0.25
    // and 1.00. The floor at zero keeps a setup larger than the fee from showing a negative
    // amount.
    lines.push_back({"Transfer fee", MoneyFmt::usd(std::max(0.0, quote->feeUSD - quote->setupUSD), 2)});
    lines.push_back(
        {"Hyperliquid account setup", MoneyFmt::usd(quote->setupUSD, 2) + ", first deposit only"});
  }
  lines.push_back({"Arrives", arrives(quote->seconds)});
  lines.push_back({"Route", "Relay"});
  return lines;
}

std::string saved(const std::optional<HyperliquidRoute>& route, const std::optional<Quote>& quote) {
  if (!route || route->savedUSD < 0.05) return {};
  std::string text = "Saves " + MoneyFmt::usd(route->savedUSD, 2) + " against the one-step route";
  if (quote && quote->setupUSD > 0) text += ": no new-account charge";
  return text;
}

}  // namespace brisel::app::FundQuote
