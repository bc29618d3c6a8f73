#include "wallet/keys/KeyVault.h"

#include "platform/crypto/Ed25519.h"
#include "platform/Log.h"
#include "platform/PlatformWords.h"
#include "wallet/solana/Base58.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/KeychainStore.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/WalletError.h"
#include "wallet/keys/WalletIndex.h"

#include <algorithm>

namespace brisel::wallet {

namespace {
// Wipes a secret byte array when the scope ends, on every path.
struct Wiped {
  Bytes bytes;
  explicit Wiped(Bytes b) : bytes(std::move(b)) {}
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() { wipe(bytes); }
};

const platform::Log& log() {
  static const platform::Log instance("wallet");
  return instance;
}

std::string utf8Text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ed25519PublicHex(std::span<const std::uint8_t> seed) {
  const auto pub = platform::Ed25519::publicKey(seed);
  if (!pub) throw WalletError::invalidKey();
  return hex(*pub);
}
}  // namespace

KeyVault::KeyVault(std::shared_ptr<SealedStore> store) : store_(std::move(store)) {
  auto loaded = WalletIndex::load(store_->loadIndex(), [this] { return store_->setAsideUnreadableIndex(); });
  records_ = std::move(loaded.records);
  indexNotice_ = std::move(loaded.notice);
}

std::unique_ptr<KeyVault> KeyVault::makeDefault(std::string service,
                                                std::shared_ptr<platform::DeviceAuthenticator> authenticator) {
  std::shared_ptr<SealedStore> store;
  try {
    store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), authenticator, true);
  } catch (const std::exception& e) {
    const std::string keyring(platform::PlatformWords::keyring);
    log().error("Wallet folder unavailable, using the " + keyring + ": " + e.what());
    store = std::make_shared<KeychainStore>(std::move(service), authenticator);
  }
  return std::make_unique<KeyVault>(std::move(store));
}

std::vector<WalletRecord> KeyVault::wallets() const {
  std::lock_guard guard(lock_);
  return records_;
}

Bytes KeyVault::deriveKey(std::span<const std::uint8_t> entropy, ChainKind kind) {
  Wiped phrase(Mnemonic::phraseUTF8(entropy));
  Wiped seed(Mnemonic::seed(std::span<const std::uint8_t>(phrase.bytes), ""));
  wipe(phrase.bytes);
  switch (kind) {
    case ChainKind::evm: return HD::secp256k1Key(seed.bytes, evmPath);
    case ChainKind::solana: return HD::ed25519Seed(seed.bytes, solanaPath);
    case ChainKind::vesk: return HD::ed25519Seed(seed.bytes, veskPath);
  }
  throw WalletError::invalidKey();
}

std::pair<std::string, std::string> KeyVault::addresses(std::span<const std::uint8_t> seed) {
  std::string evm;
  {
    Wiped key(HD::secp256k1Key(seed, evmPath));
    evm = EVMAddress::fromPublicKey(Secp256k1::publicKey(key.bytes, false)).checksummed();
  }
  Wiped solanaSeed(HD::ed25519Seed(seed, solanaPath));
  const auto pub = platform::Ed25519::publicKey(solanaSeed.bytes);
  if (!pub) throw WalletError::invalidKey();
  return {evm, Base58::encode(*pub)};
}

std::string KeyVault::veskAccount(std::span<const std::uint8_t> seed) {
  Wiped key(HD::ed25519Seed(seed, veskPath));
  return ed25519PublicHex(key.bytes);
}

std::pair<std::string, std::string> KeyVault::addresses(std::string_view phrase) {
  Wiped seed(Mnemonic::seed(phrase, ""));
  return addresses(std::span<const std::uint8_t>(seed.bytes));
}

std::string KeyVault::veskAccount(std::string_view phrase) {
  Wiped seed(Mnemonic::seed(phrase, ""));
  return veskAccount(std::span<const std::uint8_t>(seed.bytes));
}

