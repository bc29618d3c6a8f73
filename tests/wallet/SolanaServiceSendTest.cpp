// Solana sends through the wallet service, from preparation to the books, on the local LiteSVM node
// (BRISEL_TEST_SVM_RPC, started by scripts/with-services), and Solana balances as the service reads
// them. Every test sends from a fresh wallet of its own, as the node is shared.

#include "RpcTestSupport.h"
#include "ServiceHarness.h"
#include "SvmNodeProxy.h"
#include "platform/Random.h"
#include "platform/crypto/Ed25519.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/WalletError.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace brisel::wallet {
namespace {

SolanaPublicKey freshKey() {
  platform::Bytes seed(32);
  platform::secureRandomBytes(seed);
  return SolanaPublicKey(*platform::Ed25519::publicKey(seed));
}

class SolanaServiceSend : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    const char* url = std::getenv("BRISEL_TEST_SVM_RPC");
    ASSERT_NE(url, nullptr) << "BRISEL_TEST_SVM_RPC is not set: run the tests under scripts/with-services";
    url_ = url;
    // The devnet row, on the local node: a test network, so nothing has a price but stablecoins.
    chain = Chain::solanaDevnet();
    chain.rpc = url_;
    node_.emplace(url_, test::testTransport());

    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    book = std::make_shared<AddressBook>(defaults);
    limit = std::make_shared<SpendLimit>(defaults);
    log = std::make_shared<SendLog>(defaults);
    vault = std::make_shared<KeyVault>(std::make_shared<support::MemoryStore>());
    wallet = vault->create("S", 12);
    service =
        std::make_unique<WalletService>(executor, vault, book, limit, log, defaults, test::testTransport());
    owner = *SolanaPublicKey::parse(wallet.solanaAddress);
  }

  void admin(const std::string& method, const nlohmann::json& params) {
    test::svmAdmin(url_, method, params);
  }
  const SolanaClient& node() const { return *node_; }

  PreparedSend prepare(const std::string& to, UInt128 value,
                       const std::optional<Token>& token = std::nullopt) {
    return await<PreparedSend>(
        [&](auto done) { service->prepareSend(wallet.id, chain, to, value, token, done); });
  }
  TxReceipt execute(const PreparedSend& send) {
    return await<TxReceipt>([&](auto done) { service->execute(send, done); });
  }

  brisel::test::TempHome home;
  std::string url_;
  std::optional<SolanaClient> node_;
  Chain chain;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SpendLimit> limit;
  std::shared_ptr<SendLog> log;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  SolanaPublicKey owner{SolanaPublicKey::Bytes32{}};
  std::unique_ptr<WalletService> service;
};

