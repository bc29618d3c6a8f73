/*
 * Reads a transaction from raw bytes and writes it back. The top bit of the first byte chooses the
 * path: clear means signatures first and then a message for SolanaWireMessage::parse, set means a
 * version byte and the v1 layout, where the signatures come last. parseV1 fills the message's
 * private fields itself, so it also has to store the raw bytes and call validate() before
 * returning. serialized() repeats the same two layouts around the stored message bytes and encodes
 * no message field again.
 */
#include "wallet/solana/SolanaWireTransaction.h"

#include "wallet/solana/Base58.h"
#include "wallet/solana/ShortVec.h"
#include "wallet/solana/SolanaReader.h"
#include "wallet/solana/SolanaWireError.h"

#include <algorithm>
#include <set>

namespace brisel::wallet {

namespace {

constexpr std::size_t kV1MaxAddresses = 64;
constexpr std::size_t kV1MaxInstructions = 64;
// Bits 0 to 4 are the ones parseV1 can read. A higher bit, as in 0x20, is refused, because the
// length of its field is unknown and the reads after it would be misaligned.
constexpr std::uint32_t kV1KnownMask = 0x1F;

SolanaWireTransaction::Signature readSignature(SolanaReader& reader) {
  const auto bytes = reader.bytes(64, "signature");
  SolanaWireTransaction::Signature signature{};
  std::copy(bytes.begin(), bytes.end(), signature.begin());
  return signature;
}

std::vector<SolanaWireTransaction::Signature> readSignatures(SolanaReader& reader, std::size_t count) {
  std::vector<SolanaWireTransaction::Signature> out;
  // The count comes from the input, so the reservation is limited to the signatures that the
  // remaining bytes could hold: a count of 60000 with 128 bytes left reserves 2. The loop still
  // asks for all of them.
  out.reserve(std::min(count, reader.remaining() / 64));
  for (std::size_t i = 0; i < count; ++i) out.push_back(readSignature(reader));
  return out;
}

}  // namespace

SolanaWireTransaction SolanaWireTransaction::parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw SolanaWireError::truncated("transaction");
  if (bytes[0] & 0x80) {
    // A legacy or v0 transaction starts with its signature count, so a first byte with the top bit
    // set is a version byte (and 128 signatures or more cannot be read).
    const int version = bytes[0] & 0x7F;
    if (version == 1) return parseV1(bytes);
    // 0x81 gives 1 and goes to parseV1. 0x80 gives 0 and is refused here, since a v0 message
    // carries its version byte after the signatures.
    throw SolanaWireError::unsupportedVersion(version);
  }
  SolanaReader reader(bytes);
  const std::size_t count = reader.compactU16("signatures");
  auto signatures = readSignatures(reader, count);
  // Everything after the last signature is the message, so the reader's position is its offset.
  SolanaWireMessage message = SolanaWireMessage::parse(bytes.subspan(reader.position()));
  if (count != static_cast<std::size_t>(message.numRequiredSignatures())) {
    throw SolanaWireError::invalid("signature count doesn't match the header");
  }
  return SolanaWireTransaction(std::move(signatures), std::move(message));
}

