#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/stores/FeedState.h"
#include "app/trade/PerpActionGuard.h"
#include "wallet/defi/Hyperliquid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include "app/stores/MarketPoll.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class TradeTerminalState;

// The Trade page's positions tab: the Hyperliquid account of the wallet that trades there (its
// summary, the positions section's rows or the block shown instead, the open orders), the position
// whose sheet is open, the result banner, and the orders being cancelled with the sentence of the
// last failed cancel. While the tab is `active` (and its window shown) the account is read at once
// and every 5 s, the pause doubling after failures up to 60 s; a new wallet address starts it
// afresh. Cancels go through the terminal's state, which outlives the tab. Made by the tab's view,
// with every view state empty; lives on the main thread.
class TradePositionsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::TradeTerminalState* terminal READ terminal WRITE setTerminal NOTIFY terminalChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)
  // The tab can switch the page to Markets ("Go to Markets" shows).
  Q_PROPERTY(bool canOpenMarkets READ canOpenMarkets WRITE setCanOpenMarkets NOTIFY canOpenMarketsChanged)

  Q_PROPERTY(bool hasWallet READ hasWallet NOTIFY changed)
  // The summary's three figures as [label, value, tone].
  Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
  // The explorer's page of the wallet's address, "" when it is left out.
  Q_PROPERTY(QString explorerLink READ explorerLink NOTIFY changed)
  // In place of position rows: "" (rows), "loading", "failed", "nothing" or "noPositions"; the
  // dashed block of the last two and of the missing wallet as {icon, title, note, actionTitle,
  // action}; the status row's text of the first two.
  Q_PROPERTY(QString empty READ emptyText NOTIFY changed)
  Q_PROPERTY(QVariantMap emptyBlock READ emptyBlock NOTIFY changed)
  Q_PROPERTY(QVariantMap noWalletBlock READ noWalletBlock CONSTANT)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  // The open positions as {coin, sym, logoKey, side, sideTone, detail, pnl, tone, sub, subTone}.
  Q_PROPERTY(QVariantList positions READ positionList NOTIFY changed)
  // The open orders as {oid, coin, logoKey, title, detail}; whether the section says there are none.
  Q_PROPERTY(QVariantList orders READ orderList NOTIFY changed)
  Q_PROPERTY(bool ordersEmpty READ ordersEmpty NOTIFY changed)
  Q_PROPERTY(QString noOrdersText READ noOrdersText CONSTANT)
  // The order ids being cancelled; the sentence of the last failed cancel ("" for none).
  Q_PROPERTY(QVariantList cancelling READ cancellingList NOTIFY actionChanged)
  Q_PROPERTY(QString error READ errorText NOTIFY actionChanged)
  // The coin whose sheet is open ("" for none), and how many times a sheet was opened (a new opening
  // builds the sheet anew).
  Q_PROPERTY(QString open READ openText NOTIFY sheetChanged)
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
  Q_PROPERTY(int openings READ openings NOTIFY sheetChanged)
  // The banner shown: {id, title, note}, empty for none.
  Q_PROPERTY(QVariantMap done READ doneMap NOTIFY doneChanged)

 public:
  static constexpr double accountSeconds = 5;

  // The poll on Qt timers of its own (the view).
  explicit TradePositionsState(QObject* parent = nullptr);
  // The poll on `wakeups`, which must outlive the state (tests).
  explicit TradePositionsState(Wakeups& wakeups, QObject* parent = nullptr);
  ~TradePositionsState() override;

  TradeTerminalState* terminal() const { return terminal_; }
  void setTerminal(TradeTerminalState* terminal);
  bool active() const { return active_; }
  void setActive(bool active);
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown);
  bool canOpenMarkets() const { return canOpenMarkets_; }
  void setCanOpenMarkets(bool can);

  const std::optional<wallet::Hyperliquid::Account>& account() const;
  const MarketPoll& accountPoll() const { return poll_; }
  const std::optional<std::string>& open() const { return open_; }
  const std::set<std::int64_t>& cancelling() const { return guard_.cancelling(); }
  const std::optional<std::string>& error() const { return guard_.error(); }

  // Cancels the account's order `oid`; nothing while its cancel runs or when the account lists no
  // such order. Its end frees the order and leaves the returned sentence (none on success).
  Q_INVOKABLE void cancel(qint64 oid);
  // The failed state's Retry: the account is read again (joining a read that runs).
  Q_INVOKABLE void retry();
  // A row opens the sheet of its coin; the sheet's dismissal, or the approval host, closes it.
  Q_INVOKABLE void openSheet(const QString& coin);
  Q_INVOKABLE void closeSheet();
  // Shows a result as the banner, replacing the one on show; its new id.
  Q_INVOKABLE QString showDone(const QString& title, const QString& note);
  // Hides the banner when it still shows the result of `id`: an older banner's end never hides a newer one.
  Q_INVOKABLE void clearDone(const QString& id);

  // What the tab shows of `account` as its properties give it (the pictures use them with plain values).
  static QVariantList summaryFor(const std::optional<wallet::Hyperliquid::Account>& account, bool stale,
                                 const std::string& locale);
  static QVariantList positionsFor(const std::optional<wallet::Hyperliquid::Account>& account,
                                   const std::string& locale);
  static QVariantList ordersFor(const std::optional<wallet::Hyperliquid::Account>& account,
                                const std::string& locale);
  static QVariantMap emptyBlockFor(const std::optional<wallet::Hyperliquid::Account>& account,
                                   FeedState state, bool canOpenMarkets);
  static QString emptyFor(const std::optional<wallet::Hyperliquid::Account>& account, FeedState state);
  // `failure`: the sentence of a refused endpoint setting, said in place of "Couldn't reach Hyperliquid".
  static QString statusFor(const std::optional<wallet::Hyperliquid::Account>& account, FeedState state,
                           const std::optional<std::string>& failure = std::nullopt);

  // Property adapters.
  bool hasWallet() const;
  QVariantList summary() const;
  QString explorerLink() const;
  QString emptyText() const;
  QVariantMap emptyBlock() const;
  static QVariantMap noWalletBlock();
  QString statusText() const;
  QVariantList positionList() const;
  QVariantList orderList() const;
  bool ordersEmpty() const;
  static QString noOrdersText();
  QVariantList cancellingList() const { return guard_.cancellingList(); }
  QString errorText() const { return guard_.errorText(); }
  QString openText() const { return QString::fromStdString(open_.value_or(std::string())); }
  bool sheetOpen() const { return open_.has_value(); }
  int openings() const { return openings_; }
  QVariantMap doneMap() const;

 Q_SIGNALS:
  void terminalChanged();
  void activeChanged();
  void windowShownChanged();
  void canOpenMarketsChanged();
  // The account, the store's state or the wallet moved: every figure is read again.
  void changed();
  void actionChanged();
  void sheetChanged();
  void doneChanged();

 private:
  void setUp();
  void follow();
  std::string locale() const;
  std::string address() const;
  FeedState state() const;

  QPointer<TradeTerminalState> terminal_;
  QMetaObject::Connection accountMoved_, stateMoved_, staleMoved_, failureMoved_, walletMoved_;
  bool active_ = false;
  bool windowShown_ = true;
  bool canOpenMarkets_ = false;
  std::optional<std::string> open_;
  int openings_ = 0;
  struct Done {
    QString id, title, note;
  };
  std::optional<Done> done_;
  PerpActionGuard guard_{[this] { emit actionChanged(); }};
  MarketPoll poll_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
