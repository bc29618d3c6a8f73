#pragma once

// Readers for the number texts of Drovo's answers: amounts in base units and dollar figures, both
// sent as JSON text so that no digit is lost on the way.

#include "wallet/Units.h"

#include <optional>
#include <string_view>

namespace brisel::wallet {

// Decimal digits, optionally after one leading "+", at most 2^128 - 1; nothing else (no blanks, no
// fraction, no other script's digits).
std::optional<UInt128> readBaseUnits(std::string_view text);

// Text that reads in full as a finite floating-point number ("1.5", "2e3"); no leading blanks and
// nothing after the number.
std::optional<double> readDecimalText(std::string_view text);

}  // namespace brisel::wallet
