/*
 * Keeps the wallet list and leads every use of a wallet's secret through a sealed store. Secrets
 * are held as entropy, from which the phrase, seed, chain keys and addresses are derived again
 * each time. The records and the set of addresses being added are shared between threads under
 * lock_. Changes to the list are made on a copy and pass through commitLocked(), which saves
 * before it replaces the list in memory. Calls that may ask for a password run without the lock.
 */
#include "wallet/keys/KeyVault.h"

#include "platform/AtomicFile.h"
#include "platform/crypto/Ed25519.h"
#include "platform/Log.h"
#include "platform/PlatformWords.h"
#include "wallet/solana/Base58.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/KeychainStore.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/keys/SeedSealing.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/WalletError.h"
#include "wallet/keys/WalletIndex.h"
#include "platform/Hex.h"

#include <algorithm>

namespace brisel::wallet {

namespace {
const platform::Log& log() {
  static const platform::Log instance("wallet");
  return instance;
}

// Shared by veskAccount() and addVeskAccount(), so an account added later has the same text as one
// derived when the wallet was made.
std::string ed25519PublicHex(std::span<const std::uint8_t> seed) {
  const auto pub = platform::Ed25519::publicKey(seed);
  if (!pub) throw WalletError::invalidKey();
  return platform::hexEncode(*pub);
}
}  // namespace

KeyVault::KeyVault(std::shared_ptr<SealedStore> store) : store_(std::move(store)) {
  store_->removeInterruptedWrites();
  auto loaded = wallet_index::load(store_->loadIndex(), [this] { return store_->setAsideUnreadableIndex(); });
  records_ = std::move(loaded.records);
  indexNotice_ = std::move(loaded.notice);
  try {
    for (const auto& id : store_->sealedIds()) {
      // A sealed key without a record in the list is kept as recoverable instead of being dropped,
      // for instance when the list could not be read.
      if (std::none_of(records_.begin(), records_.end(), [&](const auto& r) { return r.id == id; })) {
        recoverableSeeds_.push_back(id);
      }
    }
  } catch (const std::exception& e) {
    // Only the list of leftovers is missing; the wallets themselves are all there.
    log().error(std::string("Couldn't list the sealed keys: ") + e.what());
  }
}

std::unique_ptr<KeyVault> KeyVault::makeDefault(
    std::string service, std::shared_ptr<platform::DeviceAuthenticator> authenticator) {
  std::shared_ptr<SealedStore> store;
  try {
    store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(),
                                                     authenticator, true);
  } catch (const std::exception& e) {
    const std::string keyring(platform::PlatformWords::keyring);
    log().error("Wallet folder unavailable, using the " + keyring + ": " + e.what());
    // `service` is used only by this fallback; the folder store takes no such name.
    store = std::make_shared<KeychainStore>(std::move(service), authenticator);
  }
  return std::make_unique<KeyVault>(std::move(store));
}

std::vector<WalletRecord> KeyVault::wallets() const {
  std::lock_guard guard(lock_);
  // Returns a copy made under the lock, so the caller can go through it while other threads change
  // the list.
  return records_;
}

SecretBytes KeyVault::deriveKey(std::span<const std::uint8_t> entropy, ChainKind kind) {
  const SecretBytes seed = [&] {
    // The phrase buffer lives only inside this lambda and is gone once the seed is made. The
    // passphrase is empty here and wherever else this class makes a seed; a different one would
    // lead to different keys and addresses for the same phrase.
    const SecretBytes phrase = Mnemonic::phraseUTF8(entropy);
    return Mnemonic::seed(phrase.span(), "");
  }();
  switch (kind) {
    case ChainKind::evm:
      return HD::secp256k1Key(seed.span(), evmPath);
    case ChainKind::solana:
      return HD::ed25519Seed(seed.span(), solanaPath);
    case ChainKind::vesk:
      return HD::ed25519Seed(seed.span(), veskPath);
  }
  // Reached only when `kind` holds a value outside the enumeration.
  throw WalletError::invalidKey();
}

