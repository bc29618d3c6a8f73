// The progress steps of a VESK Intents swap in each status, their details and links, the problem
// notes, and the short forms of hashes and refund addresses.

#include "app/swap/IntentsTimeline.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::IntentsStatus;
using namespace IntentsTimeline;

// Checks how a swap and its latest state become four progress steps and, when something went
// wrong, a note. swap() and state() build the two inputs: the ledger's record, here 10 USDC for
// ETH on Arbitrum, and the state read for it. Either may be absent, and the tests cover that too.
// marks() folds the steps' marks into one short string, so a whole timeline compares in one line.
// Inputs are built anew in each test, so the tests share no state.
wallet::TrackedSwap swap() {
  wallet::TrackedSwap s;
  s.depositAddress = "0x1111111111111111111111111111111111111111";
  s.from = "10 USDC";
  s.to = "about 0.0042 ETH";
  s.toPlaceName = "Arbitrum";
  s.txHash = "0xaaaaaaaaaaaaaaaaaaaaaaaa";
  return s;
}

// Only the status is filled in. Amounts, hashes and refund fields stay empty until a test sets
// them, so by default the texts for missing values show.
wallet::IntentsSwapState state(IntentsStatus status) {
  wallet::IntentsSwapState s;
  s.status = status;
  s.knownStatus = true;
  return s;
}

// One character a step, in order: "DDP." reads as two steps done, a problem at the third and the
// last not reached. The switch has no default, so a compiler that warns about unhandled
// enumerators points here when Mark gains one.
std::string marks(const std::vector<Step>& steps) {
  std::string out;
  for (const auto& step : steps) {
    switch (step.mark) {
      case Mark::done:
        out += 'D';
        break;
      case Mark::problem:
        out += 'P';
        break;
      case Mark::active:
        out += 'A';
        break;
      case Mark::pending:
        out += '.';
        break;
    }
  }
  return out;
}

TEST(IntentsTimeline, StepsOfEveryStatus) {
  struct Case {
    IntentsStatus status;
    const char* marks;
    // Zero-based. On success it stays at the last step, 3, although that step is done.
    int current;
    // Empty when the status has no problem; symbol and tint are then not compared.
    const char* problemSymbol;
    const char* problemTint;
  };
  // Refunded and failed share marks and symbol and differ only in the tint. Both put the problem
  // on the third step, the swap itself, while an incomplete deposit stops at the first.
  const Case cases[] = {
      {IntentsStatus::pendingDeposit, "A...", 0, "", ""},
      {IntentsStatus::knownDepositTx, "DA..", 1, "", ""},
      {IntentsStatus::processing, "DDA.", 2, "", ""},
      {IntentsStatus::success, "DDDD", 3, "", ""},
      {IntentsStatus::incompleteDeposit, "P...", 0, "exclamationmark.circle.fill", "amber"},
      {IntentsStatus::refunded, "DDP.", 2, "arrow.uturn.backward.circle.fill", "amber"},
      {IntentsStatus::failed, "DDP.", 2, "arrow.uturn.backward.circle.fill", "red"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status.rawValue()));
    const auto steps = IntentsTimeline::steps(swap(), state(c.status), false);
    EXPECT_EQ(marks(steps), c.marks);
    // Looks at all four steps, so a second one marked current fails as well as a missing one.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(steps[static_cast<std::size_t>(i)].current, i == c.current);
    const auto& at = steps[static_cast<std::size_t>(c.current)];
    if (std::string(c.problemSymbol).empty()) continue;
    EXPECT_EQ(at.symbol, c.problemSymbol);
    EXPECT_EQ(at.tint, c.problemTint);
  }
  // The ledger's status stands in without a state.
  EXPECT_EQ(marks(IntentsTimeline::steps(swap(), std::nullopt, false)), "A...");
  // The ledger alone must give the same "DDA." that the processing state gives in the table.
  auto processing = swap();
  processing.status = IntentsStatus::processing;
  EXPECT_EQ(marks(IntentsTimeline::steps(processing, std::nullopt, false)), "DDA.");
}

TEST(IntentsTimeline, NothingKnown) {
  const auto steps = IntentsTimeline::steps(std::nullopt, std::nullopt, false);
  EXPECT_EQ(marks(steps), "A...");
  EXPECT_EQ(steps[0].title, "Deposit sent from your wallet");
  EXPECT_EQ(steps[1].title, "Drovo sees the deposit");
  EXPECT_EQ(steps[2].title, "Solvers swap it on VESK Intents");
  // With no swap there is no place to name; a known one gives "Delivered to Arbitrum" in the next
  // test.
  EXPECT_EQ(steps[3].title, "Delivered to you");
  for (const auto& step : steps) {
    EXPECT_FALSE(step.detail);
    EXPECT_FALSE(step.link);
  }
  EXPECT_FALSE(problem(std::nullopt, std::nullopt));
  // From outside the app, the first step waits for the user's own transfer.
  const auto external = IntentsTimeline::steps(std::nullopt, std::nullopt, true);
  EXPECT_EQ(external[0].title, "You send to the deposit address");
  EXPECT_EQ(external[0].detail, "Waiting for it to arrive");
}

