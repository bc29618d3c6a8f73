#pragma once

// Where a wallet's secret (its BIP-39 entropy) and the wallet index live at rest. The key vault holds
// exactly one store for its life and talks to it only through this interface. Opening a secret is the
// point where the person at the computer is asked before any key is used; it blocks, so callers run
// it off the main thread.

#include "platform/crypto/Digest.h"
#include "platform/Uuid.h"
#include "wallet/Bytes.h"
#include "wallet/keys/WalletRecord.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brisel::wallet {

// What asking the person at the computer to prove they own the wallets came to.
enum class OwnerCheck {
  passed,        // the wallet password they gave unwraps the device key
  refused,       // a wrong password, or the question failed
  cancelled,     // they called it off
  notEvaluable,  // there is no device key to check against (no wallet yet), or it is damaged
};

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
  // The stored index bytes, or none when there is no index yet (a first run). An index that exists
  // but cannot be read (an I/O error, too many open files, an unreachable keyring) is never taken
  // for a first run: that throws a WalletError the user sees.
  virtual std::optional<platform::Bytes> loadIndex() = 0;
  // Replaces the stored index.
  virtual void saveIndex(std::span<const std::uint8_t> bytes) = 0;
  // Keeps index bytes that could not be decoded where the user can recover them, so that the next
  // save does not overwrite them. Returns a sentence for the user. Never throws.
  virtual std::string setAsideUnreadableIndex() = 0;
  // Removes what writes cut off by a crash or a kill left behind: temporary files of the store's
  // own naming, never a sealed secret. The vault calls it once as it starts. Never throws.
  virtual void removeInterruptedWrites() {}
  // The ids of every secret the store holds. A store that cannot enumerate its secrets gives none.
  // Throws WalletError (or a file error) when they cannot be listed.
  virtual std::vector<platform::Uuid> sealedIds() { return {}; }
  // Asks for the wallet password showing `reason` and tries it on the stored device key; the key is
  // wiped at once. Without a readable device key nothing is asked. A store without a device key
  // cannot check.
  virtual OwnerCheck checkOwner(std::string_view reason) {
    (void)reason;
    return OwnerCheck::notEvaluable;
  }
};

}  // namespace brisel::wallet
