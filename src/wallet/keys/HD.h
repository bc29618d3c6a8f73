#pragma once

// Hierarchical key derivation from a BIP-39 seed: BIP-32 for secp256k1 (EVM keys) and SLIP-10 for
// ed25519 (Solana and VESK keys). Every intermediate key and chain code lives in a secret buffer, and
// the key comes back in one.

#include "platform/crypto/SecretBytes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brisel::wallet::HD {

using platform::SecretBytes;

inline constexpr std::uint32_t hardened = 0x80000000u;

// "m/44'/60'/0'/0/0" as indices; "'" or "h" marks a hardened index. Empty pieces are skipped
// ("m//0" is "m/0"); the first piece must be "m"; every index must be below 2^31. "m" alone is the
// master key (no indices). Throws invalidKey.
std::vector<std::uint32_t> parse(std::string_view path);

// The 32-byte secp256k1 secret key at `path` (BIP-32). Throws invalidKey.
SecretBytes secp256k1Key(std::span<const std::uint8_t> seed, std::string_view path);

// The 32-byte ed25519 private seed at `path` (SLIP-10); only hardened indices exist on this curve.
// Throws invalidKey.
SecretBytes ed25519Seed(std::span<const std::uint8_t> seed, std::string_view path);

}  // namespace brisel::wallet::HD
