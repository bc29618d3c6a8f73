/*
 * Applies AmountText::normalize to the text of an amount field. The namespace's shown() and
 * refused() take the decimal mark from the caller, while plain() and AmountRules ask for the
 * user's at each call.
 */
#include "app/kit/AmountInput.h"

#include "app/kit/AmountText.h"
#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"

#include <algorithm>

namespace brisel::app {

namespace AmountInput {

std::string shown(std::string_view typed, std::optional<std::string_view> decimalSeparator) {
  const auto plainText = AmountText::normalize(typed, decimalSeparator);
  if (!plainText) return std::string(typed);
  std::string withoutCommas(typed);
  std::erase(withoutCommas, ',');
  // "1,000" with a point as the mark reads as "1000" and stays as typed; "1,5" with a comma reads
  // as "1.5", not "15", so the plain form replaces it.
  return *plainText == withoutCommas ? std::string(typed) : *plainText;
}

bool refused(std::string_view typed, std::optional<std::string_view> decimalSeparator) {
  return !AmountText::normalize(typed, decimalSeparator).has_value();
}

std::string plain(std::string_view typed) {
  const std::string mark = decimalSeparator(userLocale());
  return AmountText::normalize(typed, mark).value_or("");
}

}  // namespace AmountInput

QString AmountRules::shown(const QString& typed) const {
  const std::string mark = decimalSeparator(userLocale());
  return QString::fromStdString(AmountInput::shown(typed.toStdString(), mark));
}

bool AmountRules::refused(const QString& typed) const {
  const std::string mark = decimalSeparator(userLocale());
  return AmountInput::refused(typed.toStdString(), mark);
}

}  // namespace brisel::app
