// A finished trade on the spot screen: shown once, never when it is 30 s old or finished before the
// screen was shown, held back while a review is open, replaced by a newer one, hidden 3.2 s later;
// and the result view's sequence: the coin sound, the ring, the check and the ten-step count-up.

#include "SpotFixture.h"

#include "app/spot/SolanaSwapState.h"
#include "app/spot/SpotDoneSequence.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace brisel::app {
namespace {

using brisel::test::spotToken;
using nlohmann::json;

constexpr const char* kOwner = "Owner1111111111111111111111111111111111111";

// Trades are handed to the model directly through finish(), so no swap is sent. The tests steer
// two clocks: now, which dates trades, and wakeups, which runs delayed jobs.
class Finished : public spot_test::SpotTest {
 protected:
  void SetUp() override {
    wallets = {wallet(kOwner)};
    {
      std::lock_guard guard(fake.lock);
      fake.verified =
          json::array({spotToken("Jup1", "JUP", 0.9, 5e6, 900), spotToken("Ray1", "RAY", 2, 3e6, 800)});
    }
    loadVerified();
    // The verified list is loaded before this point, so choose() and the selection have rows for
    // Jup1 and Ray1 from the start.
    screen = std::make_unique<SolanaSwapState>(
        false, SolanaSwapState::Services{.main = main,
                                         .wakeups = wakeups,
                                         .tokens = tokens,
                                         .holdings = *model,
                                         .toasts = toasts,
                                         .now = [this] { return now; },
                                         .locale = [] { return std::string("en_US"); }});
  }
  // Reports a trade dated agoSeconds before now. Its random id lets shownId() tell two trades of
  // the same mint apart.
  SolanaHoldings::Done finish(const std::string& mint, double agoSeconds = 0) {
    SolanaHoldings::Done d{platform::Uuid::random(), mint, "X", 5, "X", false, "", now};
    d.date.secondsSinceReferenceDate -= agoSeconds;
    model->finished(std::nullopt, d);
    return d;
  }
  // Moves both clocks by the same span. The date goes first, so a job that runs inside advance()
  // already reads the date at the end of the span.
  void pass(double seconds) {
    now.secondsSinceReferenceDate += seconds;
    wakeups.advance(seconds);
  }
  std::string shownId() const { return screen->done() ? screen->done()->id.uuidString() : ""; }

