#pragma once

// A 32-byte Solana account key, written in Base58, with the program-derived address rule.

#include "platform/crypto/Digest.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

class SolanaPublicKey {
 public:
  using Bytes32 = std::array<std::uint8_t, 32>;

  // Base58 text of exactly 32 bytes (horizontal white space around it is ignored); else nothing.
  static std::optional<SolanaPublicKey> parse(std::string_view text);

  // Exactly 32 bytes; another length is a programming error that stops the process.
  explicit SolanaPublicKey(std::span<const std::uint8_t> bytes);
  explicit SolanaPublicKey(const Bytes32& bytes) : bytes_(bytes) {}

  static const SolanaPublicKey& systemProgram();
  static const SolanaPublicKey& tokenProgram();
  static const SolanaPublicKey& associatedTokenProgram();
  static const SolanaPublicKey& computeBudgetProgram();

  const Bytes32& bytes() const { return bytes_; }
  std::string description() const;
  bool isOnCurve() const;

  // The first off-curve SHA-256(seeds || bump || program || "ProgramDerivedAddress") for bump 255
  // down to 0, with its bump; nothing if all 256 lie on the curve.
  static std::optional<std::pair<SolanaPublicKey, std::uint8_t>> findProgramAddress(
      const std::vector<platform::Bytes>& seeds, const SolanaPublicKey& program);

  // The associated token account of `owner` for `mint` under `tokenProgram`.
  static SolanaPublicKey associatedTokenAccount(
      const SolanaPublicKey& owner, const SolanaPublicKey& mint,
      const SolanaPublicKey& tokenProgram = SolanaPublicKey::tokenProgram());

  friend bool operator==(const SolanaPublicKey&, const SolanaPublicKey&) = default;
  friend auto operator<=>(const SolanaPublicKey&, const SolanaPublicKey&) = default;

 private:
  Bytes32 bytes_{};
};

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::SolanaPublicKey> {
  std::size_t operator()(const brisel::wallet::SolanaPublicKey& k) const noexcept {
    std::size_t h = 0;
    for (auto b : k.bytes()) h = h * 131 + b;
    return h;
  }
};
