// Sends on an EVM chain from preparation to receipt, through the wallet service, against the local
// node (ganache, BRISEL_TEST_EVM_RPC) seen through a small JSON-RPC proxy that can misbehave on
// purpose: rate limits, a foreign hash, a lost answer, a refusal. Each test sends from a wallet of its
// own, funded at the start, and holds the node for itself while it runs (as GanacheTest does), so no
// two tests race on a nonce or on the miner switch.

#include "EvmNodeProxy.h"
#include "RpcTestSupport.h"
#include "platform/Hex.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace brisel::wallet {
namespace {

using nlohmann::json;

class EvmSend : public EvmNodeTest {
 protected:
  // The review of sending one whole `usdc` to a fresh address from a wallet of its own (so that its
  // nonce starts at 0), which holds that and a tenth of an ether.
  PreparedSend oneDollarFromANewWallet(const std::string& name, const Token& usdc) {
    wallet = vault->create(name, 12);
    service->reload(wallet.id);
    sender = *EVMAddress::parse(wallet.evmAddress);
    fund(sender, ether(1) / 10);
    nodeSend({{"from", kFunder},
              {"to", usdc.address},
              {"data", platform::hexEncode0x(ERC20::transfer(sender, 1'000'000))}});
    return prepare(freshAddress().checksummed(), 1'000'000, usdc);
  }
  // One look-up of the pending sends on the chain, by `on`.
  void settle(WalletService& on) {
    bool settled = false;
    on.settlePendingSends(std::vector<Chain>{chain}, [&] { settled = true; });
    runUntil([&] { return settled; });
  }
};

std::vector<std::string> titles(const PreparedSend& send) {
  std::vector<std::string> out;
  for (const auto& check : send.checks) out.push_back(check.title);
  return out;
}

TEST_F(EvmSend, EtherGoesFromPreparationToReceiptAndIntoTheBooks) {
  // Typed in lower case: the review pays the checksummed address and keeps the typed text as label.
  // A checksum with no capital would type the same text, which is no label.
  const EVMAddress to = freshAddressWithLetters(0, 1);
  const std::string typed = platform::asciiLowercased(to.checksummed());
  const UInt128 amount = ether(1) / 100;
  const PreparedSend send = prepare(typed, amount);

  const auto& tx = std::get<PreparedSend::Evm>(send.payload).transaction;
  EXPECT_EQ(tx.chainId, kChainId);
  EXPECT_EQ(tx.nonce, 0u);
  EXPECT_EQ(tx.gasLimit, 25200u);  // the node's 21000 and a fifth more
  EXPECT_EQ(tx.to, to);
  EXPECT_EQ(tx.value, amount);
  EXPECT_EQ(send.networkFee, UInt128(tx.gasLimit) * tx.maxFeePerGas);
  EXPECT_EQ(send.recipient, to.checksummed());
  EXPECT_EQ(send.recipientInput, typed);
  EXPECT_EQ(titles(send),
            (std::vector<std::string>{"Simulation matches summary", "Exact-amount token approval",
                                      "First payment to this address", "Not counted toward daily limit"}));
  EXPECT_EQ(send.checks[0].detail, "Transfer simulated and matches the summary.");
  EXPECT_EQ(send.checks[3].detail, "Test coins have no price.");
  EXPECT_TRUE(send.canSend());

  const core::Approval approval = service->approval(send);
  EXPECT_EQ(approval.kind, "Send on Local");
  EXPECT_EQ(approval.title, "Send 0.01 ETH");
  EXPECT_EQ(approval.success, "Sent 0.01 ETH");
  // The review turns green only the checks that passed; the two that ask for care are warnings.
  EXPECT_EQ(approval.checks,
            (std::vector<std::string>{"Simulation matches summary", "Exact-amount token approval"}));
  EXPECT_EQ(
      approval.warnings,
      (std::vector<std::string>{"First payment to this address: Not in your past payments. Double-check it.",
                                "Not counted toward daily limit: Test coins have no price."}));

  auth->willAnswer(kPassword);
  const TxReceipt receipt = execute(send);
  EXPECT_TRUE(receipt.success);
  EXPECT_GT(receipt.block, 0u);
  EXPECT_EQ(auth->prompts().back(), "Send 0.01 ETH on Local");
  EXPECT_EQ(node().balance(to), amount);
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 1);

  const auto entries = log->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].hash, receipt.hash);
  EXPECT_EQ(entries[0].amount, "0.01");
  EXPECT_EQ(entries[0].label, typed);
  const auto paid = book->entry(to.checksummed(), ChainKind::evm);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->payments, 1);
  EXPECT_TRUE(limit->spends().empty());  // test coins have no price

  waitForRefresh();
  const auto balances = service->balances(chain);
  ASSERT_EQ(balances.size(), 1u);  // no tokens listed for this chain
  EXPECT_EQ(balances[0].amount, node().balance(sender));

  // The next review of the same address knows it.
  const PreparedSend again = prepare(to.checksummed(), amount);
  EXPECT_EQ(again.checks[2].title, "Address matches past payments");
  EXPECT_EQ(again.checks[2].detail, "Paid 1 time before (" + typed + ").");
  EXPECT_EQ(std::get<PreparedSend::Evm>(again.payload).transaction.nonce, 1u);
}

