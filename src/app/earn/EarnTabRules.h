#pragma once

// The rules of the Earn page's Your deposits and Explore tabs: which yield pools the DeFi list shows
// under its asset filter and network, the funding-carry rows chosen from the perp markets with their
// texts, the vault question, and the texts of a supplied position. Pure functions; safe from any
// thread.

#include "app/earn/EarnRules.h"
#include "app/wallets/WalletAccount.h"
#include "wallet/Chain.h"
#include "wallet/defi/AavePosition.h"
#include "wallet/market/TradeData.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::app {

namespace EarnDeFi {

// The asset filters in the control's order.
const std::vector<std::string>& filters();
// Whether the pool passes the filter of that key; a key that is no filter passes every pool.
bool passes(std::string_view filter, const EarnPool& pool);
// The networks of the menu in its order: the feed's name and the name shown.
const std::vector<std::pair<std::string, std::string>>& networks();
// The menu button's label: "All networks" for "All", else the network's display name.
std::string menuLabel(std::string_view chain);
// The pools the list shows: the feed's order, those passing the filter on the network ("All": any),
// the first 30.
std::vector<EarnPool> visible(const std::vector<EarnPool>& pools, std::string_view filter,
                              std::string_view chain);

inline constexpr std::size_t limit = 30;
inline constexpr std::string_view all = "All";
inline constexpr std::string_view allNetworks = "All networks";
inline constexpr std::string_view menuTitle = "Network";
inline constexpr std::string_view loadingText = "Loading yields from DefiLlama";
inline constexpr std::string_view failedText = "Couldn't reach DefiLlama";
inline constexpr std::string_view emptyText = "No pools match";
inline constexpr std::string_view sourceText =
    "Largest pools first, at least $10M deep ($1M for Aave pools Brisel deposits into). APY from "
    "DefiLlama, refreshed hourly.";
// The note while the APY is kept from before: "Largest pools first, … APY from DefiLlama as of
// 10:42 AM, kept from before: not live." ("an earlier read" without a time).
std::string keptText(const std::optional<std::string>& when);

}  // namespace EarnDeFi

namespace EarnCarry {

// The part of the coin after its last ":" (empty pieces dropped); the whole coin when none is left.
std::string symbol(std::string_view coin);
// |funding| × 24 × 365 × 100: the yearly rate in percent, without its sign.
double yearly(double funding);
// "Cash and carry" from 0 up, "Reverse carry" below.
std::string carryName(double funding);

struct Row {
  std::string coin;
  std::string symbol;
  std::optional<std::string> logo;  // the symbol when it has artwork
  std::string title;                // "BTC cash and carry", or the symbol alone when compact
  std::string detail;               // "Funding 0.001% an hour, $1.2B volume", or "Cash and carry, 0.001%/h"
  std::string rate;                 // the yearly rate as the pool rows write a percentage
  std::string question;             // what Ask sends
  bool operator==(const Row&) const = default;
};

// The markets of the main dex trading at least $20M a day, by yearly rate (largest first), the first 8.
std::vector<wallet::TradeData::Perp> chosen(const std::vector<wallet::TradeData::Perp>& perps);
Row row(const wallet::TradeData::Perp& perp, bool compact, std::string_view locale);
std::vector<Row> rows(const std::vector<wallet::TradeData::Perp>& perps, bool compact,
                      std::string_view locale);

inline constexpr double volumeFloor = 20'000'000;
inline constexpr std::size_t limit = 8;
inline constexpr std::string_view explainer =
    "Hold the coin and short its perp: price moves cancel out and you collect funding while it stays "
    "positive. When it's negative, the trade flips.";
inline constexpr std::string_view loadingText = "Loading funding rates";
inline constexpr std::string_view failedText = "Couldn't reach Hyperliquid";
inline constexpr std::string_view sourceText = "Live funding from Hyperliquid, perps over $20M daily volume";
inline constexpr std::string_view rateCaption = "APR now";

}  // namespace EarnCarry

namespace EarnVault {

// The question about the text, trimmed of white space and line breaks; none when nothing is left.
std::optional<std::string> question(std::string_view text);

inline constexpr std::string_view explainer =
    "Paste a vault or wallet. Brisel splits the yield by source, stress-tests it and suggests a safer way "
    "to get it.";
inline constexpr std::string_view placeholder = "Paste a vault or wallet address";
inline constexpr std::string_view asking =
    "Reverse engineer this vault: where does its yield come from, and what are the risks? ";

}  // namespace EarnVault

namespace EarnPositionTexts {

// "Aave <symbol>".
std::string title(const wallet::AavePosition& position);
// The network, then ", " and the wallet's name when two or more wallets are listed and one is the
// position's.
std::string place(const wallet::AavePosition& position, const std::vector<WalletAccount>& wallets);
// The amount with at most four fraction digits and the symbol: "1250.0041 USDC".
std::string amount(const wallet::AavePosition& position);
// "4.12% APY" (two decimals, locale-free), or "APY unknown".
std::string rate(const wallet::AavePosition& position);
// "Couldn't reach <names>, so deposits there aren't shown"; empty for no network. The sentences of
// the refused endpoint settings among them follow, after a full stop, each once.
std::string unreachable(const std::vector<wallet::Chain>& failed, const std::vector<std::string>& refusals = {});

inline constexpr std::string_view aaveTitle = "Aave";
inline constexpr std::string_view hyperliquidTitle = "Hyperliquid";
inline constexpr std::string_view noWalletTitle = "No wallet yet";
inline constexpr std::string_view noWalletNote = "Create a wallet, then deposit from Savings.";
inline constexpr std::string_view readingText = "Reading your deposits";
inline constexpr std::string_view nothingTitle = "Nothing deposited yet";
inline constexpr std::string_view nothingNote =
    "Tap Deposit on a pool in Savings, or ask Brisel to deposit. It shows here, earning.";
inline constexpr std::string_view sourceText =
    "Supplied amounts include interest so far. APY is Aave's live supply rate, read from the pool contract.";
inline constexpr std::string_view accountValue = "Account value";
inline constexpr std::string_view noFunds = "No funds on Hyperliquid";
inline constexpr std::string_view unknownRate = "APY unknown";

}  // namespace EarnPositionTexts

}  // namespace brisel::app
