/*
 * Turns an error status and the service's message into a sentence for the user, and digs the
 * route's minimum out of that message. The sentence is fixed at construction, so errorDescription
 * and what just return it. minimum reads the original message, not the sentence, and minimumText
 * formats its result for a given token.
 */
#include "wallet/intents/DrovoError.h"

#include "platform/Text.h"
#include "wallet/intents/BaseUnits.h"

namespace brisel::wallet {

namespace {

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const auto word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// The first match wins, and the wording is tested before statuses 429 and 404, so a 404 that
// mentions liquidity gives the route sentence. A message that nothing matches is shown as it came.
std::string sentence(std::int64_t status, const std::string& message) {
  const std::string lower = platform::asciiLowercased(message);
  if (status == 401 && lower.find("confidential") != std::string::npos) {
    return "Confidential swaps need a Drovo partner key. Add one in Settings.";
  }
  if (containsAny(lower, {"amount is too low", "too small", "minimum"})) {
    return "That amount is too small for this route. Try a little more.";
  }
  if (lower.find("liquidity") != std::string::npos) {
    return "No route for this pair right now. Try a larger or smaller amount, or another token.";
  }
  if (containsAny(lower, {"no quotes", "failed to get quote", "no route"})) {
    return "No solver quoted this route right now. Try another amount or token.";
  }
  if (status == 429) return "Drovo is busy. Try again in a moment.";
  if (status == 404) return "Drovo doesn't know this deposit.";
  return message;
}

}  // namespace

// Members are initialised in the order they are declared, so description_ must stay declared after
// status_ and message_, which sentence reads here.
DrovoError::DrovoError(std::int64_t status, std::string message)
    : status_(status), message_(std::move(message)), description_(sentence(status_, message_)) {
  // An empty message that matched no rule would leave nothing to show.
  if (description_.empty()) description_ = "HTTP " + std::to_string(status_);
}

std::optional<UInt128> DrovoError::minimum() const {
  static constexpr std::string_view phrase = "try at least ";
  const std::string lower = platform::asciiLowercased(message_);
  // The first phrase followed directly by a digit decides; an earlier one without a number is
  // passed over.
  for (std::size_t at = lower.find(phrase); at != std::string::npos; at = lower.find(phrase, at + 1)) {
    std::size_t end = at + phrase.size();
    while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
    if (end == at + phrase.size()) continue;  // no digit after it: not a match
    return readBaseUnits(std::string_view(lower).substr(at + phrase.size(), end - at - phrase.size()));
  }
  return std::nullopt;
}

std::optional<std::string> DrovoError::minimumText(int decimals, std::string_view symbol) const {
  const auto least = minimum();
  // Amounts of UINT64_MAX or more count as no usable minimum.
  if (!least || *least >= UInt128(UINT64_MAX) || decimals < 0) return std::nullopt;
  const int shown = decimals < 6 ? decimals : 6;
  UInt128 value = *least;
  if (decimals > 6) {
    // At most six fraction digits are shown, so the minimum rounds up to what they can say.
    UInt128 step = 1;
    for (int i = 0; i < decimals - 6; ++i) {
      // Stops before the multiplication could overflow: 10^38 still fits in 128 bits, 10^39
      // doesn't, so 45 or more decimals give none.
      if (step > ~UInt128(0) / 10) return std::nullopt;
      step *= 10;
    }
    // With 8 decimals the step is 100: 123456789 has rest 89 and becomes 123456800, shown as
    // 1.234568. Rounding down would name an amount below the minimum.
    const UInt128 rest = value % step;
    if (rest != 0) {
      if (value > ~UInt128(0) - (step - rest)) return std::nullopt;
      value += step - rest;
    }
  }
  return "The minimum for this route is " + Units::format(value, decimals, shown) + " " +
         std::string(symbol) + ".";
}

}  // namespace brisel::wallet
