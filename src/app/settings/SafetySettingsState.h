#pragma once

#ifndef Q_MOC_RUN
#include "app/settings/DailyLimit.h"
#include "wallet/service/SpendLimit.h"

#include <memory>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class Toasts;
class WalletsViewModel;

// The safety pane's daily limit: the figure it shows (the stored limit's whole dollars, read each
// time the pane is shown), the menu's values and the note, and a choice carried out by the limit's
// rule (a raise asks the wallet's owner check on a worker; the figure keeps the old value meanwhile).
// Used on the main thread.
class SafetySettingsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The safety pane's state is made by the app root.")
  Q_PROPERTY(int daily READ daily NOTIFY dailyChanged)
  Q_PROPERTY(QString dailyText READ dailyText NOTIFY dailyChanged)
  // Notified only when the values change (a limit off the usual list), so the menu keeps its rows.
  Q_PROPERTY(QVariantList options READ options NOTIFY optionsChanged)
  Q_PROPERTY(QString note READ note NOTIFY dailyChanged)

 public:
  struct Services {
    std::shared_ptr<wallet::SpendLimit> limit;  // none: 500, and nothing is stored
    WalletsViewModel& wallets;                  // the owner check
    Toasts& toasts;
  };
  explicit SafetySettingsState(Services services, QObject* parent = nullptr);
  ~SafetySettingsState() override;

  int daily() const { return static_cast<int>(daily_); }
  QString dailyText() const;
  QVariantList options() const;  // {value, title}
  QString note() const;

  // Reads the stored limit into the figure (when the pane comes on screen).
  Q_INVOKABLE void refresh();
  // The menu's choice of `value` whole dollars.
  Q_INVOKABLE void choose(int value);

 Q_SIGNALS:
  void dailyChanged();
  void optionsChanged();

 private:
  long long stored() const;
  void setDaily(long long value);

  Services services_;
  long long daily_ = 500;
  std::vector<long long> options_ = daily_limit::options(500);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brisel::app
