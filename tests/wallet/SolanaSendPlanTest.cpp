// Solana send preparation: the fee and compute arithmetic, the simulation sentences, and SOL and SPL
// sends to fresh recipients planned, then signed and sent on the local LiteSVM node
// (BRISEL_TEST_SVM_RPC, started by scripts/with-services).

#include "LocalSvmNode.h"
#include "RpcTestSupport.h"

#include "platform/Base64.h"
#include "platform/Random.h"
#include "wallet/solana/Base58.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/service/SolanaSendPlan.h"
#include "wallet/service/SolanaSender.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaTransaction.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <limits>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Checks how a Solana send is planned, priced and carried out, from pure arithmetic up to a
// confirmed transfer. The rule tests need no node. The SVM tests let SolanaSendPlan::make simulate
// a send and choose its instructions, limit and fee, then run those instructions either through
// the fixture's execute or through SolanaSender with a key from the vault, and compare the
// balances with the plan. The last test scripts a fake node's answers to reach the timeouts, lost
// replies and refusals of SolanaSender.
TEST(SolanaSendPlanRules, ComputeLimitAndFee) {
  // The figures fit a fifth of headroom plus 1,000 units: 150 + 30 + 1,000 = 1,180.
  EXPECT_EQ(SolanaSendPlan::limitFor(150), 1180u);
  EXPECT_EQ(SolanaSendPlan::limitFor(0), 1000u);
  // The same rule would give 1,441,000, so the result is held at 1,400,000, the most a Solana
  // transaction may request.
  EXPECT_EQ(SolanaSendPlan::limitFor(1'200'000), 1'400'000u);
  // The largest input must reach the cap as well, not wrap round to a small limit.
  EXPECT_EQ(SolanaSendPlan::limitFor(std::numeric_limits<std::uint64_t>::max()), 1'400'000u);
  // 1,180 units at 1,000 micro-lamports are 1,180,000, or 1.18 lamports. A part of a lamport
  // counts as a whole one, so 2 are added to the 5,000 for one signature.
  EXPECT_EQ(SolanaSendPlan::feeFor(1180, 1000, 0), 5002u);
  // The third argument is in lamports already and is added as it stands.
  EXPECT_EQ(SolanaSendPlan::feeFor(1180, 1000, 2'039'280), 5002u + 2'039'280u);
  // Exactly 1,000,000 micro-lamports make 1 lamport, so rounding up must not add another.
  EXPECT_EQ(SolanaSendPlan::feeFor(1'000'000, 1, 0), 5001u);
  EXPECT_EQ(SolanaSendPlan::feeFor(1'000'000, 0, 0), 5000u);
  // A node quoting absurd figures is refused, not wrapped round to a small fee.
  EXPECT_THROW(SolanaSendPlan::feeFor(1, 0, std::numeric_limits<std::uint64_t>::max()), WalletError);
  EXPECT_THROW(SolanaSendPlan::feeFor(1'400'000, std::numeric_limits<std::uint64_t>::max(), 0), WalletError);
}

TEST(SolanaSendPlanRules, SimulationSentences) {
  struct Case {
    std::string error;
    std::vector<std::string> logs;
    std::string sentence;
  };
  // The last two rows pin the case of the letters: "Insufficient" in a log, or "insufficientfunds"
  // as the error, is not taken for a lack of balance. The third row shows that the log alone is
  // enough when the error holds only a custom code.
  const std::vector<Case> cases = {
      {"AccountNotFound", {}, "This wallet has no SOL on this network yet."},
      {R"({"InstructionError":[2,{"Custom":1}]} InsufficientFunds)",
       {"insufficient lamports"},
       "Not enough balance for the amount and fee."},
      {R"({"InstructionError":[2,{"Custom":1}]})",
       {"Program log: Error: insufficient funds"},
       "Not enough balance for the amount and fee."},
      {"Boom", {"Program log: Insufficient"}, "The network rejected it: Boom"},
      {"insufficientfunds", {}, "The network rejected it: insufficientfunds"},
  };
  for (const auto& c : cases) EXPECT_EQ(SolanaSendPlan::solanaError(c.error, c.logs), c.sentence) << c.error;
}

using test::Keypair;

