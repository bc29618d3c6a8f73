/*
 * Fills the history sheet's list from the activity feed, narrowed by wallet and network. Changes
 * of the feed, the wallets or either filter lead to `update`, which sets the rows first and then
 * the subtitle and count. `shownChanged` speaks for those two texts alone. The row open in detail
 * is only stored and signalled.
 */
#include "app/wallets/HistorySheetState.h"

#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityRows.h"
#include "app/activity/ActivityText.h"
#include "app/wallets/ActivityDetailText.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

namespace {

// The filters use "" for all, while the text helpers take a missing value for it.
std::optional<std::string> orAll(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
}

}  // namespace

HistorySheetState::HistorySheetState(QObject* parent)
    : QObject(parent), rows_(std::make_unique<RecordListModel>(activityRoles())) {
  // Works out the subtitle and count for no wallets and no rows, so they do not wait for a first
  // setter call.
  update();
}

// Out of line because the header only declares RecordListModel, which must be complete where it is
// deleted.
HistorySheetState::~HistorySheetState() = default;

void HistorySheetState::setFeed(ActivityFeed* feed) {
  if (feed == feed_) return;
  // The feed and the view model are separate senders, so each setter drops only its own former
  // connection.
  if (feed_) disconnect(feed_, nullptr, this, nullptr);
  feed_ = feed;
  if (feed_) connect(feed_, &ActivityFeed::itemsChanged, this, &HistorySheetState::update);
  emit feedChanged();
  update();
}

void HistorySheetState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::walletsChanged, this, &HistorySheetState::update);
  emit walletsChanged();
  update();
}

void HistorySheetState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void HistorySheetState::setChainID(const QString& id) {
  if (id == chainID_) return;
  chainID_ = id;
  emit chainIDChanged();
  update();
}

// Does not call `update`: opening or closing a detail leaves the filters and rows as they are.
void HistorySheetState::setDetailID(const QString& id) {
  if (id == detailID_) return;
  detailID_ = id;
  emit detailIDChanged();
}

QString HistorySheetState::emptyText() { return QString::fromUtf8(HistoryText::emptyText); }

QObject* HistorySheetState::rows() const { return rows_.get(); }

void HistorySheetState::update() {
  // Stands in for the wallet list while no model is set, so labels and subtitle go through the
  // same code either way.
  static const std::vector<WalletAccount> none;
  const auto& wallets = wallets_ ? wallets_->wallets() : none;
  const auto walletID = orAll(walletID_);
  std::vector<ActivityItem> shown;
  if (feed_) shown = ActivityText::shown(feed_->items(), walletID, orAll(chainID_));
  // Runs even without a feed, when `shown` is empty, so old rows are cleared. The label function
  // refers to locals of this call and must not be kept after it.
  setActivityRows(*rows_, shown,
                  [&](const ActivityItem& item) { return HistoryText::label(wallets, walletID, item); });
  const QString subtitle = QString::fromStdString(HistoryText::subtitle(wallets, walletID));
  const QString count = QString::fromStdString(HistoryText::count(shown.size()));
  // The rows are already set by now, so this skips only the signal for the texts. If one item
  // replaces another, the count stays equal but the list has still been given the new row.
  if (subtitle == subtitle_ && count == countText_) return;
  subtitle_ = subtitle;
  countText_ = count;
  emit shownChanged();
}

}  // namespace brisel::app
