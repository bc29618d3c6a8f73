#pragma once

#ifndef Q_MOC_RUN
#include "app/funding/AnyChainRules.h"
#include "app/funding/FundingRecords.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsToken.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class FundingViewModel;

// The add-funds sheet's any-chain stage: what VESK Intents accepts, the form (what the user sends,
// the payout for the wallet goal, about how much, where a refund goes), the request for a one-time
// deposit address and the address once it came with a quote whose signature checked out.
//
// The request runs on the funding view model's workers with the values of the moment it started
// and does not depend on this object: an issued address is recorded in the intents ledger as an
// external swap waiting for its deposit and tracked even when the sheet has closed. A quote whose
// signature did not check out is an error: no address, nothing recorded or tracked. A Drovo error
// naming "swapType" asks once more with an exact input.
class AnyChainFundState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::FundingViewModel* funding READ funding WRITE setFunding NOTIFY fundingChanged)
  // The locale the amount and the times are read and written in (an ICU id; the user's by default).
  Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY formChanged)
  Q_PROPERTY(QString title READ title NOTIFY quoteChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY formChanged)
  // The token list is loading (nothing listed yet, no error).
  Q_PROPERTY(bool loading READ loading NOTIFY tokensChanged)
  Q_PROPERTY(bool listed READ listed NOTIFY tokensChanged)
  // The source menu: each {id, title, logo}; and the chosen asset id.
  Q_PROPERTY(QVariantList sources READ sources NOTIFY tokensChanged)
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY formChanged)
  Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY formChanged)
  // The wallet goal's payouts: each {title, logo}; the chosen one.
  Q_PROPERTY(bool hasTargets READ hasTargets NOTIFY fundingChanged)
  Q_PROPERTY(QVariantList targets READ targets CONSTANT)
  Q_PROPERTY(int target READ target WRITE setTarget NOTIFY formChanged)
  Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY formChanged)
  Q_PROPERTY(QString amountTrailing READ amountTrailing NOTIFY formChanged)
  // "field" (a typed refund address), "own" (the wallet's own) or "" (no source token).
  Q_PROPERTY(QString refundForm READ refundForm NOTIFY formChanged)
  Q_PROPERTY(QString refundLabel READ refundLabel NOTIFY formChanged)
  Q_PROPERTY(QString ownRefundLine READ ownRefundLine NOTIFY formChanged)
  Q_PROPERTY(QString refund READ refund WRITE setRefund NOTIFY formChanged)
  // The typed refund address whole, when the wallet can't check addresses of the source's chain.
  Q_PROPERTY(QString refundEcho READ refundEcho NOTIFY formChanged)
  Q_PROPERTY(QString note READ note NOTIFY formChanged)
  // The first wallet holds something: the form offers the swap sheet instead.
  Q_PROPERTY(bool offerSwap READ offerSwap NOTIFY formChanged)
  Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool canRequest READ canRequest NOTIFY formChanged)
  // Quote requests sent so far.
  Q_PROPERTY(int quoteRequests READ quoteRequests NOTIFY busyChanged)
  // The deposit view.
  Q_PROPERTY(bool showing READ showing NOTIFY quoteChanged)
  Q_PROPERTY(QString depositAddress READ depositAddress NOTIFY quoteChanged)
  Q_PROPERTY(QString addressText READ addressText NOTIFY quoteChanged)
  Q_PROPERTY(QString memo READ memo NOTIFY quoteChanged)
  Q_PROPERTY(QString qrLogo READ qrLogo NOTIFY quoteChanged)
  // {key, value} rows: Send, You get about, Address valid until, Route (and Refunds go to).
  Q_PROPERTY(QVariantList lines READ lines NOTIFY quoteChanged)
  // "pending" while the deposit is awaited, else "done"; "" without an address.
  Q_PROPERTY(QString footer READ footer NOTIFY trackingChanged)
  // The swap's timeline: {steps, note}.
  Q_PROPERTY(QVariantMap progress READ progress NOTIFY trackingChanged)
  Q_PROPERTY(int copies READ copies NOTIFY copiesChanged)

 public:
  explicit AnyChainFundState(QObject* parent = nullptr);
  ~AnyChainFundState() override;

  FundingViewModel* funding() const;
  // Read once: the goal, the first wallet, and the token list's first load.
  void setFunding(FundingViewModel* funding);
  QString locale() const { return QString::fromStdString(locale_); }
  void setLocale(const QString& locale);
  // The zone of the deposit view's times (the system's by default).
  void setTimeZone(QTimeZone zone) { zone_ = std::move(zone); }

  const FundGoal& goal() const { return goal_; }
  const std::vector<wallet::IntentsToken>& tokens() const { return tokens_; }
  std::optional<wallet::IntentsToken> src() const;
  AnyChainRules::Destination dest() const;
  std::optional<std::string> ownRefund() const;
  std::string refundAddress() const;
  double value() const;
  const std::optional<wallet::IntentsQuote>& quote() const { return quote_; }

  QString title() const;
  QString subtitle() const;
  bool loading() const { return tokens_.empty() && !error_; }
  bool listed() const { return !tokens_.empty(); }
  QVariantList sources() const;
  QString source() const { return QString::fromStdString(source_); }
  void setSource(const QString& assetId);
  int sourceIndex() const;
  bool hasTargets() const { return goal_.kind == FundGoal::Kind::wallet; }
  QVariantList targets() const;
  int target() const { return target_; }
  void setTarget(int index);
  QString amount() const { return amount_; }
  void setAmount(const QString& amount);
  QString amountTrailing() const;
  QString refundForm() const;
  QString refundLabel() const;
  QString ownRefundLine() const;
  QString refund() const { return refund_; }
  void setRefund(const QString& refund);
  QString refundEcho() const;
  QString note() const;
  bool offerSwap() const;
  QString errorText() const { return error_ ? QString::fromStdString(*error_) : QString(); }
  bool busy() const { return busy_; }
  bool canRequest() const;
  int quoteRequests() const { return quoteRequests_->load(); }
  bool showing() const { return quote_ && quote_->depositAddress; }
  QString depositAddress() const;
  QString addressText() const;
  QString memo() const;
  QString qrLogo() const;
  QVariantList lines() const;
  QString footer() const;
  QVariantMap progress() const;
  int copies() const { return copies_; }

  // Reads what VESK Intents accepts (the cached list unless it is stale); a failure sets the error.
  Q_INVOKABLE void load();
  // Asks for a deposit address with the form's values of this moment.
  Q_INVOKABLE void getAddress();
  // Hides the address on screen in the swap tracker (it stays in the ledger) and shows the form.
  Q_INVOKABLE void startOver();
  // Back from the address to the form; the address is neither hidden nor announced.
  Q_INVOKABLE void back();
  // After Copy put the address on the clipboard.
  Q_INVOKABLE void copied();
  // Leaves the sheet for the Wallets page's swap sheet.
  Q_INVOKABLE void openSwap();
  // Closes the sheet.
  Q_INVOKABLE void close();

  // The deadline's time of day in the locale's short time, in `zone`.
  static std::string shortTime(platform::Date date, const std::string& locale, const QTimeZone& zone);

 signals:
  void fundingChanged();
  void tokensChanged();
  void formChanged();
  void errorChanged();
  void busyChanged();
  void quoteChanged();
  void trackingChanged();
  void copiesChanged();
  // A toast's text.
  void notice(const QString& text);
  // An error appeared: the view plays the error haptic.
  void failed();

 private:
  void setError(std::optional<std::string> error);
  void setBusy(bool busy);
  void fail(std::string text);
  void issued(wallet::IntentsQuote quote);
  std::optional<wallet::WalletRecord> fundedWallet() const;

  QPointer<FundingViewModel> funding_;
  FundGoal goal_;
  std::string locale_;
  QTimeZone zone_ = QTimeZone::systemTimeZone();
  std::vector<wallet::IntentsToken> tokens_;
  std::string source_ = "vep141:btc.brdg.vesk";
  QString amount_;
  QString refund_;
  int target_ = 1;  // USDC on Base
  std::optional<wallet::IntentsQuote> quote_;
  // The token the quote on screen was asked for.
  std::optional<wallet::IntentsToken> quoted_;
  std::optional<std::string> quotedRefund_;
  bool busy_ = false;
  std::optional<std::string> error_;
  int copies_ = 0;
  std::shared_ptr<std::atomic<int>> quoteRequests_ = std::make_shared<std::atomic<int>>(0);
  std::uint64_t loads_ = 0;
};

}  // namespace brisel::app
