#pragma once

// A legacy transaction the wallet builds and signs itself. The fee payer is the only key that signs;
// its signature goes into slot 0 and is checked again before anything is broadcast.

#include "platform/crypto/Digest.h"
#include "wallet/solana/SolanaMessage.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet {

struct SolanaTransaction {
  SolanaMessage message;
  std::vector<platform::Bytes> signatures;  // one 64-byte slot per required signer; zeros until signed

  // A transaction with `numSigners` zero-filled signature slots.
  explicit SolanaTransaction(SolanaMessage message);

  // Signs the message with the fee payer's 32-byte ed25519 seed into slot 0. Throws
  // WalletError::invalidKey() (and changes nothing) when the seed is not a valid seed or its public
  // key is not the fee payer. The seed is only read; keeping and wiping it is the caller's job.
  void sign(std::span<const std::uint8_t> ed25519Seed);
  // True when slot 0 holds a valid signature of the message by the first account key.
  bool verifySignature() const;

  // The signature count (shortvec), every signature, then the message.
  platform::Bytes serialized() const;
  // Standard Base64 of `serialized()`, without line breaks.
  std::string base64() const;
  // Base58 of the first signature: the transaction's id on chain (empty without any slot).
  std::string signature() const;
};

}  // namespace brisel::wallet
