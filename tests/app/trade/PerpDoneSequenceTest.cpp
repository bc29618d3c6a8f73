// A confirmed result's row on a manual clock: the chime, the ring at once and the check 0.25 s
// later, finished 2.6 s after that (2.6 s in all with reduce motion), a new result restarting it,
// and a row that goes away reporting once; then the terminal's result record and its clearing by id.

#include "app/trade/PerpDoneSequence.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace brisel::app {
namespace {

class Clock final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {now + seconds, std::move(job)};
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  // Runs every job due by `until`, in time order.
  void advance(double until) {
    for (;;) {
      auto first = jobs_.end();
      for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
        if (it->second.first <= until + 1e-9 &&
            (first == jobs_.end() || it->second.first < first->second.first))
          first = it;
      if (first == jobs_.end()) break;
      auto [when, job] = std::move(first->second);
      jobs_.erase(first);
      now = when;
      job();
    }
    now = until;
  }
  double now = 0;

 private:
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

TEST(PerpDoneSequence, TheRingTheCheckAndTheFinish) {
  Clock clock;
  PerpDoneSequence row(clock);
  QSignalSpy chime(&row, &PerpDoneSequence::chime), finished(&row, &PerpDoneSequence::finished);
  row.setDoneId("A");
  EXPECT_EQ(chime.count(), 1);
  EXPECT_TRUE(row.ring());
  EXPECT_FALSE(row.check());
  clock.advance(0.24);
  EXPECT_FALSE(row.check());
  clock.advance(0.25);
  EXPECT_TRUE(row.check());
  clock.advance(2.84);
  EXPECT_EQ(finished.count(), 0);
  clock.advance(2.85);
  EXPECT_EQ(finished.count(), 1);
  row.stop();  // already reported: nothing more
  EXPECT_EQ(finished.count(), 1);
}

TEST(PerpDoneSequence, ReduceMotionShowsAllAtOnce) {
  Clock clock;
  PerpDoneSequence row(clock);
  QSignalSpy finished(&row, &PerpDoneSequence::finished);
  row.setReduceMotion(true);
  row.setDoneId("A");
  EXPECT_TRUE(row.ring());
  EXPECT_TRUE(row.check());
  clock.advance(2.59);
  EXPECT_EQ(finished.count(), 0);
  clock.advance(2.6);
  EXPECT_EQ(finished.count(), 1);
}

TEST(PerpDoneSequence, ANewResultRestartsAndARemovedRowReportsOnce) {
  Clock clock;
  PerpDoneSequence row(clock);
  QSignalSpy chime(&row, &PerpDoneSequence::chime), finished(&row, &PerpDoneSequence::finished);
  row.setDoneId("A");
  clock.advance(2);
  row.setDoneId("B");  // a new chime and a new wait
  EXPECT_EQ(chime.count(), 2);
  EXPECT_FALSE(row.check());
  clock.advance(4.7);
  EXPECT_EQ(finished.count(), 0);
  clock.advance(4.85);
  EXPECT_EQ(finished.count(), 1);
  row.setDoneId("C");
  clock.advance(5);
  row.stop();  // went away early: reported now, never again later
  EXPECT_EQ(finished.count(), 2);
  clock.advance(20);
  EXPECT_EQ(finished.count(), 2);
}

}  // namespace
}  // namespace brisel::app