  // Declared before screen, which keeps a reference to it and so must be destroyed first. It is
  // built before SetUp() runs; that works for wallets because the service reads the list through
  // this whenever it is asked.
  std::unique_ptr<SolanaHoldings> model = holdings();
  std::unique_ptr<SolanaSwapState> screen;
};

// At 5 s old the trade is well within the 30 s limit, so only its finishing before the screen was
// shown keeps it away. The review is opened and closed because closing one is the moment a held
// trade would appear.
TEST_F(Finished, ATradeFromBeforeTheScreenIsNeverShown) {
  finish("Ray1", 5);
  screen->setActive(true);
  EXPECT_FALSE(screen->done());
  screen->setReviewing(true);
  screen->setReviewing(false);
  EXPECT_FALSE(screen->done());
}

TEST_F(Finished, AReviewHoldsItBackUntilItClosesWithin30Seconds) {
  screen->setActive(true);
  screen->choose("Jup1");
  screen->setReviewing(true);
  const auto d = finish("Ray1");
  EXPECT_FALSE(screen->done());
  pass(10);
  screen->setReviewing(false);
  EXPECT_EQ(shownId(), d.id.uuidString());
  EXPECT_EQ(screen->sel()->id, "Ray1") << "the traded token is selected";
  // The 3.2 s run from the moment of showing, not from the trade: it was already 10 s old when it
  // appeared, is still there 3.1 s later and gone at 3.3 s.
  pass(3.1);
  EXPECT_TRUE(screen->done());
  pass(0.2);
  EXPECT_FALSE(screen->done());
  // The trade is now 13.3 s old, still under 30 s, so age can't explain why it stays hidden.
  screen->setReviewing(true);
  screen->setReviewing(false);
  EXPECT_FALSE(screen->done()) << "a trade is shown once";

  screen->setReviewing(true);
  finish("Jup1");
  pass(31);
  screen->setReviewing(false);
  EXPECT_FALSE(screen->done()) << "31 s old";
  // A trade that is too old to show doesn't move the selection to its token either.
  EXPECT_EQ(screen->sel()->id, "Ray1");
}

TEST_F(Finished, ANewerTradeReplacesTheShownOneWithItsOwnTime) {
  screen->setActive(true);
  finish("Ray1");
  pass(1);
  const auto second = finish("Jup1");
  EXPECT_EQ(shownId(), second.id.uuidString());
  // This is 4.1 s after the first trade, whose own hiding time was 3.2 s. The second came at 1 s
  // and lasts until 4.2 s, so the first one's timer must not hide it.
  pass(3.1);
  EXPECT_TRUE(screen->done());
  pass(0.15);
  EXPECT_FALSE(screen->done());
}

TEST_F(Finished, ATokenWithoutARowIsShownAndTheSelectionStays) {
  screen->setActive(true);
  screen->choose("Jup1");
  // This mint is in neither the verified list nor the holdings, so the shown symbol can come only
  // from the trade record itself.
  finish("Nowhere1");
  EXPECT_TRUE(screen->done());
  EXPECT_EQ(screen->sel()->id, "Jup1");
  EXPECT_EQ(screen->doneMap().value("gotSymbol").toString(), "X");
  screen->setActive(false);
  EXPECT_FALSE(screen->done()) << "leaving the screen discards it";
}

TEST(SpotDoneSequence, CountsUpInTenStepsAfterTheRingAndTheCheck) {
  spot_test::SpotWakeups wakeups;
  SpotDoneSequence s(wakeups);
  QSignalSpy chimes(&s, &SpotDoneSequence::chime);
  // The amount and symbol go in before the id, so the count-up has its target when the sequence
  // starts.
  s.setGot(1500);
  s.setGotSymbol("ABC");
  s.setDoneId("one");
  EXPECT_EQ(chimes.count(), 1);
  EXPECT_TRUE(s.ring());
  EXPECT_FALSE(s.check());
  EXPECT_EQ(s.amountText(), "+0 ABC");
  wakeups.advance(0.3);
  EXPECT_TRUE(s.check());
  std::vector<double> seen;
  for (int i = 0; i < 10; ++i) {
    wakeups.advance(SpotDoneSequence::stepDelay);
    seen.push_back(s.shown());
  }
  // Each step adds a tenth of the amount: 1500 / 10 = 150, and the tenth lands on 1500 exactly.
  EXPECT_EQ(seen, (std::vector<double>{150, 300, 450, 600, 750, 900, 1050, 1200, 1350, 1500}));
  EXPECT_EQ(s.amountText(), "+1,500 ABC");
  EXPECT_EQ(s.label(), "Bought. Plus 1,500 ABC");
  EXPECT_EQ(wakeups.scheduled(), 0u);
  // The label follows the properties at once, with no new id and no wakeup.
  s.setSell(true);
  s.setGot(25);
  s.setGotSymbol("USDC");
  EXPECT_EQ(s.label(), "Sold. Plus 25 USDC");
}

TEST(SpotDoneSequence, ReduceMotionAndStopShowTheFinalValuesAtOnce) {
  spot_test::SpotWakeups wakeups;
  SpotDoneSequence s(wakeups);
  QSignalSpy chimes(&s, &SpotDoneSequence::chime);
  s.setReduceMotion(true);
  s.setGot(0);
  s.setGotSymbol("ABC");
  s.setDoneId("one");
  EXPECT_EQ(chimes.count(), 1) << "the sound plays with reduce motion too";
  EXPECT_TRUE(s.ring());
  EXPECT_TRUE(s.check());
  EXPECT_EQ(s.amountText(), "+0 ABC");
  EXPECT_EQ(wakeups.scheduled(), 0u);

  s.setReduceMotion(false);
  s.setGot(40);
  s.setDoneId("two");
  // Reaches the check at 0.3 s and then two steps of the count-up: 2 * 40 / 10 = 8.
  wakeups.advance(0.3 + 0.045 * 2);
  EXPECT_EQ(s.shown(), 8);
  // Stopping halfway jumps to the full amount and leaves no job behind.
  s.stop();
  EXPECT_EQ(s.shown(), 40);
  EXPECT_EQ(wakeups.scheduled(), 0u);
}

}  // namespace
}  // namespace brisel::app
