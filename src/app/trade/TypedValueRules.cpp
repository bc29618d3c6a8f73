#include "app/trade/TypedValueRules.h"

#include "app/kit/UserLocale.h"
#include "app/trade/TerminalMath.h"

#include <algorithm>

namespace brisel::app {

QString TypedValueRules::shown(double value, double step) const {
  return QString::fromStdString(TerminalMath::shownValue(value, step, userLocale()));
}

QString TypedValueRules::plain(double value, double step) const {
  return QString::fromStdString(TerminalMath::plainValue(value, step));
}

double TypedValueRules::committed(const QString& text, double value, double step, double lo,
                                  double hi) const {
  const std::string locale = userLocale();
  // The reading form committed again (Return on an untouched field) keeps the value: in a locale
  // whose grouping mark is ".", "2.000" alone would read as 2.
  if (text.toStdString() == TerminalMath::shownValue(value, step, locale)) return value;
  return TerminalMath::commitValue(text.toStdString(), step, lo, hi, locale).value_or(value);
}

double TypedValueRules::snap(double value, double step, double lo, double hi) const {
  return TerminalMath::snap(value, step, lo, hi);
}

double TypedValueRules::fieldWidth(const QString& text) const {
  return std::max<double>(static_cast<double>(text.size()), 2) * 8.5 + 8;
}

}  // namespace brisel::app
