// The network watch over the services' network path, fed states by a monitor the test drives:
// online until the first report, each report published on the main executor, an unchanged state
// notifying no one, any number of watches on the one path and its one monitor, and a watch gone
// before its report arrives.

#include "app/stores/NetworkWatch.h"
#include "model/download/NetworkPath.h"
#include "support/ManualExecutor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

class FedMonitor final : public platform::NetworkMonitor {
 public:
  explicit FedMonitor(int& starts) : starts_(starts) {}
  void start(Handler handler) override {
    ++starts_;
    handler_ = std::move(handler);
  }
  // Reports on the test's thread, as the system monitor does on its own.
  void report(bool available) { handler_({available, false}); }

 private:
  int& starts_;
  Handler handler_;
};

TEST(NetworkWatch, FollowsThePathsReportsOnTheMainExecutor) {
  int starts = 0;
  auto monitor = std::make_unique<FedMonitor>(starts);
  auto* feed = monitor.get();
  model::NetworkPath path(std::move(monitor));
  support::ManualExecutor main;
  NetworkWatch first(main, &path), second(main, &path);
  QSignalSpy firstChanged(&first, &NetworkWatch::onlineChanged);
  QSignalSpy secondChanged(&second, &NetworkWatch::onlineChanged);
  EXPECT_TRUE(first.online());  // before any report
  EXPECT_EQ(starts, 1);         // one monitor for every watch

  feed->report(false);
  EXPECT_TRUE(first.online());  // not until the main executor runs
  main.drain();
  EXPECT_FALSE(first.online());
  EXPECT_FALSE(second.online());
  EXPECT_EQ(firstChanged.count(), 1);
  EXPECT_EQ(secondChanged.count(), 1);

  feed->report(false);
  feed->report(false);
  main.drain();
  EXPECT_EQ(firstChanged.count(), 1);  // unchanged: no one is told

  feed->report(true);
  main.drain();
  EXPECT_TRUE(first.online());
  EXPECT_TRUE(second.online());
  EXPECT_EQ(firstChanged.count(), 2);

  // A watch made after a report starts from the path's state.
  feed->report(false);
  NetworkWatch later(main, &path);
  EXPECT_FALSE(later.online());
  main.drain();
}

TEST(NetworkWatch, AWatchGoneBeforeItsReportHearsNothingAndNoneWithoutAPath) {
  int starts = 0;
  auto monitor = std::make_unique<FedMonitor>(starts);
  auto* feed = monitor.get();
  model::NetworkPath path(std::move(monitor));
  support::ManualExecutor main;
  {
    NetworkWatch gone(main, &path);
    feed->report(false);  // queued for the watch
  }
  main.drain();        // runs after the watch went: nothing happens
  feed->report(true);  // and later reports reach nothing
  EXPECT_EQ(main.drain(), 0u);

  NetworkWatch alone(main, nullptr);
  EXPECT_TRUE(alone.online());
  QSignalSpy changed(&alone, &NetworkWatch::onlineChanged);
  alone.setOnline(true);
  EXPECT_EQ(changed.count(), 0);
  alone.setOnline(false);
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace brisel::app::test