TEST_F(EvmSend, StablecoinGoesFromPreparationToReceiptAndCountsAgainstTheLimit) {
  const Token usdc = deployToken("USDC", 50'000'000);  // 50 USDC
  const EVMAddress to = freshAddress();
  const PreparedSend send = prepare(to.checksummed(), 12'500'000, usdc);
  const auto& tx = std::get<PreparedSend::Evm>(send.payload).transaction;
  EXPECT_EQ(tx.to.checksummed(), usdc.address);
  EXPECT_EQ(tx.value, 0);
  EXPECT_EQ(ERC20::decodeTransfer(tx.data), std::optional(std::pair(to, UInt128(12'500'000))));
  EXPECT_EQ(send.checks[0].title, "Simulation matches summary");
  EXPECT_EQ(send.checks[3].title, "Within daily limit");
  EXPECT_EQ(send.checks[3].detail, "$487.50 of $500 left today after this.");

  auth->willAnswer(kPassword);
  const TxReceipt receipt = execute(send);
  EXPECT_TRUE(receipt.success);
  EXPECT_EQ(node().tokenBalance(*EVMAddress::parse(usdc.address), to), 12'500'000);
  EXPECT_EQ(node().tokenBalance(*EVMAddress::parse(usdc.address), sender), 37'500'000);
  ASSERT_EQ(limit->spends().size(), 1u);
  EXPECT_EQ(limit->spends()[0].usd, *Decimal::parse("12.5"));
  EXPECT_EQ(log->entries().at(0).symbol, "USDC");
  EXPECT_EQ(log->entries().at(0).amount, "12.5");

  // The balance reader lists the coin, then each token asked for.
  const auto balances = WalletService::fetchBalances(chain, wallet.evmAddress, {usdc}, &node(), nullptr);
  ASSERT_EQ(balances.size(), 2u);
  EXPECT_FALSE(balances[0].token);
  EXPECT_EQ(balances[1].token, usdc);
  EXPECT_EQ(balances[1].amount, 37'500'000);
  waitForRefresh();
}

