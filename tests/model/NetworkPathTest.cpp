#include "model/download/NetworkPath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brisel::model {
namespace {

using platform::NetworkState;

// A monitor driven by the test: each push reports from a thread of its own, as the system's does.
class ScriptedMonitor final : public platform::NetworkMonitor {
 public:
  explicit ScriptedMonitor(ScriptedMonitor** self) { *self = this; }
  void start(Handler handler) override { handler_ = std::move(handler); }
  void push(NetworkState state) {
    std::thread([&] { handler_(state); }).join();
  }

 private:
  Handler handler_;
};

TEST(NetworkPathTest, FlagsBeforeTheFirstReport) {
  ScriptedMonitor* monitor = nullptr;
  NetworkPath path(std::make_unique<ScriptedMonitor>(&monitor));
  EXPECT_FALSE(path.known());
  EXPECT_TRUE(path.satisfied());
  EXPECT_FALSE(path.expensive());
}

TEST(NetworkPathTest, ReportsSetTheFlags) {
  const std::pair<NetworkState, std::pair<bool, bool>> cases[] = {
      {{false, false}, {false, false}},
      {{false, true}, {false, true}},
      {{true, true}, {true, true}},
      {{true, false}, {true, false}},
  };
  ScriptedMonitor* monitor = nullptr;
  NetworkPath path(std::make_unique<ScriptedMonitor>(&monitor));
  for (const auto& [state, flags] : cases) {
    monitor->push(state);
    EXPECT_TRUE(path.known());
    EXPECT_EQ(path.satisfied(), flags.first);
    EXPECT_EQ(path.expensive(), flags.second);
  }
}

TEST(NetworkPathTest, WatchersRunInOrderOnEveryReport) {
  ScriptedMonitor* monitor = nullptr;
  NetworkPath path(std::make_unique<ScriptedMonitor>(&monitor));
  std::vector<std::string> calls;
  path.onChange([&] { calls.push_back("A"); });
  path.onChange([&] {
    // Reading the flags inside a watcher must not deadlock, and sees the new report.
    calls.push_back(std::string("B") + (path.satisfied() ? "+" : "-"));
  });
  monitor->push({false, false});
  monitor->push({true, false});
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B-", "A", "B+"}));
}

TEST(NetworkPathTest, WatcherAddedDuringAReportRunsFromTheNextOne) {
  ScriptedMonitor* monitor = nullptr;
  NetworkPath path(std::make_unique<ScriptedMonitor>(&monitor));
  int late = 0;
  bool added = false;
  path.onChange([&] {
    if (!added) {
      added = true;
      path.onChange([&] { ++late; });
    }
  });
  monitor->push({true, false});
  EXPECT_EQ(late, 0);
  monitor->push({true, true});
  EXPECT_EQ(late, 1);
}

// The system's monitor must deliver a first report on its own, whatever the machine's network is;
// the path's "known" flag and the store's automatic start wait for it.
TEST(NetworkPathTest, SystemMonitorDeliversAFirstReport) {
  std::mutex lock;
  std::condition_variable wake;
  int reports = 0;
  {
    platform::SystemNetworkMonitor monitor;
    monitor.start([&](const NetworkState&) {
      std::lock_guard guard(lock);
      ++reports;
      wake.notify_all();
    });
    std::unique_lock guard(lock);
    EXPECT_TRUE(wake.wait_for(guard, std::chrono::seconds(10), [&] { return reports > 0; }));
  }
  // A second monitor in the same process gets its own first report.
  platform::SystemNetworkMonitor again;
  bool second = false;
  again.start([&](const NetworkState&) {
    std::lock_guard guard(lock);
    second = true;
    wake.notify_all();
  });
  std::unique_lock guard(lock);
  EXPECT_TRUE(wake.wait_for(guard, std::chrono::seconds(10), [&] { return second; }));
}

}  // namespace
}  // namespace brisel::model
