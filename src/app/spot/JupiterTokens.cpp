/*
 * Holds a token list that starts from a disk copy and is replaced whole by each successful network
 * read. refresh lets one request run at a time on a task thread and posts its outcome to the main
 * executor, where apply updates the fields, saves the rows and answers the caller. The setters
 * emit a signal only when their value differs.
 */
#include "app/spot/JupiterTokens.h"

#include "platform/EndpointSetting.h"

namespace brisel::app {

JupiterTokens::JupiterTokens(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      api_(std::move(services.api)),
      cache_(std::move(services.cache)),
      now_(services.now ? std::move(services.now) : platform::Date::now) {
  if (!cache_) return;
  // The list decodes whole or not at all; its file's time counts while under an hour old, even
  // when the file does not decode.
  if (auto cached = cache_->load<std::vector<Row>>(cacheKey, cacheMaxAge)) rows_ = std::move(*cached);
  // last_ stays unset here, so a fresh cached copy never holds back the first refresh.
  if (const auto saved = cache_->saved(cacheKey); saved && now_().secondsSince(*saved) < cacheMaxAge) {
    updated_ = saved;
  }
}

JupiterTokens::~JupiterTokens() {
  tasks_.requestStop();
  tasks_.wait();
}

void JupiterTokens::refresh(bool force, double minAge, std::function<void()> done) {
  // Only a success sets last_, so a failed load may be retried at once. With minAge 60, a success
  // 60 s old still skips and one 61 s old loads.
  const bool skip = loading_ || (!force && last_ && now_().secondsSince(*last_) <= minAge);
  if (skip) {
    if (done) done();
    return;
  }
  loading_ = true;
  if (done) waiting_.push_back(std::move(done));
  tasks_.spawn([this, api = api_, life = std::weak_ptr<int>(life_)](std::stop_token stop) {
    std::optional<std::vector<Row>> result;
    std::optional<std::string> refusal;
    try {
      if (api) result = api->verified(stop);
    } catch (const std::exception& e) {
      // Not shown: the state and lastFailed tell the views, and a refused setting's sentence why.
      refusal = platform::refusedSettingSentence(e);
    }
    if (stop.stop_requested()) return;
    // The posted step may still be queued when the object goes, so it tests life before it touches
    // a member.
    main_.post([this, life, result = std::move(result), refusal = std::move(refusal)]() mutable {
      if (life.expired()) return;
      failure_ = result ? std::nullopt : std::move(refusal);
      apply(std::move(result));
    });
  });
}

void JupiterTokens::apply(std::optional<std::vector<Row>> result) {
  if (result) {
    setRows(std::move(*result));
    setState(FeedState::ready);
    if (cache_) cache_->save(cacheKey, rows_);
    last_ = now_();
    setUpdated(last_);
    setLastFailed(false);
  } else {
    setState(rows_.empty() ? FeedState::failed : FeedState::ready);
    setLastFailed(true);
  }
  loading_ = false;
  // The callbacks are moved out after loading_ is cleared, so one that calls refresh again can
  // start a new load.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done();
}

void JupiterTokens::setRows(std::vector<Row> rows) {
  if (rows == rows_) return;
  rows_ = std::move(rows);
  emit rowsChanged();
}

void JupiterTokens::setState(FeedState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged();
}

void JupiterTokens::setUpdated(std::optional<platform::Date> updated) {
  if (updated == updated_) return;
  updated_ = updated;
  emit updatedChanged();
}

void JupiterTokens::setLastFailed(bool failed) {
  if (failed == lastFailed_) return;
  lastFailed_ = failed;
  emit lastFailedChanged();
}

QString JupiterTokens::stateName() const { return QString::fromUtf8(feedStateName(state_).data()); }

QDateTime JupiterTokens::updatedTime() const {
  if (!updated_) return {};
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(updated_->unixSeconds() * 1000), Qt::UTC);
}

}  // namespace brisel::app
