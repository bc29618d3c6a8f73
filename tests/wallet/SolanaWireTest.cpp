// Strict reading and byte-exact writing of Solana transactions from outside (legacy, v0 with lookup
// tables, v1 with its config block), on small hand-laid fixtures whose every byte is known.

#include "wallet/Bytes.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/ShortVec.h"
#include "wallet/solana/SolanaLookupTable.h"
#include "wallet/solana/SolanaReader.h"
#include "wallet/solana/SolanaWireError.h"
#include "wallet/solana/SolanaWireTransaction.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

namespace brisel::wallet {
namespace {

// Builds a key of 32 equal bytes, the same bytes that Wire::k lays out, so a fixture written with
// k(0x11) can be checked against key(0x11). Accounts that must count as different need different
// fill values.
SolanaPublicKey key(std::uint8_t fill) {
  SolanaPublicKey::Bytes32 b{};
  b.fill(fill);
  return SolanaPublicKey(b);
}

// Lays out wire bytes field by field.
struct Wire {
  // The helpers append here and return the same Wire, so a chain can start on a temporary. Ending
  // the chain in .bytes copies the buffer out while that temporary is still alive; a Wire& kept
  // from such a chain past its statement would dangle.
  Bytes bytes;
  Wire& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Wire& raw(std::initializer_list<std::uint8_t> v) {
    bytes.insert(bytes.end(), v);
    return *this;
  }
  Wire& fill(std::size_t n, std::uint8_t v) {
    bytes.insert(bytes.end(), n, v);
    return *this;
  }
  // Writes a compact length: one byte up to 127, two from 128, three from 16384, so 200 becomes C8
  // 01. Cases that need a length in a longer form than necessary, such as 81 00, spell it out with
  // raw(). The v1 layout has plain one-byte counts and uses u8() for them.
  Wire& len(std::size_t n) {
    appendShortvec(bytes, n);
    return *this;
  }
  Wire& k(std::uint8_t fillByte) { return fill(32, fillByte); }
  // Low byte first, so 300 is written as 2C 01.
  Wire& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Wire& u32(std::uint32_t v) {
    // Takes the low byte on the first turn: 0x89ABCDEF goes out as EF CD AB 89.
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Wire& sig(std::uint8_t v) { return fill(64, v); }
  Wire& append(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

// A legacy message: payer 0x11 (signer, writable), 0x22 (writable), program 0x33 (read-only); one
// instruction to 0x33 with accounts [0, 1] and data 02 00.
Bytes legacyMessage() {
  // The header {1, 0, 1} reads as one signer, no read-only signers and one read-only key among the
  // unsigned ones. That last count applies from the end of the key list, which is why the program
  // 0x33 must come last to be read-only. The message is 140 bytes: 3 of header, 1 + 96 of keys, 32
  // of blockhash and 8 of instructions.
  return Wire()
      .raw({1, 0, 1})
      .len(3)
      .k(0x11)
      .k(0x22)
      .k(0x33)
      .fill(32, 0xBB)
      .len(1)
      .u8(2)
      .len(2)
      .raw({0, 1})
      .len(2)
      .raw({2, 0})
      .bytes;
}
// The signature count must equal the first header byte, here 1. With 1 + 64 bytes in front of the
// message the whole transaction is 205 bytes.
Bytes legacyTransaction() { return Wire().len(1).sig(0xA1).append(legacyMessage()).bytes; }

// A v0 message with two signers (0x11 writable, 0x12 read-only), program 0x33, and lookups into
// table 0x70 (writable [3], readonly [0, 1]) and table 0x71 (writable [2]); the instruction uses
// static and loaded accounts.
Bytes v0Message() {
  // The byte 0x80 is the version mark, its high bit set and version 0 in the low seven bits. The
  // three static keys take indexes 0 to 2 and the four looked-up ones take 3 to 6, writable before
  // read-only across both tables. Account index 6 is therefore the last valid one, and the program
  // index 2 stays within the static keys.
  return Wire()
      .u8(0x80)
      .raw({2, 1, 1})
      .len(3)
      .k(0x11)
      .k(0x12)
      .k(0x33)
      .fill(32, 0xBB)
      .len(1)
      .u8(2)
      .len(5)
      .raw({0, 1, 3, 4, 6})
      .len(1)
      .u8(9)
      .len(2)
      .k(0x70)
      .len(1)
      .u8(3)
      .len(2)
      .raw({0, 1})
      .k(0x71)
      .len(1)
      .u8(2)
      .len(0)
      .bytes;
}
Bytes v0Transaction() { return Wire().len(2).sig(0xA1).sig(0xA2).append(v0Message()).bytes; }

// A v1 transaction with every config field: 2 signers, addresses 0x11, 0x12, 0x33, 0x44; two
// instructions to 0x33 and 0x44.
Bytes v1Message(std::uint32_t mask = 0x1F) {
  Wire w;
  // After the version, header and mask come the 32 lifetime bytes, then the instruction count (2)
  // before the address count (4). Swapping the two counts would still give small numbers, but the
  // reader would then expect four instructions and two addresses.
  w.u8(0x81).raw({2, 1, 1}).u32(mask).fill(32, 0xCC).u8(2).u8(4).k(0x11).k(0x12).k(0x33).k(0x44);
  // The priority fee takes two mask bits and two words, low word first. Either bit makes this
  // helper write both words, so pass both bits or neither: a mask with one of them alone is
  // refused by the reader. The values follow the addresses in the order of their bits, and a clear
  // bit leaves no gap.
  if (mask & 3) w.u32(0x89ABCDEF).u32(0x01234567);
  if (mask & 4) w.u32(1'400'000);
  if (mask & 8) w.u32(65536);
  if (mask & 16) w.u32(262144);
  // The headers of all instructions stand together before any payload. Each has four bytes, namely
  // program index, account count and a 16-bit data length: {2, 2, 3} and {3, 0, 0}.
  w.u8(2).u8(2).u16(3).u8(3).u8(0).u16(0);  // instruction headers
  // The second instruction announced no accounts and no data, so only the first one has a payload.
  w.raw({0, 1}).raw({7, 8, 9});             // the first instruction's accounts and data
  return w.bytes;
}
// Here the signatures follow the message and carry no count of their own. Their number comes from
// the first header byte, so the two sig() calls must match the 2 written by v1Message.
Bytes v1Transaction(std::uint32_t mask = 0x1F) {
  return Wire().append(v1Message(mask)).sig(0xA1).sig(0xA2).bytes;
}

using Expected = std::variant<std::size_t, SolanaWireError>;

TEST(SolanaReader, CompactU16AcceptsOnlyTheShortestFormOfEachValue) {
  struct Case {
    Bytes input;
    Expected expected;
  };
  // Seven bits per byte, low group first, with the high bit meaning that another byte follows. AC
  // 02 is 44 + 2 * 128 = 300, and FF FF 03 is 127 + 127 * 128 + 3 * 16384 = 65535. One more, 80 80
  // 04, is 65536 and too large. A final zero byte adds nothing to the value, so 80 00 and FF 80 00
  // are longer spellings of 0 and 127 and are refused, while a third byte with its high bit set is
  // too long whatever follows.
  const Case cases[] = {
      {{0x00}, std::size_t{0}},
      {{0x7F}, std::size_t{127}},
      {{0x80, 0x01}, std::size_t{128}},
      {{0xAC, 0x02}, std::size_t{300}},
      {{0x80, 0x80, 0x01}, std::size_t{16384}},
      {{0xFF, 0xFF, 0x03}, std::size_t{65535}},
      {{}, SolanaWireError::truncated("len")},
      {{0x80}, SolanaWireError::truncated("len")},
      {{0x80, 0x80}, SolanaWireError::truncated("len")},
      {{0x80, 0x00}, SolanaWireError::invalid("non-canonical length in len")},
      {{0xFF, 0x80, 0x00}, SolanaWireError::invalid("non-canonical length in len")},
      {{0x80, 0x80, 0x04}, SolanaWireError::invalid("length too large in len")},
      {{0x80, 0x80, 0x80}, SolanaWireError::invalid("length too long in len")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::hexEncode(c.input));
    SolanaReader reader(c.input);
    if (const auto* value = std::get_if<std::size_t>(&c.expected)) {
      EXPECT_EQ(reader.compactU16("len"), *value);
      // The value alone isn't enough: a reader that stopped early or left a byte behind would
      // shift every later field of a transaction.
      EXPECT_TRUE(reader.atEnd());
      // The way back must give the same bytes, which ties the writer to the one form the reader
      // accepts.
      EXPECT_EQ(shortvec(*value), c.input);
    } else {
      try {
        reader.compactU16("len");
        // ADD_FAILURE records the failure without throwing or leaving the loop, so the remaining
        // cases still run.
        ADD_FAILURE() << "accepted";
      } catch (const SolanaWireError& e) {
        EXPECT_EQ(e, std::get<SolanaWireError>(c.expected)) << e.description();
      }
    }
  }
}

TEST(SolanaReader, FixedWidthReadsAreLittleEndianAndBounded) {
  const Bytes input{0x01, 0x02, 0x03, 0x04, 0x05};
  SolanaReader reader(input);
  EXPECT_EQ(reader.u32("word"), 0x04030201u);
  // One byte is left after the first word, so a second word can't be read. The throw must come
  // before the position moves, or the last byte would be lost to the u8 read below.
  EXPECT_THROW(reader.u32("word"), SolanaWireError);
  EXPECT_EQ(reader.position(), 4u);  // a failed read moves nothing
  EXPECT_EQ(reader.u8("byte"), 5);
}

TEST(SolanaWireError, SentencesAreTheUsersWords) {
  // These sentences are compared whole, so a change of wording must be made here too. The argument
  // of truncated() and invalid() is the part that varies, and it is also what the malformed cases
  // further down use to tell one refusal from another.
  EXPECT_EQ(SolanaWireError::truncated("signature").description(),
            "The transaction is cut short (signature).");
  EXPECT_EQ(SolanaWireError::unsupportedVersion(2).description(),
            "Brisel can't read Solana transaction version 2.");
  EXPECT_EQ(SolanaWireError::invalid("no signer").description(), "The transaction isn't valid: no signer.");
}

TEST(SolanaWireTransaction, LegacyParsesAndWritesBackTheSameBytes) {
  const Bytes wire = legacyTransaction();
  const auto tx = SolanaWireTransaction::parse(wire);
  const auto& m = tx.message;
  EXPECT_EQ(m.version(), SolanaWireMessage::Version::legacy);
  EXPECT_EQ(m.numRequiredSignatures(), 1);
  EXPECT_EQ(m.numReadonlyUnsigned(), 1);
  // ASSERT ends the test here on a wrong count, so the indexed reads that follow can't run past
  // the end.
  ASSERT_EQ(m.staticKeys().size(), 3u);
  EXPECT_EQ(m.feePayer(), key(0x11));
  EXPECT_EQ(m.signers().size(), 1u);
  EXPECT_EQ(m.recentBlockhash()[0], 0xBB);
  ASSERT_EQ(m.instructions().size(), 1u);
  EXPECT_EQ(m.instructions()[0], (SolanaCompiledInstruction{2, {0, 1}, {2, 0}}));
  EXPECT_TRUE(m.lookups().empty());
  EXPECT_FALSE(m.config().has_value());
  // The message keeps just its own bytes, without the signature count and signatures in front.
  // These are the bytes that signers sign.
  EXPECT_EQ(m.bytes(), legacyMessage());
  // Index 0 is a signer and the header has no read-only signers, so it is writable. Of the two
  // unsigned keys the last one is read-only, which leaves 1 writable and 2 not.
  EXPECT_TRUE(m.isWritable(0));
  EXPECT_TRUE(m.isWritable(1));
  EXPECT_FALSE(m.isWritable(2));
  EXPECT_TRUE(m.isSigner(0));
  EXPECT_FALSE(m.isSigner(1));
  EXPECT_EQ(tx.serialized(), wire);
  // The id is the first signature in Base58, so it changes when that signature is replaced.
  EXPECT_EQ(tx.id(), Base58::encode(Bytes(64, 0xA1)));
  // Parsing the message by itself must give an equal object to the one found inside the
  // transaction.
  EXPECT_EQ(SolanaWireMessage::parse(legacyMessage()), m);
}

TEST(SolanaWireTransaction, ReplacedSignaturesAreWrittenInPlace) {
  auto tx = SolanaWireTransaction::parse(v0Transaction());
  // Only the second of two signatures changes. The output must keep the first one and the message
  // byte for byte, since any change to the message would spoil the signatures over it.
  tx.signatures[1].fill(0x5A);
  const Bytes out = tx.serialized();
  EXPECT_EQ(out, Wire().len(2).sig(0xA1).sig(0x5A).append(v0Message()).bytes);
  EXPECT_EQ(SolanaWireTransaction::parse(out).signatures[1], tx.signatures[1]);
  tx.signatures.clear();
  EXPECT_EQ(tx.id(), "");  // an emptied transaction has no id, and no crash
}

TEST(SolanaWireTransaction, V0ReadsLookupsAndResolvesLoadedAccountsInOrder) {
  const Bytes wire = v0Transaction();
  const auto tx = SolanaWireTransaction::parse(wire);
  const auto& m = tx.message;
  EXPECT_EQ(m.version(), SolanaWireMessage::Version::v0);
  ASSERT_EQ(m.lookups().size(), 2u);
  // A lookup holds the table's key, then its writable indexes, then its read-only ones, in wire
  // order.
  EXPECT_EQ(m.lookups()[0], (SolanaLookup{key(0x70), {3}, {0, 1}}));
  EXPECT_EQ(m.lookups()[1], (SolanaLookup{key(0x71), {2}, {}}));
  // Counts both kinds over both tables: (1 + 2) + (1 + 0) = 4, of which 1 + 1 = 2 are writable.
  EXPECT_EQ(m.loadedCount(), 4u);
  EXPECT_EQ(m.loadedWritableCount(), 2u);
  // Full list: 0x11 0x12 0x33 | writable: T70[3] T71[2] | readonly: T70[0] T70[1]
  const std::vector<bool> writable{true, false, false, true, true, false, false};
  // Among the static keys, 0x12 is the one read-only signer and 0x33 the one read-only unsigned
  // key. A loaded account's flag depends on the list it was named in: indexes 3 and 4 come from
  // writable lists, 5 and 6 from a read-only one.
  for (std::size_t i = 0; i < writable.size(); ++i) EXPECT_EQ(m.isWritable(i), writable[i]) << i;
  EXPECT_EQ(tx.serialized(), wire);

  // The tables are just long enough: 0x70 has four entries for its highest index 3, and 0x71 has
  // three for its index 2. Dropping one entry is therefore enough to put an index out of range.
  SolanaLookupTable::Tables tables{{key(0x70), {key(0xA0), key(0xA1), key(0xA2), key(0xA3)}},
                                   {key(0x71), {key(0xB0), key(0xB1), key(0xB2)}}};
  // The order is the static keys, the writable entries of all tables, then the read-only entries
  // of all tables. Going table by table instead would put 0xA0 before 0xB2, and the instruction's
  // account indexes would point at the wrong keys.
  EXPECT_EQ(SolanaLookupTable::resolve(m, tables),
            (std::vector<SolanaPublicKey>{key(0x11), key(0x12), key(0x33), key(0xA3), key(0xB2), key(0xA0),
                                          key(0xA1)}));

  auto missing = tables;
  // The transaction itself still parses, because table contents aren't part of it. A table that
  // isn't supplied comes to light only in resolve(), which names it so that the caller can tell
  // which one to fetch.
  missing.erase(key(0x71));
  try {
    SolanaLookupTable::resolve(m, missing);
    ADD_FAILURE();
  } catch (const SolanaWireError& e) {
    EXPECT_EQ(e.detail(), "lookup table " + key(0x71).description() + " not found");
  }
  auto shortTable = tables;
  shortTable[key(0x70)].pop_back();  // index 3 is now past the end
  try {
    SolanaLookupTable::resolve(m, shortTable);
    ADD_FAILURE();
  } catch (const SolanaWireError& e) {
    EXPECT_EQ(e, SolanaWireError::invalid("lookup index out of range"));
  }
}

TEST(SolanaWireTransaction, V1ReadsItsConfigAndPutsTheSignaturesLast) {
  const Bytes wire = v1Transaction();
  const auto tx = SolanaWireTransaction::parse(wire);
  const auto& m = tx.message;
  EXPECT_EQ(m.version(), SolanaWireMessage::Version::v1);
  EXPECT_EQ(m.numRequiredSignatures(), 2);
  EXPECT_EQ(m.staticKeys(), (std::vector<SolanaPublicKey>{key(0x11), key(0x12), key(0x33), key(0x44)}));
  // Checks the last byte rather than the first, so a lifetime field read at a wrong offset or cut
  // short would show. The v1 lifetime is exposed through the same accessor as the older versions'
  // blockhash.
  EXPECT_EQ(m.recentBlockhash()[31], 0xCC);
  ASSERT_TRUE(m.config());
  EXPECT_EQ(m.config()->priorityFeeLamports, 0x0123456789ABCDEFull);  // low word first
  EXPECT_EQ(m.config()->computeUnitLimit, 1'400'000u);
  EXPECT_EQ(m.config()->loadedAccountsDataSizeLimit, 65536u);
  EXPECT_EQ(m.config()->heapSize, 262144u);
  ASSERT_EQ(m.instructions().size(), 2u);
  EXPECT_EQ(m.instructions()[0], (SolanaCompiledInstruction{2, {0, 1}, {7, 8, 9}}));
  EXPECT_EQ(m.instructions()[1], (SolanaCompiledInstruction{3, {}, {}}));
  // The message ends where the signatures begin, so none of their bytes may be in it.
  EXPECT_EQ(m.bytes(), v1Message());
  ASSERT_EQ(tx.signatures.size(), 2u);
  EXPECT_EQ(tx.signatures[1][0], 0xA2);
  EXPECT_EQ(tx.serialized(), wire);

  // The mask 0b10100 has bits 2 and 4 set, so the compute unit limit and the heap size are present
  // and stand next to each other on the wire. The fee and the data size limit must read as absent
  // rather than as 0.
  const auto partial = SolanaWireTransaction::parse(v1Transaction(0b10100));
  EXPECT_EQ(*partial.message.config(), (SolanaV1Config{std::nullopt, 1'400'000u, std::nullopt, 262144u}));
  EXPECT_EQ(partial.serialized(), v1Transaction(0b10100));
  // With an empty mask the config is still there, holding no values. That differs from a legacy
  // message, whose config() has no value at all.
  EXPECT_EQ(*SolanaWireTransaction::parse(v1Transaction(0)).message.config(), SolanaV1Config{});
}

TEST(SolanaWireTransaction, AccountListOfExactly256IsTheLimit) {
  // 4 static keys (payer, program, two more) plus lookups: 252 loaded is 256 in all.
  const auto build = [](std::size_t loaded) {
    Wire w;
    // Header {1, 0, 1} with four static keys and one instruction to key 3 that has no accounts and
    // no data, so nothing but the number of accounts can be at fault.
    w.len(1).sig(1).u8(0x80).raw({1, 0, 1}).len(4).k(1).k(2).k(3).k(4).fill(32, 0xBB).len(1).u8(3).len(0).len(
        0);
    w.len(2);
    // Splits the lookups into up to 200 writable ones from the first table and the rest as
    // read-only from the second: 252 gives 200 + 52 and 253 gives 200 + 53. The limit must thus be
    // taken over both tables, both kinds and the static keys together. The index values stay below
    // 200, so the cast to a byte doesn't wrap.
    const std::size_t first = std::min<std::size_t>(loaded, 200);
    w.k(0x70).len(first);
    for (std::size_t i = 0; i < first; ++i) w.u8(static_cast<std::uint8_t>(i));
    w.len(0);
    w.k(0x71).len(0).len(loaded - first);
    for (std::size_t i = 0; i < loaded - first; ++i) w.u8(static_cast<std::uint8_t>(i));
    return w.bytes;
  };
  EXPECT_EQ(SolanaWireTransaction::parse(build(252)).message.loadedCount(), 252u);
  try {
    // 4 + 253 = 257 accounts, one more than a one-byte account index can tell apart.
    SolanaWireTransaction::parse(build(253));
    ADD_FAILURE();
  } catch (const SolanaWireError& e) {
    EXPECT_EQ(e, SolanaWireError::invalid("too many accounts"));
  }
}

struct Malformed {
  const char* name;
  Bytes bytes;
  // Compared as a whole error, so both the kind of refusal and its detail must match. Refusing for
  // another reason counts as a failure.
  SolanaWireError expected;
};

// Every way a transaction from outside can be cut, padded or inconsistent that the reader must
// refuse with its exact reason.
std::vector<Malformed> malformedCases() {
  using E = SolanaWireError;
  const Bytes legacy = legacyTransaction();
  // Puts a single signature in front, to fit messages whose header asks for one signer. Cases with
  // another signer count write their own prefix, or they would risk being refused for the count.
  const auto withMessage = [](Bytes message) { return Wire().len(1).sig(1).append(message).bytes; };
  // Many inputs have several faults or simply end early, so they also fix the order of the checks.
  // A first byte of 0x80 or above is read as a version, not as a signature count; v0 marks its
  // message instead, so 0x80 is refused here. In v1 the mask is judged before the lifetime is
  // read: the single-bit cases end right after the mask. The limit of 64 is likewise applied
  // before any address is read, since 65 addresses with none present must not be reported as cut
  // short.
  std::vector<Malformed> v = {
      {"empty", {}, E::truncated("transaction")},
      {"version byte 0x80 on a transaction", Wire().u8(0x80).append(legacyMessage()).bytes,
       E::unsupportedVersion(0)},
      {"version 2", {0x82, 1, 0, 0}, E::unsupportedVersion(2)},
      {"version 127", {0xFF}, E::unsupportedVersion(127)},
      {"signature count past the data", Wire().len(2).sig(1).bytes, E::truncated("signature")},
      {"no message", Wire().len(1).sig(1).bytes, E::truncated("message")},
      {"short header", Wire().len(1).sig(1).raw({1, 0}).bytes, E::truncated("header")},
      {"key count past the data", withMessage(Wire().raw({1, 0, 0}).raw({0xFF, 0xFF, 0x03}).k(1).bytes),
       E::truncated("account key")},
      {"non-canonical key count", withMessage(Wire().raw({1, 0, 0}).raw({0x81, 0x00}).bytes),
       E::invalid("non-canonical length in account keys")},
      {"no blockhash", withMessage(Wire().raw({1, 0, 0}).len(1).k(1).fill(31, 0).bytes),
       E::truncated("recent blockhash")},
      {"no instruction count", withMessage(Wire().raw({1, 0, 0}).len(1).k(1).fill(32, 0).bytes),
       E::truncated("instructions")},
      {"instruction count past the data",
       withMessage(Wire().raw({1, 0, 1}).len(2).k(1).k(2).fill(32, 0).len(3).bytes),
       E::truncated("program index")},
      {"account count past the data",
       withMessage(Wire().raw({1, 0, 1}).len(2).k(1).k(2).fill(32, 0).len(1).u8(1).len(9).u8(0).bytes),
       E::truncated("instruction accounts")},
      {"data length past the data",
       withMessage(
           Wire().raw({1, 0, 1}).len(2).k(1).k(2).fill(32, 0).len(1).u8(1).len(0).len(200).fill(10, 0).bytes),
       E::truncated("instruction data")},
      {"trailing byte", Wire().append(legacy).u8(0).bytes, E::invalid("extra bytes after the message")},
      {"more signatures than the header", Wire().len(2).sig(1).sig(2).append(legacyMessage()).bytes,
       E::invalid("signature count doesn't match the header")},
      {"fewer signatures than the header", Wire().len(1).sig(1).append(v0Message()).bytes,
       E::invalid("signature count doesn't match the header")},
      {"no signer", Wire().len(0).raw({0, 0, 0}).len(1).k(1).fill(32, 0).len(0).bytes,
       E::invalid("no signer")},
      {"read-only fee payer", withMessage(Wire().raw({1, 1, 0}).len(1).k(1).fill(32, 0).len(0).bytes),
       E::invalid("the fee payer must be writable")},
      {"header counts past the keys",
       withMessage(Wire().raw({1, 0, 2}).len(2).k(1).k(2).fill(32, 0).len(0).bytes),
       E::invalid("header counts exceed the keys")},
      {"program index 0",
       withMessage(Wire().raw({1, 0, 1}).len(2).k(1).k(2).fill(32, 0).len(1).u8(0).len(0).len(0).bytes),
       E::invalid("bad program index")},
      {"program index past the static keys",
       Wire()
           .len(2)
           .sig(1)
           .sig(2)
           .append(Wire()
                       .u8(0x80)
                       .raw({2, 1, 1})
                       .len(3)
                       .k(0x11)
                       .k(0x12)
                       .k(0x33)
                       .fill(32, 0)
                       .len(1)
                       .u8(3)
                       .len(0)
                       .len(0)
                       .len(1)
                       .k(0x70)
                       .len(1)
                       .u8(0)
                       .len(0)
                       .bytes)
           .bytes,
       E::invalid("bad program index")},
      {"account index past the list",
       withMessage(Wire().raw({1, 0, 1}).len(2).k(1).k(2).fill(32, 0).len(1).u8(1).len(1).u8(2).len(0).bytes),
       E::invalid("account index out of range")},
      {"v0 account index past the loaded accounts",
       Wire()
           .len(2)
           .sig(1)
           .sig(2)
           .append(Wire()
                       .u8(0x80)
                       .raw({2, 1, 1})
                       .len(3)
                       .k(0x11)
                       .k(0x12)
                       .k(0x33)
                       .fill(32, 0)
                       .len(1)
                       .u8(2)
                       .len(1)
                       .u8(4)
                       .len(0)
                       .len(1)
                       .k(0x70)
                       .len(1)
                       .u8(0)
                       .len(0)
                       .bytes)
           .bytes,
       E::invalid("account index out of range")},
      {"v0 without lookups count",
       Wire().len(1).sig(1).append(Wire().u8(0x80).raw({1, 0, 0}).len(1).k(1).fill(32, 0).len(0).bytes).bytes,
       E::truncated("lookups")},
      {"v0 lookup table cut",
       Wire()
           .len(1)
           .sig(1)
           .append(Wire().u8(0x80).raw({1, 0, 0}).len(1).k(1).fill(32, 0).len(0).len(1).fill(20, 7).bytes)
           .bytes,
       E::truncated("lookup table")},
      {"v0 writable indexes cut",
       Wire()
           .len(1)
           .sig(1)
           .append(
               Wire().u8(0x80).raw({1, 0, 0}).len(1).k(1).fill(32, 0).len(0).len(1).k(7).len(3).u8(1).bytes)
           .bytes,
       E::truncated("lookup writable")},
      {"v0 readonly indexes cut",
       Wire()
           .len(1)
           .sig(1)
           .append(
               Wire().u8(0x80).raw({1, 0, 0}).len(1).k(1).fill(32, 0).len(0).len(1).k(7).len(0).len(2).bytes)
           .bytes,
       E::truncated("lookup readonly")},
      {"v1 header cut", {0x81, 1, 0}, E::truncated("header")},
      {"v1 mask cut", {0x81, 1, 0, 0, 0}, E::truncated("config mask")},
      {"v1 mask bit 0 alone", Wire().u8(0x81).raw({1, 0, 0}).u32(1).bytes,
       E::invalid("priority fee needs both mask bits")},
      {"v1 mask bit 1 alone", Wire().u8(0x81).raw({1, 0, 0}).u32(2).bytes,
       E::invalid("priority fee needs both mask bits")},
      {"v1 unknown mask bit", Wire().u8(0x81).raw({1, 0, 0}).u32(32).bytes,
       E::invalid("unknown config fields")},
      {"v1 lifetime cut", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(31, 0).bytes, E::truncated("lifetime")},
      {"v1 no instruction count", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).bytes,
       E::truncated("instructions")},
      {"v1 no address count", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(0).bytes,
       E::truncated("addresses")},
      {"v1 65 addresses, none present", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(0).u8(65).bytes,
       E::invalid("v1 allows at most 64 addresses and 64 instructions")},
      {"v1 65 instructions", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(65).u8(1).bytes,
       E::invalid("v1 allows at most 64 addresses and 64 instructions")},
      {"v1 address cut", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(0).u8(2).k(1).fill(5, 2).bytes,
       E::truncated("address")},
      {"v1 duplicate addresses",
       Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(0).u8(2).k(1).k(1).bytes,
       E::invalid("duplicate addresses")},
      {"v1 priority fee cut", Wire().u8(0x81).raw({1, 0, 0}).u32(3).fill(32, 0).u8(0).u8(1).k(1).u32(5).bytes,
       E::truncated("priority fee")},
      {"v1 compute unit limit cut",
       Wire().u8(0x81).raw({1, 0, 0}).u32(4).fill(32, 0).u8(0).u8(1).k(1).raw({1, 2}).bytes,
       E::truncated("compute unit limit")},
      {"v1 loaded data size cut", Wire().u8(0x81).raw({1, 0, 0}).u32(8).fill(32, 0).u8(0).u8(1).k(1).bytes,
       E::truncated("loaded data size")},
      {"v1 heap size cut", Wire().u8(0x81).raw({1, 0, 0}).u32(16).fill(32, 0).u8(0).u8(1).k(1).u8(0).bytes,
       E::truncated("heap size")},
      {"v1 program index missing", Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(1).u8(1).k(1).bytes,
       E::truncated("program index")},
      {"v1 account count missing",
       Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(1).u8(1).k(1).u8(1).bytes,
       E::truncated("account count")},
      {"v1 data length cut",
       Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(1).u8(1).k(1).u8(1).u8(0).u8(0).bytes,
       E::truncated("data length")},
      {"v1 instruction accounts cut",
       Wire().u8(0x81).raw({1, 0, 0}).u32(0).fill(32, 0).u8(1).u8(2).k(1).k(2).u8(1).u8(2).u16(0).u8(0).bytes,
       E::truncated("instruction accounts")},
      {"v1 instruction data cut",
       Wire()
           .u8(0x81)
           .raw({1, 0, 0})
           .u32(0)
           .fill(32, 0)
           .u8(1)
           .u8(2)
           .k(1)
           .k(2)
           .u8(1)
           .u8(0)
           .u16(300)
           .fill(299, 0)
           .bytes,
       E::truncated("instruction data")},
      {"v1 signatures cut", Wire().append(v1Message()).sig(1).fill(63, 2).bytes, E::truncated("signature")},
      {"v1 trailing byte", Wire().append(v1Transaction()).u8(0).bytes,
       E::invalid("extra bytes after the signatures")},
      {"v1 no signer", Wire().u8(0x81).raw({0, 0, 0}).u32(0).fill(32, 0).u8(0).u8(1).k(1).bytes,
       E::invalid("no signer")},
      {"v1 program index 0",
       Wire()
           .u8(0x81)
           .raw({1, 0, 0})
           .u32(0)
           .fill(32, 0)
           .u8(1)
           .u8(2)
           .k(1)
           .k(2)
           .u8(0)
           .u8(0)
           .u16(0)
           .sig(9)
           .bytes,
       E::invalid("bad program index")},
  };
  return v;
}

TEST(SolanaWireTransaction, MalformedInputIsRefusedWithItsReason) {
  for (const auto& c : malformedCases()) {
    SCOPED_TRACE(c.name);
    try {
      SolanaWireTransaction::parse(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const SolanaWireError& e) {
      // The description is printed on a mismatch, because the error that was really thrown is what
      // tells which check came first.
      EXPECT_EQ(e, c.expected) << e.description();
    }
  }
}

TEST(SolanaWireTransaction, EveryCutOfAValidTransactionIsRefused) {
  for (const Bytes& whole : {legacyTransaction(), v0Transaction(), v1Transaction(), v1Transaction(0)}) {
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // The span borrows the bytes of whole and copies nothing; whole outlives it within the loop
      // body. Running n from 0 to one below the full size covers every proper prefix, including
      // those that end exactly between two fields. For the legacy fixture that is 205 prefixes.
      const std::span<const std::uint8_t> cut(whole.data(), n);
      EXPECT_THROW(SolanaWireTransaction::parse(cut), SolanaWireError)
          << "length " << n << " of " << whole.size();
    }
    // Shows that the full bytes are accepted, so the refusals above are due to the cut.
    EXPECT_NO_THROW(SolanaWireTransaction::parse(whole));
  }
}

TEST(SolanaWireMessage, OnlyLegacyAndV0MessagesParseAlone) {
  try {
    // The same bytes are accepted as the front of a v1 transaction. Read alone, they are refused
    // by version before anything else about them matters.
    SolanaWireMessage::parse(v1Message());
    ADD_FAILURE();
  } catch (const SolanaWireError& e) {
    EXPECT_EQ(e, SolanaWireError::unsupportedVersion(1));
  }
  EXPECT_THROW(SolanaWireMessage::parse(Bytes{}), SolanaWireError);
  EXPECT_EQ(SolanaWireMessage::parse(v0Message()).bytes(), v0Message());
}

TEST(SolanaLookupTable, AddressesFollowTheFiftySixByteHeader) {
  // Makes a table account of the given size with the tag in byte 0. From byte 56 on, each 32-byte
  // slot is filled with 0x40 plus its number, so the first address equals key(0x40) and the second
  // key(0x41). A size of 0 has no byte for the tag, hence the check.
  const auto table = [](std::size_t size, std::uint8_t tag) {
    Bytes data(size, 0);
    if (!data.empty()) data[0] = tag;
    for (std::size_t i = 56; i < size; ++i) data[i] = static_cast<std::uint8_t>(0x40 + (i - 56) / 32);
    return data;
  };
  // A bare header is a valid table with no addresses, not an error.
  EXPECT_TRUE(SolanaLookupTable::addresses(table(56, 1)).empty());
  EXPECT_EQ(SolanaLookupTable::addresses(table(56 + 64, 1)),
            (std::vector<SolanaPublicKey>{key(0x40), key(0x41)}));
  // 55 is one byte short of the header, and 57 leaves one byte that is no whole address. 88 is 56
  // + 32 and a good size, so those two cases fail by their tags 2 and 0 alone.
  for (const auto& bad : {table(55, 1), table(57, 1), table(88, 2), table(88, 0), table(0, 0)}) {
    try {
      SolanaLookupTable::addresses(bad);
      ADD_FAILURE() << bad.size();
    } catch (const SolanaWireError& e) {
      EXPECT_EQ(e, SolanaWireError::invalid("not an address lookup table"));
    }
  }
  Bytes tagInHighByte = table(88, 1);
  // Byte 0 still holds 1, so a check of that byte alone would accept this. The tag must be
  // compared over its wider field, byte 3 included.
  tagInHighByte[3] = 1;
  EXPECT_THROW(SolanaLookupTable::addresses(tagInHighByte), SolanaWireError);
}

}  // namespace
}  // namespace brisel::wallet
