/*
 * Asks the trade service for perps and prediction markets on worker threads and merges each answer
 * into data fields on the main thread. A refresh catches its exceptions and hands the result to
 * post(); the apply method then stores it and emits the signals for what changed, before the
 * caller's done runs. Staleness is computed live from the failure count and the last success,
 * while stale_ remembers what the views were last told. Predictions take the same path without a
 * failure count or an age.
 */
#include "app/stores/MarketFeed.h"

#include "platform/EndpointSetting.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

namespace brisel::app {

using wallet::TradeData::Perp;
using wallet::TradeData::Prediction;

MarketFeed::MarketFeed(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      api_(services.api),
      now_(services.now ? std::move(services.now) : platform::Date::now),
      wakeups_(services.wakeups) {}

// Waiting here keeps this valid for workers still inside a request; jobs they already queued on
// the main thread find life_ expired and do nothing.
MarketFeed::~MarketFeed() {
  tasks_.requestStop();
  tasks_.wait();
}

// Called from worker threads. The job and the destructor both run on the main thread, so the feed
// can't go away between the check and the job.
void MarketFeed::post(std::function<void()> job) {
  main_.post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

bool MarketFeed::perpsStale() const {
  if (perpFailures_ >= 2) return true;
  return perpsUpdated_ && now_().secondsSince(*perpsUpdated_) > staleAfter;
}

std::optional<double> MarketFeed::perpsAge() const {
  if (!perpsUpdated_) return std::nullopt;
  return now_().secondsSince(*perpsUpdated_);
}

void MarketFeed::noteStale() {
  const bool stale = perpsStale();
  if (stale == stale_) return;
  stale_ = stale;
  emit perpsStaleChanged();
}

void MarketFeed::watchAge() {
  if (!wakeups_ || !perpsUpdated_) return;
  // Earlier wakeups are not cancelled: after successes at 0 and 30 seconds, the one at 60.25 finds
  // an age of 30.25 and changes nothing, and the one at 90.25 reports the perps stale if no
  // refresh came between.
  const double left = staleAfter - now_().secondsSince(*perpsUpdated_);
  // Just past the minute, so the age has crossed it when the check runs.
  wakeups_->after(std::max(left, 0.0) + 0.25, [this, life = std::weak_ptr<int>(life_)] {
    if (!life.expired()) noteStale();
  });
}

void MarketFeed::refreshPerps(std::function<void()> done) {
  tasks_.spawn([this, done = std::move(done)](std::stop_token stop) mutable {
    std::optional<std::vector<Perp>> result;
    std::optional<std::string> refusal;
    try {
      result = api_.perps(stop);
    } catch (const std::exception& e) {
      // Views learn of a failure from the state, the failure count and staleness, and of a refused
      // setting from its sentence.
      refusal = platform::refusedSettingSentence(e);
    }
    // A stopping feed drops the answer, so done is not called for it.
    if (stop.stop_requested()) return;
    post([this, result = std::move(result), refusal = std::move(refusal), done = std::move(done)]() mutable {
      applyPerps(std::move(result), std::move(refusal));
      if (done) done();
    });
  });
}

void MarketFeed::applyPerps(std::optional<std::vector<Perp>> result, std::optional<std::string> refusal) {
  // Stale by age since the last word to the views, though nothing said so: told now either way.
  if (perpsStale() != stale_) {
    // Without this step a success after 70 quiet seconds would reset the age below, and the views
    // would not hear that the perps had been stale.
    stale_ = !stale_;
    emit perpsStaleChanged();
  }
  // A success clears the earlier sentence, and so does a failure that brings none.
  if (result) refusal.reset();
  if (refusal != perpRefusal_) {
    perpRefusal_ = std::move(refusal);
    emit perpFailureTextChanged();
  }
  if (result) {
    Perps next;
    for (auto& perp : *result) next.emplace(perp.coin, std::move(perp));  // the first of a coin stays
    if (next != perps_) {
      perps_ = std::move(next);
      emit perpsChanged();
    }
    if (perpState_ != FeedState::ready) {
      perpState_ = FeedState::ready;
      emit perpStateChanged();
    }
    // Unchanged data also restarts the age, since the service did answer.
    perpsUpdated_ = now_();
    emit perpsUpdatedChanged();
    watchAge();
    if (perpFailures_ != 0) {
      perpFailures_ = 0;
      emit perpFailuresChanged();
    }
  } else {
    // Perps already loaded keep the state ready: a first failure raises the count to 1, a second
    // makes it 2, and noteStale() below then reports them stale.
    ++perpFailures_;
    emit perpFailuresChanged();
    if (perps_.empty() && perpState_ != FeedState::failed) {
      perpState_ = FeedState::failed;
      emit perpStateChanged();
    }
  }
  // Runs last because it needs the new count and success time.
  noteStale();
}

void MarketFeed::refreshPredictions(std::function<void()> done) {
  tasks_.spawn([this, done = std::move(done)](std::stop_token stop) mutable {
    std::optional<std::vector<Prediction>> result;
    std::optional<std::string> refusal;
    try {
      result = api_.predictions(predictionLimit, stop);
    } catch (const std::exception& e) {
      refusal = platform::refusedSettingSentence(e);
    }
    if (stop.stop_requested()) return;
    post([this, result = std::move(result), refusal = std::move(refusal), done = std::move(done)]() mutable {
      applyPredictions(std::move(result), std::move(refusal));
      if (done) done();
    });
  });
}

void MarketFeed::applyPredictions(std::optional<std::vector<Prediction>> result,
                                  std::optional<std::string> refusal) {
  if (result) refusal.reset();
  if (refusal != predRefusal_) {
    predRefusal_ = std::move(refusal);
    emit predRefusalTextChanged();
  }
  if (result) {
    // Vectors compare in order, so a mere change of ranking counts as new data.
    if (*result != predictions_) {
      predictions_ = std::move(*result);
      emit predictionsChanged();
    }
    if (predState_ != FeedState::ready) {
      predState_ = FeedState::ready;
      emit predStateChanged();
    }
  } else if (predictions_.empty() && predState_ != FeedState::failed) {
    predState_ = FeedState::failed;
    emit predStateChanged();
  }
}

QVariantMap MarketFeed::describe(const Perp& perp) {
  return {{"coin", QString::fromStdString(perp.coin)},
          {"px", perp.px},
          {"prev", perp.prev},
          {"funding", perp.funding},
          {"oi", perp.oi},
          {"vol", perp.vol},
          {"maxLev", static_cast<qint64>(perp.maxLev)}};
}

QVariantMap MarketFeed::describe(const Prediction& market) {
  QStringList outcomes;
  for (const auto& outcome : market.outcomes) outcomes.push_back(QString::fromStdString(outcome));
  QVariantList prices;
  for (const double price : market.prices) prices.push_back(price);
  QVariant ends;
  if (market.ends) {
    // Seconds become whole milliseconds: 1700000000.5 turns into 1700000000500.
    ends = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(market.ends->unixSeconds() * 1000), Qt::UTC);
  }
  return {{"id", QString::fromStdString(market.id)},
          {"q", QString::fromStdString(market.q)},
          {"slug", QString::fromStdString(market.slug)},
          {"outcomes", outcomes},
          {"prices", prices},
          {"vol24", market.vol24},
          {"ends", ends}};
}

QVariantMap MarketFeed::perpMap() const {
  QVariantMap out;
  for (const auto& [coin, perp] : perps_) out.insert(QString::fromStdString(coin), describe(perp));
  return out;
}

QString MarketFeed::perpStateName() const {
  return QString::fromLatin1(feedStateName(perpState_).data(),
                             static_cast<qsizetype>(feedStateName(perpState_).size()));
}
QString MarketFeed::perpFailureText() const {
  // Falls back to the unreachable text even when nothing has failed, so the text alone doesn't
  // tell a view that a refresh failed.
  return QString::fromStdString(perpRefusal_.value_or(unreachableText));
}

QString MarketFeed::predStateName() const {
  return QString::fromLatin1(feedStateName(predState_).data(),
                             static_cast<qsizetype>(feedStateName(predState_).size()));
}

QVariantList MarketFeed::predictionList() const {
  QVariantList out;
  for (const auto& market : predictions_) out.push_back(describe(market));
  return out;
}

}  // namespace brisel::app
