// Nothing secret reaches the log while wallets are created, imported, opened, shown and deleted,
// on both sealed stores: not the recovery phrase (its words in order, whatever separates them), not
// the wallet password, not the entropy, the seed or a derived private key in hex.
#include "platform/Log.h"
#include "platform/SecretStore.h"
#include "platform/Uuid.h"
#include "support/ScriptedAuthenticator.h"
#include "support/SecretCopies.h"
#include "support/TempHome.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/KeychainStore.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

namespace brisel::wallet {
namespace {

// A phrase whose words are not all alike, so a leak of them in order cannot be a coincidence.
const std::string kPhrase = "legal winner thank year wave sausage worth useful legal winner thank yellow";
const std::string kPassword = "Pw-unique-4f1c-horse";

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// Whether the words of `phrase` appear in `text` one after another, with anything but letters between.
bool holdsPhrase(std::string_view text, std::string_view phrase) {
  const auto haystack = words(text);
  const auto needle = words(phrase);
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

bool holdsHex(std::string_view text, std::span<const std::uint8_t> bytes) {
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(platform::hexEncode(bytes)) != std::string::npos;
}

struct StoreCase {
  const char* name;
  std::function<std::shared_ptr<SealedStore>(std::shared_ptr<platform::DeviceAuthenticator>)> make;
};

TEST(KeyVaultLog, NoSecretIsLogged) {
  setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
  test::TempHome home;
  const std::string service = "app.brisel.test." + platform::Uuid::random().uuidString() + ".wallet";
  const std::vector<StoreCase> stores = {
      {"wallet folder",
       [](auto auth) {
         return std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth,
                                                         true);
       }},
      {"keyring", [&](auto auth) { return std::make_shared<KeychainStore>(service, auth); }},
  };
  for (const auto& store : stores) {
    SCOPED_TRACE(store.name);
    const platform::Log::Capture capture;  // every level, debug included
    auto auth = std::make_shared<support::ScriptedAuthenticator>();
    KeyVault vault(store.make(auth));

    auth->willAnswer(kPassword);  // chosen with the first wallet
    const auto created = vault.createWithPhrase("Everyday", 12);
    const auto imported = vault.importPhrase(kPhrase, "Imported");
    auth->willAnswer(kPassword);
    EXPECT_EQ(support::textOf(vault.exportPhrase(imported.id, "Show the recovery phrase")), kPhrase);
    auth->willAnswer(kPassword);
    const std::string evmKey =
        vault.withKey(imported.id, ChainKind::evm, "Sign",
                      [](std::span<const std::uint8_t> key) { return platform::hexEncode(key); });
    auth->willAnswer(kPassword + "-wrong");
    EXPECT_THROW(vault.exportPhrase(created.record.id, "Show"), WalletError);
    vault.deleteWallet(created.record.id);
    vault.deleteWallet(imported.id);

    const std::string logged = capture.text();
    // The log was live: the vault's own lines arrived.
    EXPECT_NE(logged.find("Added wallet " + imported.id.uuidString()), std::string::npos) << logged;
    EXPECT_NE(logged.find("Deleted wallet " + created.record.id.uuidString()), std::string::npos) << logged;

    const Bytes entropy = support::bytesOf(Mnemonic::entropy(kPhrase));
    const Bytes seed = support::bytesOf(Mnemonic::seed(std::string_view(kPhrase), ""));
    const Bytes createdSeed = support::bytesOf(Mnemonic::seed(created.phrase.span(), ""));
    EXPECT_FALSE(holdsPhrase(logged, kPhrase)) << logged;
    EXPECT_FALSE(holdsPhrase(logged, support::textOf(created.phrase))) << logged;
    EXPECT_EQ(logged.find(kPassword), std::string::npos) << logged;
    EXPECT_FALSE(holdsHex(logged, entropy)) << logged;
    EXPECT_FALSE(holdsHex(logged, seed)) << logged;
    EXPECT_FALSE(holdsHex(logged, createdSeed)) << logged;
    EXPECT_EQ(logged.find(evmKey), std::string::npos) << logged;
  }
  const platform::SecretStore keyring(service);
  keyring.remove("device-key");
  keyring.remove("index");
}

}  // namespace
}  // namespace brisel::wallet
