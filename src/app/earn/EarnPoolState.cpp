/*
 * Turns a pool id and the yields feed into the texts of a row and its detail. No pool data is kept
 * here: each getter looks the pool up again, and the feed's signals are passed on as changed so
 * the view asks anew. A missing feed or an unknown id gives empty texts. Opening the detail, or
 * changing its pool or feed while open, asks the feed for the history; the points come back
 * through the feed, and the callback only records whether the load failed.
 */
#include "app/earn/EarnPoolState.h"

#include "app/earn/EarnRules.h"
#include "app/kit/UserLocale.h"
#include "app/stores/YieldsFeed.h"

#include <QVariantMap>

namespace brisel::app {

namespace {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

EarnPoolState::EarnPoolState(QObject* parent) : QObject(parent) {}

EarnPoolState::~EarnPoolState() = default;

namespace {

// The pointer leads into the feed's own list, so callers use it within the one getter and don't
// store it across a feed update.
const EarnPool* find(const YieldsFeed* yields, const QString& id) {
  if (!yields) return nullptr;
  const std::string key = id.toStdString();
  for (const auto& pool : yields->pools())
    if (pool.pool == key) return &pool;
  return nullptr;
}

// No feed, no entry for the id and an entry without points all give the same empty list; chart()
// then decides between waiting and failed.
std::vector<double> apys(const YieldsFeed* yields, const QString& id) {
  std::vector<double> out;
  if (!yields) return out;
  const auto found = yields->history().find(id.toStdString());
  if (found == yields->history().end()) return out;
  for (const auto& point : found->second) out.push_back(point.apy);
  return out;
}

}  // namespace

void EarnPoolState::setYields(YieldsFeed* yields) {
  if (yields_ == yields) return;
  // Without this the former feed would go on triggering updates for a row that no longer reads it.
  if (yields_) disconnect(yields_, nullptr, this, nullptr);
  yields_ = yields;
  if (yields_) {
    connect(yields_, &YieldsFeed::poolsChanged, this, &EarnPoolState::changed);
    connect(yields_, &YieldsFeed::historyChanged, this, &EarnPoolState::changed);
  }
  emit changed();
  if (open_) load();
}

void EarnPoolState::setPoolID(const QString& id) {
  if (poolID_ == id) return;
  poolID_ = id;
  emit changed();
  if (open_) load();
}

void EarnPoolState::setOpen(bool open) {
  if (open_ == open) return;
  open_ = open;
  failed_ = false;  // a detail shown anew starts without a failure
  emit changed();
  if (open_) load();
}

void EarnPoolState::load() {
  if (!yields_ || poolID_.isEmpty()) return;
  std::weak_ptr<int> life = life_;
  // The id is copied so the answer can be matched to the pool it was asked for, as the row may
  // show another by then.
  const QString id = poolID_;
  yields_->loadHistory(id.toStdString(), [this, life, id](bool ok) {
    // The life test has to come first: the others read members through this, which is gone once
    // life has expired. An answer for another pool or a closed detail is ignored.
    if (life.expired() || id != poolID_ || !open_) return;
    // Signals only when the flag flips; new points are announced by the feed's historyChanged.
    if (failed_ != !ok) {
      failed_ = !ok;
      emit changed();
    }
  });
}

// The failure is cleared before loading, so without points the chart goes from "failed" back to
// "loading" while the new attempt runs.
void EarnPoolState::retry() {
  if (failed_) {
    failed_ = false;
    emit changed();
  }
  load();
}

QString EarnPoolState::title() const {
  const auto* pool = find(yields_, poolID_);
  return pool ? qt(EarnData::title(*pool)) : QString();
}

QString EarnPoolState::subtitle() const {
  const auto* pool = find(yields_, poolID_);
  return pool ? qt(EarnPoolTexts::subtitle(*pool, userLocale())) : QString();
}

QString EarnPoolState::apyText() const {
  const auto* pool = find(yields_, poolID_);
  return pool ? qt(EarnPoolRow::pct(pool->apy)) : QString();
}

QString EarnPoolState::name() const {
  const auto* pool = find(yields_, poolID_);
  return pool ? qt(EarnData::name(*pool)) : QString();
}

QString EarnPoolState::remoteIcon() const {
  const auto* pool = find(yields_, poolID_);
  const std::string base = yields_ ? yields_->iconBase() : std::string();
  return pool && !base.empty() ? qt(EarnPoolTexts::iconURL(base, *pool)) : QString();
}

QString EarnPoolState::logo() const {
  const auto* pool = find(yields_, poolID_);
  const auto key = pool ? EarnData::logo(*pool) : std::nullopt;
  return key ? qt(*key) : QString();
}

// A single value of 4.2 comes out as 4.2, 4.2, which gives the line two ends; an empty history
// stays empty.
QVariantList EarnPoolState::points() const {
  const auto values = apys(yields_, poolID_);
  QVariantList out;
  for (double v : values) out.push_back(v);
  // One point is drawn as a flat line rather than left waiting.
  if (values.size() == 1) out.push_back(values.front());
  return out;
}

// Points win over the failure flag, so a reload that fails leaves a known history drawn.
QString EarnPoolState::chart() const {
  if (!apys(yields_, poolID_).empty()) return "chart";
  return failed_ ? "failed" : "loading";
}

QString EarnPoolState::averageText() const {
  // Averages the feed's values and not points(), whose doubled entry exists only for drawing.
  const auto avg = EarnPoolTexts::average(apys(yields_, poolID_));
  return avg ? qt("Avg " + EarnPoolRow::pct(avg)) : QString();
}

QVariantList EarnPoolState::facts() const {
  QVariantList out;
  const auto* pool = find(yields_, poolID_);
  if (!pool) return out;
  for (const auto& [key, value] : EarnPoolTexts::facts(*pool, userLocale()))
    out.push_back(QVariantMap{{"key", qt(key)}, {"value", qt(value)}});
  return out;
}

// Asks only whether the pool has an Aave route; no wallet or balance is involved.
bool EarnPoolState::canDeposit() const {
  const auto* pool = find(yields_, poolID_);
  return pool && EarnRoute::aave(*pool);
}

QString EarnPoolState::siteURL() const {
  const auto* pool = find(yields_, poolID_);
  const auto site = pool ? EarnPoolTexts::site(*pool) : std::nullopt;
  return site ? qt(*site) : QString();
}

// Empty under the same condition as siteURL, so a button never has a title without a target.
QString EarnPoolState::siteTitle() const {
  const auto* pool = find(yields_, poolID_);
  return pool && EarnPoolTexts::site(*pool) ? qt("Open " + EarnData::name(*pool)) : QString();
}

QString EarnPoolState::question() const {
  const auto* pool = find(yields_, poolID_);
  return pool ? qt(EarnPoolTexts::question(*pool, userLocale())) : QString();
}

QString EarnPoolState::historyTitle() const { return qt(EarnPoolTexts::historyTitle); }
QString EarnPoolState::source() const { return qt(EarnPoolTexts::sourceText); }

}  // namespace brisel::app
