// The add-funds amount stage over fixed wallets and set quote answers: one request after the pause
// for a burst of typing, no request for an amount that does not fit, the share chips, the one-step
// Relay quote and the roads through Hyperliquid's bridge, and a failed quote's sentence.

#include "app/funding/FundingFixture.h"

#include <gtest/gtest.h>

#include "app/funding/FundQuote.h"

#include <chrono>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::Relay::Quote;

// `fee` is the whole charge and `setup` the part of it for a new Hyperliquid account: relay(1.25,
// 1.20, ...) is shown below as a transfer fee of $0.05 and a setup of $1.20. The 30 s default
// reads as "In under a minute".
Quote relay(double fee, double setup, std::string out, std::int64_t seconds = 30) {
  Quote q;
  q.feeUSD = fee;
  q.setupUSD = setup;
  q.amountOut = std::move(out);
  q.seconds = seconds;
  return q;
}

// Nothing here waits for real pauses: the pause after typing is a wakeup the test fires, and
// answers come back as jobs that run when `main` is drained. A test that checks a quote without
// settle() first sees the state before the request.
class FundAmount : public FundingTest {
 protected:
  // A sheet for the goal on the amount stage of the holding `symbol` on `chain`.
  std::unique_ptr<FundSheetState> amountStage(const FundGoal& goal, const Chain& chain,
                                              const std::string& symbol) {
    // sheet() takes no goal, so the goal has to be on the model before the sheet is made.
    model->setFundGoal(goal);
    auto state = sheet();
    for (const auto& h : state->sourceHoldings()) {
      if (h.chain.id == chain.id && h.symbol == symbol) {
        state->pick(h);
        return state;
      }
    }
    // ADD_FAILURE marks the test failed but does not stop it. The sheet is returned with nothing
    // picked, so the caller still has an object to use and does not crash on a null pointer.
    ADD_FAILURE() << "no source " << symbol << " on " << chain.id;
    return state;
  }
  // Fires the pause and waits for the quote run to end.
  void settle(FundSheetState& state) {
    // Runs wakeups until none is left, including those a job adds while it runs.
    while (wakeups.runNext()) {}
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    main.drain();
    // waitForJob gives a quote answered elsewhere up to 50 ms to post its job, and drain runs it
    // on this thread. The 10 s deadline turns an answer that never comes into a failure instead of
    // a hang.
    while (state.quoting() && std::chrono::steady_clock::now() < until) {
      main.waitForJob(std::chrono::milliseconds(50));
      main.drain();
    }
    // In a helper, ASSERT leaves only the helper: the calling test goes on after a timeout.
    ASSERT_FALSE(state.quoting());
  }
  // Joins each line as "key=value", so one list comparison covers the texts, their order and any
  // extra line.
  QStringList detailKeys(const FundSheetState& state) {
    QStringList out;
    for (const auto& line : state.details())
      out << line.toMap()["key"].toString() + "=" + line.toMap()["value"].toString();
    return out;
  }
};

TEST_F(FundAmount, ABurstOfTypingAsksOnceAfterThePause) {
  // Amounts held are in base units: with USDC's 6 decimals, 500'000'000 is 500 USDC.
  hold(first, Chain::base(), "USDC", 500'000'000);
  load();
  routes->oneStep = relay(0.30, 0, "122.7", 61);
  auto state = amountStage(FundGoal::token("arbitrum", "USDC"), Chain::base(), "USDC");
  EXPECT_EQ(state->moveTitle(), "Move to " + QString::fromStdString(Chain::arbitrum().name));
  EXPECT_EQ(state->moveSubtitle(), "From USDC on " + QString::fromStdString(Chain::base().name));
  EXPECT_EQ(state->amountLabel(), "Amount (USDC)");
  EXPECT_EQ(state->availableText(), "500 available");
  EXPECT_EQ(state->youGet(), "\u2014");
  EXPECT_FALSE(state->canReview());

  // No wakeup runs between the two edits, so the second has to replace the first one's pause. The
  // single request carries the last text: 123 with 6 decimals is 123'000'000.
  state->setAmount("12");
  state->setAmount("123");
  settle(*state);
  const auto asks = routes->requests();
  // ASSERT and not EXPECT, because asks[0] is read next.
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].amount, 123'000'000u);
  EXPECT_EQ(asks[0].from, "base");
  EXPECT_EQ(asks[0].to, "arbitrum");
  EXPECT_EQ(asks[0].user, first.evmAddress);
  EXPECT_EQ(state->youGet(), "122.7 USDC");
  EXPECT_EQ(detailKeys(*state), (QStringList{"Fee=$0.30", "Arrives=In about 1 min", "Route=Relay"}));
  EXPECT_TRUE(state->canReview());
  EXPECT_EQ(routes->gasReads, 0);  // not the Hyperliquid goal

  // Over the balance: the note, no request, no Review; a new edit clears the last quote at once.
  state->setAmount("600");
  EXPECT_EQ(state->youGet(), "\u2014");
  EXPECT_EQ(state->balanceNote(), "Only 500 USDC available.");
  settle(*state);
  // The asks are not cleared in this test, so a count that stays at 1 here and below means that
  // the edit before it sent nothing.
  EXPECT_EQ(routes->requests().size(), 1u);
  EXPECT_FALSE(state->canReview());
  // More decimals than the token has: no request and no error.
  state->setAmount("1.1234567");
  settle(*state);
  EXPECT_EQ(routes->requests().size(), 1u);
  EXPECT_EQ(state->errorText(), "");
  // Leaving the stage drops a pending request.
  state->setAmount("5");
  // back() comes before the pause is fired. If the job were still waiting, settle() would run it
  // and the count would go to 2.
  state->back();
  settle(*state);
  EXPECT_EQ(routes->requests().size(), 1u);
}

