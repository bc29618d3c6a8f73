// The system's network monitor owns no thread past its owners: a process that calls exit() while
// monitors run ends (a library may give up that way, from any thread), and the last monitor to go
// stops the loop's thread.

#include "platform/NetworkMonitor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace brisel::platform {
namespace {

// Starts a monitor and waits for its first report, so that its loop's thread surely runs.
std::unique_ptr<SystemNetworkMonitor> running() {
  auto monitor = std::make_unique<SystemNetworkMonitor>();
  auto first = std::make_shared<std::promise<void>>();
  auto reported = first->get_future();
  monitor->start([first, once = std::make_shared<std::once_flag>()](const NetworkState&) {
    std::call_once(*once, [&] { first->set_value(); });
  });
  reported.wait();
  return monitor;
}

TEST(SystemNetworkMonitorDeathTest, ExitWhileMonitorsRunEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto first = running();
        auto second = running();
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        auto monitor = running();
        std::jthread worker([] { std::exit(1); });
        worker.join();
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(SystemNetworkMonitor, MonitorsComeAndGoInTurnAndEachHearsItsFirstReport) {
  for (int round = 0; round < 3; ++round) {
    auto first = running();
    auto second = running();
    first.reset();
    auto third = running();  // the loop still runs for the second one
  }
}

}  // namespace
}  // namespace brisel::platform
