/*
 * Keeps sealed secrets, the wallet index and the wrapped device key as files in one private
 * folder. Sealing obtains the device key, encrypts through seed_sealing and writes the result;
 * opening reads that file back, gets the wallet password and decrypts. When user presence is not
 * required, openings share a remembered password guarded by passwordLock_. Listing and start-up
 * cleanup recognise files purely by name, so the names written and the names parsed must change
 * together.
 */
#include "wallet/keys/SecureEnclaveFileStore.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "wallet/keys/DeviceKeyProvision.h"
#include "wallet/keys/SeedSealing.h"
#include "wallet/WalletError.h"

#include <sys/stat.h>

#include <cctype>

namespace brisel::wallet {

namespace {
constexpr unsigned kFileMode = 0600;

// Creates missing parents too, but sets the mode on the last folder only. An existing folder is no
// error and has its mode reset to 0700, so wider permissions given to it in the meantime do not
// last past the next write.
void makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw platform::FileError("Couldn't create " + folder.string() + ": " + ec.message());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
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
    : directory_(std::move(directory)),
      authenticator_(std::move(authenticator)),
      requireUserPresence_(requireUserPresence) {}

Protection SecureEnclaveFileStore::protection() const { return Protection::secureEnclave; }

std::filesystem::path SecureEnclaveFileStore::sealedFile(const platform::Uuid& id) const {
  return directory_ / ("seed-" + id.uuidString() + ".sealed");
}

void SecureEnclaveFileStore::seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) {
  makePrivateFolder(directory_);
  // The first callback supplies the stored wrapped key, or none when readFile finds no file; it
  // lets a FileError through instead of presenting an unreadable key as an absent one. The second
  // stores a wrapped key. The secret is written only after this returns, so a failure here leaves
  // any earlier sealed file untouched.
  const auto deviceKey = provisionDeviceKey(
      [&]() -> std::optional<platform::Bytes> {
        const auto text = platform::readFile(deviceKeyFile());
        if (!text) return std::nullopt;
        return platform::Bytes(text->begin(), text->end());
      },
      [&](const platform::Bytes& wrapped) {
        platform::writeFileAtomically(deviceKeyFile(), std::string(wrapped.begin(), wrapped.end()),
                                      kFileMode);
      },
      *authenticator_);
  platform::writeFileAtomically(sealedFile(id), seed_sealing::seal(deviceKey, secret, id), kFileMode);
}

SecretBytes SecureEnclaveFileStore::open(const platform::Uuid& id, std::string_view reason) {
  std::optional<seed_sealing::Sealed> sealed;
  // An absent file, an unreadable one and one that does not decode all end in the same missing-key
  // sentence. This comes before the password request, so nobody is asked for a password that could
  // open nothing.
  try {
    if (const auto text = platform::readFile(sealedFile(id))) sealed = seed_sealing::decode(*text);
  } catch (const platform::FileError&) {}
  if (!sealed) throw WalletError::vault(std::string(seed_sealing::missingSentence));

  using Status = platform::DeviceAuthenticator::Status;
  // Locked only in the remembering mode, and then held until the function returns, through the
  // prompt as well. Of two simultaneous first openings the second waits, then finds the password
  // the first one stored. The lock also keeps the pointer into rememberedPassword_ valid while it
  // is in use.
  std::unique_lock remembered(passwordLock_, std::defer_lock);
  std::optional<platform::SecretBytes> asked;
  const platform::SecretBytes* password = nullptr;
  if (!requireUserPresence_) {
    remembered.lock();
    if (rememberedPassword_) password = &*rememberedPassword_;
  }
  // Reached with no password either because every opening must ask or because none is remembered
  // yet. Cancelling has its own error, so callers can tell it from a failed unlock.
  if (!password) {
    auto answer = authenticator_->requestPassword(reason);
    if (answer.status == Status::cancelled) throw WalletError::cancelled();
    if (answer.status != Status::success) throw WalletError::vault("Unlock failed: " + answer.message);
    asked = std::move(answer.password);
    password = &*asked;
  }
  try {
    auto secret = seed_sealing::open(*sealed, id, password->span());
    // Remembered only once it has opened a secret, so a mistyped password is not kept. The move
    // must follow the opening, because `password` points into `asked`.
    if (!requireUserPresence_ && asked) rememberedPassword_ = std::move(asked);
    return secret;
  } catch (const WalletError&) {
    // Any WalletError lands here, so a damaged box drops the remembered password too; the cost is
    // one more prompt. A password asked for in this call was not stored yet, so there is nothing
    // to clear.
    if (!requireUserPresence_ && !asked) rememberedPassword_.reset();  // it no longer opens: ask next time
    throw;
  }
}

OwnerCheck SecureEnclaveFileStore::checkOwner(std::string_view reason) {
  std::optional<platform::Bytes> wrapped;
  try {
    // An unreadable key file leaves `wrapped` empty, just as an absent one does.
    if (const auto text = platform::readFile(deviceKeyFile())) wrapped.emplace(text->begin(), text->end());
  } catch (const platform::FileError&) {}
  return wallet::checkOwner(wrapped, *authenticator_, reason);
}

void SecureEnclaveFileStore::remove(const platform::Uuid& id) {
  std::error_code ec;
  // The error_code form reports no error for a file that does not exist, which is what makes
  // removing an unknown id harmless.
  std::filesystem::remove(sealedFile(id), ec);
  if (ec) throw platform::FileError("Couldn't delete " + sealedFile(id).string() + ": " + ec.message());
}

std::optional<platform::Bytes> SecureEnclaveFileStore::loadIndex() {
  std::optional<std::string> text;
  try {
    text = platform::readFile(indexFile());
  } catch (const platform::FileError& e) {
    platform::Log("wallet").error(std::string("Wallet index unreadable: ") + e.what());
    // Only an absent file may come back as none. Returning none here would look like a first run,
    // and the next save would replace the existing list.
    throw WalletError::vault("Your wallet list couldn't be read (" + e.reason() +
                             "). Nothing was changed; open Brisel again to retry.");
  }
  if (!text) return std::nullopt;
  return platform::Bytes(text->begin(), text->end());
}

void SecureEnclaveFileStore::removeInterruptedWrites() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isInterruptedWrite(name)) continue;
    // A separate error code, so that one file that cannot be deleted is logged without ending the
    // loop, which stops on `ec`.
    std::error_code removed;
    std::filesystem::remove(it->path(), removed);
    if (removed) platform::Log("wallet").error("Couldn't remove " + name + ": " + removed.message());
  }
}

