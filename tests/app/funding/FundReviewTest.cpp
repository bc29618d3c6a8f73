// The funding review: the approvals of a Relay move, of a road through Hyperliquid's bridge and of
// the finishing transfer (lines, checks, steps and times), the activity rows after them, the typed
// amount kept as typed in a comma locale; then the sheet's Review through the approval host: the
// sheet closes, the approved move runs once with the snapshot of the press, its row is written and
// the balances are read again 4 s later; a declined one leaves nothing, and one still confirming
// leaves a pending row with its hash.

#include "app/funding/FundingFixture.h"

#include <gtest/gtest.h>

#include "app/funding/FundReview.h"
#include "app/wallets/ApprovalReview.h"
#include "wallet/WalletError.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::HyperliquidRoute;
using wallet::Relay::Quote;

using Lines = std::vector<std::vector<std::string>>;

// One and the same call each time: the tests count the calls in a step and do not look at what is
// in them.
wallet::ContractCall call() {
  return {wallet::EVMAddress(wallet::EVMAddress::Bytes20{}), {1}, 0, "Move funds with Relay"};
}

// Leaves the setup charge at its default; a test that needs one sets setupUSD on the result.
Quote relay(double fee, std::string out, std::int64_t seconds, std::vector<wallet::Relay::Step> steps) {
  Quote q;
  q.feeUSD = fee;
  q.amountOut = std::move(out);
  q.seconds = seconds;
  q.steps = std::move(steps);
  return q;
}

// Builds what Review keeps at the press: a new wallet id, the text exactly as typed, a holding of
// 100 tokens at 6 decimals, and the goal. The holding's own wallet "W" is not the snapshot's id,
// so a row shows which of the two it was given.
FundReview::Snapshot snap(const std::string& typed, const Chain& chain, const std::string& symbol,
                          FundGoal goal) {
  return {platform::Uuid::random(), typed, Holding::of("W", chain, symbol, symbol, 100'000'000, 6), goal};
}

