/*
 * Writes a balance as exact decimal text and derives the number from that text, so the two fields
 * can't disagree about the units or the decimals. Text that doesn't read as a plain number becomes
 * 0 rather than an error.
 */
#include "app/wallets/Holding.h"

#include <charconv>
#include <cmath>

namespace brisel::app {

double numberFromDecimalText(std::string_view text) {
  if (text.empty() || text.size() > 1024 || text.front() == '-' || text.front() == '+') return 0;
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number, std::chars_format::fixed);
  // The fixed format stops at an exponent without an error, so "1e5" is caught by `stop != end`;
  // "inf" and "nan" do parse and are caught by the finite check.
  if (error != std::errc() || stop != end || !std::isfinite(number)) return 0;
  return number;
}

Holding Holding::of(std::string walletID, wallet::Chain chain, std::string symbol, std::string name,
                    wallet::UInt128 units, int decimals) {
  Holding holding;
  holding.walletID = std::move(walletID);
  holding.chain = std::move(chain);
  holding.symbol = std::move(symbol);
  holding.name = std::move(name);
  holding.exact = wallet::Units::format(units, decimals);
  holding.amount = numberFromDecimalText(holding.exact);
  return holding;
}

}  // namespace brisel::app
