// The vault and its sealed stores against a temporary data folder and the real keyring: wallets are
// created, imported, opened only with the wallet password, exported, backed up, renamed and deleted,
// and no secret byte is ever at rest in the clear.
#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "support/ScriptedAuthenticator.h"
#include "support/SecretCopies.h"
#include "platform/Paths.h"
#include "platform/SecretStore.h"
#include "support/TempHome.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/KeychainStore.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/keys/SeedSealing.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/Secp256k1.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace brisel::wallet {
namespace {

using platform::Uuid;

// The exact text matters: one case answers with the same words plus a trailing space and must be
// refused, so a typed password counts with its spaces.
constexpr const char* kPassword = "correct horse";
// The lifecycle test pins the EVM address of this phrase. A vault refuses a phrase it already
// holds, so one vault can take it only once.
const std::string kPhrase12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
// Shares its first eleven words with the shorter phrase yet is a different wallet, so one vault
// can hold both.
const std::string kPhrase24 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art";

// Turns an outcome into text so that one equality check covers success and failure alike. Only
// WalletError is caught; another exception type escapes and fails the test. An EXPECT inside f
// still reports by itself, because it records a failure without throwing.
std::string walletMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const WalletError& e) {
    return e.description();
  }
  return "(no error)";
}

// The needle is wrapped with its explicit length, so zero bytes inside a secret are compared like
// others instead of ending the search. An empty needle would count as found.
bool contains(std::string_view haystack, std::span<const std::uint8_t> needle) {
  return std::string_view(haystack).find(std::string_view(reinterpret_cast<const char*>(needle.data()),
                                                          needle.size())) != std::string_view::npos;
}

// GoogleTest builds a new fixture for each test, so no device key carries over from one test to
// the next and the first seal in each test is again the one that chooses the password.
class WalletFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Argon2id at a test-sized cost; the stored cost travels with each key, so this changes nothing else.
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    // Asked for here, not in an initialiser, because the temporary home is a member and is fully
    // constructed before SetUp runs.
    folder = SecureEnclaveFileStore::defaultDirectory();
  }
  // Each call builds a separate store over the same folder and the same authenticator. Files
  // written through one are visible through another, and their prompts add up in one list. With
  // presence on, each opening asks for the password; with it off, one answer serves later openings
  // of that store.
  std::shared_ptr<SecureEnclaveFileStore> fileStore(bool presence = true) {
    return std::make_shared<SecureEnclaveFileStore>(folder, auth, presence);
  }
  // Every byte at rest in the wallet folder, file by file.
  std::vector<std::pair<std::string, std::string>> filesAtRest() const {
    // A file that can't be read is listed with empty contents. The directory iterator throws if
    // the folder does not exist, so an empty result means an existing folder with nothing in it.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      out.emplace_back(e.path().filename().string(), platform::readFile(e.path()).value_or(""));
    }
    return out;
  }

  test::TempHome home;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::filesystem::path folder;
};

TEST_F(WalletFolder, SealedFilesOpenOnlyWithTheWalletPassword) {
  auto store = fileStore();
  const Uuid id = Uuid::random();
  const platform::Bytes secret(16, 0xA5);
  auth->willAnswer(kPassword);  // the first seal on this computer chooses the password
  store->seal(secret, id);
  EXPECT_EQ(auth->prompts().size(), 1u);

  struct Case {
    const char* name;
    std::function<void()> script;
    std::string expected;
  };
  // Each script queues exactly one reply, used up by the single open that follows. The expected
  // texts also fix how failures read: a cancel has its own sentence, while a failed dialog has its
  // reason appended after "Unlock failed: ".
  const Case cases[] = {
      {"right password", [&] { auth->willAnswer(kPassword); }, "(no error)"},
      {"wrong password", [&] { auth->willAnswer("correct horse "); },
       std::string(seed_sealing::wrongPasswordSentence)},
      {"cancelled", [&] { auth->willCancel(); }, "Cancelled."},
      {"failed", [&] { auth->willFail("Too many attempts."); }, "Unlock failed: Too many attempts."},
  };
  for (const auto& c : cases) {
    c.script();
    // When open throws, the comparison with the secret is skipped and only the message decides. On
    // success both checks apply.
    std::string message = walletMessage([&] {
      const auto opened = store->open(id, "Send 25 USDC");
      EXPECT_EQ(support::bytesOf(opened), secret);
    });
    EXPECT_EQ(message, c.expected) << c.name;
  }
  // Every opening asked again, with the caller's reason.
  const auto prompts = auth->prompts();
  // One prompt for the seal plus one for each of the four cases makes five. ASSERT stops the test
  // here if the count is off, so that the index below stays in range.
  ASSERT_EQ(prompts.size(), 5u);
  EXPECT_EQ(prompts[1], "Send 25 USDC");
}

