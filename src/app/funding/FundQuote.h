#pragma once

// The amount stage of the add-funds sheet, as rules: where a goal's money goes (the Relay place,
// its name, logo, symbol and token), which road into Hyperliquid is cheaper than the one-step Relay
// move, and the texts of the "You get" box and its details. Pure.

#include "app/funding/FundingRecords.h"
#include "app/wallets/Holding.h"
#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/defi/Relay.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app::FundQuote {

// Where the goal's money goes: a chain for a token goal, Hyperliquid for the margin goal.
wallet::Relay::Place place(const FundGoal& goal);
// The place's name ("Hyperliquid" or the chain's name), its logo and the goal's symbol ("USDC").
std::string placeName(const FundGoal& goal);
std::string placeLogo(const FundGoal& goal);
std::string goalSymbol(const FundGoal& goal);

// The holding's token; none for its chain's own coin (and for a symbol the chain does not list).
std::optional<wallet::Token> sourceToken(const Holding& source);
// The decimals of the source's coin or token.
int sourceDecimals(const Holding& source);

// The allowance for the bridge transaction on Arbitrum, in dollars.
inline constexpr double bridgeFeeUSD = 0.01;

// What the route choice decides before any first leg is priced: a route, none, or that the first
// leg (a Relay move of the same USDC to Arbitrum) must be priced.
struct Choice {
  std::optional<wallet::HyperliquidRoute> route;
  bool needsLeg = false;
};
// For a USDC source moving `typed` whole units to Hyperliquid, with the one-step quote (none when it
// failed) and whether Arbitrum gas is missing.
Choice choose(const Holding& source, double typed, const std::optional<wallet::Relay::Quote>& oneStep,
              bool gasMissing);
// The road through Arbitrum from the first leg's quote (none when it failed) against the one-step fee.
std::optional<wallet::HyperliquidRoute> throughArbitrum(const std::optional<wallet::Relay::Quote>& leg,
                                                        double oneStepFee);

using Line = std::pair<std::string, std::string>;
// The "You get" amount: the route's, else the quote's amount with the goal symbol; "—" without both.
std::string youGet(const FundGoal& goal, const std::optional<wallet::HyperliquidRoute>& route,
                   const std::optional<wallet::Relay::Quote>& quote);
// The details under it (the route first); none without both.
std::vector<Line> details(const std::optional<wallet::HyperliquidRoute>& route,
                          const std::optional<wallet::Relay::Quote>& quote);
// "In under a minute" up to 60 s, else "In about <minutes> min".
std::string arrives(std::int64_t seconds);
// The savings label of a route that saves at least 5 cents; "" otherwise.
std::string saved(const std::optional<wallet::HyperliquidRoute>& route,
                  const std::optional<wallet::Relay::Quote>& quote);

inline constexpr const char* gasNote =
    "Add a little ETH on Arbitrum to use Hyperliquid's own bridge, the cheaper route.";

}  // namespace brisel::app::FundQuote
