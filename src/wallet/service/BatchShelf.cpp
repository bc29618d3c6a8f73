/*
 * Reads the stored plan list and writes it back, trimming it only on the way out. Entries that
 * fail to decode travel beside the plans as JSON text and rejoin the array behind them, outside
 * the limit on plans.
 */
#include "wallet/service/BatchShelf.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

bool touched(const BatchRow& row) {
  return row.status == BatchRow::Status::sent || row.status == BatchRow::Status::failed;
}

// Never dropped: a row that went out without settling or failed, or a run that stopped part-way
// (some rows confirmed, others still ready).
bool mustStay(const BatchPlan& plan) {
  const auto& rows = plan.rows;
  if (std::any_of(rows.begin(), rows.end(), touched)) return true;
  const bool confirmed = std::any_of(
      rows.begin(), rows.end(), [](const BatchRow& r) { return r.status == BatchRow::Status::confirmed; });
  const bool ready = std::any_of(rows.begin(), rows.end(),
                                 [](const BatchRow& r) { return r.status == BatchRow::Status::ready; });
  return confirmed && ready;
}

}  // namespace

BatchShelf BatchShelf::read(const std::string& text) {
  BatchShelf shelf;
  if (text.size() > maxBytes) return shelf;
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  const auto list = nlohmann::json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return shelf;
  for (const auto& entry : list) {
    try {
      shelf.plans.push_back(entry.get<BatchPlan>());
    } catch (const std::exception&) {
      shelf.unreadable.push_back(entry.dump());
    }
  }
  return shelf;
}

// Walks from the oldest end, so an erase shifts only plans already looked at. With 5 finished, 10
// never run and 25 part-way, the first pass leaves 35 and the second drops the 5 oldest never run,
// giving 30. If more than 30 must stay, they all do.
std::vector<BatchPlan> BatchShelf::kept(std::vector<BatchPlan> plans) {
  std::stable_sort(plans.begin(), plans.end(),
                   [](const BatchPlan& a, const BatchPlan& b) { return a.created > b.created; });
  // Oldest first within each class: finished plans, then plans never run.
  for (const bool finished : {true, false}) {
    for (std::size_t i = plans.size(); i-- > 0 && plans.size() > keep;) {
      const bool droppable = finished ? plans[i].done() : !mustStay(plans[i]) && !plans[i].done();
      if (droppable) plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return plans;
}

std::string BatchShelf::write() const {
  nlohmann::json list = nlohmann::json::array();
  // Trims a copy, so the shelf in memory still holds the dropped plans.
  for (const auto& plan : kept(plans)) list.push_back(plan);
  for (const auto& raw : unreadable) {
    auto entry = nlohmann::json::parse(raw, nullptr, false);
    if (!entry.is_discarded()) list.push_back(std::move(entry));
  }
  return list.dump();
}

}  // namespace brisel::wallet