// Each hazard the preparation can find, as the review shows it.
TEST_F(EvmSend, ReviewShowsEachHazard) {
  struct Row {
    std::string name;
    std::function<PreparedSend()> prepare;
    std::size_t check;
    std::string title;
    std::string detail;
  };
  const Token usdc = deployToken("USDC", 5'000'000);
  const Token liar{chain.id, "LIE", "Liar", deploy(kFalseTokenCode).checksummed(), 6};
  const EVMAddress to = freshAddress();
  const std::vector<Row> rows = {
      {"token that answers false", [&] { return prepare(to.checksummed(), 1'000'000, liar); }, 0,
       "Simulation failed", "The token didn't confirm the transfer."},
      // The node's estimate reverts first, so the review shows its sentence (and the fallback gas).
      {"too few tokens",
       [&] {
         const PreparedSend send = prepare(to.checksummed(), 6'000'000, usdc);
         EXPECT_EQ(std::get<PreparedSend::Evm>(send.payload).transaction.gasLimit, 80000u);
         return send;
       },
       0, "Simulation failed", "Network error: VM Exception while processing transaction: revert balance"},
      {"too little coin for amount and fee", [&] { return prepare(to.checksummed(), ether(1)); }, 0,
       "Simulation failed", "Not enough ETH for the amount and network fee (have "},
      {"over the daily limit",
       [&] {
         limit->setDailyLimitUSD(Decimal(3));
         return prepare(to.checksummed(), 4'000'000, usdc);
       },
       3, "Over daily limit", "Only $3 of your $3 daily limit is left."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const PreparedSend send = row.prepare();
    ASSERT_EQ(send.checks.size(), 4u);
    EXPECT_EQ(send.checks[row.check].title, row.title);
    EXPECT_TRUE(send.checks[row.check].detail.starts_with(row.detail)) << send.checks[row.check].detail;
    EXPECT_FALSE(send.canSend());
    EXPECT_EQ(failure([&] { service->approval(send); }), send.checks[row.check].detail);
    EXPECT_EQ(failure([&] { execute(send); }), send.checks[row.check].detail);
  }
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 0);
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(EvmSend, PreparationRefusesANodeOnAnotherChain) {
  Chain other = chain;
  other.id = "ganache-elsewhere";
  other.chainId = 8453;
  EXPECT_EQ(failure([&] {
              await<PreparedSend>([&](auto done) {
                service->prepareSend(wallet.id, other, freshAddress().checksummed(), 1, std::nullopt, done);
              });
            }),
            "Unexpected response: RPC for Local reports chain 1337");
}

// What the user is told when the node or the line misbehaves at the broadcast, and what the books
// and the chain show afterwards.
TEST_F(EvmSend, BroadcastFaultsEndInOneTransactionAtMost) {
  struct Row {
    std::string name;
    Fault fault;
    bool stopMiner;
    std::string outcome;  // the start of the sentence, or "receipt"
    std::string repeat = "";  // the node's words for a second delivery (Fault::takenThenRepeated)
    bool unaskable = false;   // the node can't be asked for the transaction by its hash
  };
  const std::vector<Row> rows = {
      {"rate limited twice, then taken", Fault::rateLimited, false, "receipt"},
      {"the node names another hash", Fault::otherHash, false, "Sent, still confirming."},
      {"the answer is lost after forwarding", Fault::answerLost, false, "Sent, still confirming."},
      {"the receipt never comes", Fault::none, true, "Sent, still confirming."},
      {"the node refuses it", Fault::refused, false,
       "Network error: insufficient funds for gas * price + value"},
      // Delivered twice: the node refuses the repeat, and holds the transaction under its hash.
      {"the node already has it", Fault::takenThenRepeated, false, "receipt", "already known"},
      {"the node mined it before the repeat", Fault::takenThenRepeated, false, "receipt",
       "nonce too low: address 0x0, tx: 0 state: 1"},
      // Its words alone keep the record then; "nonce too low" alone would not (another transaction
      // may have the nonce), and the node refuses it as in "the node refuses it".
      {"the node already has it and can't be asked for it", Fault::takenThenRepeated, false,
       "Sent, still confirming.", "already known", true},
  };
  const Token usdc = deployToken("USDC", 10'000'000);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Decimal spentBefore = *limit->spentLast24h(platform::Date::now());
    const PreparedSend send = oneDollarFromANewWallet(row.name, usdc);
    ASSERT_TRUE(send.canSend());
    proxy_->set(row.fault);
    if (!row.repeat.empty()) proxy_->repeatRefusal(row.repeat);
    if (row.unaskable)
      proxy_->answer("eth_getTransactionByHash",
                     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"internal error"}})");
    if (row.stopMiner) {
      node().rpc().call("miner_stop", {});
      service->setReceiptWait({std::chrono::seconds(1), std::chrono::milliseconds(100)});
    }
    auth->willAnswer(kPassword);
    std::string outcome = failure([&] {
      const TxReceipt receipt = execute(send);
      EXPECT_TRUE(receipt.success);
    });
    if (outcome == "(no error)") outcome = "receipt";
    proxy_->set(Fault::none);
    proxy_->answer("eth_getTransactionByHash", "");
    if (row.stopMiner) {
      // Booked under its own hash: in the log, not yet a payment; and while nothing is mined, a
      // look-up leaves it so.
      ASSERT_FALSE(log->entries().empty());
      settle(*service);
      EXPECT_TRUE(service->pendingSends()->contains(log->entries().front().hash));
      EXPECT_FALSE(book->entry(send.recipient, ChainKind::evm));
      node().rpc().call("miner_start", {});
      node().rpc().call("evm_mine", {});
      service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    }
    EXPECT_TRUE(outcome.starts_with(row.outcome)) << outcome;

    // Approving the same review again never sends a second transaction when the first may be out;
    // a review the node refused may be approved again, and then goes out.
    auth->willAnswer(kPassword);
    const std::string second = failure([&] { execute(send); });
    EXPECT_EQ(second, row.fault == Fault::refused ? "(no error)" : WalletService::reviewUsedText);

    // The chain settles with exactly one transaction of this review, under the hash the books hold.
    const auto entries = log->entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().walletID, wallet.id);
    EXPECT_TRUE(
        node()
            .waitForReceipt(entries.front().hash, std::chrono::seconds(30), std::chrono::milliseconds(50))
            .success);
    EXPECT_EQ(node().nonce(sender), 1u);
    EXPECT_EQ(node().tokenBalance(*EVMAddress::parse(usdc.address), *EVMAddress::parse(send.recipient)),
              1'000'000);

    // A look-up settles a pending send once its receipt is there: it becomes a payment, once, and it
    // counted toward the limit from the start, once.
    settle(*service);
    settle(*service);
    EXPECT_TRUE(service->pendingSends()->entries().empty());
    const auto paid = book->entry(send.recipient, ChainKind::evm);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->payments, 1);
    EXPECT_EQ(log->entries().front().hash, entries.front().hash);
    EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), spentBefore + Decimal(1));
    waitForRefresh();
  }
}

