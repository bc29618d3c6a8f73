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
               const EvmSend::PendingRecorder& pending,
               const std::function<void(const std::string&)>& settled) {
          seen.push_back(chain.id + (wallet ? " " + wallet->name : " none") + (allow ? " on " : " off ") +
                         std::to_string(calls.size()));
          // As the executor does: each call on record before its broadcast, off it once its receipt came.
          for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string hash = "0xhash-" + chain.id + "-" + std::to_string(i);
            if (pending) pending(hash, 7 + i);
            onBook.push_back(service->pendingSends()->entries());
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
  bool leaveOnRecord = false;                            // the calls' outcomes stay unknown
  std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(Swaps, TheServicesSwitchAndWalletsDecide) {
  Jupiter::Quote quote;
  quote.input = Jupiter::sol();
  quote.output = Jupiter::usdc();
  quote.raw = "{}";
  service->setAllowMainnetSends(false);
  EXPECT_EQ(run([&] { return swaps->executeJupiter(quote, record.id); }),
            "Mainnet transactions are off in this build.");
  service->setAllowMainnetSends(true);
  EXPECT_EQ(run([&] { return swaps->executeJupiter(quote, platform::Uuid::random()); }),
            "That wallet is gone.");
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

}  // namespace
}  // namespace brisel::wallet
