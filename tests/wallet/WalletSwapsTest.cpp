// The swap and bridge executors joined to the wallet service: the service's switch, wallets and
// clients read on its executor while the move runs on a worker, the bridge's spend in the service's
// ledger, and the balance refresh handed back to the executor.

#include "ApiFake.h"
#include "RpcTestSupport.h"

#include "platform/UserDefaults.h"
#include "support/RefusingDefaults.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/RpcTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace brisel::wallet {
namespace {

// The chain nodes of the service: every request fails at once, so a balance refresh ends quickly
// and names the chain it could not read, without leaving the machine.
class OfflineTransport final : public RpcTransport {
 public:
  RpcAnswer post(const RpcRequest&, std::stop_token) override { throw std::runtime_error("offline"); }
};

class Swaps : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    defaults = brisel::test::refusingDefaults(home.configHome() / "Brisel" / "defaults.json", refuse);
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    auth->willAnswer("correct horse");
    record = vault->create("Swaps", 12);
    spend = std::make_shared<SpendLimit>(defaults);
    service =
        std::make_unique<WalletService>(executor, vault, std::make_shared<AddressBook>(defaults), spend,
                                        std::make_shared<SendLog>(defaults), defaults, test::testTransport());
    swaps = std::make_unique<WalletSwaps>(
        executor, *service, Jupiter::Client(jupiter.api(), std::make_shared<platform::HttpSession>()),
        [this](const Chain& chain, const std::optional<WalletRecord>& wallet, bool allow, const EVMClient&,
               KeyVault&, const std::vector<ContractCall>& calls, std::stop_token,
               const EvmSend::PendingRecorder& pending, const WalletSwaps::Hook& settled,
               const WalletSwaps::Hook& unsent) {
          seen.push_back(chain.id + (wallet ? " " + wallet->name : " none") + (allow ? " on " : " off ") +
                         std::to_string(calls.size()));
          // As the executor does: each call on record before its broadcast, off it once its receipt came
          // or the node refused it.
          for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string hash = "0xhash-" + chain.id + "-" + std::to_string(i);
            const Call call = calling ? calling(seen.size(), i) : Call::confirmed;
            if (call == Call::failsBeforeBroadcast) throw WalletError::simulationFailed("estimate failed");
            if (pending) pending(hash, 7 + i);
            onBook.push_back(service->pendingSends()->entries());
            spentAtBroadcast.push_back(spend->spentLast24h(platform::Date::now()));
            if (call == Call::refused) {
              if (settled) settled(hash);
              if (unsent) unsent(hash);
              throw WalletError::rpc(-32000, "nonce too low");
            }
            if (call == Call::unknown) throw WalletError::pending(hash, std::nullopt);
            if (call == Call::failsOnChain) {
              if (settled) settled(hash);
              throw WalletError::blocked("Move funds with Relay failed on chain (" + hash + ").");
            }
            if (settled && !leaveOnRecord) settled(hash);
          }
          return std::vector<std::string>(calls.size(), "0xhash");
        });
  }
  void TearDown() override {
    swaps.reset();
    service.reset();
  }

  // Runs `work` on a worker and the executor's jobs here until it is done (waiting on the queue,
  // never a sleep).
  std::string run(std::function<std::string()> work) {
    std::packaged_task<std::string()> task(std::move(work));
    auto result = task.get_future();
    std::jthread worker([&] { task(); });
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (executor.waitForJob(std::chrono::milliseconds(50))) executor.drain();
    }
    executor.drain();
    try {
      return result.get();
    } catch (const WalletError& e) {
      return e.description();
    }
  }

  brisel::test::TempHome home;
  support::ManualExecutor executor;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<KeyVault> vault;
  std::shared_ptr<SpendLimit> spend;
  std::shared_ptr<OfflineTransport> transport = std::make_shared<OfflineTransport>();
  WalletRecord record;
  test::ApiFake jupiter;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<WalletSwaps> swaps;
  std::vector<std::string> seen;
  std::vector<std::vector<PendingSends::Entry>> onBook;  // the pending book after each call went on it
  std::vector<std::optional<Decimal>> spentAtBroadcast;  // the spend ledger's day as each call went out
  bool leaveOnRecord = false;                            // the calls' outcomes stay unknown
  // What each call meets, by its step (counted from 1) and its place in the step.
  enum class Call { confirmed, failsBeforeBroadcast, refused, unknown, failsOnChain };
  std::function<Call(std::size_t step, std::size_t call)> calling;
  std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);
};