// Each JSON-RPC error a node or a gateway may answer a broadcast with. Only one known to mean the node
// turned the transaction away leaves it unsent: its record and its spend go, and the review may be
// approved again. Any other keeps the send on record (pending book, send log, spend) and reads as
// sent, whether or not the node took it; the look-up settles it: one the node took lands and becomes
// a payment, one it never got is given up once the node still doesn't know it ten minutes after it
// went on record (its dollars keep counting, the safe side).
TEST_F(EvmSend, OnlyAnAnswerThatProvesARefusalDropsASendsRecord) {
  struct Row {
    const char* name;
    std::int64_t code;
    std::string message;
    bool taken;  // the node has the transaction
    bool kept;   // its record stays
  };
  const std::vector<Row> rows = {
      {"a node's internal error after it took it", -32603, "Internal error", true, true},
      {"a gateway's time-out after the node took it", -32000, "request timed out", true, true},
      {"a deadline that passed before the node got it", -32000, "context deadline exceeded", false, true},
      {"an internal error before the node got it", -32603, "Internal error", false, true},
      {"a nonce refusal", -32000, "nonce too low: address 0x0, tx: 0 state: 1", false, false},
      {"a fee refusal", -32000, "max fee per gas less than block base fee", false, false},
      {"an underpriced replacement", -32000, "replacement transaction underpriced", false, false},
      {"invalid parameters", -32602, "invalid argument 0: rlp: expected input list", false, false},
      {"a rejected transaction", -32003, "Transaction rejected", false, false},
  };
  const Token usdc = deployToken("USDC", 10'000'000);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Decimal before = *limit->spentLast24h(platform::Date::now());
    const PreparedSend send = oneDollarFromANewWallet(row.name, usdc);
    ASSERT_TRUE(send.canSend());

    proxy_->errorAnswer(row.code, row.message);
    proxy_->set(row.taken ? Fault::errorAfterTake : Fault::errorUntaken);
    auth->willAnswer(kPassword);
    const std::string outcome = failure([&] { execute(send); });
    proxy_->set(Fault::none);
    const auto logged = log->entries();
    if (!row.kept) {
      EXPECT_EQ(outcome, "Network error: " + row.message);
      EXPECT_TRUE(service->pendingSends()->entries().empty());
      EXPECT_FALSE(log->containsReview(send.id));
      EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before) << "its spend went back";
      // Nothing went out: the same review may go again, and does.
      auth->willAnswer(kPassword);
      EXPECT_TRUE(execute(send).success);
      EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before + Decimal(1));
      waitForRefresh();
      continue;
    }
    EXPECT_TRUE(outcome.starts_with("Sent, still confirming.")) << outcome;
    ASSERT_FALSE(logged.empty());
    ASSERT_EQ(logged.front().review, send.id);
    const std::string hash = logged.front().hash;
    EXPECT_TRUE(service->pendingSends()->contains(hash));
    EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before + Decimal(1));
    EXPECT_EQ(failure([&] { execute(send); }), WalletService::reviewUsedText) << "never signed again";
    EXPECT_EQ(node().nonce(sender), row.taken ? 1u : 0u);

    settle(*service);
    if (row.taken) {
      EXPECT_FALSE(service->pendingSends()->contains(hash)) << "it landed";
      const auto paid = book->entry(send.recipient, ChainKind::evm);
      ASSERT_TRUE(paid);
      EXPECT_EQ(paid->payments, 1);
      EXPECT_TRUE(log->containsReview(send.id));
    } else {
      EXPECT_TRUE(service->pendingSends()->contains(hash)) << "not known yet: it stays";
      // The next start, eleven minutes later: the node still doesn't know it and the account still
      // waits at its nonce, so it never reached the node.
      const platform::Date later = platform::Date::now().adding(660);
      WalletService next(executor, vault, book, limit, log, defaults, test::testTransport(),
                         [later] { return later; });
      settle(next);
      EXPECT_FALSE(service->pendingSends()->contains(hash));
      EXPECT_FALSE(log->containsReview(send.id)) << "it left the log of what went out";
      EXPECT_FALSE(book->entry(send.recipient, ChainKind::evm));
    }
    EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), before + Decimal(1)) << "counted once";
    waitForRefresh();
  }
}

// The price service is down, and stays down past what its cache covers: a send counts at the last
// price Brisel saw for its asset, kept with the spend ledger, and its review says so with that price's
// age; the daily limit holds as with a price of now. An asset Brisel never priced is said to count
// for nothing, as before. Prices of now are kept for the next outage.
TEST_F(EvmSend, WithThePriceServiceDownASendCountsAtTheLastPriceSeen) {
  std::atomic<bool> down{true};
  auto prices = brisel::test::LocalServer::plain([&](httplib::Server& server) {
    server.Get("/api/v3/simple/price", [&](const httplib::Request&, httplib::Response& res) {
      if (down) {
        res.status = 503;
        return;
      }
      res.set_content(R"({"ethereum":{"usd":2000,"usd_24h_change":0}})", "application/json");
    });
  });
  service->setPriceFeed(
      std::make_shared<PriceFeed>(std::make_shared<platform::HttpSession>(), prices->origin(), 0.0));
  // The local node stands in for a main network, where ether has a price.
  chain.isTestnet = false;
  // Seen two hours ago, in an earlier start.
  limit->notePrices({{"ETH", 2000}}, platform::Date::now().adding(-7200));
  limit->setDailyLimitUSD(Decimal(300));

  const PreparedSend first = prepare(freshAddress().checksummed(), ether(1) / 10);
  EXPECT_EQ(first.usdEstimate, Decimal(200));
  ASSERT_TRUE(first.olderPrice);
  const HazardCheck& counted = first.checks.at(3);
  EXPECT_EQ(counted.title, "Counted at an older price");
  EXPECT_EQ(counted.status, HazardCheck::Status::warn);
  EXPECT_EQ(counted.detail,
            "No price for ETH right now: counted at the last one Brisel saw, $2,000 per ETH, 2 hours ago. "
            "$100 of $300 left today after this.");
  const PreparedSend second = prepare(freshAddress().checksummed(), ether(1) / 10);
  auth->willAnswer(kPassword);
  EXPECT_TRUE(execute(first).success);
  EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), Decimal(200));
  EXPECT_EQ(failure([&] { execute(second); }), "Only $100 of your $300 daily limit is left.");
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 1);

  // A review made now says it is over the limit, at the older price.
  const PreparedSend third = prepare(freshAddress().checksummed(), ether(1) / 10);
  EXPECT_EQ(third.checks.at(3).title, "Over daily limit");
  EXPECT_EQ(third.checks.at(3).detail,
            "Only $100 of your $300 daily limit is left. No price for ETH right now: counted at the last one "
            "Brisel saw, $2,000 per ETH, 2 hours ago.");
  EXPECT_FALSE(third.canSend());

  // A token Brisel never priced counts for nothing, and the review says so.
  const Token unpriced = deployToken("TST", 10'000'000);
  const PreparedSend token = prepare(freshAddress().checksummed(), 1'000'000, unpriced);
  EXPECT_EQ(token.usdEstimate, std::nullopt);
  EXPECT_EQ(token.checks.at(3).title, "Not counted toward daily limit");
  EXPECT_EQ(token.checks.at(3).detail, "There is no price for TST right now.");

  // Back up: the price of now counts, and is kept as the last one seen.
  down = false;
  const PreparedSend live = prepare(freshAddress().checksummed(), ether(1) / 20);
  EXPECT_EQ(live.usdEstimate, Decimal(100));
  EXPECT_FALSE(live.olderPrice);
  EXPECT_EQ(live.checks.at(3).title, "Within daily limit");
  const auto kept = limit->lastPrice("ETH");
  ASSERT_TRUE(kept);
  EXPECT_LT(platform::Date::now().secondsSince(kept->seen), 60);
  waitForRefresh();
}

