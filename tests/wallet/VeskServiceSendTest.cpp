// VESK through the wallet service, against a scripted chain on 127.0.0.1: a wallet gains its VESK
// account, native and token sends (storage registration included) go from preparation through the
// wallet password, signing, the self-check and the broadcast into the books, a send whose outcome was
// not known is settled by a later look-up, and VESK balances are read.

#include "RpcTestSupport.h"
#include "ServiceHarness.h"
#include "VeskFakeChain.h"
#include "support/RefusingDefaults.h"
#include "platform/Hex.h"
#include "platform/Random.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/WalletError.h"
#include "wallet/service/WalletService.h"
#include "wallet/vesk/VeskAccount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace brisel::wallet {
namespace {

using test::FakeChain;
using test::FakeNode;
using test::kVesk;
using test::ScriptedAnswer;

constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

std::string freshImplicitAccount() {
  platform::Bytes key(32);
  platform::secureRandomBytes(key);
  return VeskAccount::implicit(key);
}

class VeskServiceSend : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    node.respondWith([this](const JSON& request) {
      std::unique_lock lock(mutex);
      // A broadcast that is held waits here, outside the chain's lock, until the test lets it go.
      if (request["method"] == "send_tx" && holdBroadcast) {
        released.wait(lock, [&] { return !holdBroadcast; });
      }
      if (request["method"] == "send_tx" && atBroadcast) atBroadcast();
      return chain.answer(request);
    });
    defaults = brisel::test::refusingDefaults(home.configHome() / "Brisel" / "defaults.json", refuse);
    book = std::make_shared<AddressBook>(defaults);
    limit = std::make_shared<SpendLimit>(defaults);
    log = std::make_shared<SendLog>(defaults);
    // A wallet from before VESK accounts came: its record has none yet.
    auto store = std::make_shared<support::MemoryStore>();
    KeyVault(store).importPhrase(kPhrase, "V");
    nlohmann::json index = nlohmann::json::parse(*store->loadIndex());
    const std::function<void(nlohmann::json&)> forget = [&](nlohmann::json& value) {
      if (value.is_object()) value.erase("veskAccount");
      if (value.is_structured()) {
        for (auto& item : value) forget(item);
      }
    };
    forget(index);
    const std::string text = index.dump();
    store->saveIndex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    vault = std::make_shared<KeyVault>(store);
    wallet = vault->wallets().front();
    ASSERT_FALSE(wallet.veskAccount);
    service =
        std::make_unique<WalletService>(executor, vault, book, limit, log, defaults, test::testTransport());
    service->setVeskClient(client(test::testTransport()));
  }

  std::shared_ptr<VeskClient> client(std::shared_ptr<RpcTransport> transport) {
    return std::make_shared<VeskClient>(node.url(), std::move(transport), [](double, std::stop_token) {});
  }
  // Gives the wallet its VESK account through the service and funds it on the chain.
  std::string addAccount() {
    const std::string account =
        await<std::string>([&](auto done) { service->addVeskAccount(wallet.id, done); });
    wallet = service->wallets().get().front();
    std::lock_guard lock(mutex);
    chain.accounts[account] = {5 * kVesk, 0, 200};
    return account;
  }
  PreparedSend prepare(const std::string& to, UInt128 value, const std::optional<Token>& token) {
    return await<PreparedSend>(
        [&](auto done) { service->prepareSend(wallet.id, Chain::vesk(), to, value, token, done); });
  }
  TxReceipt execute(const PreparedSend& send) {
    return await<TxReceipt>([&](auto done) { service->execute(send, done); });
  }
  void settle() {
    bool settled = false;
    service->settlePendingSends(std::vector<Chain>{Chain::vesk()}, [&] { settled = true; });
    runUntil([&] { return settled; });
  }
  void waitForRefresh() {
    runUntil([&] { return !service->refreshing().get(); });
  }
  void script(std::function<ScriptedAnswer()> broadcast, std::function<ScriptedAnswer()> status = {}) {
    std::lock_guard lock(mutex);
    chain.broadcast = std::move(broadcast);
    chain.status = std::move(status);
  }

  std::mutex mutex;
  std::condition_variable released;
  bool holdBroadcast = false;
  std::function<void()> atBroadcast;  // runs on the node's thread as a broadcast arrives
  std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);
  FakeChain chain;
  FakeNode node;
  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SpendLimit> limit;
  std::shared_ptr<SendLog> log;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  std::unique_ptr<WalletService> service;
  const Token usdc = *Chain::vesk().token("USDC");
};

