// The wallet's Solana instructions, associated token addresses and transactions compared with
// @solana/web3.js 1.x and @solana/spl-token: what they build, the wallet reads and writes back byte
// for byte; what the wallet builds, they read with the same meaning and a valid signature. Keys are
// compared by parsing, never by the bytes of two builders (web3.js orders keys by their Base58 text).

#include "platform/Base64.h"
#include "platform/crypto/Ed25519.h"
#include "support/NodePeer.h"
#include "wallet/Bytes.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaLookupTable.h"
#include "wallet/solana/SolanaTransaction.h"
#include "wallet/solana/SolanaWireTransaction.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Compares the wallet's Solana code with a Node script in both directions. Fixture holds fixed
// keys and amounts, builds the wallet's instructions from them and hands the same inputs to the
// script, whose JSON answer carries the other side's results. Two helpers compare an instruction
// and a whole parsed transaction field by field, and the tests add byte equality and signature
// checks. The first three tests read what the script built; the last one signs a wallet
// transaction first and passes it in to be read back.
SolanaPublicKey pk(const json& text) { return *SolanaPublicKey::parse(text.get<std::string>()); }
// The text must be valid Base64: the decoded value is dereferenced unchecked, as the key in pk is.
Bytes fromBase64(const json& text) { return *platform::base64Decode(text.get<std::string>()); }

// Fixed seeds keep both keys, and the token accounts derived from them, the same on each run.
struct Fixture {
  // Must stay equal to the seed that payer is derived from on the next line. The peer gets this
  // one, so with different bytes it would sign for another key than the one the tests expect.
  Bytes seed = Bytes(32, 0x01);
  SolanaPublicKey payer = SolanaPublicKey(*platform::Ed25519::publicKey(Bytes(32, 0x01)));
  SolanaPublicKey recipient = SolanaPublicKey(*platform::Ed25519::publicKey(Bytes(32, 0x02)));
  SolanaPublicKey mint = *SolanaPublicKey::parse("EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v");
  Bytes blockhash = Bytes(32, 0x3C);

