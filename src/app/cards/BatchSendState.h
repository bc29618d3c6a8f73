#pragma once

#ifndef Q_MOC_RUN
#include "wallet/service/BatchPlan.h"

#include <optional>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class BatchRowsModel;
class BatchStore;
class WalletsViewModel;

// One batch plan as its card in the thread and its review sheet show it, read from the batch store
// as it changes: texts, counts, the rows (the card's first 8, the sheet's all) and the buttons'
// words. Made by the card's and the sheet's QML; while `active`, a plan with rows left sent has them
// looked up on the chain.
class BatchSendState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::BatchStore* batches READ batches WRITE setBatches NOTIFY inputsChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY inputsChanged)
  Q_PROPERTY(QString planId READ planId WRITE setPlanId NOTIFY inputsChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString goneText READ goneText CONSTANT)
  Q_PROPERTY(QString headTitle READ headTitle NOTIFY changed)
  Q_PROPERTY(QString network READ network NOTIFY changed)
  Q_PROPERTY(QVariantList grid READ grid NOTIFY changed)
  Q_PROPERTY(QVariantMap gridTones READ gridTones NOTIFY changed)
  Q_PROPERTY(int confirmed READ confirmed NOTIFY changed)
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(bool done READ done NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString cardButton READ cardButton NOTIFY changed)
  Q_PROPERTY(QString doneText READ doneText NOTIFY changed)
  Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
  Q_PROPERTY(QStringList blocks READ blocks NOTIFY changed)
  Q_PROPERTY(QStringList warnings READ warnings NOTIFY changed)
  Q_PROPERTY(QStringList checks READ checks NOTIFY changed)
  Q_PROPERTY(QString sheetButton READ sheetButton NOTIFY changed)
  Q_PROPERTY(bool sheetEnabled READ sheetEnabled NOTIFY changed)
  Q_PROPERTY(brisel::app::BatchRowsModel* cardRows READ cardRows CONSTANT)
  Q_PROPERTY(brisel::app::BatchRowsModel* allRows READ allRows CONSTANT)

 public:
  static constexpr int cardLimit = 8;

  explicit BatchSendState(QObject* parent = nullptr);
  ~BatchSendState() override;

  BatchStore* batches() const { return batches_; }
  void setBatches(BatchStore* batches);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  QString planId() const { return planId_; }
  void setPlanId(const QString& id);
  bool active() const { return active_; }
  void setActive(bool active);

  bool found() const { return plan_.has_value(); }
  QString goneText() const;
  QString headTitle() const;
  QString network() const;
  QVariantList grid() const;
  QVariantMap gridTones() const;
  int confirmed() const;
  bool running() const { return running_; }
  bool done() const { return plan_ && plan_->done(); }
  bool canSend() const { return plan_ && plan_->canSend(); }
  bool progressShown() const;
  QString statusText() const;
  QString countText() const;
  double fraction() const;
  QString error() const { return error_; }
  QString cardButton() const;
  QString doneText() const;
  QString moreText() const;
  QString title() const;
  QString subtitle() const;
  QVariantList summary() const;
  QStringList blocks() const;
  QStringList warnings() const;
  QStringList checks() const;
  QString sheetButton() const;
  bool sheetEnabled() const;
  BatchRowsModel* cardRows() const { return cardRows_; }
  BatchRowsModel* allRows() const { return allRows_; }

  // The card's button: opens the plan's review.
  Q_INVOKABLE void review();
  // The sheet's send button: posts the plan's card into the open chat (once per thread, on the chat
  // page with a thread under way) and saves the chat, then starts the run. The sheet stays open.
  Q_INVOKABLE void start(brisel::app::AppModel* model);

 signals:
  void inputsChanged();
  void changed();

 private:
  void read();
  void lookUp();

  QPointer<BatchStore> batches_;
  QPointer<WalletsViewModel> wallets_;
  QString planId_;
  bool active_ = false;
  std::optional<wallet::BatchPlan> plan_;
  bool running_ = false;
  QString error_;
  BatchRowsModel* cardRows_;
  BatchRowsModel* allRows_;
};

}  // namespace brisel::app
