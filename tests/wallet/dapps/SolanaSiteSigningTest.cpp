// The wallet service's Solana signatures for sites, over a real sealed wallet: the wallet's own slot
// only, found before the key is opened, and every signature checked before it is handed over.

#include "platform/crypto/Ed25519.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/RpcTestSupport.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/SolanaWireFixture.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

using test::Ix;
using test::keyOf;
using test::WireBuilder;

// SetUp queues this for creating the wallet and sign() queues it again for a signature, so both
// must use the same text or the sealed key would not open.
constexpr const char* kPassword = "correct horse";

class SolanaSiteSigning : public ::testing::Test {
 protected:
  void SetUp() override {
    // Put in the environment before the vault is built and the wallet created, so the setting is
    // already there when the password is first used.
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    vault = std::make_shared<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth));
    // The answer is queued before create, which hands back a finished record and so leaves no
    // later moment to supply one.
    auth->willAnswer(kPassword);
    wallet = vault->create("Main", 12);
    // The expected key is taken from the address the wallet publishes, so a signature that
    // verifies against it also proves that address and signing key belong together.
    key = *SolanaPublicKey::parse(wallet.solanaAddress);
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    // The service gets the manual executor, so its jobs wait until run() drains them on the test's
    // thread.
    service = std::make_unique<WalletService>(
        executor, vault, std::make_shared<AddressBook>(defaults), std::make_shared<SpendLimit>(defaults),
        std::make_shared<SendLog>(defaults), defaults, test::testTransport());
  }

  // Runs one operation to its completion.
  template <class T, class F>
  WalletService::Outcome<T> run(F start) {
    // Empty until the callback fires, which makes it the loop's end condition. Draining runs what
    // is queued; waitForJob then blocks until another thread posts more, and the next drain runs
    // that.
    std::optional<WalletService::Outcome<T>> result;
    // The outcome arrives by reference and is copied, so it outlives the callback.
    start([&](WalletService::Outcome<T>& outcome) { result = outcome; });
    executor.drain();
    while (!result) {
      EXPECT_TRUE(executor.waitForJob(std::chrono::seconds(30)));
      executor.drain();
    }
    return *result;
  }
  WalletService::Outcome<SolanaWireTransaction> sign(const SolanaWireTransaction& tx,
                                                     const platform::Uuid& id) {
    // Queued before the request starts, because the prompt comes up inside run(). The refusal test
    // calls the service directly instead, with no answer waiting.
    auth->willAnswer(kPassword);
    return run<SolanaWireTransaction>(
        [&](auto done) { service->dappSolanaSign(id, tx, "Sign for a site", std::move(done)); });
  }
  static std::string errorText(std::exception_ptr error) {
    // An exception_ptr shows its text only by being thrown again. It must not be null here, which
    // holds because callers reach this after finding an error set.
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  // Keys: the signers in `order`, then a writable account, then the System program.
  WireBuilder message(std::vector<SolanaPublicKey> signers, bool walletAfter = false) {
    WireBuilder b;
    b.keys = std::move(signers);
    // Counted before the other keys are added, so just the keys passed in are signers.
    b.signers = static_cast<int>(b.keys.size());
    // With walletAfter the wallet's key lands behind the signers: part of the transaction and
    // writable, yet not asked to sign.
    b.keys.push_back(walletAfter ? key : keyOf(0x33));
    b.keys.push_back(SolanaPublicKey::systemProgram());
    // Read-only keys are counted from the end, so this one is the System program and the account
    // before it stays writable.
    b.readonlyUnsigned = 1;
    // The program index is the last key: one signer makes three keys and index 2, two signers make
    // four keys and index 3.
    b.instructions = {Ix{static_cast<int>(b.keys.size()) - 1, {0, 1}, {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}};
    return b;
  }

  // Members are destroyed in reverse order, so the service goes first while the executor, vault
  // and defaults still exist, and the temporary home that holds their files goes last.
  brisel::test::TempHome home;
  support::ManualExecutor executor;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  // A placeholder until SetUp stores the wallet's real key.
  SolanaPublicKey key{SolanaPublicKey::Bytes32{}};
  std::shared_ptr<platform::UserDefaults> defaults;
  std::unique_ptr<WalletService> service;
};

TEST_F(SolanaSiteSigning, SignsOnlyItsOwnSlot) {
  const platform::Bytes cosignerSeed(32, 7);
  const SolanaPublicKey cosigner(*platform::Ed25519::publicKey(cosignerSeed));
  for (int position : {0, 1}) {
    SCOPED_TRACE(position);
    std::vector<SolanaPublicKey> signers = {cosigner};
    // Position 0 gives wallet then cosigner, position 1 the reverse, so a service that assumed the
    // wallet pays the fee in slot 0 would fail the second round.
    signers.insert(signers.begin() + position, key);
    auto tx = message(signers).transaction();
    const std::size_t other = 1 - static_cast<std::size_t>(position);
    // The cosigner signs first. Signatures cover the message and not each other, so the wallet's
    // later one leaves this one valid.
    tx.signatures[other] = *platform::Ed25519::sign(cosignerSeed, tx.message.bytes());
    EXPECT_EQ(WalletService::signerSlot(tx.message, key), static_cast<std::size_t>(position));
    EXPECT_FALSE(WalletService::otherSignaturesValid(tx, other));  // the wallet's slot is still empty

    auto outcome = sign(tx, wallet.id);
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    const auto& signedTx = *outcome.value;
    // One changed byte in the message would void the cosigner's signature, so it has to come back
    // identical.
    EXPECT_EQ(signedTx.message.bytes(), tx.message.bytes());
    EXPECT_EQ(signedTx.signatures[other], tx.signatures[other]);
    EXPECT_TRUE(platform::Ed25519::verify(key.bytes(), tx.message.bytes(), signedTx.signatures[position]));
    // The second argument names the slot left unchecked; passing each in turn covers both
    // signatures.
    EXPECT_TRUE(WalletService::otherSignaturesValid(signedTx, static_cast<std::size_t>(position)));
    EXPECT_TRUE(WalletService::otherSignaturesValid(signedTx, other));
  }
}

TEST_F(SolanaSiteSigning, OtherSignatures) {
  const platform::Bytes cosignerSeed(32, 9);
  const SolanaPublicKey cosigner(*platform::Ed25519::publicKey(cosignerSeed));
  auto alone = message({key}).transaction();
  EXPECT_TRUE(WalletService::otherSignaturesValid(alone, 0));  // no other signer

  // Slot 0 stays empty through all the checks on this pair, so the final true also shows that the
  // skipped slot is not looked at.
  auto pair = message({key, cosigner}).transaction();
  EXPECT_FALSE(WalletService::otherSignaturesValid(pair, 0));  // 64 zero bytes
  pair.signatures[1] = *platform::Ed25519::sign(cosignerSeed, platform::Bytes{1, 2, 3});
  EXPECT_FALSE(WalletService::otherSignaturesValid(pair, 0));  // a signature of other bytes
  pair.signatures[1] = *platform::Ed25519::sign(cosignerSeed, pair.message.bytes());
  EXPECT_TRUE(WalletService::otherSignaturesValid(pair, 0));

  // A signer key that is no curve point can't have signed.
  SolanaPublicKey::Bytes32 bad{};
  bad.fill(0xFF);
  auto offCurve = message({key, SolanaPublicKey(bad)}).transaction();
  // Filled with ones so that the slot can't be refused merely for being empty.
  offCurve.signatures[1].fill(1);
  EXPECT_FALSE(WalletService::otherSignaturesValid(offCurve, 0));
}

TEST_F(SolanaSiteSigning, RefusalsComeBeforeThePrompt) {
  struct Case {
    const char* name;
    WireBuilder builder;
    platform::Uuid id;
    std::string text;
  } cases[] = {
      {"not among the keys", message({keyOf(0x44)}), wallet.id,
       "This transaction doesn't involve your wallet, so Brisel won't sign it."},
      {"a writable account, no signer", message({keyOf(0x44)}, true), wallet.id,
       "This transaction uses your wallet but doesn't ask for its signature. Brisel won't sign it."},
      {"the wallet is gone", message({key}), platform::Uuid::random(), "That wallet is gone."},
  };
  // A baseline rather than zero, since creating the wallet in SetUp may have prompted already.
  const std::size_t prompts = auth->prompts().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No password is queued here, and the unchanged prompt count below shows that each refusal
    // came without asking for one.
    const auto outcome = run<SolanaWireTransaction>(
        [&](auto done) { service->dappSolanaSign(c.id, c.builder.transaction(), "Sign", std::move(done)); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(errorText(outcome.error), c.text);
  }
  EXPECT_EQ(auth->prompts().size(), prompts);
}

TEST_F(SolanaSiteSigning, Messages) {
  // An empty message is still signed, and a long one is signed whole.
  for (const platform::Bytes& bytes : {platform::Bytes{}, platform::Bytes(5000, 0x5A)}) {
    auth->willAnswer(kPassword);
    const auto outcome = run<SolanaWireTransaction::Signature>([&](auto done) {
      service->dappSolanaSignMessage(wallet.id, bytes, "Sign a message", std::move(done));
    });
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    // Verified against the bytes as passed in, so a prefix or a hash added before signing would
    // fail here.
    EXPECT_TRUE(platform::Ed25519::verify(key.bytes(), bytes, *outcome.value));
  }
}

}  // namespace
}  // namespace brisel::wallet
