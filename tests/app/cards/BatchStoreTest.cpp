// The batch store over an in-memory storage: replace on add, the stored list (newest first, at most
// 30, finished plans dropped first and never one a run touched), an undecodable entry kept aside
// among good ones, a run reporting rows (each change written as it arrives), a second run refused
// while one runs, a cancelled unlock leaving no error, a failure's sentence, an update for an unknown
// line, and the review of a plan that is gone.

#include "app/cards/BatchStore.h"

#include "app/shell/Toasts.h"
#include "wallet/WalletError.h"
#include "wallet/service/BatchShelf.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

using wallet::BatchPlan;
using wallet::BatchRow;
using Status = BatchRow::Status;
using nlohmann::json;

class RecordingToasts final : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind>) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// Each plan pays payees of its own unless `payees` names another plan's.
BatchPlan plan(int n, std::vector<Status> statuses = {Status::ready, Status::ready},
               std::optional<int> payees = std::nullopt) {
  BatchPlan p;
  char id[37];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
  p.id = id;
  p.walletID = platform::Uuid::random();
  p.chainID = "base";
  p.symbol = "USDC";
  p.decimals = 6;
  p.total = "2";
  p.feeText = "0.0001 ETH";
  p.created = platform::Date::fromUnix(1'800'000'000 + n);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    BatchRow r;
    r.line = static_cast<std::int64_t>(i + 1);
    char address[43];
    std::snprintf(address, sizeof address, "0x%038x%02x", static_cast<unsigned>(payees.value_or(n)),
                  static_cast<unsigned>(i & 0xff));
    r.input = r.address = address;
    r.amount = "1";
    r.status = statuses[i];
    p.rows.push_back(r);
  }
  return p;
}

// A run the test drives: it keeps the update and the completion.
struct ScriptedRun {
  int calls = 0;
  std::function<void(const BatchRow&)> update;
  wallet::WalletService::Completion<bool> done;
  void finish(std::exception_ptr error = nullptr) {
    wallet::WalletService::Outcome<bool> outcome;
    if (error) {
      outcome.error = error;
    } else {
      outcome.value = true;
    }
    done(outcome);
  }
};

class BatchStoreTest : public testing::Test {
 protected:
  std::unique_ptr<BatchStore> make() {
    return std::make_unique<BatchStore>(
        BatchStore::Storage{.read = [this] { return stored; },
                            .write =
                                [this](const std::string& text) {
                                  stored = text;
                                  ++writes;
                                }},
        toasts,
        [this](const BatchPlan&, std::function<void(const BatchRow&)> update,
               wallet::WalletService::Completion<bool> done) {
          ++run.calls;
          run.update = std::move(update);
          run.done = std::move(done);
        },
        [this](std::function<void()> done) {
          ++refreshes;
          done();
        });
  }
  std::vector<std::string> storedIDs() const {
    std::vector<std::string> out;
    for (const auto& p : wallet::BatchShelf::read(stored.value_or("[]")).plans) out.push_back(p.id);
    return out;
  }

  std::optional<std::string> stored;
  int writes = 0, refreshes = 0;
  ScriptedRun run;
  RecordingToasts toasts;
};

TEST_F(BatchStoreTest, AddReplacesAndSavesNewestFirst) {
  auto store = make();
  store->add(plan(1));
  store->add(plan(2));
  auto changed = plan(1);
  changed.total = "9";
  store->add(changed);
  EXPECT_EQ(store->plans().size(), 2u);
  EXPECT_EQ(store->plans().at(changed.id).total, "9");
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(storedIDs(), (std::vector<std::string>{plan(2).id, plan(1).id}));
  // A new store reads them back.
  EXPECT_EQ(make()->plans().at(changed.id), changed);
}

TEST_F(BatchStoreTest, KeepsThirtyDroppingFinishedThenUntouchedPlansOldestFirst) {
  auto store = make();
  store->add(plan(1, {Status::confirmed, Status::confirmed}));  // finished, oldest
  store->add(plan(2, {Status::sent, Status::ready}));           // a row out, unsettled: stays
  store->add(plan(3, {Status::failed, Status::ready}));         // a failed row: stays
  store->add(plan(4, {Status::confirmed, Status::ready}));      // left part-way: stays
  store->add(plan(5));                                          // never run
  for (int n = 6; n <= 32; ++n) store->add(plan(n));
  EXPECT_EQ(store->plans().size(), 32u);  // kept in memory
  const auto ids = storedIDs();
  ASSERT_EQ(ids.size(), 30u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), plan(1).id), 0);  // the finished one went first
  EXPECT_EQ(std::count(ids.begin(), ids.end(), plan(5).id), 0);  // then the oldest never run
  for (int n : {2, 3, 4, 6, 32}) EXPECT_EQ(std::count(ids.begin(), ids.end(), plan(n).id), 1) << n;
  // After a relaunch the dropped plans are gone.
  EXPECT_EQ(make()->plans().size(), 30u);

  // Plans a run touched are never dropped, even past thirty.
  stored.reset();
  auto busy = make();
  for (int n = 100; n < 135; ++n) busy->add(plan(n, {Status::sent}));
  EXPECT_EQ(wallet::BatchShelf::read(*stored).plans.size(), 35u);
}

