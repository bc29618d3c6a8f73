#pragma once

// An unsigned VESK transaction: its Borsh wire form, its SHA-256 hash (the id the chain reports, in
// Base58) and signing with an ed25519 seed opened by the key vault.

#include "platform/crypto/Digest.h"
#include "wallet/Bytes.h"
#include "wallet/vesk/VeskAction.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet {

struct SignedVeskTransaction;

struct VeskTransaction {
  std::string signer;
  platform::Bytes publicKey;  // 32 bytes, raw ed25519
  std::uint64_t nonce = 0;    // the access key's current nonce plus one
  std::string receiver;
  platform::Bytes blockHash;  // 32 bytes
  std::vector<VeskAction> actions;

  platform::Bytes serialized() const;
  platform::Digest32 hash() const;
  std::string hashString() const;

  // Signs the hash with the key of `ed25519Seed`. Throws WalletError::invalidKey when the seed is not
  // 32 bytes or its public key is not `publicKey`; nothing is signed then. The seed is not kept.
  SignedVeskTransaction sign(std::span<const std::uint8_t> ed25519Seed) const;

  bool operator==(const VeskTransaction&) const = default;
};

}  // namespace brisel::wallet

#include "wallet/vesk/SignedVeskTransaction.h"
