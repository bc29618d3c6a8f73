#pragma once

// Wakeups on a clock of their own, for the tests of what the app schedules: nothing runs until the
// test moves the clock, and then what falls due runs in time order with the clock at its time.

#include "app/host/Wakeups.h"
#include "platform/Date.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace brisel::app::test {

class ClockWakeups final : public Wakeups {
 public:
  explicit ClockWakeups(platform::Date start = {}) : now(start) {}

  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {now.adding(seconds), std::move(job)};
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }

  // Moves the clock to the earliest job and runs it; the pause it waited, or none without a job.
  std::optional<double> runNext() {
    const auto first = earliest(std::nullopt);
    if (first == jobs_.end()) return std::nullopt;
    const double waited = first->second.first.secondsSince(now);
    run(first);
    return waited;
  }
  // The same for the earliest job due by `until`; false when there is none.
  bool runNext(platform::Date until) {
    const auto first = earliest(until);
    if (first == jobs_.end()) return false;
    run(first);
    return true;
  }
  // The pause until the earliest job, or none.
  std::optional<double> nextPause() const {
    const auto all = waits();
    return all.empty() ? std::nullopt : std::optional<double>(all.front());
  }
  // The pauses of the jobs waiting, from now, shortest first.
  std::vector<double> waits() const {
    std::vector<double> out;
    for (const auto& [id, job] : jobs_) out.push_back(job.first.secondsSince(now));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::size_t scheduled() const { return jobs_.size(); }

  platform::Date now;

 private:
  using Jobs = std::map<Id, std::pair<platform::Date, std::function<void()>>>;

  Jobs::iterator earliest(std::optional<platform::Date> until) {
    auto first = jobs_.end();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
      if (until && it->second.first > *until) continue;
      if (first == jobs_.end() || it->second.first < first->second.first) first = it;
    }
    return first;
  }
  void run(Jobs::iterator at) {
    auto [when, job] = std::move(at->second);
    jobs_.erase(at);
    now = std::max(now, when);
    job();
  }

  Id next_ = 1;
  Jobs jobs_;
};

}  // namespace brisel::app::test