TEST(IntentsTimeline, DetailsAndLinks) {
  auto s = state(IntentsStatus::success);
  // The hash equals swap()'s txHash, which is why the second step says "Deposit confirmed" and
  // doesn't show it. The link goes to the first step.
  s.originTxs = {{"0xaaaaaaaaaaaaaaaaaaaaaaaa", "https://basescan.org/tx/0xaaaa"}};
  s.destinationTxs = {{"0xbbbb", "https://arbiscan.io/tx/0xbbbb"}};
  s.veskTxs = {"h1", "h2", "h3"};
  // Only the number comes from the state. The unit in "0.0042 ETH arrived" comes from the swap's
  // own text, "about 0.0042 ETH".
  s.amountOutFormatted = "0.0042";
  const auto steps = IntentsTimeline::steps(swap(), s, false);
  // The hash has 26 characters, over the limit of 18, so the first 8 and the last 6 are kept.
  EXPECT_EQ(steps[0].detail, "0xaaaaaa\u2026aaaaaa");
  EXPECT_EQ(steps[0].link, "https://basescan.org/tx/0xaaaa");
  EXPECT_EQ(steps[1].detail, "Deposit confirmed");  // the origin transaction is the app's own
  EXPECT_EQ(steps[2].detail, "3 VESK transactions");
  EXPECT_EQ(steps[3].detail, "0.0042 ETH arrived");
  EXPECT_EQ(steps[3].title, "Delivered to Arbitrum");
  EXPECT_EQ(steps[3].link, "https://arbiscan.io/tx/0xbbbb");

  // Another origin transaction is shown by its hash; one VESK transaction is singular; "Deposit
  // confirmed" waits for processing; a delivery link only once delivered; no link but a web page.
  auto seen = state(IntentsStatus::knownDepositTx);
  seen.originTxs = {{"0xcccccccccccccccccccccccc", "javascript:alert(1)"}};
  seen.veskTxs = {"h1"};
  seen.destinationTxs = {{"0xbbbb", "https://arbiscan.io/tx/0xbbbb"}};
  const auto early = IntentsTimeline::steps(swap(), seen, false);
  EXPECT_EQ(early[1].detail, "0xcccccc\u2026cccccc");
  EXPECT_EQ(early[2].detail, "1 VESK transaction");
  EXPECT_FALSE(early[0].link);
  EXPECT_FALSE(early[3].link);
  EXPECT_FALSE(early[3].detail);
  // The app's own hash again, but still before processing: neither the hash nor "Deposit
  // confirmed" applies, so there is no detail.
  seen.originTxs = {{"0xaaaaaaaaaaaaaaaaaaaaaaaa", std::nullopt}};
  EXPECT_FALSE(IntentsTimeline::steps(swap(), seen, false)[1].detail);
}

TEST(IntentsTimeline, ProblemNotes) {
  auto refunded = state(IntentsStatus::refunded);
  refunded.refundedFormatted = "9.5";
  // 22 characters, so the note shows the first 6 and the last 4. The unit after 9.5 is taken from
  // the swap's "10 USDC".
  refunded.refundTo = "0x1234567890abcdef1234";
  refunded.refundReason = "PARTIAL_DEPOSIT";
  EXPECT_EQ(problem(swap(), refunded), (Note{"arrow.uturn.backward.circle", "amber",
                                             "Refunded 9.5 USDC to 0x1234\u20261234 (less than the quoted "
                                             "amount arrived). Nothing was swapped."}));

  struct Reason {
    std::optional<std::string> code;
    std::string text;
  };
  // Two codes share one wording, a missing code drops the brackets altogether, and a code without
  // a wording of its own is put in lower case with spaces for underscores.
  const Reason reasons[] = {{std::nullopt, ""},
                            {"DEADLINE_EXCEEDED", " (the quote expired)"},
                            {"EXPIRED", " (the quote expired)"},
                            {"SOLVER_RAN_OUT_OF_TIME", " (solver ran out of time)"}};
  for (const auto& r : reasons) {
    auto s = state(IntentsStatus::refunded);
    s.refundReason = r.code;
    // Neither amount nor refund address is set, so the sentence falls back to "the deposit" and
    // "your address".
    EXPECT_EQ(problem(swap(), s)->text,
              "Refunded the deposit to your address" + r.text + ". Nothing was swapped.");
  }

  auto failed = state(IntentsStatus::failed);
  failed.refundTo = "0x123456789abc";  // 14 characters: whole
  EXPECT_EQ(problem(swap(), failed),
            (Note{"xmark.octagon", "red",
                  "The swap failed and nothing was delivered. Drovo returns deposits to 0x123456789abc; the "
                  "explorer shows where the funds are."}));

  auto partial = state(IntentsStatus::incompleteDeposit);
  partial.depositedFormatted = "4";
  EXPECT_EQ(
      problem(swap(), partial)->text,
      "Only 4 USDC arrived, less than the quote needs. Send the rest to the same address before the quote "
      "expires, or it all goes back to your address.");
  // With no swap and no deposited amount the note says "part" where the amount and unit would
  // stand; 14 characters are enough to see it.
  EXPECT_EQ(problem(std::nullopt, state(IntentsStatus::incompleteDeposit))->text.substr(0, 14),
            "Only part arri");
  for (const auto s : {IntentsStatus::pendingDeposit, IntentsStatus::knownDepositTx,
                       IntentsStatus::processing, IntentsStatus::success})
    EXPECT_FALSE(problem(swap(), state(s)));
}

TEST(IntentsTimeline, ShortForms) {
  // The limits are inclusive: a hash of 18 characters stays whole and one of 19 is cut to 8 and 6
  // around the ellipsis. Addresses stay whole up to 14 and are then cut to 6 and 4.
  EXPECT_EQ(shortHash("0x1234567890abcdef"), "0x1234567890abcdef");     // 18
  EXPECT_EQ(shortHash("0x1234567890abcdef0"), "0x123456\u2026bcdef0");  // 19
  EXPECT_EQ(shortAddress("0x123456789abc"), "0x123456789abc");          // 14
  EXPECT_EQ(shortAddress("0x123456789abcd"), "0x1234\u2026abcd");       // 15
  EXPECT_EQ(reasonText("A_B_C"), "a b c");
}

}  // namespace
}  // namespace brisel::app