TEST_F(WalletFolder, TamperedRenamedOrMissingFilesFailWithTheirSentences) {
  auto store = fileStore();
  const Uuid id = Uuid::random(), other = Uuid::random();
  auth->willAnswer(kPassword);
  store->seal(platform::Bytes(32, 7), id);
  const std::string original = *platform::readFile(store->sealedFile(id));
  // The decoded parts are kept as the good copy. Later steps rewrite the file from them, changing
  // one part at a time.
  const auto sealed = *seed_sealing::decode(original);

  // Rewrites the whole file and keeps the original enclaveKey, so only the box, version or
  // ephemeral key passed in can differ from the real sealing. Because nothing from the previous
  // write survives, a damaged file does not affect the next step.
  const auto writeWith = [&](const platform::Bytes& box, std::int64_t version,
                             const platform::Bytes& ephemeral) {
    nlohmann::ordered_json j{{"version", version},
                             {"enclaveKey", platform::base64Encode(sealed.enclaveKey)},
                             {"ephemeralPublicKey", platform::base64Encode(ephemeral)},
                             {"box", platform::base64Encode(box)}};
    platform::writeFileAtomically(store->sealedFile(id), j.dump());
  };
  const std::string unusable(seed_sealing::unusableSentence);
  // The XOR flips one bit at the start, at two offsets inside, or in the last byte. Each round
  // starts from a fresh copy of the good box, so exactly one bit is wrong, and the right password
  // still must not open it.
  for (std::size_t at : {std::size_t{0}, std::size_t{12}, std::size_t{30}, sealed.box.size() - 1}) {
    platform::Bytes box = sealed.box;
    box[at] ^= 0x01;
    writeWith(box, 1, sealed.ephemeralPublicKey);
    auth->willAnswer(kPassword);
    EXPECT_EQ(walletMessage([&] { store->open(id, "r"); }), unusable) << "box byte " << at;
  }
  // Another sealing's ephemeral key agrees a different secret.
  writeWith(sealed.box, 1, platform::P256AgreementKey::generate().publicKey());
  auth->willAnswer(kPassword);
  EXPECT_EQ(walletMessage([&] { store->open(id, "r"); }), unusable);

  // A version other than 1 with valid fields still opens.
  writeWith(sealed.box, 2, sealed.ephemeralPublicKey);
  auth->willAnswer(kPassword);
  EXPECT_EQ(walletMessage([&] { store->open(id, "r"); }), "(no error)");

  // The id is bound into the sealing: a file renamed to another wallet does not open.
  std::filesystem::rename(store->sealedFile(id), store->sealedFile(other));
  auth->willAnswer(kPassword);
  EXPECT_EQ(walletMessage([&] { store->open(other, "r"); }), unusable);

  const std::string missing(seed_sealing::missingSentence);
  EXPECT_EQ(walletMessage([&] { store->open(id, "r"); }), missing);
  // Well-formed JSON without the sealed fields is reported like an absent file, not as an unusable
  // one.
  platform::writeFileAtomically(store->sealedFile(id), "{\"version\":1}");
  EXPECT_EQ(walletMessage([&] { store->open(id, "r"); }), missing);
  // Neither a missing nor an unreadable file asked for the password.
  EXPECT_EQ(auth->prompts().size(), 8u);
}

