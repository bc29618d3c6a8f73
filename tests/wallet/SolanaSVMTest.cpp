// The Solana stack against a real runtime: LiteSVM behind a local JSON-RPC node, started by
// scripts/with-services with its URL in BRISEL_TEST_SVM_RPC. Transactions are built, simulated,
// signed, checked, sent and confirmed, and their effect is read back from the runtime's accounts.
// Every test works with fresh random keys, so tests may run side by side on the one node.

#include "LocalSvmNode.h"
#include "RpcTestSupport.h"

#include "platform/Random.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/solana/SolanaClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>

namespace brisel::wallet {
namespace {

using nlohmann::json;

using test::Keypair;

// Drives the Solana client through whole transactions on a running node and checks the balances
// left behind. Each test funds fresh keys through the node's admin calls, builds a message on the
// latest blockhash and simulates it while still unsigned. The successful sends then ask for the
// fee and go through signAndSend, after which balances are read again and compared with the
// amounts and the quoted fee. The failing transfer is signed and sent directly, so that the node's
// refusal can be caught.
class SolanaSVM : public test::LocalSvmTest {
 protected:
  // Simulates (unsigned, as preparation does), then signs, self-checks, sends and waits.
  SolanaConfirmation signAndSend(SolanaTransaction& tx, const Keypair& payer) {
    // Signing comes last before sending: a later change to the message would invalidate the
    // signature checked on the next line.
    tx.sign(payer.seed);
    EXPECT_TRUE(tx.verifySignature());
    const std::string signature = client().send(tx);
    // The transaction's id is its own first signature, so it is known before the broadcast and the
    // node must return the same one.
    EXPECT_EQ(signature, tx.signature());
    return client().waitForConfirmation(signature, std::chrono::seconds(90));
  }
};

TEST_F(SolanaSVM, SolTransferMovesLamportsAndPaysTheQuotedFee) {
  const Keypair payer = Keypair::random();
  const Keypair recipient = Keypair::random();
  // Amounts are in lamports, 1,000,000,000 to one SOL, so this is 10 SOL.
  admin("brisel_airdrop", {payer.key.description(), 10'000'000'000ULL});
  ASSERT_EQ(client().balance(payer.key), 10'000'000'000ULL);
  ASSERT_EQ(client().balance(recipient.key), 0u);
  EXPECT_FALSE(client().accountExists(recipient.key));

  const std::uint64_t price = client().priorityFee({payer.key, recipient.key});
  EXPECT_EQ(price, SolanaClient::kMinPriorityFee);  // the runtime has no recent fees
  // The explicit limit of 20,000 units makes the priority part of the fee predictable, because it
  // is charged on the requested limit and not on the units used.
  const std::vector<SolanaInstruction> instructions = {
      SolanaInstruction::setComputeUnitLimit(20'000),
      SolanaInstruction::setComputeUnitPrice(price),
      SolanaInstruction::transfer(payer.key, recipient.key, 1'500'000'000),
  };
  const SolanaBlockhash blockhash = client().latestBlockhash();
  EXPECT_GT(blockhash.lastValidBlockHeight, 0u);
  SolanaTransaction tx(SolanaMessage(payer.key, instructions, blockhash.hash));

  // Account states come back in the order of the addresses asked for, so index 1 below is the
  // recipient after the simulated transfer.
  const SolanaSimulation simulation = client().simulate(tx, {payer.key, recipient.key});
  // The streamed text is evaluated only when the expectation fails, so the error is dereferenced
  // only when there is one.
  EXPECT_FALSE(simulation.error) << *simulation.error;
  EXPECT_GT(simulation.unitsConsumed, 0u);
  EXPECT_FALSE(simulation.logs.empty());
  ASSERT_EQ(simulation.accounts.size(), 2u);
  ASSERT_TRUE(simulation.accounts[1]);
  EXPECT_EQ(simulation.accounts[1]->lamports, 1'500'000'000u);
  EXPECT_FALSE(simulation.accounts[1]->tokenAmount);

  // Quoted before sending, so that the payer's final balance can be checked against it.
  const std::uint64_t fee = client().fee(tx.message);
  EXPECT_EQ(fee, 5000u + 20u);  // one signature, plus 1000 micro-lamports x 20,000 units

  const SolanaConfirmation confirmation = signAndSend(tx, payer);
  EXPECT_TRUE(confirmation.success);
  EXPECT_FALSE(confirmation.failure);
  EXPECT_EQ(client().balance(recipient.key), 1'500'000'000u);
  // Here 10,000,000,000 - 1,500,000,000 - 5,020 leaves 8,499,994,980 lamports.
  EXPECT_EQ(client().balance(payer.key), 10'000'000'000ULL - 1'500'000'000u - fee);
  EXPECT_TRUE(client().accountExists(recipient.key));
}

TEST_F(SolanaSVM, SplTransferCreatesTheRecipientsTokenAccount) {
  const Keypair payer = Keypair::random();
  const Keypair recipient = Keypair::random();
  const Keypair mint = Keypair::random();
  // The payer never receives this mint, so it shows that a mint without a token account is
  // reported as a zero balance and not left out of the map.
  const Keypair otherMint = Keypair::random();
  admin("brisel_airdrop", {payer.key.description(), 2'000'000'000ULL});
  admin("brisel_createMint", {mint.key.description(), 6, payer.key.description()});
  admin("brisel_createMint", {otherMint.key.description(), 9, payer.key.description()});
  const auto payerAccount = SolanaPublicKey::associatedTokenAccount(payer.key, mint.key);
  const auto recipientAccount = SolanaPublicKey::associatedTokenAccount(recipient.key, mint.key);
  // The node returns the token account it minted to, which must be the address the wallet derives
  // by itself.
  ASSERT_EQ(
      admin("brisel_mintTo", {payer.key.description(), mint.key.description(), 5'000'000}).get<std::string>(),
      payerAccount.description());

  EXPECT_EQ(client().tokenBalance(payer.key, mint.key), UInt128{5'000'000});
  EXPECT_EQ(client().tokenBalance(recipient.key, mint.key), UInt128{0});
  EXPECT_EQ(client().tokenBalances(payer.key, {mint.key, otherMint.key}),
            (std::map<SolanaPublicKey, UInt128>{{mint.key, 5'000'000}, {otherMint.key, 0}}));
  EXPECT_FALSE(client().accountExists(recipientAccount));
  // Read after the airdrop and minting, so that only this send's fee and rent separate it from the
  // later balance.
  const std::uint64_t solBefore = client().balance(payer.key);

  // The creation must precede the transfer, whose destination does not exist yet. Instructions run
  // in order and take effect together or not at all.
  const std::vector<SolanaInstruction> instructions = {
      SolanaInstruction::setComputeUnitPrice(client().priorityFee({})),
      SolanaInstruction::createAssociatedTokenAccountIdempotent(payer.key, recipient.key, mint.key),
      SolanaInstruction::transferChecked(payerAccount, mint.key, recipientAccount, payer.key, 1'250'000, 6),
  };
  SolanaTransaction tx(SolanaMessage(payer.key, instructions, client().latestBlockhash().hash));
  const SolanaSimulation simulation = client().simulate(tx, {payerAccount, recipientAccount});
  ASSERT_FALSE(simulation.error) << *simulation.error;
  ASSERT_EQ(simulation.accounts.size(), 2u);
  // Both entries are optional and are dereferenced below, so either one being empty has to stop
  // the test.
  ASSERT_TRUE(simulation.accounts[0] && simulation.accounts[1]);
  // The payer's 5,000,000 less the 1,250,000 sent.
  EXPECT_EQ(simulation.accounts[0]->tokenAmount, UInt128{3'750'000});
  EXPECT_EQ(simulation.accounts[1]->tokenAmount, UInt128{1'250'000});

  const std::uint64_t fee = client().fee(tx.message);
  const SolanaConfirmation confirmation = signAndSend(tx, payer);
  EXPECT_TRUE(confirmation.success);

  EXPECT_TRUE(client().accountExists(recipientAccount));
  EXPECT_EQ(client().tokenBalance(recipient.key, mint.key), UInt128{1'250'000});
  EXPECT_EQ(client().tokenBalance(payer.key, mint.key), UInt128{3'750'000});
  // 165 bytes is the size of an SPL token account's data, which sets the deposit the payer makes
  // for the new account.
  const std::uint64_t rent = admin("getMinimumBalanceForRentExemption", {165}).get<std::uint64_t>();
  EXPECT_EQ(client().balance(payer.key),
            solBefore - fee - rent);  // the new account's rent came from the payer

  // Sending to the now existing account again: the creation is idempotent.
  SolanaTransaction again(SolanaMessage(payer.key, instructions, client().latestBlockhash().hash));
  // Replaced before signing, so the signature covers the new amount. The smaller amount also gives
  // this send its own signature, even if the blockhash has not changed. The recipient ends with
  // 1,250,000 + 250,000 = 1,500,000.
  again.message.instructions[2] =
      SolanaInstruction::transferChecked(payerAccount, mint.key, recipientAccount, payer.key, 250'000, 6);
  EXPECT_TRUE(signAndSend(again, payer).success);
  EXPECT_EQ(client().tokenBalances(recipient.key, {mint.key}),
            (std::map<SolanaPublicKey, UInt128>{{mint.key, 1'500'000}}));
}

TEST_F(SolanaSVM, AFailingTransactionIsReportedBySimulationAndRefusedBySend) {
  const Keypair payer = Keypair::random();
  admin("brisel_airdrop", {payer.key.description(), 1'000'000'000ULL});
  // Asks for 5 SOL from a wallet holding 1, so the transfer itself fails although the fee could be
  // paid.
  SolanaTransaction tx(SolanaMessage(
      payer.key, {SolanaInstruction::transfer(payer.key, Keypair::random().key, 5'000'000'000ULL)},
      client().latestBlockhash().hash));
  // A failed simulation is a result with its error set, not an exception, whereas send() below
  // throws.
  const SolanaSimulation simulation = client().simulate(tx, {});
  ASSERT_TRUE(simulation.error);
  EXPECT_TRUE(simulation.accounts.empty());
  tx.sign(payer.seed);
  try {
    client().send(tx);
    // Records the failure without leaving the test, so the balance is still checked afterwards.
    ADD_FAILURE() << "sent";
  } catch (const WalletError& e) {
    EXPECT_EQ(e.kind(), WalletError::Kind::rpc);
    // The code Solana nodes give when the simulation before a broadcast fails. The transaction
    // never ran, so the payer is not even charged a fee.
    EXPECT_EQ(e.code(), -32002);
  }
  EXPECT_EQ(client().balance(payer.key), 1'000'000'000u);
}

}  // namespace
}  // namespace brisel::wallet
