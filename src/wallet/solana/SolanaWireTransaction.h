#pragma once

// A whole Solana transaction from outside: its signatures and its parsed message. Only the
// signatures change after parsing (the wallet fills in its own), and `serialized` writes the
// transaction back byte for byte.

#include "platform/crypto/Digest.h"
#include "wallet/solana/SolanaWireMessage.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet {

class SolanaWireTransaction {
 public:
  using Signature = std::array<std::uint8_t, 64>;

  // Legacy, v0 or v1. Throws SolanaWireError; nothing is returned partially.
  static SolanaWireTransaction parse(std::span<const std::uint8_t> bytes);

  SolanaWireTransaction(std::vector<Signature> signatures, SolanaWireMessage message)
      : signatures(std::move(signatures)), message(std::move(message)) {}

  // v1: the message bytes, then every signature. Legacy and v0: the signature count (shortvec),
  // every signature, then the message bytes.
  platform::Bytes serialized() const;
  // Base58 of the first signature (the transaction id); empty when there is no signature.
  std::string id() const;

  std::vector<Signature> signatures;
  SolanaWireMessage message;

 private:
  static SolanaWireTransaction parseV1(std::span<const std::uint8_t> bytes);
};

}  // namespace brisel::wallet
