#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The vault explainer's field: what the user typed or pasted, whether it can be asked about (any
// text that is not blank once trimmed; no address check), and the question it makes. The text stays
// as it is after asking. Made by the explainer's view; lives on the main thread.
class EarnVaultState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool canAsk READ canAsk NOTIFY textChanged)
  Q_PROPERTY(QString explainer READ explainer CONSTANT)
  Q_PROPERTY(QString placeholder READ placeholder CONSTANT)

 public:
  explicit EarnVaultState(QObject* parent = nullptr) : QObject(parent) {}

  QString text() const { return text_; }
  void setText(const QString& text);
  bool canAsk() const { return !question().isEmpty(); }
  QString explainer() const;
  QString placeholder() const;

  // The question about the trimmed text; empty while the field is blank.
  Q_INVOKABLE QString question() const;

 signals:
  void textChanged();

 private:
  QString text_;
};

}  // namespace brisel::app
