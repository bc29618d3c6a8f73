#pragma once

#ifndef Q_MOC_RUN
#include "app/appmodel/AppModel.h"
#include "app/earn/EarnRules.h"
#include "app/earn/EarnViewModel.h"
#include "app/kit/ApprovalHost.h"
#include "app/wallets/WalletsViewModel.h"
#include "app/wallets/Holding.h"

#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ApprovalHost;
class EarnViewModel;
class WalletsViewModel;

// The deposit sheet's state: the pool of the Earn page's deposit, the wallet it comes from, the
// amount (a link's preset at first), and the review. The review checks the route, the wallet and the
// amount, reads the Aave reserve and the allowance on chain, asks the spending policy, and hands the
// card to the page's approval host; nothing is sent from here. Made by the sheet's view; lives on the
// main thread.
class EarnDepositState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(brisel::app::EarnViewModel* earn READ earn WRITE setEarn NOTIFY changed)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  Q_PROPERTY(brisel::app::ApprovalHost* host READ host WRITE setHost NOTIFY changed)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY changed)
  Q_PROPERTY(QString amount READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(QString walletID READ walletIDText WRITE setWalletIDText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool showFrom READ showFrom NOTIFY changed)
  Q_PROPERTY(QVariantList walletOptions READ walletOptions NOTIFY changed)  // [{value, title, symbol}]
  Q_PROPERTY(QString heldText READ heldText NOTIFY changed)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)  // [{label, on}]
  Q_PROPERTY(QString overNote READ overNote NOTIFY changed)
  Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY changed)
  Q_PROPERTY(QString explainer READ explainer NOTIFY changed)
  Q_PROPERTY(QString rewardsNote READ rewardsNote NOTIFY changed)
  Q_PROPERTY(bool holds READ holds NOTIFY changed)
  Q_PROPERTY(bool heldKnown READ heldKnown NOTIFY changed)
  Q_PROPERTY(bool canReview READ canReview NOTIFY changed)
  Q_PROPERTY(QString addTitle READ addTitle NOTIFY changed)

 public:
  explicit EarnDepositState(QObject* parent = nullptr);
  ~EarnDepositState() override;

  EarnViewModel* earn() const { return earn_; }
  void setEarn(EarnViewModel* earn);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  ApprovalHost* host() const { return host_; }
  void setHost(ApprovalHost* host);
  AppModel* model() const { return model_; }
  void setModel(AppModel* model);

  // Takes the page's deposit pool and its preset amount (clearing it) and picks the wallet: the
  // selected one, else the first, else none. Runs once, when the view is complete (or by hand).
  void start();
  const std::optional<EarnPool>& pool() const { return pool_; }

  const std::string& amount() const { return amount_; }
  void setAmount(std::string amount);
  const std::string& walletID() const { return walletID_; }
  void setWalletID(std::string id);
  bool busy() const { return busy_; }
  const std::optional<std::string>& error() const { return error_; }

  std::optional<EarnRoute::Route> route() const;
  // Whether the wallet's balance of the route's token was read at all.
  bool heldKnown() const;
  std::optional<Holding> held() const;
  // The amount typed, as a number (0 when it does not read).
  double value() const;
  bool canReview() const;
  bool holds() const;

  Q_INVOKABLE void chip(const QString& label);
  // Checks, reads and hands over the card (see the class comment). Does nothing without a route,
  // a listed wallet, a pool contract or an owner address.
  Q_INVOKABLE void review();
  // Closes the sheet and, 0.4 s later, opens Add funds for the token (or the wallet in general).
  Q_INVOKABLE void addFunds();

  // Property adapters.
  QString amountText() const { return QString::fromStdString(amount_); }
  void setAmountText(const QString& text) { setAmount(text.toStdString()); }
  QString walletIDText() const { return QString::fromStdString(walletID_); }
  void setWalletIDText(const QString& text) { setWalletID(text.toStdString()); }
  QString errorText() const { return error_ ? QString::fromStdString(*error_) : QString(); }
  QString title() const;
  QString subtitle() const;
  bool showFrom() const;
  QVariantList walletOptions() const;
  QString heldText() const;
  QVariantList chips() const;
  QString overNote() const;
  QString emptyNote() const;
  QString explainer() const;
  QString rewardsNote() const;
  QString addTitle() const;

  void classBegin() override { complete_ = false; }
  void componentComplete() override;

 signals:
  void changed();

 private:
  void fail(const std::string& sentence);
  std::string symbol() const { return pool_ ? pool_->symbol : std::string(); }

  QPointer<EarnViewModel> earn_;
  QPointer<WalletsViewModel> wallets_;
  QPointer<ApprovalHost> host_;
  QPointer<AppModel> model_;
  std::optional<EarnPool> pool_;
  std::string amount_;
  std::string walletID_;
  bool busy_ = false;
  std::optional<std::string> error_;
  bool complete_ = true;
  bool started_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