SolanaWireTransaction SolanaWireTransaction::parseV1(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw SolanaWireError::truncated("version");
  if (bytes.size() < 4) throw SolanaWireError::truncated("header");
  SolanaReader reader(bytes);
  SolanaWireMessage m;
  m.version_ = SolanaWireMessage::Version::v1;
  reader.u8("version");
  m.numRequiredSignatures_ = reader.u8("header");
  m.numReadonlySigned_ = reader.u8("header");
  m.numReadonlyUnsigned_ = reader.u8("header");

  const std::uint32_t mask = reader.u32("config mask");
  if (mask > kV1KnownMask) throw SolanaWireError::invalid("unknown config fields");
  // The fee fills two 32-bit words with one mask bit each. Low bits 01 or 10 are refused, which is
  // why testing mask & 3 below is enough to read both words.
  if (((mask & 1u) != 0) != ((mask & 2u) != 0))
    throw SolanaWireError::invalid("priority fee needs both mask bits");

  const auto lifetime = reader.bytes(32, "lifetime");
  std::copy(lifetime.begin(), lifetime.end(), m.recentBlockhash_.begin());
  const std::size_t instructionCount = reader.u8("instructions");
  const std::size_t addressCount = reader.u8("addresses");
  if (addressCount > kV1MaxAddresses || instructionCount > kV1MaxInstructions) {
    throw SolanaWireError::invalid("v1 allows at most 64 addresses and 64 instructions");
  }
  m.staticKeys_.reserve(addressCount);
  for (std::size_t i = 0; i < addressCount; ++i) m.staticKeys_.emplace_back(reader.bytes(32, "address"));
  // The set merges equal keys, so addresses A, B, A give 2 against 3.
  if (std::set<SolanaPublicKey>(m.staticKeys_.begin(), m.staticKeys_.end()).size() != m.staticKeys_.size()) {
    throw SolanaWireError::invalid("duplicate addresses");
  }

  SolanaV1Config config;
  if (mask & 3u) {
    const std::uint64_t low = reader.u32("priority fee");
    const std::uint64_t high = reader.u32("priority fee");
    // The low word comes first: low 5 and high 1 give 4294967301. Both are held in 64 bits,
    // because shifting a 32-bit value by 32 is undefined.
    config.priorityFeeLamports = low | (high << 32);
  }
  if (mask & 4u) config.computeUnitLimit = reader.u32("compute unit limit");
  if (mask & 8u) config.loadedAccountsDataSizeLimit = reader.u32("loaded data size");
  if (mask & 16u) config.heapSize = reader.u32("heap size");
  // Set even for a zero mask, so a v1 message has a config block whose fields may all be empty.
  m.config_ = config;

  struct Header {
    int program;
    std::size_t accounts;
    std::size_t dataLength;
  };
  // All instruction headers precede all instruction bodies, so the lengths are collected before
  // any body can be read.
  std::vector<Header> headers;
  headers.reserve(instructionCount);
  for (std::size_t i = 0; i < instructionCount; ++i) {
    Header h{};
    h.program = reader.u8("program index");
    h.accounts = reader.u8("account count");
    h.dataLength = reader.u16("data length");
    headers.push_back(h);
  }
  for (const auto& h : headers) {
    SolanaCompiledInstruction ix;
    ix.programIndex = h.program;
    const auto accounts = reader.bytes(h.accounts, "instruction accounts");
    ix.accounts.assign(accounts.begin(), accounts.end());
    const auto data = reader.bytes(h.dataLength, "instruction data");
    ix.data.assign(data.begin(), data.end());
    m.instructions_.push_back(std::move(ix));
  }
  // Taken before the signatures are read, because the signed bytes end here.
  const std::size_t messageEnd = reader.position();

  auto signatures = readSignatures(reader, static_cast<std::size_t>(m.numRequiredSignatures_));
  if (!reader.atEnd()) throw SolanaWireError::invalid("extra bytes after the signatures");
  m.bytes_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(messageEnd));
  m.validate();
  return SolanaWireTransaction(std::move(signatures), std::move(m));
}

platform::Bytes SolanaWireTransaction::serialized() const {
  platform::Bytes out;
  const auto& body = message.bytes();
  // Three bytes are the longest shortvec for a 16-bit count.
  out.reserve(3 + signatures.size() * 64 + body.size());
  if (message.version() == SolanaWireMessage::Version::v1) {
    out.insert(out.end(), body.begin(), body.end());
    for (const auto& s : signatures) out.insert(out.end(), s.begin(), s.end());
    return out;
  }
  appendShortvec(out, signatures.size());
  for (const auto& s : signatures) out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string SolanaWireTransaction::id() const {
  if (signatures.empty()) return {};
  return Base58::encode(signatures.front());
}

}  // namespace brisel::wallet
