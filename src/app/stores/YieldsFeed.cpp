/*
 * Fetches yield pools and their histories on worker tasks and hands each result to the main
 * thread, where the members are changed. refresh() shows the cached copy first, then either
 * answers at once or queues its caller and starts or joins a fetch; applyFetch() ends that fetch,
 * settles the state and runs the queued callers. loadHistory() takes a separate path that does not
 * touch the state or the queue. The setters signal only on a real change, so views are not rebuilt
 * for equal data.
 */
#include "app/stores/YieldsFeed.h"

#include "app/stores/EarnTables.h"
#include "platform/EndpointSetting.h"

#include <exception>
#include <utility>

namespace brisel::app {

namespace {

// Date counts seconds and Qt milliseconds: 1.5 becomes 1500. Anything finer than a millisecond is
// cut off.
QDateTime qtDate(const platform::Date& date) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds() * 1000), Qt::UTC);
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

// An absent value becomes an invalid QVariant, which QML sees as undefined and not as 0 or "".
// Strings are turned into QString because QML cannot read a std::string.
template <class T>
QVariant optional(const std::optional<T>& value) {
  if (!value) return {};
  if constexpr (std::is_same_v<T, std::string>) {
    return qt(*value);
  } else {
    return QVariant::fromValue(*value);
  }
}

}  // namespace

