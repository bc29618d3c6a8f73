// The status sheet of one swap: its headline, lines and buttons in the states that change them, and
// what each foot button does to the tracker, the sheet and the toasts.

#include "SwapTestSupport.h"

#include "app/shell/ToastCenter.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/IntentsStatusState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::IntentsStatus;
// Has 42 characters, long enough for the sheet to shorten it.
const std::string kAddress = "0x1111111111111111111111111111111111111111";

// Routes whose ledger is a list in memory, with status requests that never answer.
class MemoryLedger final : public NoSwapRoutes {
 public:
  std::vector<wallet::TrackedSwap> swaps;
  // Counts status requests, so a test can tell a new request from one already under way.
  int asked = 0;
  std::vector<wallet::TrackedSwap> trackedSwaps() override { return swaps; }
  void removeTrackedSwap(const std::string& address) override {
    std::erase_if(swaps, [&](const wallet::TrackedSwap& s) { return s.depositAddress == address; });
  }
  // The completion is dropped, so a request stays open and the states a test sees are those it
  // sets itself.
  void refreshIntentsStatus(const std::string&,
                            wallet::WalletService::Completion<wallet::IntentsSwapState>) override {
    ++asked;
  }
};

class StatusSheet : public testing::Test {
 protected:
  // The ledger is filled before the activity is built on it, and the sheet gets its address last,
  // when both the activity and the toasts are in place.
  StatusSheet() {
    wallet::TrackedSwap s;
    s.depositAddress = kAddress;
    s.from = "10 USDC";
    s.to = "about 0.0042 ETH";
    s.toPlaceName = "Arbitrum";
    s.created = platform::Date::now();
    ledger->swaps = {s};
    activity =
        std::make_unique<IntentsActivity>(IntentsActivity::Services{.wakeups = wakeups, .routes = ledger});
    sheet.setActivity(activity.get());
    sheet.setToasts(&toasts);
    sheet.setDepositAddress(kAddress);
  }
  // Plays a status answer by writing it straight into the activity. The map replaces all earlier
  // states. updatedAt is left unset, so the sheet has no "Updated" line until a test fills it in.
  void answer(IntentsStatus status, std::optional<std::string> out = std::nullopt) {
    wallet::IntentsSwapState s;
    s.status = status;
    s.knownStatus = true;
    s.amountOutFormatted = std::move(out);
    activity->setStates({{kAddress, s}});
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& line : sheet.lines(sheet.state())) out.push_back(line.first);
    return out;
  }

  // Members are destroyed in reverse order, so the sheet, which was handed plain pointers to the
  // activity and the toasts, goes before both.
  std::shared_ptr<MemoryLedger> ledger = std::make_shared<MemoryLedger>();
  SwapWakeups wakeups;
  ToastCenter toasts;
  std::unique_ptr<IntentsActivity> activity;
  IntentsStatusState sheet;
};

TEST_F(StatusSheet, AnAddressNothingKnowsOf) {
  sheet.setDepositAddress("0x9999999999999999999999999999999999999999");
  EXPECT_EQ(sheet.titleText(), "Waiting for your deposit");
  EXPECT_EQ(sheet.subtitleText(), "");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Route", "Deposit address"}));
  EXPECT_TRUE(sheet.pending());
  EXPECT_EQ(sheet.primaryText(), "Hide from list");
  EXPECT_EQ(sheet.secondaryText(), "Keep waiting");
  // The sheet keeps eight characters in front and six behind, more than the review card's six and
  // four. With no tracked swap there are two lines, so the address is at index 1.
  EXPECT_EQ(sheet.lines(std::nullopt)[1].second, "0x999999\u2026999999");
  // The link carries the address in full, not the shortened form.
  EXPECT_EQ(
      sheet.explorerText().toStdString(),
      std::string("https://explorer.drovo.vesk.org/transactions/0x9999999999999999999999999999999999999999"));
}

