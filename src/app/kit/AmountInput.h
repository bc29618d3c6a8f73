#pragma once

// What an amount field does with each change of its text: a typed amount that reads as a plain
// number in the user's locale is shown in its plain form, unless it differs from it only by grouping
// commas (so "1,000" stays as typed in a point-decimal locale); text that does not read stays as
// typed and is drawn as refused.

#ifndef Q_MOC_RUN
#include <optional>
#include <string>
#include <string_view>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

namespace AmountInput {

// The text the field shows after the user typed `typed`, with the locale's decimal separator.
std::string shown(std::string_view typed, std::optional<std::string_view> decimalSeparator);
// Whether `typed` does not read as an amount (the empty text reads).
bool refused(std::string_view typed, std::optional<std::string_view> decimalSeparator);
// The plain amount (AmountText::normalize) in the user's current locale, or "" when it does not read.
std::string plain(std::string_view typed);

}  // namespace AmountInput

// The amount field's rules for the views, in the user's current locale.
class AmountRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE QString shown(const QString& typed) const;
  Q_INVOKABLE bool refused(const QString& typed) const;
};

}  // namespace brisel::app
