// The pending book's own poll: rounds while the book holds a transaction and none while it is
// empty, woken by the book; a young transaction cuts the slow pace of old ones short; a stop never
// waits for a round; and over the wallet service, a send on the book is settled by the poll alone
// once its block comes, as a payment made once.

#include "RpcTestSupport.h"
#include "ServiceHarness.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/service/PendingPoll.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace brisel::wallet {
namespace {

using namespace std::chrono_literals;
using test::FakeNode;
using test::ScriptedAnswer;

PendingSends::Entry entry(const std::string& hash, platform::Date date) {
  return PendingSends::Entry{hash,         "ganache",    platform::Uuid::random(), "0xrecipient", std::nullopt,
                             date,         std::nullopt, std::nullopt,             std::nullopt};
}

// What the rounds saw: the hashes on the book at each, in order. Each round ends at once. The test
// waits on what the rounds tell, for a minute at most.
struct Rounds {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::vector<std::string>> seen;

  void saw(std::vector<std::string> hashes) {
    {
      std::lock_guard guard(lock);
      seen.push_back(std::move(hashes));
    }
    changed.notify_all();
  }
  bool waitFor(const std::function<bool()>& condition) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, 60s, condition);
  }
  std::size_t count() const { return seen.size(); }  // under `lock`
  bool sawHash(const std::string& hash) const {      // under `lock`
    for (const auto& round : seen)
      if (std::find(round.begin(), round.end(), hash) != round.end()) return true;
    return false;
  }
};

class PendingPollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    book = std::make_shared<PendingSends>(defaults);
  }
  PendingPoll::Round recording() {
    return [this](std::function<void()> done) {
      std::vector<std::string> hashes;
      for (const auto& e : book->entries()) hashes.push_back(e.hash);
      rounds.saw(std::move(hashes));
      done();
    };
  }

  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<PendingSends> book;
  Rounds rounds;
};

TEST_F(PendingPollTest, RoundsComeWhileTheBookHoldsATransactionAndTheBookWakesIt) {
  PendingPoll poll(book, recording(), {.every = 5ms, .later = 5ms, .young = 3600s});
  poll.start();
  EXPECT_TRUE(poll.running());

  book->add(entry("0xa", platform::Date::now()));
  ASSERT_TRUE(rounds.waitFor([&] { return rounds.count() >= 2; })) << "no rounds while the book holds one";
  EXPECT_TRUE(rounds.waitFor([&] { return rounds.sawHash("0xa"); }));

  // Emptied, it sleeps until the book changes again; a new send wakes it.
  book->remove("0xa");
  book->add(entry("0xb", platform::Date::now()));
  ASSERT_TRUE(rounds.waitFor([&] { return rounds.sawHash("0xb"); })) << "the book's change never woke the poll";

  poll.stop();
  EXPECT_FALSE(poll.running());
  // Stopped twice, or started again: as asked.
  poll.stop();
  poll.start();
  std::size_t before = 0;
  rounds.waitFor([&] { return (before = rounds.count()), true; });
  ASSERT_TRUE(rounds.waitFor([&] { return rounds.count() > before; })) << "no rounds once started again";
}

// Transactions on record for long are looked at seldom; a new one is looked at within `every`, not
// after the slow pause.
TEST_F(PendingPollTest, ANewTransactionCutsTheSlowPaceOfOldOnesShort) {
  const platform::Date now = platform::Date::now();
  book->add(entry("0xold", now.adding(-3600)));
  PendingPoll poll(book, recording(), {.every = 5ms, .later = 3600s, .young = 120s}, [now] { return now; });
  poll.start();
  book->add(entry("0xnew", now));
  ASSERT_TRUE(rounds.waitFor([&] { return rounds.sawHash("0xnew"); })) << "the new send waited for the slow pace";
}

// A round whose loop has stopped (the app quits) never ends; the poll stops all the same, and a late
// end finds nothing to tell.
TEST_F(PendingPollTest, StoppingNeverWaitsForARoundThatDoesNotEnd) {
  std::vector<std::function<void()>> held;  // under rounds.lock
  PendingPoll poll(
      book,
      [&](std::function<void()> done) {
        {
          std::lock_guard guard(rounds.lock);
          held.push_back(std::move(done));
        }
        rounds.changed.notify_all();
      },
      {.every = 1ms});
  book->add(entry("0xa", platform::Date::now()));
  poll.start();
  ASSERT_TRUE(rounds.waitFor([&] { return !held.empty(); }));
  poll.stop();
  EXPECT_FALSE(poll.running());
  std::lock_guard guard(rounds.lock);
  EXPECT_EQ(held.size(), 1u) << "a second round was asked before the first ended";
  EXPECT_EQ(poll.rounds(), 0u);
  held.front()();  // a late end, after the stop
  EXPECT_EQ(poll.rounds(), 1u);
}

