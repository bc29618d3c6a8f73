#pragma once

// Where a wallet's secret (its BIP-39 entropy) and the wallet index live at rest. The key vault holds
// exactly one store for its life and talks to it only through this interface. Opening a secret is the
// point where the person at the computer is asked before any key is used; it blocks, so callers run
// it off the main thread.

#include "platform/crypto/Digest.h"
#include "platform/Uuid.h"
#include "wallet/keys/SecretBytes.h"
#include "wallet/keys/WalletRecord.h"

#include <optional>
#include <span>
#include <string_view>

namespace brisel::wallet {

class SealedStore {
 public:
  virtual ~SealedStore() = default;

  // What this store gives a seed.
  virtual Protection protection() const = 0;
  // Stores `secret` under `id`, replacing any earlier one. Throws WalletError (or a file error).
  virtual void seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) = 0;
  // The secret of `id`, after device-owner authentication with `reason` where the store asks for it.
  virtual SecretBytes open(const platform::Uuid& id, std::string_view reason) = 0;
  // Forgets the secret of `id`; an id without one is no error.
  virtual void remove(const platform::Uuid& id) = 0;
  // The stored index bytes, or none when there are none or they cannot be read. Never throws.
  virtual std::optional<platform::Bytes> loadIndex() = 0;
  // Replaces the stored index.
  virtual void saveIndex(std::span<const std::uint8_t> bytes) = 0;
  // Keeps index bytes that could not be decoded where the user can recover them, so that the next
  // save does not overwrite them. Returns a sentence for the user. Never throws.
  virtual std::string setAsideUnreadableIndex() = 0;
};

}  // namespace brisel::wallet
