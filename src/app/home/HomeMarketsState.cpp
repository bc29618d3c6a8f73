#include "app/home/HomeMarketsState.h"

#include "app/kit/MarketCardStyle.h"
#include "app/kit/UserLocale.h"
#include "app/stores/MarketFeed.h"
#include "wallet/market/TradeData.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

HomeMarketsState::HomeMarketsState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), poll_(services_.wakeups) {
  poll_.setSeconds(pollSeconds);
  poll_.setBackingOff(false);
  poll_.setWork(
      [feed = &services_.feed](MarketPoll::Done done) { feed->refreshPerps([done] { done(true); }); });
  poll_.setWindowShown(windowShown_);
  connect(&services_.feed, &MarketFeed::perpsChanged, this, &HomeMarketsState::figuresChanged);
}

HomeMarketsState::~HomeMarketsState() {
  *alive_ = false;
  if (rotating_) services_.wakeups.cancel(rotation_);
  for (auto& load : loads_) load.request_stop();
  loads_.clear();  // joins
}

void HomeMarketsState::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  poll_.setActive(active);
  Q_EMIT activeChanged();
  if (active) sparkTask();
  rotationTask();
}

void HomeMarketsState::setWindowShown(bool shown) {
  if (shown == windowShown_) return;
  windowShown_ = shown;
  poll_.setWindowShown(shown);
  Q_EMIT windowShownChanged();
}

void HomeMarketsState::setWindowActive(bool active) {
  if (active == windowActive_) return;
  windowActive_ = active;
  Q_EMIT windowActiveChanged();
  rotationTask();
}

void HomeMarketsState::setLook(const QString& look) {
  const QString shown =
      QString::fromUtf8(market_card_style::raw(market_card_style::shown(look.toStdString())).data());
  if (shown == look_) return;
  look_ = shown;
  Q_EMIT lookChanged();
  if (active_) sparkTask();
  rotationTask();
}

void HomeMarketsState::setSpot(int spot) {
  spot = std::clamp(spot, 0, 3);
  if (spot == spot_) return;
  spot_ = spot;
  Q_EMIT spotChanged();
}

QVariantMap HomeMarketsState::sparkMap() const {
  QVariantMap out;
  for (const auto& [symbol, closes] : spark_) {
    QVariantList values;
    for (double c : closes) values.append(c);
    out.insert(QString::fromStdString(symbol), values);
  }
  return out;
}

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

QVariantList HomeMarketsState::coins() const {
  const auto& perps = services_.feed.perps();
  const auto& logos = wallet::TradeData::tokenLogos;
  QVariantList out;
  for (const HomeMarkets::Coin& coin : HomeMarkets::coins) {
    const auto change = HomeMarkets::ch(perps, coin.symbol);
    const bool logo = std::find(logos.begin(), logos.end(), coin.symbol) != logos.end();
    out.append(QVariantMap{{"symbol", text(std::string(coin.symbol))},
                           {"name", text(std::string(coin.name))},
                           {"price", text(HomeMarkets::price(HomeMarkets::px(perps, coin.symbol)))},
                           {"change", text(HomeMarkets::pct(change))},
                           {"up", HomeMarkets::up(change)},
                           {"heat", HomeMarkets::heatmapOpacity(change)},
                           {"ring", HomeMarkets::ringFraction(change)},
                           {"logoKey", logo ? text(std::string(coin.symbol)) : QString()}});
  }
  return out;
}

QString HomeMarketsState::moodWord() const {
  return text(HomeMarkets::moodWord(HomeMarkets::mood(services_.feed.perps())));
}
QString HomeMarketsState::moodText() const {
  return text(HomeMarkets::pct(HomeMarkets::mood(services_.feed.perps())));
}
bool HomeMarketsState::moodUp() const { return HomeMarkets::up(HomeMarkets::mood(services_.feed.perps())); }
double HomeMarketsState::moodValue() const { return HomeMarkets::mood(services_.feed.perps()).value_or(0); }
int HomeMarketsState::moodBarLit() const {
  return HomeMarkets::moodBarLit(HomeMarkets::mood(services_.feed.perps()));
}

QVariantList HomeMarketsState::moodBarColours() {
  QVariantList out;
  for (int i = 0; i < HomeMarkets::moodBarSegments; ++i) {
    const auto rgb = HomeMarkets::moodBarColour(i);
    // "#rrggbb", which QML reads as a colour.
    QString hex = QStringLiteral("#");
    for (double channel : rgb)
      hex += QString::number(static_cast<int>(std::lround(channel * 255)), 16).rightJustified(2, '0');
    out.append(hex);
  }
  return out;
}

QVariantList HomeMarketsState::headline() const {
  const auto runs = HomeMarkets::headline(services_.feed.perps(), userLocale());
  return {text(runs.lead), text(runs.direction), text(runs.rest)};
}

bool HomeMarketsState::drawsSparklines() const {
  const auto style = market_card_style::shown(look_.toStdString());
  return style == MarketCardStyle::stocks || style == MarketCardStyle::swipe ||
         style == MarketCardStyle::spotlight;
}

void HomeMarketsState::sparkTask() {
  // A new run ends the one before: its requests are stopped and its results dropped.
  ++sparkRun_;
  for (auto& load : loads_) load.request_stop();
  if (!drawsSparklines() || !spark_.empty() || !services_.closes) return;
  loads_.clear();  // the stopped ones end promptly; joined before four more start
  const std::uint64_t run = sparkRun_;
  for (const HomeMarkets::Coin& coin : HomeMarkets::coins) {
    loads_.emplace_back([this, run, symbol = std::string(coin.symbol), closes = services_.closes,
                         main = &services_.main, alive = alive_](std::stop_token stop) {
      std::vector<double> values;
      try {
        values = closes(symbol, stop);
      } catch (const std::exception&) {
        values.clear();  // any failure, a stop included: no sparkline for this coin
      }
      main->post([this, run, symbol, values = std::move(values), alive] {
        if (!*alive || run != sparkRun_ || values.empty()) return;
        spark_[symbol] = values;
        Q_EMIT sparkChanged();
      });
    });
  }
}

void HomeMarketsState::rotationTask() {
  const bool due =
      active_ && windowActive_ && market_card_style::shown(look_.toStdString()) == MarketCardStyle::spotlight;
  if (due == rotating_) return;
  if (rotating_) services_.wakeups.cancel(rotation_);
  rotating_ = due;
  if (due) rotation_ = services_.wakeups.after(rotationSeconds, [this] { rotate(); });
}

void HomeMarketsState::rotate() {
  setSpot(HomeMarkets::nextSpot(spot_));
  rotation_ = services_.wakeups.after(rotationSeconds, [this] { rotate(); });
}

}  // namespace brisel::app
