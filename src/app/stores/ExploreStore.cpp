/*
 * Feeds the Explore page with TVL figures, first from the disk cache and then from the network. A
 * refresh shows cached figures, stops there if they are fresh enough, and otherwise fetches the
 * totals on a background task. The result returns to the main thread, where withTotals reuses the
 * 7-day changes or starts a second task for them, and finish merges both, publishes them and saves
 * them. Tasks work on their captures and hand results over through post, so the stored figures
 * change only on the main thread.
 */
#include "app/stores/ExploreStore.h"

#include "app/stores/ExploreData.h"
#include "platform/EndpointSetting.h"

#include <exception>
#include <utility>

namespace brisel::app {

ExploreStore::ExploreStore(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      api_(std::move(services.api)),
      cache_(std::move(services.cache)),
      now_(services.now ? std::move(services.now) : platform::Date::now) {}

ExploreStore::~ExploreStore() {
  // The tasks capture this, so they are asked to stop and then waited for before any member goes
  // away.
  tasks_.requestStop();
  tasks_.wait();
}

void ExploreStore::post(std::function<void()> job) {
  // A job may still sit in the executor's queue after the store is gone. The weak pointer to life_
  // tells it so, and it then does nothing.
  main_.post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

std::set<std::string> ExploreStore::keys() {
  std::set<std::string> out;
  for (const ExploreDapp& dapp : ExploreData::dapps()) {
    if (dapp.llama) out.insert(*dapp.llama);
  }
  return out;
}

void ExploreStore::setTVL(TVL tvl) {
  if (tvl == tvl_) return;
  tvl_ = std::move(tvl);
  emit tvlChanged();
}

void ExploreStore::setState(FeedState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged();
}

void ExploreStore::refresh(bool force, std::function<void()> done) {
  if (tvl_.empty() && cache_) {
    auto cached = wallet::ExploreAPI::cachedTVL(*cache_, tvlCacheMaxAge);
    if (cached && !cached->empty()) {
      setTVL(std::move(*cached));
      setState(FeedState::ready);
      // The age counts from the cache file's date, not from now. Figures an hour old are therefore
      // shown but still fetched again, since 3600 exceeds freshFor.
      updated_ = cache_->saved(wallet::ExploreAPI::tvlCacheKey);
    }
  }
  if (!force && updated_ && now_().secondsSince(*updated_) < freshFor) {
    if (done) done();
    return;
  }
  tasks_.spawn([this, api = api_, done = std::move(done)](std::stop_token stop) mutable {
    std::optional<Totals> totals;
    std::optional<std::string> refusal;
    try {
      if (api) totals = api->tvls(keys(), stop);
    } catch (const std::exception& e) {
      refusal = platform::refusedSettingSentence(e);
    }
    // A stopped task posts nothing, so done is not called once the store is being destroyed.
    if (stop.stop_requested()) return;
    post([this, totals = std::move(totals), refusal = std::move(refusal), done = std::move(done)]() mutable {
      failure_ = totals ? std::nullopt : std::move(refusal);
      withTotals(std::move(totals), std::move(done));
    });
  });
}

void ExploreStore::withTotals(std::optional<Totals> totals, std::function<void()> done) {
  if (!totals) {
    // Figures already on show outlive a failed fetch; the state turns to failed only when there
    // are none.
    if (tvl_.empty()) setState(FeedState::failed);
    if (done) done();
    return;
  }
  if (!change_ && cache_) {
    if (auto cached = wallet::ExploreAPI::cachedChange(*cache_, changeMaxAge)) {
      change_ = std::move(*cached);
      changeDate_ = cache_->saved(wallet::ExploreAPI::changeCacheKey);
    }
  }
  if (change_ && changeDate_ && now_().secondsSince(*changeDate_) <= changeMaxAge) {
    finish(*totals, std::move(done));
    return;
  }
  tasks_.spawn([this, api = api_, totals = std::move(*totals),
                done = std::move(done)](std::stop_token stop) mutable {
    std::optional<Totals> change;
    try {
      if (api) change = api->changes(keys(), totals, stop);
    } catch (const std::exception&) {}
    if (stop.stop_requested()) return;
    post([this, totals = std::move(totals), change = std::move(change), done = std::move(done)]() mutable {
      if (change) {
        change_ = std::move(*change);
        changeDate_ = now_();
        if (cache_) wallet::ExploreAPI::saveChange(*cache_, *change_);
      }
      finish(totals, std::move(done));
    });
  });
}

void ExploreStore::finish(const Totals& totals, std::function<void()> done) {
  TVL next;
  for (const auto& [key, total] : totals) {
    wallet::ExploreTVL entry{total, std::nullopt};
    if (change_) {
      // A key without a known change keeps its total and leaves change7d empty, which tvlMap
      // passes on as an invalid QVariant.
      if (const auto it = change_->find(key); it != change_->end()) entry.change7d = it->second;
    }
    next.emplace(key, entry);
  }
  setTVL(std::move(next));
  setState(FeedState::ready);
  updated_ = now_();
  if (cache_) wallet::ExploreAPI::saveTVL(*cache_, tvl_);
  if (done) done();
}

QVariantMap ExploreStore::tvlMap() const {
  QVariantMap out;
  for (const auto& [key, value] : tvl_) {
    QVariantMap entry{{"tvl", value.tvl}};
    entry.insert("change7d", value.change7d ? QVariant(*value.change7d) : QVariant());
    out.insert(QString::fromStdString(key), entry);
  }
  return out;
}

QString ExploreStore::stateName() const {
  const auto name = feedStateName(state_);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace brisel::app