// Sets the numbers locale for one test.
class Locale {
 public:
  // getenv gives null when the variable is not set, which is kept as empty text. The value is
  // copied before setenv runs, since setenv may overwrite the memory that getenv pointed to.
  explicit Locale(const char* value) : old_(std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "") {
    setenv("LC_ALL", value, 1);
  }
  // A variable that was not set comes back as an empty one, which counts as not set when a locale
  // is chosen.
  ~Locale() { setenv("LC_ALL", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(FundReview, TheRelayApprovalNamesTheMove) {
  const auto s = snap("12", Chain::base(), "USDC", FundGoal::token("arbitrum", "USDC"));
  struct Case {
    std::vector<wallet::Relay::Step> steps;
    std::int64_t seconds;
    const char* arrives;
    const char* stepsText;
  };
  // The steps text counts transactions, not steps: one EVM step with two calls is 2, and the last
  // case is 1 + 2 + 1 for the Solana step, 4 in all. The time changes between 60 and 61 s, and 125
  // s is written as 2 minutes.
  const Case cases[] = {
      {{wallet::Relay::EvmStep{8453, {call()}}}, 45, "Under a minute", "One transaction"},
      {{wallet::Relay::EvmStep{8453, {call()}}}, 60, "Under a minute", "One transaction"},
      {{wallet::Relay::EvmStep{8453, {call(), call()}}},
       61,
       "About 1 min",
       "2 transactions, one approval with your wallet password each"},
      {{wallet::Relay::EvmStep{8453, {call()}}, wallet::Relay::EvmStep{42161, {call(), call()}},
        wallet::Relay::SolanaStep{}},
       125,
       "About 2 min",
       "4 transactions, one approval with your wallet password each"},
  };
  for (const auto& c : cases) {
    // The function that would do the move is only handed over here. This test never calls it and
    // checks at the end that the approval holds one.
    const auto approval = FundReview::relay(s, relay(0.3, "11.9", c.seconds, c.steps), [] { return "0x1"; });
    EXPECT_EQ(approval.kind, "Move funds");
    // "From" and the title use the typed text, while "To" uses the quote's output and says
    // "about", because that amount is an estimate.
    EXPECT_EQ(approval.title, "12 USDC to " + Chain::arbitrum().name);
    EXPECT_EQ(approval.lines, (Lines{{"From", "12 USDC on " + Chain::base().name},
                                     {"To", "about 11.9 USDC on " + Chain::arbitrum().name},
                                     {"Fee", "$0.30"},
                                     {"Arrives", c.arrives},
                                     {"Steps", c.stepsText},
                                     {"Route", "Relay"}}));
    EXPECT_EQ(approval.checks, (std::vector<std::string>{"Every step is simulated before it's signed",
                                                         "Signed on this computer with your wallet's key"}));
    EXPECT_EQ(approval.success, "On its way to " + Chain::arbitrum().name);
    EXPECT_TRUE(approval.warnings.empty());
    EXPECT_FALSE(approval.receipt);
    ASSERT_TRUE(approval.perform);
  }
}

TEST(FundReview, TheHyperliquidApprovalsNameTheirRoad) {
  const auto s = snap("10", Chain::base(), "USDC", FundGoal::hyperliquid);
  // The approval takes the amount received and the fee from the route, 9.9 and 0.06, and not from
  // the quote inside it, which is empty here.
  const HyperliquidRoute via{HyperliquidRoute::Kind::viaArbitrum, Quote{}, "9.9", 0.06, 1.24};
  const HyperliquidRoute bridge{HyperliquidRoute::Kind::bridge, std::nullopt, "10", 0.01, 1.24};
  // Shared by both roads and the finishing transfer, since each of them ends with a deposit into
  // the bridge.
  const std::vector<std::string> checks{
      "Deposited into Hyperliquid's own bridge from your wallet, so it's credited to this address",
      "Signed on this computer with your wallet's key"};
  const auto a = FundReview::hyperliquid(s, via, [] { return ""; });
  EXPECT_EQ(a.title, "10 USDC to Hyperliquid");
  EXPECT_EQ(a.lines, (Lines{{"From", "10 USDC on " + Chain::base().name},
                            {"To", "about 9.9 USDC on Hyperliquid"},
                            {"Fee", "$0.06"},
                            {"Arrives", "A few minutes"},
                            {"Steps", "2 transactions, one approval with your wallet password each"},
                            {"Route", "Relay to Arbitrum, then Hyperliquid's bridge"}}));
  EXPECT_EQ(a.checks, checks);
  EXPECT_EQ(a.success, "On its way to Hyperliquid");
  // Without the leg there is a single transaction, and the time drops from minutes to about one.
  const auto b = FundReview::hyperliquid(s, bridge, [] { return ""; });
  EXPECT_EQ(b.lines[3], (std::vector<std::string>{"Arrives", "About a minute"}));
  EXPECT_EQ(b.lines[4], (std::vector<std::string>{"Steps", "One transaction"}));
  EXPECT_EQ(b.lines[5], (std::vector<std::string>{"Route", "Hyperliquid's bridge"}));

  // The USDC is already on Arbitrum here, so both sides show the same 25 without "about". The fee
  // is a fixed text, and there is no "Arrives" line.
  const auto f = FundReview::finish("25", [] { return ""; });
  EXPECT_EQ(f.kind, "Move funds");
  EXPECT_EQ(f.title, "25 USDC to Hyperliquid");
  EXPECT_EQ(f.lines, (Lines{{"From", "25 USDC on Arbitrum"},
                            {"To", "25 USDC on Hyperliquid"},
                            {"Fee", "About $0.01 of ETH gas"},
                            {"Steps", "One transaction"},
                            {"Route", "Hyperliquid's bridge"}}));
  EXPECT_EQ(f.checks, checks);
  EXPECT_EQ(f.success, "On its way to Hyperliquid");
}

TEST(FundReview, ActivityRowsAndTheTypedTextInACommaLocale) {
  // Has to be a named object: a temporary would put the old locale back at the end of this line.
  const Locale german("de_DE.UTF-8");
  // The .9 shows that the id takes whole seconds cut off and not rounded: 1800000123.
  const platform::Date now = platform::Date::fromUnix(1'800'000'123.9);
  const auto s = snap("1,5", Chain::base(), "USDC", FundGoal::token("arbitrum", "USDC"));
  // The comma is read as the decimal mark, so "1,5" gives 1'500'000 base units, while the title
  // and the row keep the comma.
  EXPECT_EQ(FundReview::baseUnits(s.source, s.amountText), wallet::UInt128(1'500'000));
  EXPECT_EQ(FundReview::relay(s, relay(0.3, "1.4", 30, {}), {}).title,
            "1,5 USDC to " + Chain::arbitrum().name);

  // Called without a status, hash or link, which makes a confirmed row with neither of the last
  // two.
  const auto row = FundReview::moved(s, std::nullopt, now);
  EXPECT_EQ(row.id, "move-1800000123-base-USDC");
  EXPECT_EQ(row.kind, ActivityItem::Kind::deposit);
  EXPECT_EQ(row.chainID, "base");
  EXPECT_EQ(row.walletID, s.walletID.uuidString());
  EXPECT_EQ(row.what, "Moved 1,5 USDC to " + Chain::arbitrum().name);
  EXPECT_EQ(row.detail, "Relay");
  // Negative, because the amount leaves the source network, even though the row's kind is deposit.
  EXPECT_EQ(row.amount, -1.5);
  EXPECT_EQ(row.symbol, "USDC");
  EXPECT_EQ(row.status, "Confirmed");
  EXPECT_FALSE(row.tx);
  EXPECT_FALSE(row.link);

  // With a route the detail names the road instead of "Relay". The id is built the same way, from
  // the time, the source network and the symbol.
  const HyperliquidRoute via{HyperliquidRoute::Kind::viaArbitrum, Quote{}, "1.4", 0.06, 1.24};
  const auto hl = FundReview::moved(snap("1,5", Chain::base(), "USDC", FundGoal::hyperliquid), via, now,
                                    "Pending", "0xabc", "https://basescan.org/tx/0xabc");
  EXPECT_EQ(hl.id, "move-1800000123-base-USDC");
  EXPECT_EQ(hl.what, "Moved 1,5 USDC to Hyperliquid");
  EXPECT_EQ(hl.detail, "Relay to Arbitrum, then Hyperliquid's bridge");
  EXPECT_EQ(hl.status, "Pending");
  EXPECT_EQ(hl.tx, "0xabc");

  // The finishing transfer starts on Arbitrum, so the row belongs there, wherever the USDC was
  // first sent from.
  const auto done = FundReview::finished(s.walletID, "25", now);
  EXPECT_EQ(done.id, "move-1800000123-arbitrum-USDC");
  EXPECT_EQ(done.chainID, "arbitrum");
  EXPECT_EQ(done.what, "Moved 25 USDC to Hyperliquid");
  EXPECT_EQ(done.detail, "Hyperliquid's bridge");
  EXPECT_EQ(done.amount, -25);
  // This amount is written with a point, and it has to be read as 24.5 in a comma locale too.
  EXPECT_EQ(FundReview::finished(s.walletID, "24.5", now).amount, -24.5);
}

TEST(FundReview, BaseUnitsUseTheSourceTokensDecimals) {
  // 6 decimals make 12.5 into 12'500'000. Text that does not fit them or is no number gives
  // nullopt, with no rounding and no zero in its place.
  const auto usdc = Holding::of("W", Chain::base(), "USDC", "USDC", 1, 6);
  EXPECT_EQ(FundReview::baseUnits(usdc, "12.5"), wallet::UInt128(12'500'000));
  EXPECT_EQ(FundReview::baseUnits(usdc, "1.1234567"), std::nullopt);  // more decimals than USDC has
  EXPECT_EQ(FundReview::baseUnits(usdc, "abc"), std::nullopt);
  // A symbol the chain does not list counts 6 decimals.
  const auto odd = Holding::of("W", Chain::base(), "ODD", "Odd", 1, 6);
  EXPECT_EQ(FundReview::baseUnits(odd, "2"), wallet::UInt128(2'000'000));
}

// The helpers follow the order of a real move: priced() brings a sheet to a finished quote,
// reviewed() presses Review and opens the approval, and approve() confirms it and waits for its
// end. Jobs run only when a helper or the test drains `main`, so the state between two steps can
// be checked.
class FundMoves : public FundingTest {
 protected:
  std::unique_ptr<FundSheetState> priced(const FundGoal& goal, const Chain& chain, const std::string& symbol,
                                         const std::string& amount) {
    model->setFundGoal(goal);
    auto state = sheet();
    for (const auto& h : state->sourceHoldings()) {
      if (h.chain.id == chain.id && h.symbol == symbol) state->pick(h);
    }
    state->setAmount(QString::fromStdString(amount));
    // Fires the pause after typing by hand; only then is there a quote to wait for.
    while (wakeups.runNext()) {}
    settle([&] { return !state->quoting(); });
    return state;
  }
  // Waits for any condition, up to 10 s. Besides the jobs of `main` it runs Qt's own events, since
  // the review is a Qt object and may have some queued.
  void settle(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    main.drain();
    while (!done() && std::chrono::steady_clock::now() < until) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
      QCoreApplication::processEvents();
    }
    // Ends only this helper on a timeout, so the test goes on and its own checks fail after it.
    ASSERT_TRUE(done());
  }
  // Presses Review, lets the host hand the approval over, and gives the review.
  std::unique_ptr<ApprovalReview> reviewed(FundSheetState& state) {
    // The goal is checked right after the press, before any job has run, so the sheet must close
    // within review() itself.
    state.review();
    EXPECT_EQ(model->fundGoal(), std::nullopt);  // the sheet closes first
    funding.approvals()->finishWait();
    main.drain();
    EXPECT_TRUE(model->hasApproval());
    auto review = std::make_unique<ApprovalReview>();
    review->setApp(model.get());
    review->scan();
    return review;
  }
  // Ends in one of three ways: the approval is gone after a success, the review shows a failure,
  // or the move is still confirming. In the last case the approval stays open until close(), so
  // waiting for it to go away would time out.
  void approve(ApprovalReview& review) {
    ASSERT_TRUE(review.canApprove());
    review.approve();
    settle([&] {
      return !model->hasApproval() || !review.failure().isEmpty() || review.outcome() == "pending";
    });
    // Runs what the last step may still have posted, so that the rows are complete when a test
    // reads them.
    main.drain();
  }
  std::vector<ActivityItem> rows() const { return ledger.items(); }
};

TEST_F(FundMoves, AnApprovedRelayMoveRunsOnceAndIsRecorded) {
  hold(first, Chain::base(), "USDC", 500'000'000);
  load();
  routes->oneStep = relay(0.30, "122.7", 61, {wallet::Relay::EvmStep{8453, {call()}}});
  auto state = priced(FundGoal::token("arbitrum", "USDC"), Chain::base(), "USDC", "123");
  ASSERT_TRUE(state->canReview());
  auto review = reviewed(*state);
  EXPECT_EQ(model->approval()->title, "123 USDC to " + Chain::arbitrum().name);
  // The move is prepared once, already at the press and before anyone approves it.
  EXPECT_EQ(routes->prepared, 1);
  // Later edits of the sheet never reach the approval.
  state->setAmount("7");
  // The sheet is destroyed before the approval runs, so the move must not use anything that
  // belongs to it.
  state.reset();
  EXPECT_TRUE(routes->movesSeen().empty());  // nothing moves before the approval
  approve(*review);
  // The 122.7 is the output of the quote from the press: the move runs with that quote and is not
  // priced again. One entry means that it ran once.
  EXPECT_EQ(routes->movesSeen(), std::vector<std::string>{"relay 122.7 " + first.id.uuidString()});
  const auto all = rows();
  ASSERT_EQ(all.size(), 1u);
  // The fixture's clock stands at 1800000000, which makes the id predictable.
  EXPECT_EQ(all[0].id, "move-1800000000-base-USDC");
  EXPECT_EQ(all[0].what, "Moved 123 USDC to " + Chain::arbitrum().name);
  EXPECT_EQ(all[0].status, "Confirmed");
  EXPECT_EQ(all[0].amount, -123);
  // The balances are read again 4 s later.
  hold(first, Chain::base(), "USDC", 377'000'000);
  // The one wakeup left is the one for the balances; firing it by hand stands for the 4 s.
  ASSERT_EQ(wakeups.pending(), 1u);
  ASSERT_TRUE(wakeups.runNext());
  settle([&] {
    for (const auto& h : wallets.holdings())
      if (h.chain.id == "base" && h.symbol == "USDC" && h.amount == 377) return true;
    return false;
  });
}

TEST_F(FundMoves, ADeclinedMoveLeavesNothing) {
  hold(first, Chain::base(), "USDC", 500'000'000);
  load();
  // No steps are needed, as this move never runs.
  routes->oneStep = relay(0.30, "122.7", 30, {});
  auto state = priced(FundGoal::token("arbitrum", "USDC"), Chain::base(), "USDC", "123");
  auto review = reviewed(*state);
  // Closing the review without approving it is what declines the move.
  review->close();
  main.drain();
  EXPECT_FALSE(model->hasApproval());
  EXPECT_TRUE(routes->movesSeen().empty());
  EXPECT_TRUE(rows().empty());
  // No wakeup either: nothing moved, so there are no balances to read again.
  EXPECT_EQ(wakeups.pending(), 0u);
}

TEST_F(FundMoves, TheHyperliquidRoadWinsAndAMoveStillConfirmingLeavesAPendingRow) {
  hold(first, Chain::arbitrum(), "USDC", 100'000'000);
  load();
  // The bridge is cheaper than Relay's 1.25 with its setup charge.
  Quote oneStep = relay(1.25, "8.75", 30, {});
  // The charge is part of the 1.25, not on top of it.
  oneStep.setupUSD = 1.20;
  routes->oneStep = oneStep;
  auto state = priced(FundGoal::hyperliquid, Chain::arbitrum(), "USDC", "10");
  // Both are there at the press, the bridge route and the Relay quote, so Review has to choose.
  // The title and the "Route" line below show that it takes the route.
  ASSERT_TRUE(state->hlRoute());
  ASSERT_TRUE(state->quote());
  // The move was sent but its result is not known yet. The error carries the hash and the link,
  // and the row takes both from it. It is set after pricing, so the quote is not affected.
  routes->failure =
      std::make_exception_ptr(wallet::WalletError::pending("0xabc", "https://arbiscan.io/tx/0xabc"));
  auto review = reviewed(*state);
  EXPECT_EQ(model->approval()->title, "10 USDC to Hyperliquid");
  EXPECT_EQ(model->approval()->lines[5], (std::vector<std::string>{"Route", "Hyperliquid's bridge"}));
  approve(*review);
  // 10 USDC in base units, through the bridge and from the wallet of the snapshot.
  EXPECT_EQ(routes->movesSeen(),
            std::vector<std::string>{"hyperliquid bridge 10000000 " + first.id.uuidString()});
  // The row is written while the review is still open, so the hash is kept even if the review is
  // never closed.
  const auto all = rows();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, "Pending");
  EXPECT_EQ(all[0].tx, "0xabc");
  EXPECT_EQ(all[0].link, "https://arbiscan.io/tx/0xabc");
  EXPECT_EQ(all[0].what, "Moved 10 USDC to Hyperliquid");
  // Closing the review books the move under its hash; no confirmed row follows the pending one.
  EXPECT_EQ(review->outcome(), "pending");
  review->close();
  main.drain();
  EXPECT_FALSE(model->hasApproval());
  // Still one row after closing: the pending one is neither doubled nor turned into a confirmed
  // one.
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].status, "Pending");
  // The balances are read again all the same, and the move is followed until it is final.
  EXPECT_EQ(wakeups.pending(), 2u);
}

