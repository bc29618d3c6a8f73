/*
 * Parses legacy and v0 messages from outside and answers which accounts sign or may be written.
 * `parse` reads the fields in wire order, insists that the input ends there, and returns only a
 * message that passes `validate`. The account queries rely on those checks, because they subtract
 * header counts without testing them again. Indexes run over the static keys first, then the
 * loaded writable addresses, then the loaded readonly ones.
 */
#include "wallet/solana/SolanaWireMessage.h"

#include "wallet/solana/SolanaReader.h"
#include "wallet/solana/SolanaWireError.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

// The most accounts a message may reach: every account index is one byte.
constexpr std::size_t kMaxAccounts = 256;

// The reader returns exactly 32 bytes or throws, so the key constructor, which aborts on another
// length, cannot be stopped by short input.
SolanaPublicKey readKey(SolanaReader& reader, std::string_view what) {
  return SolanaPublicKey(reader.bytes(32, what));
}

// The reader hands out views into the caller's input; copying lets the message outlive it.
platform::Bytes copy(std::span<const std::uint8_t> bytes) {
  return platform::Bytes(bytes.begin(), bytes.end());
}

}  // namespace

SolanaWireMessage SolanaWireMessage::parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw SolanaWireError::truncated("message");
  SolanaReader reader(bytes);
  SolanaWireMessage m;
  // The top bit marks a versioned message: 80 is v0 and 81 is refused as version 1. Without it the
  // byte is already the signature count, so it is left for the header read.
  if (bytes[0] & 0x80) {
    const int version = bytes[0] & 0x7F;
    if (version != 0) throw SolanaWireError::unsupportedVersion(version);
    m.version_ = Version::v0;
    reader.u8("message");
  }
  if (reader.remaining() < 3) throw SolanaWireError::truncated("header");
  m.numRequiredSignatures_ = reader.u8("header");
  m.numReadonlySigned_ = reader.u8("header");
  m.numReadonlyUnsigned_ = reader.u8("header");

  // Counts come from outside: reserve no more than the remaining bytes could hold.
  const std::size_t keyCount = reader.compactU16("account keys");
  // A claimed count of 65535 with 64 bytes left reserves two keys, and the loop then throws at the
  // third.
  m.staticKeys_.reserve(std::min(keyCount, reader.remaining() / 32));
  for (std::size_t i = 0; i < keyCount; ++i) m.staticKeys_.push_back(readKey(reader, "account key"));
  const auto blockhash = reader.bytes(32, "recent blockhash");
  std::copy(blockhash.begin(), blockhash.end(), m.recentBlockhash_.begin());

  const std::size_t instructionCount = reader.compactU16("instructions");
  // The smallest instruction takes three bytes: a program index and two zero lengths.
  m.instructions_.reserve(std::min(instructionCount, reader.remaining() / 3));
  for (std::size_t i = 0; i < instructionCount; ++i) {
    SolanaCompiledInstruction ix;
    ix.programIndex = reader.u8("program index");
    const std::size_t accountCount = reader.compactU16("instruction accounts");
    const auto accounts = reader.bytes(accountCount, "instruction accounts");
    ix.accounts.assign(accounts.begin(), accounts.end());
    const std::size_t dataLength = reader.compactU16("instruction data");
    ix.data = copy(reader.bytes(dataLength, "instruction data"));
    m.instructions_.push_back(std::move(ix));
  }

  if (m.version_ == Version::v0) {
    const std::size_t lookupCount = reader.compactU16("lookups");
    // The smallest lookup takes 34 bytes: a 32-byte table key and two zero lengths.
    m.lookups_.reserve(std::min(lookupCount, reader.remaining() / 34));
    for (std::size_t i = 0; i < lookupCount; ++i) {
      SolanaLookup lookup;
      lookup.table = readKey(reader, "lookup table");
      const std::size_t w = reader.compactU16("lookup writable");
      lookup.writable = copy(reader.bytes(w, "lookup writable"));
      const std::size_t r = reader.compactU16("lookup readonly");
      lookup.readonly = copy(reader.bytes(r, "lookup readonly"));
      m.lookups_.push_back(std::move(lookup));
    }
  }

  if (!reader.atEnd()) throw SolanaWireError::invalid("extra bytes after the message");
  m.bytes_ = copy(bytes);
  // Runs last because the account total includes the addresses the lookups will load.
  m.validate();
  return m;
}

std::span<const SolanaPublicKey> SolanaWireMessage::signers() const {
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(numRequiredSignatures_, 0)),
                                           staticKeys_.size());
  return std::span<const SolanaPublicKey>(staticKeys_.data(), count);
}

bool SolanaWireMessage::isSigner(std::size_t index) const {
  return index < static_cast<std::size_t>(numRequiredSignatures_);
}

// With 2 signers, 1 readonly signed, 1 readonly unsigned, 5 static keys and 2 loaded writable
// addresses, the indexes 0, 2, 3, 5 and 6 are writable. An index past the end gives false.
bool SolanaWireMessage::isWritable(std::size_t index) const {
  const auto signers = static_cast<std::size_t>(numRequiredSignatures_);
  const std::size_t keys = staticKeys_.size();
  if (index < signers) return index < signers - static_cast<std::size_t>(numReadonlySigned_);
  if (index < keys) return index < keys - static_cast<std::size_t>(numReadonlyUnsigned_);
  return index < keys + loadedWritableCount();
}

std::size_t SolanaWireMessage::loadedCount() const {
  std::size_t n = 0;
  for (const auto& lookup : lookups_) n += lookup.writable.size() + lookup.readonly.size();
  return n;
}

std::size_t SolanaWireMessage::loadedWritableCount() const {
  std::size_t n = 0;
  for (const auto& lookup : lookups_) n += lookup.writable.size();
  return n;
}

void SolanaWireMessage::validate() const {
  if (numRequiredSignatures_ < 1) throw SolanaWireError::invalid("no signer");
  // One signer must remain writable, and as writable signers come first, that includes the fee
  // payer at index 0.
  if (numReadonlySigned_ >= numRequiredSignatures_)
    throw SolanaWireError::invalid("the fee payer must be writable");
  const std::size_t keys = staticKeys_.size();
  // Signers and readonly unsigned keys must not overlap: 2 and 3 of them need at least 5 static
  // keys. This also keeps the subtractions in `isWritable` from wrapping.
  if (static_cast<std::size_t>(numRequiredSignatures_) + static_cast<std::size_t>(numReadonlyUnsigned_) >
      keys) {
    throw SolanaWireError::invalid("header counts exceed the keys");
  }
  const std::size_t total = keys + loadedCount();
  if (total > kMaxAccounts) throw SolanaWireError::invalid("too many accounts");
  for (const auto& ix : instructions_) {
    // Index 0 is the fee payer and cannot be a program. The upper bound is the static keys, not
    // the total, so a program cannot come from a lookup table.
    if (ix.programIndex <= 0 || static_cast<std::size_t>(ix.programIndex) >= keys) {
      throw SolanaWireError::invalid("bad program index");
    }
    // Instruction accounts may be loaded ones, so their bound is the total.
    for (int account : ix.accounts) {
      if (account < 0 || static_cast<std::size_t>(account) >= total) {
        throw SolanaWireError::invalid("account index out of range");
      }
    }
  }
}

}  // namespace brisel::wallet
