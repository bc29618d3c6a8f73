// The states of the Earn page's Explore and Your deposits tabs: the DeFi list over a local stand-in
// of the yields service in each state of the feed (under Qt's model tester); the funding-carry list
// over the feed's perps as the feed describes them; and the deposits tab over a wallet whose reads
// the test answers one by one — no wallet, reading, nothing, rows with a failed network, the newest
// read winning, a withdrawal whose wallet is gone, an approved withdrawal reading again, the
// Hyperliquid line.

#include "wallet/MarketFake.h"

#include "app/AppModelFixture.h"
#include "app/earn/EarnCarryState.h"
#include "app/earn/EarnDeFiState.h"
#include "app/earn/EarnPositionsState.h"
#include "app/earn/EarnViewModel.h"
#include "app/earn/EarnVaultState.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/YieldsFeed.h"
#include "app/wallets/AaveWithdrawal.h"
#include "app/wallets/ApprovalReview.h"

#include "../wallets/WalletSourceFake.h"
#include "support/ScopedEnv.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace brisel::app::test {
namespace {

using Answer = wallet::test::MarketFake::Answer;
using nlohmann::json;
using wallet::Chain;

// One pool in the JSON form the service answers with. Size and rate are the same for all rows,
// leaving the network, symbol and stablecoin flag to tell them apart.
json poolRow(const std::string& id, const std::string& chain, const std::string& symbol, bool stable) {
  return {{"pool", id}, {"chain", chain}, {"project", "aave-v3"}, {"symbol", symbol},    {"tvlUsd", 5e7},
          {"apy", 4.5}, {"apyBase", 4.5}, {"stablecoin", stable}, {"exposure", "single"}};
}

// The rows' keys in shown order: pool ids on the DeFi list, coins on the carry list.
QStringList keys(const RecordListModel& rows) {
  QStringList out;
  for (const auto& row : rows.rows()) out << row.key;
  return out;
}

TEST(EarnTabStates, TheDeFiListFollowsTheFeedTheFilterAndTheNetwork) {
  brisel::test::UserLocale english{"en_US.UTF-8"};  // the expected texts are English
  support::ManualExecutor main;
  wallet::test::MarketFake fake;
  Answer pools{500, "down"};
  fake.respondWith([&](const auto&) { return pools; });
  YieldsFeed feed(YieldsFeed::Services{
      main, std::make_shared<const wallet::EarnAPI>(
                std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), fake.origin())});
  const auto settle = [&] {
    // The load runs off this thread and comes back as jobs on main. A job or a fetch under way
    // sets the count back to 0, so the loop ends after ten quiet rounds in a row, about 200 ms.
    // Stopping at the first empty queue could miss an answer still on its way.
    for (int quiet = 0; quiet < 10;) {
      quiet = main.waitForJob(std::chrono::milliseconds(20)) || feed.fetching() ? 0 : quiet + 1;
      main.drain();
      QCoreApplication::processEvents();
    }
  };