// Over the wallet service: a send on the book whose receipt the node doesn't have yet stays pending
// round after round, and once its block comes the poll alone settles it: off the book, in the log,
// a payment to its recipient once.
class PendingPollOnService : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    addresses = std::make_shared<AddressBook>(defaults);
    log = std::make_shared<SendLog>(defaults);
    service = std::make_unique<WalletService>(
        executor, std::make_shared<KeyVault>(std::make_shared<support::MemoryStore>()), addresses,
        std::make_shared<SpendLimit>(defaults), log, defaults, test::testTransport());
  }

  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> addresses;
  std::shared_ptr<SendLog> log;
  std::unique_ptr<WalletService> service;
};

TEST_F(PendingPollOnService, ASendOnTheBookSettlesByItselfOnceItsBlockComes) {
  std::atomic<bool> mined = false;
  std::atomic<int> receiptAsks = 0;
  FakeNode node;
  node.respondWith([&](const JSON& request) -> ScriptedAnswer {
    const auto method = request["method"].get<std::string>();
    if (method == "eth_getTransactionReceipt") {
      ++receiptAsks;
      if (!mined) return FakeNode::result(nullptr);
      return FakeNode::result(
          {{"status", "0x1"}, {"blockNumber", "0x5"}, {"gasUsed", "0x5208"}, {"effectiveGasPrice", "0x1"}});
    }
    if (method == "eth_getTransactionCount") return FakeNode::result("0x3");  // its nonce, not used yet
    return FakeNode::result(nullptr);
  });
  const Chain chain{"ganache", "Local", ChainKind::evm, 1337, "ETH", 18, "", node.url(), "", true, std::nullopt};
  PendingSends::Entry sent = entry("0xfeed", platform::Date::now());
  sent.recipient = "0x70997970C51812dc3A010C7d01b50e0d17dc79C8";
  sent.label = "Rent";
  sent.signer = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";
  sent.nonce = 3;
  log->record(SendLog::Entry{sent.hash, chain.id, sent.walletID, "1", "ETH", sent.recipient, sent.label, sent.date});
  service->pendingSends()->add(sent);

  service->startPendingPoll(std::vector<Chain>{chain}, {.every = 10ms});
  ASSERT_TRUE(service->pendingPoll() && service->pendingPoll()->running());
  runUntil([&] { return receiptAsks >= 3; });
  EXPECT_TRUE(service->pendingSends()->contains(sent.hash)) << "settled before its block came";
  EXPECT_FALSE(addresses->entry(sent.recipient, ChainKind::evm));

  mined = true;
  runUntil([&] { return !service->pendingSends()->contains(sent.hash); });
  const auto paid = addresses->entry(sent.recipient, ChainKind::evm);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->payments, 1);
  EXPECT_EQ(paid->label, "Rent");
  ASSERT_EQ(log->entries().size(), 1u);
  EXPECT_EQ(log->entries().front().hash, sent.hash);

  service->stopPendingPoll();
  EXPECT_FALSE(service->pendingPoll()->running());
}

// The book's own rule beneath it: of two that see one outcome, the first settles it and the second
// changes nothing, not the books beside it either.
TEST_F(PendingPollTest, AnOutcomeSettlesOnceWhoeverSeesItFirst) {
  book->add(entry("0xa", platform::Date::now()));
  std::vector<std::pair<std::string, bool>> heard;
  book->setSettled([&](const std::string& hash, bool landed) { heard.emplace_back(hash, landed); });
  int changes = 0;
  const auto listener = book->listen([&] { ++changes; });
  int payments = 0;
  EXPECT_TRUE(book->settle("0xa", true, [&] { ++payments; }));
  EXPECT_FALSE(book->settle("0xa", true, [&] { ++payments; }));
  EXPECT_FALSE(book->settle("0xa", false, [&] { ++payments; }));
  EXPECT_EQ(payments, 1);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"0xa", true}}));
  EXPECT_EQ(changes, 1);
  // A listener taken off hears nothing more.
  book->unlisten(listener);
  book->add(entry("0xb", platform::Date::now()));
  EXPECT_EQ(changes, 1);
  book->setSettled({});
}

}  // namespace
}  // namespace brisel::wallet