TEST_F(StatusSheet, LinesFollowTheAnswers) {
  EXPECT_EQ(sheet.subtitleText(), "10 USDC to Arbitrum");
  // Before any answer the amount is the estimate stored with the tracked swap.
  EXPECT_EQ(sheet.lines(std::nullopt)[1],
            (std::pair<std::string, std::string>{"You get", "about 0.0042 ETH"}));
  QSignalSpy changed(&sheet, &IntentsStatusState::changed);
  answer(IntentsStatus::processing, "0.0041");
  // At least one signal: the test does not fix how many an update sends.
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(sheet.titleText(), "Solvers are filling the swap on VESK Intents");
  // The number now comes from the answer, while the unit and the place still come from the tracked
  // swap: "0.0041" with "about 0.0042 ETH" and "Arbitrum" gives "0.0041 ETH on Arbitrum".
  EXPECT_EQ(sheet.lines(sheet.state())[1],
            (std::pair<std::string, std::string>{"You get", "0.0041 ETH on Arbitrum"}));
  EXPECT_EQ(sheet.secondaryText(), "Done");
  // Pending means that no deposit has been seen, not that the swap is unfinished: it is false here
  // although the swap is still processing.
  EXPECT_FALSE(sheet.pending());
  answer(IntentsStatus::success, "0.0042");
  EXPECT_EQ(sheet.titleText(), "Delivered");
  EXPECT_EQ(sheet.lines(sheet.state())[1],
            (std::pair<std::string, std::string>{"You got", "0.0042 ETH on Arbitrum"}));
  EXPECT_EQ(labels(), (std::vector<std::string>{"You sent", "You got", "Route", "Deposit address"}));
  // Copies the present state, so the timestamp is the one thing that changes. The dereference
  // relies on the answer given above.
  auto updated = *sheet.state();
  updated.updatedAt = platform::Date::now();
  activity->setStates({{kAddress, updated}});
  EXPECT_EQ(labels().back(), "Updated");

  activity->setErrors({{kAddress, "Couldn't reach Drovo"}});
  EXPECT_EQ(sheet.errorText(), "Couldn't reach Drovo");
  // An empty map clears the error.
  activity->setErrors({});
  EXPECT_EQ(sheet.errorText(), "");

  // An address of 18 characters is shown whole.
  sheet.setDepositAddress("0x1234567890abcdef");
  EXPECT_EQ(sheet.lines(std::nullopt).back().second, "0x1234567890abcdef");
}

TEST_F(StatusSheet, TheFirstButton) {
  struct Case {
    // Empty means that no answer has come yet.
    std::optional<IntentsStatus> status;
    const char* button;
    const char* toast;
    bool removed;
  };
  // What decides is whether the swap has ended. Success and refund take it out of the ledger; with
  // no answer, or while it is processing or short of its deposit, it is merely hidden.
  const Case cases[] = {
      {std::nullopt, "Hide from list", IntentsStatusState::hiddenWaitingToast, false},
      {IntentsStatus::processing, "Hide from list", IntentsStatusState::hiddenGoingToast, false},
      {IntentsStatus::incompleteDeposit, "Hide from list", IntentsStatusState::hiddenGoingToast, false},
      {IntentsStatus::success, "Remove from list", IntentsStatusState::removedToast, true},
      {IntentsStatus::refunded, "Remove from list", IntentsStatusState::removedToast, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The rows that remove the swap empty the ledger, so it is put back at the end of the round
    // and the reload at the start of the next one picks it up. Hidden marks and states are cleared
    // too, or one row would affect the next.
    const auto kept = ledger->swaps;
    activity->reload();
    activity->setHidden({});
    activity->setStates({});
    if (c.status) answer(*c.status);
    // Set so that the check after the press shows the button clearing it.
    activity->setFocus(std::string(kAddress));
    EXPECT_EQ(sheet.primaryText(), c.button);
    QSignalSpy dismissed(&sheet, &IntentsStatusState::dismissed);
    sheet.primary();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(activity->focus());
    EXPECT_EQ(toasts.text(), QString::fromUtf8(c.toast));
    EXPECT_EQ(ledger->swaps.empty(), c.removed);
    // Exactly one of the two happens: the swap leaves the ledger, or it stays there and is marked
    // hidden.
    EXPECT_EQ(activity->hidden().count(kAddress) == 1, !c.removed);
    if (!c.removed) {
      EXPECT_TRUE(activity->polling(kAddress));  // hidden, still followed
    }
    ledger->swaps = kept;
  }
}

// Showing the sheet starts the polling, and hiding it does not stop it. The first request is never
// answered here, so a second one on reopening would raise the count to 2.
TEST_F(StatusSheet, AShownSheetFollowsItsSwap) {
  EXPECT_EQ(ledger->asked, 0);
  sheet.setActive(true);
  EXPECT_EQ(ledger->asked, 1);
  EXPECT_TRUE(activity->polling(kAddress));
  sheet.setActive(false);
  sheet.setActive(true);
  EXPECT_EQ(ledger->asked, 1);  // already followed
  QSignalSpy dismissed(&sheet, &IntentsStatusState::dismissed);
  activity->setFocus(std::string(kAddress));
  // Closing without a foot button also clears the focus and signals once.
  sheet.dismiss();
  EXPECT_FALSE(activity->focus());
  EXPECT_EQ(dismissed.count(), 1);
}

}  // namespace
}  // namespace brisel::app::test
