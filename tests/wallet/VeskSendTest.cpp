// VESK sends end to end against a scripted chain on 127.0.0.1: preparation (actions, registration,
// funds and recipient checks, fee), then signing inside the key vault, the self-check and the
// broadcast, with the wallet's answer to each outcome of the chain. The broadcast bytes are compared
// with @near-js/transactions for the same key, nonce and block hash.

#include "RpcTestSupport.h"
#include "VeskFakeChain.h"
#include "platform/Base64.h"
#include "support/NodePeer.h"
#include "support/wallet/MemoryStore.h"
#include "platform/Hex.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/service/VeskSendPlan.h"
#include "wallet/service/VeskSender.h"
#include "wallet/solana/Base58.h"
#include "wallet/vesk/VeskAccount.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <set>
#include <mutex>

namespace brisel::wallet {
namespace {

using test::FakeChain;
using test::FakeNode;
using test::ScriptedAnswer;
using test::ShortTimeout;
using test::unknownAccount;

// A fixed phrase gives the wallet the same seed, and so the same signer, in every run.
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
using test::kPerByte;
using test::kVesk;

// Runs the real client, vault and sender against a chain held in memory. Each test edits the
// chain's tables, then plans or sends and checks both the result and the requests the node
// received. The node is declared after the mutex and the chain, so it is destroyed before the
// state its handler uses.
class VeskSend : public ::testing::Test {
 protected:
  void SetUp() override {
    record = vault.importPhrase(kPhrase, "V");
    account = vault.addVeskAccount(record.id);
    // The record from importPhrase was taken before the account was added. It is read again so
    // that sends made with it carry the VESK account.
    record = vault.wallets().front();
    node.respondWith([this](const JSON& request) {
      // The lock is held for the whole answer, a broadcast callback included. A callback that
      // takes this mutex itself would deadlock, and one that waits holds up every other request.
      std::lock_guard lock(mutex);
      return chain.answer(request);
    });
    // 5 VESK, nothing locked and 200 bytes of storage. At 10^19 yocto a byte the storage ties up
    // 0.002 VESK, which leaves 4.998 for amounts and fees.
    chain.accounts[account] = {5 * kVesk, 0, 200};
  }

  // The wallet's seed, copied out for the cross-check only.
  platform::Bytes seed() {
    // The key arrives as a span, which owns nothing, so the bytes are copied into a vector before
    // they leave the callback.
    return vault.withKey(record.id, ChainKind::vesk, "test", [](std::span<const std::uint8_t> key) {
      return platform::Bytes(key.begin(), key.end());
    });
  }
  // The parameters of each send_tx request in the order the node lists them. SendOutcomes relies
  // on that order to match broadcasts to its rows.
  std::vector<JSON> broadcasts() {
    std::vector<JSON> out;
    for (const auto& request : node.requests()) {
      if (request["method"] == "send_tx") out.push_back(request["params"]);
    }
    return out;
  }

