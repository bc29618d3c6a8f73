// The view poll on a clock of its own: runs at once and then every base interval, the back-off
// after failures (10 s: 20, 40, 60, 60; one success back to 10), pausing while the view or the
// window is away, restarting on a new id, and results of runs from before a restart dropped.

#include "app/ClockWakeups.h"
#include "app/stores/MarketPoll.h"

#include "platform/Date.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace brisel::app {
namespace {

using test::ClockWakeups;

class Poll : public ::testing::Test {
 protected:
  // A work that answers at once with the next of `results` (true once they run out).
  void answering(std::vector<bool> results) {
    results_ = std::move(results);
    runs_ = 0;
    poll_.setWork([this](const MarketPoll::Done& done) {
      const bool ok = runs_ < results_.size() ? results_[runs_] : true;
      ++runs_;
      done(ok);
    });
  }
  // The pauses between the next `count` runs.
  std::vector<double> waits(int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
      const auto waited = wakeups_.runNext();
      if (!waited) break;
      out.push_back(*waited);
    }
    return out;
  }

  ClockWakeups wakeups_;
  MarketPoll poll_{wakeups_};
  std::vector<bool> results_;
  std::size_t runs_ = 0;
};

TEST_F(Poll, RunsAtOnceThenEveryBaseInterval) {
  answering({});
  poll_.setSeconds(10);
  EXPECT_EQ(runs_, 0u);
  poll_.setActive(true);
  EXPECT_EQ(runs_, 1u);
  EXPECT_EQ(waits(3), (std::vector<double>{10, 10, 10}));
  EXPECT_EQ(runs_, 4u);
}

TEST_F(Poll, BacksOffAfterFailuresAndReturnsAfterOneSuccess) {
  answering({false, false, false, false, false, true, false});
  poll_.setBackingOff(true);
  poll_.setActive(true);
  // The first run failed: then 20, 40, 60, 60 after each further failure, 10 after the success, and
  // 20 again after the failure that follows.
  EXPECT_EQ(waits(7), (std::vector<double>{20, 40, 60, 60, 60, 10, 20}));
}

TEST_F(Poll, TheLongestWaitIsTheLargerOfTheBaseAndAMinute) {
  answering({false, false, false});
  poll_.setBackingOff(true);
  poll_.setSeconds(90);
  poll_.setActive(true);
  EXPECT_EQ(waits(3), (std::vector<double>{90, 90, 90}));
  poll_.setActive(false);
  poll_.setSeconds(45);
  answering({false, false, false});
  poll_.setActive(true);
  EXPECT_EQ(waits(3), (std::vector<double>{60, 60, 60}));
}

TEST_F(Poll, AFixedPollNeverBacksOff) {
  answering({false, false, false});
  poll_.setActive(true);
  EXPECT_EQ(waits(3), (std::vector<double>{10, 10, 10}));
}

TEST_F(Poll, PausesWhileTheViewOrTheWindowIsAwayAndRunsAtOnceOnReturn) {
  answering({false, false});
  poll_.setBackingOff(true);
  poll_.setActive(true);
  EXPECT_EQ(waits(1), (std::vector<double>{20}));
  poll_.setWindowShown(false);  // minimised or hidden
  EXPECT_FALSE(poll_.running());
  EXPECT_EQ(wakeups_.scheduled(), 0u);
  const std::size_t before = runs_;
  poll_.setWindowShown(true);
  EXPECT_EQ(runs_, before + 1);  // at once, with the back-off from the base again
  EXPECT_EQ(poll_.pendingWait(), 10);
  poll_.setActive(false);
  EXPECT_EQ(wakeups_.scheduled(), 0u);
  poll_.setWindowShown(false);
  poll_.setActive(true);
  EXPECT_EQ(runs_, before + 1);  // on screen but the window is away: nothing runs
  EXPECT_EQ(wakeups_.scheduled(), 0u);
}

TEST_F(Poll, ANewIdRestartsAtOnce) {
  answering({false, false, false});
  poll_.setBackingOff(true);
  poll_.setId(QString("BTC"));
  poll_.setActive(true);
  EXPECT_EQ(waits(1), (std::vector<double>{20}));
  EXPECT_EQ(poll_.pendingWait(), 40);
  const std::size_t before = runs_;  // 2
  poll_.setId(QString("BTC"));       // the same id changes nothing
  EXPECT_EQ(runs_, before);
  poll_.setId(QString("ETH"));
  EXPECT_EQ(runs_, before + 1);
  EXPECT_EQ(poll_.pendingWait(), 20);  // it failed too, backing off from the base again
  EXPECT_EQ(wakeups_.scheduled(), 1u);
  poll_.setId(7);  // ids of any kind
  EXPECT_EQ(runs_, before + 2);
}

TEST_F(Poll, AResultFromBeforeARestartIsDropped) {
  std::vector<MarketPoll::Done> pending;
  poll_.setBackingOff(true);
  poll_.setWork([&](MarketPoll::Done done) { pending.push_back(std::move(done)); });
  poll_.setActive(true);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_TRUE(poll_.working());
  EXPECT_EQ(wakeups_.scheduled(), 0u);  // the next wait starts when the run has finished
  poll_.setId(QString("next"));
  ASSERT_EQ(pending.size(), 2u);
  pending[0](false);  // the old run: dropped
  EXPECT_EQ(wakeups_.scheduled(), 0u);
  pending[1](false);
  EXPECT_EQ(poll_.pendingWait(), 20);
  pending[1](true);  // a second answer of one run counts once
  EXPECT_EQ(poll_.pendingWait(), 20);
  EXPECT_EQ(wakeups_.scheduled(), 1u);
}

TEST_F(Poll, TheDueSignalStandsInForAWorkOfItsOwn) {
  int due = 0;
  QObject::connect(&poll_, &MarketPoll::due, [&] { ++due; });
  poll_.setActive(true);
  EXPECT_EQ(due, 1);
  EXPECT_EQ(poll_.pendingWait(), 10);  // a fixed poll counts the run as done
  wakeups_.runNext();
  EXPECT_EQ(due, 2);
  poll_.setActive(false);
  poll_.setBackingOff(true);
  poll_.setActive(true);
  EXPECT_EQ(due, 3);
  EXPECT_EQ(wakeups_.scheduled(), 0u);  // waits for the view's answer
  poll_.finished(false);
  EXPECT_EQ(poll_.pendingWait(), 20);
  poll_.finished(true);  // no run is waiting for an answer: nothing changes
  EXPECT_EQ(poll_.pendingWait(), 20);
}

TEST_F(Poll, AStoppedPollLeavesNothingScheduled) {
  answering({});
  {
    MarketPoll poll(wakeups_);
    poll.setWork([](const MarketPoll::Done& done) { done(true); });
    poll.setActive(true);
    EXPECT_EQ(wakeups_.scheduled(), 1u);
  }
  EXPECT_EQ(wakeups_.scheduled(), 0u);
}

}  // namespace
}  // namespace brisel::app
