#pragma once

// The exchange account sheet's rules: what each balance is worth in dollars, the balances in the
// order the sheet lists them, the free amounts the ticket may spend, the typed amount as a number,
// the amount text of both exchange sheets and whether the order button may be pressed. Pure.

#include "app/stores/ExchangeAccount.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::BinanceRules {

using Prices = std::map<std::string, double>;

// Valued at one dollar a unit, whatever the price list says.
inline constexpr std::array<std::string_view, 3> dollarCoins{"USDT", "USDC", "FDUSD"};
// The ticket's coins, in the menu's order.
inline constexpr std::array<std::string_view, 6> ticketCoins{"BTC", "ETH", "SOL", "BNB", "XRP", "DOGE"};
// The balance rows shown at most.
inline constexpr std::size_t shownBalances = 8;

// Free plus locked, at one dollar for the dollar coins and at the coin's price against USDT for the
// rest; zero without that price.
double usd(const ExchangeBalance& balance, const Prices& prices);
// The account's balances by dollar value, highest first; equal values keep the account's order.
std::vector<ExchangeBalance> sorted(const std::optional<ExchangeAccount>& account, const Prices& prices);
// The dollar value of every balance, shown or not.
double total(const std::optional<ExchangeAccount>& account, const Prices& prices);
// The free amount of the first balance of `asset` (exact match); zero without one. Locked amounts
// never count.
double freeOf(const std::optional<ExchangeAccount>& account, std::string_view asset);
// The typed amount as a number in `locale` (its decimal mark), zero when it doesn't read.
double value(std::string_view typed, std::string_view locale);
// An amount in `locale` with its grouping: from 100 on 0 to 2 fraction digits, below it 1 to 6
// significant digits.
std::string fmt(double value, std::string_view locale);
std::string fmt(double value);  // in the user's locale

// The sheet's subtitle: "Loading" without an account, "Spot trading on" for a key that may trade,
// "Read-only key" otherwise.
std::string subtitle(const std::optional<ExchangeAccount>& account);
// The amount field's label and trailing text, and the order button's text.
std::string amountLabel(bool buy, std::string_view asset);
std::string amountTrailing(bool buy, std::string_view asset, double usdt, double held,
                           std::string_view locale);
std::string buttonText(bool buy, std::string_view asset);
// An open order's row: the side with only its first letter upper-case, the quantity and the pair
// ("Buy 0.5 BTCUSDT").
std::string orderText(const ExchangeOrder& order, std::string_view locale);
// The order button's rule: not while a review runs, an amount above zero, and no more than the free
// USDT (buying) or the free coin (selling); exactly the free amount is allowed.
bool canReview(bool busy, bool buy, double value, double usdt, double held);

}  // namespace brisel::app::BinanceRules