WalletRecord KeyVault::add(std::span<const std::uint8_t> entropy, const std::string& name, bool backedUp) {
  Wiped seed([&] {
    Wiped phrase(Mnemonic::phraseUTF8(entropy));
    return Mnemonic::seed(std::span<const std::uint8_t>(phrase.bytes), "");
  }());
  const auto derived = addresses(std::span<const std::uint8_t>(seed.bytes));
  const std::string& evm = derived.first;
  const std::string& solana = derived.second;

  // The duplicate check and the reservation of the address are one step, so that two additions of
  // the same phrase at the same moment cannot both pass.
  {
    std::lock_guard guard(lock_);
    const auto same = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.evmAddress == evm; });
    if (same != records_.end()) {
      throw WalletError::vault("This wallet is already here as \u201C" + same->name + "\u201D.");
    }
    if (!adding_.insert(evm).second) throw WalletError::vault("This wallet is already being added.");
  }
  struct Release {
    KeyVault& vault;
    const std::string& evm;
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
  record.wordCount = static_cast<int>(entropy.size() * 3 / 4);
  record.evmAddress = evm;
  record.solanaAddress = solana;
  record.backedUp = backedUp;
  record.veskAccount = veskAccount(std::span<const std::uint8_t>(seed.bytes));

  store_->seal(entropy, record.id);  // may ask the person to choose the wallet password: no lock held

  std::lock_guard guard(lock_);
  records_.push_back(record);
  saveIndexLocked();
  log().info("Added wallet " + record.id.uuidString() + " (" + std::to_string(record.wordCount) + " words, " +
             std::string(rawValue(record.protection)) + ")");
  return record;
}

void KeyVault::saveIndexLocked() { store_->saveIndex(WalletIndex::encode(records_)); }

WalletRecord KeyVault::create(const std::string& name, int words) {
  Wiped entropy(Mnemonic::randomEntropy(words));
  return add(entropy.bytes, name, false);
}

KeyVault::CreatedWallet KeyVault::createWithPhrase(const std::string& name, int words) {
  Wiped entropy(Mnemonic::randomEntropy(words));
  auto record = add(entropy.bytes, name, false);
  Wiped phrase(Mnemonic::phraseUTF8(entropy.bytes));
  return {std::move(record), utf8Text(phrase.bytes)};
}

WalletRecord KeyVault::importPhrase(std::string_view phrase, const std::string& name) {
  Wiped entropy(Mnemonic::entropy(phrase));
  return add(entropy.bytes, name, true);
}

std::string KeyVault::exportPhrase(const platform::Uuid& id, std::string_view reason) {
  const SecretBytes secret = store_->open(id, reason);
  log().notice("Opened wallet " + id.uuidString() + " to show its recovery phrase");
  return secret.withBytes([](const Bytes& entropy) {
    Wiped phrase(Mnemonic::phraseUTF8(entropy));
    return utf8Text(phrase.bytes);
  });
}

void KeyVault::deleteWallet(const platform::Uuid& id) {
  store_->remove(id);
  std::lock_guard guard(lock_);
  std::erase_if(records_, [&](const auto& r) { return r.id == id; });
  saveIndexLocked();
  log().info("Deleted wallet " + id.uuidString());
}

void KeyVault::rename(const platform::Uuid& id, const std::string& name) {
  std::lock_guard guard(lock_);
  const auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.id == id; });
  if (it == records_.end()) return;
  it->name = name;
  saveIndexLocked();
}

void KeyVault::markBackedUp(const platform::Uuid& id) {
  std::lock_guard guard(lock_);
  const auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.id == id; });
  if (it == records_.end()) return;
  it->backedUp = true;
  saveIndexLocked();
}

std::string KeyVault::addVeskAccount(const platform::Uuid& id) {
  const std::string account = withKey(id, ChainKind::vesk, "Add a VESK account to this wallet",
                                      [](std::span<const std::uint8_t> key) { return ed25519PublicHex(key); });
  std::lock_guard guard(lock_);
  const auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.id == id; });
  if (it != records_.end()) {
    it->veskAccount = account;
    saveIndexLocked();
  }
  return account;
}

}  // namespace brisel::wallet