TEST_F(VeskServiceSend, AWalletGainsItsAccountAndItsBalancesAreRead) {
  // Without an account: nothing to read on VESK, and that is no failure.
  WalletService::FetchedBalances before = await<WalletService::FetchedBalances>(
      [&](auto done) { service->fetchBalances(wallet, {Chain::vesk()}, done); });
  EXPECT_TRUE(before.balances.at("vesk").empty());
  EXPECT_TRUE(before.failed.empty());

  const std::string account =
      await<std::string>([&](auto done) { service->addVeskAccount(wallet.id, done); });
  EXPECT_TRUE(VeskAccount::isImplicit(account));
  EXPECT_EQ(service->wallets().get().front().veskAccount, account);
  EXPECT_EQ(service->selectedWalletID().get(), wallet.id);
  // The refresh it started read an account the chain does not know yet: the coin and every token at 0.
  waitForRefresh();
  const auto unknown = service->balances(Chain::vesk());
  ASSERT_EQ(unknown.size(), 1 + Chain::vesk().tokens().size());
  for (const auto& balance : unknown) EXPECT_EQ(balance.amount, 0);
  EXPECT_EQ(service->lastError().get(), std::nullopt);

  {
    std::lock_guard lock(mutex);
    chain.accounts[account] = {5 * kVesk, kVesk, 200};
    chain.tokenBalances[account] = "2500000";
  }
  const auto state = await<std::optional<VeskClient::AccountState>>(
      [&](auto done) { service->veskAccountState(account, done); });
  ASSERT_TRUE(state);
  EXPECT_EQ(state->locked, kVesk);
  wallet = service->wallets().get().front();
  const auto read = await<WalletService::FetchedBalances>(
      [&](auto done) { service->fetchBalances(wallet, {Chain::vesk()}, done); });
  const auto& list = read.balances.at("vesk");
  ASSERT_EQ(list.size(), 1 + Chain::vesk().tokens().size());
  EXPECT_EQ(list[0].amount, state->available());
  EXPECT_EQ(list[1].token, usdc);
  EXPECT_EQ(list[1].amount, 2'500'000);
}

