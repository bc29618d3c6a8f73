#pragma once

// A Solana message exactly as it arrived from outside: legacy, v0 (with address lookup tables) or
// v1 (with a config block). It is made only by parsing, keeps the bytes it was read from (the bytes
// that signers sign) and is checked structurally before it is handed out, so every index it holds
// names an account that exists.

#include "platform/crypto/Digest.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brisel::wallet {

struct SolanaCompiledInstruction {
  int programIndex = 0;       // a static key other than key 0
  std::vector<int> accounts;  // indexes into the full account list (static, loaded writable, loaded readonly)
  platform::Bytes data;
  bool operator==(const SolanaCompiledInstruction&) const = default;
};

// One address-table lookup of a v0 message: one-byte indexes into the table's address list.
struct SolanaLookup {
  SolanaPublicKey table{SolanaPublicKey::Bytes32{}};
  platform::Bytes writable;
  platform::Bytes readonly;
  bool operator==(const SolanaLookup&) const = default;
};

// The config block of a v1 message; a field is present exactly when its mask bit was set.
struct SolanaV1Config {
  std::optional<std::uint64_t> priorityFeeLamports;
  std::optional<std::uint32_t> computeUnitLimit;
  std::optional<std::uint32_t> loadedAccountsDataSizeLimit;
  std::optional<std::uint32_t> heapSize;
  bool operator==(const SolanaV1Config&) const = default;
};

class SolanaWireTransaction;

class SolanaWireMessage {
 public:
  enum class Version { legacy, v0, v1 };

  // A legacy or v0 message (a v1 message only comes inside a whole transaction). Throws
  // SolanaWireError; nothing is returned partially.
  static SolanaWireMessage parse(std::span<const std::uint8_t> bytes);

  Version version() const { return version_; }
  int numRequiredSignatures() const { return numRequiredSignatures_; }
  int numReadonlySigned() const { return numReadonlySigned_; }
  int numReadonlyUnsigned() const { return numReadonlyUnsigned_; }
  const std::vector<SolanaPublicKey>& staticKeys() const { return staticKeys_; }
  const SolanaPublicKey::Bytes32& recentBlockhash() const { return recentBlockhash_; }
  const std::vector<SolanaCompiledInstruction>& instructions() const { return instructions_; }
  const std::vector<SolanaLookup>& lookups() const { return lookups_; }
  const std::optional<SolanaV1Config>& config() const { return config_; }
  // The exact message bytes as received.
  const platform::Bytes& bytes() const { return bytes_; }

  // Key 0, which pays the fee.
  const SolanaPublicKey& feePayer() const { return staticKeys_.front(); }
  // The first min(numRequiredSignatures, staticKeys.count) static keys.
  std::span<const SolanaPublicKey> signers() const;
  bool isSigner(std::size_t index) const;
  // Whether the account at `index` of the full list (static keys, then loaded writable, then loaded
  // readonly) is writable.
  bool isWritable(std::size_t index) const;
  std::size_t loadedCount() const;
  std::size_t loadedWritableCount() const;

  // Throws SolanaWireError::invalid for a message that breaks the structural rules. Every parser runs
  // it before returning.
  void validate() const;

  bool operator==(const SolanaWireMessage&) const = default;

 private:
  friend class SolanaWireTransaction;
  SolanaWireMessage() = default;

  Version version_ = Version::legacy;
  int numRequiredSignatures_ = 0;
  int numReadonlySigned_ = 0;
  int numReadonlyUnsigned_ = 0;
  std::vector<SolanaPublicKey> staticKeys_;
  SolanaPublicKey::Bytes32 recentBlockhash_{};
  std::vector<SolanaCompiledInstruction> instructions_;
  std::vector<SolanaLookup> lookups_;
  std::optional<SolanaV1Config> config_;
  platform::Bytes bytes_;
};

}  // namespace brisel::wallet
