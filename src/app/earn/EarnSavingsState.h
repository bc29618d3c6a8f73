#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/YieldsFeed.h"
#include "app/wallets/WalletsViewModel.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class RecordListModel;
class WalletsViewModel;
class YieldsFeed;

// The Savings tab's list: the Aave reserves and the Solana lenders of the yields feed, held pools
// first, Ethereum's last, then by rate, each row with its texts and its one button; and the status
// line the feed's state calls for. Rebuilt from memory whenever the feed or the holdings change.
// Made by the tab's view; lives on the main thread.
class EarnSavingsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::YieldsFeed* yields READ yields WRITE setYields NOTIFY changed)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  // Rows: pool, title, subtitle, rate, logo, button ("Deposit", "Open" or ""), url.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  // "loading", "failed", "empty" or "" (rows shown).
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString intro READ intro CONSTANT)
  Q_PROPERTY(QString source READ source NOTIFY changed)

 public:
  explicit EarnSavingsState(QObject* parent = nullptr);
  ~EarnSavingsState() override;

  YieldsFeed* yields() const { return yields_; }
  void setYields(YieldsFeed* yields);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  QObject* rows() const;
  RecordListModel& rowList() const { return *rows_; }
  QString status() const { return status_; }
  QString statusText() const;
  QString intro() const;
  QString source() const;

  // The failed status's retry: a forced refresh of the feed.
  Q_INVOKABLE void retry();
  // A pass of the tab's poll: a refresh that the feed may answer from its fresh copy.
  Q_INVOKABLE void poll();

 signals:
  void changed();

 private:
  void rebuild();

  QPointer<YieldsFeed> yields_;
  QPointer<WalletsViewModel> wallets_;
  std::unique_ptr<RecordListModel> rows_;
  QString status_ = "loading";
  QString source_;
};

}  // namespace brisel::app
