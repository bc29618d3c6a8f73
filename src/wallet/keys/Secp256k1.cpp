/*
 * Thin wrappers that turn an empty result from the platform curve functions into
 * WalletError::invalidKey, so callers get either a value or an exception. Only recover passes the
 * empty result on, leaving the caller to handle it.
 */
#include "wallet/keys/Secp256k1.h"

#include "platform/crypto/Secp256k1.h"
#include "wallet/WalletError.h"

#include <cstdlib>

namespace brisel::wallet::Secp256k1 {

Bytes publicKey(std::span<const std::uint8_t> key, bool compressed) {
  auto pub = platform::Secp256k1::publicKey(key, compressed);
  if (!pub) throw WalletError::invalidKey();
  return std::move(*pub);
}

platform::SecretBytes tweakAdd(std::span<const std::uint8_t> key, std::span<const std::uint8_t> tweak) {
  auto sum = platform::Secp256k1::tweakAdd(key, tweak);
  if (!sum) throw WalletError::invalidKey();
  return std::move(*sum);
}

Signature sign(std::span<const std::uint8_t> digest, std::span<const std::uint8_t> key) {
  // Checked before the platform call, so that an empty result below can be reported as a bad key.
  // Unlike an assert, this also stops release builds.
  if (digest.size() != 32) std::abort();
  auto sig = platform::Secp256k1::sign(digest, key);
  if (!sig) throw WalletError::invalidKey();
  return Signature{Bytes(sig->rs.begin(), sig->rs.end()), sig->recid};
}

std::optional<Bytes> recover(std::span<const std::uint8_t> digest, std::span<const std::uint8_t> rs,
                             int recid) {
  return platform::Secp256k1::recover(digest, rs, recid);
}

}  // namespace brisel::wallet::Secp256k1