TEST_F(FundAmount, TheShareChipsFillTheirText) {
  hold(first, Chain::base(), std::nullopt, 1'000'000'000'000'000'000);  // 1 ETH
  hold(first, Chain::base(), "USDC", 40'000'000);
  load();
  auto eth = amountStage(FundGoal::hyperliquid, Chain::base(), "ETH");
  // On the coin the last chip leaves a part behind: 0.97 of 1 ETH. It is also not marked as
  // selected afterwards, unlike the share chips, whose text is exactly 0.25 or 0.5 of the balance.
  eth->chip(2);
  EXPECT_EQ(eth->amount(), "0.97");
  EXPECT_FALSE(eth->chips()[2].toMap()["selected"].toBool());
  eth->chip(0);
  EXPECT_EQ(eth->amount(), "0.25");
  EXPECT_TRUE(eth->chips()[0].toMap()["selected"].toBool());
  eth->chip(1);
  EXPECT_EQ(eth->amount(), "0.5");

  auto usdc = amountStage(FundGoal::hyperliquid, Chain::base(), "USDC");
  // A token is filled in whole, 40 of 40, and then the chip does count as selected.
  usdc->chip(2);
  EXPECT_EQ(usdc->amount(), "40");
  EXPECT_TRUE(usdc->chips()[2].toMap()["selected"].toBool());
}