TEST_F(WalletFolder, ResealingReplacesRemovingIsQuietAndModesArePrivate) {
  auto store = fileStore();
  const Uuid id = Uuid::random();
  auth->willAnswer(kPassword);
  store->seal(platform::Bytes(16, 1), id);
  store->seal(platform::Bytes(16, 2), id);  // the device key exists now: no second password choice
  EXPECT_EQ(auth->prompts().size(), 1u);
  auth->willAnswer(kPassword);
  EXPECT_EQ(support::bytesOf(store->open(id, "r")), Bytes(16, 2));

  // Writes the index as well, so the mode check covers it beside the sealed secret and whatever
  // else the store keeps in the folder.
  store->saveIndex(platform::asBytes("[]"));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the owner may list and enter the
  // folder, and group and others get nothing.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const auto& [name, bytes] : filesAtRest()) {
    ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  store->remove(id);
  EXPECT_FALSE(std::filesystem::exists(store->sealedFile(id)));
  // Removing an id that has no file is not an error, so a caller may repeat a removal.
  EXPECT_NO_THROW(store->remove(id));
}

TEST_F(WalletFolder, ChoosingThePasswordCanBeCalledOff) {
  auto store = fileStore();
  auth->willCancel();
  EXPECT_EQ(walletMessage([&] { store->seal(platform::Bytes(16, 1), Uuid::random()); }), "Cancelled.");
  // The cancelled attempt left no device key, so this seal must ask for a new password again.
  // Unlike a failed opening, the message does not carry the dialog's own reason.
  auth->willFail("no dialog");
  EXPECT_EQ(walletMessage([&] { store->seal(platform::Bytes(16, 1), Uuid::random()); }),
            "Couldn't set up key protection.");
  // Neither a key nor a sealed file may remain after a password was never chosen; otherwise a
  // later seal could find half a setup.
  EXPECT_TRUE(filesAtRest().empty());
}

TEST_F(WalletFolder, WithoutPresenceThePasswordIsAskedOnce) {
  auto store = fileStore(false);
  const Uuid id = Uuid::random();
  auth->willAnswer(kPassword);
  store->seal(platform::Bytes(16, 3), id);
  auth->willAnswer(kPassword);
  // One queued answer has to serve all three openings. The total is two prompts: one to choose the
  // password at the seal and one at the first open, so choosing it does not by itself unlock the
  // store.
  for (int i = 0; i < 3; ++i) store->open(id, "r");
  EXPECT_EQ(auth->prompts().size(), 2u);
}