  EarnDeFiState defi;
  // Attached before the feed is set, so the changes of rows below are checked as they happen;
  // Fatal ends the run at the first broken model signal.
  QAbstractItemModelTester tester(&defi.rowList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(defi.status(), "loading");
  EXPECT_EQ(defi.statusText(), "Loading yields from DefiLlama");
  defi.setYields(&feed);
  defi.poll();
  settle();
  EXPECT_EQ(defi.status(), "failed");
  EXPECT_EQ(defi.statusText(), "Couldn't reach DefiLlama");
  // The note names the source of the rates shown, so it stays hidden while the feed has no pools.
  EXPECT_FALSE(defi.showsSource());

  pools = Answer::json({{"data", json::array({poolRow("eth-usdc", "Ethereum", "USDC", true),
                                              poolRow("base-weth", "Base", "WETH", false),
                                              poolRow("bsc-usdt", "BSC", "USDT", true)})}});
  defi.retry();
  settle();
  EXPECT_EQ(defi.status(), "");
  EXPECT_TRUE(defi.showsSource());
  EXPECT_EQ(keys(defi.rowList()), (QStringList{"eth-usdc", "base-weth", "bsc-usdt"}));
  // The filter and the network work on the pools already held: the rows change within the call,
  // with no request and nothing to settle.
  defi.setFilter("Stablecoins");
  EXPECT_EQ(keys(defi.rowList()), (QStringList{"eth-usdc", "bsc-usdt"}));
  defi.setChain("BSC");
  EXPECT_EQ(defi.menuLabel(), "BNB Chain");
  EXPECT_EQ(keys(defi.rowList()), (QStringList{"bsc-usdt"}));
  // The network is still BSC here, whose one pool is USDT, so the BTC filter leaves nothing. That
  // is "empty", not "failed", because the feed itself did load.
  defi.setFilter("BTC");
  EXPECT_EQ(defi.status(), "empty");
  EXPECT_EQ(defi.statusText(), "No pools match");
  EXPECT_TRUE(defi.showsSource()) << "the note stays while the feed has pools";
  defi.setFilter("All");
  defi.setChain("All");
  EXPECT_EQ(defi.menuLabel(), "All networks");
  EXPECT_EQ(defi.rowList().count(), 3);
  // The five networks of the rules plus "All networks", which comes first.
  EXPECT_EQ(defi.networks().size(), 6);
  EXPECT_EQ(defi.networks().at(0).toMap().value("title").toString(), "All networks");
}

// A perp as the map the feed hands to the view. Funding and volume are what the carry rules choose
// and order by; the other values are fixed.
QVariantMap perp(const QString& coin, double funding, double vol) {
  return {{"coin", coin}, {"px", 10.0}, {"prev", 10.0}, {"funding", funding},
          {"oi", 1.0},    {"vol", vol}, {"maxLev", 10}};
}

TEST(EarnTabStates, TheCarryListFollowsThePerpsAndTheCompactForm) {
  brisel::test::UserLocale english{"en_US.UTF-8"};  // the expected texts are English
  EarnCarryState carry;
  QAbstractItemModelTester tester(&carry.rowList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(carry.status(), "loading");
  EXPECT_EQ(carry.statusText(), "Loading funding rates");
  EXPECT_FALSE(carry.showsSource());
  // With no perps held, the perp state decides the status: "failed" shows the failure, and "ready"
  // still reads as loading until perps arrive.
  carry.setPerpState("failed");
  EXPECT_EQ(carry.status(), "failed");
  EXPECT_EQ(carry.statusText(), "Couldn't reach Hyperliquid");
  carry.setPerpState("ready");
  EXPECT_EQ(carry.status(), "loading") << "a feed that loaded without perps still says loading";

  // Below the floor only: no rows, but the note shows and no status.
  carry.setPerps({{"DOGE", perp("DOGE", 0.0001, 1e6)}});
  // DOGE's volume of 1,000,000 is under the floor of 20,000,000. An empty list is then a result
  // and not a wait, so the status is clear.
  EXPECT_EQ(carry.status(), "");
  EXPECT_TRUE(carry.showsSource());
  EXPECT_EQ(carry.rowList().count(), 0);

  carry.setPerpState("failed");  // a later failure leaves the rows alone
  // The map is ordered by key, which puts BTC first, yet ETH leads the list because 0.00003 is the
  // larger rate by size. TSLA is dropped for its prefix although its volume is over the floor.
  carry.setPerps({{"BTC", perp("BTC", 0.00001, 1.2e9)},
                  {"ETH", perp("ETH", -0.00003, 8e8)},
                  {"xyz:TSLA", perp("xyz:TSLA", 0.001, 9e9)}});
  EXPECT_EQ(carry.status(), "");
  EXPECT_EQ(keys(carry.rowList()), (QStringList{"ETH", "BTC"}));
  EXPECT_EQ(carry.rowList().get(1).value("title").toString(), "BTC cash and carry");
  // The form changes the texts of the rows already there and keeps their order, with no new perps
  // needed.
  carry.setCompact(true);
  EXPECT_EQ(carry.rowList().get(1).value("title").toString(), "BTC");
  EXPECT_EQ(carry.rowList().get(1).value("detail").toString(), "Cash and carry, 0.001%/h");
  // 0.00003 * 8760 = 0.2628, shown as 26.3% without the minus of ETH's funding.
  EXPECT_EQ(carry.rowList().get(0).value("rate").toString(), "26.3%");
}

TEST(EarnTabStates, TheVaultFieldAsksOnlyAboutText) {
  EarnVaultState vault;
  EXPECT_FALSE(vault.canAsk());
  vault.setText(" \n ");
  EXPECT_FALSE(vault.canAsk());
  EXPECT_EQ(vault.question(), "");
  vault.setText("  0xabc  ");
  EXPECT_TRUE(vault.canAsk());
  EXPECT_EQ(vault.question(),
            "Reverse engineer this vault: where does its yield come from, and what are the risks? 0xabc");
  // Trimming happens in the question alone. The field keeps what was typed, so spaces don't vanish
  // under the user's cursor.
  EXPECT_EQ(vault.text(), "  0xabc  ");
}

// A wallet whose position reads each wait until the test answers them.
class HeldEarnWallet final : public EarnWallet {
 public:
  std::shared_ptr<const wallet::EVMClient> evm(const Chain&) override { return nullptr; }
  // Keeps the calls for the test to look at and reports success before returning, so an approved
  // withdrawal completes without a network.
  void executeCalls(const platform::Uuid&, const Chain&, std::vector<wallet::ContractCall> calls,
                    const wallet::ReviewedSpend&, Sent done, wallet::HandedOver) override {
    sent.push_back(std::move(calls));
    done({"0x01"}, nullptr);
  }
  std::optional<wallet::SpendPolicy> policy() override { return std::nullopt; }
  // Called on a worker thread, where it blocks until the test answers. Its place in reads_ is the
  // order in which the reads began, and that is the index answer() takes.
  wallet::AavePositions positions(const std::vector<wallet::WalletRecord>&, std::stop_token stop) override {
    auto answer = std::make_shared<std::promise<wallet::AavePositions>>();
    auto future = answer->get_future();
    {
      // The lock covers just the push. Holding it during the wait below would keep answer() from
      // ever reaching the promise.
      std::lock_guard guard(lock_);
      reads_.push_back(answer);
    }
    changed_.notify_all();
    // Waits in short steps so that a stop request is noticed. A read that no test answers then
    // ends with an exception instead of holding its worker for good.
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      if (stop.stop_requested()) throw std::runtime_error("stopped");
    return future.get();
  }
  // Waits for read `index` (from 0) to have begun and answers it.
  void answer(std::size_t index, wallet::AavePositions positions) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(10), [&] { return reads_.size() > index; });
    // The wait above can time out; without this check the next line would index past the end. A
    // read can be answered once: setting the same promise again throws.
    ASSERT_GT(reads_.size(), index);
    reads_[index]->set_value(std::move(positions));
  }
  // Counts the reads begun, answered or not. The tab's finished() counts those that have landed,
  // and the tests use the two to fix the order of events.
  std::size_t reads() {
    std::lock_guard guard(lock_);
    return reads_.size();
  }

