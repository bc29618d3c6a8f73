// The toast center: which kind a text gets, how long a toast stays, and what replaces or removes it.
// Its timers run on a hand-driven clock, so the tests move time without waiting.

#include "app/shell/ToastCenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

using Kind = Toasts::Kind;
using namespace std::chrono_literals;

// The timers the toast center starts, fired by advancing a manual clock.
class ManualTimers {
 public:
  // The returned function keeps a pointer to this object, so the timers must outlive the center.
  // Each test declares them first for that reason. A delay is stored as a due time on the manual
  // clock, and nothing runs until advance is called.
  ToastCenter::After after() {
    return [this](std::chrono::milliseconds delay, std::function<void()> job) {
      pending_.push_back({now_ + delay, std::move(job)});
    };
  }
  // Moves the clock the whole way first, then runs what is due. Timers started by a job therefore
  // count from the new time, and one with no delay still runs within the same call.
  void advance(std::chrono::milliseconds by) {
    now_ += by;
    // Fire in due order; a job may start another timer.
    for (bool fired = true; fired;) {
      fired = false;
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        // A timer due exactly now fires: after 2799 ms a 2800 ms toast is still there, and one
        // more millisecond removes it.
        if (pending_[i].due <= now_) {
          // The job is moved out and its entry erased before it runs. A job that starts a timer
          // grows pending_, which may move its storage, so the running function must not live
          // there.
          auto job = std::move(pending_[i].job);
          pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
          job();
          fired = true;
          // The job may have changed pending_, so the scan starts again from the front. The outer
          // loop ends after a pass that fires nothing.
          break;
        }
      }
    }
  }
  std::size_t pending() const { return pending_.size(); }

 private:
  struct Timer {
    // A point on the manual clock, not a delay.
    std::chrono::milliseconds due;
    std::function<void()> job;
  };
  std::chrono::milliseconds now_{0};
  std::vector<Timer> pending_;
};

struct GuessCase {
  std::string text;
  Kind kind;
};

class ToastGuess : public testing::TestWithParam<GuessCase> {};

TEST_P(ToastGuess, JudgesTheKindFromTheText) {
  EXPECT_EQ(ToastCenter::guess(GetParam().text), GetParam().kind) << GetParam().text;
}

// The near misses pin down how words are matched. "toolbar" begins with "too" and "needed" with
// "need", yet neither counts as a failure, while "Errors" does. "Address copied" is info, but
// "Deposit address copied" is not, because the match must sit at the start. Upper case makes no
// difference. A text that fits no rule, the empty one included, is a success.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToastGuess,
    testing::Values(
        // every failure word, at the start and after a space
        GuessCase{"Couldn't save your changes. Check free space on this device.", Kind::error},
        GuessCase{"You can't send to yourself", Kind::error}, GuessCase{"Cannot reach the node", Kind::error},
        GuessCase{"Swap failed", Kind::error},
        GuessCase{"That batch isn't on this device anymore", Kind::error},
        GuessCase{"Errors in the file", Kind::error}, GuessCase{"Not enough SOL for fees", Kind::error},
        GuessCase{"Amount too small", Kind::error}, GuessCase{"Too many requests", Kind::error},
        GuessCase{"You need a wallet first", Kind::error}, GuessCase{"This needs a password", Kind::error},
        GuessCase{"Blocked by your spending policy", Kind::error},
        GuessCase{"No verified route", Kind::error}, GuessCase{"The model is busy", Kind::error},
        GuessCase{"Sends on this network are switched off in this build. Pick another network.", Kind::error},
        GuessCase{"Deposit not confirmed yet", Kind::error}, GuessCase{"Prices unavailable", Kind::error},
        GuessCase{"Order rejected", Kind::error}, GuessCase{"Request refused", Kind::error},
        // words that only look like failure words
        GuessCase{"Open the toolbar", Kind::success}, GuessCase{"Everything needed is here", Kind::success},
        GuessCase{"Nothing to paste", Kind::success},
        // a failure word wins over the other rules
        GuessCase{"Couldn't load the quote…", Kind::error},
        GuessCase{"Copied, but failed to save", Kind::error},
        // info only at the start
        GuessCase{"Copied", Kind::info}, GuessCase{"Address copied", Kind::info},
        GuessCase{"COPIED TO CLIPBOARD", Kind::info}, GuessCase{"Deposit address copied", Kind::success},
        GuessCase{"Memo copied", Kind::success},
        // progress ends in an ellipsis, not a space after it
        GuessCase{"Preparing the swap…", Kind::progress}, GuessCase{"Downloading...", Kind::progress},
        GuessCase{"Downloading... ", Kind::success}, GuessCase{"", Kind::success}));

