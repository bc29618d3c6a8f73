#pragma once

// The rules every Earn screen shares: which yield pools the app itself can deposit into, the one
// APY text, the plain amount of deposit links, a pool's base rate, the Savings tab's list and its
// texts, and the pool row's and detail's texts. Pure functions over the pools and the holdings; safe
// from any thread.

#include "app/stores/EarnTables.h"
#include "app/stores/ExploreData.h"
#include "app/wallets/Holding.h"
#include "platform/Date.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::app {

using EarnPool = wallet::EarnData::Pool;

namespace EarnRoute {

// The network and token a deposit into the pool goes through.
struct Route {
  wallet::Chain chain;
  wallet::Token token;
  bool operator==(const Route&) const = default;
};

// An Aave v3 reserve without pool meta, on a main network whose id is the pool's network name in
// lower case, where the app knows the Aave pool contract and the token: that network and token.
std::optional<Route> aave(const EarnPool& pool);

}  // namespace EarnRoute

namespace EarnTabs {
// The tab a request word asks for: "save", "positions" or "explore" as they are, and "defi", "arb"
// and "reverse" for Explore; none for any other word (which then stays for another page).
std::optional<std::string> requested(std::string_view word);
}  // namespace EarnTabs

namespace AmountFmt {
// "%.6f" (locale-free), then trailing zeros and a trailing point removed: 0.0000004 is "0".
std::string plain(double value);
}  // namespace AmountFmt

namespace EarnPoolRow {
// "—" for none; else the number in the locale with one fraction digit from 10 up and two below,
// followed by "%".
std::string pct(std::optional<double> value, std::string_view locale);
std::string pct(std::optional<double> value);
}  // namespace EarnPoolRow

namespace EarnRates {
// apyBase when present; else apy less apyReward (0 when absent), never below 0.
double base(const EarnPool& pool);
// Whether the pool lists reward tokens (apyReward above 0).
bool hasRewards(const EarnPool& pool);
}  // namespace EarnRates

// "earn-deposit:<chain id>:<symbol>[:<amount>]" split on every ":" (empty pieces kept).
struct DepositLink {
  std::string chain;
  std::string symbol;
  std::string amount;  // empty when the link has none
  bool operator==(const DepositLink&) const = default;
};
// None for a link of fewer than three pieces.
std::optional<DepositLink> parseDepositLink(std::string_view link);
// The link the assistant puts on its deposit button.
std::string depositLink(const wallet::Chain& chain, std::string_view symbol, double amount);

namespace EarnLookup {
// The first Aave v3 pool of the feed without pool meta on `chain` (the feed's network name in lower
// case is the chain's id) whose symbol is `symbol` ignoring case.
std::optional<EarnPool> inFeed(const std::vector<EarnPool>& pools, const wallet::Chain& chain,
                               std::string_view symbol);
// The pool made from a reserve read on chain: id "aave-v3-<chain id>-<symbol>", no TVL, the rate as
// both APY and base APY.
EarnPool fromReserve(const wallet::Chain& chain, const wallet::Token& token, double supplyAPY);
}  // namespace EarnLookup

namespace EarnKept {
// When the rates shown were read, for a note that they are kept from before: the time in the
// locale ("10:42 AM"), with the date before it ("3/5/24, 10:42 AM") when it isn't today; none
// without a date.
std::string when(const std::optional<platform::Date>& read, platform::Date now, std::string_view locale);
}  // namespace EarnKept

namespace EarnSavings {

// The Solana lenders the tab lists, by project, and the directory names they open.
const std::vector<std::pair<std::string, std::string>>& solanaLenders();

// An Aave v3 reserve without pool meta on an EVM main network whose id is the pool's network name in
// lower case.
bool isAave(const EarnPool& pool);
// The directory entry of a Solana lender's USDC, USDT or SOL pool, or none.
std::optional<ExploreDapp> opensApp(const EarnPool& pool);
// The token held across every wallet on the route's network, in token units; 0 without a route.
double held(const EarnPool& pool, const std::vector<Holding>& holdings);
// The base rate with a route, else the APY.
double shownRate(const EarnPool& pool);
// None for a depositable pool with rewards; else the 30-day mean (maybe none).
std::optional<double> average(const EarnPool& pool);

// The pools the tab lists, in its order: held ones first, Ethereum's last, then by shown rate
// (stable).
std::vector<EarnPool> list(const std::vector<EarnPool>& pools, const std::vector<Holding>& holdings);

// What a row's button does.
enum class Button { none, deposit, openLender, openAave };
struct Row {
  std::string title;     // "<symbol> on <network>"
  std::string subtitle;  // "<project>[, you have <held>], <TVL> available[, <avg> 30-day avg]"
  std::string rate;      // the shown rate's APY text
  std::optional<std::string> logo;
  Button button = Button::none;
  std::optional<std::string> url;   // the site an Open button opens
  std::optional<ExploreDapp> dapp;  // its directory entry
};
Row row(const EarnPool& pool, const std::vector<Holding>& holdings, std::string_view locale);

inline constexpr std::string_view intro =
    "Lend your dollars and earn interest every second. You can withdraw whenever the pool has spare "
    "cash, shown on each row as available. Base, Arbitrum and Solana cost cents; Ethereum costs "
    "dollars in gas.";
inline constexpr std::string_view failedText = "Couldn't load rates";
inline constexpr std::string_view loadingText = "Loading rates";
inline constexpr std::string_view emptyText = "No savings pools right now";
inline constexpr std::string_view sourceText =
    "Live rates from DefiLlama. Rates change; past rates aren't a promise.";
// The source note while the rates are kept from before: "Rates from DefiLlama as of 10:42 AM, kept
// from before: not live. Rates change; past rates aren't a promise." ("an earlier read" without a time).
std::string keptText(const std::optional<std::string>& when);

}  // namespace EarnSavings

namespace EarnPoolTexts {
// "<network>, <TVL> TVL[, <pool meta>]".
std::string subtitle(const EarnPool& pool, std::string_view locale);
// The detail's six key-value pairs.
std::vector<std::pair<std::string, std::string>> facts(const EarnPool& pool, std::string_view locale);
// The mean APY of the points.
std::optional<double> average(const std::vector<double>& apys);
// The question the Ask button sends.
std::string question(const EarnPool& pool, std::string_view locale);
// The detail's site: "Open <name>" when the app cannot deposit and the project has a site.
std::optional<std::string> site(const EarnPool& pool);
// The first directory entry whose site has the same host as `url`.
std::optional<ExploreDapp> dappFor(std::string_view url);
// The yields provider's icon of the project under `base` (scheme and host).
std::string iconURL(std::string_view base, const EarnPool& pool);

inline constexpr std::string_view historyTitle = "APY, last 90 days";
inline constexpr std::string_view loadingHistory = "Loading history";
inline constexpr std::string_view failedHistory = "Couldn't load history";
inline constexpr std::string_view sourceText =
    "Data from DefiLlama. Yields change; past APY isn't a promise.";
}  // namespace EarnPoolTexts

}  // namespace brisel::app