std::pair<std::string, std::string> KeyVault::addresses(std::span<const std::uint8_t> seed) {
  std::string evm;
  {
    // The inner scope ends the secp256k1 key's life before the Solana key is derived. The public
    // key is asked for uncompressed, the form an EVM address is computed from.
    const SecretBytes key = HD::secp256k1Key(seed, evmPath);
    evm = EVMAddress::fromPublicKey(Secp256k1::publicKey(key.span(), false)).checksummed();
  }
  const SecretBytes solanaSeed = HD::ed25519Seed(seed, solanaPath);
  const auto pub = platform::Ed25519::publicKey(solanaSeed.span());
  if (!pub) throw WalletError::invalidKey();
  // The order is EVM first, then Solana; add() relies on it when it fills the record.
  return {evm, Base58::encode(*pub)};
}

std::string KeyVault::veskAccount(std::span<const std::uint8_t> seed) {
  const SecretBytes key = HD::ed25519Seed(seed, veskPath);
  return ed25519PublicHex(key.span());
}

std::pair<std::string, std::string> KeyVault::addresses(std::string_view phrase) {
  const SecretBytes seed = Mnemonic::seed(phrase, "");
  return addresses(seed.span());
}

std::string KeyVault::veskAccount(std::string_view phrase) {
  const SecretBytes seed = Mnemonic::seed(phrase, "");
  return veskAccount(seed.span());
}

WalletRecord KeyVault::add(std::span<const std::uint8_t> entropy, const std::string& name, bool backedUp) {
  const SecretBytes seed = [&] {
    const SecretBytes phrase = Mnemonic::phraseUTF8(entropy);
    return Mnemonic::seed(phrase.span(), "");
  }();
  const auto derived = addresses(seed.span());
  const std::string& evm = derived.first;
  const std::string& solana = derived.second;

  // The duplicate check and the reservation of the address are one step, so that two additions of
  // the same phrase at the same moment cannot both pass.
  {
    std::lock_guard guard(lock_);
    // The same phrase gives the same EVM address, so this address stands for the phrase in both
    // the list and the set of pending additions.
    const auto same =
        std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.evmAddress == evm; });
    if (same != records_.end()) {
      throw WalletError::vault("This wallet is already here as \u201C" + same->name + "\u201D.");
    }
    // The reservation is released only by the guard object below, which does not exist yet when
    // this throws, so a refused second addition leaves the first one's reservation in place.
    if (!adding_.insert(evm).second) throw WalletError::vault("This wallet is already being added.");
  }
  struct Release {
    KeyVault& vault;
    const std::string& evm;
    // Runs on every way out of add(), by return or exception, and takes the lock itself. It must
    // therefore be destroyed while this thread does not hold the lock.
    ~Release() {
      std::lock_guard guard(vault.lock_);
      vault.adding_.erase(evm);
    }
  } release{*this, evm};

  WalletRecord record;
  record.id = platform::Uuid::random();
  record.name = name;
  record.created = platform::Date::now();
  record.protection = store_->protection();
  // Every 4 bytes of entropy make 3 words: 16 bytes give 12 words and 32 bytes give 24.
  record.wordCount = static_cast<int>(entropy.size() * 3 / 4);
  record.evmAddress = evm;
  record.solanaAddress = solana;
  record.backedUp = backedUp;
  record.veskAccount = veskAccount(seed.span());

  try {
    // The key is sealed before the record is saved, so the list never names a wallet whose key was
    // not stored.
    store_->seal(entropy, record.id);  // may ask the person to choose the wallet password: no lock held
  } catch (const platform::FileError& e) {
    throw WalletError::vault("Couldn't save this wallet's key (" + e.reason() +
                             "). The wallet wasn't added.");
  }

  // Declared after `release`, so it is destroyed first and the lock is free again when the
  // reservation is erased. Swapping the two would make this thread lock twice. The reservation
  // also lasts until the record is in the list, leaving no gap for a duplicate.
  std::lock_guard guard(lock_);
  auto next = records_;
  next.push_back(record);
  try {
    commitLocked(std::move(next));
  } catch (...) {
    // Nothing of a wallet that was not added stays behind: its sealed key would otherwise be listed as
    // one to recover at the next start, although its phrase was never shown.
    try {
      store_->remove(record.id);
    } catch (const std::exception& e) {
      // Only logged, so that the caller gets the error that stopped the addition and not the one
      // from cleaning up.
      log().error(std::string("Couldn't remove the key of a wallet that wasn't added: ") + e.what());
    }
    throw;
  }
  log().info("Added wallet " + record.id.uuidString() + " (" + std::to_string(record.wordCount) + " words, " +
             std::string(rawValue(record.protection)) + ")");
  return record;
}