TEST_F(WalletFolder, VaultLifecycle) {
  auto vault = std::make_unique<KeyVault>(fileStore());
  EXPECT_EQ(vault->protection(), Protection::secureEnclave);
  // This single answer covers the create and both imports below. Sealing further wallets needs no
  // password once the device key exists.
  auth->willAnswer(kPassword);  // chosen with the first wallet
  const auto created = vault->create("Everyday", 12);
  EXPECT_EQ(created.wordCount, 12);
  EXPECT_FALSE(created.backedUp);
  // Guards the dereference on the next line, because the account is optional in the record.
  ASSERT_TRUE(created.veskAccount);
  EXPECT_EQ(created.veskAccount->size(), 64u);

  const auto imported = vault->importPhrase(kPhrase12, "Imported");
  EXPECT_TRUE(imported.backedUp);
  EXPECT_EQ(imported.evmAddress, "0x9858EfFD232B4033E47d90003D41EC34EcaEda94");
  // Derived straight from the phrase, without a vault. The record must agree with it, so stored
  // addresses can't drift from what the keys give.
  const auto [evm, solana] = KeyVault::addresses(kPhrase12);
  EXPECT_EQ(imported.evmAddress, evm);
  EXPECT_EQ(imported.solanaAddress, solana);
  EXPECT_EQ(imported.veskAccount, KeyVault::veskAccount(kPhrase12));
  const auto big = vault->importPhrase(kPhrase24, "Savings");
  EXPECT_EQ(big.wordCount, 24);

  // Importing a wallet that is already here names it and changes nothing.
  EXPECT_EQ(walletMessage([&] {
              vault->importPhrase(
                  "  ABANDON abandon abandon abandon abandon abandon abandon abandon "
                  "abandon abandon abandon about\n",
                  "Again");
            }),
            "This wallet is already here as \u201CImported\u201D.");
  EXPECT_EQ(vault->wallets().size(), 3u);

  auth->willAnswer(kPassword);
  EXPECT_EQ(support::textOf(vault->exportPhrase(imported.id, "Show the recovery phrase")), kPhrase12);
  auth->willAnswer("wrong");
  EXPECT_EQ(walletMessage([&] { vault->exportPhrase(imported.id, "Show"); }),
            seed_sealing::wrongPasswordSentence);

  vault->markBackedUp(created.id);
  vault->rename(created.id, "  Daily \u2728 ");
  vault->rename(Uuid::random(), "nobody");  // silent
  // No answer is queued for this call: deleteWallet works without opening the key, in contrast to
  // removeWallet.
  vault->deleteWallet(big.id);
  EXPECT_FALSE(std::filesystem::exists(folder / ("seed-" + big.id.uuidString() + ".sealed")));

  // A new vault on the same folder reads the same list back.
  vault = std::make_unique<KeyVault>(fileStore());
  const auto list = vault->wallets();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, created.id);
  // The name comes back with its outer spaces and its non-ASCII character, so neither rename nor
  // the index trims or alters it. The list also keeps the order in which wallets were added.
  EXPECT_EQ(list[0].name, "  Daily \u2728 ");
  EXPECT_TRUE(list[0].backedUp);
  EXPECT_EQ(list[1].id, imported.id);
  EXPECT_FALSE(vault->indexNotice());
}

TEST_F(WalletFolder, RemovingOpensTheKeyFirstAndALostKeyNeedsTheOwner) {
  KeyVault vault(fileStore());
  auth->willAnswer(kPassword);
  const auto first = vault.create("Everyday", 12);
  const auto second = vault.importPhrase(kPhrase12, "Imported");
  // Taken as a baseline, so the later count covers only the removals and not the setup.
  const auto asked = auth->prompts().size();

  // A cancel or a wrong password deletes nothing: neither the record nor the sealed secret.
  auth->willCancel();
  EXPECT_THROW(vault.removeWallet(first.id, "Remove this wallet"), WalletError);
  auth->willAnswer("not it");
  EXPECT_EQ(walletMessage([&] { vault.removeWallet(first.id, "Remove this wallet"); }),
            std::string(seed_sealing::wrongPasswordSentence));
  EXPECT_EQ(vault.wallets().size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(fileStore()->sealedFile(first.id)));
  auth->willAnswer(kPassword);
  vault.removeWallet(first.id, "Remove this wallet");
  EXPECT_EQ(vault.wallets().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(fileStore()->sealedFile(first.id)));
  // The cancelled, the refused and the accepted attempt each prompt exactly once, which makes
  // three.
  EXPECT_EQ(auth->prompts().size(), asked + 3);  // once each time
  EXPECT_EQ(auth->prompts().back(), "Remove this wallet");

  // A wallet whose secret is gone can still be removed, but only by the owner.
  std::filesystem::remove(fileStore()->sealedFile(second.id));
  auth->willAnswer("not it");
  EXPECT_THROW(vault.removeWallet(second.id, "Remove this wallet"), WalletError);
  EXPECT_EQ(vault.wallets().size(), 1u);
  auth->willAnswer(kPassword);
  vault.removeWallet(second.id, "Remove this wallet");
  EXPECT_TRUE(vault.wallets().empty());
}

