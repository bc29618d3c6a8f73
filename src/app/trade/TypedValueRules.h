#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The typed value field's texts and commit for the views, in the user's locale: the reading form,
// the editing form, and the value a typed text commits (`value` unchanged when it does not read, or
// when the text is the value's own reading form).
class TypedValueRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE QString shown(double value, double step) const;
  Q_INVOKABLE QString plain(double value, double step) const;
  Q_INVOKABLE double committed(const QString& text, double value, double step, double lo, double hi) const;
  // A slider's write on its step, then held in range.
  Q_INVOKABLE double snap(double value, double step, double lo, double hi) const;
  // The field's width for `text`: max(characters, 2) × 8.5 + 8.
  Q_INVOKABLE double fieldWidth(const QString& text) const;
};

}  // namespace brisel::app