TEST_F(EvmSend, ReviewsBuiltAgainstTheSameRoomCannotBothPassTheLimit) {
  const Token usdc = deployToken("USDC", 10'000'000);
  limit->setDailyLimitUSD(Decimal(5));
  // Both reviews are built while $5 is left; each passes alone.
  const PreparedSend first = prepare(freshAddress().checksummed(), 3'000'000, usdc);
  const PreparedSend second = prepare(freshAddress().checksummed(), 3'000'000, usdc);
  ASSERT_TRUE(first.canSend());
  ASSERT_TRUE(second.canSend());
  auth->willAnswer(kPassword);
  EXPECT_TRUE(execute(first).success);
  EXPECT_EQ(failure([&] { execute(second); }), "Only $2 of your $5 daily limit is left.");
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 1);
  waitForRefresh();
}

// The spend is written before the send goes out: when the settings file refuses that write nothing is
// sent, and once it is written a rebuilt service (the next launch) still counts it and knows the
// review was carried out, also when the answer to the broadcast was lost and it is only pending.
TEST_F(EvmSend, ASpendThatCannotBeWrittenIsNotSentAndTheLimitHoldsAfterARestart) {
  const Token usdc = deployToken("USDC", 50'000'000);
  const EVMAddress usdcAddress = *EVMAddress::parse(usdc.address);
  limit->setDailyLimitUSD(Decimal(20));
  auto refuse = std::make_shared<std::atomic<bool>>(false);
  restart(refuse);
  // Both reviews are built while all $20 is left.
  const PreparedSend first = prepare(freshAddress().checksummed(), 12'500'000, usdc);
  const PreparedSend second = prepare(freshAddress().checksummed(), 12'500'000, usdc);

  refuse->store(true);
  EXPECT_EQ(failure([&] { execute(first); }),
            std::string(WalletService::spendNotRecordedText) + " (No space left on device)");
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 0);
  EXPECT_EQ(node().tokenBalance(usdcAddress, sender), 50'000'000);

  refuse->store(false);
  auth->willAnswer(kPassword);
  EXPECT_TRUE(execute(first).success);
  waitForRefresh();

  restart(refuse);
  EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), *Decimal::parse("12.5"));
  EXPECT_EQ(failure([&] { execute(first); }), WalletService::reviewUsedText);
  EXPECT_EQ(failure([&] { execute(second); }), "Only $7.50 of your $20 daily limit is left.");
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 1);

  // A send whose broadcast answer is lost stays pending under its review: the next launch refuses the
  // review too. Test coins have no price, so only the pending entry knows it.
  const PreparedSend coins = prepare(freshAddress().checksummed(), ether(1) / 1000);
  proxy_->set(Fault::answerLost);
  auth->willAnswer(kPassword);
  EXPECT_TRUE(failure([&] { execute(coins); }).starts_with("Sent, still confirming."));
  proxy_->set(Fault::none);
  // Pending under its review until a look-up finds it landed; then in the log under its review.
  EXPECT_TRUE(service->pendingSends()->containsReview(coins.id) || log->containsReview(coins.id));
  waitForRefresh();
  restart();
  auth->willAnswer(kPassword);
  EXPECT_EQ(failure([&] { execute(coins); }), WalletService::reviewUsedText);
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 2);
}

// The assistant's per-move cap is asked again at approval, as it stands then: lowering it after the
// review was built stops the send; the user's own sends are not held to it.
TEST_F(EvmSend, AssistantSendsMeetTheCapAsItStandsAtApproval) {
  const Token usdc = deployToken("USDC", 50'000'000);
  SpendPolicy policy = service->policy();
  struct Row {
    std::string name;
    ActionOrigin origin;
    std::optional<Token> token;  // none: the coin, which has no price on a test network
    UInt128 amount;
    Decimal capAtApproval;
    std::string outcome;  // the sentence, or "receipt"
  };
  const std::vector<Row> rows = {
      {"assistant, cap lowered below the amount", ActionOrigin::agent, usdc, 12'500'000, Decimal(10),
       "The assistant can prepare up to $10 per move. Open Send yourself for more."},
      {"assistant, coin without a price", ActionOrigin::agent, std::nullopt, 1000, Decimal(100),
       WalletService::agentNoPriceText},
      {"assistant, exactly the cap", ActionOrigin::agent, usdc, 12'500'000, *Decimal::parse("12.5"),
       "receipt"},
      {"user, above the cap", ActionOrigin::user, usdc, 12'500'000, Decimal(1), "receipt"},
  };
  int sent = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    policy.setAgentCapUSD(Decimal(100));
    const PreparedSend send = await<PreparedSend>([&](auto done) {
      service->prepareSend(wallet.id, chain, freshAddress().checksummed(), row.amount, row.token, row.origin,
                           done);
    });
    EXPECT_EQ(send.origin, row.origin);
    ASSERT_TRUE(send.canSend());
    policy.setAgentCapUSD(row.capAtApproval);
    auth->willAnswer(kPassword);
    std::string outcome = failure([&] { EXPECT_TRUE(execute(send).success); });
    if (outcome == "(no error)") {
      outcome = "receipt";
      ++sent;
      waitForRefresh();
    }
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(proxy_->forwardedBroadcasts(), sent);
  }
  // Only the sends that went out are on the books.
  EXPECT_EQ(log->entries().size(), 2u);
  EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), Decimal(25));
}

