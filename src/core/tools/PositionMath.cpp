/*
 * Turns loosely typed tool arguments into the figures of a leveraged position and returns them as
 * one JSON object. positionMath reads each number through numberArgument and the side through
 * isLong, then picks a maintenance margin, from which the liquidation price follows. Unusable
 * input leaves by a thrown ToolError, so no partial answer is returned. Nothing is kept between
 * calls, and rounding is applied only to values written out, not to those still used in later
 * steps.
 */
#include "core/tools/PositionMath.h"

#include "core/tools/ToolJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace brisel::core {

namespace {

constexpr const char* needsArguments = "Needs side, entry, size_usd and leverage";

std::string trimmedLower(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// The whole part of a leverage for the note; values beyond a 64-bit integer are written as digits of
// the double, never by an out-of-range conversion.
std::string wholePart(double value) {
  const double whole = std::trunc(value);
  // The bound sits just under 2^63, about 9.223e18, so the cast stays in range. Infinity and NaN
  // fail the comparison and go to to_chars.
  if (std::fabs(whole) < 9.2e18) return std::to_string(static_cast<long long>(whole));
  // The largest double has 309 digits before the point, so 400 characters hold it with a sign.
  char buffer[400];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return ec == std::errc() ? std::string(buffer, ptr) : "a very high ";
}

}  // namespace

bool isLong(std::string_view side) {
  const auto word = trimmedLower(side);
  if (word == "long" || word == "buy") return true;
  if (word == "short" || word == "sell") return false;
  throw ToolError("side must be long or short");
}

std::optional<double> numberArgument(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (!it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* begin = text.data();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
  if (*begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
  // Text left over after the number rejects the whole argument, so "5x" gives nothing, not 5.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

double roundTo(double value, int decimals) {
  const double p = std::pow(10.0, decimals);
  return std::round(value * p) / p;
}

nlohmann::json positionMath(const nlohmann::json& arguments, std::optional<double> maxLeverage) {
  const auto sideIt = arguments.is_object() ? arguments.find("side") : arguments.end();
  const auto entry = numberArgument(arguments, "entry");
  const auto sizeUsd = numberArgument(arguments, "size_usd");
  const auto leverage = numberArgument(arguments, "leverage");
  // The negated comparisons also turn away NaN, which fails every ordering test. Entry and
  // leverage are divisors below; the size is not, so zero passes.
  if (sideIt == arguments.end() || !sideIt->is_string() || !entry || !sizeUsd || !leverage || !(*entry > 0) ||
      !(*leverage > 0))
    throw ToolError(needsArguments);
  const bool long_ = isLong(sideIt->get_ref<const std::string&>());

  double m = 0;
  std::optional<std::string> note;
  if (const auto given = numberArgument(arguments, "maintenance_margin")) {
    // Staying below 1 keeps the divisor 1 - s * m above zero for a long.
    if (!(*given >= 0 && *given < 1))
      throw ToolError("maintenance_margin is a fraction, e.g. 0.005 for 0.5%");
    m = *given;
  } else {
    const auto M = maxLeverage ? maxLeverage : numberArgument(arguments, "max_leverage");
    if (M && *M > 0) {
      // Half the initial margin at the maximum leverage: 50x gives 1 / 100 = 0.01.
      m = 1 / (2 * *M);
      if (*M < *leverage) note = "This market allows at most " + wholePart(*M) + "x.";
    } else {
      // The floor of 1 caps the assumed margin at 0.5 when leverage is below 1x.
      m = 1 / (2 * std::max(*leverage, 1.0));
      note =
          "No coin given, so the maintenance margin assumes this leverage is the market's max. The real "
          "liquidation can be further away.";
    }
  }

  const double margin = *sizeUsd / *leverage;
  const double s = long_ ? 1 : -1;
  // The price at which remaining equity equals the maintenance margin. For entry 100, leverage 10
  // and m 0.05, a long gives 100 - 100 * 0.05 / 0.95, shown as 94.74, and a short gives 100 + 100
  // * 0.05 / 1.05, shown as 104.76.
  double liquidation = *entry - s * *entry * (1 / *leverage - m) / (1 - s * m);
  // A long below 1x can come out negative, and a price cannot.
  if (liquidation < 0) liquidation = 0;

  nlohmann::json out = {
      {"side", long_ ? "long" : "short"},
      {"entry", *entry},
      {"size_usd", *sizeUsd},
      {"leverage", *leverage},
      {"margin", roundTo(margin, 2)},
      {"quantity", roundTo(*sizeUsd / *entry, 6)},
      {"liquidation_price", roundTo(liquidation, liquidation < 1 ? 6 : 2)},
      {"distance_to_liq_pct", roundTo(std::fabs(liquidation - *entry) / *entry * 100, 2)},
      {"maintenance_margin_used", roundTo(m, 6)},
  };
  if (note) out["note"] = *note;
  if (const auto price = numberArgument(arguments, "price")) {
    const double pnl = long_ ? (*price - *entry) * *sizeUsd / *entry : (*entry - *price) * *sizeUsd / *entry;
    out["price"] = *price;
    out["pnl"] = roundTo(pnl, 2);
    // With no margin there is no return on it; the rest of the answer still stands.
    if (margin != 0) out["roe_pct"] = roundTo(pnl / margin * 100, 2);
  }
  return out;
}

}  // namespace brisel::core