TEST_F(WalletFolder, KeysAreLentPerChainFamilyAndNeverWithoutThePassword) {
  KeyVault vault(fileStore());
  auth->willAnswer(kPassword);
  const auto record = vault.importPhrase(kPhrase12, "W");

  std::map<ChainKind, std::string> keys;
  for (ChainKind kind : {ChainKind::evm, ChainKind::solana, ChainKind::vesk}) {
    auth->willAnswer(kPassword);
    // The body's result becomes the result of withKey. The hex text is a copy made inside the
    // body, since the lent bytes must not be used after it returns.
    keys[kind] = vault.withKey(record.id, kind, "Sign", [](std::span<const std::uint8_t> key) {
      EXPECT_EQ(key.size(), 32u);
      return platform::hexEncode(key);
    });
  }
  EXPECT_NE(keys[ChainKind::evm], keys[ChainKind::solana]);
  EXPECT_NE(keys[ChainKind::solana], keys[ChainKind::vesk]);
  // The EVM key is the one behind the record's address.
  EXPECT_EQ(EVMAddress::fromPublicKey(Secp256k1::publicKey(*platform::hexDecode(keys[ChainKind::evm]), false))
                .checksummed(),
            record.evmAddress);

  // One flag serves both refusals: if either a cancel or a wrong password let the body run, it
  // would be true at the end.
  bool called = false;
  auth->willCancel();
  EXPECT_EQ(walletMessage([&] {
              vault.withKey(record.id, ChainKind::evm, "Sign", [&](auto) {
                called = true;
                return 0;
              });
            }),
            "Cancelled.");
  auth->willAnswer("guess");
  EXPECT_EQ(walletMessage([&] {
              vault.withKey(record.id, ChainKind::evm, "Sign", [&](auto) {
                called = true;
                return 0;
              });
            }),
            seed_sealing::wrongPasswordSentence);
  EXPECT_FALSE(called);

  // A body's own error reaches the caller unchanged.
  auth->willAnswer(kPassword);
  EXPECT_EQ(walletMessage([&] {
              vault.withKey(record.id, ChainKind::evm, "Sign",
                            [](auto) -> int { throw WalletError::blocked("Over the limit."); });
            }),
            "Over the limit.");
}

// Lend works on the caller's own array, so the test can look at the same memory afterwards. The
// non-zero fill makes the wipe visible, and the array is refilled before the throwing case because
// the first call has already cleared it.
TEST(KeyLending, TheLentKeyIsWipedWhenTheBodyReturnsOrThrows) {
  std::array<std::uint8_t, 32> key{};
  key.fill(0x5C);
  EXPECT_EQ(KeyVault::lend(key, [](std::span<const std::uint8_t> k) { return int(k[0]); }), 0x5C);
  EXPECT_EQ(key, (std::array<std::uint8_t, 32>{}));
  key.fill(0x5C);
  EXPECT_THROW(
      KeyVault::lend(key, [](std::span<const std::uint8_t>) -> int { throw std::runtime_error("x"); }),
      std::runtime_error);
  EXPECT_EQ(key, (std::array<std::uint8_t, 32>{}));
}

