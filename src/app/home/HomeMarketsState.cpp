/*
 * Keeps the markets card's state in step with the feed, the window and the chosen look. Feed
 * signals run followFeed, which refreshes the figures and then the status line. The setters ignore
 * an unchanged value, then start or stop what depends on it: the poll, the sparkline loads or the
 * spotlight's timer. Loads run on their own threads but post their results back, so members are
 * changed only on the main thread.
 */
#include "app/home/HomeMarketsState.h"

#include "app/kit/MarketCardStyle.h"
#include "app/stores/MarketFeed.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

HomeMarketsState::HomeMarketsState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), poll_(services_.wakeups) {
  // The poll is fully set up, and the feed's present state read once, before the signals are
  // connected; the card therefore starts with whatever prices the feed already holds.
  poll_.setSeconds(pollSeconds);
  poll_.setBackingOff(false);
  poll_.setWork(
      [feed = &services_.feed](MarketPoll::Done done) { feed->refreshPerps([done] { done(true); }); });
  poll_.setWindowShown(windowShown_);
  followFeed();
  for (auto signal : {&MarketFeed::perpsChanged, &MarketFeed::perpStateChanged, &MarketFeed::perpsStaleChanged,
                      &MarketFeed::perpFailureTextChanged, &MarketFeed::perpFailuresChanged})
    connect(&services_.feed, signal, this, &HomeMarketsState::followFeed);
}

void HomeMarketsState::followFeed() {
  const MarketFeed& feed = services_.feed;
  // The perps go in first, because the mood read below must come from the new ones.
  figures_.setPerps(feed.perps());
  const bool failed = feed.perpState() == FeedState::failed;
  const bool shown = HomeMarkets::mood(figures_.perps()).has_value();
  // The figures hear of a failure only when there is no mood to show. With older prices still
  // held, they go on being drawn and only the status line, given the plain failed flag, can tell
  // of it.
  figures_.setFailed(failed && !shown);
  const QString status = QString::fromStdString(HomeMarkets::statusLine(
      shown, failed, feed.perpsStale(), feed.perpsAge(), feed.perpFailureText().toStdString()));
  if (status == status_) return;
  status_ = status;
  Q_EMIT statusChanged();
}

HomeMarketsState::~HomeMarketsState() {
  *alive_ = false;
  if (rotating_) services_.wakeups.cancel(rotation_);
  // All loads are asked to stop before any is joined, so they wind down together instead of one
  // after another. Results already posted to the main thread find alive_ false and do nothing.
  for (auto& load : loads_) load.request_stop();
  loads_.clear();  // joins
}

void HomeMarketsState::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  poll_.setActive(active);
  Q_EMIT activeChanged();
  // Leaving the screen doesn't stop loads under way, and their results are still applied; only the
  // poll and the rotation pause.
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
  // Compared after the name is resolved, so an unknown name changes nothing while its fallback is
  // already shown. look_ must be set before the two tasks below, which read it.
  if (shown == look_) return;
  look_ = shown;
  Q_EMIT lookChanged();
  if (active_) sparkTask();
  rotationTask();
}

void HomeMarketsState::setSpot(int spot) {
  // Clamped before the comparison: 7 becomes 3, and is no change when 3 is already shown.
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

bool HomeMarketsState::drawsSparklines() const {
  const auto style = market_card_style::shown(look_.toStdString());
  return style == MarketCardStyle::stocks || style == MarketCardStyle::swipe ||
         style == MarketCardStyle::spotlight;
}

void HomeMarketsState::sparkTask() {
  // A new run ends the one before: its requests are stopped and its results dropped.
  ++sparkRun_;
  for (auto& load : loads_) load.request_stop();
  // Stopping comes before this test, so a switch to a look without sparklines also ends the old
  // loads. One loaded coin is enough to skip a new run: if three of four came through, the fourth
  // isn't asked for again.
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
        // alive is tested first because reading sparkRun_ goes through this, which may be gone by
        // then.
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
  // An unchanged answer leaves a running timer alone, so its wait isn't started over.
  if (due == rotating_) return;
  if (rotating_) services_.wakeups.cancel(rotation_);
  rotating_ = due;
  if (due) rotation_ = services_.wakeups.after(rotationSeconds, [this] { rotate(); });
}

void HomeMarketsState::rotate() {
  setSpot(HomeMarkets::nextSpot(spot_));
  // Each wait fires once, so the next is booked here, and rotation_ must take the new id for a
  // later cancel to reach it. A spot set by hand in between doesn't restart the wait.
  rotation_ = services_.wakeups.after(rotationSeconds, [this] { rotate(); });
}

}  // namespace brisel::app