TEST_F(FundMoves, TheUnfinishedDepositShowsByItsStateAndFinishesWithWhatTheCardShowed) {
  hold(first, Chain::base(), "USDC", 100'000'000);
  load();
  const auto now = funding.now();
  // Age in seconds, counted back from the fixture's clock, so the one-hour limit can be hit
  // exactly.
  const auto pendingAt = [&](double age) {
    return wallet::PendingHyperliquidDeposit{first.id, "25000000", "0", "24500000", now.adding(-age)};
  };
  struct Case {
    double age;
    std::optional<wallet::UInt128> landed;
    const char* form;
    const char* text;
  };
  // While nothing has landed, age decides: a note up to 3599 s and nothing from 3600 s on. Once an
  // amount has landed, the card shows at any age, even after 200'000 s, more than two days. Its
  // text gives the amount that landed, so the last case says 25 although the same record also
  // holds 24500000.
  const Case cases[] = {
      {3599, std::nullopt, "note", ""},
      {3600, std::nullopt, "", ""},
      {200'000, 24'500'000, "card",
       "24.5 USDC reached your wallet on Arbitrum. One more transaction sends it into Hyperliquid."},
      {10, 25'000'000, "card",
       "25 USDC reached your wallet on Arbitrum. One more transaction sends it into Hyperliquid."},
  };
  for (const auto& c : cases) {
    routes->pending = pendingAt(c.age);
    routes->landed = c.landed;
    // Set again for each case and before sheet(), because the goal is cleared at the end of the
    // loop.
    model->setFundGoal(FundGoal::hyperliquid);
    auto state = sheet();
    // Waits for the record and not for the form: in the 3600 s case the record is there but the
    // form is empty, so waiting for a form would time out.
    settle([&] { return state->unfinished().has_value(); });
    EXPECT_EQ(state->unfinishedForm(), c.form) << c.age;
    EXPECT_EQ(state->unfinishedText(), c.text) << c.age;
    model->setFundGoal(std::nullopt);
  }
  // Another goal never reads it.
  routes->moves.clear();
  model->setFundGoal(FundGoal::token("arbitrum", "USDC"));
  auto other = sheet();
  main.drain();
  EXPECT_TRUE(routes->movesSeen().empty());
  EXPECT_EQ(other->unfinishedForm(), "");
  model->setFundGoal(std::nullopt);

  // Finishing: more lands after the card showed 25; the transfer is still of 25.
  model->setFundGoal(FundGoal::hyperliquid);
  auto state = sheet();
  settle([&] { return state->unfinishedForm() == "card"; });
  // Raised only after the card is up. The title and the move below must both say 25, the amount
  // the user saw, and not the 30 that is there now.
  routes->landed = 30'000'000;
  // Cleared so that the check below sees only what finishing does.
  routes->moves.clear();
  // reviewed() cannot be used here, since it presses Review. This approval starts from the card,
  // so its steps are repeated by hand.
  state->finishUnfinished();
  funding.approvals()->finishWait();
  main.drain();
  ASSERT_TRUE(model->hasApproval());
  EXPECT_EQ(model->approval()->title, "25 USDC to Hyperliquid");
  auto review = std::make_unique<ApprovalReview>();
  review->setApp(model.get());
  review->scan();
  approve(*review);
  EXPECT_EQ(routes->movesSeen(), std::vector<std::string>{"finish 25000000 " + first.id.uuidString()});
  const auto all = rows();
  ASSERT_EQ(all.size(), 1u);
  // The row is booked on Arbitrum, where the money was waiting, although the wallet's own holding
  // in this test is on Base.
  EXPECT_EQ(all[0].id, "move-1800000000-arbitrum-USDC");
  EXPECT_EQ(all[0].what, "Moved 25 USDC to Hyperliquid");
  EXPECT_EQ(all[0].amount, -25);
  EXPECT_EQ(all[0].chainID, "arbitrum");
}

}  // namespace
}  // namespace brisel::app::test