  std::mutex mutex;
  FakeChain chain;
  FakeNode node;
  // Needs the node's URL, so it must stay declared after the node. The last argument is a wait
  // that returns at once, so a pause the client asks of it costs the test no time.
  VeskClient client{node.url(), test::testTransport(), [](double, std::stop_token) {}};
  KeyVault vault{std::make_shared<support::MemoryStore>()};
  WalletRecord record;
  std::string account;
  // Six decimals: 1'000'000 units are 1 USDC.
  const Token usdc{"vesk", "USDC", "USD Coin", "usdc.vesk", 6};
};

TEST_F(VeskSend, NativePlanChecksFundsRecipientAndFee) {
  chain.accounts["bob.vesk"] = {kVesk, 0, 100};
  // The chain's table is searched by exact name and holds only "bob.vesk", so this passes only if
  // the input is trimmed and lower-cased before the look-up.
  auto plan = VeskSendPlan::make(client, account, " Bob.VESK\n", kVesk, std::nullopt);
  EXPECT_EQ(plan.recipient, "bob.vesk");
  EXPECT_EQ(plan.transactionReceiver, "bob.vesk");
  EXPECT_EQ(plan.actions, std::vector<VeskAction>{VeskAction::transfer(kVesk)});
  EXPECT_TRUE(plan.checksOK) << plan.checksDetail;
  EXPECT_EQ(plan.checksDetail, VeskSendPlan::checkedText);
  EXPECT_EQ(decimalString(plan.networkFee), "90000000000000000000");

  // available exactly equal to need passes; one yocto less fails.
  const UInt128 fee = plan.networkFee;
  const UInt128 storage = 200 * kPerByte;
  // Taking the 3 locked yocto and the storage off the amount leaves exactly 1 VESK plus the fee.
  chain.accounts[account] = {kVesk + fee + storage + 3, 3, 200};
  EXPECT_TRUE(VeskSendPlan::make(client, account, "bob.vesk", kVesk, std::nullopt).checksOK);
  chain.accounts[account] = {kVesk + fee + storage + 2, 3, 200};
  plan = VeskSendPlan::make(client, account, "bob.vesk", kVesk, std::nullopt);
  EXPECT_FALSE(plan.checksOK);
  // One yocto short of 1.00009 is 1.000089999..., which is cut to 1.00008 and not rounded up to a
  // figure that would look sufficient.
  EXPECT_EQ(plan.checksDetail, "Not enough VESK for the amount and fee (have 1.00008).");

  // The sender is funded again so that the missing recipient is the only thing left to object to.
  chain.accounts[account] = {5 * kVesk, 0, 200};
  plan = VeskSendPlan::make(client, account, "carol.vesk", 1, std::nullopt);
  EXPECT_EQ(plan.checksDetail, "carol.vesk doesn't exist on VESK. Named accounts must be created first.");
  // An implicit recipient is never looked up, and is lower-cased first.
  const std::string fresh(64, 'a');
  const auto before = node.requests().size();
  plan = VeskSendPlan::make(client, account, std::string(63, 'a') + "A", 1, std::nullopt);
  EXPECT_TRUE(plan.checksOK) << plan.checksDetail;
  EXPECT_EQ(plan.recipient, fresh);
  EXPECT_EQ(node.requests().size(), before + 1);  // the sender's state alone

  // A sender that was never funded: gas fee only, no funds or recipient checks.
  chain.accounts.erase(account);
  // carol.vesk is still missing from the chain, so getting the inactive text shows that the
  // sender's state is judged first.
  plan = VeskSendPlan::make(client, account, "carol.vesk", 1, std::nullopt);
  EXPECT_FALSE(plan.checksOK);
  EXPECT_EQ(plan.checksDetail, VeskSendPlan::inactiveText);
  EXPECT_EQ(decimalString(plan.networkFee), "90000000000000000000");
}

TEST_F(VeskSend, RefusesBadInput) {
  for (const std::string bad : {"Bob..vesk", "-bob", "b", "bob vesk", ""}) {
    try {
      (void)VeskSendPlan::make(client, account, bad, 1, std::nullopt);
      ADD_FAILURE() << bad;
    } catch (const WalletError& error) {
      // The error carries the input as it was typed: "Bob..vesk" keeps its capital, although a
      // valid recipient is lower-cased.
      EXPECT_EQ(error, WalletError::invalidAddress(bad));
      EXPECT_EQ(error.description(), "Not a valid address: " + bad);
    }
  }
  try {
    (void)VeskSendPlan::make(client, std::nullopt, "bob.vesk", 1, std::nullopt);
    FAIL();
  } catch (const WalletError& error) {
    EXPECT_EQ(error, WalletError::blocked("Add a VESK account to this wallet first."));
  }

  // Only an implicit account can sign; a named one fails before any network call.
  WalletRecord named = record;
  // Changes a copy, so the vault's own record keeps its implicit account.
  named.veskAccount = "alice.vesk";
  const auto before = node.requests().size();
  try {
    (void)VeskSender::send(client, vault, named, "bob.vesk", {VeskAction::transfer(1)}, "Send");
    FAIL();
  } catch (const WalletError& error) {
    EXPECT_EQ(error.kind(), WalletError::Kind::invalidKey);
  }
  EXPECT_EQ(node.requests().size(), before);
}

TEST_F(VeskSend, TokenPlanRegistersTheReceiverWhenNeeded) {
  chain.accounts["bob.vesk"] = {kVesk, 0, 100};
  chain.tokenBalances[account] = "2500000";
  auto plan = VeskSendPlan::make(client, account, "bob.vesk", 1'000'000, usdc);
  EXPECT_EQ(plan.transactionReceiver, "usdc.vesk");
  // The registration comes before the transfer, because the token contract has no entry for
  // bob.vesk yet.
  EXPECT_EQ(plan.actions, (std::vector<VeskAction>{VeskAction::storageDeposit("bob.vesk"),
                                                   VeskAction::ftTransfer("bob.vesk", 1'000'000)}));
  EXPECT_TRUE(plan.checksOK) << plan.checksDetail;
  // 0.01325 VESK and one yocto. Once bob.vesk is registered, the transfer alone costs 0.006 and
  // one yocto, so registering adds 0.00725.
  EXPECT_EQ(decimalString(plan.networkFee), "13250000000000000000001");

  chain.registered.insert("bob.vesk");
  plan = VeskSendPlan::make(client, account, "bob.vesk", 1'000'000, usdc);
  EXPECT_EQ(plan.actions, std::vector<VeskAction>{VeskAction::ftTransfer("bob.vesk", 1'000'000)});
  EXPECT_EQ(decimalString(plan.networkFee), "6000000000000000000001");

  plan = VeskSendPlan::make(client, account, "bob.vesk", 3'000'000, usdc);
  EXPECT_FALSE(plan.checksOK);
  EXPECT_EQ(plan.checksDetail, "Balance is 2.5 USDC.");
  // One unit is well within the 2.5 USDC held, so only the missing recipient can fail the check.
  plan = VeskSendPlan::make(client, account, "dan.vesk", 1, usdc);
  EXPECT_EQ(plan.checksDetail, "dan.vesk doesn't exist on VESK.");
}

// Native and token sends through the vault and the broadcast, one row per answer of the chain.
TEST_F(VeskSend, SendOutcomes) {
  chain.accounts["bob.vesk"] = {kVesk, 0, 100};
  chain.tokenBalances[account] = "9000000";
  // Both plans are made once and sent again for every row. That works because VeskSender does not
  // mark a plan as used; the wallet service is what refuses a second send.
  const auto native = VeskSendPlan::make(client, account, "bob.vesk", kVesk / 2, std::nullopt);
  const auto token = VeskSendPlan::make(client, account, "bob.vesk", 1'000'000, usdc);
  ASSERT_TRUE(native.checksOK && token.checksOK);

  // How a send ends for its caller: a receipt, a blocked error with the chain's reason, a pending
  // error when the outcome is unknown, or the node's own RPCError.
  enum class Expect { executed, failed, pending, rejected };
  struct Case {
    std::string name;
    std::function<ScriptedAnswer()> answer;
    Expect expect;
    // The hash for an executed row, the full sentence for a failed one and the node's message for
    // a rejected one. Pending rows are checked by kind alone, so theirs is not compared.
    std::string text;
  };
  const std::vector<Case> cases = {
      {"success",
       [] {
         return FakeNode::result({{"status", {{"SuccessValue", ""}}}, {"transaction", {{"hash", "HashOK"}}}});
       },
       Expect::executed, "HashOK"},
      {"failure",
       [] {
         return FakeNode::result(
             {{"status", {{"Failure", {{"ActionError", "x"}}}}}, {"transaction", {{"hash", "H1"}}}});
       },
       Expect::failed, R"(The VESK transaction failed (H1): {"ActionError":"x"})"},
      {"failure without text",
       [] {
         return FakeNode::result(JSON::parse(R"({"status":{"Failure":""},"transaction":{"hash":"H2"}})"));
       },
       Expect::failed, R"(The VESK transaction failed (H2): "")"},
      {"malformed", [] { return FakeNode::result("EXECUTED"); }, Expect::pending, ""},
      {"malformed object",
       [] {
         return FakeNode::result({{"final_execution_status", "NONE"}});
       },
       Expect::pending, ""},
      {"rejected", [] { return test::chainError("INVALID_TRANSACTION", "no"); }, Expect::rejected, "no"},
      // Errors that say nothing of the transaction: it may still execute.
      {"the node's internal error", [] { return test::chainError("INTERNAL_ERROR", "oops"); },
       Expect::pending, ""},
      {"the node's time-out", [] { return test::chainError("TIMEOUT_ERROR", "late"); }, Expect::pending, ""},
      {"an error without a cause",
       [] {
         return ScriptedAnswer{200, R"({"jsonrpc":"2.0","id":"brisel","error":{"code":-32000}})", {}};
       },
       Expect::pending, ""},
  };
  for (const auto* plan : {&native, &token}) {
    for (const auto& c : cases) {
      {
        // The node's thread reads the callback under this mutex. The block ends before the send,
        // since the handler needs the same lock to answer.
        std::lock_guard lock(mutex);
        chain.broadcast = c.answer;
      }
      const std::string label = c.name + (plan == &native ? " (native)" : " (token)");
      try {
        const TxReceipt receipt =
            VeskSender::send(client, vault, record, plan->transactionReceiver, plan->actions, "Send");
        EXPECT_EQ(c.expect, Expect::executed) << label;
        EXPECT_EQ(receipt.hash, c.text);
        EXPECT_TRUE(receipt.success);
        EXPECT_EQ(receipt.block, 0u);
        EXPECT_EQ(receipt.chain.id, "vesk");
      } catch (const WalletError& error) {
        if (c.expect == Expect::failed) {
          EXPECT_EQ(error, WalletError::blocked(c.text)) << label;
        } else {
          // An executed or rejected row that ends in a WalletError also lands here and fails on
          // this line with its label.
          EXPECT_EQ(c.expect, Expect::pending) << label << ": " << error.description();
          EXPECT_EQ(error.kind(), WalletError::Kind::pending) << label;
        }
      } catch (const VeskClient::RPCError& error) {
        // A refusal must reach the caller as the node's error. Turned into a pending one, it would
        // suggest that the transaction may still execute.
        EXPECT_EQ(c.expect, Expect::rejected) << label;
        EXPECT_EQ(error.message(), c.text);
      }
    }
  }

  // Every broadcast is the node library's bytes for the same key, nonce and block hash.
  const auto sent = broadcasts();
  // One broadcast for each send, whatever the answer, so an unclear outcome is not sent again. The
  // first cases.size() entries are native and the rest are token sends.
  ASSERT_EQ(sent.size(), 2 * cases.size());
  nlohmann::json input = nlohmann::json::array();
  // The inner braces make one object and the outer ones a list around it. Amounts go as decimal
  // text because 5 * 10^23 yocto is beyond a 64-bit number.
  const nlohmann::json nativeActions = {{{"transfer", decimalString(kVesk / 2)}}};
  // bob.vesk is not registered with the token: the storage registration comes first.
  const nlohmann::json tokenActions = {{{"storage", "bob.vesk"}},
                                       {{"ft", {{"receiver", "bob.vesk"}, {"amount", "1000000"}}}}};
  for (const auto* actions : {&nativeActions, &tokenActions}) {
    // The nonce is 42 because the chain reports 41 and a transaction takes the next one. The fake
    // chain never advances it, so every send of a plan signs the same bytes.
    input.push_back({{"seed", platform::hexEncode(seed())},
                     {"signer", account},
                     {"receiver", actions == &nativeActions ? "bob.vesk" : "usdc.vesk"},
                     {"nonce", "42"},
                     {"blockHash", platform::hexEncode(chain.blockHash)},
                     {"actions", *actions}});
  }
  const auto peer = brisel::test::runNodePeer("vesk-crosscheck.mjs", input);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto bytes = platform::base64Decode(sent[i]["signed_tx_base64"].get<std::string>());
    ASSERT_TRUE(bytes);
    // Entry 0 of the peer's answer is the native transaction and entry 1 the token one, in the
    // order they were pushed.
    EXPECT_EQ(platform::hexEncode(*bytes), peer[i < cases.size() ? 0 : 1]["signed"]) << i;
    EXPECT_EQ(sent[i]["wait_until"], "EXECUTED_OPTIMISTIC");
  }
}

TEST_F(VeskSend, ABroadcastThatTimesOutIsPending) {
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  chain.broadcast = [&] {
    std::unique_lock lock(gate);
    // The predicate covers both a spurious wake-up and a gate opened before the wait began.
    opened.wait(lock, [&] { return open; });
    return FakeNode::result({{"status", {{"SuccessValue", ""}}}});
  };
  // The broadcast waits on `gate` while holding the chain's lock; other reads come first.
  const VeskClient slow(node.url(), std::make_shared<ShortTimeout>());
  // bob.vesk is not on this chain. The sender takes finished actions and leaves recipient checks
  // to the plan, so the send still gets as far as the broadcast.
  try {
    (void)VeskSender::send(slow, vault, record, "bob.vesk", {VeskAction::transfer(1)}, "Send");
    ADD_FAILURE() << "no time-out";
  } catch (const WalletError& error) {
    EXPECT_EQ(error.kind(), WalletError::Kind::pending) << error.description();
  }
  {
    // The node's thread is still inside the callback, which refers to this test's locals. The gate
    // has to open before the test returns, or that thread would wait on and keep the chain's lock.
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
}

}  // namespace
}  // namespace brisel::wallet
