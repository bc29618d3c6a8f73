#include "wallet/keys/SecureEnclaveFileStore.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "wallet/keys/DeviceKeyProvision.h"
#include "wallet/keys/SeedSealing.h"
#include "wallet/WalletError.h"

#include <sys/stat.h>

namespace brisel::wallet {

namespace {
constexpr unsigned kFileMode = 0600;

void makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw platform::FileError("Couldn't create " + folder.string() + ": " + ec.message());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  if (ec) throw platform::FileError("Couldn't protect " + folder.string() + ": " + ec.message());
}
}  // namespace

std::filesystem::path SecureEnclaveFileStore::defaultDirectory() {
  const auto folder = platform::paths::applicationSupport() / "Wallet";
  makePrivateFolder(folder);
  return folder;
}

SecureEnclaveFileStore::SecureEnclaveFileStore(std::filesystem::path directory,
                                               std::shared_ptr<platform::DeviceAuthenticator> authenticator,
                                               bool requireUserPresence)
    : directory_(std::move(directory)), authenticator_(std::move(authenticator)), requireUserPresence_(requireUserPresence) {}

Protection SecureEnclaveFileStore::protection() const { return Protection::secureEnclave; }

std::filesystem::path SecureEnclaveFileStore::sealedFile(const platform::Uuid& id) const {
  return directory_ / ("seed-" + id.uuidString() + ".sealed");
}

void SecureEnclaveFileStore::seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) {
  makePrivateFolder(directory_);
  const auto deviceKey = provisionDeviceKey(
      [&]() -> std::optional<platform::Bytes> {
        const auto text = platform::readFile(deviceKeyFile());
        if (!text) return std::nullopt;
        return platform::Bytes(text->begin(), text->end());
      },
      [&](const platform::Bytes& wrapped) {
        platform::writeFileAtomically(deviceKeyFile(), std::string(wrapped.begin(), wrapped.end()), kFileMode);
      },
      *authenticator_);
  platform::writeFileAtomically(sealedFile(id), seedSealing::seal(deviceKey, secret, id), kFileMode);
}

SecretBytes SecureEnclaveFileStore::open(const platform::Uuid& id, std::string_view reason) {
  std::optional<seedSealing::Sealed> sealed;
  try {
    if (const auto text = platform::readFile(sealedFile(id))) sealed = seedSealing::decode(*text);
  } catch (const platform::FileError&) {
  }
  if (!sealed) throw WalletError::vault(std::string(seedSealing::missingSentence));

  using Status = platform::DeviceAuthenticator::Status;
  std::unique_lock remembered(passwordLock_, std::defer_lock);
  std::optional<platform::SecretBytes> asked;
  const platform::SecretBytes* password = nullptr;
  if (!requireUserPresence_) {
    remembered.lock();
    if (rememberedPassword_) password = &*rememberedPassword_;
  }
  if (!password) {
    auto answer = authenticator_->requestPassword(reason);
    if (answer.status == Status::cancelled) throw WalletError::cancelled();
    if (answer.status != Status::success) throw WalletError::vault("Unlock failed: " + answer.message);
    asked = std::move(answer.password);
    password = &*asked;
  }
  try {
    auto secret = seedSealing::open(*sealed, id, password->span());
    if (!requireUserPresence_ && asked) rememberedPassword_ = std::move(asked);
    return secret;
  } catch (const WalletError&) {
    if (!requireUserPresence_ && !asked) rememberedPassword_.reset();  // it no longer opens: ask next time
    throw;
  }
}

void SecureEnclaveFileStore::remove(const platform::Uuid& id) {
  std::error_code ec;
  std::filesystem::remove(sealedFile(id), ec);
  if (ec) throw platform::FileError("Couldn't delete " + sealedFile(id).string() + ": " + ec.message());
}

std::optional<platform::Bytes> SecureEnclaveFileStore::loadIndex() {
  try {
    const auto text = platform::readFile(indexFile());
    if (!text) return std::nullopt;
    return platform::Bytes(text->begin(), text->end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void SecureEnclaveFileStore::saveIndex(std::span<const std::uint8_t> bytes) {
  makePrivateFolder(directory_);
  platform::writeFileAtomically(indexFile(), std::string(bytes.begin(), bytes.end()), kFileMode);
}

std::string SecureEnclaveFileStore::setAsideUnreadableIndex() {
  try {
    const auto aside = platform::moveAsideCorrupt(indexFile());
    return "Your wallet list couldn't be read. It was kept as " + aside.filename().string() +
           "; your wallets can be restored from their recovery phrases.";
  } catch (const std::exception&) {
    return "Your wallet list couldn't be read; your wallets can be restored from their recovery phrases.";
  }
}

}  // namespace brisel::wallet
