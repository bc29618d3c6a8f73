/*
 * Writes a transaction as Borsh bytes, hashes them with SHA-256 and signs the digest; the signed
 * form is those bytes, then the signature. Nothing is cached, so a field changed after signing no
 * longer matches its signature.
 */
#include "wallet/vesk/VeskTransaction.h"

#include "platform/Base64.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"

#include <algorithm>

namespace brisel::wallet {

platform::Bytes VeskTransaction::serialized() const {
  Borsh out;
  // Borsh carries no field names, so the order of these writes is the format.
  out.string(signer);
  out.u8(0);  // ed25519
  out.fixed(publicKey);
  out.u64(nonce);
  out.string(receiver);
  out.fixed(blockHash);
  // The count goes first so a reader knows where the list ends: two actions give 02 00 00 00.
  out.u32(static_cast<std::uint32_t>(actions.size()));
  for (const auto& action : actions) action.encode(out);
  return std::move(out.bytes);
}

platform::Digest32 VeskTransaction::hash() const { return platform::sha256(serialized()); }

std::string VeskTransaction::hashString() const { return Base58::encode(hash()); }

SignedVeskTransaction VeskTransaction::sign(std::span<const std::uint8_t> ed25519Seed) const {
  const auto key = platform::Ed25519::publicKey(ed25519Seed);
  // The four-iterator form compares lengths too, so a `publicKey` of the wrong size is refused,
  // not overrun.
  if (!key || !std::equal(key->begin(), key->end(), publicKey.begin(), publicKey.end()))
    throw WalletError::invalidKey();
  const auto digest = hash();
  const auto signature = platform::Ed25519::sign(ed25519Seed, digest);
  if (!signature) throw WalletError::invalidKey();
  return SignedVeskTransaction{*this, *signature};
}

platform::Bytes SignedVeskTransaction::serialized() const {
  Borsh out{transaction.serialized()};
  out.u8(0);  // ed25519
  out.fixed(signature);
  return std::move(out.bytes);
}

std::string SignedVeskTransaction::base64() const { return platform::base64Encode(serialized()); }

bool SignedVeskTransaction::verify() const {
  const auto digest = transaction.hash();
  return platform::Ed25519::verify(transaction.publicKey, digest, signature);
}

}  // namespace brisel::wallet
