/*
 * Turns yield pools, perp markets, pasted vault text and Aave positions into the rows, filters and
 * sentences of the Earn page. The pool list comes from one pass in visible, which applies passes
 * and the network test. The carry rows go through chosen, which filters and ranks the markets, and
 * then row, which words each one. Nothing is kept between calls except the two static tables,
 * built on first use and only read afterwards, so references to them stay valid.
 */
#include "app/earn/EarnTabRules.h"

#include "app/kit/TradeFormat.h"
#include "app/stores/EarnTables.h"
#include "core/text/Names.h"
#include "platform/DecimalText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisel::app {

namespace {

// The symbol is uppercased before the search but the table is not, so only artwork listed in
// capitals can match.
bool hasLogo(std::string_view symbol) {
  const std::string upper = platform::asciiUppercased(symbol);
  const auto& logos = wallet::TradeData::tokenLogos;
  return std::find(logos.begin(), logos.end(), upper) != logos.end();
}

}  // namespace

// MARK: - DeFi pools

namespace EarnDeFi {

const std::vector<std::string>& filters() {
  static const std::vector<std::string> table{"All", "Stablecoins", "ETH", "BTC", "SOL"};
  return table;
}

bool passes(std::string_view filter, const EarnPool& pool) {
  if (filter == "Stablecoins") return pool.stablecoin;
  // A substring match, so wrapped and staked forms count too: "wstETH" becomes "WSTETH" and passes
  // "ETH".
  if (filter == "ETH" || filter == "BTC" || filter == "SOL")
    return platform::asciiUppercased(pool.symbol).find(filter) != std::string::npos;
  return true;  // "All", and a key that is no filter
}

const std::vector<std::pair<std::string, std::string>>& networks() {
  // The first text of a pair must equal the feed's chain name exactly, as visible compares it with
  // pool.chain; only the second may be reworded freely.
  static const std::vector<std::pair<std::string, std::string>> table{{"Ethereum", "Ethereum"},
                                                                      {"Base", "Base"},
                                                                      {"Arbitrum", "Arbitrum"},
                                                                      {"BSC", "BNB Chain"},
                                                                      {"Solana", "Solana"}};
  return table;
}

std::string menuLabel(std::string_view chain) {
  return chain == all ? std::string(allNetworks) : EarnData::chainName(chain);
}

std::vector<EarnPool> visible(const std::vector<EarnPool>& pools, std::string_view filter,
                              std::string_view chain) {
  std::vector<EarnPool> out;
  for (const auto& pool : pools) {
    // Counts the pools kept, not those scanned, so a narrow filter still searches the whole feed
    // to fill the list.
    if (out.size() == limit) break;
    if (!passes(filter, pool)) continue;
    if (chain != all && pool.chain != chain) continue;
    out.push_back(pool);
  }
  return out;
}

std::string keptText(const std::optional<std::string>& when) {
  return "Largest pools first, at least $10M deep ($1M for Aave pools Brisel deposits into). APY from "
         "DefiLlama as of " +
         (when && !when->empty() ? *when : std::string("an earlier read")) + ", kept from before: not live.";
}

}  // namespace EarnDeFi

// MARK: - Funding carry