TEST_F(WalletFolder, NoSecretIsAtRestInTheClear) {
  KeyVault vault(fileStore());
  auth->willAnswer(kPassword);
  vault.importPhrase(kPhrase24, "A");
  // Unlike create, this also hands back the phrase, which lets the test search the folder for a
  // secret generated at random.
  const auto created = vault.createWithPhrase("B", 12);

  // Searches for each form a leak could take: raw entropy, the derived seed, the EVM key, the
  // entropy as hex, and the start of the phrase as text. For the fixed phrase, 24 characters are
  // "abandon " three times.
  for (const std::string& phrase : {kPhrase24, support::textOf(created.phrase)}) {
    const Bytes entropy = support::bytesOf(Mnemonic::entropy(phrase));
    const Bytes seed = support::bytesOf(Mnemonic::seed(std::string_view(phrase), ""));
    const Bytes evmKey = support::bytesOf(HD::secp256k1Key(seed, KeyVault::evmPath));
    for (const auto& [name, bytes] : filesAtRest()) {
      EXPECT_FALSE(contains(bytes, entropy)) << name;
      EXPECT_FALSE(contains(bytes, seed)) << name;
      EXPECT_FALSE(contains(bytes, evmKey)) << name;
      EXPECT_FALSE(contains(bytes, platform::asBytes(platform::hexEncode(entropy)))) << name;
      EXPECT_EQ(bytes.find(phrase.substr(0, 24)), std::string::npos) << name;
    }
  }
}

TEST_F(WalletFolder, UnreadableIndexIsSetAsideNotOverwritten) {
  // This parses as JSON, but its entry is not a usable record, so the index as a whole is treated
  // as unreadable: the list is empty and a notice is set.
  platform::writeFileAtomically(folder / "wallets.json", "[{\"id\":\"broken\"}]");
  KeyVault vault(fileStore());
  EXPECT_TRUE(vault.wallets().empty());
  ASSERT_TRUE(vault.indexNotice());
  auth->willAnswer(kPassword);
  // Saving the new wallet writes an index again. The old bytes must survive unchanged under the
  // name with the corrupt suffix, or the user would lose the only trace of earlier wallets.
  vault.create("New", 12);
  bool keptAside = false;
  for (const auto& [name, bytes] : filesAtRest()) {
    if (name.starts_with("wallets.json.corrupt-")) keptAside = bytes == "[{\"id\":\"broken\"}]";
  }
  EXPECT_TRUE(keptAside);
}

// Looking for a duplicate and adding the wallet must be one step. If two threads could both look
// before either added, more than one would succeed. Of four threads, one must add and three must
// be refused, in every round.
TEST(KeyVaultConcurrency, TheSamePhraseAddedTwiceAtOnceLandsOnce) {
  for (int round = 0; round < 5; ++round) {
    KeyVault vault(std::make_shared<support::MemoryStore>());
    std::atomic<int> added{0}, refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        try {
          vault.importPhrase(kPhrase12, "W");
          ++added;
        } catch (const WalletError&) {
          ++refused;
        }
      });
    }
    // Joining comes before the counters are read and before the vault leaves scope, since the
    // threads hold references to both.
    for (auto& t : threads) t.join();
    EXPECT_EQ(added.load(), 1);
    EXPECT_EQ(refused.load(), 3);
    EXPECT_EQ(vault.wallets().size(), 1u);
  }
}

TEST(MemoryStoreVault, MissingSecretsAndProtection) {
  KeyVault vault(std::make_shared<support::MemoryStore>());
  EXPECT_EQ(vault.protection(), Protection::memoryOnly);
  EXPECT_EQ(walletMessage([&] { vault.exportPhrase(Uuid::random(), "r"); }), "missing");
  const auto record = vault.create("M", 15);
  EXPECT_EQ(record.wordCount, 15);
  EXPECT_EQ(record.protection, Protection::memoryOnly);
  const std::string phrase = support::textOf(vault.exportPhrase(record.id, "r"));
  // An exported phrase is already in canonical form, so normalising it again changes nothing.
  EXPECT_EQ(support::textOf(Mnemonic::normalize(phrase)), phrase);
}

