/*
 * Keeps batch plans by id, saves them as they change, and drives runs and look-ups through
 * callbacks supplied from outside. Both report rows to update(), which stores, signals and saves
 * each one. running_ and looking_ hold the ids under way and keep the same work from starting
 * twice. The callbacks hold a weak reference to life_, so an answer that comes after the store is
 * gone does nothing.
 */
#include "app/cards/BatchStore.h"

#include "app/cards/BatchTexts.h"

#include "app/kit/FailureText.h"
#include "app/shell/Toasts.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/service/BatchShelf.h"

#include <algorithm>
#include <exception>

namespace brisel::app {

BatchStore::BatchStore(Storage storage, Toasts& toasts, Runner runner, After after, QObject* parent)
    : QObject(parent),
      storage_(std::move(storage)),
      toasts_(toasts),
      runner_(std::move(runner)),
      after_(std::move(after)) {
  const auto text = storage_.read ? storage_.read() : std::nullopt;
  if (!text) return;
  auto shelf = wallet::BatchShelf::read(*text);
  // Two entries under one id: the newer one counts.
  std::stable_sort(shelf.plans.begin(), shelf.plans.end(),
                   [](const auto& a, const auto& b) { return a.created > b.created; });
  // emplace keeps an entry that is already there, which is why the newest had to come first.
  for (auto& plan : shelf.plans) plans_.emplace(plan.id, std::move(plan));
  // Kept so that save() can write these entries back and not lose them.
  unreadable_ = std::move(shelf.unreadable);
}

namespace {

// Nothing of the plan has gone out or been tried: every row is still as planned.
bool untouched(const wallet::BatchPlan& plan) {
  return std::all_of(plan.rows.begin(), plan.rows.end(), [](const wallet::BatchRow& row) {
    // A row with a hash counts as gone out, whatever its status says.
    return (row.status == wallet::BatchRow::Status::ready ||
            row.status == wallet::BatchRow::Status::invalid) &&
           !row.hash;
  });
}

// The addresses a plan pays, in lower case.
std::set<std::string> payees(const wallet::BatchPlan& plan) {
  // Lower case and a set make the comparison ignore letter case, order and repeats: "0xAB" and
  // "0xab" are one payee.
  std::set<std::string> out;
  for (const auto& row : plan.valid()) {
    out.insert(platform::asciiLowercased(row.address));
  }
  return out;
}

}  // namespace

void BatchStore::add(const wallet::BatchPlan& plan) {
  // A newer plan for the same payees replaces an earlier one nothing of has gone out: with both
  // live, approving each would pay the same people twice.
  std::vector<std::string> retired;
  const auto paid = payees(plan);
  for (auto it = plans_.begin(); it != plans_.end();) {
    const auto& [id, earlier] = *it;
    // Plans that pay nobody are left out, as their empty sets would match each other. Amounts are
    // not compared, so the same payees with new amounts still replace the earlier plan.
    if (!paid.empty() && id != plan.id && !running_.contains(id) && untouched(earlier) &&
        payees(earlier) == paid) {
      // `id` refers into the map entry, so it is used up before the entry is erased.
      retired.push_back(id);
      errors_.erase(id);
      it = plans_.erase(it);
    } else {
      ++it;
    }
  }
  plans_[plan.id] = plan;
  emit plansChanged();
  save();
  // Done after the plans are saved and before planRetired goes out, so its listeners no longer
  // find a retired plan under review.
  if (reviewing_ && std::find(retired.begin(), retired.end(), *reviewing_) != retired.end()) {
    reviewing_.reset();
    emit reviewingChanged();
  }
  for (const auto& id : retired) emit planRetired(QString::fromStdString(id));
}

void BatchStore::save() {
  if (!storage_.write) return;
  wallet::BatchShelf shelf;
  for (const auto& [id, plan] : plans_) shelf.plans.push_back(plan);
  shelf.unreadable = unreadable_;
  try {
    storage_.write(shelf.write());
  } catch (const std::exception&) {
    // A list that cannot be written stays in memory; the next save tries again.
  }
}

void BatchStore::update(const std::string& id, const wallet::BatchRow& row) {
  const auto plan = plans_.find(id);
  if (plan == plans_.end()) return;
  auto& rows = plan->second.rows;
  // Rows are matched by their line, not their position. A row for an unknown plan or line is
  // dropped.
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.line == row.line; });
  if (it == rows.end()) return;
  *it = row;
  emit plansChanged();
  // Written as it arrives: a row that went out must never look ready after a restart.
  save();
}

