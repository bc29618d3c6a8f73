// What the batch card and review show of a plan (texts, counts, marks, buttons) in each of its
// states, the state object following the batch store through a run, the rows list under the model
// tester, and approving: the card posted into the open chat once, the run started every time.

#include "app/cards/BatchSendState.h"

#include "app/AppModelFixture.h"
#include "app/cards/BatchRowsModel.h"
#include "app/cards/BatchStore.h"
#include "app/cards/BatchTexts.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/records/Card.h"
#include "wallet/WalletError.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::BatchPlan;
using wallet::BatchRow;
using Status = BatchRow::Status;

const char* const kAddress = "0x8ba1f109551bD432803012645Ac136ddd64DBA72";

BatchPlan planOf(std::vector<Status> statuses, std::size_t leftOut = 0) {
  BatchPlan p;
  p.id = platform::Uuid::random().uuidString();
  // A random wallet matches none in the fixture, so a test that wants the wallet's name shown must
  // set this id itself.
  p.walletID = platform::Uuid::random();
  p.chainID = wallet::Chain::base().id;
  p.symbol = "USDC";
  p.decimals = 6;
  // The total is fixed and not summed from the rows, so titles say 50 USDC whatever the number of
  // rows.
  p.total = "50";
  p.feeText = "0.0003 ETH";
  p.origin = wallet::ActionOrigin::user;
  std::int64_t line = 0;
  for (const auto status : statuses) {
    BatchRow r;
    r.line = ++line;
    r.input = r.address = kAddress;
    r.amount = "10";
    r.status = status;
    // Rows that went out carry a hash, as the marks and links depend on it; ready and invalid rows
    // have none.
    if (status == Status::sent || status == Status::confirmed || status == Status::failed)
      r.hash = "0x" + std::string(64, 'a');
    p.rows.push_back(r);
  }
  for (std::size_t i = 0; i < leftOut; ++i) {
    BatchRow r;
    r.line = ++line;
    r.input = "bob.eth";
    r.problem = "Names aren't looked up in a batch; use the 0x address";
    r.status = Status::invalid;
    p.rows.push_back(r);
  }
  return p;
}

