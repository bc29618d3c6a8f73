#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class ActivityFeed;
class RecordListModel;
class WalletsViewModel;

// The history sheet's state: the activity feed's rows of one wallet (`walletID`, "" for all) on the
// network its filter chose (`chainID`, "" for all), as they stand and as they change; the subtitle,
// the count, and which row shows in detail (`detailID`, "" for the list; the filter stays as it was
// while it shows). It starts no load. Made by the sheet's view; lives on the main thread.
class HistorySheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::ActivityFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  Q_PROPERTY(QString chainID READ chainID WRITE setChainID NOTIFY chainIDChanged)
  Q_PROPERTY(QString detailID READ detailID WRITE setDetailID NOTIFY detailIDChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY shownChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY shownChanged)
  // What shows while no row does.
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  // The activity list's rows (see activityRoles), each labelled with its wallet in the all-wallets view.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)

 public:
  explicit HistorySheetState(QObject* parent = nullptr);
  ~HistorySheetState() override;

  ActivityFeed* feed() const { return feed_; }
  void setFeed(ActivityFeed* feed);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& chainID() const { return chainID_; }
  void setChainID(const QString& id);
  const QString& detailID() const { return detailID_; }
  void setDetailID(const QString& id);
  const QString& subtitle() const { return subtitle_; }
  const QString& countText() const { return countText_; }
  static QString emptyText();
  QObject* rows() const;

 signals:
  void feedChanged();
  void walletsChanged();
  void walletIDChanged();
  void chainIDChanged();
  void detailIDChanged();
  void shownChanged();

 private:
  void update();

  QPointer<ActivityFeed> feed_;
  QPointer<WalletsViewModel> wallets_;
  QString walletID_, chainID_, detailID_, subtitle_, countText_;
  std::unique_ptr<RecordListModel> rows_;
};

}  // namespace brisel::app
