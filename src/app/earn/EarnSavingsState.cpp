/*
 * Feeds the Savings list by combining the yields feed with the wallets' holdings. A change signal
 * from either source, or a swap of the source itself, runs rebuild(), which recomputes the rows,
 * the status word and the source note together. Both sources are optional, and without them the
 * state falls back to empty lists. retry() and poll() only ask the feed to refresh; what comes of
 * it arrives through the feed's signals.
 */
#include "app/earn/EarnSavingsState.h"

#include "app/earn/EarnRules.h"
#include "app/kit/RecordListModel.h"
#include "app/kit/UserLocale.h"
#include "app/stores/YieldsFeed.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/EndpointSetting.h"

namespace brisel::app {

namespace {

QString qt(std::string_view text) {
  // The length is passed because a string_view needn't end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

EarnSavingsState::EarnSavingsState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"pool", "title", "subtitle", "rate", "logo", "button", "url"})) {}

EarnSavingsState::~EarnSavingsState() = default;

QObject* EarnSavingsState::rows() const { return rows_.get(); }

void EarnSavingsState::setYields(YieldsFeed* yields) {
  // Setting the same feed again must not connect it twice, or each signal would rebuild
  // repeatedly.
  if (yields_ == yields) return;
  // Drops every connection from the old feed to this object, so it can no longer trigger a
  // rebuild.
  if (yields_) disconnect(yields_, nullptr, this, nullptr);
  yields_ = yields;
  if (yields_) {
    connect(yields_, &YieldsFeed::poolsChanged, this, &EarnSavingsState::rebuild);
    connect(yields_, &YieldsFeed::stateChanged, this, &EarnSavingsState::rebuild);
    connect(yields_, &YieldsFeed::staleChanged, this, &EarnSavingsState::rebuild);
  }
  rebuild();
  // rebuild() signals only when the status or the note differs, but statusText() also reads the
  // feed's own failure text, which a new feed can change by itself.
  emit changed();
}

void EarnSavingsState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::holdingsChanged, this, &EarnSavingsState::rebuild);
  // Holdings affect the order of the rows as well as their subtitles, so the whole list is made
  // again, also when the wallets are set to null.
  rebuild();
  emit changed();
}

void EarnSavingsState::rebuild() {
  // Named locals rather than temporaries: the references below can bind to them and stay valid to
  // the end of the function.
  const std::vector<Holding> none;
  const auto& holdings = wallets_ ? wallets_->holdings() : none;
  const std::vector<EarnPool> empty;
  const auto& pools = yields_ ? yields_->pools() : empty;
  const auto list = EarnSavings::list(pools, holdings);
  const std::string locale = userLocale();
  std::vector<RecordListModel::Row> rows;
  for (const auto& pool : list) {
    const auto row = EarnSavings::row(pool, holdings, locale);
    // Both kinds of site button share the label "Open"; the row's url tells them apart.
    const char* button = row.button == EarnSavings::Button::deposit ? "Deposit"
                         : row.button == EarnSavings::Button::none  ? ""
                                                                    : "Open";
    rows.push_back({qt(pool.pool),
                    {{"pool", qt(pool.pool)},
                     {"title", qt(row.title)},
                     {"subtitle", qt(row.subtitle)},
                     {"rate", qt(row.rate)},
                     {"logo", row.logo ? qt(*row.logo) : QString()},
                     {"button", QString(button)},
                     {"url", row.url ? qt(*row.url) : QString()}}});
  }
  rows_->setRows(std::move(rows));
  QString status;
  // The unfiltered pools are tested first, so "empty" means that the feed has pools but none
  // belongs in this tab. That case also wins over a stale feed.
  if (pools.empty()) {
    status = yields_ && yields_->state() == FeedState::failed ? "failed" : "loading";
  } else if (list.empty()) {
    status = "empty";
  } else if (yields_ && yields_->stale()) {
    // Kept from before: the failure shows over the rows, and the note says they aren't live.
    status = "failed";
  }
  const QString source = yields_ && yields_->stale()
                             ? qt(EarnSavings::keptText(EarnKept::when(yields_->updated(), platform::Date::now(), locale)))
                             : qt(EarnSavings::sourceText);
  // Rows have already been replaced by now, so listeners to changed() find them in step with the
  // status. A rebuild that alters only rows sends no signal from here.
  if (status != status_ || source != source_) {
    status_ = status;
    source_ = source;
    emit changed();
  }
}

QString EarnSavingsState::statusText() const {
  if (status_ == "failed") {
    // The feed's own sentence takes precedence over the general one.
    if (yields_ && yields_->failureText()) return qt(*yields_->failureText());
    return qt(EarnSavings::failedText);
  }
  if (status_ == "loading") return qt(EarnSavings::loadingText);
  if (status_ == "empty") return qt(EarnSavings::emptyText);
  return {};
}

QString EarnSavingsState::intro() const { return qt(EarnSavings::intro); }
QString EarnSavingsState::source() const { return source_; }

void EarnSavingsState::retry() {
  // Passes true where poll() passes false; without a feed both do nothing.
  if (yields_) yields_->refresh(true);
}

void EarnSavingsState::poll() {
  if (yields_) yields_->refresh(false);
}

}  // namespace brisel::app
