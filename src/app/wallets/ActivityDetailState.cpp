/*
 * Turns one activity row, picked by its id, into the texts a detail view shows. The feed, the
 * wallets and the id can be set in whatever order, since each change runs the same update, which
 * looks the row up afresh.
 */
#include "app/wallets/ActivityDetailState.h"

#include "app/activity/ActivityFeed.h"
#include "app/wallets/ActivityDetailText.h"
#include "app/wallets/WalletsViewModel.h"

#include <QStringList>

namespace brisel::app {

void ActivityDetailState::setFeed(ActivityFeed* feed) {
  if (feed == feed_) return;
  // Without this the former feed's changes would still trigger updates here.
  if (feed_) disconnect(feed_, nullptr, this, nullptr);
  feed_ = feed;
  if (feed_) connect(feed_, &ActivityFeed::itemsChanged, this, &ActivityDetailState::update);
  emit feedChanged();
  update();
}

void ActivityDetailState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::walletsChanged, this, &ActivityDetailState::update);
  emit walletsChanged();
  update();
}

void ActivityDetailState::setItemID(const QString& id) {
  if (id == itemID_) return;
  itemID_ = id;
  emit itemIDChanged();
  update();
}

void ActivityDetailState::update() {
  const ActivityItem* item = nullptr;
  if (feed_) {
    for (const auto& i : feed_->items()) {
      if (QString::fromStdString(i.id) == itemID_) {
        item = &i;
        break;
      }
    }
  }
  // A row the feed no longer holds keeps showing what it last showed.
  if (!item) {
    // Once a row has been shown, a failed lookup leaves the fields alone and emits nothing.
    if (found_) return;
    emit shownChanged();
    return;
  }
  // With no wallets set, the text is built against an empty list.
  static const std::vector<WalletAccount> none;
  const auto text =
      ActivityDetailText::of(*item, wallets_ ? wallets_->wallets() : none, UserCalendar::current());
  found_ = true;
  title_ = QString::fromStdString(text.title);
  subtitle_ = QString::fromStdString(text.subtitle);
  headline_ = QString::fromStdString(text.headline);
  status_ = QString::fromStdString(text.status);
  statusTone_ = text.statusTone;
  // Lines are appended below, so without clearing, a second update of a three-line row would show
  // six.
  lines_.clear();
  for (const auto& [label, value] : text.lines)
    lines_.push_back(QStringList{QString::fromStdString(label), QString::fromStdString(value)});
  hash_ = QString::fromStdString(text.hash.value_or(""));
  link_ = QString::fromStdString(text.link.value_or(""));
  // Emitted last, so a view reading on this signal finds all the fields from the same row.
  emit shownChanged();
}

}  // namespace brisel::app
