#pragma once

// The default store: each wallet's secret is sealed to this computer's device key (DeviceKey, a
// P-256 key kept only wrapped under the wallet password) and written to its own file,
// "seed-<ID>.sealed", beside the index "wallets.json". The folder is 0700 and every file 0600.
// Opening asks for the wallet password through device-owner authentication every time; without the
// right password nothing opens. Files are replaced atomically (a temporary ".<name>.XXXXXX" renamed
// over the target); temporaries that a kill left behind are removed at the next start.

#include "platform/DeviceAuth.h"
#include "wallet/keys/SealedStore.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace brisel::wallet {

class SecureEnclaveFileStore final : public SealedStore {
 public:
  // "Brisel/Wallet" in the application-support folder, created (0700) if needed. Throws FileError.
  static std::filesystem::path defaultDirectory();

  // With `requireUserPresence` false the password is asked once, the first time a secret opens, and
  // kept in memory for the life of the store (test runs and tools); otherwise every opening asks.
  SecureEnclaveFileStore(std::filesystem::path directory,
                         std::shared_ptr<platform::DeviceAuthenticator> authenticator,
                         bool requireUserPresence = true);

  const std::filesystem::path& directory() const { return directory_; }
  bool requireUserPresence() const { return requireUserPresence_; }

  Protection protection() const override;
  void seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) override;
  SecretBytes open(const platform::Uuid& id, std::string_view reason) override;
  void remove(const platform::Uuid& id) override;
  std::optional<platform::Bytes> loadIndex() override;
  void saveIndex(std::span<const std::uint8_t> bytes) override;
  std::string setAsideUnreadableIndex() override;
  void removeInterruptedWrites() override;
  std::vector<platform::Uuid> sealedIds() override;
  OwnerCheck checkOwner(std::string_view reason) override;

  std::filesystem::path sealedFile(const platform::Uuid& id) const;
  std::filesystem::path indexFile() const { return directory_ / "wallets.json"; }
  std::filesystem::path deviceKeyFile() const { return directory_ / "device-key.wrapped"; }

 private:
  // The id in a sealed file's name ("seed-<ID>.sealed"), none for any other name.
  static std::optional<platform::Uuid> sealedFileId(std::string_view name);
  // Whether `name` is a temporary file of one of this store's own atomic writes.
  static bool isInterruptedWrite(std::string_view name);

  std::filesystem::path directory_;
  std::shared_ptr<platform::DeviceAuthenticator> authenticator_;
  bool requireUserPresence_;
  std::mutex passwordLock_;
  std::optional<platform::SecretBytes> rememberedPassword_;
};

}  // namespace brisel::wallet
