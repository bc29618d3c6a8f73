#pragma once

// One instruction of a transaction the wallet builds itself, with the builders of the few programs
// the wallet calls: SOL transfers, SPL transfers with a decimals check, idempotent creation of an
// associated token account, and the two compute-budget settings.

#include "platform/crypto/Digest.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <cstdint>
#include <vector>

namespace brisel::wallet {

struct SolanaAccountMeta {
  SolanaPublicKey key;
  bool isSigner = false;
  bool isWritable = false;

  SolanaAccountMeta(SolanaPublicKey key, bool signer, bool writable)
      : key(key), isSigner(signer), isWritable(writable) {}
  bool operator==(const SolanaAccountMeta&) const = default;
};

struct SolanaInstruction {
  SolanaPublicKey program;
  std::vector<SolanaAccountMeta> accounts;  // in the order the program expects them
  platform::Bytes data;

  bool operator==(const SolanaInstruction&) const = default;

  // System program transfer: from (signer, writable), to (writable).
  static SolanaInstruction transfer(const SolanaPublicKey& from, const SolanaPublicKey& to,
                                    std::uint64_t lamports);
  // SPL Token transferChecked: source (writable), mint, destination (writable), owner (signer).
  static SolanaInstruction transferChecked(const SolanaPublicKey& source, const SolanaPublicKey& mint,
                                           const SolanaPublicKey& destination, const SolanaPublicKey& owner,
                                           std::uint64_t amount, std::uint8_t decimals);
  // Creates owner's associated token account for `mint` under the SPL Token program unless it exists.
  static SolanaInstruction createAssociatedTokenAccountIdempotent(const SolanaPublicKey& payer,
                                                                  const SolanaPublicKey& owner,
                                                                  const SolanaPublicKey& mint);
  static SolanaInstruction setComputeUnitLimit(std::uint32_t units);
  static SolanaInstruction setComputeUnitPrice(std::uint64_t microLamports);
};

}  // namespace brisel::wallet
