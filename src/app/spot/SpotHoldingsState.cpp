/*
 * Turns the shared holdings list into the maps and lists that QML reads, and keeps only the view's
 * own choices: polling, the unpriced toggle, the tapped row and the payout. Getters work their
 * value out afresh on each read, so much of the code relays signals: a change in the holdings
 * emits listChanged, which emits sheetChanged while a sheet is open. Setters store a value before
 * they emit, since slots on the same thread read the property back during the emit. The wording
 * comes from SpotHoldingsText; the static functions put its structs under QML keys.
 */
#include "app/spot/SpotHoldingsState.h"

#include "app/kit/UserLocale.h"

namespace brisel::app {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Holdings and wakeups are kept as references, so both must outlive this object; the sell flow,
// the explorer base and the locale function are moved in.
SpotHoldingsState::SpotHoldingsState(Services services, QObject* parent)
    : QObject(parent),
      holdings_(services.holdings),
      wakeups_(services.wakeups),
      sell_(std::move(services.sell)),
      explorerBase_(std::move(services.explorerBase)),
      locale_(std::move(services.locale)),
      poll_(services.wakeups) {
  poll_.setSeconds(pollSeconds);
  // A pass counts as done whatever the refresh found, so the poll never backs off.
  poll_.setWork([this, life = std::weak_ptr<int>(life_)](MarketPoll::Done done) {
    // Should the callback run after this object is gone, life_ has been released, the weak pointer
    // has expired, and done is dropped instead of called.
    holdings_.refresh(false, [life, done = std::move(done)] {
      if (!life.expired()) done(true);
    });
  });
  // These signals must share one signature, because auto has to deduce a single pointer type for
  // the whole list.
  for (auto signal : {&SolanaHoldings::itemsChanged, &SolanaHoldings::stateChanged,
                      &SolanaHoldings::hasWalletChanged, &SolanaHoldings::lastFailedChanged,
                      &SolanaHoldings::pricesOldChanged, &SolanaHoldings::bookVersionChanged})
    connect(&holdings_, signal, this, &SpotHoldingsState::listChanged);
  // The toggle's text depends on both the count of unpriced tokens and showUnpriced_, so either
  // change has to announce it.
  connect(&holdings_, &SolanaHoldings::itemsChanged, this, &SpotHoldingsState::toggleChanged);
  connect(this, &SpotHoldingsState::showUnpricedChanged, this, &SpotHoldingsState::toggleChanged);
  // The open sheet reads the live row and its position.
  connect(this, &SpotHoldingsState::listChanged, this, [this] {
    // With no sheet open the map is empty before and after a list change, so there is nothing to
    // announce.
    if (open_) emit sheetChanged();
  });
  // Covers opening and closing alike: open_ is already set or cleared when openChanged fires, so
  // sheetMap gives the new sheet or an empty map.
  connect(this, &SpotHoldingsState::openChanged, this, &SpotHoldingsState::sheetChanged);
}

// Stops the poll while the members still exist, since its work captures this. It goes to poll_
// directly, so no activeChanged is emitted during destruction.
SpotHoldingsState::~SpotHoldingsState() { poll_.setActive(false); }

// Asked anew for each sheet, so a changed locale shows at the next read.
std::string SpotHoldingsState::locale() const { return locale_ ? locale_() : userLocale(); }

// Setting the same value again returns early, so the poll is not told to start twice.
void SpotHoldingsState::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  poll_.setActive(active);
  emit activeChanged();
}

void SpotHoldingsState::setShowUnpriced(bool shown) {
  if (shown == showUnpriced_) return;
  showUnpriced_ = shown;
  emit showUnpricedChanged();
}

void SpotHoldingsState::setToUSDC(bool usdc) {
  if (usdc == toUSDC_) return;
  toUSDC_ = usdc;
  emit toUSDCChanged();
  if (open_) emit sheetChanged();
}

SpotHoldingsText::Head SpotHoldingsState::head() const {
  return SpotHoldingsText::head(holdings_.hasWallet(), holdings_.items().empty(), holdings_.state());
}

std::vector<SpotHoldingsText::Row> SpotHoldingsState::rows(bool priced) const {
  std::vector<SpotHoldingsText::Row> out;
  for (const auto& h : priced ? holdings_.priced() : holdings_.unpriced())
    out.push_back(SpotHoldingsText::row(h, holdings_.position(h)));
  return out;
}

// Returns a copy, so the caller's value does not depend on the list keeping its row.
std::optional<SolanaHoldings::Holding> SpotHoldingsState::openHolding() const {
  if (!open_) return std::nullopt;
  if (const auto* live = holdings_.holding(open_->id)) return *live;
  return open_;
}

std::optional<SpotHoldingsText::Sheet> SpotHoldingsState::sheet() const {
  if (!open_) return std::nullopt;
  // The pointer is used only within this call. It stays null once the mint has left the list, and
  // then no position is asked for either.
  const auto* live = holdings_.holding(open_->id);
  return SpotHoldingsText::sheet(open_->id, *open_, live, live ? holdings_.position(*live) : std::nullopt,
                                 explorerBase_, locale());
}

void SpotHoldingsState::refresh() { holdings_.refresh(true); }

