#include "platform/TaskGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace brisel::platform {
namespace {

using namespace std::chrono_literals;

// Generous bound for "the thread has ended"; never reached unless stopping or joining is broken.
constexpr auto kHang = 30s;

// Blocks until stop is requested (or, with `released`, until that is set).
void waitForStop(std::stop_token stop, std::atomic<bool>* released = nullptr) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, kHang, [&] { return released && released->load(); });
}

TEST(TaskGroup, DestructionStopsAndJoinsEveryTask) {
  std::atomic<int> stopped = 0;
  auto ended = std::async(std::launch::async, [&] {
    TaskGroup group;
    std::promise<void> first, second;
    group.spawn([&](std::stop_token stop) {
      first.set_value();
      waitForStop(stop);
      stopped += stop.stop_requested();
    });
    group.spawn([&](std::stop_token stop) {
      second.set_value();
      waitForStop(stop);
      stopped += stop.stop_requested();
    });
    first.get_future().wait();
    second.get_future().wait();
  });
  ASSERT_EQ(ended.wait_for(kHang), std::future_status::ready);
  EXPECT_EQ(stopped, 2);
}

TEST(TaskGroup, WaitAndJoinLetWorkFinishWithoutAskingItToStop) {
  TaskGroup group;
  std::atomic<bool> released = false;
  std::atomic<bool> stopSeen = false;
  const auto started = group.spawn([&](std::stop_token stop) {
    waitForStop(stop, &released);
    stopSeen = stop.stop_requested();
  });
  EXPECT_NE(started.thread, std::this_thread::get_id());
  EXPECT_EQ(group.size(), 1u);
  released = true;
  group.join(started.id);
  EXPECT_FALSE(stopSeen);
  EXPECT_EQ(group.size(), 0u);
  group.join(started.id);  // joined already: nothing to do

  std::atomic<int> ran = 0;
  for (int i = 0; i < 3; ++i) group.spawn([&](std::stop_token) { ++ran; });
  group.wait();
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(group.size(), 0u);
}

// A long-lived group (an agent's background work) does not gather the threads of tasks that ended:
// each spawn joins them.
TEST(TaskGroup, EndedTasksAreJoinedByLaterSpawns) {
  TaskGroup group;
  constexpr int rounds = 200;
  for (int i = 0; i < rounds; ++i) {
    std::promise<void> done;
    group.spawn([&](std::stop_token) { done.set_value(); });
    done.get_future().wait();
  }
  // Only tasks still on their way out when the last spawns came can remain.
  EXPECT_LT(group.size(), std::size_t{rounds / 2});
  group.wait();
  EXPECT_EQ(group.size(), 0u);
}

TEST(TaskGroup, ATaskCannotJoinItselfAndIsJoinedByWhoComesNext) {
  TaskGroup group;
  std::promise<void> tried;
  std::promise<std::uint64_t> id;
  auto known = id.get_future().share();
  const auto started = group.spawn([&, known](std::stop_token) {
    group.join(known.get());  // skipped: a thread never joins itself
    group.wait();             // the same
    tried.set_value();
  });
  id.set_value(started.id);
  ASSERT_EQ(tried.get_future().wait_for(kHang), std::future_status::ready);
  group.wait();
  EXPECT_EQ(group.size(), 0u);
}

TEST(TaskGroup, RequestStopReachesRunningTasksAndLeavesTheGroupUsable) {
  TaskGroup group;
  std::promise<void> started;
  std::atomic<bool> stopSeen = false;
  group.spawn([&](std::stop_token stop) {
    started.set_value();
    waitForStop(stop);
    stopSeen = stop.stop_requested();
  });
  started.get_future().wait();
  group.requestStop();
  group.wait();
  EXPECT_TRUE(stopSeen);
  std::atomic<bool> ranLater = false;
  group.spawn([&](std::stop_token stop) { ranLater = !stop.stop_requested(); });
  group.wait();
  EXPECT_TRUE(ranLater);
}

}  // namespace
}  // namespace brisel::platform