// Keeps wallets in memory and, once told, opens another wallet's secret in place of one wallet's: the
// key that signs is then not the key of the address the review pays from.
class CrossedStore final : public SealedStore {
 public:
  void cross(const platform::Uuid& asked, const platform::Uuid& opened) { crossed_ = {asked, opened}; }
  void uncross() { crossed_.reset(); }

  Protection protection() const override { return inner_.protection(); }
  void seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) override {
    inner_.seal(secret, id);
  }
  SecretBytes open(const platform::Uuid& id, std::string_view reason) override {
    return inner_.open(crossed_ && crossed_->first == id ? crossed_->second : id, reason);
  }
  void remove(const platform::Uuid& id) override { inner_.remove(id); }
  std::optional<platform::Bytes> loadIndex() override { return inner_.loadIndex(); }
  void saveIndex(std::span<const std::uint8_t> bytes) override { inner_.saveIndex(bytes); }
  std::string setAsideUnreadableIndex() override { return inner_.setAsideUnreadableIndex(); }

 private:
  support::MemoryStore inner_;
  std::optional<std::pair<platform::Uuid, platform::Uuid>> crossed_;
};

TEST_F(EvmSend, ASignatureByTheWrongKeyIsNeverBroadcast) {
  auto store = std::make_shared<CrossedStore>();
  auto crossedVault = std::make_shared<KeyVault>(store);
  const WalletRecord payer = crossedVault->create("Payer", 12);
  const WalletRecord other = crossedVault->create("Other", 12);
  WalletService crossed(executor, crossedVault, book, limit, log, defaults, test::testTransport());
  crossed.setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
  fund(*EVMAddress::parse(payer.evmAddress), ether(1));
  const Token usdc = deployToken("USDC", 0);
  nodeSend(
      {{"from", kFunder},
       {"to", usdc.address},
       {"data", platform::hexEncode0x(ERC20::transfer(*EVMAddress::parse(payer.evmAddress), 5'000'000))}});

  for (const auto& token : {std::optional<Token>(), std::optional<Token>(usdc)}) {
    SCOPED_TRACE(token ? "token" : "coin");
    const PreparedSend send = await<PreparedSend>([&](auto done) {
      crossed.prepareSend(payer.id, chain, freshAddress().checksummed(), 1'000'000, token, done);
    });
    ASSERT_TRUE(send.canSend());
    store->cross(payer.id, other.id);
    EXPECT_EQ(failure([&] { await<TxReceipt>([&](auto done) { crossed.execute(send, done); }); }),
              "Signed transaction failed its self-check. Nothing was sent.");
    EXPECT_EQ(proxy_->forwardedBroadcasts(), 0);
    EXPECT_TRUE(log->entries().empty());
    EXPECT_TRUE(limit->spends().empty());  // the dollars held for it were let go
    store->uncross();
  }
  // Nothing went out, so nothing was spent from either wallet.
  EXPECT_EQ(node().nonce(*EVMAddress::parse(payer.evmAddress)), 0u);
  EXPECT_EQ(node().nonce(*EVMAddress::parse(other.evmAddress)), 0u);
}