TEST_F(SolanaServiceSend, SolAndSplToFreshRecipientsGoThroughReviewSigningAndTheBooks) {
  const SolanaPublicKey mint = freshKey();
  admin("brisel_airdrop", {wallet.solanaAddress, 2'000'000'000ULL});
  admin("brisel_createMint", {mint.description(), 6, wallet.solanaAddress});
  admin("brisel_mintTo", {wallet.solanaAddress, mint.description(), 9'000'000});
  const Token token{chain.id, "TST", "Test", mint.description(), 6};

  // SOL to an address that has never held any, typed with blanks around it.
  const SolanaPublicKey to = freshKey();
  const PreparedSend sol = prepare(" " + to.description() + "\t", 700'000'000);
  ASSERT_TRUE(std::holds_alternative<PreparedSend::Solana>(sol.payload));
  EXPECT_EQ(std::get<PreparedSend::Solana>(sol.payload).instructions.size(), 3u);
  EXPECT_EQ(sol.recipient, to.description());
  EXPECT_EQ(sol.recipientInput, to.description());
  EXPECT_EQ(sol.checks.at(0).title, "Simulation matches summary");
  EXPECT_EQ(sol.checks.at(2).title, "First payment to this address");
  EXPECT_EQ(sol.checks.at(3).detail, "Test coins have no price.");
  const core::Approval approval = service->approval(sol);
  EXPECT_EQ(approval.kind, "Send on Solana Devnet");
  EXPECT_EQ(approval.title, "Send 0.7 SOL");

  const TxReceipt solReceipt = execute(sol);
  EXPECT_TRUE(solReceipt.success);
  EXPECT_EQ(solReceipt.chain.id, chain.id);
  EXPECT_EQ(node().balance(to), 700'000'000u);
  EXPECT_EQ(node().balance(owner), 2'000'000'000ULL - 700'000'000u - sol.networkFee);

  // The token to a fresh recipient: its token account is made in the same transaction, paid by us.
  const SolanaPublicKey other = freshKey();
  const PreparedSend spl = prepare(other.description(), 4'000'000, token);
  EXPECT_EQ(std::get<PreparedSend::Solana>(spl.payload).instructions.size(), 4u);
  EXPECT_TRUE(spl.canSend()) << spl.blockingReason().value_or("");
  const TxReceipt splReceipt = execute(spl);
  EXPECT_TRUE(splReceipt.success);
  EXPECT_EQ(node().tokenBalance(other, mint), UInt128{4'000'000});
  EXPECT_EQ(node().tokenBalance(owner, mint), UInt128{5'000'000});

  // Both are in the send log under their signatures and are payments in the address book.
  const auto entries = log->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].hash, splReceipt.hash);
  EXPECT_EQ(entries[0].amount, "4");
  EXPECT_EQ(entries[0].symbol, "TST");
  EXPECT_EQ(entries[1].hash, solReceipt.hash);
  EXPECT_EQ(entries[1].amount, "0.7");
  EXPECT_EQ(entries[1].recipient, to.description());
  for (const auto& paid : {to, other}) {
    const auto entry = book->entry(paid.description(), ChainKind::solana);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->payments, 1);
  }
  EXPECT_TRUE(service->pendingSends()->entries().empty());

  // The refresh each send started shows the coin first, then the table's tokens for the row (the
  // wallet holds none of them); the reader lists any tokens it is given.
  runUntil([&] { return !service->refreshing().get() && !service->balances(chain).empty(); });
  const auto shown = service->balances(chain);
  EXPECT_EQ(shown.at(0).amount, node().balance(owner));
  EXPECT_EQ(shown.size(), 1 + chain.tokens().size());
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i].amount, 0);
  const auto read = WalletService::fetchBalances(chain, wallet.solanaAddress, {token}, nullptr, &node());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_FALSE(read[0].token);
  EXPECT_EQ(read[1].token, token);
  EXPECT_EQ(read[1].amount, 5'000'000);
}

