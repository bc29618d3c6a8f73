/*
 * Keeps a filtered list of pool rows, a status word and a source note in step with a shared feed.
 * The feed's three signals and the setters all lead to one rebuild, which replaces the rows first
 * and then announces the status and note only if they differ from the stored ones. The feed is
 * held by a QPointer, so it may be absent or destroyed, and each use of it tests for that.
 */
#include "app/earn/EarnDeFiState.h"

#include "app/earn/EarnRules.h"
#include "app/earn/EarnTabRules.h"
#include "app/kit/UserLocale.h"
#include "app/kit/RecordListModel.h"

namespace brisel::app {

namespace {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

EarnDeFiState::EarnDeFiState(QObject* parent)
    : QObject(parent), rows_(std::make_unique<RecordListModel>(std::vector<QByteArray>{"pool", "chain"})) {}

EarnDeFiState::~EarnDeFiState() = default;

QObject* EarnDeFiState::rows() const { return rows_.get(); }

void EarnDeFiState::setYields(YieldsFeed* yields) {
  if (yields_ == yields) return;
  // Without this, the old feed's signals would go on triggering rebuilds after the switch.
  if (yields_) disconnect(yields_, nullptr, this, nullptr);
  yields_ = yields;
  if (yields_) {
    connect(yields_, &YieldsFeed::poolsChanged, this, &EarnDeFiState::rebuild);
    connect(yields_, &YieldsFeed::stateChanged, this, &EarnDeFiState::rebuild);
    connect(yields_, &YieldsFeed::staleChanged, this, &EarnDeFiState::rebuild);
  }
  rebuild();
  // Emitted even if the rebuild has just done so, because the yields property itself changed and
  // uses the same signal.
  emit changed();
}

void EarnDeFiState::setFilter(const QString& filter) {
  if (filter_ == filter) return;
  filter_ = filter;
  rebuild();
  emit filterChanged();
}

void EarnDeFiState::setChain(const QString& chain) {
  if (chain_ == chain) return;
  chain_ = chain;
  rebuild();
  emit chainChanged();
}

void EarnDeFiState::rebuild() {
  // Stands in for the pools when there is no feed; it is a named local so that the reference below
  // can stay bound to it.
  const std::vector<EarnPool> none;
  const auto& pools = yields_ ? yields_->pools() : none;
  const auto shown = EarnDeFi::visible(pools, filter_.toStdString(), chain_.toStdString());
  std::vector<RecordListModel::Row> rows;
  rows.reserve(shown.size());
  for (const auto& pool : shown)
    rows.push_back({qt(pool.pool), {{"pool", qt(pool.pool)}, {"chain", qt(pool.chain)}}});
  rows_->setRows(std::move(rows));
  QString status;
  // The unfiltered pools are tested first, to tell a feed with nothing yet from a filter that
  // matches nothing. With 40 pools and none on the chosen network the status is "empty"; with no
  // pools it is "loading" or "failed".
  if (pools.empty()) {
    status = yields_ && yields_->state() == FeedState::failed ? "failed" : "loading";
  } else if (shown.empty()) {
    status = "empty";
  } else if (yields_ && yields_->stale()) {
    // Kept from before: the failure shows over the rows, and the note says they aren't live.
    status = "failed";
  }
  const bool source = !pools.empty();
  const QString text = yields_ && yields_->stale()
                           ? qt(EarnDeFi::keptText(EarnKept::when(yields_->updated(), platform::Date::now(), userLocale())))
                           : qt(EarnDeFi::sourceText);
  // Feed signals can arrive with nothing new for these three values, and this comparison spares
  // the bindings a pointless update. Row changes reach the view through the model instead.
  if (status != status_ || source != showsSource_ || text != source_) {
    status_ = status;
    showsSource_ = source;
    source_ = text;
    emit changed();
  }
}

QString EarnDeFiState::statusText() const {
  if (status_ == "failed") {
    // The feed's own reason wins over the general sentence. It is read at call time, not stored by
    // the rebuild.
    if (yields_ && yields_->failureText()) return qt(*yields_->failureText());
    return qt(EarnDeFi::failedText);
  }
  if (status_ == "loading") return qt(EarnDeFi::loadingText);
  if (status_ == "empty") return qt(EarnDeFi::emptyText);
  return {};
}

QVariantList EarnDeFiState::filters() const {
  QVariantList out;
  // The inner list is wrapped in a QVariant because appending a bare QVariantList would splice its
  // two items into the outer list. Each key serves as both value and label.
  for (const auto& key : EarnDeFi::filters()) out.append(QVariant(QVariantList{qt(key), qt(key)}));
  return out;
}

QVariantList EarnDeFiState::networks() const {
  // The choice for all networks is put in front of the table's entries. In each entry the value is
  // what the filter compares and the title is what the menu shows.
  QVariantList out{QVariantMap{{"value", qt(EarnDeFi::all)}, {"title", qt(EarnDeFi::allNetworks)}}};
  for (const auto& [llama, name] : EarnDeFi::networks())
    out.append(QVariantMap{{"value", qt(llama)}, {"title", qt(name)}});
  return out;
}

QString EarnDeFiState::menuLabel() const { return qt(EarnDeFi::menuLabel(chain_.toStdString())); }
QString EarnDeFiState::menuTitle() const { return qt(EarnDeFi::menuTitle); }
QString EarnDeFiState::source() const { return source_; }

void EarnDeFiState::retry() {
  if (yields_) yields_->refresh(true);
}

void EarnDeFiState::poll() {
  if (yields_) yields_->refresh(false);
}

}  // namespace brisel::app
