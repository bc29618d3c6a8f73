#pragma once

#ifndef Q_MOC_RUN
#include "app/funding/DepositWatcher.h"
#include "app/funding/FundingRecords.h"
#include "app/host/Wakeups.h"
#include "app/wallets/Holding.h"
#include "platform/TaskGroup.h"
#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/defi/PendingHyperliquidDeposit.h"
#include "wallet/defi/Relay.h"

#include <memory>
#include <optional>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class FundingViewModel;

// One add-funds sheet: the goal it was opened for, its stage (source list, amount, receive, any chain),
// the holdings that can fund the goal, the receive stage's family with the first wallet's address and
// texts, the deposit watch that runs while the receive stage is on screen, and the arrival it saw.
// Made by the sheet's view, which sets `funding` once; the sheet's state dies with it.
//
// The watch starts when the receive stage shows with the sheet `active` and no arrival, and starts
// again from the holdings of that moment when the family changes; an arrival is taken only while the
// receive stage still shows, recorded in the activity ledger, and followed by a refresh. A Base
// arrival seen before it settled is recorded as pending and marked confirmed once the settled state
// shows it.
class FundSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::FundingViewModel* funding READ funding WRITE setFunding NOTIFY fundingChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // "wallet", "hyperliquid" or "token".
  Q_PROPERTY(QString goalKind READ goalKind NOTIFY fundingChanged)
  Q_PROPERTY(QString goalTitle READ goalTitle NOTIFY fundingChanged)
  Q_PROPERTY(QString goalLine READ goalLine NOTIFY fundingChanged)
  // "source", "amount", "receive" or "anyChain".
  Q_PROPERTY(QString stage READ stageName NOTIFY stageChanged)
  // The source list: each {id, symbol, chainName, chainLogo, logoKey, amountText, valueText, hint, best}.
  Q_PROPERTY(QVariantList sources READ sources NOTIFY sourcesChanged)
  Q_PROPERTY(QString sourcesLabel READ sourcesLabel NOTIFY sourcesChanged)
  // The Hyperliquid goal's "On Hyperliquid now" value while the account is loaded, else "".
  Q_PROPERTY(QString hyperliquidNow READ hyperliquidNow NOTIFY sourcesChanged)
  // The source picked for the amount stage: {symbol, chainName} or empty.
  Q_PROPERTY(QVariantMap picked READ picked NOTIFY stageChanged)
  // The receive stage.
  Q_PROPERTY(QString receiveTitle READ receiveTitle NOTIFY fundingChanged)
  Q_PROPERTY(bool receiveBack READ receiveBack NOTIFY sourcesChanged)
  Q_PROPERTY(QString family READ family WRITE setFamily NOTIFY familyChanged)
  Q_PROPERTY(QStringList families READ families CONSTANT)
  Q_PROPERTY(QString address READ address NOTIFY familyChanged)
  Q_PROPERTY(QString addressLine READ addressLine NOTIFY familyChanged)
  // With two wallets or more, the one whose address this is ("Wallet: Savings"); "" otherwise.
  Q_PROPERTY(QString walletLine READ walletLine NOTIFY familyChanged)
  Q_PROPERTY(QString familyLogo READ familyLogo NOTIFY familyChanged)
  Q_PROPERTY(QString waitingNetwork READ waitingNetwork NOTIFY familyChanged)
  Q_PROPERTY(QStringList steps READ steps NOTIFY familyChanged)
  Q_PROPERTY(QString tip READ tip NOTIFY fundingChanged)
  // The family's chain logos under the QR code (EVM only).
  Q_PROPERTY(QStringList chainLogos READ chainLogos NOTIFY familyChanged)
  Q_PROPERTY(int copies READ copies NOTIFY copiesChanged)
  // The watch: whether one runs, and how many have started.
  Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)
  // Whether every network of the watch answers: the live dot is green only then. The line under
  // "Waiting for your deposit" says what is known of the watch's reads.
  Q_PROPERTY(bool live READ live NOTIFY watchingChanged)
  Q_PROPERTY(QString waitingLine READ waitingLine NOTIFY watchingChanged)
  Q_PROPERTY(int watches READ watches NOTIFY watchingChanged)
  // The arrival: whether there is one, its amount and symbol, the line under it, and the button.
  Q_PROPERTY(bool arrived READ arrived NOTIFY arrivalChanged)
  Q_PROPERTY(double arrivalAmount READ arrivalAmount NOTIFY arrivalChanged)
  Q_PROPERTY(QString arrivalLine READ arrivalLine NOTIFY arrivalChanged)
  Q_PROPERTY(QString primary READ primary NOTIFY fundingChanged)
  // The amount stage: the typed amount, the field's label and trailing text, the share chips (each
  // {label, selected}), the "You get" box, the details ({key, value}), the notes and Review.
  Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
  Q_PROPERTY(QString moveTitle READ moveTitle NOTIFY fundingChanged)
  Q_PROPERTY(QString moveSubtitle READ moveSubtitle NOTIFY stageChanged)
  Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY stageChanged)
  Q_PROPERTY(QString availableText READ availableText NOTIFY stageChanged)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY amountChanged)
  Q_PROPERTY(QString placeName READ placeName NOTIFY fundingChanged)
  Q_PROPERTY(QString placeLogo READ placeLogo NOTIFY fundingChanged)
  Q_PROPERTY(bool quoting READ quoting NOTIFY quoteChanged)
  Q_PROPERTY(QString youGet READ youGet NOTIFY quoteChanged)
  Q_PROPERTY(QVariantList details READ details NOTIFY quoteChanged)
  Q_PROPERTY(QString savedText READ savedText NOTIFY quoteChanged)
  Q_PROPERTY(QString gasNote READ gasNote NOTIFY quoteChanged)
  Q_PROPERTY(QString balanceNote READ balanceNote NOTIFY amountChanged)
  Q_PROPERTY(QString error READ errorText NOTIFY quoteChanged)
  Q_PROPERTY(bool canReview READ canReview NOTIFY quoteChanged)
  // Relay quotes asked so far (the one-step and first-leg quotes).
  Q_PROPERTY(int quoteRequests READ quoteRequests NOTIFY quoteChanged)
  // The Hyperliquid goal's row of a deposit stopped after its first leg: "card" once its USDC landed
  // on Arbitrum (with the text under the card's title), "note" while it may still travel (its first
  // hour), "" otherwise.
  Q_PROPERTY(QString unfinishedForm READ unfinishedForm NOTIFY unfinishedChanged)
  Q_PROPERTY(QString unfinishedText READ unfinishedText NOTIFY unfinishedChanged)

 public:
  explicit FundSheetState(QObject* parent = nullptr);
  ~FundSheetState() override;

  FundingViewModel* funding() const { return funding_; }
  // Read once: the goal, the first stage and the appearance check.
  void setFunding(FundingViewModel* funding);
  bool active() const { return active_; }
  void setActive(bool active);

  const FundGoal& goal() const { return goal_; }
  FundStage stage() const { return stage_; }
  QString goalKind() const;
  QString goalTitle() const;
  QString goalLine() const;
  QString stageName() const;
  // The first wallet's holdings that can fund the goal, in their order.
  std::vector<Holding> sourceHoldings() const;
  QVariantList sources() const;
  QString sourcesLabel() const;
  QString hyperliquidNow() const;
  const std::optional<Holding>& source() const { return source_; }
  QVariantMap picked() const;
  QString receiveTitle() const;
  bool receiveBack() const;
  FundFamily familyValue() const { return family_; }
  QString family() const;
  // A text that is no family's raw value is ignored.
  void setFamily(const QString& family);
  static QStringList families();
  QString address() const;
  QString addressLine() const;
  QString walletLine() const;
  QString familyLogo() const;
  QString waitingNetwork() const;
  QStringList steps() const;
  QString tip() const;
  QStringList chainLogos() const;
  int copies() const { return copies_; }
  bool watching() const { return watcher_ && watcher_->watching(); }
  bool live() const { return watching() && unanswered_ && unanswered_->empty(); }
  QString waitingLine() const;
  int watches() const { return watches_; }
  const std::optional<DepositArrival>& arrival() const { return arrival_; }
  bool arrived() const { return arrival_.has_value(); }
  double arrivalAmount() const { return arrival_ ? arrival_->amount : 0; }
  QString arrivalLine() const;
  QString primary() const;
  QString amount() const { return amount_; }
  // A new amount prices the move again after a pause of `quotePause`.
  void setAmount(const QString& amount);
  QString moveTitle() const;
  QString moveSubtitle() const;
  QString amountLabel() const;
  QString availableText() const;
  QVariantList chips() const;
  QString placeName() const;
  QString placeLogo() const;
  bool quoting() const { return quoting_; }
  QString youGet() const;
  QVariantList details() const;
  QString savedText() const;
  QString gasNote() const;
  QString balanceNote() const;
  QString errorText() const;
  bool canReview() const;
  int quoteRequests() const { return quoteRequests_; }
  // Review: the priced move (the Hyperliquid road when there is one) becomes an approval, asked for
  // through the funding view model's host, which closes the sheet first. Nothing without a source, a
  // wallet, or a quote or road; nothing for a Hyperliquid amount that does not read in base units.
  Q_INVOKABLE void review();
  QString unfinishedForm() const;
  QString unfinishedText() const;
  const std::optional<wallet::PendingHyperliquidDeposit>& unfinished() const { return unfinished_; }
  const std::optional<wallet::UInt128>& unfinishedLanded() const { return unfinishedLanded_; }
  // The card's button: asks for the transfer of the USDC that landed into Hyperliquid's bridge.
  Q_INVOKABLE void finishUnfinished();
  // Reads the first wallet's unfinished deposit and what of it landed (one balance read), for the
  // Hyperliquid goal; runs each time the source list shows.
  void loadUnfinished();
  static constexpr const char* unfinishedNote =
      "Your last deposit is still on its way to Arbitrum. Once it lands, you can finish it here.";
  static constexpr double unfinishedNoteSeconds = 3600;
  const std::optional<wallet::Relay::Quote>& quote() const { return quote_; }
  const std::optional<wallet::HyperliquidRoute>& hlRoute() const { return hlRoute_; }
  bool arbGasMissing() const { return arbGasMissing_; }
  // The typed amount as a number (0 when it does not read).
  double typedValue() const;
  // The share chips: 0 "25%", 1 "50%", 2 "Max" (97% of a chain's own coin, else the whole balance).
  Q_INVOKABLE void chip(int index);

  static constexpr double quotePause = 0.4;

  // Where the watch started for the activity row and the confirmation.
  const std::optional<wallet::WalletRecord>& watchedWallet() const { return watched_; }

  // Makes a source the holding of the amount stage (index into `sources`).
  Q_INVOKABLE void pick(int index);
  void pick(const Holding& holding);
  Q_INVOKABLE void showReceive();
  Q_INVOKABLE void showAnyChain();
  // Back from the amount, receive or any-chain stage.
  Q_INVOKABLE void back();
  // After Copy put the whole address on the clipboard.
  Q_INVOKABLE void copied();
  // The arrived view's button: closes the sheet for the wallet goal, else continues with the token
  // that arrived as the source once the balances are read again (or closes when it is not there).
  Q_INVOKABLE void finish();
  // The arrived view's count: "+", the amount `shown` as money text, a space and the symbol.
  Q_INVOKABLE QString countText(double shown) const;
  // A mail draft of the address: the subject "My wallet address", the family's name and " address".
  Q_INVOKABLE QString mailDraft() const;
  // The local path of a file address the save dialog chose; "" for any other address.
  Q_INVOKABLE QString localFile(const QUrl& url) const;
  // Closes the sheet.
  Q_INVOKABLE void close();

 signals:
  void fundingChanged();
  void activeChanged();
  void stageChanged();
  void sourcesChanged();
  void familyChanged();
  void copiesChanged();
  void watchingChanged();
  void arrivalChanged();
  void amountChanged();
  void quoteChanged();
  void unfinishedChanged();
  // A quote failed: the view plays the error haptic.
  void failed();

 private:
  void setStage(FundStage stage);
  void appear();
  void updateWatch();
  void arrive(DepositArrival arrival);
  std::optional<wallet::WalletRecord> fundedWallet() const;
  // Drops the last result and the running quote, then starts the next one when the amount reads.
  void requote();
  void send(std::uint64_t ticket, wallet::UInt128 units, wallet::WalletRecord wallet);

  QPointer<FundingViewModel> funding_;
  bool active_ = false;
  FundGoal goal_;
  FundStage stage_ = FundStage::source;
  FundStage anyBack_ = FundStage::source;
  std::optional<Holding> source_;
  FundFamily family_ = FundFamily::evm;
  std::optional<DepositArrival> arrival_;
  int copies_ = 0;
  int watches_ = 0;
  // The watch's networks whose last read failed; none before its first cycle told.
  std::optional<std::vector<wallet::Chain>> unanswered_;
  std::optional<FundFamily> watchedFamily_;
  std::optional<wallet::WalletRecord> watched_;
  std::unique_ptr<DepositWatcher> watcher_;
  QString amount_;
  std::optional<wallet::Relay::Quote> quote_;
  std::optional<wallet::HyperliquidRoute> hlRoute_;
  std::optional<std::string> error_;
  bool arbGasMissing_ = false;
  bool quoting_ = false;
  int quoteRequests_ = 0;
  std::optional<wallet::PendingHyperliquidDeposit> unfinished_;
  std::optional<wallet::UInt128> unfinishedLanded_;
  std::uint64_t unfinishedTicket_ = 0;
  std::uint64_t ticket_ = 0;
  std::optional<Wakeups::Id> pause_;
  std::stop_source quoteStop_;
  // Cleared when the sheet goes, so late answers of refreshes and reads find it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  platform::TaskGroup tasks_;  // last: joined before the rest goes
};

}  // namespace brisel::app
