/*
 * Writes a dollar amount as a whole number through ICU and puts the sign and "$" in front itself.
 */
#include "app/kit/Money.h"

#include "app/kit/UserLocale.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace brisel::app {

std::string Money::usd(double value, bool isSigned, const std::string& locale) {
  const icu::Locale where(locale.empty() ? userLocale().c_str() : locale.c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(where, UNUM_DECIMAL, status));
  std::string digits;
  if (U_SUCCESS(status)) {
    format->setMaximumFractionDigits(0);
    format->setMinimumFractionDigits(0);
    format->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
    icu::UnicodeString text;
    // The magnitude is formatted without its sign, so that the sign can stand before the "$": -2.5
    // gives "2" here and "−$2" in the end.
    format->format(std::fabs(value), text);
    text.toUTF8String(digits);
  } else {
    // Without an ICU formatter the digits come out ungrouped; nearbyint also takes halves to even
    // in the default rounding mode.
    digits = std::to_string(static_cast<long long>(std::nearbyint(std::fabs(value))));
  }
  std::string sign;
  if (value < 0)
    sign = "\u2212";
  else if (isSigned && value > 0)
    sign = "+";
  return sign + "$" + digits;
}

}  // namespace brisel::app
