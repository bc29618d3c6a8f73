#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ActivityFeed;
class WalletsViewModel;

// The activity detail sheet's state: the feed's row `itemID` as the sheet shows it (title, amount,
// status and its tone, the network, wallet, time and hash lines), the whole hash for Copy hash and
// the row's explorer page when it is an http or https address. Follows the feed and the wallets.
// Made by the sheet's view; lives on the main thread.
class ActivityDetailState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::ActivityFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString itemID READ itemID WRITE setItemID NOTIFY itemIDChanged)
  // Whether the feed holds the row.
  Q_PROPERTY(bool found READ found NOTIFY shownChanged)
  Q_PROPERTY(QString title READ title NOTIFY shownChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY shownChanged)
  Q_PROPERTY(QString headline READ headline NOTIFY shownChanged)
  Q_PROPERTY(QString status READ status NOTIFY shownChanged)
  // 1 green, -1 red, 0 amber.
  Q_PROPERTY(int statusTone READ statusTone NOTIFY shownChanged)
  // Each [label, value], "Tx" last when there is a hash.
  Q_PROPERTY(QVariantList lines READ lines NOTIFY shownChanged)
  Q_PROPERTY(QString hash READ hash NOTIFY shownChanged)
  Q_PROPERTY(QString link READ link NOTIFY shownChanged)

 public:
  explicit ActivityDetailState(QObject* parent = nullptr) : QObject(parent) {}

  ActivityFeed* feed() const { return feed_; }
  void setFeed(ActivityFeed* feed);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& itemID() const { return itemID_; }
  void setItemID(const QString& id);
  bool found() const { return found_; }
  const QString& title() const { return title_; }
  const QString& subtitle() const { return subtitle_; }
  const QString& headline() const { return headline_; }
  const QString& status() const { return status_; }
  int statusTone() const { return statusTone_; }
  const QVariantList& lines() const { return lines_; }
  const QString& hash() const { return hash_; }
  const QString& link() const { return link_; }

 signals:
  void feedChanged();
  void walletsChanged();
  void itemIDChanged();
  void shownChanged();

 private:
  void update();

  QPointer<ActivityFeed> feed_;
  QPointer<WalletsViewModel> wallets_;
  QString itemID_;
  bool found_ = false;
  QString title_, subtitle_, headline_, status_, hash_, link_;
  int statusTone_ = 0;
  QVariantList lines_;
};

}  // namespace brisel::app
