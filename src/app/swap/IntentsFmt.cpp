/*
 * Turns decimal texts, durations and tracked amount texts into short display strings, and hands
 * back or drops what doesn't parse instead of failing.
 */
#include "app/swap/IntentsFmt.h"

#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"

#include <charconv>
#include <vector>

namespace brisel::app::IntentsFmt {

namespace {

std::optional<double> cNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use, so without the stop check "12.5x" would
  // pass as 12.5.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::string amount(std::string_view text) {
  if (const auto value = cNumber(text)) return MoneyFmt::amount(*value);
  return std::string(text);
}

std::string amount(std::string_view text, const std::optional<std::string>& symbol) {
  std::string out = amount(text);
  if (symbol) out += " " + *symbol;
  return out;
}

std::string seconds(std::int64_t s) {
  if (s < 60) return "Under a minute";
  // Adding 59 before the whole division rounds up: 61 gives 120 / 60 = 2 min, and 3599 gives 60
  // min.
  if (s < 3600) return "About " + std::to_string((s + 59) / 60) + " min";
  return "About " + std::to_string(s / 3600) + " h";
}

std::optional<std::string> trackedSymbol(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at <= text.size()) {
    // With no blank left find gives npos; capped at the size, the rest becomes the last piece and
    // `at` lands past the end, which stops the loop.
    const std::size_t space = std::min(text.find(' ', at), text.size());
    const std::string_view piece = text.substr(at, space - at);
    if (!piece.empty() && piece != "about") pieces.push_back(piece);
    at = space + 1;
  }
  if (pieces.size() < 2) return std::nullopt;
  // The amount reads as the user's locale writes it (TradeAmount normalises it first).
  if (!TradeAmount::value(pieces[0])) return std::nullopt;
  return std::string(pieces[1]);
}

}  // namespace brisel::app::IntentsFmt