void BatchStore::run(const std::string& id) {
  const auto plan = plans_.find(id);
  if (plan == plans_.end() || running_.contains(id) || !runner_) return;
  // Marked before the runner is called, so a callback that comes at once already finds the plan
  // running.
  running_.insert(id);
  emit runningChanged();
  if (errors_.erase(id)) emit errorsChanged();
  std::weak_ptr<int> alive = life_;
  runner_(
      plan->second,
      [this, alive, id](const wallet::BatchRow& row) {
        if (alive.lock()) update(id, row);
      },
      [this, alive, id](wallet::WalletService::Outcome<bool>& outcome) {
        if (!alive.lock()) return;
        if (outcome.error) {
          try {
            std::rethrow_exception(outcome.error);
          } catch (const wallet::WalletError& error) {
            // A cancelled run leaves no error text.
            if (error.kind() != wallet::WalletError::Kind::cancelled) errors_[id] = error.what();
          } catch (const std::exception& error) {
            errors_[id] = failureText(error, "wallet");
          }
          emit errorsChanged();
        }
        // The running mark goes after the follow-up work, so the plan cannot be started again
        // while that is under way. Life is checked once more because the follow-up may end much
        // later.
        const auto finish = [this, alive, id] {
          if (!alive.lock()) return;
          running_.erase(id);
          emit runningChanged();
          save();
        };
        if (after_) {
          after_(finish);
        } else {
          finish();
        }
      });
}

void BatchStore::lookUp(const std::string& id) {
  const auto plan = plans_.find(id);
  if (plan == plans_.end() || !lookUp_ || running_.contains(id) || looking_.contains(id)) return;
  const auto& rows = plan->second.rows;
  // Sent rows with a hash are what a look-up can settle. Without one, the id is not marked at all.
  if (std::none_of(rows.begin(), rows.end(), [](const wallet::BatchRow& row) {
        return row.status == wallet::BatchRow::Status::sent && row.hash;
      })) {
    return;
  }
  looking_.insert(id);
  std::weak_ptr<int> alive = life_;
  lookUp_(
      plan->second,
      [this, alive, id](const wallet::BatchRow& row) {
        // A run that started meanwhile reports the row itself.
        if (alive.lock() && !running_.contains(id)) update(id, row);
      },
      [this, alive, id](wallet::WalletService::Outcome<bool>&) {
        // Cleared whatever the outcome, which is not reported, so a later call can try again.
        if (alive.lock()) looking_.erase(id);
      });
}

void BatchStore::lookUpAll() {
  // The ids are copied first, because a look-up may lead to signals whose handlers change plans_
  // during the loop.
  std::vector<std::string> ids;
  for (const auto& [id, plan] : plans_) ids.push_back(id);
  for (const auto& id : ids) lookUp(id);
}

std::optional<std::string> BatchStore::reviewWords(const std::string& id) const {
  const auto plan = plans_.find(id);
  if (plan == plans_.end()) return std::nullopt;
  return BatchTexts::reviewWords(plan->second);
}

void BatchStore::review(const std::string& id) {
  if (!plans_.contains(id)) {
    // A missing plan brings a notice and leaves an open review as it is.
    toasts_.show(goneText);
    return;
  }
  if (reviewing_ == id) return;
  reviewing_ = id;
  emit reviewingChanged();
}

void BatchStore::closeReview() {
  if (!reviewing_) return;
  reviewing_.reset();
  emit reviewingChanged();
}

}  // namespace brisel::app
