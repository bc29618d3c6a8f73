#pragma once

// A legacy message the wallet builds itself: the fee payer first, then every other account grouped
// by (signer, writable) and sorted by key bytes, and the instructions kept as they were given. The
// account indexes are compiled each time the message is serialized.

#include "platform/crypto/Digest.h"
#include "wallet/solana/SolanaInstruction.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <cstdint>
#include <vector>

namespace brisel::wallet {

struct SolanaMessage {
  std::vector<SolanaPublicKey> accountKeys;
  std::int64_t numSigners = 0;
  std::int64_t numReadonlySigned = 0;
  std::int64_t numReadonlyUnsigned = 0;
  platform::Bytes recentBlockhash;
  std::vector<SolanaInstruction> instructions;

  SolanaMessage() = default;
  // Compiles the account list and header; the payer stays first, signing and writable, whatever the
  // instructions say about it.
  SolanaMessage(const SolanaPublicKey& payer, std::vector<SolanaInstruction> instructions,
                platform::Bytes recentBlockhash);

  // The legacy wire bytes. A message compiled by the constructor always serializes; one whose fields
  // were changed by hand so that it breaks the format (more than 256 keys, a header count above
  // 255, a repeated key, an instruction key missing from `accountKeys`) throws
  // SolanaWireError::invalid instead of writing bytes that mean something else.
  platform::Bytes serialized() const;

  bool operator==(const SolanaMessage&) const = default;
};

}  // namespace brisel::wallet
