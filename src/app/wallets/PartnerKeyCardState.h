#pragma once

#ifndef Q_MOC_RUN
#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ConnectorSecrets;
class Toasts;

// The VESK Intents partner-key card of a wallet's security tab: whether a key is saved (read from
// the keyring once, when the card is made), its lines, the field's placeholder and the button. Save
// stores the typed key, trimmed, in the keyring only (the field's text goes straight into a secret
// buffer); an empty trimmed text removes the key. When the keyring refuses, the card says so under
// the field and keeps what it had, with no toast. The key is never shown, logged or kept here.
// Made by the app root for the card; lives on the main thread.
class PartnerKeyCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the app root: app.partnerKey(owner).")
  Q_PROPERTY(bool saved READ saved NOTIFY shownChanged)
  // Each {label, value}.
  Q_PROPERTY(QVariantList lines READ lines NOTIFY shownChanged)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY shownChanged)
  Q_PROPERTY(QString error READ error NOTIFY shownChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  // Whether the field is empty as typed (untrimmed); the button follows it.
  Q_PROPERTY(bool typedEmpty READ typedEmpty WRITE setTypedEmpty NOTIFY shownChanged)
  Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY shownChanged)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY shownChanged)

 public:
  // The keyring item of the key (the Drovo client reads it from there).
  static constexpr const char* keyName = "brisel.intents.jwt";
  // The keyring item of the partner token the build ships with, when it ships one.
  static constexpr const char* builtInKeyName = "brisel.intents.builtin-jwt";

  PartnerKeyCardState(std::shared_ptr<ConnectorSecrets> secrets, Toasts& toasts, QObject* parent = nullptr);
  ~PartnerKeyCardState() override;

  bool saved() const { return saved_; }
  QVariantList lines() const;
  QString placeholder() const;
  QString error() const { return QString::fromStdString(error_.value_or("")); }
  QString title() const;

  bool typedEmpty() const { return typedEmpty_; }
  void setTypedEmpty(bool empty);
  QString buttonTitle() const;
  bool buttonEnabled() const;
  // The button: stores or removes the key. True when it was done (the field then clears).
  Q_INVOKABLE bool save(const QString& typed);

 signals:
  void shownChanged();

 private:
  std::shared_ptr<ConnectorSecrets> secrets_;
  Toasts& toasts_;
  bool saved_ = false;
  bool builtIn_ = false;  // read once, with saved_
  bool typedEmpty_ = true;
  std::optional<std::string> error_;
};

}  // namespace brisel::app