// A mint the list does not hold changes nothing, not even a sheet that is already open.
void SpotHoldingsState::open(const QString& mint) {
  const auto* h = holdings_.holding(mint.toStdString());
  if (!h) return;
  // Stored as a copy, so the sheet still has a row to show if the list drops the mint. It is set
  // before the payout: if that flips back to USDC, the sheetChanged it emits already describes the
  // new holding, and openChanged then brings a second one.
  open_ = *h;
  // Each opening starts with USDC as the payout.
  setToUSDC(true);
  emit openChanged();
}

void SpotHoldingsState::close() {
  if (!open_) return;
  open_.reset();
  emit openChanged();
}

void SpotHoldingsState::sell(int percent) {
  // The sell panel shows only while the list holds the mint.
  const auto* live = open_ ? holdings_.holding(open_->id) : nullptr;
  if (!live) return;
  // The row and the payout are copied before close(), whose signals can run slots at once that
  // open another sheet or change the choice. The delayed call then works on what held at the tap.
  const SolanaHoldings::Holding holding = *live;
  const bool toUSDC = toUSDC_;
  close();
  if (!sell_) return;
  // The sale starts once the sheet has gone; it does not depend on this state living on.
  wakeups_.after(sellDelay, [sell = sell_, holding, percent, toUSDC] { sell(holding, percent, toUSDC); });
}

QVariantMap SpotHoldingsState::headMap() const { return headFor(head(), holdings_.totalValue()); }

// The "view" key tells the reader which other keys are present. Only a failed read offers a retry.
// The switch has no default, so a compiler that checks enum switches can point out a Head added
// later.
QVariantMap SpotHoldingsState::headFor(SpotHoldingsText::Head head, double total) {
  using Head = SpotHoldingsText::Head;
  const auto status = [](const char* kind, std::string_view text, bool retry) {
    return QVariantMap{{"view", "status"}, {"kind", kind}, {"text", q(text)}, {"retry", retry}};
  };
  switch (head) {
    case Head::noWallet:
      return status("empty", SpotHoldingsText::noWalletText, false);
    case Head::loading:
      return status("loading", SpotHoldingsText::loadingText, false);
    case Head::failed:
      return status("failed", SpotHoldingsText::failedText, true);
    case Head::empty:
      return {{"view", "empty"},
              {"icon", q(SpotHoldingsText::emptyIcon)},
              {"title", q(SpotHoldingsText::emptyTitle)},
              {"note", q(SpotHoldingsText::emptyNote)}};
    case Head::total:
      break;
  }
  return {{"view", "total"}, {"total", q(SpotHoldingsText::total(total))}};
}

// With three unpriced tokens hidden this gives "3 more with no price"; once they are listed, the
// count no longer matters to the text.
QString SpotHoldingsState::toggleText() const {
  const auto count = holdings_.unpriced().size();
  return count == 0 ? QString() : q(SpotHoldingsText::toggle(count, showUnpriced_));
}

QString SpotHoldingsState::sourceNote() const {
  // The same two conditions lead head() to choose the total, so the note appears together with it.
  if (!holdings_.hasWallet() || holdings_.items().empty()) return {};
  return q(SpotHoldingsText::source(holdings_.lastFailed(), holdings_.pricesOld()));
}

QVariantMap SpotHoldingsState::sheetMap() const {
  const auto s = sheet();
  return s ? sheetFor(*s) : QVariantMap{};
}

QVariantMap SpotHoldingsState::rowFor(const SpotHoldingsText::Row& r) {
  return {{"id", q(r.id)},       {"symbol", q(r.symbol)},      {"amount", q(r.amount)},
          {"value", q(r.value)}, {"priced", r.priced},         {"pnl", q(r.pnl)},
          {"tone", q(r.tone)},   {"unverified", r.unverified}, {"logoKey", q(r.logoKey)},
          {"icon", q(r.icon)}};
}

QVariantList SpotHoldingsState::listOf(const std::vector<SpotHoldingsText::Row>& rows) {
  QVariantList out;
  for (const auto& r : rows) out.push_back(rowFor(r));
  return out;
}

// The stats go out as a list because a QVariantMap sorts by key and would lose the order Value,
// Cost, P&L, Avg cost.
QVariantMap SpotHoldingsState::sheetFor(const SpotHoldingsText::Sheet& s) {
  QVariantList stats;
  for (const auto& stat : s.stats)
    stats.push_back(QVariantMap{{"label", q(stat.label)}, {"value", q(stat.value)}, {"tone", q(stat.tone)}});
  return {{"mint", q(s.mint)},        {"title", q(s.title)},        {"subtitle", q(s.subtitle)},
          {"logoKey", q(s.logoKey)},  {"icon", q(s.icon)},          {"amount", q(s.amount)},
          {"price", q(s.price)},      {"unverified", s.unverified}, {"stats", stats},
          {"note", q(s.note)},        {"sellPanel", s.sellPanel},   {"payoutChoice", s.payoutChoice},
          {"frozen", s.frozen},       {"sellLine", q(s.sellLine)},  {"sellTone", q(s.sellTone)},
          {"explorer", q(s.explorer)}};
}

}  // namespace brisel::app
