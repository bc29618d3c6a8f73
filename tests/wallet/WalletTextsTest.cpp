// The wallet's sentences and labels say what is true on this platform: keys sealed on this computer
// under the wallet password, the desktop keyring as the fallback; no hardware key store, fingerprint
// or system keychain that this system does not have.
#include "platform/SecretStore.h"
#include "platform/Uuid.h"
#include "support/PlatformWordsScan.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/keys/DeviceKeyProvision.h"
#include "wallet/keys/KeychainStore.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/keys/SeedSealing.h"
#include "wallet/keys/WalletRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace brisel::wallet {
namespace {

// Only a WalletError is turned into text; an exception of another type leaves this function and
// fails the test. A call that throws nothing gives "(no error)", so a missing failure shows up as
// a wrong sentence in the comparison.
std::string walletMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const WalletError& e) {
    return e.description();
  }
  return "(no error)";
}

TEST(WalletTexts, NoSentenceOrLabelNamesAForeignFeature) {
  // Set before a store or a password is used, and left set for the rest of the process, since
  // nothing here takes it back.
  setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
  test::TempHome home;
  struct Text {
    std::string where;
    std::string text;
  };
  std::vector<Text> texts = {
      {"label of secureEnclave", std::string(label(Protection::secureEnclave))},
      {"label of keychain", std::string(label(Protection::keychain))},
      {"label of memoryOnly", std::string(label(Protection::memoryOnly))},
      {"missing key", std::string(seed_sealing::missingSentence)},
      {"unusable key", seed_sealing::unusableSentence},
      {"wrong password", std::string(seed_sealing::wrongPasswordSentence)},
      {"choosing the password", choosePasswordReason},
  };
  for (const auto& error : {WalletError::cancelled(), WalletError::timeout(), WalletError::invalidMnemonic(),
                            WalletError::invalidKey(), WalletError::unknownToken()}) {
    texts.push_back({"fixed wallet error", error.description()});
  }

  // A device key that cannot be kept.
  support::ScriptedAuthenticator auth;
  auth.willAnswer("a password");
  const auto notKept = walletMessage([&] {
    // The first callback reports no stored key, so a new one has to be made, and the second fails
    // to keep it. The plain runtime_error must come back as a WalletError that carries its text.
    provisionDeviceKey([] { return std::nullopt; },
                       [](const platform::Bytes&) { throw std::runtime_error("the disk is full"); }, auth);
  });
  EXPECT_EQ(notKept, "Sealing key creation failed: the disk is full");
  texts.push_back({"device key not kept", notKept});

  // The notices of an unreadable wallet list, from both stores.
  const auto authenticator = std::make_shared<support::ScriptedAuthenticator>();
  SecureEnclaveFileStore files(SecureEnclaveFileStore::defaultDirectory(), authenticator, true);
  // A single 'x' is not a readable list, which is what gives setAsideUnreadableIndex something to
  // report.
  files.saveIndex(std::vector<std::uint8_t>{'x'});
  texts.push_back({"unreadable list in the wallet folder", files.setAsideUnreadableIndex()});
  // The keyring is not part of the temporary home, so a random service name keeps these entries
  // apart from real ones and from other runs.
  const std::string service = "app.brisel.test." + platform::Uuid::random().uuidString() + ".wallet";
  KeychainStore keyring(service, authenticator);
  keyring.saveIndex(std::vector<std::uint8_t>{'x'});
  const auto keyringNotice = keyring.setAsideUnreadableIndex();
  // EXPECT rather than ASSERT, so a wrong notice still lets the test go on to remove its keyring
  // entries.
  EXPECT_NE(keyringNotice.find("kept in the keyring"), std::string::npos) << keyringNotice;
  texts.push_back({"unreadable list in the keyring", keyringNotice});
  const platform::SecretStore items(service);
  items.remove("index");
  items.remove("index.unreadable");

  for (const auto& t : texts) {
    // An empty text has no foreign word in it and would pass the next check unnoticed.
    EXPECT_FALSE(t.text.empty()) << t.where;
    EXPECT_EQ(test::foreignWordIn(t.text), std::nullopt) << t.where << ": " << t.text;
  }
}

}  // namespace
}  // namespace brisel::wallet
