#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/YieldsFeed.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class YieldsFeed;

// One pool row and its detail: the row's texts, and while the detail shows, the pool's APY history
// (loaded once into the yields feed), its average, the key numbers and the actions. Made by the row's
// view for the pool of that id; lives on the main thread.
class EarnPoolState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::YieldsFeed* yields READ yields WRITE setYields NOTIFY changed)
  Q_PROPERTY(QString poolID READ poolID WRITE setPoolID NOTIFY changed)
  // The detail shows: its history loads.
  Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString apyText READ apyText NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString logo READ logo NOTIFY changed)
  Q_PROPERTY(QString remoteIcon READ remoteIcon NOTIFY changed)
  // The chart's values (one point drawn as a flat line), "chart", "loading" or "failed", the average.
  Q_PROPERTY(QVariantList points READ points NOTIFY changed)
  Q_PROPERTY(QString chart READ chart NOTIFY changed)
  Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
  Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)  // [{key, value}]
  Q_PROPERTY(bool canDeposit READ canDeposit NOTIFY changed)
  Q_PROPERTY(QString siteURL READ siteURL NOTIFY changed)
  Q_PROPERTY(QString siteTitle READ siteTitle NOTIFY changed)
  Q_PROPERTY(QString question READ question NOTIFY changed)
  Q_PROPERTY(QString historyTitle READ historyTitle CONSTANT)
  Q_PROPERTY(QString source READ source CONSTANT)

 public:
  explicit EarnPoolState(QObject* parent = nullptr);
  ~EarnPoolState() override;

  YieldsFeed* yields() const { return yields_; }
  void setYields(YieldsFeed* yields);
  QString poolID() const { return poolID_; }
  void setPoolID(const QString& id);
  bool open() const { return open_; }
  void setOpen(bool open);
  bool failed() const { return failed_; }

  // The failed status's retry: loads the history again.
  Q_INVOKABLE void retry();

  QString title() const;
  QString subtitle() const;
  QString apyText() const;
  QString name() const;
  QString logo() const;
  // The provider's icon of the project, loaded through the icon cache; empty without a provider.
  QString remoteIcon() const;
  QVariantList points() const;
  QString chart() const;
  QString averageText() const;
  QVariantList facts() const;
  bool canDeposit() const;
  QString siteURL() const;
  QString siteTitle() const;
  QString question() const;
  QString historyTitle() const;
  QString source() const;

 signals:
  void changed();

 private:
  void load();

  QPointer<YieldsFeed> yields_;
  QString poolID_;
  bool open_ = false;
  bool failed_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