TEST(MemoryStoreVault, AddingAVeskAccountStoresTheDerivedAccount) {
  auto store = std::make_shared<support::MemoryStore>();
  KeyVault vault(store);
  const auto record = vault.importPhrase(kPhrase12, "V");
  const std::string account = vault.addVeskAccount(record.id);
  EXPECT_EQ(account, KeyVault::veskAccount(kPhrase12));
  EXPECT_EQ(vault.wallets().at(0).veskAccount, account);
  // A second vault on the same store has only the saved index to go by, so this shows that the
  // account was written and not just held in memory.
  EXPECT_EQ(KeyVault(store).wallets().at(0).veskAccount, account);  // saved with the index
  EXPECT_EQ(walletMessage([&] { vault.addVeskAccount(Uuid::random()); }), "missing");
}

// The keychain store, against the real Secret Service that the test run starts.
TEST(KeychainStoreVault, SealsIntoTheKeyringWithoutClearSecrets) {
  setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
  // A random id in the service name keeps runs apart, and keeps the test away from entries that
  // belong to an installed wallet.
  const std::string service = "app.brisel.test." + Uuid::random().uuidString() + ".wallet";
  auto auth = std::make_shared<support::ScriptedAuthenticator>();
  auto vault = std::make_unique<KeyVault>(std::make_shared<KeychainStore>(service, auth));
  EXPECT_EQ(vault->protection(), Protection::keychain);
  auth->willAnswer(kPassword);
  const auto record = vault->importPhrase(kPhrase12, "Keyring");

  auth->willAnswer(kPassword);
  EXPECT_EQ(support::textOf(vault->exportPhrase(record.id, "Show")), kPhrase12);
  auth->willAnswer("nope");
  EXPECT_EQ(walletMessage([&] { vault->exportPhrase(record.id, "Show"); }),
            seed_sealing::wrongPasswordSentence);
  auth->willCancel();
  EXPECT_EQ(walletMessage([&] { vault->exportPhrase(record.id, "Show"); }), "Cancelled.");

  // What the keyring holds: the sealed secret, the wrapped device key and the index; no clear secret.
  const platform::SecretStore keyring(service);
  const Bytes entropy = support::bytesOf(Mnemonic::entropy(kPhrase12));
  const Bytes seed = support::bytesOf(Mnemonic::seed(std::string_view(kPhrase12), ""));
  for (const std::string& account :
       {"seed." + record.id.uuidString(), std::string("device-key"), std::string("index")}) {
    const auto item = keyring.read(account);
    // The read must succeed before its contents are searched; an empty value from a failed read
    // would pass all the absence checks.
    ASSERT_EQ(item.status, platform::SecretStore::Status::success) << account;
    EXPECT_FALSE(contains(item.value, entropy)) << account;
    EXPECT_FALSE(contains(item.value, seed)) << account;
    EXPECT_EQ(item.value.find("abandon"), std::string::npos) << account;
  }

  // The list survives a new vault; deleting removes the sealed item.
  vault = std::make_unique<KeyVault>(std::make_shared<KeychainStore>(service, auth));
  ASSERT_EQ(vault->wallets().size(), 1u);
  vault->deleteWallet(record.id);
  EXPECT_EQ(keyring.read("seed." + record.id.uuidString()).status, platform::SecretStore::Status::notFound);
  auth->willAnswer(kPassword);
  EXPECT_EQ(walletMessage([&] { vault->exportPhrase(record.id, "Show"); }), "This wallet's key is missing.");
  // The device key and the index belong to the service and not to one wallet, so they are cleared
  // here by hand.
  keyring.remove("device-key");
  keyring.remove("index");
}

TEST(KeyVaultDefault, UsesTheWalletFolderWhenItCanBeMade) {
  // Must exist before makeDefault runs, so that the folder is made under the temporary home.
  test::TempHome home;
  auto vault = KeyVault::makeDefault("app.brisel.wallet", std::make_shared<support::ScriptedAuthenticator>());
  EXPECT_EQ(vault->protection(), Protection::secureEnclave);
  EXPECT_TRUE(std::filesystem::is_directory(platform::paths::applicationSupport() / "Wallet"));
}

}  // namespace
}  // namespace brisel::wallet
