/*
 * Joins the activity feed, the wallets and two filters into a row model and a set of header and
 * status texts. Feed signals and filter setters lead to update(), which brings the rows in line
 * first and then derives the texts from the count that gives. Refreshes run apart from that:
 * becoming active, getting another feed while active or a change of wallet ids asks for an
 * unforced one, and only refresh() forces it.
 */
#include "app/activity/ActivityListState.h"

#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityRows.h"
#include "app/activity/ActivityText.h"
#include "app/kit/RecordListModel.h"
#include "app/wallets/WalletsViewModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brisel::app {

namespace {
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// An empty filter text becomes no value, which lets rows of every wallet or chain through.
std::optional<std::string> orAll(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}
}  // namespace

ActivityListState::ActivityListState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(activityRoles())),
      shown_(std::make_unique<ActivityShownRows>()) {
  update();
}

ActivityListState::~ActivityListState() = default;

void ActivityListState::setFeed(ActivityFeed* feed) {
  if (feed == feed_) return;
  // Without this the feed being replaced would go on calling update() here.
  if (feed_) disconnect(feed_, nullptr, this, nullptr);
  feed_ = feed;
  if (feed_) {
    for (auto signal : {&ActivityFeed::itemsChanged, &ActivityFeed::loadingChanged,
                        &ActivityFeed::loadedOnceChanged, &ActivityFeed::failedChanged})
      connect(feed_, signal, this, &ActivityListState::update);
  }
  emit feedChanged();
  update();
  if (active_) refreshUnforced();
}

void ActivityListState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::walletsChanged, this, &ActivityListState::walletsMoved);
  emit walletsChanged();
  walletsMoved();
}

void ActivityListState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void ActivityListState::setChainID(const QString& id) {
  if (id == chainID_) return;
  chainID_ = id;
  emit chainIDChanged();
  update();
}

void ActivityListState::setActive(bool on) {
  if (on == active_) return;
  active_ = on;
  emit activeChanged();
  if (active_) refreshUnforced();
}

QObject* ActivityListState::rows() const { return rows_.get(); }

void ActivityListState::refresh() {
  if (feed_) feed_->refresh(true);
}

void ActivityListState::refreshUnforced() {
  // The ids are noted before the feed is asked, and even without a feed, so walletsMoved()
  // compares with the latest request.
  walletKey_.clear();
  if (wallets_)
    for (const auto& wallet : wallets_->wallets()) walletKey_.push_back(wallet.id());
  if (feed_) feed_->refresh(false);
}

void ActivityListState::walletsMoved() {
  update();  // the wallets' names
  if (!active_) return;
  std::vector<std::string> key;
  if (wallets_)
    for (const auto& wallet : wallets_->wallets()) key.push_back(wallet.id());
  // Ids are compared in order: a rename asks for nothing, while an added, removed or reordered
  // wallet does. While inactive the key may go stale, as activation refreshes anyway.
  if (key != walletKey_) refreshUnforced();
}

void ActivityListState::update() {
  const std::vector<ActivityItem> none;
  const std::vector<std::uint64_t> noRevisions;
  ActivityShownRows::View view{orAll(walletID_), orAll(chainID_), {}};
  // The names by wallet id, the first wallet of an id naming it; rows of one wallet name none.
  if (walletID_.isEmpty() && wallets_)
    for (const auto& wallet : wallets_->wallets()) view.names.emplace(wallet.id(), wallet.record.name);
  // The count is of items that pass the filters, not of model rows: two items sharing an id count
  // as 2 but show as one row.
  const std::size_t shown =
      shown_->follow(*rows_, feed_ ? feed_->items() : none, feed_ ? feed_->revisions() : noRevisions, view);

  const bool loading = feed_ && feed_->loading();
  const bool loadedOnce = feed_ && feed_->loadedOnce();
  Texts next;
  next.shown = static_cast<int>(shown);
  next.count = q(ActivityText::countText(shown, loadedOnce));
  next.status = q(ActivityText::status(shown, loading, loadedOnce));
  next.statusText = next.status == "loading" ? q(ActivityText::readingText)
                    : next.status == "empty" ? q(ActivityText::emptyText)
                                             : QString();
  next.failure = q(ActivityText::failureText(feed_ ? feed_->failed() : std::vector<std::string>{}));
  next.source = q(ActivityText::sourceNote(loadedOnce, feed_ && feed_->etherscanKey().has_value()));
  next.refreshEnabled = !loading;
  // All the text properties share one signal, so it is emitted only when at least one of them
  // differs.
  if (next == texts_) return;
  texts_ = std::move(next);
  emit textsChanged();
}

}  // namespace brisel::app
