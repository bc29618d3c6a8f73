#pragma once

// Display texts the swap views share: the decimal amount texts of VESK Intents and Relay answers,
// a number of seconds as a rough duration, and the symbol inside a tracked swap's amount text. Pure,
// and safe on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::IntentsFmt {

// The text read as a decimal number in the C locale (the whole text, no leading blank) and written
// with MoneyFmt::amount; any other text comes back unchanged.
std::string amount(std::string_view text);
// The same, then a space and the symbol when one is given.
std::string amount(std::string_view text, const std::optional<std::string>& symbol);
// "Under a minute" below 60 seconds; "About N min" (minutes rounded up) below an hour; else
// "About N h" (whole hours).
std::string seconds(std::int64_t seconds);
// The symbol of an amount text such as "about 12.5 USDC": the piece after the first number once the
// word "about" is dropped; none without a number first and a piece after it.
std::optional<std::string> trackedSymbol(std::string_view text);

}  // namespace brisel::app::IntentsFmt