TEST(ToastCenter, EachKindStaysForItsTime) {
  ManualTimers timers;
  ToastCenter center(timers.after());
  // One center serves all four kinds, since each toast has expired before the next is shown.
  for (const auto& [kind, seconds] : std::vector<std::pair<Kind, double>>{
           {Kind::success, 2.8}, {Kind::info, 2.8}, {Kind::error, 6}, {Kind::progress, 20}}) {
    center.show("Notice", kind);
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->seconds, seconds);
    const auto time = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    timers.advance(time - 1ms);
    EXPECT_TRUE(center.current()) << "gone early: " << ToastCenter::name(kind);
    timers.advance(1ms);
    EXPECT_FALSE(center.current()) << "still there: " << ToastCenter::name(kind);
    EXPECT_EQ(center.change(), ToastCenter::Change::expired);
  }
}

TEST(ToastCenter, AGivenKindIsNeverOverridden) {
  ManualTimers timers;
  ToastCenter center(timers.after());
  center.show("Couldn't reach the node", Kind::success);
  EXPECT_EQ(center.current()->kind, Kind::success);
  EXPECT_EQ(center.current()->seconds, 2.8);
  // An empty kind name means none was given, so the text is judged and "failed" makes it an error.
  // The next call names a kind for the same text, and the name wins.
  center.show(QStringLiteral("Swap failed"), QString());
  EXPECT_EQ(center.current()->kind, Kind::error);
  center.show(QStringLiteral("Swap failed"), QStringLiteral("info"));
  EXPECT_EQ(center.current()->kind, Kind::info);
}

TEST(ToastCenter, ANewToastReplacesTheOldOneAndKeepsItsFullTime) {
  ManualTimers timers;
  ToastCenter center(timers.after());
  center.show("First", std::nullopt);
  // The id tells the two toasts apart, so a timer can recognise that its own toast has been
  // replaced.
  const auto first = center.current()->id;
  timers.advance(1000ms);
  // Shown at 1000 ms, so it is due at 3800 ms, while the first toast's timer is still pending for
  // 2800 ms. The two advances below land on exactly those times.
  center.show("Second", std::nullopt);
  ASSERT_NE(center.current()->id, first);
  // The first toast's timer fires at 2.8 s without touching the second.
  timers.advance(1800ms);
  ASSERT_TRUE(center.current());
  EXPECT_EQ(center.current()->text, "Second");
  timers.advance(1000ms);
  EXPECT_FALSE(center.current());
}

TEST(ToastCenter, ADismissedToastsTimerLeavesTheNextToastAlone) {
  ManualTimers timers;
  ToastCenter center(timers.after());
  QSignalSpy changes(&center, &ToastCenter::currentChanged);
  center.show("Copied", std::nullopt);
  center.dismiss();
  EXPECT_FALSE(center.current());
  EXPECT_EQ(center.change(), ToastCenter::Change::dismissed);
  // "Copied" was shown at 0 ms and its timer is due at 2800 ms. "Saved" appears at 2000 ms, so the
  // next 800 ms reach the old timer but not the new one.
  timers.advance(2000ms);
  center.show("Saved", std::nullopt);
  timers.advance(800ms);  // the dismissed toast's timer is due now
  ASSERT_TRUE(center.current());
  EXPECT_EQ(center.current()->text, "Saved");
  // show, dismiss, show: a dismiss with nothing showing notifies nobody.
  center.dismiss();
  center.dismiss();
  // The stale timer must not notify either: the four are two shows and the two dismissals that
  // removed something.
  EXPECT_EQ(changes.count(), 4);
}

TEST(ToastCenter, SpeaksEveryToast) {
  ManualTimers timers;
  // Declared before the center, whose callback writes into it by reference.
  std::vector<std::string> spoken;
  ToastCenter center(timers.after(), [&](const std::string& text) { spoken.push_back(text); });
  center.show("Preparing…", std::nullopt);
  // Replaces the first toast straight away. Both texts are still spoken, in order, whether the
  // kind was guessed or given.
  center.show("Done", Kind::success);
  EXPECT_EQ(spoken, (std::vector<std::string>{"Preparing…", "Done"}));
}

TEST(ToastCenter, TheSheetCountNeverGoesBelowZeroAndNotifiesOnlyOnChange) {
  // These timers drop every job: sheet counting needs no clock.
  ToastCenter center([](auto, auto) {});
  QSignalSpy changes(&center, &ToastCenter::sheetsOpenChanged);
  center.sheetClosed();
  EXPECT_EQ(center.sheetsOpen(), 0);
  center.sheetOpened();
  center.sheetOpened();
  // Already 2, so nothing is notified.
  center.setSheetsOpen(2);
  center.sheetClosed();
  center.sheetClosed();
  center.sheetClosed();
  EXPECT_EQ(center.sheetsOpen(), 0);
  // Two opens and two closes changed the count. The close at zero before them, the one after them
  // and the set to the same value did not.
  EXPECT_EQ(changes.count(), 4);
}

}  // namespace
}  // namespace brisel::app::test
