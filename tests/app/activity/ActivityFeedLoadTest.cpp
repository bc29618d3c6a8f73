// The feed's loads over a scripted history source: which jobs each wallet gets, the 60 s freshness on
// an injected clock, refreshes during a load, failed sources and the rows they still carried.

#include "ActivityFixtures.h"
#include "app/activity/ActivityFeed.h"
#include "app/stores/LocalJSON.h"
#include "support/ManualExecutor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace brisel::app {
namespace {

using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

// LocalJSON must be given a Toasts. This one drops each message, so nothing in these tests depends
// on a toast.
class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// The feed takes main and the ledger by reference and reads wallets, key and now through lambdas
// at each call, so a test changes what the feed sees by assigning the member. The feed is declared
// last because members are destroyed in reverse order: it goes first, while all it refers to is
// still alive.
class FeedLoads : public ::testing::Test {
 protected:
  support::ManualExecutor main;
  NoToasts toasts;
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  std::shared_ptr<testing::ScriptedHistory> history = std::make_shared<testing::ScriptedHistory>();
  std::vector<wallet::WalletRecord> wallets{testing::wallet("Main", 1, false, false)};
  std::optional<std::string> key;
  platform::Date now = ten;
  ActivityFeed feed{{.main = main,
                     .ledger = ledger,
                     .wallets = [this] { return wallets; },
                     .history = history,
                     .etherscanKey = [this] { return key; },
                     .now = [this] { return now; }}};

