#pragma once

#include "platform/UserDefaults.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class Toasts;

// The home page's stored choices, live: one object (the app root's) that every reader binds to, so
// that a choice made in one place (the style picker) shows everywhere at once (the markets card).
// It holds the markets card's look, "home.marketStyle": the stored raw text as it is (absent:
// "holo"), and the look that text draws (holo for a text that names no look, which is never written
// back); and the three cards' switches, "home.balanceOn" (absent: off), "home.showMarkets" and
// "home.showToday" (absent: on), a stored value that is not a truth value reading as absent.
// Without defaults the choices live in memory only. Used on the main thread.
class HomeSettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The home settings belong to the app root.")
  Q_PROPERTY(QString marketStyle READ marketStyle WRITE setMarketStyle NOTIFY marketStyleChanged)
  Q_PROPERTY(QString marketLook READ marketLook NOTIFY marketStyleChanged)
  Q_PROPERTY(QVariantList marketStyles READ marketStyles CONSTANT)
  Q_PROPERTY(bool showBalance READ showBalance WRITE setShowBalance NOTIFY showBalanceChanged)
  Q_PROPERTY(bool showMarkets READ showMarkets WRITE setShowMarkets NOTIFY showMarketsChanged)
  Q_PROPERTY(bool showToday READ showToday WRITE setShowToday NOTIFY showTodayChanged)

 public:
  // A switch or style that cannot be stored stays as stored (its notice is sent, so a view that moved
  // reads it again) and shows the save toast on `toasts`.
  explicit HomeSettings(std::shared_ptr<platform::UserDefaults> defaults, Toasts* toasts = nullptr,
                        QObject* parent = nullptr);

  QString marketStyle() const { return marketStyle_; }
  // Stores `raw` (whatever it is, as a picker hands only raw values); notifies when it changed.
  void setMarketStyle(const QString& raw);
  QString marketLook() const;
  // The nine looks in the picker's order: {raw, title, icon}.
  static QVariantList marketStyles();

  static constexpr const char* balanceKey = "home.balanceOn";
  static constexpr const char* marketsKey = "home.showMarkets";
  static constexpr const char* todayKey = "home.showToday";
  bool showBalance() const { return showBalance_; }
  void setShowBalance(bool on);
  bool showMarkets() const { return showMarkets_; }
  void setShowMarkets(bool on);
  bool showToday() const { return showToday_; }
  void setShowToday(bool on);

 Q_SIGNALS:
  void marketStyleChanged();
  void showBalanceChanged();
  void showMarketsChanged();
  void showTodayChanged();

 private:
  bool read(const char* key, bool absent) const;
  // Stores `on` under `key`; true when `field` changed, or when the write failed and the view must
  // read the field again.
  bool write(const char* key, bool& field, bool on);

  std::shared_ptr<platform::UserDefaults> defaults_;
  Toasts* toasts_ = nullptr;
  QString marketStyle_;
  bool showBalance_ = false;
  bool showMarkets_ = true;
  bool showToday_ = true;
};

}  // namespace brisel::app
