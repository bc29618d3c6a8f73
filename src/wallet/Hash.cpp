/*
 * Both functions hand the input to the platform digest and copy the 32-byte result into a new
 * `Bytes`.
 */
#include "wallet/Hash.h"

namespace brisel::wallet::Hash {

platform::Bytes keccak256(std::span<const std::uint8_t> data) {
  const auto d = platform::keccak256(data);
  return {d.begin(), d.end()};
}

platform::Bytes sha256(std::span<const std::uint8_t> data) {
  const auto d = platform::sha256(data);
  return {d.begin(), d.end()};
}

}  // namespace brisel::wallet::Hash
