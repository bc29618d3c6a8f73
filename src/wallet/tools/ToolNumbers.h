#pragma once

// Number texts of the money tools' cards and answers, written without the process locale (the app
// sets one whose decimal mark may be a comma): fixed decimals, and the shortest text that reads back
// as the same double.

#include "wallet/Units.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet::toolnumbers {

// `decimals` fixed fraction digits, rounded as printf rounds the double's exact value ("%.2f").
std::string fixed(double value, int decimals);
// The shortest plain decimal text (no exponent) that reads back as `value`; a whole number keeps one
// zero decimal: 65000.0, 0.5, 0.00001.
std::string shortest(double value);
// A plain decimal text for an amount the model sent as a JSON number: the shortest digits that read
// back as the value, no exponent, no trailing point (25, 0.5, 0.00000001, 100000000000000000000).
std::string amount(double value);

// The exact decimal text of an amount argument, never through a double: a JSON string of digits with
// at most one "." (no sign, exponent, grouping or white space), or a JSON integer. A JSON float gives
// its shortest text only while that has at most 15 significant digits, since only then is it surely
// the text the model wrote; anything else gives none.
std::optional<std::string> exactAmount(const nlohmann::json& value);
// The value of plain decimal text, read without the process locale; none for any other text.
std::optional<double> number(std::string_view text);
// Base units of exact decimal text for a token with `decimals` decimals. Throws core::ToolError: "Not
// a valid amount" for zero or text that is not plain decimal, and a sentence naming the token's
// decimals for more fraction digits than it has (rounding would change the amount asked for).
UInt128 tokenUnits(const std::string& text, int decimals, const std::string& symbol);
// The share `percent` (exact decimal text above 0 and at most 100, up to six decimals) of `held` base
// units, cut down to a whole unit. Throws core::ToolError "Not a valid share" for any other text.
UInt128 share(UInt128 held, const nlohmann::json& percent);

}  // namespace brisel::wallet::toolnumbers