  std::vector<std::vector<wallet::ContractCall>> sent;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<std::promise<wallet::AavePositions>>> reads_;
};

class EarnPositionsTab : public AppModelTest {
 protected:
  // Rates and amounts are shown in the user's locale; the expected texts are written in English.
  brisel::test::UserLocale english{"en_US.UTF-8"};
  void SetUp() override {
    source->records = {record(1, "0xa11ce00000000000000000000000000000000001")};  // no checksum to check
    vm = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source});
    // No provider: these tests are about deposits, so the feed has nothing to ask.
    yields = std::make_unique<YieldsFeed>(YieldsFeed::Services{main, nullptr});
    model = make(false);
    // Joins the withdrawal to the held wallet, passing on the id of the review the user approved.
    // The second function gives the same pool address for any network, so no lookup is needed.
    withdrawal = std::make_shared<const AaveWithdrawal>(
        *vm, main,
        [this](const platform::Uuid& id, const Chain& chain, std::vector<wallet::ContractCall> calls,
               const platform::Uuid& review, AaveWithdrawal::Sent done, wallet::HandedOver handed) {
          wallet->executeCalls(id, chain, std::move(calls), {review}, std::move(done), std::move(handed));
        },
        [](const Chain&) { return wallet::EVMAddress::parse("0x87870Bca3F3fD6335C3F4ce8392D69350B4fA4E2"); });
    earn = std::make_unique<EarnViewModel>(EarnViewModel::Services{.main = main,
                                                                   .yields = *yields,
                                                                   .toasts = toasts,
                                                                   .wallet = wallet,
                                                                   .wallets = vm.get(),
                                                                   .withdrawal = withdrawal});
    earn->setModel(model.get());
    host.setModel(model.get());
    // The wallet list is loaded before a test begins, so that a tab opened next finds one wallet
    // and starts reading instead of saying there is none.
    vm->refresh();
    source->answerAll();
    pump([&] { return vm->loaded(); });
  }
  // The view model holds a plain pointer to vm, so it goes first, while vm still exists.
  void TearDown() override { earn.reset(); }

  // Runs the main thread's work until the condition holds, for ten seconds at most. It also
  // answers the wallet source's requests, but not the position reads, which wait for the test. A
  // failed ASSERT leaves this function and not the test that called it.
  void pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
      main.waitForJob(std::chrono::milliseconds(5));
      main.drain();
      source->answerAll();
      QCoreApplication::processEvents();
    }
  }
  // Activating comes last because it begins read 0, for which the tab needs its view model. A test
  // using this must therefore count its own reads from 1.
  std::unique_ptr<EarnPositionsState> tab() {
    auto state = std::make_unique<EarnPositionsState>();
    state->setEarn(earn.get());
    state->setHost(&host);
    state->setActive(true);
    return state;
  }
  // The wallet's id comes from record(), so it matches the wallets in the source. The network must
  // list USDC, since the result of the lookup is used without a check.
  wallet::AavePosition position(unsigned char wallet, const Chain& chain, wallet::UInt128 amount,
                                std::optional<double> apy) const {
    return {record(wallet).id, chain, *chain.token("USDC"), amount, apy};
  }

  // Members are destroyed from the last to the first, so the host and the withdrawal go before the
  // model and the wallets they refer to. Keep that order when adding one.
  std::shared_ptr<WalletSourceFake> source = std::make_shared<WalletSourceFake>();
  std::shared_ptr<HeldEarnWallet> wallet = std::make_shared<HeldEarnWallet>();
  std::unique_ptr<WalletsViewModel> vm;
  std::unique_ptr<YieldsFeed> yields;
  std::unique_ptr<AppModel> model;
  std::shared_ptr<const AaveWithdrawal> withdrawal;
  std::unique_ptr<EarnViewModel> earn;
  ApprovalHost host;
};