// A swap refused before anything was signed takes its spend back; one whose review is on the books
// already, or whose spend can't be written, is refused before Jupiter is asked.
TEST_F(Swaps, TheServicesSwitchWalletsAndBooksDecide) {
  Jupiter::Quote quote;
  quote.input = Jupiter::sol();
  quote.output = Jupiter::usdc();
  quote.raw = "{}";
  const platform::Uuid used = platform::Uuid::random();
  spend->record(Decimal(5), platform::Date::now(), used);
  const struct Case {
    const char* name;
    bool mainnet;
    bool ownWallet;
    std::optional<platform::Uuid> review;  // none: a new one
    bool refused;                          // every write of the settings fails
    std::string error;
  } cases[] = {
      {"mainnet off", false, true, std::nullopt, false, "Mainnet transactions are off in this build."},
      {"the wallet is gone", true, false, std::nullopt, false, "That wallet is gone."},
      {"the review was carried out", true, true, used, false, WalletService::reviewUsedText},
      {"the spend can't be written", true, true, std::nullopt, true,
       std::string(WalletService::spendNotRecordedText) + " (No space left on device)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->setAllowMainnetSends(c.mainnet);
    *refuse = c.refused;
    const ReviewedSpend spent{c.review.value_or(platform::Uuid::random()), Decimal(40)};
    EXPECT_EQ(run([&] {
                return swaps->executeJupiter(quote, c.ownWallet ? record.id : platform::Uuid::random(),
                                             spent);
              }),
              c.error);
    *refuse = false;
    EXPECT_EQ(spend->spentLast24h(platform::Date::now()), Decimal(5)) << "nothing counts";
  }
  EXPECT_TRUE(jupiter.requests().empty());
}

TEST_F(Swaps, ABridgeRecordsItsSpendAndRefreshesItsChains) {
  Relay::Quote quote;
  const ContractCall call{EVMAddress(EVMAddress::Bytes20{}), {1, 2, 3, 4}, 0, "Move funds with Relay"};
  quote.steps = {Relay::EvmStep{8453, {call, call}}, Relay::EvmStep{42161, {call}}};
  quote.amountOutUSD = 24.25;
  quote.feeUSD = 0.75;
  int refreshes = 0;
  std::vector<std::string> errors;
  service->refreshing().connect([&](const bool& on) { refreshes += on ? 0 : 1; });
  service->lastError().connect(
      [&](const std::optional<std::string>& e) { errors.push_back(e.value_or("")); });
  EXPECT_EQ(run([&] { return swaps->execute(quote, record.id); }), "0xhash");
  EXPECT_EQ(seen, (std::vector<std::string>{"base Swaps on 2", "arbitrum Swaps on 1"}));
  EXPECT_EQ(spend->spentLast24h(platform::Date::now()), Decimal(25));
  // Each chain's balances were read again, on the executor's orders.
  while (errors.size() < 2) {
    ASSERT_TRUE(executor.waitForJob(std::chrono::seconds(60)));
    executor.drain();
  }
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{"Couldn't reach " + Chain::arbitrum().name + ".",
                                              "Couldn't reach " + Chain::base().name + "."}));
}

// A bridge's EVM calls go on the service's pending book before their broadcast, under the wallet's
// EVM address and the nonce each took, and off it once their receipts came; one whose outcome stays
// unknown stays for a later look-up. On a book that can't be written nothing goes out.
TEST_F(Swaps, ABridgesCallsAreOnThePendingBookWhileTheyMayLand) {
  Relay::Quote quote;
  const ContractCall call{EVMAddress(EVMAddress::Bytes20{}), {1, 2, 3, 4}, 0, "Move funds with Relay"};
  quote.steps = {Relay::EvmStep{8453, {call, call}}};
  EXPECT_EQ(run([&] { return swaps->execute(quote, record.id); }), "0xhash");
  ASSERT_EQ(onBook.size(), 2u);
  ASSERT_EQ(onBook[0].size(), 1u);
  EXPECT_EQ(onBook[0][0].hash, "0xhash-base-0");
  EXPECT_EQ(onBook[0][0].chainID, Chain::base().id);
  EXPECT_EQ(onBook[0][0].walletID, record.id);
  EXPECT_EQ(onBook[0][0].signer, record.evmAddress);
  EXPECT_EQ(onBook[0][0].nonce, 7u);
  EXPECT_EQ(onBook[0][0].recipient, "");
  ASSERT_EQ(onBook[1].size(), 1u);  // the first call's receipt took it off
  EXPECT_EQ(onBook[1][0].nonce, 8u);
  EXPECT_TRUE(service->pendingSends()->entries().empty());

  leaveOnRecord = true;
  onBook.clear();
  EXPECT_EQ(run([&] { return swaps->execute(quote, record.id); }), "0xhash");
  EXPECT_EQ(service->pendingSends()->entries().size(), 2u);
  for (const auto& entry : service->pendingSends()->entries()) service->pendingSends()->remove(entry.hash);

  *refuse = true;  // every write of the settings file fails
  onBook.clear();
  EXPECT_EQ(run([&] { return swaps->execute(quote, record.id); }),
            std::string(SendRecorder::notRecordedText) + " (No space left on device)");
  *refuse = false;
  EXPECT_TRUE(onBook.empty());
  EXPECT_TRUE(service->pendingSends()->entries().empty());
}