void KeyVault::commitLocked(std::vector<WalletRecord> records) {
  try {
    // The caller must hold lock_. Saving comes first: if it throws, records_ still holds the old
    // list.
    store_->saveIndex(wallet_index::encode(records));
  } catch (const platform::FileError& e) {
    throw WalletError::vault("Couldn't save your wallet list (" + e.reason() + "). Nothing was changed.");
  }
  records_ = std::move(records);
}

WalletRecord KeyVault::create(const std::string& name, int words) {
  const SecretBytes entropy = Mnemonic::randomEntropy(words);
  // A wallet made here starts as not backed up, while importPhrase() passes true because the
  // person already has the phrase.
  return add(entropy.span(), name, false);
}

KeyVault::CreatedWallet KeyVault::createWithPhrase(const std::string& name, int words) {
  const SecretBytes entropy = Mnemonic::randomEntropy(words);
  auto record = add(entropy.span(), name, false);
  // The phrase comes from the entropy still in memory, so showing it needs no second opening of
  // the store and no password prompt for one.
  return {std::move(record), Mnemonic::phraseUTF8(entropy.span())};
}

WalletRecord KeyVault::importPhrase(std::string_view phrase, const std::string& name) {
  const SecretBytes entropy = Mnemonic::entropy(phrase);
  return add(entropy.span(), name, true);
}

SecretBytes KeyVault::exportPhrase(const platform::Uuid& id, std::string_view reason) {
  const SecretBytes entropy = store_->open(id, reason);
  log().notice("Opened wallet " + id.uuidString() + " to show its recovery phrase");
  return Mnemonic::phraseUTF8(entropy.span());
}

void KeyVault::deleteWallet(const platform::Uuid& id) {
  // The secret goes first. If the store throws, the record stays and the wallet is still listed.
  store_->remove(id);
  std::lock_guard guard(lock_);
  auto next = records_;
  std::erase_if(next, [&](const auto& r) { return r.id == id; });
  commitLocked(std::move(next));
  log().info("Deleted wallet " + id.uuidString());
}

void KeyVault::removeWallet(const platform::Uuid& id, std::string_view reason) {
  try {
    const SecretBytes entropy = store_->open(id, reason);  // proves the password; nothing leaves
  } catch (const WalletError& e) {
    // A secret that is gone, or sealed to a device key that was reset, can never be opened again:
    // removing it loses nothing, but still only for the owner.
    const bool lost = e.kind() == WalletError::Kind::vault && (e.payload() == seed_sealing::missingSentence ||
                                                               e.payload() == seed_sealing::unusableSentence);
    // Any other failure to open ends the removal here, with the key and the record both untouched.
    if (!lost) throw;
    switch (store_->checkOwner(reason)) {
      case OwnerCheck::passed:
      case OwnerCheck::notEvaluable:
        break;
      case OwnerCheck::cancelled:
        throw WalletError::cancelled();
      case OwnerCheck::refused:
        throw WalletError::vault(std::string(seed_sealing::wrongPasswordSentence));
    }
  }
  deleteWallet(id);
}

void KeyVault::rename(const platform::Uuid& id, const std::string& name) {
  std::lock_guard guard(lock_);
  auto next = records_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const auto& r) { return r.id == id; });
  // An unknown id is no error: nothing is changed or saved.
  if (it == next.end()) return;
  it->name = name;
  commitLocked(std::move(next));
}

void KeyVault::markBackedUp(const platform::Uuid& id) {
  std::lock_guard guard(lock_);
  auto next = records_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const auto& r) { return r.id == id; });
  if (it == next.end()) return;
  it->backedUp = true;
  commitLocked(std::move(next));
}

std::string KeyVault::addVeskAccount(const platform::Uuid& id) {
  // The key is opened before the lock is taken, and only the public account text leaves the
  // callback.
  const std::string account =
      withKey(id, ChainKind::vesk, "Add a VESK account to this wallet",
              [](std::span<const std::uint8_t> key) { return ed25519PublicHex(key); });
  std::lock_guard guard(lock_);
  auto next = records_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const auto& r) { return r.id == id; });
  // The wallet may have been deleted while its key was open. Then nothing is saved, but the
  // account is still returned.
  if (it != next.end()) {
    it->veskAccount = account;
    commitLocked(std::move(next));
  }
  return account;
}

}  // namespace brisel::wallet
