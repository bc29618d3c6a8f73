// A worker that waits for the main thread always has a way out: its owner stopping it, or the main
// loop dropping the job that held the answer.

#include "platform/MainActor.h"
#include "platform/TaskGroup.h"
#include "platform/TaskStop.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace brisel::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kHang = 30s;

// How a worker's wait for the main thread ended.
enum class Ended { none, answered, cancelled, otherError };

// The pattern every approval's operation follows: a job on the main thread starts the work and the
// work's completion keeps the promise, here in `held` (as a wallet worker does while it asks for a
// password). The worker waits through awaitMain.
struct Waiter {
  std::unique_ptr<support::ManualExecutor> main = std::make_unique<support::ManualExecutor>();
  std::shared_ptr<std::promise<std::string>> held;  // the completion that has not come yet
  std::atomic<Ended> ended{Ended::none};
  std::string value;
  std::promise<void> waiting;

  void run() {
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    main->post([this, promise = std::move(promise)] { held = promise; });
    waiting.set_value();
    try {
      value = awaitMain(answer);
      ended = Ended::answered;
    } catch (const MainWaitCancelled&) {
      ended = Ended::cancelled;
    } catch (...) {
      ended = Ended::otherError;
    }
  }
};

TEST(MainWait, AnOwnerThatStopsReleasesTheWorkerAsCancelled) {
  Waiter waiter;
  auto destroyed = std::async(std::launch::async, [&] {
    TaskGroup group;
    group.spawn([&](std::stop_token) { waiter.run(); });
    waiter.waiting.get_future().wait();
    // The job runs and keeps the answer open; then the owner goes while the worker waits.
    ASSERT_TRUE(waiter.main->waitForJob(kHang));
    waiter.main->drain();
  });
  ASSERT_EQ(destroyed.wait_for(kHang), std::future_status::ready) << "the group joined a waiting worker";
  EXPECT_EQ(waiter.ended, Ended::cancelled);
  ASSERT_TRUE(waiter.held);
  // The late answer goes nowhere and harms nothing.
  waiter.held->set_value("0xlate");
  EXPECT_TRUE(waiter.value.empty());
}

TEST(MainWait, AJobDroppedUnrunEndsTheWaitAsCancelled) {
  Waiter waiter;
  TaskGroup group;
  group.spawn([&](std::stop_token) { waiter.run(); });
  waiter.waiting.get_future().wait();
  ASSERT_TRUE(waiter.main->waitForJob(kHang));
  // A loop that has ended destroys its queue, and with it the promise's only holder.
  waiter.main.reset();
  group.wait();  // without asking to stop: the broken promise alone ends the wait
  EXPECT_EQ(waiter.ended, Ended::cancelled);
}

TEST(MainWait, AnAnswerGivenOnTheMainThreadComesThrough) {
  Waiter waiter;
  TaskGroup group;
  group.spawn([&](std::stop_token) { waiter.run(); });
  waiter.waiting.get_future().wait();
  ASSERT_TRUE(waiter.main->waitForJob(kHang));
  waiter.main->drain();
  waiter.held->set_value("0xabc");
  group.wait();
  EXPECT_EQ(waiter.ended, Ended::answered);
  EXPECT_EQ(waiter.value, "0xabc");
}

TEST(MainWait, OutsideATaskTheStopTokenNeverFires) {
  EXPECT_FALSE(currentTaskStop().stop_possible());
  TaskGroup group;
  std::promise<bool> seen;
  group.spawn([&](std::stop_token) { seen.set_value(currentTaskStop().stop_possible()); });
  EXPECT_TRUE(seen.get_future().get());
  group.wait();
}

TEST(MainWait, AnExplicitStopReleasesAWaitOutsideAnyTask) {
  std::promise<int> never;
  auto answer = never.get_future();
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(awaitMain(answer, stop.get_token()), MainWaitCancelled);
}

}  // namespace
}  // namespace brisel::platform
