#pragma once

// A 20-byte EVM account address, written with the EIP-55 mixed-case checksum.

#include "platform/crypto/Digest.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::wallet {

class EVMAddress {
 public:
  using Bytes20 = std::array<std::uint8_t, 20>;

  // Parses "0x" and 40 hexadecimal digits (horizontal white space around it is ignored). All lower
  // case or all upper case is accepted whatever the checksum; mixed case only when it is exactly
  // the checksummed form. "0X", other lengths and anything else give nothing.
  static std::optional<EVMAddress> parse(std::string_view text);

  // Exactly 20 bytes; another length is a programming error that stops the process.
  explicit EVMAddress(std::span<const std::uint8_t> bytes);
  explicit EVMAddress(const Bytes20& bytes) : bytes_(bytes) {}

  // The address of a 65-byte uncompressed secp256k1 public key (0x04 || X || Y): the last 20 bytes
  // of Keccak-256(X || Y). Another length stops the process.
  static EVMAddress fromPublicKey(std::span<const std::uint8_t> publicKey);

  // "0x" and the EIP-55 text of 20 bytes (another length stops the process).
  static std::string checksum(std::span<const std::uint8_t> bytes);

  const Bytes20& bytes() const { return bytes_; }
  std::string checksummed() const { return checksum(bytes_); }
  std::string description() const { return checksummed(); }

  friend bool operator==(const EVMAddress&, const EVMAddress&) = default;

 private:
  Bytes20 bytes_{};
};

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::EVMAddress> {
  std::size_t operator()(const brisel::wallet::EVMAddress& a) const noexcept {
    std::size_t h = 0;
    for (auto b : a.bytes()) h = h * 131 + b;
    return h;
  }
};
