#pragma once

// The vault: the only place where a sealed secret becomes a seed or a private key. It keeps the
// wallet index in memory and one sealed store for its life. A recovery phrase crosses its boundary
// only when the user imports one or is shown one. Every money move ends in withKey, which opens a
// wallet's secret after device-owner authentication, derives one chain family's key, lends it to a
// signing body for the length of one call and wipes it.
//
// One lock guards the list of records; every change is saved while it is held. It is never held
// while the person is asked to authenticate or to choose the wallet password.

#include "platform/DeviceAuth.h"
#include "wallet/Bytes.h"
#include "wallet/Chain.h"
#include "wallet/keys/SealedStore.h"
#include "wallet/keys/WalletRecord.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

class KeyVault {
 public:
  static constexpr std::string_view evmPath = "m/44'/60'/0'/0/0";
  static constexpr std::string_view solanaPath = "m/44'/501'/0'/0'";
  static constexpr std::string_view veskPath = "m/44'/397'/0'";

  // Clears what interrupted writes left in the store, then reads the index. Index bytes that cannot
  // be decoded are set aside by the store (never overwritten by the next save) and `indexNotice`
  // tells the user; the list starts empty. An index that exists but cannot be read at all (an I/O
  // error, too many open files) is not a first run: the constructor throws the store's WalletError
  // and nothing is ever saved over the index.
  explicit KeyVault(std::shared_ptr<SealedStore> store);

  // A vault on the sealed-file store in the wallet folder, or, when that folder cannot be made, on
  // the keychain store under `service`. Both ask `authenticator` for the wallet password. Throws
  // WalletError only when the wallet list exists but cannot be read.
  static std::unique_ptr<KeyVault> makeDefault(std::string service,
                                               std::shared_ptr<platform::DeviceAuthenticator> authenticator);

  Protection protection() const { return store_->protection(); }
  std::vector<WalletRecord> wallets() const;
  const std::optional<std::string>& indexNotice() const { return indexNotice_; }
  // Sealed secrets in the store that no wallet in the list owns, found at start: an addition cut off
  // between sealing the secret and saving the list (a crash, a kill) leaves one. They are kept, never
  // deleted by the vault.
  const std::vector<platform::Uuid>& recoverableSeeds() const { return recoverableSeeds_; }

  WalletRecord create(const std::string& name, int words);
  struct CreatedWallet {
    WalletRecord record;
    SecretBytes phrase;  // UTF-8, for the backup screen
  };
  CreatedWallet createWithPhrase(const std::string& name, int words);
  WalletRecord importPhrase(std::string_view phrase, const std::string& name);
  // The wallet's phrase as UTF-8 (asking with `reason`).
  SecretBytes exportPhrase(const platform::Uuid& id, std::string_view reason);
  // Removes the sealed secret first, then the record.
  void deleteWallet(const platform::Uuid& id);
  // The removal the person asks for: the wallet's secret is opened with the wallet password (asking
  // with `reason`) and wiped at once, and only then deleted, so a cancel or a wrong password deletes
  // nothing. A wallet whose secret is gone or can no longer be unsealed is removed once the owner
  // check passes (or cannot be made: there is no device key left to ask with).
  void removeWallet(const platform::Uuid& id, std::string_view reason);
  void rename(const platform::Uuid& id, const std::string& name);
  void markBackedUp(const platform::Uuid& id);

  // Whether the person at the computer knows the wallet password (asked with `reason`): it must
  // unwrap the device key the secrets are sealed to. Blocks while they answer.
  OwnerCheck checkOwner(std::string_view reason) { return store_->checkOwner(reason); }

  // Opens the wallet's secret (asking with `reason`), derives the 32-byte key of `kind` (a secp256k1
  // key for EVM, an ed25519 seed for Solana and VESK) and calls `body(std::span<const uint8_t>)` with
  // it. The key and every intermediate secret are wiped when the body returns or throws; the body
  // must copy out only what it produces (a signature), never the key.
  template <class F>
  auto withKey(const platform::Uuid& id, ChainKind kind, std::string_view reason, F&& body) {
    SecretBytes key = [&] {
      const SecretBytes entropy = store_->open(id, reason);
      return deriveKey(entropy.span(), kind);
    }();
    return lend(key.span(), std::forward<F>(body));
  }

  // Calls `body` with `key` and wipes `key` afterwards, also when the body throws.
  template <class F>
  static auto lend(std::span<std::uint8_t> key, F&& body) {
    struct WipeOnExit {
      std::span<std::uint8_t> key;
      ~WipeOnExit() { wipe(key); }
    } guard{key};
    return std::forward<F>(body)(std::span<const std::uint8_t>(key));
  }

  // The EVM and Solana addresses of a phrase (not checked against the word list); nothing is stored.
  static std::pair<std::string, std::string> addresses(std::string_view phrase);
  // The VESK implicit account of a phrase; nothing is stored.
  static std::string veskAccount(std::string_view phrase);
  // Derives the wallet's VESK account (asking for the password) and stores it on its record.
  std::string addVeskAccount(const platform::Uuid& id);

 private:
  WalletRecord add(std::span<const std::uint8_t> entropy, const std::string& name, bool backedUp);
  // Saves `records` as the index and only then makes them the list, so that a change whose save
  // failed is not in memory either (a later save would otherwise write it after all).
  void commitLocked(std::vector<WalletRecord> records);
  static SecretBytes deriveKey(std::span<const std::uint8_t> entropy, ChainKind kind);
  static std::pair<std::string, std::string> addresses(std::span<const std::uint8_t> seed);
  static std::string veskAccount(std::span<const std::uint8_t> seed);

  std::shared_ptr<SealedStore> store_;
  mutable std::mutex lock_;
  std::vector<WalletRecord> records_;
  // EVM addresses of wallets being added right now: a second add of the same phrase is refused even
  // before the first one reaches the list.
  std::set<std::string> adding_;
  std::optional<std::string> indexNotice_;
  std::vector<platform::Uuid> recoverableSeeds_;
};

}  // namespace brisel::wallet