TEST_F(EarnPositionsTab, ReadsThenShowsNothingRowsAndTheNetworksThatFailed) {
  auto state = tab();
  QAbstractItemModelTester tester(&state->rowList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(state->block(), "reading");
  wallet->answer(0, {});
  pump([&] { return state->loaded(); });
  EXPECT_EQ(state->block(), "nothing");
  EXPECT_FALSE(state->showsSource());

  // Nothing supplied and a network unreachable: no empty block, only the line; Retry reads again.
  state->retry();
  wallet->answer(1, {{}, {Chain::arbitrum()}});
  // Waits on the count, since loaded() has been true from the first read on and would return at
  // once.
  pump([&] { return state->finished() == 2; });
  // With a network unreachable, deposits may exist there, so the tab can't claim that there is
  // nothing.
  EXPECT_EQ(state->block(), "");
  EXPECT_EQ(state->unreachable(), "Couldn't reach Arbitrum, so deposits there aren't shown");

  // A second wallet: the tab reads again by itself and the place lines name the wallets.
  source->records.push_back(record(2, "0x2222222222222222222222222222222222222222"));
  source->records[1].name = "Travel";
  vm->refresh();
  // No retry is called: the changed wallet list alone begins the third read. Waiting for it to
  // begin makes index 2 below the right one.
  pump([&] { return wallet->reads() == 3; });
  wallet->answer(
      2, {{position(1, Chain::base(), 1'250'004'123, 0.04123), position(2, Chain::base(), 5'000'000, {})},
          {Chain::arbitrum()}});
  pump([&] { return state->finished() == 3; });
  ASSERT_EQ(state->rowList().count(), 2);
  const auto first = state->rowList().get(0);
  EXPECT_EQ(first.value("title").toString(), "Aave USDC");
  // The name appears now that there are two wallets, as in the rules for places.
  EXPECT_EQ(first.value("place").toString(), "Base, Wallet 1");
  EXPECT_EQ(first.value("amount").toString(), "1250.0041 USDC");
  EXPECT_EQ(first.value("rate").toString(), "4.12% APY");
  EXPECT_TRUE(first.value("rateKnown").toBool());
  EXPECT_EQ(first.value("logo").toString(), "USDC");
  EXPECT_EQ(state->rowList().get(1).value("place").toString(), "Base, Travel");
  EXPECT_EQ(state->rowList().get(1).value("amount").toString(), "5 USDC");
  EXPECT_EQ(state->rowList().get(1).value("rate").toString(), "APY unknown");
  EXPECT_TRUE(state->showsSource());
  EXPECT_FALSE(state->unreachable().isEmpty());

  // Every wallet removed: "No wallet yet" and no line left behind.
  source->records.clear();
  vm->refresh();
  // The tab gets here with no position read to answer, which the unchanged count of 3 below
  // confirms.
  pump([&] { return state->block() == "noWallet"; });
  EXPECT_EQ(state->rowList().count(), 0);
  EXPECT_TRUE(state->unreachable().isEmpty());
  EXPECT_EQ(wallet->reads(), 3u) << "no wallet: nothing to read";
}

TEST_F(EarnPositionsTab, TheNewestReadBegunWins) {
  auto state = tab();
  wallet->answer(0, {{position(1, Chain::base(), 7'000'000, 0.04)}, {}});
  pump([&] { return state->finished() == 1; });
  // A read begun before a withdrawal, and the one an approval begins after it.
  // Each read waits on its own worker, so the second is let begin only once the first has: the
  // wallet then sees them in the order the tab began them.
  state->retry();
  pump([&] { return wallet->reads() == 2; });
  // Raising the count is how the tab learns of an approval; it begins a read in response.
  model->setApprovalCount(model->approvalCount() + 1);
  pump([&] { return wallet->reads() == 3; });
  wallet->answer(2, {{position(1, Chain::base(), 2'000'000, 0.04)}, {}});  // after: 2 left
  pump([&] { return state->finished() == 2; });
  wallet->answer(1, {{position(1, Chain::base(), 7'000'000, 0.04)}, {}});  // before, landing last
  // The older answer must have landed before the check, or the test would pass without having
  // tried it. It counts as finished, but its 7 USDC doesn't replace the 2 USDC of the read begun
  // later.
  pump([&] { return state->finished() == 3; });
  ASSERT_EQ(state->rowList().count(), 1);
  EXPECT_EQ(state->rowList().get(0).value("amount").toString(), "2 USDC");
}

TEST_F(EarnPositionsTab, AWithdrawalWhoseWalletIsGoneSaysSoAndKeepsSayingIt) {
  source->records.push_back(record(2, "0x2222222222222222222222222222222222222222"));
  vm->refresh();
  pump([&] { return vm->wallets().size() == 2; });
  auto state = tab();
  wallet->answer(0, {{position(2, Chain::base(), 3'000'000, 0.05)}, {}});
  pump([&] { return state->finished() == 1; });
  // The id is taken while the row is shown; the test uses it after the wallet behind it has been
  // removed.
  const QString id = state->rowList().get(0).value("id").toString();

  source->records.pop_back();
  vm->refresh();
  pump([&] { return wallet->reads() == 2; });  // the list changed: a read begins
  state->withdraw(id);                         // before it lands, on the row still shown
  // The refusal is set within the call, so nothing is pumped, and neither the host nor the model
  // is left with an approval for a wallet that no longer exists.
  EXPECT_EQ(state->error(), "That wallet is gone.");
  EXPECT_FALSE(host.waiting());
  EXPECT_FALSE(model->hasApproval());
  wallet->answer(1, {});
  pump([&] { return state->finished() == 2; });
  // A read landing afterwards doesn't clear the message, or the user could lose it before having
  // read it.
  EXPECT_EQ(state->error(), "That wallet is gone.");
}

TEST_F(EarnPositionsTab, AnApprovedWithdrawalReadsAgainAndRefreshesTheWallets) {
  auto state = tab();
  wallet->answer(0, {{position(1, Chain::ethereum(), 5'000'000, 0.041)}, {}});
  pump([&] { return state->finished() == 1; });
  state->withdraw(state->rowList().get(0).value("id").toString());
  EXPECT_TRUE(state->error().isEmpty());
  // The request is prepared off this call, so the approval has to be waited for, while an error
  // would already show above.
  pump([&] { return model->hasApproval(); });
  EXPECT_EQ(model->approval()->title, "Withdraw all USDC from Aave");

  ApprovalReview review;
  review.setApp(model.get());
  // The scan comes before the approval, and the check below stops the test if the review can't be
  // approved yet.
  review.scan();
  ASSERT_TRUE(review.canApprove());
  // Taken just before approving, so that a higher count later can be put down to the refresh after
  // the withdrawal.
  const int balances = source->balanceReads;
  review.approve();
  // The approval counts (one read) and the completion reads (another), then the wallets refresh.
  pump([&] { return wallet->reads() >= 3; });
  wallet->answer(1, {});
  wallet->answer(2, {});
  // Three reads have landed: the one on opening and the two begun by the approval. The balances
  // are waited for as well because they are refreshed after the reads begin.
  pump([&] { return state->finished() == 3 && source->balanceReads > balances; });
  // One entry per executed batch, however many calls it holds, so this shows that the withdrawal
  // was sent once.
  EXPECT_EQ(wallet->sent.size(), 1u);
  EXPECT_EQ(state->block(), "nothing");
}

TEST_F(EarnPositionsTab, TheHyperliquidLineAndItsOpen) {
  auto state = tab();
  EXPECT_EQ(state->hyperliquidValue(), "");
  state->setAccountValue(0.0);
  // An account worth zero shows no line, the same as an unknown value; the invalid QVariant below
  // clears a value shown before.
  EXPECT_EQ(state->hyperliquidValue(), "");
  state->setAccountValue(1234.5);
  EXPECT_EQ(state->hyperliquidValue(), "$1,234.50");
  state->setAccountValue(QVariant());
  EXPECT_EQ(state->hyperliquidValue(), "");
  state->openHyperliquid();
  // Opening moves the app to the trade page and asks for its positions tab by name.
  EXPECT_EQ(model->route(), Route::trade);
  EXPECT_EQ(model->tabRequest(), std::optional<std::string>("positions"));
  // Opening the tab began a read that this test has no use for; answering it lets its worker
  // finish.
  wallet->answer(0, {});
}

}  // namespace
}  // namespace brisel::app::test
