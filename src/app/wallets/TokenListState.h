#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::wallet {
struct Chain;
}

namespace brisel::app {

class RecordListModel;
class WalletsViewModel;

// The token list's state: the token groups of one wallet (`walletID`, "" for every wallet) on the
// network its filter chose (`chainID`, "" for all), as rows, with the header and the note shown
// while there are none; read again whenever the model's holdings change or its first load ends.
// The filter starts at all networks. Made by the list's view; lives on the main thread.
class TokenListState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  Q_PROPERTY(QString chainID READ chainID WRITE setChainID NOTIFY chainIDChanged)
  Q_PROPERTY(QString header READ header NOTIFY shownChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY shownChanged)
  // Rows keyed by group id: groupID, symbol, testnet, amount, chainLogos, chainName, logoChainID,
  // logoChainLogo, priced, value, change, changeSign, noPrice.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)

 public:
  explicit TokenListState(QObject* parent = nullptr);
  ~TokenListState() override;

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& chainID() const { return chainID_; }
  // An id the chain table lacks means all networks.
  void setChainID(const QString& id);
  const QString& header() const { return header_; }
  const QString& emptyText() const { return emptyText_; }
  QObject* rows() const;

 signals:
  void walletsChanged();
  void walletIDChanged();
  void chainIDChanged();
  void shownChanged();

 private:
  void update();
  // Whether the balances the list shows were read: for one wallet, that wallet's (on the filter's
  // network when there is one); for every wallet, the first load.
  bool known(const wallet::Chain* filter) const;
  // The main networks of the list's scope whose reads failed with nothing of them ever read.
  std::vector<wallet::Chain> failed(const wallet::Chain* filter) const;

  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  QString chainID_;
  QString header_;
  QString emptyText_;
  std::unique_ptr<RecordListModel> rows_;
};

}  // namespace brisel::app
