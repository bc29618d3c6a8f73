/*
 * Turns typed amounts into numbers or base units, and numbers back into text. Typed text first
 * goes through normalized() with the locale's decimal mark, and input that is refused comes back
 * as nullopt. Base units are parsed from decimal digits even when the amount starts as a double,
 * so nothing here scales it in floating point.
 */
#include "app/kit/TradeAmount.h"

#include "app/kit/AmountText.h"
#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace brisel::app::TradeAmount {

namespace {

constexpr double kValueBound = 1e15;
// Just under 2^64, as the number form has always bounded its result.
constexpr wallet::UInt128 kUnitsBound = static_cast<wallet::UInt128>(18'000'000'000'000'000'000ULL);

std::optional<std::string> normalized(std::string_view text, std::string_view locale) {
  const std::string mark = decimalSeparator(locale);
  return AmountText::normalize(text, mark);
}

// Turns the parser's WalletError into nullopt, so that both baseUnits forms meet a refused text as
// an empty result.
std::optional<wallet::UInt128> parsedUnits(std::string_view text, int decimals) {
  try {
    return wallet::Units::parse(text, decimals);
  } catch (const wallet::WalletError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<double> value(std::string_view text, std::string_view locale) {
  const auto plain = normalized(text, locale);
  if (!plain || plain->empty() || *plain == ".") return std::nullopt;
  // from_chars would also take a leading minus sign, "inf" or "nan"; only digits and at most one
  // point get past this check.
  if (std::count(plain->begin(), plain->end(), '.') > 1 ||
      !std::all_of(plain->begin(), plain->end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
    return std::nullopt;
  double number = 0;
  const char* end = plain->data() + plain->size();
  const auto [stop, error] = std::from_chars(plain->data(), end, number, std::chars_format::fixed);
  if (error != std::errc() || stop != end) return std::nullopt;
  if (!std::isfinite(number) || number >= kValueBound) return std::nullopt;
  return number;
}

std::optional<double> value(std::string_view text) { return value(text, userLocale()); }

std::string text(double value, int maxFraction) {
  return formatNumber(value, "en_US", NumberStyle::fraction(0, std::max(maxFraction, 0), false));
}

std::optional<std::uint64_t> baseUnits(std::string_view text, int decimals, std::string_view locale) {
  const auto plain = normalized(text, locale);
  const auto units = parsedUnits(plain ? *plain : std::string_view{}, decimals);
  // Zero is refused, and so is a result with any bit above the low 64, which the cast below would
  // drop.
  if (!units || *units == 0 || (*units >> 64) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(*units);
}

std::optional<std::uint64_t> baseUnits(std::string_view text, int decimals) {
  return baseUnits(text, decimals, userLocale());
}

std::optional<std::uint64_t> baseUnits(double amount, int decimals) {
  if (!std::isfinite(amount) || !(amount > 0) || decimals < 0) return std::nullopt;
  // The longest shortest fixed form of a double: 309 integer digits, or "0." and 1074 fraction digits.
  char buffer[1100];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
  if (error != std::errc()) return std::nullopt;
  std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
  if (const auto point = shortest.find('.'); point != std::string_view::npos) {
    // Digits beyond `decimals` are cut, not rounded: 1.239 with 2 decimals keeps "1.23", and with
    // 0 decimals the point goes too, leaving "1".
    const std::size_t keep = std::min(shortest.size() - point - 1, static_cast<std::size_t>(decimals));
    shortest = shortest.substr(0, keep == 0 ? point : point + 1 + keep);
  }
  const auto units = parsedUnits(shortest, decimals);
  // An amount smaller than one unit has lost its nonzero digits by now and is refused: 0.001 with
  // 2 decimals arrives as "0.00".
  if (!units || *units < 1 || *units >= kUnitsBound) return std::nullopt;
  return static_cast<std::uint64_t>(*units);
}

}  // namespace brisel::app::TradeAmount
