#pragma once

#ifndef Q_MOC_RUN
#include "app/trade/PerpActionGuard.h"
#include "app/trade/PerpActions.h"
#include "app/trade/PerpReview.h"
#include "app/trade/PerpSheetTexts.h"
#include "app/trade/PerpSubmit.h"
#include "app/trade/TerminalMath.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "platform/UserDefaults.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/market/TradeAPI.h"
#include "wallet/market/TradeData.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#endif

#include "app/host/Wakeups.h"
#include "app/stores/FeedState.h"
#include "app/stores/MarketPoll.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class MarketFeed;
class HyperliquidStore;
class ApprovalHost;

// The perp terminal's state: the selected market (kept in the user defaults), the ticket's fields,
// the chart's candles, the order book and recent trades with their load states, and the four polls
// that keep them live (the perps list every 15 s, the candles every 30 s, the book every 5 s and the
// account every 5 s while the market has a position or orders, else 20 s; each backs off after
// failures to a load a minute). It belongs to the Trade page, not to a view: a view that builds the
// terminal calls reset() for fresh view state, and work that ends after the view went still lands
// here. Loads run on threads it owns and hand their answers back on the main thread, where an answer
// for a market or timeframe no longer shown is dropped. Lives on the main thread.
class TradeTerminalState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The terminal's state belongs to the Trade page.")
  // The terminal is on screen, and its window shown: the polls run while both hold.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)

  Q_PROPERTY(QString coin READ coinText NOTIFY marketChanged)
  Q_PROPERTY(QString sym READ symText NOTIFY marketChanged)
  Q_PROPERTY(QString venue READ venueText NOTIFY marketChanged)
  Q_PROPERTY(bool known READ known NOTIFY marketChanged)
  Q_PROPERTY(bool logoKnown READ logoKnown NOTIFY marketChanged)
  Q_PROPERTY(QString markText READ markText NOTIFY marketChanged)
  // "Couldn't reach Hyperliquid" shows: the perps list failed and the market is unknown.
  Q_PROPERTY(bool feedFailed READ feedFailed NOTIFY marketChanged)
  // What a failed perps list says: "Couldn't reach Hyperliquid", or a refused setting's sentence.
  Q_PROPERTY(QString feedFailureText READ feedFailureText NOTIFY marketChanged)
  Q_PROPERTY(bool pickOpen READ pickOpen WRITE setPickOpen NOTIFY pickOpenChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY widthChanged)

  Q_PROPERTY(QString tf READ tfText WRITE setTfText NOTIFY tfChanged)
  Q_PROPERTY(QString side READ sideText WRITE setSideText NOTIFY ticketChanged)
  Q_PROPERTY(QString type READ typeText WRITE setTypeText NOTIFY ticketChanged)
  Q_PROPERTY(double lev READ lev WRITE setLev NOTIFY ticketChanged)
  Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY ticketChanged)
  Q_PROPERTY(double marginTop READ marginTop NOTIFY ticketChanged)
  Q_PROPERTY(QString tpText READ tpText WRITE setTpText NOTIFY ticketChanged)
  Q_PROPERTY(QString slText READ slText WRITE setSlText NOTIFY ticketChanged)
  Q_PROPERTY(QString limitText READ limitText WRITE setLimitText NOTIFY ticketChanged)
  Q_PROPERTY(QString ask READ askText WRITE setAskText NOTIFY askChanged)
  // The ticket: the leverage range's top, whether the sliders are continuous, the notice and the
  // warning ("" when not shown), the summary lines, the limit field's placeholder.
  Q_PROPERTY(double levCap READ levCap NOTIFY ticketChanged)
  Q_PROPERTY(bool marginContinuous READ marginContinuous NOTIFY ticketChanged)
  Q_PROPERTY(bool levContinuous READ levContinuous NOTIFY ticketChanged)
  Q_PROPERTY(QString notice READ notice NOTIFY ticketChanged)
  Q_PROPERTY(QString warning READ warning NOTIFY ticketChanged)
  Q_PROPERTY(QString sizeText READ sizeText NOTIFY ticketChanged)
  Q_PROPERTY(QString tpMove READ tpMove NOTIFY ticketChanged)
  Q_PROPERTY(QString slMove READ slMove NOTIFY ticketChanged)
  Q_PROPERTY(QString liqText READ liqText NOTIFY ticketChanged)
  Q_PROPERTY(QString limitPlaceholder READ limitPlaceholder NOTIFY ticketChanged)
  // The result shown ({id, title, note}, empty for none) and where: "form" or "position".
  Q_PROPERTY(QVariantMap done READ doneMap NOTIFY doneChanged)
  Q_PROPERTY(QString doneAt READ doneAtText NOTIFY doneChanged)
  // The ask field holds something to send once spaces and tabs are trimmed.
  Q_PROPERTY(bool askable READ askable NOTIFY askChanged)
  Q_PROPERTY(QString panel READ panelText WRITE setPanelText NOTIFY panelChanged)
  // A review runs; the sentence of the last failed review ("" for none).
  Q_PROPERTY(bool placing READ placing NOTIFY orderChanged)
  Q_PROPERTY(QString orderError READ orderErrorText NOTIFY orderChanged)
  // The submission block: its face ("wallet", "checking", "unreachable", "deposit", "done" or
  // "ready"), the deposit prompt's note, the balance line, whether the account is loaded (the
  // balance line's Deposit), the button's title and whether it can start a review.
  Q_PROPERTY(QString submitFace READ submitFace NOTIFY submitChanged)
  Q_PROPERTY(QString depositNote READ depositNote NOTIFY submitChanged)
  Q_PROPERTY(QString balanceLine READ balanceLine NOTIFY submitChanged)
  // What the unreachable face says: "Couldn't reach Hyperliquid", or a refused setting's sentence.
  Q_PROPERTY(QString unreachableText READ unreachableText NOTIFY submitChanged)
  Q_PROPERTY(bool accountLoaded READ accountLoaded NOTIFY submitChanged)
  Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY submitChanged)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY submitChanged)
  // The position panel's actions: the fraction whose close is being prepared (null for none), the
  // ids of the orders being cancelled, and the last sentence a close or cancel left ("" for none).
  Q_PROPERTY(QVariant closing READ closingVariant NOTIFY positionActionChanged)
  Q_PROPERTY(QVariantList cancelling READ cancellingList NOTIFY positionActionChanged)
  Q_PROPERTY(QString positionError READ positionErrorText NOTIFY positionActionChanged)
  // The position panel: shown at all; its header; the card of the market's position ({} for none:
  // coin, logoKey, side, sideTone, mode, pnl, pnlTone, ret, retTone, stats as {label, value, tone},
  // protections as {oid, kind, dotTone, price, size}); the other orders as {oid, coin, logoKey,
  // title, detail}; the close buttons as {fraction, text, kind, label}.
  Q_PROPERTY(bool positionShown READ positionShown NOTIFY positionChanged)
  Q_PROPERTY(QString positionHeader READ positionHeader NOTIFY positionChanged)
  Q_PROPERTY(QVariantMap positionCard READ positionCard NOTIFY positionChanged)
  Q_PROPERTY(QVariantList otherOrders READ otherOrders NOTIFY positionChanged)
  Q_PROPERTY(QVariantList closeButtons READ closeButtons CONSTANT)

  // The chart: candles as {o, h, l, c}, lines as {value, label, color}, the scale's extra prices.
  Q_PROPERTY(QVariantList candles READ candleList NOTIFY chartChanged)
  Q_PROPERTY(QString chartState READ chartStateText NOTIFY chartChanged)
  Q_PROPERTY(QVariantList levels READ levelList NOTIFY chartChanged)
  Q_PROPERTY(QVariantList padTo READ padToList NOTIFY chartChanged)
  Q_PROPERTY(QString chartSpan READ chartSpanText NOTIFY chartChanged)
  Q_PROPERTY(bool rangeOn READ rangeOn NOTIFY chartChanged)

  // The book panel: rows as {price, size, fraction}; trades as {price, size, time, buy}.
  Q_PROPERTY(QString bookState READ bookStateText NOTIFY bookChanged)
  Q_PROPERTY(bool bookReady READ bookReady NOTIFY bookChanged)
  Q_PROPERTY(QVariantList askRows READ askRows NOTIFY bookChanged)
  Q_PROPERTY(QVariantList bidRows READ bidRows NOTIFY bookChanged)
  Q_PROPERTY(QString spreadText READ spreadText NOTIFY bookChanged)
  Q_PROPERTY(QVariantList tradeRows READ tradeRows NOTIFY bookChanged)
  Q_PROPERTY(QString bookSource READ bookSourceText NOTIFY bookChanged)
  Q_PROPERTY(int bookFailures READ bookFailuresInt NOTIFY bookChanged)

  // The header's six figures as {label, value, tone}; the menu's placeholder.
  Q_PROPERTY(QVariantList stats READ statList NOTIFY marketChanged)
  Q_PROPERTY(QString menuPlaceholder READ menuPlaceholder NOTIFY marketChanged)
  // The menu's search, and its rows and status for it (see menuRows and menuStatus); a menu that
  // opens starts with an empty search.
  Q_PROPERTY(QString menuQuery READ menuQuery WRITE setMenuQuery NOTIFY menuChanged)
  Q_PROPERTY(QVariantList menuList READ menuList NOTIFY menuChanged)
  Q_PROPERTY(QString menuState READ menuState NOTIFY menuChanged)

 public:
  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    MarketFeed& feed;
    HyperliquidStore& account;
    const wallet::TradeAPI& api;
    // Where the selected market is kept; none keeps it for this run only.
    std::shared_ptr<platform::UserDefaults> defaults = {};
    std::string builderDexName = "XYZ";
    // The Hyperliquid explorer's base address (its address pages sit under "/explorer/address/").
    std::string explorerBase = std::string(PerpSheetTexts::explorerBase);
    std::function<platform::Date()> now = platform::Date::now;
    // The user's locale for the texts; userLocale() when none.
    std::function<std::string()> locale = {};
    // Shows a toast, its kind told from the text; none shows nothing.
    std::function<void(const std::string&)> toast = {};
  };
  // The polls' base pauses.
  static constexpr double perpsSeconds = 15;
  static constexpr double candleSeconds = 30;
  static constexpr double bookSeconds = 5;
  static constexpr double accountBusySeconds = 5;
  static constexpr double accountIdleSeconds = 20;
  static constexpr int candleCount = 60;

  explicit TradeTerminalState(Services services, QObject* parent = nullptr);
  ~TradeTerminalState() override;

  bool active() const { return active_; }
  void setActive(bool active);
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown);

  const std::string& coin() const { return coin_; }
  std::string sym() const { return TerminalMath::sym(coin_); }
  // The selected market in the feed; none while unlisted or not loaded.
  std::optional<wallet::TradeData::Perp> mkt() const;
  std::optional<wallet::Hyperliquid::Position> herePosition() const;
  std::vector<wallet::Hyperliquid::OpenOrder> hereOrders() const;
  bool hasHere() const { return herePosition().has_value() || !hereOrders().empty(); }
  // The rows of the take-profit and stop-loss orders among `orders`, as the position views show them.
  static QVariantList protectionList(const std::vector<wallet::Hyperliquid::OpenOrder>& orders,
                                     const std::string& locale);

  const std::string& tf() const { return tf_; }
  void setTf(const std::string& tf);
  const std::string& side() const { return side_; }
  const std::string& tpTextValue() const { return tp_; }
  const std::string& slTextValue() const { return sl_; }
  const std::string& autoLevels() const { return autoLevels_; }
  const std::string& defaultsFor() const { return defaultsFor_; }
  const std::vector<wallet::TradeData::Candle>& candleData() const { return candles_; }
  FeedState chartState() const { return chartState_; }
  const std::vector<TerminalMath::Level>& rangeLevelData() const { return range_; }
  const std::optional<wallet::TradeData::Book>& book() const { return book_; }
  const std::vector<wallet::TradeData::Print>& prints() const { return prints_; }
  FeedState bookState() const { return bookState_; }
  const std::optional<platform::Date>& bookUpdated() const { return bookUpdated_; }
  std::int64_t bookFailures() const { return bookFailures_; }
  const MarketPoll& perpsPoll() const { return perpsPoll_; }
  const MarketPoll& candlePoll() const { return candlePoll_; }
  const MarketPoll& bookPoll() const { return bookPoll_; }
  const MarketPoll& accountPoll() const { return accountPoll_; }

  // Loads the candles of the market and timeframe shown; `done` gets true on success or a stale
  // answer. The retry and the candle poll call it.
  void loadCandles(std::function<void(bool)> done);
  Q_INVOKABLE void loadCandles() { loadCandles(std::function<void(bool)>{}); }
  // Loads the book and the recent trades together; true when a book came or the answer was stale.
  void loadBook(std::function<void(bool)> done);
  Q_INVOKABLE void loadBook() { loadBook(std::function<void(bool)>{}); }
  // Starts one refresh of the perps list (the status row's retry).
  Q_INVOKABLE void refreshPerps();
  // Switches to market `coin`: chart and book emptied, leverage capped, protections recomputed.
  Q_INVOKABLE void pick(const QString& coin);
  // Draws or removes the range lines.
  Q_INVOKABLE void toggleRange();
  // Fills the default protections for `side` (not the stored side).
  Q_INVOKABLE void setDefaults(const QString& side);
  // Holds margin and leverage within the free balance and the $10 minimum.
  Q_INVOKABLE void fitMargin();
  // A view builds the terminal afresh: every field but the market takes its first value.
  Q_INVOKABLE void reset();
  // The menu's rows for the search `q` as {coin, sym, tag, logoKey, price, change, changeTone,
  // funding, current}; what shows under them ("" for the rows alone, "loading", "failed" or
  // "none"); and the market Return picks ("" for none).
  Q_INVOKABLE QVariantList menuRows(const QString& q) const;
  Q_INVOKABLE QString menuStatus(const QString& q) const;
  Q_INVOKABLE QString firstMatch(const QString& q) const;
  // A side button: the side, and its default protections. On the side already chosen the defaults
  // are filled again only while the protections are still the automatic ones, so typed prices stay.
  Q_INVOKABLE void chooseSide(const QString& side);
  // The order's price: the limit for a limit order, else the mark; none without one.
  std::optional<double> orderPrice() const;
  // The price the order fills at: the mark (also while no limit is typed), or the limit of a limit
  // that rests below (a long) or above (a short) it; none without either. The ticket's liquidation
  // and protection moves use it.
  std::optional<double> fillPrice() const;
  // Shows a result under the ticket ("form") or in the position panel ("position"); its new id.
  Q_INVOKABLE QString showDone(const QString& title, const QString& note, const QString& at);
  // Clears the result shown when it is the one of `id`; a late or repeated call does nothing.
  Q_INVOKABLE void clearDone(const QString& id);
  // Reviews the ticket against fresh prices, the account, the market group's margin and the asset,
  // then hands the order's approval to `ask` with the follow-up that shows the result and reloads
  // the account. The ticket is read again after each wait. A failed check sets orderError; nothing
  // is signed here. Without a price or a trader it ends at once, silently.
  using Ask = PerpAsk;
  void review(Ask ask);
  // The same through the page's approval host.
  Q_INVOKABLE void review(brisel::app::ApprovalHost* host);
  // The ticket as it reads now.
  PerpReview::Ticket ticketNow() const;
  // The submission block came on screen: the account is read and the margin fitted to it; while it
  // shows, a new Hyperliquid wallet address does the same and a new free balance fits the margin.
  Q_INVOKABLE void submitAppeared();
  Q_INVOKABLE void submitGone() { submitShown_ = std::max(0, submitShown_ - 1); }
  // The unreachable face's Retry: the account is read again.
  Q_INVOKABLE void retryAccount();
  PerpSubmit::Face face() const;

  // A close or cancel ends with nothing (it went ahead: for a close, its review was handed over) or
  // the sentence to show; nothing is sent in the second case.
  using Finished = PerpFinished;
  using DoneSink = std::function<void(PerpActions::Done)>;
  // Closes `fraction` (1: all) of the position in `position.coin` as the account reads once reloaded:
  // a reduce-only order 5 % past the mark, reviewed through `ask`. `done` gets the result once the
  // close was approved and sent, before the account is read twice.
  void closePosition(const wallet::Hyperliquid::Position& position, double fraction, Ask ask, DoneSink done,
                     Finished finished);
  // Cancels one resting order at once; the toast names it, and the account is read twice.
  void cancelOrder(const wallet::Hyperliquid::OpenOrder& order, Finished finished);
  // The panel's buttons: one close at a time, one cancel per order id. The result of a close shows
  // in the panel ("position"); a sentence stays until the next action starts here.
  void closeHere(double fraction, Ask ask);
  Q_INVOKABLE void closeHere(double fraction, brisel::app::ApprovalHost* host);
  Q_INVOKABLE void cancelHere(qint64 oid);
  const std::optional<double>& closing() const { return guard_.closing(); }
  const std::set<std::int64_t>& cancelling() const { return guard_.cancelling(); }
  const std::optional<std::string>& positionError() const { return guard_.error(); }
  bool placing() const { return placing_; }
  const std::optional<std::string>& orderError() const { return orderError_; }
  // A market chosen in the menu: the terminal switches to it and the menu closes.
  Q_INVOKABLE void choose(const QString& coin);

  // Property adapters.
  QString coinText() const { return QString::fromStdString(coin_); }
  QString symText() const { return QString::fromStdString(sym()); }
  QString venueText() const;
  bool known() const { return mkt().has_value(); }
  bool logoKnown() const;
  QString markText() const;
  bool feedFailed() const;
  QString feedFailureText() const;
  QString unreachableText() const;
  bool pickOpen() const { return pickOpen_; }
  void setPickOpen(bool open);
  double width() const { return width_; }
  void setWidth(double width);
  bool wide() const { return width_ >= 760; }
  QString tfText() const { return QString::fromStdString(tf_); }
  void setTfText(const QString& tf) { setTf(tf.toStdString()); }
  QString sideText() const { return QString::fromStdString(side_); }
  void setSideText(const QString& side);
  QString typeText() const { return QString::fromStdString(type_); }
  void setTypeText(const QString& type);
  double lev() const { return lev_; }
  void setLev(double lev);
  double margin() const { return margin_; }
  void setMargin(double margin);
  double marginTop() const;
  QString tpText() const { return QString::fromStdString(tp_); }
  void setTpText(const QString& text);
  QString slText() const { return QString::fromStdString(sl_); }
  void setSlText(const QString& text);
  QString limitText() const { return QString::fromStdString(limit_); }
  void setLimitText(const QString& text);
  QString askText() const { return ask_; }
  void setAskText(const QString& text);
  bool askable() const;
  double levCap() const;
  bool marginContinuous() const;
  bool levContinuous() const;
  QString notice() const;
  QString warning() const;
  QString sizeText() const;
  QString tpMove() const;
  QString slMove() const;
  QString liqText() const;
  QString limitPlaceholder() const;
  QVariantMap doneMap() const;
  QString doneAtText() const { return QString::fromStdString(doneAt_); }
  QString panelText() const { return QString::fromStdString(panel_); }
  QString orderErrorText() const { return QString::fromStdString(orderError_.value_or(std::string())); }
  QString submitFace() const { return QString::fromUtf8(PerpSubmit::faceName(face()).data()); }
  QString depositNote() const;
  QString balanceLine() const;
  bool accountLoaded() const;
  QString submitTitle() const;
  bool canSubmit() const;
  QVariant closingVariant() const { return guard_.closingVariant(); }
  QVariantList cancellingList() const { return guard_.cancellingList(); }
  bool positionShown() const;
  QString positionHeader() const;
  QVariantMap positionCard() const;
  QVariantList otherOrders() const;
  static QVariantList closeButtons();
  QString positionErrorText() const { return guard_.errorText(); }
  void setPanelText(const QString& panel);
  QVariantList candleList() const;
  QString chartStateText() const { return QString::fromUtf8(feedStateName(chartState_).data()); }
  QVariantList levelList() const;
  QVariantList padToList() const;
  QString chartSpanText() const;
  bool rangeOn() const { return !range_.empty(); }
  QString bookStateText() const { return QString::fromUtf8(feedStateName(bookState_).data()); }
  bool bookReady() const;
  QVariantList askRows() const;
  QVariantList bidRows() const;
  QString spreadText() const;
  QVariantList tradeRows() const;
  QString bookSourceText() const;
  int bookFailuresInt() const { return static_cast<int>(bookFailures_); }
  QVariantList statList() const;
  QString menuPlaceholder() const;
  QString menuQuery() const { return menuQuery_; }
  void setMenuQuery(const QString& q);
  QVariantList menuList() const { return menuRows(menuQuery_); }
  QString menuState() const { return menuStatus(menuQuery_); }
  const std::string& builderDexName() const { return services_.builderDexName; }
  const std::string& explorerBase() const { return services_.explorerBase; }
  // The stores the terminal reads, for the views of one position that act through it.
  MarketFeed& feedStore() const { return services_.feed; }
  HyperliquidStore& accountStore() const { return services_.account; }
  std::string textLocale() const { return locale(); }

 Q_SIGNALS:
  void activeChanged();
  void windowShownChanged();
  void marketChanged();
  void pickOpenChanged();
  void widthChanged();
  void tfChanged();
  void ticketChanged();
  void askChanged();
  void panelChanged();
  void chartChanged();
  void bookChanged();
  void menuChanged();
  void doneChanged();
  void orderChanged();
  void submitChanged();
  void positionActionChanged();
  void positionChanged();

 private:
  std::string locale() const;
  void setCoin(const std::string& coin);
  void applyDefaults(const std::string& side);
  void marketKnownChanged();
  void updateAccountPoll();
  void post(std::function<void()> job);
  void setPlacing(bool placing);
  void failOrder(std::string message);
  // The review's steps after each wait.
  // One review's hand-off and the signer it asked for at its start.
  struct ReviewRun {
    Ask ask;
    std::shared_ptr<const wallet::HyperliquidTrader> trader;
  };
  using Run = std::shared_ptr<const ReviewRun>;
  void reviewAccount(Run run);
  void reviewDex(Run run, double price);
  void reviewAsset(Run run, double price);
  void reviewPlan(Run run, double price, std::optional<wallet::Hyperliquid::Asset> asset);
  // Reads the account, then fits the margin to it.
  void loadAndFit();
  // The close once the account is read again: the live position, its mark and the review.
  void closeLive(std::shared_ptr<const wallet::HyperliquidTrader> trader, std::string coin, double fraction,
                 std::optional<wallet::Hyperliquid::Asset> asset, Ask ask, DoneSink done, Finished finished);
  std::string hyperliquidAddress() const;

  Services services_;
  bool active_ = false;
  bool windowShown_ = true;

  std::string coin_;
  bool pickOpen_ = false;
  std::string tf_ = "1H";
  std::string side_ = "long";
  std::string type_ = "Market";
  double lev_ = 3;
  double margin_ = 500;
  std::string tp_, sl_, limit_;
  std::string defaultsFor_;
  std::string panel_ = "book";
  std::vector<TerminalMath::Level> range_;
  QString ask_;
  QString menuQuery_;
  struct Done {
    std::string id, title, note;
  };
  std::optional<Done> done_;
  bool placing_ = false;
  std::optional<std::string> orderError_;
  std::string doneAt_ = "form";
  // How many submission blocks show (a layout change builds the new one before the old one goes);
  // the wallet address and free balance they last followed.
  int submitShown_ = 0;
  PerpActionGuard guard_{[this] { emit positionActionChanged(); }};
  std::string shownAddress_;
  double lastFree_ = 0;
  double width_ = 1000;
  std::vector<wallet::TradeData::Candle> candles_;
  FeedState chartState_ = FeedState::loading;
  std::optional<wallet::TradeData::Book> book_;
  std::vector<wallet::TradeData::Print> prints_;
  FeedState bookState_ = FeedState::loading;
  std::optional<platform::Date> bookUpdated_;
  std::int64_t bookFailures_ = 0;
  std::string autoLevels_;
  bool lastKnown_ = false;

  MarketPoll perpsPoll_;
  MarketPoll candlePoll_;
  MarketPoll bookPoll_;
  MarketPoll accountPoll_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