  // The order is part of the contract: the first test matches positions 0 to 4 to named entries of
  // the peer's answer, and the last test compares by position too.
  std::vector<SolanaInstruction> instructions() const {
    return {
        SolanaInstruction::setComputeUnitLimit(200'000),
        SolanaInstruction::setComputeUnitPrice(1000),
        SolanaInstruction::transfer(payer, recipient, 1'000'000'000),
        SolanaInstruction::createAssociatedTokenAccountIdempotent(payer, recipient, mint),
        SolanaInstruction::transferChecked(SolanaPublicKey::associatedTokenAccount(payer, mint), mint,
                                           SolanaPublicKey::associatedTokenAccount(recipient, mint), payer,
                                           1'000'000, 6),
    };
  }

  // `built` is a Base64 transaction for the peer to read back. Tests that pass an empty string use
  // other parts of the answer.
  json run(const std::string& built) const {
    // The peer's addresses are compared by position, so the first test repeats these four pairs in
    // the same order.
    json pairs = json::array();
    // Owners on and off the curve (a program-derived owner), and a second mint.
    for (const auto& [owner, m] : std::vector<std::pair<SolanaPublicKey, SolanaPublicKey>>{
             {recipient, mint},
             {payer, mint},
             {SolanaPublicKey::associatedTokenAccount(payer, mint), mint},
             {recipient, SolanaPublicKey::tokenProgram()}}) {
      pairs.push_back({owner.description(), m.description()});
    }
    // The amounts repeat the literals in instructions() and must change with them, or the two
    // sides describe different transfers. Lamports, amount and price travel as strings, decimals
    // and units as numbers.
    return test::runNodePeer("solana-crosscheck.mjs", {{"payerSeed", platform::hexEncode(seed)},
                                                       {"recipient", recipient.description()},
                                                       {"mint", mint.description()},
                                                       {"blockhash", Base58::encode(blockhash)},
                                                       {"lamports", "1000000000"},
                                                       {"amount", "1000000"},
                                                       {"decimals", 6},
                                                       {"units", 200000},
                                                       {"microLamports", "1000"},
                                                       {"ataPairs", pairs},
                                                       {"built", built}});
  }
};

// `withFlags` off: an instruction read back from a compiled message carries the merged flags of its
// keys, not the flags of its own metas.
void expectSameInstruction(const SolanaInstruction& ours, const json& theirs, bool withFlags = true) {
  EXPECT_EQ(ours.program, pk(theirs["programId"]));
  EXPECT_EQ(platform::hexEncode(ours.data), theirs["data"].get<std::string>());
  // A fatal assertion leaves only this helper, not the calling test. It has to come before the
  // loop, which indexes both lists by the wallet's count.
  ASSERT_EQ(ours.accounts.size(), theirs["keys"].size());
  for (std::size_t i = 0; i < ours.accounts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ours.accounts[i].key, pk(theirs["keys"][i]["pubkey"]));
    // The key is still compared when flags are off, so a wrong or misplaced account is caught in
    // both modes.
    if (!withFlags) continue;
    EXPECT_EQ(ours.accounts[i].isSigner, theirs["keys"][i]["isSigner"].get<bool>());
    EXPECT_EQ(ours.accounts[i].isWritable, theirs["keys"][i]["isWritable"].get<bool>());
  }
}

void expectSameMessage(const SolanaWireTransaction& ours, const json& theirs) {
  const auto& m = ours.message;
  // A Solana message stores no flags per key. These three counts and the key order decide who
  // signs and what is writable, so comparing them with the ordered static keys also compares each
  // key's role.
  EXPECT_EQ(m.numRequiredSignatures(), theirs["numRequiredSignatures"].get<int>());
  EXPECT_EQ(m.numReadonlySigned(), theirs["numReadonlySigned"].get<int>());
  EXPECT_EQ(m.numReadonlyUnsigned(), theirs["numReadonlyUnsigned"].get<int>());
  ASSERT_EQ(m.staticKeys().size(), theirs["staticKeys"].size());
  for (std::size_t i = 0; i < m.staticKeys().size(); ++i)
    EXPECT_EQ(m.staticKeys()[i], pk(theirs["staticKeys"][i]));
  EXPECT_EQ(Base58::encode(m.recentBlockhash()), theirs["recentBlockhash"].get<std::string>());
  ASSERT_EQ(m.instructions().size(), theirs["instructions"].size());
  for (std::size_t i = 0; i < m.instructions().size(); ++i) {
    const auto& ix = m.instructions()[i];
    EXPECT_EQ(ix.programIndex, theirs["instructions"][i]["programIndex"].get<int>());
    // Indexes, not keys: they match only because the key lists were compared in order above.
    EXPECT_EQ(ix.accounts, theirs["instructions"][i]["accounts"].get<std::vector<int>>());
    EXPECT_EQ(platform::hexEncode(ix.data), theirs["instructions"][i]["data"].get<std::string>());
  }
  ASSERT_EQ(m.lookups().size(), theirs["lookups"].size());
  for (std::size_t i = 0; i < m.lookups().size(); ++i) {
    EXPECT_EQ(m.lookups()[i].table, pk(theirs["lookups"][i]["table"]));
    // The peer sends table indexes as a JSON array of numbers, which converts straight to bytes.
    // Writable and readonly indexes are kept apart because the two groups load into different
    // positions of the resolved account list.
    EXPECT_EQ(m.lookups()[i].writable, theirs["lookups"][i]["writable"].get<Bytes>());
    EXPECT_EQ(m.lookups()[i].readonly, theirs["lookups"][i]["readonly"].get<Bytes>());
  }
  // Signatures are matched by position, in the order of the signing keys at the front of the
  // static keys.
  ASSERT_EQ(ours.signatures.size(), theirs["signatures"].size());
  for (std::size_t i = 0; i < ours.signatures.size(); ++i)
    EXPECT_EQ(platform::hexEncode(ours.signatures[i]), theirs["signatures"][i].get<std::string>());
}

TEST(SolanaCrossCheck, InstructionsAndAssociatedTokenAddressesMatchTheReferenceLibraries) {
  const Fixture f;
  const json out = f.run("");
  // Checked first and fatally: with another payer, the transfer and the token accounts would
  // differ for a reason unrelated to the code under test.
  ASSERT_EQ(pk(out["payer"]), f.payer);
  const auto ours = f.instructions();
  expectSameInstruction(ours[0], out["instructions"]["computeUnitLimit"]);
  expectSameInstruction(ours[1], out["instructions"]["computeUnitPrice"]);
  expectSameInstruction(ours[2], out["instructions"]["transfer"]);
  expectSameInstruction(ours[3], out["instructions"]["createAta"]);
  expectSameInstruction(ours[4], out["instructions"]["transferChecked"]);
  // Same order as in Fixture::run. The last pair puts the token program's address in the mint's
  // place, which works because the derivation takes the mint simply as a key.
  const std::vector<std::pair<SolanaPublicKey, SolanaPublicKey>> pairs = {
      {f.recipient, f.mint},
      {f.payer, f.mint},
      {SolanaPublicKey::associatedTokenAccount(f.payer, f.mint), f.mint},
      {f.recipient, SolanaPublicKey::tokenProgram()}};
  ASSERT_EQ(out["atas"].size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(SolanaPublicKey::associatedTokenAccount(pairs[i].first, pairs[i].second), pk(out["atas"][i]))
        << i;
  }
}

TEST(SolanaCrossCheck, LegacyTransactionsOfTheReferenceLibraryParseAndWriteBackExactly) {
  // Held by value, because the answer it is taken from is a temporary that ends with this
  // statement.
  const json out = Fixture().run("")["legacy"];
  const Bytes wire = fromBase64(out["base64"]);
  const auto tx = SolanaWireTransaction::parse(wire);
  EXPECT_EQ(tx.message.version(), SolanaWireMessage::Version::legacy);
  expectSameMessage(tx, out);
  EXPECT_EQ(tx.serialized(), wire);
  // The signature covers the message bytes alone, not the signature list in front of them. Entry 0
  // belongs to the fee payer, the first signer.
  EXPECT_TRUE(platform::Ed25519::verify(tx.message.feePayer().bytes(), tx.message.bytes(), tx.signatures[0]));
}

TEST(SolanaCrossCheck, V0TransactionsWithLookupTablesParseResolveAndWriteBackExactly) {
  const json out = Fixture().run("")["v0"];
  const Bytes wire = fromBase64(out["base64"]);
  const auto tx = SolanaWireTransaction::parse(wire);
  EXPECT_EQ(tx.message.version(), SolanaWireMessage::Version::v0);
  ASSERT_EQ(tx.message.lookups().size(), 2u);  // the reference library really used both tables
  expectSameMessage(tx, out);
  EXPECT_EQ(tx.serialized(), wire);
  EXPECT_TRUE(platform::Ed25519::verify(tx.message.feePayer().bytes(), tx.message.bytes(), tx.signatures[0]));

  SolanaLookupTable::Tables tables;
  for (const auto& [address, table] : out["tables"].items()) {
    // Decodes the table's raw account data, so the account layout is tested along with the lookup
    // itself.
    auto addresses = SolanaLookupTable::addresses(fromBase64(table["data"]));
    ASSERT_EQ(addresses.size(), table["addresses"].size());
    for (std::size_t i = 0; i < addresses.size(); ++i) EXPECT_EQ(addresses[i], pk(table["addresses"][i]));
    // The JSON object's key is a plain string and is wrapped again so that pk accepts it. The list
    // is moved only after the loop above has compared it.
    tables.emplace(pk(json(address)), std::move(addresses));
  }
  // Order matters here: a v0 instruction's account indexes count through static keys, then the
  // writable and then the readonly keys loaded from tables.
  const auto resolved = SolanaLookupTable::resolve(tx.message, tables);
  ASSERT_EQ(resolved.size(), out["resolved"].size());
  for (std::size_t i = 0; i < resolved.size(); ++i) EXPECT_EQ(resolved[i], pk(out["resolved"][i])) << i;
}

TEST(SolanaCrossCheck, TransactionsTheWalletSignsReadTheSameInTheReferenceLibrary) {
  const Fixture f;
  SolanaTransaction tx(SolanaMessage(f.payer, f.instructions(), f.blockhash));
  // Signing must come before base64() below, since the peer verifies the signature it finds in
  // that text.
  tx.sign(f.seed);
  const json built = f.run(tx.base64())["built"];
  EXPECT_TRUE(built["verified"].get<bool>());
  EXPECT_EQ(pk(built["feePayer"]), f.payer);
  EXPECT_EQ(built["recentBlockhash"].get<std::string>(), Base58::encode(f.blockhash));
  // The peer gives this signature in hex, while the blockhash above is Base58.
  EXPECT_EQ(built["signature"].get<std::string>(), platform::hexEncode(tx.signatures[0]));
  // web3.js compiles its own account order; re-reading the same instructions must give the same
  // message, so its bytes equal ours.
  EXPECT_EQ(fromBase64(built["reserialized"]), tx.serialized());
  const auto ours = f.instructions();
  ASSERT_EQ(built["instructions"].size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(i);
    // For example, the payer is writable throughout the message because it pays the fee, even in
    // the token transfer, where an owner only has to sign.
    expectSameInstruction(ours[i], built["instructions"][i], false);
  }
}

}  // namespace
}  // namespace brisel::wallet
