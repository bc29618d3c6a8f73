#include "app/activity/ActivityMerge.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

namespace brisel::app {

namespace {

bool sameEvent(const ActivityItem& chain, const ActivityItem& ledger) {
  return chain.chainID == ledger.chainID && chain.symbol == ledger.symbol &&
         std::fabs(std::fabs(chain.amount.value_or(0)) - std::fabs(ledger.amount.value_or(0))) < 1e-6 &&
         std::fabs(chain.date.secondsSince(ledger.date)) < 900;
}

// A merged row at its place.
struct Placed {
  std::size_t place;
  const ActivityItem* row;
};

// Newest first, then by place: with dates that are numbers, the one order a stable sort by date gives.
bool before(const Placed& a, const Placed& b) {
  if (a.row->date != b.row->date) return a.row->date > b.row->date;
  return a.place < b.place;
}

}  // namespace

void ActivityMerge::setHistory(std::vector<ActivityItem> rows) {
  history_ = std::move(rows);
  places_.clear();
  at_.clear();
  byAsset_.clear();
  order_.clear();
  at_.reserve(history_.size());
  for (const auto& row : history_) {
    const auto [found, added] = at_.try_emplace(row.id, places_.size());
    if (added)
      places_.push_back(&row);
    else
      places_[found->second] = &row;
  }
  for (const auto& row : history_)
    if (std::isfinite(row.date.secondsSinceReferenceDate)) byAsset_[{row.chainID, row.symbol}].push_back(&row);
  const auto earlier = [](const ActivityItem* a, const ActivityItem* b) { return a->date < b->date; };
  for (auto& [asset, group] : byAsset_) std::stable_sort(group.begin(), group.end(), earlier);
  ordered_ = std::none_of(places_.begin(), places_.end(),
                          [](const ActivityItem* row) { return std::isnan(row->date.secondsSinceReferenceDate); });
  if (!ordered_) return;
  order_.resize(places_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::size_t a, std::size_t b) { return places_[a]->date > places_[b]->date; });
}

std::vector<const ActivityItem*> ActivityMerge::merge(const std::vector<ActivityItem>& own,
                                                      const std::vector<ActivityItem>& ledger,
                                                      const std::vector<wallet::WalletRecord>& wallets) const {
  const std::size_t held = places_.size();
  // The places of the history rows as the local rows leave them, and the places the local rows add.
  std::vector<const ActivityItem*> rows = places_;
  std::vector<bool> gone(held, false), touched(held, false);
  std::vector<std::size_t> changed;  // history places a local row took or dropped
  // Ids whose place is not the history's: a place the local rows added, or none when dropped.
  std::unordered_map<std::string_view, std::optional<std::size_t>> moved;
  const auto place = [&](std::string_view id) -> std::optional<std::size_t> {
    if (const auto found = moved.find(id); found != moved.end()) return found->second;
    if (const auto found = at_.find(id); found != at_.end()) return found->second;
    return std::nullopt;
  };
  const auto touch = [&](std::size_t at) {
    if (at >= held || touched[at]) return;
    touched[at] = true;
    changed.push_back(at);
  };
  const auto put = [&](const ActivityItem& row) {
    if (const auto at = place(row.id)) {
      rows[*at] = &row;
      gone[*at] = false;
      touch(*at);
      return;
    }
    moved[row.id] = rows.size();
    rows.push_back(&row);
    gone.push_back(false);
  };
  const auto drop = [&](std::string_view id) {
    const auto at = place(id);
    if (!at) return;
    gone[*at] = true;
    moved[id] = std::nullopt;
  };

  for (const auto& row : own) put(row);
  for (const auto& row : ledger) {
    if (at_.count(row.id)) continue;  // the history row of that id stands
    std::vector<const ActivityItem*> matches;
    const auto group = byAsset_.find({row.chainID, row.symbol});
    if (group != byAsset_.end() && std::isfinite(row.date.secondsSinceReferenceDate)) {
      // A second of margin each side; sameEvent itself decides.
      const double from = row.date.secondsSinceReferenceDate - 901, to = from + 2 * 901;
      const auto earlier = [](const ActivityItem* r, double at) { return r->date.secondsSinceReferenceDate < at; };
      for (auto it = std::lower_bound(group->second.begin(), group->second.end(), from, earlier);
           it != group->second.end() && (*it)->date.secondsSinceReferenceDate <= to; ++it)
        if (sameEvent(**it, row)) matches.push_back(*it);
    }
    if (matches.empty()) {
      put(row);
      continue;
    }
    if (row.kind == ActivityItem::Kind::swap || row.kind == ActivityItem::Kind::deposit) {
      // The app's own row explains the raw transfers: it stands for them.
      for (const auto* match : matches) drop(match->id);
      put(row);
    }
  }

  std::unordered_set<std::string_view> walletIDs;
  std::vector<std::string> idTexts;
  idTexts.reserve(wallets.size());
  for (const auto& record : wallets) walletIDs.insert(idTexts.emplace_back(record.id.uuidString()));
  const auto shown = [&](std::size_t at) {
    return !gone[at] && (rows[at]->walletID.empty() || walletIDs.count(rows[at]->walletID));
  };

  // The places whose row the local rows set, in the order they end in.
  std::vector<Placed> local;
  for (const std::size_t at : changed)
    if (shown(at)) local.push_back({at, rows[at]});
  for (std::size_t at = held; at < rows.size(); ++at)
    if (shown(at)) local.push_back({at, rows[at]});
  const bool numbers = ordered_ && std::none_of(local.begin(), local.end(), [](const Placed& p) {
    return std::isnan(p.row->date.secondsSinceReferenceDate);
  });

  std::vector<const ActivityItem*> out;
  out.reserve(order_.size() + local.size());
  if (!numbers) {
    // A date that is no number orders against nothing: every place goes through one stable sort.
    std::vector<std::size_t> order;
    for (std::size_t at = 0; at < rows.size(); ++at)
      if (shown(at)) order.push_back(at);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a]->date > rows[b]->date; });
    for (const std::size_t at : order) out.push_back(rows[at]);
    return out;
  }
  // The history places the local rows left alone keep their order; the others are merged into it.
  std::sort(local.begin(), local.end(), before);
  auto next = local.begin();
  for (const std::size_t at : order_) {
    if (touched[at] || !shown(at)) continue;
    const Placed here{at, rows[at]};
    for (; next != local.end() && before(*next, here); ++next) out.push_back(next->row);
    out.push_back(here.row);
  }
  for (; next != local.end(); ++next) out.push_back(next->row);
  return out;
}

}  // namespace brisel::app
