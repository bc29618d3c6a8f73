#pragma once

// The number texts of the market and money screens: prices, sizes, volumes. They follow the user's
// locale (its digits, decimal mark and grouping), round ties to even, and write a dollar sign as
// plain text before the number, never as a currency format. Each has a form that names its locale
// (an ICU id such as "de_DE"); the short form uses userLocale(). NaN and the infinities give "—".

#include "platform/Date.h"

#include <string>
#include <string_view>

namespace brisel::app {

// "$" and the magnitude with a suffix: T from 1e12, B from 1e9, M from 1e6, K from 1000 (bounds
// included), then 0 to 1 fraction digits below 100 of the unit and none from 100 up. The sign is
// never shown. Rounding may carry to 1,000 of a unit: 999,999 is "$1,000K".
std::string tradeCompactUSD(double value, std::string_view locale);
std::string tradeCompactUSD(double value);

// A price whose precision follows its magnitude m, chosen before rounding: from 10,000 no fraction
// digits, from 1,000 one, from 100 exactly two, from 1 two to four, below 1 exactly four significant
// digits. The sign is kept.
std::string tradePx(double value, std::string_view locale);
std::string tradePx(double value);

// Grouped, with exactly `digits` fraction digits.
std::string tradeGrouped(double value, int digits, std::string_view locale);
std::string tradeGrouped(double value, int digits);

// Grouped, with up to `maxDigits` fraction digits and no trailing zeros.
std::string tradeTrim(double value, int maxDigits, std::string_view locale);
std::string tradeTrim(double value, int maxDigits);

// "5 minutes ago": how long before `now` `then` was, in the largest whole unit, in ICU's long named style.
std::string relativeAgo(platform::Date then, platform::Date now, std::string_view locale);

}  // namespace brisel::app