TEST_F(EvmSend, ExecutionRefusesBeforeAnyNetworkCall) {
  const PreparedSend send = prepare(freshAddress().checksummed(), 1000);
  struct Row {
    std::string name;
    std::function<void(PreparedSend&)> change;
    std::string sentence;
  };
  const std::vector<Row> rows = {
      {"the wallet is gone", [](PreparedSend& s) { s.walletID = platform::Uuid::random(); },
       "That wallet is gone."},
      {"a fee cap above the review's",
       [&](PreparedSend& s) {
         auto& tx = std::get<PreparedSend::Evm>(s.payload).transaction;
         tx.maxFeePerGas = 1;
         tx.maxPriorityFeePerGas = 1;
       },
       "Network fees jumped. Review the send again."},
      {"a mainnet row while mainnet sends are off",
       [&](PreparedSend& s) {
         s.chain.isTestnet = false;
         service->setAllowMainnetSends(false);
       },
       "Mainnet sends are off during the beta."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PreparedSend changed = send;
    row.change(changed);
    changed.id = platform::Uuid::random();
    auth->willAnswer(kPassword);
    EXPECT_EQ(failure([&] { execute(changed); }), row.sentence);
    service->setAllowMainnetSends(true);
  }
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 0);
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(EvmSend, MainnetOffSentenceNamesANetworkStillAllowed) {
  service->setAllowMainnetSends(false);
  EXPECT_EQ(failure([&] {
              await<PreparedSend>([&](auto done) {
                service->prepareSend(wallet.id, Chain::ethereum(), freshAddress().checksummed(), 1,
                                     std::nullopt, done);
              });
            }),
            "Sends on Ethereum are off during the beta. Use Ethereum Sepolia.");
}

TEST_F(EvmSend, TypedAmountsAndSymbolsAreReadBeforeAnyNetworkCall) {
  struct Row {
    std::string amount;
    std::optional<std::string> symbol;
    std::string sentence;
  };
  const std::vector<Row> rows = {
      {"1", "XYZ", "That token isn't supported on this network."},
      {"1,5", std::nullopt, "Not a valid amount: 1,5"},
      {"0.0000000000000000001", "eth", "Not a valid amount: 0.0000000000000000001"},
      {"0", "ETH", "Not a valid amount: 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.amount);
    EXPECT_EQ(failure([&] {
                await<PreparedSend>([&](auto done) {
                  service->prepareSend(chain, freshAddress().checksummed(), row.amount, row.symbol, done);
                });
              }),
              row.sentence);
  }
  // The coin's own symbol, in any case, sends the coin.
  const PreparedSend send = await<PreparedSend>([&](auto done) {
    service->prepareSend(chain, freshAddress().checksummed(), "0.5", std::string("eth"), done);
  });
  EXPECT_FALSE(send.token);
  EXPECT_EQ(send.amount, ether(1) / 2);
}

TEST_F(EvmSend, RefreshPublishesEachChainAndNamesTheOnesItCouldNotReach) {
  // Nothing listens on the proxy once it is stopped: a node that can't be reached.
  auto closed = std::make_unique<FaultProxy>(nodeURL());
  const std::string dead = closed->url();
  closed.reset();
  Chain ethereum = Chain::ethereum();
  Chain base = Chain::base();
  ethereum.rpc = dead;
  base.rpc = dead;

  std::vector<bool> refreshingSeen;
  auto connection = service->refreshing().connect([&](const bool& on) { refreshingSeen.push_back(on); });
  bool done = false;
  service->refreshBalances(std::vector<Chain>{ethereum, chain, base}, [&] { done = true; });
  runUntil([&] { return done; });
  EXPECT_EQ(service->lastError().get(), "Couldn't reach Base, Ethereum.");
  service->refreshing().disconnect(connection);
  EXPECT_EQ(refreshingSeen, (std::vector<bool>{true, false}));
  ASSERT_EQ(service->balances(chain).size(), 1u);
  EXPECT_EQ(service->balances(chain)[0].amount, ether(1));
  EXPECT_TRUE(service->balances(ethereum).empty());

  // A one-chain refresh that succeeds clears the sentence; the client made the first time serves again.
  const auto client = service->evm(chain);
  done = false;
  service->refreshBalances(std::vector<Chain>{chain}, [&] { done = true; });
  runUntil([&] { return done; });
  EXPECT_EQ(service->lastError().get(), std::nullopt);
  EXPECT_EQ(service->evm(chain), client);

  // Any wallet's balances, without touching what the service shows.
  bool fetched = false;
  WalletService::FetchedBalances result;
  service->fetchBalances(wallet, {base, chain},
                         [&](WalletService::Outcome<WalletService::FetchedBalances>& outcome) {
                           result = outcome.get();
                           fetched = true;
                         });
  runUntil([&] { return fetched; });
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].id, "base");
  EXPECT_EQ(result.balances.at(chain.id).at(0).amount, ether(1));
  EXPECT_FALSE(result.balances.contains("base"));
}

// A send is on record (the log of what went out and the pending list, with its nonce, its signer and
// what it pays) while the node takes it, before the sender hears back: a process that dies then
// leaves it to be settled. Its receipt settles it; what it paid can't be paid again by another review,
// neither while it may still land nor after it did.
TEST_F(EvmSend, ASendIsOnRecordBeforeItsBroadcastAndPaysItsPaymentOnce) {
  std::vector<PendingSends::Entry> pendingAtBroadcast;
  std::vector<SendLog::Entry> loggedAtBroadcast;
  proxy_->afterBroadcast([&](int) {
    pendingAtBroadcast = service->pendingSends()->entries();
    loggedAtBroadcast = log->entries();
  });
  const EVMAddress to = freshAddress();
  PreparedSend send = prepare(to.checksummed(), ether(1) / 100);
  send.pays = "payment:rent@1767225600";
  auth->willAnswer(kPassword);
  const TxReceipt receipt = execute(send);
  ASSERT_TRUE(receipt.success);

  ASSERT_EQ(pendingAtBroadcast.size(), 1u);
  EXPECT_EQ(pendingAtBroadcast[0].hash, receipt.hash);
  EXPECT_EQ(pendingAtBroadcast[0].nonce, 0u);
  EXPECT_EQ(pendingAtBroadcast[0].signer, wallet.evmAddress);
  EXPECT_EQ(pendingAtBroadcast[0].recipient, to.checksummed());
  EXPECT_EQ(pendingAtBroadcast[0].review, send.id);
  EXPECT_EQ(pendingAtBroadcast[0].pays, send.pays);
  ASSERT_EQ(loggedAtBroadcast.size(), 1u);
  EXPECT_EQ(loggedAtBroadcast[0].hash, receipt.hash);
  EXPECT_EQ(loggedAtBroadcast[0].pays, send.pays);
  // Settled by the receipt: a payment, in the log, off the pending list.
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  ASSERT_EQ(log->entries().size(), 1u);
  EXPECT_EQ(log->entries()[0].pays, send.pays);
  EXPECT_EQ(book->entry(to.checksummed(), ChainKind::evm)->payments, 1);

  // Another review of the same payment, also after a restart: refused before any prompt.
  restart();
  PreparedSend again = prepare(to.checksummed(), ether(1) / 100);
  again.pays = send.pays;
  const std::size_t prompts = auth->prompts().size();
  EXPECT_EQ(failure([&] { execute(again); }),
            std::string(WalletService::paidAlreadyText) + " (" + receipt.hash + ")");
  EXPECT_EQ(auth->prompts().size(), prompts);

  // While a send of a payment may still land, another is refused with the pending sentence.
  node().rpc().call("miner_stop", {});
  service->setReceiptWait({std::chrono::seconds(1), std::chrono::milliseconds(100)});
  PreparedSend next = prepare(to.checksummed(), ether(1) / 100);
  next.pays = "payment:rent@1769904000";
  auth->willAnswer(kPassword);
  EXPECT_TRUE(failure([&] { execute(next); }).starts_with("Sent, still confirming."));
  PreparedSend twice = prepare(to.checksummed(), ether(1) / 100);
  twice.pays = next.pays;
  EXPECT_TRUE(failure([&] { execute(twice); }).starts_with("Sent, still confirming."));
  node().rpc().call("miner_start", {});
  node().rpc().call("evm_mine", {});
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 2);
  EXPECT_EQ(node().nonce(sender), 2u);
  waitForRefresh();
}