namespace EarnCarry {

// Walks the pieces between colons and keeps the latest non-empty one. For "xyz:GOLD" the ends are
// 3 and 8, giving "xyz" and then "GOLD"; for "abc:" the last piece is empty, so "abc" stays.
std::string symbol(std::string_view coin) {
  std::string last;
  std::size_t start = 0;
  while (start <= coin.size()) {
    // With no further colon, find returns npos and min turns it into the end of the text. The next
    // start is then size + 1, which ends the loop before substr could be given an offset out of
    // range.
    const auto end = std::min(coin.find(':', start), coin.size());
    if (end > start) last = std::string(coin.substr(start, end - start));
    start = end + 1;
  }
  return last.empty() ? std::string(coin) : last;
}

// The funding is an hourly fraction: 0.0000125 × 24 × 365 × 100 gives 10.95 percent. Dropping the
// sign lets chosen rank strongly negative funding beside strongly positive.
double yearly(double funding) { return std::fabs(funding * 24 * 365 * 100); }

std::string carryName(double funding) { return funding >= 0 ? "Cash and carry" : "Reverse carry"; }

std::vector<wallet::TradeData::Perp> chosen(const std::vector<wallet::TradeData::Perp>& perps) {
  std::vector<wallet::TradeData::Perp> out;
  for (const auto& perp : perps) {
    // A market whose numbers did not read (NaN) never passes the floor.
    if (!(perp.vol >= volumeFloor) || perp.coin.starts_with("xyz:")) continue;
    out.push_back(perp);
  }
  // NaN funding sorts last, so it can never push a real rate out of the top.
  const auto key = [](const wallet::TradeData::Perp& perp) {
    // Real rates are never below zero, so -1 places an unreadable one under them all. Comparing
    // NaN itself would break the strict ordering that the sort requires.
    const double rate = yearly(perp.funding);
    return std::isnan(rate) ? -1.0 : rate;
  };
  // Stable, so markets with equal rates keep the order they came in.
  std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  // The cut must follow the sort; before it, the first eight markets would be kept instead of the
  // eight highest rates.
  if (out.size() > limit) out.resize(limit);
  return out;
}

// The hourly figure is made from the signed funding, while the yearly rate has no sign; the
// direction of the trade is told by the carry name.
Row row(const wallet::TradeData::Perp& perp, bool compact, std::string_view locale) {
  Row out;
  out.coin = perp.coin;
  out.symbol = symbol(perp.coin);
  // The logo stays unset without artwork, and otherwise keeps the symbol's own letter case.
  if (hasLogo(out.symbol)) out.logo = out.symbol;
  const std::string hourly = tradeTrim(perp.funding * 100, 4, locale);
  const std::string name = carryName(perp.funding);
  if (compact) {
    out.title = out.symbol;
    out.detail = name + ", " + hourly + "%/h";
  } else {
    out.title = out.symbol + " " + platform::asciiLowercased(name);
    out.detail = "Funding " + hourly + "% an hour, " + tradeCompactUSD(perp.vol, locale) + " volume";
  }
  out.rate = EarnPoolRow::pct(yearly(perp.funding), locale);
  out.question = "Walk me through a " + out.symbol + " funding carry trade. Hyperliquid funding is " +
                 hourly + "% an hour right now.";
  return out;
}

std::vector<Row> rows(const std::vector<wallet::TradeData::Perp>& perps, bool compact,
                      std::string_view locale) {
  std::vector<Row> out;
  for (const auto& perp : chosen(perps)) out.push_back(row(perp, compact, locale));
  return out;
}

}  // namespace EarnCarry

// MARK: - Vault explainer

namespace EarnVault {

// Trimming comes before the emptiness test, so a field holding only spaces or line breaks gives no
// question.
std::optional<std::string> question(std::string_view text) {
  const auto trimmed = platform::trimmingWhiteSpace(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(asking) + std::string(trimmed);
}

}  // namespace EarnVault

// MARK: - Positions

namespace EarnPositionTexts {

std::string title(const wallet::AavePosition& position) { return "Aave " + position.token.symbol; }

// The wallet's name is added only where it tells wallets apart. An ID that is not in the list
// falls through to the network alone.
std::string place(const wallet::AavePosition& position, const std::vector<WalletAccount>& wallets) {
  if (wallets.size() >= 2) {
    for (const auto& account : wallets)
      if (account.record.id == position.walletID)
        return position.chain.name + ", " + core::names::inSentence(account.record.name);
  }
  return position.chain.name;
}

std::string amount(const wallet::AavePosition& position) {
  return position.text() + " " + position.token.symbol;
}

std::string rate(const wallet::AavePosition& position) {
  // The APY is a fraction, so 0.0412 is written "4.12% APY". A missing, infinite or NaN value must
  // stop here, before it is formatted as a number.
  if (!position.supplyAPY || !std::isfinite(*position.supplyAPY)) return std::string(unknownRate);
  // Written with a point whatever the desktop's locale.
  return platform::fixedDecimal(*position.supplyAPY * 100, 2) + "% APY";
}

// Refusals are ignored while no network failed. With Base and Arbitrum failed and the refusals
// "A.", "A.", "B.", the line ends "Base, Arbitrum, so deposits there aren't shown. A. B.".
std::string unreachable(const std::vector<wallet::Chain>& failed, const std::vector<std::string>& refusals) {
  if (failed.empty()) return {};
  std::string names;
  for (const auto& chain : failed) names += (names.empty() ? "" : ", ") + chain.name;
  std::string line = "Couldn't reach " + names + ", so deposits there aren't shown";
  // Holds views into refusals, which outlives them here; repeats are found by exact text.
  std::vector<std::string_view> said;
  for (const auto& refusal : refusals) {
    if (std::find(said.begin(), said.end(), refusal) != said.end()) continue;
    line += (said.empty() ? ". " : " ") + refusal;
    said.push_back(refusal);
  }
  return line;
}

}  // namespace EarnPositionTexts

}  // namespace brisel::app
