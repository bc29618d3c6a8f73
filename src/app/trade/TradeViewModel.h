#pragma once

#ifndef Q_MOC_RUN
#include "app/host/MotionSetting.h"
#include "app/trade/TradeTerminalState.h"

#include <string>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class MarketFeed;

// The Trade page's state: its tab ("markets" or "positions"), the tab another page asked for, the
// perp terminal's state (which outlives the terminal's views, so work that ends after a view went
// still lands in it), the shared market feed and the further markets listed under the screens.
// Lives on the main thread.
class TradeViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Trade page's state is made by the application.")
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(brisel::app::TradeTerminalState* terminal READ terminal CONSTANT)
  Q_PROPERTY(brisel::app::MarketFeed* feed READ feed CONSTANT)
  Q_PROPERTY(QString builderDexName READ builderDexName CONSTANT)
  Q_PROPERTY(QVariantList moreMarkets READ moreMarkets NOTIFY moreMarketsChanged)
  // The desktop asks for less motion: results show without their animation.
  Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

 public:
  struct Services {
    AppModel& model;
    TradeTerminalState::Services terminal;
  };

  explicit TradeViewModel(Services services, QObject* parent = nullptr);

  QString tab() const { return tab_; }
  void setTab(const QString& tab);
  TradeTerminalState* terminal() { return &terminal_; }
  MarketFeed* feed() { return &feed_; }
  QString builderDexName() const { return QString::fromStdString(builderDexName_); }
  // One item per perp of the feed, busiest first.
  QVariantList moreMarkets() const;
  bool reduceMotion() const { return motion_.reduce(); }

  // The page came into view: it starts on Markets, or on the tab another page asked for ("markets"
  // or "positions"), which it then clears; a request for another page stays.
  Q_INVOKABLE void appeared();
  // The assistant bar's questions about the market shown, and the ask field's text, sent to the
  // chat. Nothing is sent (false) without a market, with nothing to ask, or while a reply runs, so
  // the ask field keeps its text until a send is taken; then it empties.
  Q_INVOKABLE bool sendMove();
  Q_INVOKABLE bool sendPlan();
  Q_INVOKABLE bool sendAsk();
  // The submission block's buttons: add funds to Hyperliquid (the add-funds sheet opens for that
  // goal), and the Wallets page on its create tab.
  Q_INVOKABLE void deposit();
  Q_INVOKABLE void createWallet();

 Q_SIGNALS:
  void tabChanged();
  void moreMarketsChanged();
  void reduceMotionChanged();

 private:
  bool send(const std::string& text);

  AppModel& model_;
  MarketFeed& feed_;
  std::string builderDexName_;
  QString tab_ = QStringLiteral("markets");
  TradeTerminalState terminal_;
  MotionSetting motion_{[this](bool) { emit reduceMotionChanged(); }};
};

}  // namespace brisel::app
