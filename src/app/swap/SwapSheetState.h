#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/swap/RelayReview.h"
#include "app/wallets/Holding.h"
#include "app/wallets/WalletAccount.h"
#include "platform/Date.h"
#include "platform/TaskGroup.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/defi/Relay.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsToken.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/tools/SwapIntent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ApprovalHost;
class SwapClients;
class SwapRoutes;
class Toasts;
class ToastCenter;
class WalletsViewModel;

// The swap sheet's state: a swap on one network, a bridge to another network, to Bitcoin or to a
// Hyperliquid perps balance, or a price preview that needs no funds. It opens from the Wallets page's
// request, offers the sheet's fixed networks and destinations, and keeps every derived value the
// sheet shows: the held amount, the share chips, the better of the two routes with its detail rows,
// the Bitcoin address check and the VESK account prompt.
//
// The quote race: every change of an input (the quote key) clears what is on screen at once and
// cancels the run in progress. After a pause of 0.45 s (on the wakeups, so a burst of typing costs
// one request pair) both services are asked at once on worker threads, VESK Intents as a dry run and
// Relay where it goes, and both answers are put on screen together, but only while the key is still
// the one they were asked for. A sheet that goes inactive (dismissed) stops both and applies
// nothing. The token list is loaded once, when the sheet first becomes active.
//
// Lives on the main thread; the sheet's views only bind to it.
class SwapSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::SwapClients* clients READ clients WRITE setClients NOTIFY changed)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toastCenter WRITE setToasts NOTIFY changed)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY changed)
  // The page's approval host, which shows a review's card.
  Q_PROPERTY(brisel::app::ApprovalHost* host READ host WRITE setHost NOTIFY changed)
  // While the sheet shows: the token list loads and quotes are asked only then.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
  // The inputs.
  Q_PROPERTY(QString amount READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(QString fromSym READ fromSymText WRITE setFromSymText NOTIFY changed)
  Q_PROPERTY(QString toSym READ toSymText WRITE setToSymText NOTIFY changed)
  Q_PROPERTY(int fromChainIndex READ fromChainIndex WRITE setFromChainIndex NOTIFY changed)
  Q_PROPERTY(int toIndex READ toIndex WRITE setToIndex NOTIFY changed)
  Q_PROPERTY(QString btcAddress READ btcAddressText WRITE setBtcAddressText NOTIFY changed)
  Q_PROPERTY(bool confidential READ confidential WRITE setConfidential NOTIFY changed)
  // What the sheet shows.
  Q_PROPERTY(bool preview READ preview NOTIFY changed)
  Q_PROPERTY(QString title READ titleText NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitleText NOTIFY changed)
  Q_PROPERTY(QString fromTrailing READ fromTrailing NOTIFY changed)
  Q_PROPERTY(QStringList fromSymbols READ fromSymbolList NOTIFY changed)
  Q_PROPERTY(QStringList toSymbols READ toSymbolList NOTIFY changed)
  Q_PROPERTY(QVariantList chainOptions READ chainOptions CONSTANT)  // [{title, logo}]
  Q_PROPERTY(QVariantList placeOptions READ placeOptions CONSTANT)  // [{title, logo}]
  Q_PROPERTY(QString fromChainTitle READ fromChainTitle NOTIFY changed)
  Q_PROPERTY(QString fromChainLogo READ fromChainLogo NOTIFY changed)
  Q_PROPERTY(QString toTitle READ toTitle NOTIFY changed)
  Q_PROPERTY(QString toLogo READ toLogo NOTIFY changed)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)  // [{label, on}]
  Q_PROPERTY(bool flipEnabled READ flipEnabled NOTIFY changed)
  Q_PROPERTY(bool quoting READ quoting NOTIFY changed)
  Q_PROPERTY(QString outText READ outTextValue NOTIFY changed)
  Q_PROPERTY(bool toBitcoin READ toBitcoin NOTIFY changed)
  Q_PROPERTY(bool toHyperliquid READ toHyperliquid NOTIFY changed)
  Q_PROPERTY(bool bitcoinWarning READ bitcoinWarning NOTIFY changed)
  Q_PROPERTY(bool needsVesk READ needsVesk NOTIFY changed)
  Q_PROPERTY(bool addingVesk READ addingVesk NOTIFY changed)
  // "intents", "relay" or "" (no route).
  Q_PROPERTY(QString best READ bestText NOTIFY changed)
  Q_PROPERTY(QVariantList routeRows READ routeRows NOTIFY changed)  // [{label, value}]
  Q_PROPERTY(QString routeNote READ routeNote NOTIFY changed)
  Q_PROPERTY(bool partnerKey READ partnerKey NOTIFY changed)
  Q_PROPERTY(QString shortfall READ shortfallText NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool reviewing READ reviewing NOTIFY changed)
  Q_PROPERTY(bool canReview READ canReview NOTIFY changed)
  Q_PROPERTY(bool hasFunds READ hasFunds NOTIFY changed)

 public:
  enum class Route { intents, relay };

  // The Relay request behind the Relay quote on screen.
  struct RelayAsk {
    wallet::Chain from;
    std::optional<wallet::Token> fromToken;
    wallet::Relay::Place to;
    std::optional<wallet::Token> toToken;
    wallet::UInt128 amount = 0;
    std::string user;
    std::string recipient;
    platform::Date at;
  };

  // What the sheet starts with.
  struct Opening {
    std::string walletID;
    wallet::Chain fromChain;
    wallet::IntentsPlace to;
    std::string fromSym, toSym, amount;
    bool preview = false;
    wallet::ActionOrigin origin = wallet::ActionOrigin::user;
  };

  struct Row {
    std::string label, value;
    friend bool operator==(const Row&, const Row&) = default;
  };

  static constexpr double pause = 0.45;  // seconds between the last change and the requests
  static constexpr std::int64_t slippageBps = 100;
  static constexpr const char* tokensFailed = "VESK Intents didn't answer.";
  static constexpr const char* veskAdded = "VESK account added";
  static constexpr const char* bitcoinAddressText = "That doesn’t look like a Bitcoin address";

  // The networks the sheet pays from: the main networks that VESK Intents or Relay serve.
  static const std::vector<wallet::Chain>& chains();
  // The destinations: the chain place of every network above, then Bitcoin, then Hyperliquid.
  static const std::vector<wallet::IntentsPlace>& places();
  // The symbols offered on a network: its native one, then its table's tokens, never "wVESK".
  static std::vector<std::string> fromSymbols(const wallet::Chain& chain);

  // The starting values for the page's request. `fromID` names a wallet by its id text ("" for the
  // first wallet); an intent wins over every other argument.
  static Opening opening(const WalletsViewModel& vm, const std::string& fromID, bool bridge,
                         const std::optional<std::string>& token, const std::optional<wallet::Chain>& chain,
                         bool preview, const std::optional<wallet::SwapIntent>& intent);
  // The better route of two answers: Relay only when its amount out reads strictly larger.
  static std::optional<Route> best(const std::optional<wallet::IntentsQuote>& intents,
                                   const std::optional<wallet::Relay::Quote>& relay);
  // The cost line of a VESK Intents quote: the dollars lost (never below 0), or "Included" without
  // figures, with the API fee's share when there is one.
  static std::string costText(const wallet::IntentsQuote& quote);

  explicit SwapSheetState(QObject* parent = nullptr);
  ~SwapSheetState() override;

  SwapClients* clients() const { return clients_; }
  void setClients(SwapClients* clients);
  WalletsViewModel* wallets() const { return vm_; }
  void setWallets(WalletsViewModel* vm);
  ToastCenter* toastCenter() const;
  void setToasts(ToastCenter* toasts);
  void setToastSink(Toasts* toasts) { sink_ = toasts; }
  AppModel* model() const;
  void setModel(AppModel* model);
  bool active() const { return active_; }
  void setActive(bool active);
  // The clock that dates Relay quotes and the spending policy's day (tests pass their own).
  void setClock(std::function<platform::Date()> now) { now_ = std::move(now); }
  ApprovalHost* host() const;
  void setHost(ApprovalHost* host);

  // Opening.
  void start(const Opening& opening);
  // From the Wallets page's sheet request (WalletsPageModel): swap, try a quote, or the assistant's swap.
  Q_INVOKABLE void startFrom(QObject* page);

  // Inputs.
  const std::string& walletID() const { return walletID_; }
  const wallet::Chain& fromChain() const { return fromChain_; }
  void setFromChain(const wallet::Chain& chain);
  const wallet::IntentsPlace& to() const { return to_; }
  void setTo(const wallet::IntentsPlace& place);
  const std::string& fromSym() const { return fromSym_; }
  void setFromSym(std::string symbol);
  const std::string& toSym() const { return toSym_; }
  void setToSym(std::string symbol);
  const std::string& amount() const { return amount_; }
  void setAmount(std::string amount);
  const std::string& btcAddress() const { return btcAddress_; }
  void setBtcAddress(std::string address);
  bool confidential() const { return confidential_; }
  // Refused (stays off) while no partner key is in force.
  void setConfidential(bool on);
  bool preview() const { return preview_; }
  wallet::ActionOrigin origin() const { return origin_; }

  // What the race and the token loading left.
  const std::vector<wallet::IntentsToken>& tokens() const { return tokens_; }
  const std::optional<wallet::IntentsQuote>& intents() const { return intents_; }
  const std::optional<wallet::Relay::Quote>& relay() const { return relay_; }
  const std::optional<RelayAsk>& relayAsk() const { return relayAsk_; }
  const std::optional<std::string>& intentsError() const { return intentsError_; }
  const std::optional<std::string>& relayError() const { return relayError_; }
  bool quoting() const { return quoting_; }
  bool reviewing() const { return reviewing_; }
  const std::optional<std::string>& error() const { return error_; }
  bool addingVesk() const { return addingVesk_; }
  bool partnerKey() const { return partnerKey_; }

  // Derived values, worked out on each read.
  std::optional<WalletAccount> wallet() const;
  std::vector<std::string> toSymbols() const;
  std::optional<Holding> held() const;
  double value() const;
  bool bridging() const;
  bool needsVesk() const;
  std::string quoteKey() const;
  std::optional<Route> best() const { return best(intents_, relay_); }
  std::string outText() const;
  // The payout address of the VESK Intents request: for Bitcoin the typed address when it checks out,
  // else the dry-run placeholder (which prices a preview only); none for every other destination.
  std::optional<std::string> recipient() const;
  // The typed Bitcoin address when it checks out, for a live request; never the placeholder.
  std::optional<std::string> liveRecipient() const;
  std::vector<Row> routeLines(Route route) const;
  int decimalsOut() const;
  std::string title() const;
  std::string subtitle() const;
  std::optional<std::string> shortfall() const;
  std::optional<std::string> note() const;
  bool canReview() const;
  bool hasFunds() const;

  // Actions.
  Q_INVOKABLE void flip();
  Q_INVOKABLE void tapChip(const QString& label);
  Q_INVOKABLE void addVesk();
  // The review button: a live quote is asked for the snapshot of the sheet at the press, held
  // against the preview, its deposit prepared and the card handed to the host. Does nothing without
  // a route, a wallet, a preview or an amount that reads.
  Q_INVOKABLE void review();
  // The preview's footer: the Wallets page's swap tab with funds, else the add-funds sheet.
  Q_INVOKABLE void previewAction();

  // Property adapters.
  QString amountText() const { return QString::fromStdString(amount_); }
  void setAmountText(const QString& text) { setAmount(text.toStdString()); }
  QString fromSymText() const { return QString::fromStdString(fromSym_); }
  void setFromSymText(const QString& text) { setFromSym(text.toStdString()); }
  QString toSymText() const { return QString::fromStdString(toSym_); }
  void setToSymText(const QString& text) { setToSym(text.toStdString()); }
  int fromChainIndex() const;
  void setFromChainIndex(int index);
  int toIndex() const;
  void setToIndex(int index);
  QString btcAddressText() const { return QString::fromStdString(btcAddress_); }
  void setBtcAddressText(const QString& text) { setBtcAddress(text.toStdString()); }
  QString titleText() const { return QString::fromStdString(title()); }
  QString subtitleText() const { return QString::fromStdString(subtitle()); }
  QString fromTrailing() const;
  QStringList fromSymbolList() const;
  QStringList toSymbolList() const;
  QVariantList chainOptions() const;
  QVariantList placeOptions() const;
  QString fromChainTitle() const { return QString::fromStdString(fromChain_.name); }
  QString fromChainLogo() const { return QString::fromStdString(fromChain_.logo); }
  QString toTitle() const { return QString::fromStdString(to_.name()); }
  QString toLogo() const { return QString::fromStdString(to_.logo()); }
  QVariantList chips() const;
  bool flipEnabled() const { return to_.kind() == wallet::IntentsPlace::Kind::chain; }
  QString outTextValue() const { return QString::fromStdString(outText()); }
  bool toBitcoin() const { return to_.kind() == wallet::IntentsPlace::Kind::bitcoin; }
  bool toHyperliquid() const { return to_.kind() == wallet::IntentsPlace::Kind::hyperliquid; }
  bool bitcoinWarning() const;
  QString bestText() const;
  QVariantList routeRows() const;
  QString routeNote() const { return QString::fromStdString(note().value_or("")); }
  QString shortfallText() const { return QString::fromStdString(shortfall().value_or("")); }
  QString errorText() const { return QString::fromStdString(error_.value_or("")); }

 signals:
  void changed();
  // The review button was pressed with a route on screen.
  void reviewAsked(const QString& route);

 private:
  struct Run;
  struct Race;
  void inputsChanged();
  void restartRace();
  void cancelRace();
  void requote();
  void send(std::uint64_t ticket);
  void arrive(std::uint64_t ticket);
  void loadTokens();
  void tokensArrived(std::vector<wallet::IntentsToken> list);
  void tokenListFailed(std::string text);
  void toast(const std::string& text);
  void reviewIntents(const WalletAccount& wallet);
  void reviewRelayFresh(const wallet::Relay::Quote& quote, const WalletAccount& wallet);
  void reviewRelay(const wallet::Relay::Quote& quote, const RelayReview::Snapshot& snap);
  void reviewFailed(const std::exception_ptr& error);
  std::optional<wallet::Token> fromToken() const;
  std::string ownAddress(const wallet::WalletRecord& record, const wallet::IntentsPlace& place) const;
  template <class Job>
  void post(Job job);

  QPointer<SwapClients> clients_;
  QPointer<WalletsViewModel> vm_;
  QPointer<ToastCenter> toastCenter_;
  QPointer<AppModel> model_;
  QPointer<ApprovalHost> host_;
  Toasts* sink_ = nullptr;
  bool active_ = false;
  std::function<platform::Date()> now_ = platform::Date::now;

  std::string walletID_;
  wallet::Chain fromChain_ = wallet::Chain::base();
  wallet::IntentsPlace to_ = wallet::IntentsPlace::chain(wallet::Chain::base());
  std::string fromSym_ = "USDC";
  std::string toSym_ = "ETH";
  std::string amount_;
  std::string btcAddress_;
  bool confidential_ = false;
  bool preview_ = false;
  wallet::ActionOrigin origin_ = wallet::ActionOrigin::user;

  std::vector<wallet::IntentsToken> tokens_;
  std::optional<wallet::IntentsQuote> intents_;
  std::optional<wallet::Relay::Quote> relay_;
  std::optional<RelayAsk> relayAsk_;
  std::optional<std::string> intentsError_;
  std::optional<std::string> relayError_;
  bool quoting_ = false;
  bool reviewing_ = false;
  std::optional<std::string> error_;
  bool addingVesk_ = false;
  bool partnerKey_ = false;

  bool tokensAsked_ = false;
  std::stop_source tokenStop_;  // the token list's load
  std::string lastKey_;         // the key the race in progress (or last run) was started for
  std::uint64_t tickets_ = 0;
  std::unique_ptr<Run> run_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: joined before the rest goes
};

}  // namespace brisel::app