std::vector<platform::Uuid> SecureEnclaveFileStore::sealedIds() {
  std::vector<platform::Uuid> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    if (auto id = sealedFileId(it->path().filename().string())) out.push_back(*id);
  }
  // A folder not created yet simply holds no secrets. Any other error, even partway through the
  // listing, throws instead of passing off a partial list as complete.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw platform::FileError("Couldn't list " + directory_.string() + ": " + ec.message(), ec.message());
  }
  return out;
}

std::optional<platform::Uuid> SecureEnclaveFileStore::sealedFileId(std::string_view name) {
  static constexpr std::string_view kPrefix = "seed-", kSuffix = ".sealed";
  // The size test demands at least one character between prefix and suffix: "seed-.sealed" has 12,
  // exactly 5 + 7, and is refused.
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  auto id = platform::Uuid::parse(name);
  // Only the exact name this store writes, so that no other file is ever taken for a sealed key.
  if (!id || id->uuidString() != name) return std::nullopt;
  return id;
}

bool SecureEnclaveFileStore::isInterruptedWrite(std::string_view name) {
  // writeFileAtomically's temporary files: "." + the target's name + "." + six characters.
  static constexpr std::size_t kUnique = 6;
  // The shortest name that can pass has 9 characters: a dot, one character of target, a dot and
  // six more. The size test comes first because the index of the second dot would otherwise wrap
  // below zero.
  if (name.size() < 2 + kUnique + 1 || name[0] != '.' || name[name.size() - kUnique - 1] != '.') return false;
  for (char c : name.substr(name.size() - kUnique)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  // For ".wallets.json.a1B2c3", 20 characters long, the second dot is at index 13 and the target
  // is the 12 characters from index 1, "wallets.json". A new kind of file in this store has to be
  // added to the test below, or its leftovers stay.
  const std::string_view target = name.substr(1, name.size() - kUnique - 2);
  return target == "wallets.json" || target == "device-key.wrapped" || sealedFileId(target).has_value();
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
    // The move failed, so this sentence names no kept file.
    return "Your wallet list couldn't be read; your wallets can be restored from their recovery phrases.";
  }
}

}  // namespace brisel::wallet