// A newer plan for the same payees (in any order or letter case) takes the place of an earlier one
// that nothing went out of: its review closes and its buttons are told to go. A plan a run touched,
// one running, or one paying other people stays.
TEST_F(BatchStoreTest, ANewPlanForTheSamePayeesRetiresTheUntouchedOne) {
  auto store = make();
  std::vector<std::string> retired;
  QObject::connect(store.get(), &BatchStore::planRetired,
                   [&](const QString& id) { retired.push_back(id.toStdString()); });
  store->add(plan(1));
  store->review(plan(1).id);
  auto again = plan(2, {Status::ready, Status::ready}, 1);
  std::reverse(again.rows.begin(), again.rows.end());
  for (auto& row : again.rows)
    std::transform(row.address.begin(), row.address.end(), row.address.begin(), ::toupper);
  store->add(again);
  EXPECT_EQ(retired, std::vector<std::string>{plan(1).id});
  EXPECT_FALSE(store->plans().contains(plan(1).id));
  EXPECT_FALSE(store->reviewing());
  EXPECT_EQ(storedIDs(), std::vector<std::string>{again.id});

  struct Case {
    const char* name;
    BatchPlan earlier;
    BatchPlan later;
    bool retires;
  };
  const std::vector<Case> cases = {
      {"other payees", plan(10), plan(11), false},
      {"one payee more", plan(12, {Status::ready}), plan(13, {Status::ready, Status::ready}, 12), false},
      {"a row already sent", plan(14, {Status::sent, Status::ready}),
       plan(15, {Status::ready, Status::ready}, 14), false},
      {"a row that failed", plan(16, {Status::failed, Status::ready}),
       plan(17, {Status::ready, Status::ready}, 16), false},
      {"only an invalid row besides", plan(18, {Status::ready, Status::invalid}),
       plan(19, {Status::ready}, 18), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    retired.clear();
    store->add(c.earlier);
    store->add(c.later);
    EXPECT_EQ(store->plans().contains(c.earlier.id), !c.retires);
    EXPECT_EQ(!retired.empty(), c.retires);
  }

  // A plan being sent stays whatever comes after it.
  retired.clear();
  store->add(plan(20));
  store->run(plan(20).id);
  store->add(plan(21, {Status::ready, Status::ready}, 20));
  EXPECT_TRUE(store->plans().contains(plan(20).id));
  EXPECT_TRUE(retired.empty());
  run.finish();
}

TEST_F(BatchStoreTest, AnUndecodableEntryIsKeptAsideAndTheOthersLoad) {
  json list = json::array();
  list.push_back(plan(1));
  list.push_back({{"id", "broken"}, {"rows", "not rows"}});
  list.push_back(plan(2));
  stored = list.dump();
  auto store = make();
  EXPECT_EQ(store->plans().size(), 2u);
  store->add(plan(3));
  const auto shelf = wallet::BatchShelf::read(*stored);
  EXPECT_EQ(shelf.plans.size(), 3u);
  ASSERT_EQ(shelf.unreadable.size(), 1u);
  EXPECT_EQ(json::parse(shelf.unreadable[0]), json({{"id", "broken"}, {"rows", "not rows"}}));
  // Text that is no list at all gives an empty store and stays until the next save.
  stored = "{not json";
  EXPECT_TRUE(make()->plans().empty());
  EXPECT_EQ(*stored, "{not json");
}

TEST_F(BatchStoreTest, ARunReportsRowsAndWritesEachAsItArrives) {
  auto store = make();
  const auto p = plan(1, {Status::ready, Status::ready, Status::ready});
  store->add(p);
  store->run(p.id);
  EXPECT_TRUE(store->running().contains(p.id));
  store->run(p.id);  // a second run while one runs: nothing
  EXPECT_EQ(run.calls, 1);

  auto sent = p.rows[0];
  sent.status = Status::sent;
  sent.hash = "0xabc";
  const int before = writes;
  run.update(sent);
  EXPECT_EQ(writes, before + 1);
  EXPECT_EQ(wallet::BatchShelf::read(*stored).plans[0].rows[0].hash, "0xabc");  // on disk at once
  auto stranger = sent;
  stranger.line = 99;
  run.update(stranger);  // an unknown line changes nothing
  EXPECT_EQ(store->plans().at(p.id).rows.size(), 3u);
  EXPECT_EQ(writes, before + 1);

  auto failed = p.rows[1];
  failed.status = Status::failed;
  failed.error = "reverted";
  run.update(failed);
  run.finish(std::make_exception_ptr(wallet::WalletError::blocked(
      "Row 2 didn't go out: reverted. The rest weren't sent; Resume sends them.")));
  EXPECT_EQ(store->errors().at(p.id),
            "Row 2 didn't go out: reverted. The rest weren't sent; Resume sends them.");
  EXPECT_FALSE(store->running().contains(p.id));
  EXPECT_EQ(refreshes, 1);
  const auto rows = store->plans().at(p.id).rows;
  EXPECT_EQ(rows[0].status, Status::sent);
  EXPECT_EQ(rows[1].status, Status::failed);
  EXPECT_EQ(rows[2].status, Status::ready);

  // The next run clears the sentence; a cancelled unlock leaves none.
  store->run(p.id);
  EXPECT_FALSE(store->errors().contains(p.id));
  run.finish(std::make_exception_ptr(wallet::WalletError(wallet::WalletError::cancelled())));
  EXPECT_FALSE(store->errors().contains(p.id));
  EXPECT_EQ(run.calls, 2);

  // An unknown plan runs nothing and saves nothing.
  const int now = writes;
  store->run(std::string("nope"));
  EXPECT_EQ(run.calls, 2);
  EXPECT_EQ(writes, now);
}

TEST_F(BatchStoreTest, ReviewsAStoredPlanOrSaysItIsGone) {
  auto store = make();
  store->add(plan(1));
  store->review("nope");
  EXPECT_EQ(toasts.shown, (std::vector<std::string>{"That batch isn't on this device anymore"}));
  EXPECT_FALSE(store->reviewing());
  store->review(plan(1).id);
  EXPECT_EQ(store->reviewing(), plan(1).id);
  EXPECT_EQ(store->reviewingID().toStdString(), plan(1).id);
  store->closeReview();
  EXPECT_FALSE(store->reviewing());
}

// Rows left sent are looked up by hash: the answers are kept as they arrive (and written), a plan
// without such rows, one running or one already being looked up asks nothing, and an answer that
// comes while a run has started is left to the run.
TEST_F(BatchStoreTest, LooksUpRowsLeftSent) {
  auto store = make();
  ScriptedRun look;
  store->setLookUp([&](const BatchPlan&, std::function<void(const BatchRow&)> update,
                       wallet::WalletService::Completion<bool> done) {
    ++look.calls;
    look.update = std::move(update);
    look.done = std::move(done);
  });
  auto left = plan(1, {Status::confirmed, Status::sent});
  left.rows[0].hash = "0x01";
  left.rows[1].hash = "0x02";
  left.rows[1].error = "Not confirmed yet";
  store->add(left);
  store->add(plan(2));
  auto unhashed = plan(3, {Status::sent});
  store->add(unhashed);

  store->lookUpAll();
  EXPECT_EQ(look.calls, 1);  // only the plan with a hashed row left sent
  store->lookUp(left.id);
  EXPECT_EQ(look.calls, 1);  // one look-up at a time
  const int before = writes;
  auto landed = left.rows[1];
  landed.status = Status::confirmed;
  landed.error.reset();
  look.update(landed);
  EXPECT_TRUE(store->plans().at(left.id).done());
  EXPECT_EQ(writes, before + 1);
  look.finish();
  store->lookUp(left.id);
  EXPECT_EQ(look.calls, 1);  // nothing left sent

  // While a plan runs, the run owns its rows.
  auto again = plan(4, {Status::sent, Status::ready});
  again.rows[0].hash = "0x04";
  store->add(again);
  store->run(again.id);
  store->lookUp(again.id);
  EXPECT_EQ(look.calls, 1);
  run.finish();
  store->lookUp(again.id);
  EXPECT_EQ(look.calls, 2);
  store->run(again.id);
  auto late = again.rows[0];
  late.status = Status::failed;
  look.update(late);
  EXPECT_EQ(store->plans().at(again.id).rows[0].status, Status::sent);
}

}  // namespace
}  // namespace brisel::app::test
