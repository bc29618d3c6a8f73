#pragma once

#ifndef Q_MOC_RUN
#include "wallet/Chain.h"
#include "wallet/defi/AavePosition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ApprovalHost;
class EarnViewModel;
class RecordListModel;

// The Your deposits tab: every wallet's Aave supply with its amount, rate and Withdraw button, the
// networks that could not be read, and the Hyperliquid account's value. The positions are read when
// the tab comes on screen, again when the list of wallets changes, after every approval in the
// window and after a withdrawal from here; of reads that overlap, the newest one begun wins, so a
// read begun before a withdrawal never lands over the one begun after it. A Withdraw builds the
// shared withdrawal review and hands it to the page's approval host; a review that cannot be built
// leaves its sentence in `error` until the tab is built anew. Made by the tab's view; lives on the
// main thread.
class EarnPositionsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::EarnViewModel* earn READ earn WRITE setEarn NOTIFY earnChanged)
  Q_PROPERTY(brisel::app::ApprovalHost* host READ host WRITE setHost NOTIFY hostChanged)
  // True while the tab is on screen: the first time it turns true with `earn` set, the tab reads.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // The Hyperliquid account's value in dollars, or null while there is no account.
  Q_PROPERTY(QVariant accountValue READ accountValue WRITE setAccountValue NOTIFY accountValueChanged)
  // Rows: id, title, place, amount, rate, rateKnown, symbol, logo.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // The Aave section's one state block: "noWallet", "reading", "nothing" or "" (none).
  Q_PROPERTY(QString block READ block NOTIFY changed)
  // "Couldn't reach …" once a read has finished with networks that failed; else empty.
  Q_PROPERTY(QString unreachable READ unreachable NOTIFY changed)
  Q_PROPERTY(bool showsSource READ showsSource NOTIFY changed)
  // "$1,234.50" for an account worth more than 0; empty otherwise.
  Q_PROPERTY(QString hyperliquidValue READ hyperliquidValue NOTIFY accountValueChanged)
  // "Account value", or "Account value, not updating" while the account is an earlier read's.
  Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY accountValueChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  // How many reads have been begun and finished (the tests follow them).
  Q_PROPERTY(int reads READ reads NOTIFY changed)
  Q_PROPERTY(int finished READ finished NOTIFY changed)
  // The tab's fixed texts by name: noWalletTitle, noWalletNote, reading, nothingTitle, nothingNote,
  // source, accountValue, noFunds.
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit EarnPositionsState(QObject* parent = nullptr);
  ~EarnPositionsState() override;

  EarnViewModel* earn() const { return earn_; }
  void setEarn(EarnViewModel* earn);
  ApprovalHost* host() const { return host_; }
  void setHost(ApprovalHost* host);
  bool active() const { return active_; }
  void setActive(bool active);
  QVariant accountValue() const { return accountValue_; }
  void setAccountValue(const QVariant& value);

  QObject* rows() const;
  RecordListModel& rowList() const { return *rows_; }
  const std::vector<wallet::AavePosition>& positions() const { return positions_; }
  const std::vector<wallet::Chain>& failed() const { return failed_; }
  bool loaded() const { return loaded_; }
  QString block() const;
  QString unreachable() const;
  bool showsSource() const { return loaded_ && !positions_.empty(); }
  QString hyperliquidValue() const;
  QString accountLabel() const;
  QString error() const { return error_; }
  int reads() const { return static_cast<int>(begun_); }
  int finished() const { return finished_; }
  QVariantMap texts() const;

  // Reads the positions; `then` (when given) runs on the main thread once this read has answered,
  // whether or not a newer read had already landed.
  void load(std::function<void()> then = {});
  // The unreachable line's retry.
  Q_INVOKABLE void retry() { load(); }
  // The Withdraw of the row `id`: the review of the whole position, or the sentence why not.
  Q_INVOKABLE void withdraw(const QString& id);
  // The account line's Open: the Trade page's positions.
  Q_INVOKABLE void openHyperliquid();

 signals:
  void earnChanged();
  void hostChanged();
  void activeChanged();
  void accountValueChanged();
  void changed();
  void errorChanged();

 private:
  void start();
  void walletsChanged();
  void rebuild();
  void setError(const QString& error);

  QPointer<EarnViewModel> earn_;
  QPointer<ApprovalHost> host_;
  bool active_ = false;
  bool started_ = false;
  QVariant accountValue_;
  std::vector<std::string> walletIDs_;  // the list the last read was begun for, in order
  std::unique_ptr<RecordListModel> rows_;
  std::vector<wallet::AavePosition> positions_;
  std::vector<wallet::Chain> failed_;
  // The sentences of the refused endpoint settings among the failed networks, in their order.
  std::vector<std::string> refusals_;
  bool loaded_ = false;
  std::uint64_t begun_ = 0;    // reads begun
  std::uint64_t applied_ = 0;  // the newest read whose answer is shown
  int finished_ = 0;
  QString error_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
