/*
 * Lays out transaction bytes field by field, so a test decides each count and index itself.
 * message() writes the part that gets signed, wire() joins it with one 64-byte slot per signer,
 * and transaction() hands the result to SolanaWireTransaction::parse. The builder doesn't check
 * that counts fit the keys or that indexes are in range, so malformed input shows up in the
 * parser. Fields are read when message() runs and can be set in any order before that.
 */
#pragma once

// Small hand-laid Solana transactions for the review's tests: keys made of one repeated byte, and a
// builder that writes a legacy, v0 or v1 transaction from a header, keys and instructions, parsed by
// the program's own reader.

#include "platform/crypto/Digest.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brisel::wallet::test {

inline SolanaPublicKey keyOf(std::uint8_t b) {
  SolanaPublicKey::Bytes32 bytes{};
  bytes.fill(b);
  return SolanaPublicKey(bytes);
}

// The program and accounts are positions in the message's key list, each written as one byte, so
// values above 255 would wrap.
struct Ix {
  int program = 0;
  std::vector<int> accounts;
  platform::Bytes data;
};

struct WireBuilder {
  enum class Version { legacy, v0, v1 };
  Version version = Version::legacy;
  // The first keys are the signers. Read-only keys close each group: with three keys, one signer
  // and readonlyUnsigned 1, keys 0 and 1 are writable and key 2 is not.
  int signers = 1;
  int readonlySigned = 0;
  int readonlyUnsigned = 0;
  std::vector<SolanaPublicKey> keys;
  std::vector<Ix> instructions;
  std::vector<SolanaLookup> lookups;   // v0
  std::optional<std::uint64_t> v1Fee;  // v1 config: priority fee

  // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
  // 0x02. The loop tests at its end so that zero still writes one byte.
  static void shortvec(platform::Bytes& out, std::size_t n) {
    do {
      std::uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      out.push_back(b);
    } while (n);
  }
  static void put32(platform::Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  platform::Bytes message() const {
    platform::Bytes out;
    if (version == Version::v1) {
      out.push_back(0x81);
      out.push_back(static_cast<std::uint8_t>(signers));
      out.push_back(static_cast<std::uint8_t>(readonlySigned));
      out.push_back(static_cast<std::uint8_t>(readonlyUnsigned));
      // Nonzero exactly when the two fee words are written after the keys; the two places must
      // agree or the reader loses its position.
      put32(out, v1Fee ? 3u : 0u);
      out.insert(out.end(), 32, 0x42);
      out.push_back(static_cast<std::uint8_t>(instructions.size()));
      out.push_back(static_cast<std::uint8_t>(keys.size()));
      for (const auto& k : keys) out.insert(out.end(), k.bytes().begin(), k.bytes().end());
      if (v1Fee) {
        // Low word first, which together with put32 makes one little-endian 64-bit number.
        put32(out, static_cast<std::uint32_t>(*v1Fee));
        put32(out, static_cast<std::uint32_t>(*v1Fee >> 32));
      }
      // v1 groups the fixed-size instruction headers before all accounts and data, hence two loops
      // that must run in the same order.
      for (const auto& ix : instructions) {
        out.push_back(static_cast<std::uint8_t>(ix.program));
        out.push_back(static_cast<std::uint8_t>(ix.accounts.size()));
        // A two-byte length, low byte first: 300 bytes of data give 0x2C 0x01.
        out.push_back(static_cast<std::uint8_t>(ix.data.size() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(ix.data.size() >> 8));
      }
      for (const auto& ix : instructions) {
        for (int a : ix.accounts) out.push_back(static_cast<std::uint8_t>(a));
        out.insert(out.end(), ix.data.begin(), ix.data.end());
      }
      return out;
    }
    // A legacy message has no version byte and starts with its signer count, so counts must stay
    // below 128 to be told apart from this marker.
    if (version == Version::v0) out.push_back(0x80);
    out.push_back(static_cast<std::uint8_t>(signers));
    out.push_back(static_cast<std::uint8_t>(readonlySigned));
    out.push_back(static_cast<std::uint8_t>(readonlyUnsigned));
    shortvec(out, keys.size());
    for (const auto& k : keys) out.insert(out.end(), k.bytes().begin(), k.bytes().end());
    // A fixed filler in the place of the recent blockhash.
    out.insert(out.end(), 32, 0x42);
    shortvec(out, instructions.size());
    for (const auto& ix : instructions) {
      out.push_back(static_cast<std::uint8_t>(ix.program));
      shortvec(out, ix.accounts.size());
      for (int a : ix.accounts) out.push_back(static_cast<std::uint8_t>(a));
      shortvec(out, ix.data.size());
      out.insert(out.end(), ix.data.begin(), ix.data.end());
    }
    // Written even with no lookups, as a single zero count; the other versions ignore the lookups
    // field.
    if (version == Version::v0) {
      shortvec(out, lookups.size());
      for (const auto& l : lookups) {
        out.insert(out.end(), l.table.bytes().begin(), l.table.bytes().end());
        shortvec(out, l.writable.size());
        out.insert(out.end(), l.writable.begin(), l.writable.end());
        shortvec(out, l.readonly.size());
        out.insert(out.end(), l.readonly.begin(), l.readonly.end());
      }
    }
    return out;
  }

  // Unsigned: every slot all zero.
  platform::Bytes wire() const {
    platform::Bytes out;
    const platform::Bytes body = message();
    // v1 puts the signatures after the message without a count, while the older forms put a count
    // and the signatures in front.
    if (version == Version::v1) {
      out = body;
      out.insert(out.end(), static_cast<std::size_t>(signers) * 64, 0);
      return out;
    }
    shortvec(out, static_cast<std::size_t>(signers));
    out.insert(out.end(), static_cast<std::size_t>(signers) * 64, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  SolanaWireTransaction transaction() const { return SolanaWireTransaction::parse(wire()); }
};

// Instruction data helpers.
inline platform::Bytes le(std::uint64_t v, int bytes) {
  // Lowest byte first, so le(1, 4) gives 1, 0, 0, 0. A value too wide for the size loses its upper
  // bytes, and sizes above 8 would shift past the integer's width.
  platform::Bytes out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}
inline platform::Bytes cat(std::initializer_list<platform::Bytes> parts) {
  platform::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace brisel::wallet::test
