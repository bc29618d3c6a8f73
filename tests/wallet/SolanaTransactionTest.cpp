// The legacy transactions the wallet builds itself: instruction data, the compiled account order and
// header, signing by the fee payer and the exact wire bytes.

#include "platform/crypto/Ed25519.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/ShortVec.h"
#include "wallet/solana/SolanaTransaction.h"
#include "wallet/solana/SolanaWireError.h"
#include "wallet/solana/SolanaWireTransaction.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brisel::wallet {
namespace {

// Keys that share the default rest sort by their first byte alone, so a test can read the expected
// order off the numbers. Another rest gives a different key with the same first byte.
SolanaPublicKey key(std::uint8_t first, std::uint8_t rest = 0x55) {
  SolanaPublicKey::Bytes32 b{};
  b.fill(rest);
  b[0] = first;
  return SolanaPublicKey(b);
}

const Bytes kSeed(32, 0x01);
const Bytes kOtherSeed(32, 0x02);
// Derived from kSeed, so signing with kSeed is accepted for this payer and signing with kOtherSeed
// is not.
SolanaPublicKey payerKey() { return SolanaPublicKey(*platform::Ed25519::publicKey(kSeed)); }
const Bytes kBlockhash(32, 0xBB);

// The lowest seven bits come first, and the high bit of a byte says that another follows. 300 is 2
// * 128 + 44, so it is written as 44 with the high bit set, ac, and then 02.
TEST(SolanaShortvec, EncodesSevenBitsAByte) {
  EXPECT_EQ(platform::hexEncode(shortvec(0)), "00");
  EXPECT_EQ(platform::hexEncode(shortvec(127)), "7f");
  EXPECT_EQ(platform::hexEncode(shortvec(128)), "8001");
  EXPECT_EQ(platform::hexEncode(shortvec(300)), "ac02");
  EXPECT_EQ(platform::hexEncode(shortvec(16384)), "808001");
}

TEST(SolanaInstruction, BuildersWriteTheProgramsLayouts) {
  const auto a = key(0xA0), b = key(0xB0), c = key(0xC0), d = key(0xD0);
  const auto transfer = SolanaInstruction::transfer(a, b, 1'000'000'000);
  EXPECT_EQ(transfer.program, SolanaPublicKey::systemProgram());
  // Four bytes of instruction number, 2, then the lamports in eight bytes, both little-endian:
  // 1'000'000'000 is 0x3b9aca00. The flags in each account are signer, then writable.
  EXPECT_EQ(platform::hexEncode(transfer.data), "0200000000ca9a3b00000000");
  EXPECT_EQ(transfer.accounts, (std::vector<SolanaAccountMeta>{{a, true, true}, {b, false, true}}));

  const auto checked = SolanaInstruction::transferChecked(a, b, c, d, 1'000'000, 6);
  EXPECT_EQ(checked.program, SolanaPublicKey::tokenProgram());
  // A single byte of instruction number, the amount in eight bytes (1'000'000 is 0x0f4240) and the
  // decimals. The accounts are source, mint, destination and owner, and only the owner signs.
  EXPECT_EQ(platform::hexEncode(checked.data), "0c40420f000000000006");
  EXPECT_EQ(checked.accounts, (std::vector<SolanaAccountMeta>{
                                  {a, false, true}, {b, false, false}, {c, false, true}, {d, true, false}}));

  const auto ata = SolanaInstruction::createAssociatedTokenAccountIdempotent(a, b, c);
  EXPECT_EQ(ata.program, SolanaPublicKey::associatedTokenProgram());
  EXPECT_EQ(platform::hexEncode(ata.data), "01");
  ASSERT_EQ(ata.accounts.size(), 6u);
  // The builder derives the token account from owner and mint itself. It is writable because the
  // instruction creates it.
  EXPECT_EQ(ata.accounts[1], (SolanaAccountMeta{SolanaPublicKey::associatedTokenAccount(b, c), false, true}));
  EXPECT_EQ(ata.accounts[5], (SolanaAccountMeta{SolanaPublicKey::tokenProgram(), false, false}));

  // The limit is a four-byte number and the price an eight-byte one, each after its own
  // instruction byte.
  EXPECT_EQ(platform::hexEncode(SolanaInstruction::setComputeUnitLimit(200'000).data), "02400d0300");
  EXPECT_EQ(platform::hexEncode(SolanaInstruction::setComputeUnitPrice(1000).data), "03e803000000000000");
  EXPECT_TRUE(SolanaInstruction::setComputeUnitPrice(1000).accounts.empty());
}

TEST(SolanaMessage, OneTransferCompilesToTheKnownLayout) {
  const auto p = payerKey(), r = key(0x42);
  const SolanaMessage m(p, {SolanaInstruction::transfer(p, r, 5)}, kBlockhash);
  EXPECT_EQ(m.accountKeys, (std::vector<SolanaPublicKey>{p, r, SolanaPublicKey::systemProgram()}));
  EXPECT_EQ(m.numSigners, 1);
  EXPECT_EQ(m.numReadonlySigned, 0);
  EXPECT_EQ(m.numReadonlyUnsigned, 1);
  const Bytes bytes = m.serialized();
  // 3 header bytes, 1 for the key count, 3 * 32 for the keys, 32 for the blockhash and 18 for the
  // instructions: the count, the program index, the account count, two indexes, the data length
  // and 12 bytes of data.
  ASSERT_EQ(bytes.size(), 150u);
  EXPECT_EQ(platform::hexEncode(Bytes(bytes.begin(), bytes.begin() + 4)), "01000103");
  // After the keys and blockhash: one instruction, program 2, accounts 00 01, 12 data bytes.
  EXPECT_EQ(platform::hexEncode(Bytes(bytes.begin() + 4 + 96 + 32, bytes.begin() + 4 + 96 + 32 + 6)),
            "01020200010c");

  SolanaTransaction tx(m);
  tx.sign(kSeed);
  // The signature count takes 1 byte and the one signature 64, followed by the 150 bytes of the
  // message.
  EXPECT_EQ(tx.serialized().size(), 215u);
  EXPECT_EQ(tx.serialized()[0], 1);
}

TEST(SolanaMessage, AccountsAreMergedGroupedAndSorted) {
  const auto p = payerKey();
  const auto program = key(0x90);
  // The accounts conflict on purpose. The payer is listed without rights yet must come first as a
  // writable signer, 0x07 is read-only here and writable in the second instruction, and 0x90 is
  // both a program and a writable account. The stronger right wins in each case.
  SolanaInstruction first{
      program,
      {{p, false, false}, {key(0x05), false, true}, {key(0x07), false, false}, {key(0x61), true, false}},
      {}};
  SolanaInstruction second{
      program, {{key(0x07), false, true}, {key(0x03), false, true}, {program, false, true}}, {}};
  SolanaInstruction third{key(0x01), {{key(0x60), true, true}, {key(0x02), false, false}}, {}};
  const SolanaMessage m(p, {first, second, third}, kBlockhash);
  // payer | signer+writable | signer+read-only | writable | read-only, each sorted by bytes.
  EXPECT_EQ(m.accountKeys, (std::vector<SolanaPublicKey>{p, key(0x60), key(0x61), key(0x03), key(0x05),
                                                         key(0x07), program, key(0x01), key(0x02)}));
  // The signers are the payer, 0x60 and 0x61, of which only 0x61 is read-only. The read-only keys
  // that do not sign are 0x01 and 0x02.
  EXPECT_EQ(m.numSigners, 3);
  EXPECT_EQ(m.numReadonlySigned, 1);
  EXPECT_EQ(m.numReadonlyUnsigned, 2);

  // The wallet's own parser reads the compiled message back with the same meaning.
  SolanaTransaction tx(m);
  // The transaction is still unsigned here, and the parser reads it all the same.
  const auto parsed = SolanaWireTransaction::parse(tx.serialized());
  EXPECT_EQ(parsed.message.staticKeys(), m.accountKeys);
  EXPECT_TRUE(parsed.message.isWritable(0));
  EXPECT_FALSE(parsed.message.isWritable(2));
  EXPECT_TRUE(parsed.message.isWritable(6));  // the program that is also a writable account
  EXPECT_FALSE(parsed.message.isWritable(8));
  // Indexes keep the order the instruction gave, not the sorted one: 0x07 is at 5, 0x03 at 3 and
  // the program itself at 6.
  EXPECT_EQ(parsed.message.instructions()[1], (SolanaCompiledInstruction{6, {5, 3, 6}, {}}));
  EXPECT_EQ(parsed.serialized(), tx.serialized());
}

TEST(SolanaMessage, ComputeBudgetAddsOnlyOneReadOnlyKey) {
  const auto p = payerKey();
  const SolanaMessage m(p,
                        {SolanaInstruction::setComputeUnitLimit(1), SolanaInstruction::setComputeUnitPrice(2),
                         SolanaInstruction::transfer(p, key(0x42), 1)},
                        kBlockhash);
  // The payer, the recipient, the system program and the compute budget program, which two
  // instructions share.
  EXPECT_EQ(m.accountKeys.size(), 4u);
  EXPECT_EQ(m.numReadonlyUnsigned, 2);
  EXPECT_EQ(std::count(m.accountKeys.begin(), m.accountKeys.end(), SolanaPublicKey::computeBudgetProgram()),
            1);
}

TEST(SolanaMessage, HandBrokenMessagesAreRefusedInsteadOfWritten) {
  const auto p = payerKey();
  const SolanaMessage good(p, {SolanaInstruction::transfer(p, key(0x42), 1)}, kBlockhash);
  struct Case {
    const char* name;
    void (*breakIt)(SolanaMessage&);
  };
  const Case cases[] = {
      {"instruction key not listed", [](SolanaMessage& m) { m.accountKeys.pop_back(); }},
      {"repeated key", [](SolanaMessage& m) { m.accountKeys.push_back(m.accountKeys[1]); }},
      {"header count above 255", [](SolanaMessage& m) { m.numReadonlyUnsigned = 256; }},
      {"negative header count", [](SolanaMessage& m) { m.numSigners = -1; }},
      {"257 keys",
       [](SolanaMessage& m) {
         // 3 keys and 254 more make 257, one past what a one-byte index can reach. The 0x77 filler
         // keeps them apart from the keys already listed, so no repeat can cause the refusal
         // instead.
         for (int i = 0; i < 254; ++i) m.accountKeys.push_back(key(static_cast<std::uint8_t>(i), 0x77));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case breaks a fresh copy, so the damage does not add up.
    SolanaMessage m = good;
    c.breakIt(m);
    EXPECT_THROW(m.serialized(), SolanaWireError);
    // serialized throws, but verifySignature has to answer false for the same message without
    // throwing.
    EXPECT_FALSE(SolanaTransaction(m).verifySignature());
  }
}

TEST(SolanaTransaction, SignsOnlyWithTheFeePayersSeed) {
  const auto p = payerKey();
  SolanaTransaction tx(SolanaMessage(p, {SolanaInstruction::transfer(p, key(0x42), 7)}, kBlockhash));
  ASSERT_EQ(tx.signatures.size(), 1u);
  EXPECT_EQ(tx.signatures[0], Bytes(64, 0));
  EXPECT_FALSE(tx.verifySignature());
  // Base58 writes each leading zero byte as a 1, so 64 zero bytes become 64 ones.
  EXPECT_EQ(tx.signature(), std::string(64, '1'));

  try {
    tx.sign(kOtherSeed);
    // Reached only if sign accepts the wrong seed.
    ADD_FAILURE();
  } catch (const WalletError& e) {
    EXPECT_EQ(e.kind(), WalletError::Kind::invalidKey);
  }
  EXPECT_THROW(tx.sign(Bytes(31, 1)), WalletError);
  // Neither refused seed left anything behind in the signature slot.
  EXPECT_EQ(tx.signatures[0], Bytes(64, 0));

  tx.sign(kSeed);
  EXPECT_TRUE(tx.verifySignature());
  // The signature covers the serialized message alone, without the signature count or the
  // signatures before it.
  EXPECT_TRUE(platform::Ed25519::verify(p.bytes(), tx.message.serialized(), tx.signatures[0]));
  EXPECT_EQ(Base58::decode(tx.signature()), tx.signatures[0]);
  EXPECT_EQ(tx.base64().find('\n'), std::string::npos);

  SolanaTransaction altered = tx;
  // The first four data bytes are the instruction number, so byte 4 is the lowest of the amount,
  // and 7 becomes 6. The check has to serialize the message again to notice.
  altered.message.instructions[0].data[4] ^= 1;  // a different amount under the old signature
  EXPECT_FALSE(altered.verifySignature());
}

}  // namespace
}  // namespace brisel::wallet