YieldsFeed::YieldsFeed(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      api_(std::move(services.api)),
      cache_(std::move(services.cache)),
      now_(services.now ? std::move(services.now) : platform::Date::now) {}

// The tasks hold `this`, so they must have ended before any member goes. Jobs they had already
// posted may still be queued; post() makes those do nothing.
YieldsFeed::~YieldsFeed() {
  tasks_.requestStop();
  tasks_.wait();
}

std::string YieldsFeed::iconBase() const { return api_ ? api_->iconBase() : std::string(); }

void YieldsFeed::post(std::function<void()> job) {
  // The job holds only a weak reference to life_, which expires with the store, so a job that runs
  // later is skipped instead of reaching a destroyed object.
  main_.post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

void YieldsFeed::setPools(std::vector<Pool> pools) {
  if (pools == pools_) return;
  pools_ = std::move(pools);
  emit poolsChanged();
}

void YieldsFeed::setState(FeedState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged();
}

void YieldsFeed::setUpdated(std::optional<platform::Date> updated) {
  if (updated == updated_) return;
  updated_ = updated;
  emit updatedChanged();
}

void YieldsFeed::setStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  emit staleChanged();
}

void YieldsFeed::refresh(bool force, std::function<void()> done) {
  // The last copy first, so a relaunch shows pools at once.
  if (pools_.empty() && cache_) {
    auto cached = wallet::EarnAPI::cached(*cache_, cacheMaxAge);
    if (cached && !cached->empty()) {
      setPools(std::move(*cached));
      setState(FeedState::ready);
      // The age counts from when the copy was saved, not from now. A copy 1800 seconds old is
      // under freshFor and no fetch follows; one 7200 seconds old is shown, then fetched anew.
      setUpdated(cache_->saved(wallet::EarnAPI::cacheKey));
    }
  }
  // A refused setting fails at once and sends nothing: it is tried, so the views can name it.
  const bool refused = api_ && platform::refusedSettingOf(api_->base());
  // updated_ is set only by the cache or a successful read, so a failed read does not hold back
  // the next refresh.
  if (!force && !refused && updated_ && now_().secondsSince(*updated_) < freshFor) {
    if (done) done();
    return;
  }
  // Only an empty store goes back to loading, for example after a failure; pools on show keep
  // their state during the fetch.
  if (pools_.empty() && state_ != FeedState::loading) setState(FeedState::loading);
  // Queued before the check below, so that a caller who joins a running fetch, forced or not, is
  // called when it ends.
  if (done) waiting_.push_back(std::move(done));
  if (fetching_) return;  // joins the fetch in flight
  fetching_ = true;
  // The task takes its own share of the API object and leaves the store's lists and state alone;
  // those change in the posted job.
  tasks_.spawn([this, api = api_](std::stop_token stop) {
    std::optional<std::vector<Pool>> result;
    std::optional<std::string> refusal;
    try {
      if (api) result = api->pools(stop);
    } catch (const std::exception& e) {
      // Dropped: the state tells the views, and a refused setting's sentence why.
      refusal = platform::refusedSettingSentence(e);
    }
    // A stop is requested by the destructor, so the result is dropped and the waiting callers are
    // not run.
    if (stop.stop_requested()) return;
    post([this, result = std::move(result), refusal = std::move(refusal)]() mutable {
      // Set before applyFetch(), whose signals may lead a view to read failureText(). A success
      // clears it.
      failure_ = result ? std::nullopt : std::move(refusal);
      applyFetch(std::move(result));
    });
  });
}

void YieldsFeed::applyFetch(std::optional<std::vector<Pool>> result) {
  // Cleared before any signal or callback, so that a refresh() called from one of them can start a
  // new fetch.
  fetching_ = false;
  if (result) {
    setPools(std::move(*result));
    setState(FeedState::ready);
    setUpdated(now_());
    setStale(false);
    // Saves pools_, because `result` has been moved from by now.
    if (cache_) wallet::EarnAPI::save(*cache_, pools_);
  } else if (pools_.empty()) {
    setState(FeedState::failed);
  } else {
    setStale(true);
  }
  // The callers are moved out first: one that calls refresh() again adds to the emptied queue, not
  // to the list being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done();
}

// Only a non-empty history is kept, so a pool whose load failed or came back empty is asked for
// again on the next call.
void YieldsFeed::loadHistory(const std::string& pool, std::function<void(bool)> done) {
  if (history_.contains(pool)) {
    if (done) done(true);
    return;
  }
  tasks_.spawn([this, api = api_, pool, done = std::move(done)](std::stop_token stop) mutable {
    std::optional<std::vector<Point>> points;
    try {
      // A failure leaves `points` empty, and `done` then hears false.
      if (api) points = api->history(pool, stop);
    } catch (const std::exception&) {}
    if (stop.stop_requested()) return;
    post([this, pool = std::move(pool), points = std::move(points), done = std::move(done)]() mutable {
      const bool stored = points && !points->empty();
      if (stored) {
        history_[pool] = std::move(*points);  // the later of two loads wins
        emit historyChanged();
      }
      if (done) done(stored);
    });
  });
}

QVariantMap YieldsFeed::describe(const Pool& pool) {
  return {{"pool", qt(pool.pool)},
          {"chain", qt(pool.chain)},
          {"project", qt(pool.project)},
          {"symbol", qt(pool.symbol)},
          {"tvlUsd", pool.tvlUsd},
          {"apy", pool.apy},
          {"apyBase", optional(pool.apyBase)},
          {"apyReward", optional(pool.apyReward)},
          {"apyMean30d", optional(pool.apyMean30d)},
          {"stablecoin", pool.stablecoin},
          {"ilRisk", optional(pool.ilRisk)},
          {"exposure", optional(pool.exposure)},
          {"poolMeta", optional(pool.poolMeta)},
          {"name", qt(EarnData::name(pool))},
          {"title", qt(EarnData::title(pool))},
          {"logo", optional(EarnData::logo(pool))},
          {"chainName", qt(EarnData::chainName(pool.chain))}};
}

QVariantList YieldsFeed::poolList() const {
  QVariantList out;
  for (const Pool& pool : pools_) out.push_back(describe(pool));
  return out;
}

QString YieldsFeed::stateName() const {
  const auto name = feedStateName(state_);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QDateTime YieldsFeed::updatedTime() const { return updated_ ? qtDate(*updated_) : QDateTime(); }

// Built anew on every read, as a map from pool id to a list of date and apy pairs.
QVariantMap YieldsFeed::historyMap() const {
  QVariantMap out;
  for (const auto& [pool, points] : history_) {
    QVariantList list;
    for (const Point& point : points)
      list.push_back(QVariantMap{{"date", qtDate(point.date)}, {"apy", point.apy}});
    out.insert(qt(pool), list);
  }
  return out;
}

}  // namespace brisel::app