// Native and token sends through the service, one row per answer of the chain, with what the books
// hold once any later look-up has settled them.
TEST_F(VeskServiceSend, SendOutcomes) {
  const std::string account = addAccount();
  waitForRefresh();
  {
    std::lock_guard lock(mutex);
    chain.tokenBalances[account] = "90000000";
  }
  const auto executed = [] { return FakeNode::result({{"status", {{"SuccessValue", ""}}}}); };
  const auto failed = [] { return FakeNode::result({{"status", {{"Failure", {{"ActionError", "x"}}}}}}); };
  const auto malformed = [] { return FakeNode::result({{"final_execution_status", "NONE"}}); };

  struct Row {
    std::string name;
    std::function<ScriptedAnswer()> broadcast;
    bool timesOut;                          // the node keeps the broadcast's answer past the client's wait
    std::string outcome;                    // "receipt", or the start of the sentence
    std::function<ScriptedAnswer()> later;  // what a look-up finds afterwards (none: nothing)
    bool logged;                            // in the send log in the end
    bool paid;                              // a payment in the address book in the end
    bool pending;                           // still pending in the end
  };
  const std::vector<Row> rows = {
      {"success", executed, false, "receipt", {}, true, true, false},
      {"failure", failed, false, "The VESK transaction failed (", {}, false, false, false},
      {"malformed, executed later", malformed, false, "Sent, still confirming.", executed, true, true, false},
      {"malformed, never seen", malformed, false, "Sent, still confirming.", {}, true, false, true},
      {"timeout, failed later", executed, true, "Sent, still confirming.", failed, false, false, false},
      {"answer cut off, executed later",
       [] {
         return ScriptedAnswer{200, R"({"jsonrpc":"2.0",)", {}};
       },
       false, "Sent, still confirming.", executed, true, true, false},
      {"node stopped waiting, executed later",
       [] { return test::chainError("TIMEOUT_ERROR", "Transaction timed out"); }, false,
       "Sent, still confirming.", executed, true, true, false},
      // Errors that say nothing of the transaction: it is kept and looked up like one whose answer
      // was lost.
      {"the node's internal error, executed later", [] { return test::chainError("INTERNAL_ERROR", "oops"); },
       false, "Sent, still confirming.", executed, true, true, false},
      {"an error without a cause, never seen",
       [] {
         return ScriptedAnswer{200, R"({"jsonrpc":"2.0","id":"brisel","error":{"code":-32000}})", {}};
       },
       false,
       "Sent, still confirming.",
       {},
       true,
       false,
       true},
      {"refused",
       [] { return test::chainError("INVALID_TRANSACTION", "refused by the chain"); },
       false,
       "refused by the chain",
       {},
       false,
       false,
       false},
  };
  int sends = 0;
  for (const bool token : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name + (token ? " (token)" : " (native)"));
      const std::string to = freshImplicitAccount();
      const PreparedSend send =
          token ? prepare(to, 1'000'000, usdc) : prepare(to, kVesk / 2, std::optional<Token>());
      ASSERT_TRUE(send.canSend()) << send.blockingReason().value_or("");
      const auto& payload = std::get<PreparedSend::Vesk>(send.payload);
      // A token receiver that the contract does not know yet is registered in the same transaction.
      EXPECT_EQ(payload.actions.size(), token ? 2u : 1u);
      EXPECT_EQ(payload.receiver, token ? usdc.address : to);

      const Decimal before = *limit->spentLast24h(platform::Date::now());
      script(row.broadcast, row.later);
      if (row.timesOut) {
        service->setVeskClient(client(std::make_shared<test::ShortTimeout>()));
        std::lock_guard lock(mutex);
        holdBroadcast = true;
      }
      std::string outcome = failure([&] { EXPECT_TRUE(execute(send).success); });
      if (row.timesOut) {
        {
          std::lock_guard lock(mutex);
          holdBroadcast = false;
        }
        released.notify_all();
        service->setVeskClient(client(test::testTransport()));
      }
      ++sends;
      if (outcome == "(no error)") outcome = "receipt";
      EXPECT_TRUE(outcome.starts_with(row.outcome)) << outcome;
      if (row.outcome.starts_with("The VESK")) {
        EXPECT_TRUE(outcome.ends_with(R"(): {"ActionError":"x"})")) << outcome;
      }
      waitForRefresh();
      settle();

      const auto entries = log->entries();
      const bool logged = std::any_of(entries.begin(), entries.end(),
                                      [&](const SendLog::Entry& e) { return e.recipient == to; });
      EXPECT_EQ(logged, row.logged);
      const auto paid = book->entry(to, ChainKind::vesk);
      EXPECT_EQ(paid && paid->payments == 1, row.paid);
      const auto pending = service->pendingSends()->entries();
      const bool stillPending =
          std::any_of(pending.begin(), pending.end(), [&](const auto& e) { return e.recipient == to; });
      EXPECT_EQ(stillPending, row.pending);
      // A token send counts a dollar a unit from before it went out, whatever came of it (a failure
      // on chain included), unless the chain refused it.
      const Decimal counted = token && row.name != "refused" ? Decimal(1) : Decimal(0);
      EXPECT_EQ(*limit->spentLast24h(platform::Date::now()) - before, counted);
      // A review whose send may be out is never sent again; one the chain refused may be.
      if (row.outcome != "receipt") {
        script(executed);
        const std::string again = failure([&] { execute(send); });
        const bool refused = row.name == "refused";
        EXPECT_EQ(again, refused ? "(no error)" : WalletService::reviewUsedText);
        if (refused) ++sends;
        waitForRefresh();
      }
    }
  }
  std::size_t broadcasts = 0;
  for (const auto& request : node.requests()) broadcasts += request["method"] == "send_tx";
  EXPECT_EQ(broadcasts, static_cast<std::size_t>(sends));
}

