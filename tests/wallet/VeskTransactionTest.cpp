// VESK account ids, the Borsh forms, actions, transactions and their signatures; the bytes, hashes and
// signatures are compared with @near-js/transactions under Node.

#include "platform/crypto/Ed25519.h"
#include "support/NodePeer.h"
#include "platform/Hex.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"
#include "wallet/vesk/VeskAccount.h"
#include "wallet/vesk/VeskTransaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using platform::Bytes;

// The default of 32 bytes fits the seeds, public keys and block hashes used in these tests.
// Passing 31 instead gives a value of the wrong length for the refusal cases.
Bytes filled(std::uint8_t byte, std::size_t size = 32) { return Bytes(size, byte); }
std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The result of the key derivation is dereferenced without a check, so the seed has to be one that
// Ed25519 accepts. Callers here pass 32 bytes.
Bytes publicKeyOf(const Bytes& seed) {
  const auto key = platform::Ed25519::publicKey(seed);
  return Bytes(key->begin(), key->end());
}

TEST(VeskAccount, AccountIdRules) {
  const std::string hex64(64, 'a');
  struct Case {
    std::string id;
    bool valid;
    bool implicit;
  };
  // The rows pin the limits on both sides: 2 and 64 characters pass, 1 and 65 do not. Separators
  // must stand singly between other characters, so "a-_b" fails although its two separators
  // differ. An implicit id needs exactly 64 lower-case hex digits: 63 of them, or 63 followed by
  // "g", still make a valid id but an ordinary one.
  const std::vector<Case> cases = {
      {"a", false, false},
      {"ab", true, false},
      {std::string(64, 'x'), true, false},
      {std::string(65, 'x'), false, false},
      {"wallet.vesk", true, false},
      {"a-b_c.d", true, false},
      {"0x1", true, false},
      {"Wallet.vesk", false, false},
      {"a..b", false, false},
      {"-a", false, false},
      {"a-", false, false},
      {"a--b", false, false},
      {"a-_b", false, false},
      {"a.b.", false, false},
      {".ab", false, false},
      {"a b", false, false},
      {"ab\n", false, false},
      {hex64, true, true},
      {std::string(64, '0'), true, true},
      {std::string(64, 'A'), false, false},
      {std::string(63, 'a'), true, false},
      {std::string(63, 'a') + "g", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VeskAccount::isValid(c.id), c.valid) << c.id;
    EXPECT_EQ(VeskAccount::isImplicit(c.id), c.implicit) << c.id;
  }
}

TEST(VeskAccount, ImplicitIdAndKeyText) {
  // Two hex digits per byte turn 32 zero bytes into 64 "0" characters, which is itself a valid
  // implicit id.
  const Bytes zero = filled(0);
  EXPECT_EQ(VeskAccount::implicit(zero), std::string(64, '0'));
  EXPECT_TRUE(VeskAccount::isImplicit(VeskAccount::implicit(zero)));
  const Bytes key = publicKeyOf(filled(7));
  EXPECT_EQ(VeskAccount::implicit(key), platform::hexEncode(key));
  // The same key has two text forms: bare hex as an account id, and Base58 behind a curve prefix
  // as a key.
  EXPECT_EQ(VeskAccount::publicKeyString(key), "ed25519:" + Base58::encode(key));
}

TEST(VeskBorsh, FormsAreLittleEndianWithLengths) {
  // All the writes go into one buffer, so the expected hex also proves that the fields follow each
  // other without padding. The bytes within each integer differ, so any wrong order shows up.
  Borsh out;
  out.u8(0xAB);
  out.u32(0x01020304);
  out.u64(0x0102030405060708ULL);
  // The value is put together from two 64-bit halves. The low half is written first, so the output
  // starts with 28 27 and ends with 12 11.
  out.u128((static_cast<UInt128>(0x1112131415161718ULL) << 64) | 0x2122232425262728ULL);
  // The length counts UTF-8 bytes, not characters: "hé" is 68 c3 a9, so the prefix is 3.
  out.string("hé");
  out.vec(Bytes{9, 8});
  // A fixed field has no length prefix, so the reader must know its size. One byte in gives one
  // byte out, while the two-byte vec above takes six.
  out.fixed(Bytes{7});
  EXPECT_EQ(platform::hexEncode(out.bytes),
            "ab"
            "04030201"
            "0807060504030201"
            "28272625242322211817161514131211"
            "0300000068c3a9"
            "020000000908"
            "07");
}