TEST(BatchTexts, CardAndSheetInEachState) {
  constexpr auto R = Status::ready, S = Status::sent, C = Status::confirmed, F = Status::failed;
  // The fields after running are what is expected. progress tells whether the progress is shown,
  // and card and sheet are the button texts on the card and in the review.
  struct Case {
    const char* name;
    std::vector<Status> rows;
    bool running;
    bool progress;
    const char* status;
    const char* count;
    const char* card;
    const char* sheet;
    bool canSend;
  };
  // The count is confirmed rows over valid ones. While running, the sheet names the row after
  // those sent or confirmed, but never more than the total: {C, S, R, R, R} gives 3 of 5, {C, C,
  // C, C, S} stays at 5 of 5. "Left" counts ready and failed rows, so {C, C, F, R, R} has 3 left,
  // while rows that are merely sent leave 0 and can't be sent again.
  const std::vector<Case> cases{
      {"fresh", {R, R, R, R, R}, false, false, "Stopped", "0 / 5", "Review", "Approve and send", true},
      {"first row going out",
       {R, R, R, R, R},
       true,
       true,
       "Sending\u2026",
       "0 / 5",
       "Open",
       "Sending 1 of 5",
       true},
      {"second row going out",
       {C, S, R, R, R},
       true,
       true,
       "Sending\u2026",
       "1 / 5",
       "Open",
       "Sending 3 of 5",
       true},
      {"last row going out",
       {C, C, C, C, S},
       true,
       true,
       "Sending\u2026",
       "4 / 5",
       "Open",
       "Sending 5 of 5",
       false},
      {"stopped with rows unconfirmed",
       {C, C, S, S, S},
       false,
       true,
       "Stopped",
       "2 / 5",
       "Resume",
       "Resume, 0 left",
       false},
      {"every row still sent",
       {S, S, S, S, S},
       false,
       false,
       "Stopped",
       "0 / 5",
       "Resume",
       "Resume, 0 left",
       false},
      {"row 3 failed", {C, C, F, R, R}, false, true, "1 failed", "2 / 5", "Resume", "Resume, 3 left", true},
      {"done", {C, C, C, C, C}, false, true, "All sent", "5 / 5", "Resume", "Done", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = planOf(c.rows);
    EXPECT_EQ(BatchTexts::progressShown(p, c.running), c.progress);
    EXPECT_EQ(BatchTexts::statusText(p, c.running), c.status);
    EXPECT_EQ(BatchTexts::countText(p), c.count);
    // The card's button isn't compared for a finished plan, so the "Resume" in the last case is a
    // filler.
    if (!p.done()) {
      EXPECT_EQ(BatchTexts::cardButton(p, c.running), c.card);
    }
    EXPECT_EQ(BatchTexts::sheetButton(p, c.running), c.sheet);
    EXPECT_EQ(p.canSend(), c.canSend);
  }
  EXPECT_EQ(BatchTexts::doneText(planOf({C, C, C})), "All 3 sent");
  // Confirmed rows alone count as progress: one of four is 0.25, and the sent row adds nothing.
  EXPECT_DOUBLE_EQ(BatchTexts::fraction(planOf({C, S, R, R})), 0.25);
  EXPECT_DOUBLE_EQ(BatchTexts::fraction(planOf({}, 2)), 0.0);  // no valid rows: no division by zero
}

TEST(BatchTexts, TitlesSummaryAndTheCutList) {
  auto p = planOf({Status::ready, Status::ready, Status::ready}, 2);
  // The title counts valid rows, so the two left out aren't among the 3 addresses.
  EXPECT_EQ(BatchTexts::title(p), "Send 50 USDC to 3 addresses");
  EXPECT_EQ(BatchTexts::title(planOf({Status::ready})), "Send 50 USDC to 1 address");
  EXPECT_EQ(BatchTexts::subtitle(p), "Base");
  p.source = "payroll.csv";
  EXPECT_EQ(BatchTexts::subtitle(p), "Base, payroll.csv");
  EXPECT_EQ(BatchTexts::headTitle(p), "payroll.csv");
  EXPECT_EQ(BatchTexts::headTitle(planOf({})), "Batch send");
  using Lines = std::vector<std::pair<std::string, std::string>>;
  // With no wallet name given, the "From" line falls back to the word "Wallet".
  EXPECT_EQ(BatchTexts::summary(p, std::nullopt), (Lines{{"From", "Wallet"},
                                                         {"Network", "Base"},
                                                         {"Recipients", "3, 2 left out"},
                                                         {"Total", "50 USDC"},
                                                         {"Network fees", "up to 0.0003 ETH"}}));
  // An agent's plan gets one more line at the end saying who asked. With a chain that isn't in the
  // table, the summary shows the raw id, while the subtitle drops the network and keeps the file
  // name.
  p.origin = wallet::ActionOrigin::agent;
  p.chainID = "nowhere";
  const auto lines = BatchTexts::summary(p, std::string("Main"));
  EXPECT_EQ(lines.front(), (std::pair<std::string, std::string>{"From", "Main"}));
  EXPECT_EQ(lines[1], (std::pair<std::string, std::string>{"Network", "nowhere"}));
  EXPECT_EQ(lines.back(), (std::pair<std::string, std::string>{"Asked for by", "Brisel, from your message"}));
  EXPECT_EQ(BatchTexts::subtitle(p), "payroll.csv");
  EXPECT_EQ(BatchTexts::networkName(p), "");

  const auto twelve = planOf(std::vector<Status>(12, Status::ready));
  // The second argument is how many rows are shown: 12 less 8 leaves 4. Exactly 8 rows leave
  // nothing to announce, and nullopt means no limit.
  EXPECT_EQ(BatchTexts::moreText(twelve, 8), "+ 4 more");
  EXPECT_EQ(BatchTexts::moreText(planOf(std::vector<Status>(8, Status::ready)), 8), "");
  EXPECT_EQ(BatchTexts::moreText(twelve, std::nullopt), "");
}

TEST(BatchTexts, RowLines) {
  const auto p = planOf({Status::ready});
  // The hash is there by default, so a case that needs a row without one has to pass nullopt.
  const auto row = [](Status status, std::optional<std::string> error = std::nullopt,
                      std::optional<std::string> hash = std::string("0x" + std::string(64, 'b'))) {
    BatchRow r;
    r.line = 1;
    r.input = r.address = kAddress;
    r.amount = "10";
    r.status = status;
    r.error = std::move(error);
    r.hash = std::move(hash);
    return r;
  };
  // The first six and last four characters are kept, with an ellipsis between them.
  EXPECT_EQ(BatchTexts::shortAddress(row(Status::ready)), "0x8ba1\u2026BA72");
  // A row with neither address nor amount, as an unresolved name leaves it: the typed text stands
  // in for the address and a dash for the amount.
  BatchRow typed;
  typed.input = "bob.eth";
  EXPECT_EQ(BatchTexts::shortAddress(typed), "bob.eth");
  EXPECT_EQ(BatchTexts::amountText(typed, "USDC"), "\u2013");
  EXPECT_EQ(BatchTexts::amountText(row(Status::ready), "USDC"), "10 USDC");

  struct Case {
    BatchRow row;
    const char* state;
    const char* tone;
    const char* mark;
  };
  BatchRow invalid = typed;
  invalid.status = Status::invalid;
  BatchRow reasoned = invalid;
  reasoned.problem = "That's this wallet";
  // A row's own problem or error replaces the default words, while the tone still follows the
  // status: a sent row with an error stays amber. A failed row's mark also depends on its hash.
  // With one it gets the filled cross, without one the same minus as a row left out.
  const std::vector<Case> cases{
      {row(Status::ready, std::nullopt, std::nullopt), "", "", ""},
      {invalid, "Left out", "red", "minus.circle"},
      {reasoned, "That's this wallet", "red", "minus.circle"},
      {row(Status::sent), "Sent, confirming", "amber", "clock"},
      {row(Status::sent, "Not confirmed yet"), "Not confirmed yet", "amber", "clock"},
      {row(Status::confirmed), "Sent", "green", "checkmark.circle.fill"},
      {row(Status::failed), "Failed", "red", "xmark.circle.fill"},
      {row(Status::failed, "Failed on chain", std::nullopt), "Failed on chain", "red", "minus.circle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(BatchTexts::stateText(c.row), c.state);
    EXPECT_EQ(BatchTexts::stateTone(c.row), c.tone);
    EXPECT_EQ(BatchTexts::mark(c.row, p).first, c.mark);
  }
  // The link joins the plan's chain and the row's hash, so it needs both.
  EXPECT_EQ(BatchTexts::link(row(Status::confirmed), p),
            wallet::Chain::base().explorerTxURL("0x" + std::string(64, 'b')));
  // A confirmed row on a chain the table lacks shows no mark at all.
  auto elsewhere = p;
  elsewhere.chainID = "nowhere";
  EXPECT_EQ(BatchTexts::mark(row(Status::confirmed), elsewhere).first, "");
  EXPECT_FALSE(BatchTexts::link(row(Status::confirmed), elsewhere));
}

// Gives the tests one wallet named "Main" and a store whose runs they play by hand. The runner
// sends nothing: it counts the call and keeps the two callbacks, so a plan stays running until the
// test calls finish(), and its rows change when the test calls update.
class BatchSendStateTest : public AppModelTest {
 protected:
  BatchSendStateTest() {
    source->records.push_back(wallet::WalletRecord{});
    source->records.back().id = platform::Uuid::random();
    source->records.back().name = "Main";
    // The view model is built before the constructor body adds the wallet, so it has to load again
    // to see it.
    wallets.reloadLocal();
  }
  // The storage is left empty, so plans live in memory and each store starts without any.
  std::unique_ptr<BatchStore> makeStore() {
    return std::make_unique<BatchStore>(BatchStore::Storage{}, toasts,
                                        [this](const BatchPlan&, std::function<void(const BatchRow&)> update,
                                               wallet::WalletService::Completion<bool> done) {
                                          ++runs;
                                          // The parameters hide the members of the same name,
                                          // hence this->. A later run overwrites both callbacks,
                                          // so they belong to the latest one.
                                          this->update = std::move(update);
                                          this->done = std::move(done);
                                        });
  }
  // Ends the latest run, with success when no error is given. It needs a run to have started,
  // since done is set by the runner.
  void finish(std::exception_ptr error = nullptr) {
    wallet::WalletService::Outcome<bool> outcome;
    outcome.error = error;
    if (!error) outcome.value = true;
    done(outcome);
  }

  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  // Must stay below source, which it is built from.
  WalletsViewModel wallets{source};
  int runs = 0;
  std::function<void(const BatchRow&)> update;
  wallet::WalletService::Completion<bool> done;
};

TEST_F(BatchSendStateTest, FollowsTheStoreThroughARun) {
  auto store = makeStore();
  auto p = planOf(std::vector<Status>(5, Status::ready));
  // Ties the plan to the fixture's wallet, so that the summary can say "Main".
  p.walletID = source->records.back().id;
  BatchSendState state;
  state.setBatches(store.get());
  state.setWallets(&wallets);
  state.setPlanId(QString::fromStdString(p.id));
  QAbstractItemModelTester cardTester(state.cardRows(),
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester allTester(state.allRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The state is told its plan's id before the store has the plan: it shows the fallback title and
  // no rows instead of failing.
  EXPECT_FALSE(state.found());
  EXPECT_EQ(state.title(), "Batch send");
  EXPECT_EQ(state.cardRows()->rowCount(), 0);

  // The state isn't told about the plan; it has to pick it up from the store. Both testers are
  // already attached, so they see the rows come in.
  store->add(p);
  EXPECT_TRUE(state.found());
  EXPECT_EQ(state.summary().front().toStringList(), (QStringList{"From", "Main"}));
  EXPECT_EQ(state.cardButton(), "Review");
  EXPECT_EQ(state.sheetButton(), "Approve and send");
  EXPECT_TRUE(state.sheetEnabled());
  EXPECT_FALSE(state.progressShown());
  EXPECT_EQ(state.allRows()->rowCount(), 5);

  store->run(p.id);
  EXPECT_TRUE(state.running());
  // Rows are still ready to send, but the button is disabled while the run lasts.
  EXPECT_FALSE(state.sheetEnabled());
  EXPECT_EQ(state.sheetButton(), "Sending 1 of 5");
  EXPECT_EQ(state.statusText(), "Sending\u2026");
  auto row = p.rows[0];
  row.status = Status::sent;
  row.hash = "0x" + std::string(64, 'c');
  // The test plays the runner here: the store replaces the row with the same line number, and the
  // state's texts follow.
  update(row);
  EXPECT_EQ(state.allRows()->data(state.allRows()->index(0), BatchRowsModel::StateTextRole).toString(),
            "Sent, confirming");
  // A sent row counts as gone before it is confirmed, so the button moves on to 2, while the count
  // below rises only on confirmation.
  EXPECT_EQ(state.sheetButton(), "Sending 2 of 5");
  row.status = Status::confirmed;
  update(row);
  EXPECT_EQ(state.countText(), "1 / 5");
  EXPECT_DOUBLE_EQ(state.fraction(), 0.2);
  auto third = p.rows[2];
  third.status = Status::failed;
  third.error = "nonce too low";
  // Row 2 is skipped on purpose and stays ready, so one row is confirmed, one failed and three are
  // ready when the run ends.
  update(third);
  finish(std::make_exception_ptr(wallet::WalletError::blocked("Row 3 didn't go out: nonce too low.")));
  EXPECT_FALSE(state.running());
  EXPECT_EQ(state.error(), "Row 3 didn't go out: nonce too low.");
  EXPECT_EQ(state.statusText(), "1 failed");
  EXPECT_EQ(state.cardButton(), "Resume");
  // The three ready rows and the failed one: a failed row is sent again on resume.
  EXPECT_EQ(state.sheetButton(), "Resume, 4 left");
  EXPECT_TRUE(state.sheetEnabled());
  // The third cell of the grid changes with the plan: "Sent" while no row is invalid, "Left out"
  // once one is.
  EXPECT_EQ(state.grid()[2].toMap()["label"].toString(), "Sent");

  // A longer plan under the same id: the card shows its first 8 rows and how many more.
  auto longer = planOf(std::vector<Status>(12, Status::ready), 1);
  // The same id makes add() replace the plan the state already follows, so its rows and texts must
  // change without a new setPlanId().
  longer.id = p.id;
  store->add(longer);
  EXPECT_EQ(state.cardRows()->rowCount(), 8);
  EXPECT_EQ(state.allRows()->rowCount(), 13);
  // The row left out counts here too: 12 ready and 1 invalid make 13, less the 8 shown.
  EXPECT_EQ(state.moreText(), "+ 5 more");
  EXPECT_EQ(state.grid()[2].toMap()["label"].toString(), "Left out");
  EXPECT_EQ(state.gridTones()["Left out"].toString(), "red");
  // The new plan has a random wallet id again, so the name is no longer found.
  EXPECT_EQ(state.summary().front().toStringList(), (QStringList{"From", "Wallet"}));
}

TEST_F(BatchSendStateTest, ApprovingPostsTheCardOnceAndRunsEveryTime) {
  auto store = makeStore();
  auto model = make(false);
  auto p = planOf(std::vector<Status>(3, Status::ready));
  store->add(p);
  BatchSendState state;
  state.setBatches(store.get());
  state.setPlanId(QString::fromStdString(p.id));
  // Counts this plan's cards in all messages of the thread, so a second one posted anywhere would
  // show.
  const auto cards = [&] {
    int n = 0;
    for (const auto& message : model->messages()) {
      for (const auto& block : message.blocks) {
        const auto* card = std::get_if<core::CardBlock>(&block);
        if (card && card->value == core::Card::batchSend(p.id)) ++n;
      }
    }
    return n;
  };

  // An empty thread gets no card, but the run starts.
  state.start(model.get());
  EXPECT_EQ(cards(), 0);
  EXPECT_EQ(runs, 1);
  // Each run has to be ended before the next start, because the store refuses a plan that is still
  // running. No row is updated in this test, so all three stay ready and the plan can be run
  // again.
  finish();

  core::Message asked;
  asked.id = platform::Uuid::random();
  asked.text = "pay the team";
  model->setMessages({asked});
  // The thread now has a message, so the page shown is the one thing left that can hold the card
  // back.
  model->setRoute(core::Route::settings);
  state.start(model.get());
  EXPECT_EQ(cards(), 0);  // another page is shown
  EXPECT_EQ(runs, 2);
  finish();

  model->setRoute(core::Route::home);
  state.start(model.get());
  // With a thread that isn't empty and the home page shown, the card goes in at the end, as a
  // finished assistant message with no text and a single block.
  EXPECT_EQ(cards(), 1);
  const auto& posted = model->messages().back();
  EXPECT_EQ(posted.role, core::Message::Role::assistant);
  EXPECT_TRUE(posted.done);
  EXPECT_TRUE(posted.text.empty());
  EXPECT_EQ(posted.blocks.size(), 1u);
  EXPECT_EQ(runs, 3);
  finish();
  state.start(model.get());  // resume: the thread already holds the card
  EXPECT_EQ(cards(), 1);
  // The run is started whether or not a card was posted: four starts, four runs, one card.
  EXPECT_EQ(runs, 4);
}

}  // namespace
}  // namespace brisel::app::test
