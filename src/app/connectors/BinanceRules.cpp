/*
 * Turns an exchange account and a price map into the numbers and texts the account sheet shows, in
 * functions that keep no state. One function values a single balance, and both the sorting and the
 * total build on it, so the list's order and its sum agree on what a coin is worth. Amount texts
 * share one formatter, and the button rule works on an amount that is already parsed.
 */
#include "app/connectors/BinanceRules.h"

#include "app/kit/NumberText.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/UserLocale.h"

#include <algorithm>

namespace brisel::app::BinanceRules {

double usd(const ExchangeBalance& balance, const Prices& prices) {
  const double amount = balance.free + balance.locked;
  // Matched before the price lookup, so 5 free and 2 locked USDT count as 7 even with an empty
  // price map.
  if (std::find(dollarCoins.begin(), dollarCoins.end(), balance.asset) != dollarCoins.end()) return amount;
  // Prices are keyed by pair: BTC looks up "BTCUSDT", and 0.5 BTC at 60000 gives 30000.
  const auto price = prices.find(balance.asset + "USDT");
  return price == prices.end() ? 0 : amount * price->second;
}

std::vector<ExchangeBalance> sorted(const std::optional<ExchangeAccount>& account, const Prices& prices) {
  if (!account) return {};
  auto out = account->balances;
  std::stable_sort(out.begin(), out.end(), [&](const ExchangeBalance& a, const ExchangeBalance& b) {
    return usd(a, prices) > usd(b, prices);
  });
  return out;
}

double total(const std::optional<ExchangeAccount>& account, const Prices& prices) {
  double sum = 0;
  if (account) {
    for (const auto& balance : account->balances) sum += usd(balance, prices);
  }
  return sum;
}

double freeOf(const std::optional<ExchangeAccount>& account, std::string_view asset) {
  if (!account) return 0;
  for (const auto& balance : account->balances) {
    if (balance.asset == asset) return balance.free;
  }
  return 0;
}

double value(std::string_view typed, std::string_view locale) {
  // Unreadable text becomes zero, an amount canReview refuses.
  return TradeAmount::value(typed, locale).value_or(0);
}

std::string fmt(double value, std::string_view locale) {
  // 1234.567 is cut to two fraction digits, while 0.00123456789 keeps six significant ones, so
  // small amounts don't shrink to zero.
  return formatNumber(value, locale,
                      value >= 100 ? NumberStyle::fraction(0, 2) : NumberStyle::significant(1, 6));
}

std::string fmt(double value) { return fmt(value, userLocale()); }

std::string subtitle(const std::optional<ExchangeAccount>& account) {
  if (!account) return "Loading";
  return account->canTrade ? "Spot trading on" : "Read-only key";
}

std::string amountLabel(bool buy, std::string_view asset) {
  return buy ? std::string("Spend (USDT)") : "Sell (" + std::string(asset) + ")";
}

std::string amountTrailing(bool buy, std::string_view asset, double usdt, double held,
                           std::string_view locale) {
  return buy ? fmt(usdt, locale) + " USDT" : fmt(held, locale) + " " + std::string(asset);
}

std::string buttonText(bool buy, std::string_view asset) {
  return std::string(buy ? "Buy " : "Sell ") + std::string(asset);
}

std::string orderText(const ExchangeOrder& order, std::string_view locale) {
  std::string side = order.side;
  // "BUY" and "buy" both become "Buy"; only ASCII letters change, whatever the locale.
  for (std::size_t i = 0; i < side.size(); ++i) {
    char& c = side[i];
    if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return side + " " + fmt(order.qty, locale) + " " + order.symbol;
}

bool canReview(bool busy, bool buy, double value, double usdt, double held) {
  // Written as a negation so that NaN is refused along with zero and negative amounts.
  if (busy || !(value > 0)) return false;
  return buy ? usdt >= value : held >= value;
}

}  // namespace brisel::app::BinanceRules