// Shared by the planned sends. A test whose send creates a token account must set rent_ before
// calling execute.
class SolanaSendPlanSVM : public test::LocalSvmTest {
 protected:
  // Compiles the planned instructions with a fresh blockhash, signs, sends and waits.
  bool execute(const SolanaSendPlan& plan, const Keypair& payer) {
    SolanaTransaction tx(SolanaMessage(payer.key, plan.instructions, client().latestBlockhash().hash));
    // The plan's fee includes the rent for a new token account, but the node quotes only signature
    // and priority fees, so the rent is taken off before comparing.
    EXPECT_EQ(client().fee(tx.message), plan.networkFee - rent_);
    tx.sign(payer.seed);
    return client().waitForConfirmation(client().send(tx), std::chrono::seconds(90)).success;
  }

  // Lamports of rent contained in the plan being executed. It starts at zero in each test, because
  // the framework builds a new fixture object for each one.
  std::uint64_t rent_ = 0;
};

TEST_F(SolanaSendPlanSVM, SolToAFreshRecipient) {
  const Keypair payer = Keypair::random();
  const Keypair recipient = Keypair::random();
  admin("brisel_airdrop", {payer.key.description(), 3'000'000'000ULL});

  // The spaces and the tab check that whitespace around a pasted address is dropped. No token
  // means a SOL transfer.
  const auto plan = SolanaSendPlan::make(client(), payer.key, "  " + recipient.key.description() + "\t",
                                         1'000'000'000, std::nullopt);
  EXPECT_TRUE(plan.simulationOK) << plan.simulationDetail;
  EXPECT_EQ(plan.simulationDetail, SolanaSendPlan::matchesText);
  EXPECT_EQ(plan.recipient, recipient.key);
  EXPECT_EQ(plan.priorityFee, SolanaClient::kMinPriorityFee);
  // The plan must carry a limit derived from the units the simulation used, not the larger one it
  // was tried with.
  EXPECT_LT(plan.computeLimit, SolanaSendPlan::kTrialLimit);
  ASSERT_EQ(plan.instructions.size(), 3u);
  // The limit and price inside the instructions must be the ones shown in the plan, because the
  // network charges by the instructions while the user sees the plan's fee.
  EXPECT_EQ(plan.instructions[0], SolanaInstruction::setComputeUnitLimit(plan.computeLimit));
  EXPECT_EQ(plan.instructions[1], SolanaInstruction::setComputeUnitPrice(plan.priorityFee));
  EXPECT_EQ(plan.instructions[2], SolanaInstruction::transfer(payer.key, recipient.key, 1'000'000'000));
  EXPECT_EQ(plan.networkFee, SolanaSendPlan::feeFor(plan.computeLimit, plan.priorityFee, 0));

  ASSERT_TRUE(execute(plan, payer));
  EXPECT_EQ(client().balance(recipient.key), 1'000'000'000u);
  // Equality to the lamport shows that the quoted fee is exactly what was charged.
  EXPECT_EQ(client().balance(payer.key), 3'000'000'000ULL - 1'000'000'000u - plan.networkFee);

  // Sending to oneself passes without comparing balances.
  const auto self = SolanaSendPlan::make(client(), payer.key, payer.key.description(), 5, std::nullopt);
  EXPECT_TRUE(self.simulationOK) << self.simulationDetail;
}

TEST_F(SolanaSendPlanSVM, SplToAFreshRecipientCreatesItsTokenAccount) {
  const Keypair payer = Keypair::random();
  const Keypair recipient = Keypair::random();
  const Keypair mint = Keypair::random();
  admin("brisel_airdrop", {payer.key.description(), 2'000'000'000ULL});
  admin("brisel_createMint", {mint.key.description(), 6, payer.key.description()});
  admin("brisel_mintTo", {payer.key.description(), mint.key.description(), 5'000'000});
  // The final 6 is the token's decimals and has to match the mint created above, since a checked
  // transfer fails on a different number.
  const Token token{"solana", "TST", "Test", mint.key.description(), 6};
  const auto source = SolanaPublicKey::associatedTokenAccount(payer.key, mint.key);
  const auto destination = SolanaPublicKey::associatedTokenAccount(recipient.key, mint.key);
  // Needed both for the expected fee below and for execute, which subtracts it.
  rent_ = admin("getMinimumBalanceForRentExemption", {165}).get<std::uint64_t>();

  const auto plan = SolanaSendPlan::make(client(), payer.key, recipient.key.description(), 1'250'000, token);
  EXPECT_TRUE(plan.simulationOK) << plan.simulationDetail;
  // Limit, price, account creation and transfer, in that order: the recipient has no token account
  // for this mint yet.
  ASSERT_EQ(plan.instructions.size(), 4u);
  EXPECT_EQ(plan.instructions[2],
            SolanaInstruction::createAssociatedTokenAccountIdempotent(payer.key, recipient.key, mint.key));
  EXPECT_EQ(plan.instructions[3],
            SolanaInstruction::transferChecked(source, mint.key, destination, payer.key, 1'250'000, 6));
  EXPECT_EQ(plan.networkFee, SolanaSendPlan::feeFor(plan.computeLimit, plan.priorityFee, rent_));

  ASSERT_TRUE(execute(plan, payer));
  EXPECT_EQ(client().tokenBalance(recipient.key, mint.key), UInt128{1'250'000});
  // Reads the derived account directly, as a second route to the balance looked up by owner and
  // mint above.
  EXPECT_EQ(client().tokenAccountAmount(destination), UInt128{1'250'000});

  // Now the account exists: no creation, no rent, and the simulation counts from its balance.
  rent_ = 0;
  // The plan depends on the chain's state when it is made, so it has to be built after the first
  // send is confirmed.
  const auto again = SolanaSendPlan::make(client(), payer.key, recipient.key.description(), 250'000, token);
  EXPECT_TRUE(again.simulationOK) << again.simulationDetail;
  ASSERT_EQ(again.instructions.size(), 3u);
  EXPECT_EQ(again.networkFee, SolanaSendPlan::feeFor(again.computeLimit, again.priorityFee, 0));
  ASSERT_TRUE(execute(again, payer));
  // Both sends together: 1,250,000 + 250,000.
  EXPECT_EQ(client().tokenBalance(recipient.key, mint.key), UInt128{1'500'000});
}

TEST_F(SolanaSendPlanSVM, RefusalsAndFailedSimulations) {
  const Keypair payer = Keypair::random();
  const Keypair recipient = Keypair::random();
  try {
    (void)SolanaSendPlan::make(client(), payer.key, "not a key", 1, std::nullopt);
    // Reached only if nothing was thrown. It returns from the test and is not itself an exception,
    // so the handler below cannot swallow it.
    FAIL();
  } catch (const WalletError& error) {
    EXPECT_EQ(error, WalletError::invalidAddress("not a key"));
  }
  // One more than a 64-bit lamport amount can hold. The cast comes before the addition; in 64 bits
  // the sum would wrap to 0 and test the wrong case.
  const UInt128 tooMuch = static_cast<UInt128>(std::numeric_limits<std::uint64_t>::max()) + 1;
  try {
    (void)SolanaSendPlan::make(client(), payer.key, recipient.key.description(), tooMuch, std::nullopt);
    FAIL();
  } catch (const WalletError& error) {
    EXPECT_EQ(error.kind(), WalletError::Kind::invalidAmount);
  }

  // A wallet that never held SOL: the plan is made, with a failing verdict and the trial limit.
  const auto unfunded =
      SolanaSendPlan::make(client(), payer.key, recipient.key.description(), 1000, std::nullopt);
  EXPECT_FALSE(unfunded.simulationOK);
  EXPECT_EQ(unfunded.simulationDetail, "This wallet has no SOL on this network yet.");
  // With no usable simulation there is no measured figure to derive a tighter limit from.
  EXPECT_EQ(unfunded.computeLimit, SolanaSendPlan::kTrialLimit);

  // More than the wallet holds.
  admin("brisel_airdrop", {payer.key.description(), 1'000'000ULL});
  // 5,000,000 lamports against the 1,000,000 just received. Only a non-empty explanation is
  // required, so the exact sentence is left open.
  const auto tooBig =
      SolanaSendPlan::make(client(), payer.key, recipient.key.description(), 5'000'000, std::nullopt);
  EXPECT_FALSE(tooBig.simulationOK);
  EXPECT_FALSE(tooBig.simulationDetail.empty());
}

}  // namespace
}  // namespace brisel::wallet

namespace brisel::wallet {
namespace {

// Planned sends executed through the key vault: compiled with a fresh blockhash, signed with the
// wallet's own key, self-checked, sent and confirmed.
TEST_F(SolanaSendPlanSVM, SolAndSplSendsThroughTheVault) {
  KeyVault vault(std::make_shared<support::MemoryStore>());
  const WalletRecord record = vault.create("S", 12);  // a fresh wallet: tests share the node
  // The same address in two forms: the plan and the client take a parsed key, the admin calls take
  // the record's text.
  const auto wallet = *SolanaPublicKey::parse(record.solanaAddress);
  const Keypair recipient = Keypair::random();
  const Keypair mint = Keypair::random();
  admin("brisel_airdrop", {record.solanaAddress, 2'000'000'000ULL});
  admin("brisel_createMint", {mint.key.description(), 6, record.solanaAddress});
  admin("brisel_mintTo", {record.solanaAddress, mint.key.description(), 9'000'000});

  const auto sol =
      SolanaSendPlan::make(client(), wallet, recipient.key.description(), 700'000'000, std::nullopt);
  ASSERT_TRUE(sol.simulationOK) << sol.simulationDetail;
  // The sender receives the instructions and not the plan, so the limit and price chosen in
  // planning reach the network only through them.
  const TxReceipt solReceipt =
      SolanaSender::send(client(), vault, record, Chain::solana(), sol.instructions, "Send");
  EXPECT_TRUE(solReceipt.success);
  EXPECT_FALSE(solReceipt.hash.empty());
  EXPECT_EQ(client().balance(recipient.key), 700'000'000u);
  // Checked before the token send, which takes its own fee and rent from this same balance.
  EXPECT_EQ(client().balance(wallet), 2'000'000'000ULL - 700'000'000u - sol.networkFee);

  const Token token{"solana", "TST", "Test", mint.key.description(), 6};
  // Planned after the SOL send has settled, so its simulation starts from the reduced balance.
  const auto spl = SolanaSendPlan::make(client(), wallet, recipient.key.description(), 4'000'000, token);
  ASSERT_TRUE(spl.simulationOK) << spl.simulationDetail;
  const TxReceipt splReceipt =
      SolanaSender::send(client(), vault, record, Chain::solana(), spl.instructions, "Send");
  EXPECT_TRUE(splReceipt.success);
  EXPECT_NE(splReceipt.hash, solReceipt.hash);
  EXPECT_EQ(client().tokenBalance(recipient.key, mint.key), UInt128{4'000'000});
  // 9,000,000 minted less 4,000,000 sent.
  EXPECT_EQ(client().tokenBalance(wallet, mint.key), UInt128{5'000'000});
}

}  // namespace
}  // namespace brisel::wallet

namespace brisel::wallet {
namespace {

// A send the cluster never confirms within the wait: still pending while its blockhash is valid,
// settled as not sent once the block height has passed it, and a receipt when a last look finds it.
// A broadcast whose answer is lost is looked for under its own signature the same way; one the node
// refuses is not looked for at all.
TEST(SolanaSenderExpiry, ATimedOutSendIsSettledByTheBlockHeight) {
  // One vault and one wallet serve all the cases, since what varies is only how the node answers.
  KeyVault vault(std::make_shared<support::MemoryStore>());
  const WalletRecord record = vault.create("S", 12);
  const auto recipient = Keypair::random();
  const platform::Bytes hash(32, 7);

  // How the node answers the broadcast: with the signature, with a reply cut off in the middle, or
  // with a JSON-RPC error.
  enum class Answer { signature, lost, refused };
  struct Case {
    std::string name;
    Answer answer;
    std::uint64_t height;
    bool confirmedAtLastLook;
    // Empty when the case should end in a receipt instead of an exception.
    std::optional<WalletError::Kind> error;
  };
  // The fake blockhash is valid up to height 100, so 100 is still pending and 101 is the first
  // height that counts as expired. The refused row would be reported as confirmed after a height
  // check, so a sender that went on looking could end with a receipt and fail the case.
  const std::vector<Case> cases = {
      {"valid blockhash", Answer::signature, 100, false, WalletError::Kind::pending},
      {"expired", Answer::signature, 101, false, WalletError::Kind::blocked},
      {"landed just in time", Answer::signature, 101, true, std::nullopt},
      {"answer lost, never landed", Answer::lost, 101, false, WalletError::Kind::blocked},
      {"answer lost, landed", Answer::lost, 101, true, std::nullopt},
      {"refused by the node", Answer::refused, 101, true, WalletError::Kind::rpc},
  };
  for (const auto& c : cases) {
    // A new node and new flags for each case, so that nothing observed in one row carries over to
    // the next.
    test::FakeNode node;
    std::string signature;
    bool heightRead = false;
    bool looked = false;
    node.respondWith([&](const JSON& request) {
      const std::string method = request["method"];
      if (method == "getLatestBlockhash") {
        return test::FakeNode::result(
            {{"context", {{"slot", 1}}},
             {"value", {{"blockhash", Base58::encode(hash)}, {"lastValidBlockHeight", 100}}}});
      }
      if (method == "sendTransaction") {
        const auto bytes = platform::base64Decode(request["params"][0].get<std::string>());
        // A transaction with one signature starts with a count byte, then the 64 signature bytes,
        // hence the offset of 1. The value is stored before the answer is chosen, so it is known
        // even when the reply is lost or refused.
        signature = Base58::encode(std::span(*bytes).subspan(1, 64));
        // HTTP status 200 with unfinished JSON: the node did receive the transaction, but the
        // sender learns nothing from the answer.
        if (c.answer == Answer::lost) return test::ScriptedAnswer{200, "{\"jsonrpc\":\"2.0\",", {}};
        if (c.answer == Answer::refused)
          return test::FakeNode::error(-32002, "Transaction simulation failed");
        return test::FakeNode::result(signature);
      }
      if (method == "getBlockHeight") {
        heightRead = true;
        return test::FakeNode::result(c.height);
      }
      // getSignatureStatuses: nothing until the height was read, then as the case says.
      looked = true;
      // Confirmation appears only after the height has been read. A receipt therefore proves that
      // the sender looked once more after that step, and did not just find the result while
      // waiting.
      if (heightRead && c.confirmedAtLastLook) {
        return test::FakeNode::result(
            {{"value", {{{"slot", 9}, {"confirmationStatus", "confirmed"}, {"err", nullptr}}}}});
      }
      // A null entry is how a node reports a signature it does not know.
      return test::FakeNode::result({{"value", {nullptr}}});
    });
    // The callback returns at once and adds no delay of its own; together with the 50 ms wait
    // given to send below, this keeps the timeout cases short.
    const SolanaClient client(node.url(), test::testTransport(), [](double, std::stop_token) {});
    const std::vector<SolanaInstruction> instructions = {
        SolanaInstruction::transfer(*SolanaPublicKey::parse(record.solanaAddress), recipient.key, 1)};
    try {
      const TxReceipt receipt = SolanaSender::send(client, vault, record, Chain::solana(), instructions,
                                                   "Send", std::chrono::milliseconds(50));
      // Getting this far means a receipt was returned, which is right only for rows without an
      // expected error.
      EXPECT_FALSE(c.error) << c.name;
      EXPECT_TRUE(receipt.success);
      // The receipt's block is the slot from the status answer.
      EXPECT_EQ(receipt.block, 9u);
      EXPECT_EQ(receipt.hash, signature);
    } catch (const WalletError& error) {
      // Fatal, because the expected kind is dereferenced in the lines that follow.
      ASSERT_TRUE(c.error) << c.name << ": " << error.description();
      EXPECT_EQ(error.kind(), *c.error) << c.name;
      if (*c.error == WalletError::Kind::pending) {
        // The pending error carries the signature, so the caller can still look for the
        // transaction later.
        EXPECT_EQ(error.payload(), signature);
      }
      if (*c.error == WalletError::Kind::blocked) {
        EXPECT_EQ(error.description(), SolanaSender::expiredText);
      }
    }
    // After a refusal no status request may be made at all; in the other cases there must be at
    // least one.
    EXPECT_EQ(looked, c.answer != Answer::refused) << c.name;
  }
}

}  // namespace
}  // namespace brisel::wallet
