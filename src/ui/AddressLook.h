#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The address rules the address view binds to: whether a text is an address, and the short or
// full form it shows. The rules themselves are the app's (app/kit/AddressText.h).
class AddressLook : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AddressLook)
  QML_SINGLETON

 public:
  explicit AddressLook(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE bool looksLikeAddress(const QString& text) const;
  // The whole address when `full`, else its first 10 characters, "…" and its last 8 (shorter ones whole).
  Q_INVOKABLE QString shown(const QString& address, bool full) const;
  // The shortest form the pages use: first 6, "…", last 4.
  Q_INVOKABLE QString shortAddr(const QString& address) const;
};

}  // namespace brisel::ui
