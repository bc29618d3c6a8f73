/*
 * Signs a compiled message with the fee payer's seed and writes the signatures and message as one
 * transaction. Signing and verifying both serialize the message afresh, so changing `message`
 * after `sign` makes the signature stale and `verifySignature` false.
 */
#include "wallet/solana/SolanaTransaction.h"

#include "platform/Base64.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/ShortVec.h"
#include "wallet/solana/SolanaWireError.h"

#include <algorithm>

namespace brisel::wallet {

// `message` is declared before `signatures`, so it is already filled when its signer count is
// read. The lower bound of 0 keeps a negative count from becoming a huge size.
SolanaTransaction::SolanaTransaction(SolanaMessage message_)
    : message(std::move(message_)),
      signatures(static_cast<std::size_t>(std::max<std::int64_t>(message.numSigners, 0)),
                 platform::Bytes(64, 0)) {}

void SolanaTransaction::sign(std::span<const std::uint8_t> ed25519Seed) {
  const auto publicKey = platform::Ed25519::publicKey(ed25519Seed);
  if (!publicKey || message.accountKeys.empty() || *publicKey != message.accountKeys.front().bytes()) {
    throw WalletError::invalidKey();
  }
  // Serializing can throw SolanaWireError; it runs before any slot is touched, so the signatures
  // stay as they were.
  const platform::Bytes bytes = message.serialized();
  const auto signature = platform::Ed25519::sign(ed25519Seed, bytes);
  if (!signature) throw WalletError::invalidKey();
  if (signatures.empty()) signatures.emplace_back(64, 0);
  signatures[0].assign(signature->begin(), signature->end());
}

bool SolanaTransaction::verifySignature() const {
  if (message.accountKeys.empty() || signatures.empty()) return false;
  try {
    return platform::Ed25519::verify(message.accountKeys.front().bytes(), message.serialized(),
                                     signatures[0]);
  } catch (const SolanaWireError&) {
    // A message that cannot be serialized counts as not signed.
    return false;
  }
}

platform::Bytes SolanaTransaction::serialized() const {
  platform::Bytes out = shortvec(signatures.size());
  for (const auto& s : signatures) out.insert(out.end(), s.begin(), s.end());
  const platform::Bytes body = message.serialized();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string SolanaTransaction::base64() const { return platform::base64Encode(serialized()); }

std::string SolanaTransaction::signature() const {
  // Text here does not prove signing: a zero-filled slot is encoded too.
  if (signatures.empty()) return {};
  return Base58::encode(signatures.front());
}

}  // namespace brisel::wallet
