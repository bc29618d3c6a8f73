#pragma once

#ifndef Q_MOC_RUN
#include <memory>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ActivityFeed;
class ActivityShownRows;
class RecordListModel;
class WalletsViewModel;

// The activity list's state: the feed's rows of one wallet (or all) on one network (or all), with the
// header's count, the status shown in place of rows, the failure note and the source note. While
// active it asks the feed for an unforced refresh, and again whenever the set of wallets changes.
// Made by the list's view; lives on the main thread.
class ActivityListState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::ActivityFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  // A wallet id text; "" for all wallets (each row then names its wallet).
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  // A chain id; "" for all networks.
  Q_PROPERTY(QString chainID READ chainID WRITE setChainID NOTIFY chainIDChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  Q_PROPERTY(int shownCount READ shownCount NOTIFY textsChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY textsChanged)
  // "loading", "empty" or "" (nothing in place of rows).
  Q_PROPERTY(QString status READ status NOTIFY textsChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY textsChanged)
  Q_PROPERTY(QString failureText READ failureText NOTIFY textsChanged)
  Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY textsChanged)
  Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY textsChanged)

 public:
  explicit ActivityListState(QObject* parent = nullptr);
  ~ActivityListState() override;

  ActivityFeed* feed() const { return feed_; }
  void setFeed(ActivityFeed* feed);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& chainID() const { return chainID_; }
  void setChainID(const QString& id);
  bool active() const { return active_; }
  void setActive(bool on);

  QObject* rows() const;
  int shownCount() const { return texts_.shown; }
  const QString& countText() const { return texts_.count; }
  const QString& status() const { return texts_.status; }
  const QString& statusText() const { return texts_.statusText; }
  const QString& failureText() const { return texts_.failure; }
  const QString& sourceNote() const { return texts_.source; }
  bool refreshEnabled() const { return texts_.refreshEnabled; }

  // The refresh control and the failure note's retry: a forced refresh.
  Q_INVOKABLE void refresh();

 signals:
  void feedChanged();
  void walletsChanged();
  void walletIDChanged();
  void chainIDChanged();
  void activeChanged();
  void textsChanged();

 private:
  struct Texts {
    int shown = 0;
    QString count;
    QString status;
    QString statusText;
    QString failure;
    QString source;
    bool refreshEnabled = true;
    friend bool operator==(const Texts&, const Texts&) = default;
  };
  void update();
  void walletsMoved();
  void refreshUnforced();

  QPointer<ActivityFeed> feed_;
  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  QString chainID_;
  bool active_ = false;
  std::vector<std::string> walletKey_;  // the wallet ids the last refresh was asked for
  Texts texts_;
  std::unique_ptr<RecordListModel> rows_;
  std::unique_ptr<ActivityShownRows> shown_;  // what rows_ shows, to follow the feed's changes
};

}  // namespace brisel::app
