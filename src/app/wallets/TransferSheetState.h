#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/Holding.h"
#include "app/wallets/WalletAccount.h"
#include "wallet/Chain.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ApprovalHost;
class WalletsPageModel;
class WalletsViewModel;

// The transfer sheet's state: an asset from one of the user's wallets to another of theirs. The
// recipient is not typed: it is the receiving wallet's own address for the network's family, and the
// wallets view model titles the review as a transfer between the user's wallets. It takes the send
// sheet's road: prepared by the view model, handed to the page's approval host. Main thread.
class TransferSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  Q_PROPERTY(brisel::app::ApprovalHost* host READ host WRITE setHost NOTIFY changed)
  Q_PROPERTY(QString fromID READ fromIDText WRITE setFromIDText NOTIFY changed)
  Q_PROPERTY(QString toID READ toIDText WRITE setToIDText NOTIFY changed)
  Q_PROPERTY(int chainIndex READ chainIndex WRITE setChainIndex NOTIFY changed)
  Q_PROPERTY(QString token READ tokenText WRITE setTokenText NOTIFY changed)
  Q_PROPERTY(QString amount READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool enoughWallets READ enoughWallets NOTIFY changed)
  Q_PROPERTY(QVariantList fromOptions READ fromOptions NOTIFY changed)  // [{id, title, symbol}]
  Q_PROPERTY(QVariantList toOptions READ toOptions NOTIFY changed)
  Q_PROPERTY(QString fromTitle READ fromTitle NOTIFY changed)
  Q_PROPERTY(QString toTitle READ toTitle NOTIFY changed)
  Q_PROPERTY(QVariantList chainOptions READ chainOptions CONSTANT)  // [{title, logo}]
  Q_PROPERTY(QString chainTitle READ chainTitle NOTIFY changed)
  Q_PROPERTY(QString chainLogo READ chainLogo NOTIFY changed)
  Q_PROPERTY(QStringList tokenOptions READ tokenOptions NOTIFY changed)
  Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
  Q_PROPERTY(QString lineText READ lineText NOTIFY changed)
  Q_PROPERTY(QString arrival READ arrival NOTIFY changed)  // "" when the receiving wallet is gone
  Q_PROPERTY(bool canReview READ canReview NOTIFY changed)

 public:
  static constexpr const char* oneWalletText = "You have one wallet. Add another to move money between them.";

  explicit TransferSheetState(QObject* parent = nullptr);
  ~TransferSheetState() override;

  WalletsViewModel* wallets() const { return vm_; }
  void setWallets(WalletsViewModel* vm);
  ApprovalHost* host() const;
  void setHost(ApprovalHost* host);

  // Opening: from `from` when it is a wallet, else the first; to the first other wallet.
  void start(const std::optional<std::string>& from);
  // `page` is the Wallets page's state (WalletsPageModel).
  Q_INVOKABLE void startFrom(QObject* page);

  const std::string& fromID() const { return fromID_; }
  void setFromID(std::string id);
  const std::string& toID() const { return toID_; }
  void setToID(std::string id);
  const wallet::Chain& chain() const { return chain_; }
  void setChain(const wallet::Chain& chain);
  const std::string& token() const { return token_; }
  void setToken(std::string token);
  const std::string& amount() const { return amount_; }
  void setAmount(std::string amount);
  const std::optional<std::string>& error() const { return error_; }
  bool busy() const { return busy_; }

  std::optional<Holding> held() const;
  double value() const;
  bool enoughWallets() const;
  bool canReview() const;
  // The receiving wallet's address for the network's family ("" without one).
  std::string destination() const;

  Q_INVOKABLE void tapChip(const QString& label);
  Q_INVOKABLE void review();

  QString fromIDText() const { return QString::fromStdString(fromID_); }
  void setFromIDText(const QString& id) { setFromID(id.toStdString()); }
  QString toIDText() const { return QString::fromStdString(toID_); }
  void setToIDText(const QString& id) { setToID(id.toStdString()); }
  int chainIndex() const;
  void setChainIndex(int index);
  QString tokenText() const { return QString::fromStdString(token_); }
  void setTokenText(const QString& token) { setToken(token.toStdString()); }
  QString amountText() const { return QString::fromStdString(amount_); }
  void setAmountText(const QString& amount) { setAmount(amount.toStdString()); }
  QString errorText() const { return QString::fromStdString(error_.value_or("")); }
  QVariantList fromOptions() const;
  QVariantList toOptions() const;
  QString fromTitle() const;
  QString toTitle() const;
  QVariantList chainOptions() const;
  QString chainTitle() const { return QString::fromStdString(chain_.name); }
  QString chainLogo() const { return QString::fromStdString(chain_.logo); }
  QStringList tokenOptions() const;
  QString availableText() const;
  QString lineText() const;
  QString arrival() const;

 signals:
  void changed();

 private:
  std::optional<WalletAccount> find(const std::string& id) const;
  std::string firstOther(const std::string& id) const;

  QPointer<WalletsViewModel> vm_;
  QPointer<ApprovalHost> host_;
  QMetaObject::Connection walletsWatch_, holdingsWatch_;
  std::string fromID_;
  std::string toID_;
  wallet::Chain chain_ = wallet::Chain::defaultSend();
  std::string token_ = wallet::Chain::defaultSend().nativeSymbol;
  std::string amount_;
  std::optional<std::string> error_;
  bool busy_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