// Each JSON-RPC error a node may answer a Solana broadcast with. Only one known to mean the node
// turned it away (a failed preflight, a node too far behind to run it, an invalid transaction)
// leaves it unsent: its record and its spend go. Any other keeps it on record and its spend counted,
// and is looked up under its signature: one the node took is found and lands; one it never got
// stays pending until the chain is past its blockhash's last valid height, and is then given up.
TEST_F(SolanaServiceSend, OnlyAnAnswerThatProvesARefusalDropsASendsRecord) {
  test::SvmNodeProxy proxy(url_);
  chain.rpc = proxy.origin();
  service->setConfirmationWait(std::chrono::seconds(1));
  const SolanaPublicKey mint = freshKey();
  admin("brisel_airdrop", {wallet.solanaAddress, 2'000'000'000ULL});
  admin("brisel_createMint", {mint.description(), 6, wallet.solanaAddress});
  admin("brisel_mintTo", {wallet.solanaAddress, mint.description(), 90'000'000});
  // Listed as a stablecoin: each send counts a dollar a unit toward the daily limit.
  const Token usdc{chain.id, "USDC", "USD Coin", mint.description(), 6};
  struct Row {
    const char* name;
    std::int64_t code;
    std::string message;
    bool taken;
    bool kept;
  };
  const std::vector<Row> rows = {
      {"an internal error after the node took it", -32603, "Internal error", true, true},
      {"the node has it already", -32002,
       "Transaction simulation failed: This transaction has already been processed", true, true},
      {"an internal error before the node got it", -32603, "Internal error", false, true},
      {"an error without a code it knows", -32099, "upstream went away", false, true},
      {"a failed preflight", -32002, "Transaction simulation failed: Blockhash not found", false, false},
      {"a node too far behind to run the preflight", -32005, "Node is behind by 42 slots", false, false},
      {"an invalid transaction", -32602,
       "invalid transaction: Transaction failed to sanitize accounts offsets", false, false},
  };
  const auto settle = [&] {
    bool settled = false;
    service->settlePendingSends(std::vector<Chain>{chain}, [&] { settled = true; });
    runUntil([&] { return settled; });
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Decimal before = *limit->spentLast24h(platform::Date::now());
    const PreparedSend send = prepare(freshKey().description(), 1'000'000, usdc);
    ASSERT_TRUE(send.canSend()) << send.blockingReason().value_or("");
    proxy.setError(row.code, row.message);
    proxy.set(row.taken ? test::SvmNodeProxy::Broadcast::errorAfterTake
                        : test::SvmNodeProxy::Broadcast::errorUntaken);
    std::string outcome = failure([&] { EXPECT_TRUE(execute(send).success); });
    proxy.set(test::SvmNodeProxy::Broadcast::passes);
    const auto logged = log->entries();
    if (!row.kept) {
      EXPECT_EQ(outcome, "Network error: " + row.message);
      EXPECT_TRUE(service->pendingSends()->entries().empty());
      EXPECT_TRUE(logged.empty() || logged.front().review != send.id);
      EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before) << "its spend went back";
      continue;
    }
    EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before + Decimal(1));
    ASSERT_FALSE(logged.empty());
    ASSERT_EQ(logged.front().review, send.id);
    const std::string signature = logged.front().hash;
    if (row.taken) {
      // Its confirmation was looked for under its own signature, and found.
      EXPECT_EQ(outcome, "(no error)");
      EXPECT_TRUE(node().signatureStatus(signature));
      EXPECT_FALSE(service->pendingSends()->contains(signature));
      continue;
    }
    EXPECT_TRUE(outcome.starts_with("Sent, still confirming.")) << outcome;
    EXPECT_TRUE(service->pendingSends()->contains(signature));
    EXPECT_EQ(failure([&] { execute(send); }), WalletService::reviewUsedText) << "never signed again";
    settle();
    EXPECT_TRUE(service->pendingSends()->contains(signature)) << "its blockhash is still valid: it stays";
    proxy.heightAhead(1000);
    settle();
    proxy.heightAhead(0);
    EXPECT_FALSE(service->pendingSends()->contains(signature)) << "past its last valid height";
    EXPECT_TRUE(log->entries().empty() || log->entries().front().hash != signature);
    EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before + Decimal(1)) << "counted once";
  }
  runUntil([&] { return !service->refreshing().get(); });
}

TEST_F(SolanaServiceSend, RefusalsAndFailedSimulations) {
  struct Row {
    std::string name;
    std::function<PreparedSend()> prepare;
    std::string sentence;  // the error, or the failing check's detail
  };
  const UInt128 tooMuch = static_cast<UInt128>(std::numeric_limits<std::uint64_t>::max()) + 1;
  const std::vector<Row> rows = {
      {"not a key", [&] { return prepare("not a key", 1); }, "Not a valid address: not a key"},
      {"2^64 lamports", [&] { return prepare(freshKey().description(), tooMuch); },
       "Not a valid amount: 18446744073709551616"},
      {"a comma in the amount",
       [&] {
         return await<PreparedSend>([&](auto done) {
           service->prepareSend(chain, freshKey().description(), "1,5", std::nullopt, done);
         });
       },
       "Not a valid amount: 1,5"},
      {"a wallet that never held SOL", [&] { return prepare(freshKey().description(), 1000); },
       "This wallet has no SOL on this network yet."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string sentence;
    try {
      const PreparedSend send = row.prepare();
      ASSERT_FALSE(send.canSend());
      sentence = *send.blockingReason();
      EXPECT_EQ(failure([&] { execute(send); }), sentence);
    } catch (const std::exception& error) {
      sentence = error.what();
    }
    EXPECT_EQ(sentence, row.sentence);
  }
  EXPECT_TRUE(log->entries().empty());
}

}  // namespace
}  // namespace brisel::wallet