TEST_F(FundAmount, PricesTheRoadsIntoHyperliquid) {
  hold(first, Chain::arbitrum(), "USDC", 100'000'000);
  hold(first, Chain::base(), "USDC", 100'000'000);
  load();
  routes->legs = true;
  struct Case {
    const char* name;
    const Chain& chain;
    const char* typed;
    // Holds a quote or, as a std::string, the sentence of a failure. An empty `leg` is used where
    // no second request is expected.
    FakeFundRoutes::Answer oneStep;
    FakeFundRoutes::Answer leg;
    // The gas at hand, then the gas needed: {5, 5} is enough and {4, 5} is not. nullopt is a read
    // that failed, which counts as no gas.
    std::optional<wallet::BridgeGas> gas;
    // 1 for the one-step quote, 2 when the first leg to Arbitrum is asked for as well.
    std::size_t requests;
    int gasReads;
    QString youGet, saved, gasNote, error;
    bool review;
  };
  const QString note = FundQuote::gasNote;
  // The bridge itself costs $0.01. Direct: 1.25 - 0.01 saves 1.24 and all 10 USDC arrive. Via
  // Arbitrum: the leg's 0.05 and the bridge's 0.01 make 0.06, and 1.30 - 0.06 is 1.24 again. A leg
  // that delivers 5.04 is asked for but then dropped, so the one-step 8.6 stays. Without a setup
  // charge the leg is not asked for at all, although the gas is still read.
  const Case cases[] = {
      {"direct bridge",
       Chain::arbitrum(),
       "10",
       relay(1.25, 1.20, "8.7"),
       {},
       wallet::BridgeGas{5, 5},
       1,
       1,
       "10 USDC",
       "Saves $1.24 against the one-step route: no new-account charge",
       "",
       "",
       true},
      {"4.99 on Arbitrum",
       Chain::arbitrum(),
       "4.99",
       relay(1.25, 1.20, "3.7"),
       {},
       wallet::BridgeGas{5, 5},
       1,
       1,
       "3.7 USDC",
       "",
       "",
       "",
       true},
      {"Relay fails, bridge stays",
       Chain::arbitrum(),
       "10",
       std::string("No route right now."),
       {},
       wallet::BridgeGas{5, 5},
       1,
       1,
       "10 USDC",
       "",
       "",
       "",
       true},
      {"no gas",
       Chain::arbitrum(),
       "10",
       relay(1.25, 1.20, "8.7"),
       {},
       wallet::BridgeGas{4, 5},
       1,
       1,
       "8.7 USDC",
       "",
       note,
       "",
       true},
      {"gas read fails",
       Chain::arbitrum(),
       "10",
       relay(1.25, 1.20, "8.7"),
       {},
       std::nullopt,
       1,
       1,
       "8.7 USDC",
       "",
       note,
       "",
       true},
      {"via Arbitrum", Chain::base(), "10", relay(1.30, 1.20, "8.6"), relay(0.05, 0, "9.9"),
       wallet::BridgeGas{5, 5}, 2, 1, "9.9 USDC",
       "Saves $1.24 against the one-step route: no new-account charge", "", "", true},
      {"first leg 5.04", Chain::base(), "10", relay(1.30, 1.20, "8.6"), relay(0.05, 0, "5.04"),
       wallet::BridgeGas{5, 5}, 2, 1, "8.6 USDC", "", "", "", true},
      {"no setup charge", Chain::base(), "10", relay(0.30, 0, "9.7"), relay(0.05, 0, "9.9"),
       wallet::BridgeGas{5, 5}, 1, 1, "9.7 USDC", "", "", "", true},
      {"both fail",
       Chain::base(),
       "10",
       std::string("Relay doesn't cover this network."),
       {},
       wallet::BridgeGas{5, 5},
       1,
       1,
       "\u2014",
       "",
       "",
       "Relay doesn't cover this network.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The routes are shared by all cases, so what the last one recorded is cleared before the new
    // sheet can ask for anything.
    routes->asks.clear();
    routes->gasReads = 0;
    routes->oneStep = c.oneStep;
    routes->leg = c.leg;
    routes->gas = c.gas;
    auto state = amountStage(FundGoal::hyperliquid, c.chain, "USDC");
    int failures = 0;
    QObject::connect(state.get(), &FundSheetState::failed, [&failures] { ++failures; });
    state->setAmount(c.typed);
    settle(*state);
    EXPECT_EQ(routes->requests().size(), c.requests);
    EXPECT_EQ(routes->gasReads, c.gasReads);
    EXPECT_EQ(state->youGet(), c.youGet);
    EXPECT_EQ(state->savedText(), c.saved);
    EXPECT_EQ(state->gasNote(), c.gasNote);
    EXPECT_EQ(state->errorText(), c.error);
    EXPECT_EQ(state->canReview(), c.review);
    // `failed` is sent once whenever the one-step quote fails, even where the bridge takes over
    // and errorText stays empty, as in "Relay fails, bridge stays".
    EXPECT_EQ(failures, std::holds_alternative<std::string>(c.oneStep) ? 1 : 0);
    // The second request is the leg: it ends on Arbitrum instead of Hyperliquid and moves the
    // whole typed amount, 10 USDC.
    if (c.requests == 2) {
      const auto leg = routes->requests()[1];
      EXPECT_EQ(leg.to, "arbitrum");
      EXPECT_EQ(leg.amount, 10'000'000u);
    }
  }
}

TEST_F(FundAmount, TheGasCheckIsOnlyForAUsdcSourceOnAnEvmNetwork) {
  hold(first, Chain::base(), std::nullopt, 1'000'000'000'000'000'000);
  load();
  // The goal is Hyperliquid, but the source is ETH, which the bridge road does not take. Only the
  // one-step quote is asked for, and its 1.25 is split into 1.20 for the setup and 0.05 for the
  // transfer.
  routes->oneStep = relay(1.25, 1.20, "2900");
  auto state = amountStage(FundGoal::hyperliquid, Chain::base(), "ETH");
  state->setAmount("0.5");
  settle(*state);
  EXPECT_EQ(routes->gasReads, 0);
  EXPECT_EQ(routes->requests().size(), 1u);
  EXPECT_EQ(routes->requests()[0].to, "hyperliquid");
  EXPECT_EQ(detailKeys(*state),
            (QStringList{"Transfer fee=$0.05", "Hyperliquid account setup=$1.20, first deposit only",
                         "Arrives=In under a minute", "Route=Relay"}));
}

}  // namespace
}  // namespace brisel::app::test
