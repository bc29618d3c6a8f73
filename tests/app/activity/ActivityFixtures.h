/*
 * Builds rows and wallet records from a few arguments and plays the history source that a feed
 * reads from. A test scripts answers by job label, and fetch notes the job, then returns rows,
 * throws or waits for a permit. One mutex guards the answers, the noted jobs and the permits, so a
 * test can script, release and count while a fetch waits on another thread. A test then calls pump
 * to run the executor's queued jobs on its own thread.
 */
#pragma once

// Rows, wallets and a scripted history source for the activity feed's tests.

#include "app/activity/ActivityItem.h"
#include "app/activity/HistorySource.h"
#include "platform/Date.h"
#include "platform/Uuid.h"
#include "support/ManualExecutor.h"
#include "wallet/keys/WalletRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::app::testing {

// 2026-01-01 10:00:00 UTC.
inline constexpr platform::Date ten = platform::Date::fromUnix(1'767'261'600);

inline ActivityItem row(std::string id, ActivityItem::Kind kind, std::string chain,
                        std::optional<double> amount, std::string symbol, platform::Date date,
                        std::string wallet = "", std::string status = "Confirmed") {
  ActivityItem item;
  item.id = std::move(id);
  item.kind = kind;
  item.chainID = std::move(chain);
  item.walletID = std::move(wallet);
  item.what = "Row " + item.id;
  item.detail = "Detail";
  item.amount = amount;
  item.symbol = std::move(symbol);
  item.date = date;
  item.status = std::move(status);
  return item;
}

// The tag fills the whole id, so different tags give different ids, but addresses repeat: tags 1
// and 7 both give an EVM address of forty b's, as 7 % 6 is 1.
inline wallet::WalletRecord wallet(const char* name, unsigned char tag, bool solana = true,
                                   bool vesk = false) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord record;
  record.id = platform::Uuid(bytes);
  record.name = name;
  record.evmAddress = "0x" + std::string(40, static_cast<char>('a' + tag % 6));
  if (solana) record.solanaAddress = "So1" + std::string(40, static_cast<char>('A' + tag % 20));
  if (vesk) record.veskAccount = std::string(64, 'b');
  return record;
}

// Answers each job by its label: rows, rows with a failure (PartialHistory), a plain failure, or a
// wait until released. Every job is recorded.
class ScriptedHistory final : public HistorySource {
 public:
  struct Answer {
    std::vector<ActivityItem> rows;
    bool partial = false;
    bool fail = false;
    bool hold = false;
  };

  void answer(const std::string& label, Answer answer) {
    std::lock_guard guard(lock_);
    answers_[label] = std::move(answer);
  }
  // Permits are counted, so a release that comes before its job starts to wait is not lost.
  void release() {
    std::lock_guard guard(lock_);
    ++permits_;
    wake_.notify_all();
  }
  std::vector<HistoryJob> jobs() const {
    std::lock_guard guard(lock_);
    return jobs_;
  }
  std::size_t count(const std::string& label) const {
    std::lock_guard guard(lock_);
    std::size_t n = 0;
    for (const auto& job : jobs_) n += job.label == label;
    return n;
  }

  std::vector<ActivityItem> fetch(const HistoryJob& job, std::stop_token stop) override {
    std::unique_lock guard(lock_);
    jobs_.push_back(job);
    const auto found = answers_.find(job.label);
    // A copy, because the wait below gives up the lock and answer() may replace the entry
    // meanwhile; a held job keeps the answer it started with.
    const Answer answer = found == answers_.end() ? Answer{} : found->second;
    // A stop request with no permit left makes the wait return false, so the job ends by throwing.
    if (answer.hold) {
      // Each release lets one held job go.
      if (!wake_.wait(guard, stop, [&] { return permits_ > 0; })) throw std::runtime_error("stopped");
      --permits_;
    }
    auto rows = answer.rows;
    for (auto& r : rows) r.walletID = job.walletID;
    // Partial is looked at before fail, so an answer with both set still delivers its rows.
    if (answer.partial) throw PartialHistory(std::move(rows));
    if (answer.fail) throw std::runtime_error("The server answered 503");
    return rows;
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable_any wake_;
  std::map<std::string, Answer> answers_;
  std::vector<HistoryJob> jobs_;
  int permits_ = 0;
};

// Runs the executor's jobs as they come until `done` holds; fails after five quiet seconds.
template <class Done>
void pump(support::ManualExecutor& main, Done done) {
  // The condition is checked before each job: if it holds already nothing runs, and jobs left in
  // the queue stay there.
  while (!done()) {
    if (!main.waitForJob(std::chrono::seconds(5))) {
      ADD_FAILURE() << "no job came";
      return;
    }
    main.runOne();
  }
}

}  // namespace brisel::app::testing