TEST_F(VeskServiceSend, MalformedAccountIdsAndAmountsAreRefused) {
  const auto refusal = [&](const std::string& to, const std::string& amount,
                           const std::optional<std::string>& symbol) {
    return failure([&] {
      await<PreparedSend>([&](auto done) { service->prepareSend(Chain::vesk(), to, amount, symbol, done); });
    });
  };
  EXPECT_EQ(refusal("bob.vesk", "1", std::nullopt), "Add a VESK account to this wallet first.");
  addAccount();
  struct Row {
    std::string to;
    std::string amount;
    std::optional<std::string> symbol;
    std::string sentence;
  };
  const std::vector<Row> rows = {
      {"Bob..vesk", "1", std::nullopt, "Not a valid address: Bob..vesk"},
      {"-bob", "1", std::nullopt, "Not a valid address: -bob"},
      {"b", "1", std::nullopt, "Not a valid address: b"},
      {"bob vesk", "1", "USDC", "Not a valid address: bob vesk"},
      {"bob.vesk", "1,5", std::nullopt, "Not a valid amount: 1,5"},
      {"bob.vesk", "-1", std::nullopt, "Not a valid amount: -1"},
      {"bob.vesk", "0.0000000000000000000000001", std::nullopt,
       "Not a valid amount: 0.0000000000000000000000001"},
      {"bob.vesk", "0.0000001", "USDC", "Not a valid amount: 0.0000001"},
      {"bob.vesk", "0", "vesk", "Not a valid amount: 0"},
      {"bob.vesk", "1", "XYZ", "That token isn't supported on this network."},
  };
  for (const auto& row : rows) EXPECT_EQ(refusal(row.to, row.amount, row.symbol), row.sentence) << row.to;
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(VeskServiceSend, ExecuteVeskChecksTheSwitchAndTheWalletBeforeSending) {
  addAccount();
  script([] {
    return FakeNode::result({{"status", {{"SuccessValue", ""}}}, {"transaction", {{"hash", "H9"}}}});
  });
  const auto run = [&](const platform::Uuid& id) {
    return await<std::string>([&](auto done) {
      service->executeVesk(id, "bob.vesk", {VeskAction::transfer(1)}, "Deposit to VESK Intents", done);
    });
  };
  service->setAllowMainnetSends(false);
  EXPECT_EQ(failure([&] { run(wallet.id); }), "Mainnet transactions are off in this build.");
  service->setAllowMainnetSends(true);
  EXPECT_EQ(failure([&] { run(platform::Uuid::random()); }), "That wallet is gone.");
  EXPECT_EQ(run(wallet.id), "H9");
  std::size_t broadcasts = 0;
  for (const auto& request : node.requests()) broadcasts += request["method"] == "send_tx";
  EXPECT_EQ(broadcasts, 1u);
  waitForRefresh();
}

// A VESK send, the wallet's own or another flow's, is on the pending book under its own hash and
// nonce before its broadcast, and off it once it executed; on a book that can't be written it is
// never broadcast.
TEST_F(VeskServiceSend, EachSendIsOnRecordBeforeItsBroadcast) {
  const std::string account = addAccount();
  waitForRefresh();
  script([] { return FakeNode::result({{"status", {{"SuccessValue", ""}}}}); });
  std::vector<PendingSends::Entry> onBook;
  std::vector<SendLog::Entry> logged;
  atBroadcast = [&] {
    onBook = service->pendingSends()->entries();
    logged = log->entries();
  };
  const auto deposit = [&] {
    return await<std::string>([&](auto done) {
      service->executeVesk(wallet.id, "bob.vesk", {VeskAction::transfer(1)}, "Deposit to VESK Intents", done);
    });
  };
  const auto broadcasts = [&] {
    std::size_t n = 0;
    for (const auto& request : node.requests()) n += request["method"] == "send_tx";
    return n;
  };

  const std::string to = freshImplicitAccount();
  const PreparedSend send = prepare(to, kVesk / 2, std::nullopt);
  std::uint64_t keyNonce = 0;
  {
    std::lock_guard lock(mutex);
    keyNonce = chain.nonce;
  }
  const TxReceipt receipt = execute(send);
  ASSERT_EQ(onBook.size(), 1u);
  EXPECT_EQ(onBook[0].hash, receipt.hash);
  EXPECT_EQ(onBook[0].chainID, Chain::vesk().id);
  EXPECT_EQ(onBook[0].signer, account);
  EXPECT_EQ(onBook[0].recipient, to);
  EXPECT_EQ(onBook[0].nonce, keyNonce + 1);
  EXPECT_EQ(onBook[0].review, send.id);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].hash, receipt.hash);
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  waitForRefresh();

  onBook.clear();
  deposit();
  ASSERT_EQ(onBook.size(), 1u);
  EXPECT_EQ(onBook[0].signer, account);
  EXPECT_EQ(onBook[0].recipient, "");
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  waitForRefresh();

  const std::size_t before = broadcasts();
  const PreparedSend unwritten = prepare(freshImplicitAccount(), kVesk / 2, std::nullopt);
  *refuse = true;  // every write of the settings file fails
  EXPECT_TRUE(
      failure([&] { execute(unwritten); }).ends_with("so nothing was sent. (No space left on device)"));
  EXPECT_EQ(failure(deposit), std::string(SendRecorder::notRecordedText) + " (No space left on device)");
  *refuse = false;
  EXPECT_EQ(broadcasts(), before);
  EXPECT_TRUE(service->pendingSends()->entries().empty());
}

}  // namespace
}  // namespace brisel::wallet