TEST(VeskAction, TransferAndCallForms) {
  // The action starts with its one-byte tag, 03, followed by the amount as 16 little-endian bytes.
  // An amount of 1 is therefore 01 and fifteen zero bytes, or 30 zero digits.
  Borsh transfer;
  VeskAction::transfer(1).encode(transfer);
  EXPECT_EQ(platform::hexEncode(transfer.bytes),
            "03"
            "01" +
                std::string(30, '0'));

  const auto plain = VeskAction::ftTransfer("r", 5);
  // std::get throws if the variant holds another kind, so this line also checks that a token
  // transfer is built as a function call.
  const auto& call = std::get<VeskAction::FunctionCall>(plain.kind);
  EXPECT_EQ(call.method, "ft_transfer");
  EXPECT_EQ(text(call.args), R"({"receiver_id":"r","amount":"5"})");
  EXPECT_EQ(plain.gas(), 30'000'000'000'000ULL);
  EXPECT_EQ(plain.attached(), UInt128{1});

  // 2^100 does not fit in 64 bits, which shows that the amount keeps its full width on the way to
  // decimal text. The quotes in the memo must come out escaped, and the memo key appears only when
  // a memo is given, as the previous case shows.
  const auto memo = VeskAction::ftTransfer("bob.vesk", UInt128{1} << 100, std::string("for \"lunch\""));
  EXPECT_EQ(
      text(std::get<VeskAction::FunctionCall>(memo.kind).args),
      R"({"receiver_id":"bob.vesk","amount":"1267650600228229401496703205376","memo":"for \"lunch\""})");

  const auto storage = VeskAction::storageDeposit("bob.vesk");
  EXPECT_EQ(text(std::get<VeskAction::FunctionCall>(storage.kind).args),
            R"({"account_id":"bob.vesk","registration_only":true})");
  EXPECT_EQ(storage.attached(), VeskAction::storageDepositAmount);
  EXPECT_EQ(decimalString(VeskAction::storageDepositAmount), "1250000000000000000000");
  EXPECT_EQ(storage.gas(), 30 * VeskAction::tgas);
  EXPECT_EQ(VeskAction::transfer(9).gas(), 0u);
}

// The seed must be declared before the transaction, whose initializer derives the public key from
// it. Each test gets a fresh fixture, so changes do not carry over.
class VeskSigning : public ::testing::Test {
 protected:
  Bytes seed = filled(0x42);
  VeskTransaction transaction{"sender.vesk", publicKeyOf(seed), 7, "receiver.vesk", filled(0x11), {}};
};

TEST_F(VeskSigning, EmptyTransactionSignsAndVerifies) {
  const auto bytes = transaction.serialized();
  // ... receiver, block hash, then an action count of zero at the very end.
  EXPECT_EQ(platform::hexEncode(Bytes(bytes.end() - 4, bytes.end())), "00000000");
  const auto signed_ = transaction.sign(seed);
  EXPECT_TRUE(signed_.verify());
  // The signed form is the unsigned bytes, one tag byte of 0 and then the 64-byte signature.
  EXPECT_EQ(signed_.serialized().size(), bytes.size() + 1 + 64);
  EXPECT_EQ(signed_.serialized()[bytes.size()], 0);
  EXPECT_EQ(signed_.transaction, transaction);
  // The hash covers the unsigned bytes only, so it is known before signing.
  EXPECT_EQ(transaction.hashString(), Base58::encode(platform::sha256(bytes)));
}

TEST_F(VeskSigning, RefusesAnotherKeyAndCatchesTampering) {
  // The error is caught by hand because its kind matters, not just its type. FAIL leaves the test
  // if nothing was thrown.
  try {
    (void)transaction.sign(filled(0x43));
    FAIL() << "signed with another key";
  } catch (const WalletError& error) {
    EXPECT_EQ(error.kind(), WalletError::Kind::invalidKey);
  }
  EXPECT_THROW((void)transaction.sign(filled(0x42, 31)), WalletError);

  // Each check signs again first, so exactly one change is in effect when verify runs. Here the
  // nonce goes from 7 to 6 under an unchanged signature.
  auto signed_ = transaction.sign(seed);
  signed_.transaction.nonce ^= 1;
  EXPECT_FALSE(signed_.verify());
  signed_ = transaction.sign(seed);
  signed_.signature[10] ^= 0x01;
  EXPECT_FALSE(signed_.verify());
  signed_ = transaction.sign(seed);
  // A malformed key must make verify return false, not throw.
  signed_.transaction.publicKey = filled(0xFF, 31);  // not a key at all
  EXPECT_FALSE(signed_.verify());
}

