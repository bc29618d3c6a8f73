#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/YieldsFeed.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class RecordListModel;

// The DeFi pools list of the Explore tab: the feed's pools under the chosen asset filter and network
// (the first 30, largest first), the one status row the feed's state calls for, and whether the
// source note shows. Each row is a pool id (with its network); its row view reads the rest. Rebuilt whenever the feed,
// the filter or the network changes. Made by the list's view; lives on the main thread.
class EarnDeFiState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::YieldsFeed* yields READ yields WRITE setYields NOTIFY changed)
  Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(QString chain READ chain WRITE setChain NOTIFY chainChanged)
  // Rows: pool and chain (the feed's network name).
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  // "loading", "failed", "empty" or "" (none).
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool showsSource READ showsSource NOTIFY changed)
  // The segmented control's options ([value, label]) and the menu's choices ({value, title}).
  Q_PROPERTY(QVariantList filters READ filters CONSTANT)
  Q_PROPERTY(QVariantList networks READ networks CONSTANT)
  Q_PROPERTY(QString menuLabel READ menuLabel NOTIFY chainChanged)
  Q_PROPERTY(QString menuTitle READ menuTitle CONSTANT)
  Q_PROPERTY(QString source READ source NOTIFY changed)

 public:
  explicit EarnDeFiState(QObject* parent = nullptr);
  ~EarnDeFiState() override;

  YieldsFeed* yields() const { return yields_; }
  void setYields(YieldsFeed* yields);
  QString filter() const { return filter_; }
  void setFilter(const QString& filter);
  QString chain() const { return chain_; }
  void setChain(const QString& chain);
  QObject* rows() const;
  RecordListModel& rowList() const { return *rows_; }
  QString status() const { return status_; }
  QString statusText() const;
  bool showsSource() const { return showsSource_; }
  QVariantList filters() const;
  QVariantList networks() const;
  QString menuLabel() const;
  QString menuTitle() const;
  QString source() const;

  // The failed status's retry: a forced refresh of the feed.
  Q_INVOKABLE void retry();
  // A pass of the list's poll: a refresh the feed may answer from its fresh copy.
  Q_INVOKABLE void poll();

 signals:
  void changed();
  void filterChanged();
  void chainChanged();

 private:
  void rebuild();

  QPointer<YieldsFeed> yields_;
  QString filter_ = "All";
  QString chain_ = "All";
  std::unique_ptr<RecordListModel> rows_;
  QString status_ = "loading";
  bool showsSource_ = false;
  QString source_;
};

}  // namespace brisel::app
