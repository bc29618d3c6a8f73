#pragma once

// Hyperliquid's signing of exchange actions: the action hash over the MessagePack bytes, the nonce
// and the vault flag, the EIP-712 "Agent" digest that carries it, and the signature object of the
// exchange request.

#include "platform/crypto/Digest.h"
#include "wallet/defi/MsgPack.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace brisel::wallet::Hyperliquid {

struct Signature {
  std::string r;  // "0x" + 64 lower-case hex digits
  std::string s;  // "0x" + 64 lower-case hex digits
  int v = 27;     // recovery id + 27
  bool operator==(const Signature&) const = default;
  nlohmann::ordered_json json() const { return {{"r", r}, {"s", s}, {"v", v}}; }
};

// The connection id: Keccak-256 of the action's MessagePack bytes, the nonce as 8 big-endian bytes
// and one 00 byte (no vault address follows).
platform::Digest32 actionHash(const MsgPack& action, std::uint64_t nonce);

// The EIP-712 digest of Agent(string source, bytes32 connectionId) under the domain "Exchange",
// version "1", chain id 1337 and the zero address; the source is "a" on mainnet and "b" otherwise.
platform::Digest32 agentDigest(const platform::Digest32& connectionID, bool mainnet);

// A recoverable secp256k1 signature of `digest`; throws WalletError::invalidKey for a key that
// cannot sign.
Signature signature(const platform::Digest32& digest, std::span<const std::uint8_t> key);

}  // namespace brisel::wallet::Hyperliquid