  void SetUp() override {
    // Each record in the ledger rebuilds the feed at once, so tests can check items() right after
    // record() without a refresh.
    ledger.setRecorded([this] { feed.rebuild(); });
  }
  // Refreshes and runs the executor until the refresh is answered.
  void refreshAndWait(bool force) {
    // The callback writes to this local by reference, so the pump has to see the answer before the
    // method returns.
    bool done = false;
    feed.refresh(force, [&] { done = true; });
    testing::pump(main, [&] { return done; });
  }
  // A wallet gets one Hyperliquid job per load, with or without a key, so with the fixture's
  // single wallet this count is the number of loads. Two wallets would add two per load.
  std::size_t loads() const { return history->count("Hyperliquid"); }
};

std::vector<std::string> labels(const std::vector<HistoryJob>& jobs) {
  std::vector<std::string> out;
  for (const auto& job : jobs) out.push_back(job.label);
  return out;
}

TEST_F(FeedLoads, EachWalletGetsItsJobsWithAndWithoutAKey) {
  const auto bare = testing::wallet("Bare", 1, false, false);
  const auto full = testing::wallet("Full", 2, true, true);
  auto emptyVesk = testing::wallet("Empty VESK", 3, false, false);
  emptyVesk.veskAccount = "";
  // With a key the wallet gets all six EVM chains; without one only Ethereum is left. Hyperliquid
  // comes last either way.
  EXPECT_EQ(labels(feed.jobs({bare}, "KEY")),
            (std::vector<std::string>{"Ethereum", "Base", "BNB Chain", "Monad", "Arbitrum", "Polygon",
                                      "Hyperliquid"}));
  EXPECT_EQ(labels(feed.jobs({bare}, std::nullopt)), (std::vector<std::string>{"Ethereum", "Hyperliquid"}));
  // An empty VESK account counts as no account, so no job is made for it.
  EXPECT_EQ(labels(feed.jobs({emptyVesk}, std::nullopt)),
            (std::vector<std::string>{"Ethereum", "Hyperliquid"}));
  const auto jobs = feed.jobs({full, bare}, std::nullopt);
  // Jobs are grouped by wallet in the order given: indexes 0 to 3 belong to Full, 4 and 5 to Bare.
  // Labels repeat across wallets, so the wallet ID tells the jobs apart.
  EXPECT_EQ(labels(jobs), (std::vector<std::string>{"Solana", "VESK", "Ethereum", "Hyperliquid", "Ethereum",
                                                    "Hyperliquid"}));
  EXPECT_EQ(jobs[0].address, full.solanaAddress);
  EXPECT_EQ(jobs[1].address, *full.veskAccount);
  EXPECT_EQ(jobs[2].source, HistoryJob::Source::blockscout);
  EXPECT_EQ(jobs[2].host, "eth.blockscout.com");
  EXPECT_EQ(jobs[2].address, full.evmAddress);
  EXPECT_EQ(jobs[3].walletID, full.id.uuidString());
  EXPECT_EQ(jobs[4].walletID, bare.id.uuidString());
  const auto keyed = feed.jobs({bare}, "KEY");
  // A key also moves Ethereum itself from Blockscout to Etherscan, and the job carries the key.
  EXPECT_EQ(keyed[0].source, HistoryJob::Source::etherscan);
  EXPECT_EQ(keyed[0].key, "KEY");
  EXPECT_EQ(keyed[1].chain->id, "base");

  // An empty key counts as none.
  key = "";
  EXPECT_FALSE(feed.etherscanKey());
  key = "KEY";
  EXPECT_EQ(feed.etherscanKey(), "KEY");
}

TEST_F(FeedLoads, AnUnforcedRefreshWithinSixtySecondsOnlyMergesAgain) {
  history->answer("Hyperliquid", {{row("h1", Kind::received, "ethereum", 1, "ETH", ten)}});
  refreshAndWait(false);
  EXPECT_EQ(loads(), 1u);
  EXPECT_TRUE(feed.loadedOnce());
  EXPECT_FALSE(feed.loading());
  ASSERT_EQ(feed.items().size(), 1u);
  EXPECT_EQ(feed.items()[0].walletID, wallets[0].id.uuidString());

  now = ten.adding(30);
  ledger.record(row("l1", Kind::deposit, "solana", 2, "SOL", ten));
  refreshAndWait(false);
  EXPECT_EQ(loads(), 1u);
  EXPECT_EQ(feed.items().size(), 2u);  // merged without a load
  // The limit is inclusive: at exactly 60 s the load still counts as fresh, and at 61 s it does
  // not. The age runs from the last load, not the last refresh; had the merges at 30 and 60
  // renewed it, the refresh at 61 would find it 1 s old and load nothing.
  now = ten.adding(60);
  refreshAndWait(false);
  EXPECT_EQ(loads(), 1u);
  now = ten.adding(61);
  refreshAndWait(false);
  EXPECT_EQ(loads(), 2u);
  refreshAndWait(true);  // forced: always a load
  EXPECT_EQ(loads(), 3u);
}

TEST_F(FeedLoads, RefreshesDuringALoadJoinItOrShareOneMore) {
  // The last flag holds the job until release(), which keeps the load running while the other
  // refreshes come in.
  history->answer("Hyperliquid", {{}, false, false, true});
  QSignalSpy loading(&feed, &ActivityFeed::loadingChanged);
  int first = 0, joined = 0, forcedA = 0, forcedB = 0;
  feed.refresh(false, [&] { ++first; });
  EXPECT_TRUE(feed.loading());
  feed.refresh(false, [&] { ++joined; });
  feed.refresh(true, [&] { ++forcedA; });
  feed.refresh(true, [&] { ++forcedB; });
  history->release();
  testing::pump(main, [&] { return first == 1; });
  EXPECT_EQ(joined, 1);
  EXPECT_EQ(forcedA, 0);  // they wait for the load after it
  EXPECT_TRUE(feed.loading());
  // The follow-up load's job is held as well, so it needs a release of its own.
  history->release();
  testing::pump(main, [&] { return forcedA == 1; });
  EXPECT_EQ(forcedB, 1);
  EXPECT_EQ(loads(), 2u);  // two forced refreshes during one load: one more, not two
  EXPECT_FALSE(feed.loading());
  EXPECT_EQ(loading.count(), 4);  // true, false, true, false

  // One forced refresh during a load: exactly two in all.
  now = ten.adding(100);
  // The last load is now 100 s old, so this unforced refresh starts a load instead of only
  // merging.
  feed.refresh(false, [] {});
  feed.refresh(true, [&] { ++forcedA; });
  // Both releases are given before the pump, though the second load begins only after the first
  // has ended; a release therefore has to count for a job still to come.
  history->release();
  history->release();
  testing::pump(main, [&] { return forcedA == 2; });
  EXPECT_EQ(loads(), 4u);
}

TEST_F(FeedLoads, FailedSourcesAreNamedOnceInOrderAndPartialRowsAreKept) {
  wallets = {testing::wallet("Main", 1, true, true), testing::wallet("Savings", 2, true, false)};
  key = "KEY";
  history->answer("Hyperliquid", {{}, false, true});
  // The second flag fails the source but keeps the rows it carried; the third, used for
  // Hyperliquid and Polygon, fails it outright.
  history->answer("Solana", {{row("s1", Kind::received, "solana", 1, "SOL", ten),
                              row("s2", Kind::sent, "solana", -1, "SOL", ten.adding(1))},
                             true});
  history->answer("Polygon",
                  {{row("p1", Kind::received, "polygon", 1, "POL", ten)}, false, true});  // its rows are lost
  history->answer("Base", {{row("b1", Kind::received, "base", 1, "ETH", ten.adding(2))}});
  QSignalSpy failed(&feed, &ActivityFeed::failedChanged);
  refreshAndWait(true);
  // Both wallets fail at all three sources, six failures in all, yet each name appears once. The
  // order is alphabetical, not that of the jobs, where Solana comes first.
  EXPECT_EQ(feed.failed(), (std::vector<std::string>{"Hyperliquid", "Polygon", "Solana"}));
  EXPECT_EQ(failed.count(), 1);
  std::set<std::string> ids;
  for (const auto& item : feed.items()) ids.insert(item.id);
  // s1 and s2 came from both wallets under the same ids: one row each.
  EXPECT_EQ(ids, (std::set<std::string>{"s1", "s2", "b1"}));
  // Newest first: b1 is dated two seconds after s1, and s2 one second after it.
  EXPECT_EQ(feed.items().front().id, "b1");

  // A load where everything works empties the list of failures.
  history->answer("Hyperliquid", {});
  history->answer("Solana", {});
  history->answer("Polygon", {});
  refreshAndWait(true);
  EXPECT_TRUE(feed.failed().empty());
  // Base still answers with b1, while s1 and s2 are gone because a load replaces the earlier
  // history instead of adding to it.
  EXPECT_EQ(feed.items().size(), 1u);  // only this load's rows
}

TEST_F(FeedLoads, WithoutWalletsTheRowsGoButTheFailuresStay) {
  history->answer("Hyperliquid", {{row("h1", Kind::received, "ethereum", 1, "ETH", ten)}, false, true});
  history->answer("Ethereum", {{row("e1", Kind::received, "ethereum", 1, "ETH", ten)}});
  refreshAndWait(true);
  EXPECT_EQ(feed.failed(), (std::vector<std::string>{"Hyperliquid"}));
  EXPECT_EQ(feed.chainItems().size(), 1u);
  ledger.record(row("free", Kind::deposit, "base", 1, "USDC", ten));  // belongs to no wallet
  const auto walletRow = row("mine", Kind::deposit, "base", 2, "USDC", ten, wallets[0].id.uuidString());
  ledger.record(walletRow);
  // These are e1 from the chain and the two ledger rows. The deposits are USDC on Base and e1 is
  // ETH on Ethereum, so neither is taken for the same transfer.
  EXPECT_EQ(feed.items().size(), 3u);

  wallets.clear();
  QSignalSpy loading(&feed, &ActivityFeed::loadingChanged);
  const auto before = loads();
  refreshAndWait(true);
  // With no wallets no load starts, so loading never changes and the list of failures is left as
  // it was.
  EXPECT_EQ(loads(), before);
  EXPECT_TRUE(feed.chainItems().empty());
  EXPECT_EQ(loading.count(), 0);
  EXPECT_EQ(feed.failed(), (std::vector<std::string>{"Hyperliquid"}));
  // The row named "mine" goes with its wallet; "free" names no wallet and stays.
  ASSERT_EQ(feed.items().size(), 1u);
  EXPECT_EQ(feed.items()[0].id, "free");
  // Without wallets the clock does not move on: an unforced refresh tries again at once.
  refreshAndWait(false);
  EXPECT_TRUE(feed.loadedOnce());
}

TEST_F(FeedLoads, ARebuildThatKeepsIdsAndStatusesTellsNobody) {
  ledger.record(row("a", Kind::deposit, "base", 1, "USDC", ten));
  // The spy is made after the first record, so that record's own signal is not counted.
  QSignalSpy items(&feed, &ActivityFeed::itemsChanged);
  auto retitled = row("a", Kind::deposit, "base", 5, "USDC", ten);
  retitled.what = "A new title";
  ledger.record(retitled);
  EXPECT_EQ(items.count(), 0);
  EXPECT_EQ(feed.items()[0].what, "A new title");  // kept, untold
  ledger.record(row("a", Kind::deposit, "base", 5, "USDC", ten, "", "Failed"));
  EXPECT_EQ(items.count(), 1);
}

TEST_F(FeedLoads, AFeedGoneDuringALoadStopsItsJobs) {
  history->answer("Hyperliquid", {{}, false, false, true});
  // A feed of its own, so that the test can destroy it in mid-load. The held job is never
  // released: only the feed's destructor can end it.
  auto doomed = std::make_unique<ActivityFeed>(ActivityFeed::Services{
      .main = main, .ledger = ledger, .wallets = [this] { return wallets; }, .history = history});
  doomed->refresh(true);
  doomed.reset();  // stops the held job and joins it
  main.drain();    // its answer, if posted, finds no feed
  SUCCEED();
}

}  // namespace
}  // namespace brisel::app
