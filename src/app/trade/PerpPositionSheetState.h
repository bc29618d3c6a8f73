#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/trade/PerpActionGuard.h"
#include "app/trade/TradeTerminalState.h"
#include "wallet/defi/Hyperliquid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#endif

#include "app/stores/MarketPoll.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ApprovalHost;

// The detail sheet of one perp position: the position and open orders of `coin` as the account store
// holds them (the closed state while it holds no position there), their texts, the funding paid
// since the position opened, and the sheet's close and cancel buttons: one close at a time, one
// cancel per order id, each guard set before any work starts. The work itself runs in the terminal's
// state, which outlives the sheet: a result that comes back after the sheet went is dropped. While
// the sheet is `active` (and its window shown) two polls run: the perps list every 15 s, which keeps
// the funding rate current, and the funding since open every 20 s. The sheet never reloads the
// account itself. Made by the sheet's view; lives on the main thread.
class PerpPositionSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::TradeTerminalState* terminal READ terminal WRITE setTerminal NOTIFY terminalChanged)
  Q_PROPERTY(QString coin READ coinText WRITE setCoinText NOTIFY coinChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)

  // The header: "HYPE perp", "Long 5x, cross on Hyperliquid" (the venue alone when closed), the logo's
  // key ("" without a logo).
  Q_PROPERTY(QString title READ title NOTIFY coinChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString logoKey READ logoKey NOTIFY coinChanged)
  // Details while true, the closed state while false.
  Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)
  Q_PROPERTY(QString pnl READ pnlText NOTIFY changed)
  Q_PROPERTY(QString pnlTone READ pnlTone NOTIFY changed)
  Q_PROPERTY(QString marginReturn READ marginReturnText NOTIFY changed)
  Q_PROPERTY(QString marginReturnTone READ marginReturnTone NOTIFY changed)
  // The nine figures as {label, value, tone}.
  Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)
  // "" when the market is not in the feed.
  Q_PROPERTY(QString fundingLine READ fundingLine NOTIFY changed)
  // The trigger orders as {oid, kind, dotTone, price, size}; the others as {oid, coin, logoKey,
  // title, detail}, under ordersTitle.
  Q_PROPERTY(QVariantList protections READ protections NOTIFY changed)
  Q_PROPERTY(QVariantList otherOrders READ otherOrders NOTIFY changed)
  Q_PROPERTY(QString ordersTitle READ ordersTitle NOTIFY coinChanged)
  Q_PROPERTY(QVariantList closeButtons READ closeButtons CONSTANT)
  // The fraction being closed (null for none), the order ids being cancelled, the last sentence.
  Q_PROPERTY(QVariant closing READ closingVariant NOTIFY actionChanged)
  Q_PROPERTY(QVariantList cancelling READ cancellingList NOTIFY actionChanged)
  Q_PROPERTY(QString error READ errorText NOTIFY actionChanged)
  // The explorer's page of the wallet, "" when it is left out.
  Q_PROPERTY(QString explorerLink READ explorerLink NOTIFY changed)
  Q_PROPERTY(QString closedTitle READ closedTitle NOTIFY coinChanged)
  Q_PROPERTY(bool fundingRead READ fundingRead NOTIFY changed)

 public:
  // The polls on Qt timers of their own (the view).
  explicit PerpPositionSheetState(QObject* parent = nullptr);
  // The polls on `wakeups`, which must outlive the state (tests).
  explicit PerpPositionSheetState(Wakeups& wakeups, QObject* parent = nullptr);
  ~PerpPositionSheetState() override;

  static constexpr double perpsSeconds = 15;
  static constexpr double fundingSeconds = 20;

  TradeTerminalState* terminal() const { return terminal_; }
  void setTerminal(TradeTerminalState* terminal);
  const std::string& coin() const { return coin_; }
  void setCoin(const std::string& coin);
  bool active() const { return active_; }
  void setActive(bool active);
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown);

  // The first position of the coin with a size other than 0; none without an account.
  std::optional<wallet::Hyperliquid::Position> position() const;
  // The coin's orders in the account's order.
  std::vector<wallet::Hyperliquid::OpenOrder> orders() const;
  // The market's hourly funding rate while the feed lists it.
  std::optional<double> fundingRate() const;
  const std::optional<double>& funding() const { return funding_; }
  bool fundingRead() const { return fundingRead_; }
  const std::optional<double>& closing() const { return guard_.closing(); }
  const std::set<std::int64_t>& cancelling() const { return guard_.cancelling(); }
  const std::optional<std::string>& error() const { return guard_.error(); }
  const MarketPoll& perpsPoll() const { return perpsPoll_; }
  const MarketPoll& fundingPoll() const { return fundingPoll_; }

  // Closes `fraction` (1: all) of the position the sheet shows, reviewed through `ask`; nothing while
  // a close runs or without a position. `done` is emitted once the close was approved and sent.
  void close(double fraction, TradeTerminalState::Ask ask);
  Q_INVOKABLE void close(double fraction, brisel::app::ApprovalHost* host);
  // Cancels the coin's order `oid`; nothing while its cancel runs or when the sheet lists no such order.
  Q_INVOKABLE void cancel(qint64 oid);

  // Property adapters.
  QString coinText() const { return QString::fromStdString(coin_); }
  void setCoinText(const QString& coin) { setCoin(coin.toStdString()); }
  QString title() const;
  QString subtitle() const;
  QString logoKey() const;
  bool hasPosition() const { return position().has_value(); }
  QString pnlText() const;
  QString pnlTone() const;
  QString marginReturnText() const;
  QString marginReturnTone() const;
  QVariantList stats() const;
  QString fundingLine() const;
  QVariantList protections() const;
  QVariantList otherOrders() const;
  QString ordersTitle() const;
  static QVariantList closeButtons() { return TradeTerminalState::closeButtons(); }
  QVariant closingVariant() const { return guard_.closingVariant(); }
  QVariantList cancellingList() const { return guard_.cancellingList(); }
  QString errorText() const { return guard_.errorText(); }
  QString explorerLink() const;
  QString closedTitle() const;

 Q_SIGNALS:
  void terminalChanged();
  void coinChanged();
  void activeChanged();
  void windowShownChanged();
  // The account, the feed or the funding moved: every figure is read again.
  void changed();
  void actionChanged();
  // A close went through: its result for the opener.
  void done(const QString& title, const QString& note);

 private:
  void setUp();
  void readFunding(MarketPoll::Done done);
  std::string locale() const;

  QPointer<TradeTerminalState> terminal_;
  QMetaObject::Connection accountMoved_, walletMoved_, perpsMoved_;
  std::string coin_;
  bool active_ = false;
  bool windowShown_ = true;
  PerpActionGuard guard_{[this] { emit actionChanged(); }};
  std::optional<double> funding_;
  bool fundingRead_ = false;
  MarketPoll perpsPoll_;
  MarketPoll fundingPoll_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