// A bridge's dollars count from before its first call leaves, so that a quit or a kill during the
// broadcast leaves them counted; they go again only when the run ended with nothing gone out (a call
// that landed failed went out), and a bridge whose spend can't be written, or that doesn't fit in
// what is left of the daily limit, sends nothing.
TEST_F(Swaps, ABridgesSpendIsBookedBeforeItsFirstBroadcast) {
  Relay::Quote quote;
  const ContractCall call{EVMAddress(EVMAddress::Bytes20{}), {1, 2, 3, 4}, 0, "Move funds with Relay"};
  quote.steps = {Relay::EvmStep{8453, {call}}, Relay::EvmStep{42161, {call}}};
  quote.amountInUSD = 25;
  using Outcome = std::pair<std::size_t, Call>;  // the step and what its call meets
  const struct Case {
    const char* name;
    std::optional<Outcome> outcome;  // none: every call confirmed
    bool refused;                    // every write of the settings fails
    std::size_t broadcasts;
    bool counted;
  } cases[] = {
      {"every step confirmed", std::nullopt, false, 2, true},
      {"the first call refused by the node", Outcome{1, Call::refused}, false, 1, false},
      {"the first call's outcome unknown", Outcome{1, Call::unknown}, false, 1, true},
      {"the first call fails before its broadcast", Outcome{1, Call::failsBeforeBroadcast}, false, 0, false},
      {"the second step refused after the first went out", Outcome{2, Call::refused}, false, 2, true},
      {"the first call lands failed", Outcome{1, Call::failsOnChain}, false, 1, true},
      {"the spend can't be written", std::nullopt, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    spentAtBroadcast.clear();
    calling = [&](std::size_t step, std::size_t) {
      return c.outcome && c.outcome->first == step ? c.outcome->second : Call::confirmed;
    };
    const Decimal before = *spend->spentLast24h(platform::Date::now());
    *refuse = c.refused;
    const std::string outcome = run([&] { return swaps->execute(quote, record.id); });
    *refuse = false;
    if (c.refused) {
      EXPECT_EQ(outcome, std::string(WalletService::spendNotRecordedText) + " (No space left on device)");
      EXPECT_TRUE(seen.empty()) << "nothing is sent";
    }
    EXPECT_EQ(spentAtBroadcast.size(), c.broadcasts);
    for (const auto& atBroadcast : spentAtBroadcast)
      EXPECT_EQ(atBroadcast, before + Decimal(25)) << "counted as the call went out";
    EXPECT_EQ(spend->spentLast24h(platform::Date::now()), before + Decimal(c.counted ? 25 : 0));
    for (const auto& entry : service->pendingSends()->entries()) service->pendingSends()->remove(entry.hash);
  }

  // What is left today is less than the bridge's dollars: refused before anything is sent.
  spend->setDailyLimitUSD(*spend->spentLast24h(platform::Date::now()) + Decimal(24));
  seen.clear();
  const Decimal before = *spend->spentLast24h(platform::Date::now());
  EXPECT_EQ(run([&] { return swaps->execute(quote, record.id); }),
            "Only $24 of your " + SpendPolicy::money(before + Decimal(24)) + " daily limit is left.");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(spend->spentLast24h(platform::Date::now()), before);
}

}  // namespace
}  // namespace brisel::wallet