// The node refuses a send before taking it: its record is taken back, nothing counts as sent, and
// the same review may be approved again.
TEST_F(EvmSend, ARefusedBroadcastTakesItsRecordBack) {
  const EVMAddress to = freshAddress();
  PreparedSend send = prepare(to.checksummed(), ether(1) / 100);
  send.pays = "payment:gym@1767225600";
  proxy_->set(Fault::refused);
  auth->willAnswer(kPassword);
  EXPECT_EQ(failure([&] { execute(send); }), "Network error: insufficient funds for gas * price + value");
  proxy_->set(Fault::none);
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  EXPECT_TRUE(log->entries().empty());
  auth->willAnswer(kPassword);
  EXPECT_TRUE(execute(send).success);
  EXPECT_EQ(node().balance(to), ether(1) / 100);
}

// Quitting while the node holds a send's answer: the quit lets the broadcast hear its answer for a
// short while and ends either way, and the send stays on record as it left (the log, the pending
// book, its payment's pending state) for the next start, which settles it under its own hash. Neither
// the review nor the payment is carried out again.
TEST_F(EvmSend, QuittingDuringTheBroadcastKeepsTheSendOnRecord) {
  struct Case {
    const char* name;
    Fault after;  // what the sender hears once the quit began
  };
  const Case cases[] = {
      {"the node answers once the quit began", Fault::none},
      {"the answer is lost as the app quits", Fault::lostAfterTake},
  };
  HeldAnswer held(*proxy_, executor);
  std::uint64_t sent = 0;
  for (const auto& c : cases) {
    held.holdAt(proxy_->forwardedBroadcasts() + 1);
    proxy_->set(c.after);
    const EVMAddress to = freshAddress();
    PreparedSend send = prepare(to.checksummed(), ether(1) / 100);
    send.pays = "payment:rent@" + std::to_string(1767225600 + sent);
    auth->willAnswer(kPassword);
    service->execute(send, {});
    runUntil([&] { return held.taken(); });
    held.quit();
    service.reset();  // the quit: every worker is asked to stop, then joined
    ++sent;
    EXPECT_EQ(node().nonce(sender), sent) << c.name;

    const auto onBook = PendingSends(defaults).entries();
    ASSERT_EQ(onBook.size(), 1u) << c.name;
    const std::string hash = onBook[0].hash;
    EXPECT_EQ(onBook[0].review, send.id) << c.name;
    EXPECT_EQ(onBook[0].pays, send.pays) << c.name;
    EXPECT_TRUE(log->containsReview(send.id)) << c.name;
    EXPECT_EQ(log->paying(*send.pays)->hash, hash) << c.name;

    // The next start: the look-up finds its receipt, and it is paid and off the pending book.
    restart();
    bool settled = false;
    service->settlePendingSends(std::vector<Chain>{chain}, [&] { settled = true; });
    runUntil([&] { return settled; });
    EXPECT_TRUE(service->pendingSends()->entries().empty()) << c.name;
    EXPECT_EQ(book->entry(to.checksummed(), ChainKind::evm)->payments, 1) << c.name;
    EXPECT_EQ(node().balance(to), ether(1) / 100) << c.name;
    const std::size_t prompts = auth->prompts().size();
    EXPECT_EQ(failure([&] { execute(send); }), WalletService::reviewUsedText) << c.name;
    PreparedSend again = prepare(to.checksummed(), ether(1) / 100);
    again.pays = send.pays;
    EXPECT_EQ(failure([&] { execute(again); }),
              std::string(WalletService::paidAlreadyText) + " (" + hash + ")")
        << c.name;
    EXPECT_EQ(auth->prompts().size(), prompts) << c.name;
    EXPECT_EQ(node().nonce(sender), sent) << c.name;
  }
}

}  // namespace
}  // namespace brisel::wallet