// The same transaction, key and nonce give the node library's bytes, hash and signature.
TEST(VeskCrossCheck, MatchesTheNodeLibrary) {
  struct Case {
    Bytes seed;
    std::string signer;
    std::string receiver;
    std::uint64_t nonce;
    Bytes blockHash;
    std::vector<VeskAction> actions;
    // The same actions in the form the Node script reads. Nothing derives one list from the other,
    // so both must be edited together. The case without actions needs json::array(), since empty
    // braces would give null.
    nlohmann::json peerActions;
  };
  const Bytes seedA = filled(0x01);
  const Bytes seedB = filled(0x9C);
  const UInt128 big = (static_cast<UInt128>(0xFFFFFFFFFFFFFFFFULL) << 64) | 0x0123456789ABCDEFULL;
  const std::string implicitB = VeskAccount::implicit(publicKeyOf(seedB));
  std::vector<Case> cases = {
      {seedA, "alice.vesk", "bob.vesk", 1, filled(0x02), {VeskAction::transfer(1)}, {{{"transfer", "1"}}}},
      {seedB,
       implicitB,
       "bob.vesk",
       0xFFFFFFFFFFFFFFFFULL,
       filled(0xEE),
       {VeskAction::transfer(big)},
       {{{"transfer", decimalString(big)}}}},
      {seedA,
       "alice.vesk",
       "token.vesk",
       42,
       filled(0x33),
       {VeskAction::ftTransfer("bob.vesk", 5)},
       {{{"ft", {{"receiver", "bob.vesk"}, {"amount", "5"}}}}}},
      {seedB,
       implicitB,
       "usdc.token.vesk",
       1234567,
       filled(0x44),
       {VeskAction::storageDeposit("carol.vesk"),
        VeskAction::ftTransfer("carol.vesk", 1'000'000, std::string("thanks"))},
       {{{"storage", "carol.vesk"}},
        {{"ft", {{"receiver", "carol.vesk"}, {"amount", "1000000"}, {"memo", "thanks"}}}}}},
      {seedA,
       "alice.vesk",
       "app.vesk",
       3,
       filled(0x55),
       {VeskAction::functionCall("do_it", Bytes{}, 0, 0), VeskAction::transfer(0)},
       {{{"call", {{"method", "do_it"}, {"args", ""}, {"gas", "0"}, {"deposit", "0"}}}},
        {{"transfer", "0"}}}},
      {seedA, "alice.vesk", "bob.vesk", 9, filled(0x66), {}, nlohmann::json::array()},
  };
  nlohmann::json input = nlohmann::json::array();
  for (const auto& c : cases) {
    // The nonce travels as text because a JavaScript number is exact only up to 2^53, and one case
    // uses 2^64 - 1.
    input.push_back({{"seed", platform::hexEncode(c.seed)},
                     {"signer", c.signer},
                     {"receiver", c.receiver},
                     {"nonce", std::to_string(c.nonce)},
                     {"blockHash", platform::hexEncode(c.blockHash)},
                     {"actions", c.peerActions}});
  }
  const auto peer = brisel::test::runNodePeer("vesk-crosscheck.mjs", input);
  // The loop indexes the reply by case number, so a different count has to stop the test here.
  ASSERT_EQ(peer.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const VeskTransaction transaction{c.signer,   publicKeyOf(c.seed), c.nonce,
                                      c.receiver, c.blockHash,         c.actions};
    // Ed25519 signatures are deterministic, which is why the signature bytes can be compared
    // directly.
    const auto signed_ = transaction.sign(c.seed);
    EXPECT_EQ(VeskAccount::publicKeyString(transaction.publicKey), peer[i]["publicKey"]) << i;
    EXPECT_EQ(platform::hexEncode(transaction.serialized()), peer[i]["serialized"]) << i;
    EXPECT_EQ(platform::hexEncode(transaction.hash()), peer[i]["hash"]) << i;
    EXPECT_EQ(transaction.hashString(), peer[i]["hashString"]) << i;
    EXPECT_EQ(platform::hexEncode(signed_.signature), peer[i]["signature"]) << i;
    EXPECT_EQ(platform::hexEncode(signed_.serialized()), peer[i]["signed"]) << i;
    EXPECT_TRUE(signed_.verify()) << i;
  }
}

}  // namespace
}  // namespace brisel::wallet
