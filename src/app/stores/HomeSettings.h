#pragma once

#include "platform/UserDefaults.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

// The home page's stored choices, live: one object (the app root's) that every reader binds to, so
// that a choice made in one place (the style picker) shows everywhere at once (the markets card).
// Today it holds the markets card's look, "home.marketStyle": the stored raw text as it is (absent:
// "holo"), and the look that text draws (holo for a text that names no look, which is never written
// back). Without defaults the choice lives in memory only. Used on the main thread.
class HomeSettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The home settings belong to the app root.")
  Q_PROPERTY(QString marketStyle READ marketStyle WRITE setMarketStyle NOTIFY marketStyleChanged)
  Q_PROPERTY(QString marketLook READ marketLook NOTIFY marketStyleChanged)
  Q_PROPERTY(QVariantList marketStyles READ marketStyles CONSTANT)

 public:
  explicit HomeSettings(std::shared_ptr<platform::UserDefaults> defaults, QObject* parent = nullptr);

  QString marketStyle() const { return marketStyle_; }
  // Stores `raw` (whatever it is, as a picker hands only raw values); notifies when it changed.
  void setMarketStyle(const QString& raw);
  QString marketLook() const;
  // The nine looks in the picker's order: {raw, title, icon}.
  static QVariantList marketStyles();

 Q_SIGNALS:
  void marketStyleChanged();

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
  QString marketStyle_;
};

}  // namespace brisel::app
