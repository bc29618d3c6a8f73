// The wallets view model over a real wallet service and key vault in a throw-away home, with the
// wallet password answered from a script: the owner check (right, wrong, cancelled and failed
// answers, no device key and a damaged one, the caller's reason shown), a created wallet's twelve
// words and its recovery phrase in secret buffers, and nothing of the phrase in the log.

#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

namespace brisel::app::test {
namespace {

using wallet::OwnerCheck;
constexpr const char* kPassword = "Pw-unique-9d2e-lantern";

std::string text(const platform::SecretBytes& word) {  // test code only: compared, never logged
  return std::string(word.span().begin(), word.span().end());
}

class WalletsModelVault : public testing::Test {
 protected:
  WalletsModelVault() {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<wallet::KeyVault>(store);
    service = std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()));
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    // No network: the refreshes that creating a wallet starts read no chain and no Aave market.
    source->setAaveChains({});
    model = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {}});
  }

  // Runs the main loop until `finished`.
  void runUntil(const std::function<bool()>& finished) {
    while (!finished()) {
      main.waitForJob(std::chrono::milliseconds(20));
      main.drain();
    }
  }
  // The owner check on a worker, as callers run it.
  OwnerCheck check(const std::string& reason) {
    auto answer = std::async(std::launch::async, [&] { return model->checkOwner(reason); });
    runUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return answer.get();
  }
  template <class T, class Start>
  WalletsViewModel::Outcome<T> await(Start start) {
    WalletsViewModel::Outcome<T> out;
    bool done = false;
    start([&](WalletsViewModel::Outcome<T>& outcome) {
      out.error = outcome.error;
      if (outcome.value) out.value.emplace(std::move(*outcome.value));
      done = true;
    });
    runUntil([&] { return done; });
    return out;
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::SecureEnclaveFileStore> store;
  std::shared_ptr<wallet::KeyVault> vault;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<WalletsViewModel> model;
};

TEST_F(WalletsModelVault, TheOwnerCheckPassesOnlyWhenThePasswordUnwrapsTheDeviceKey) {
  // No wallet yet, so no device key: nothing to check against, and nothing is asked.
  EXPECT_EQ(check("Raise your daily limit"), OwnerCheck::notEvaluable);
  EXPECT_TRUE(auth->prompts().empty());

  auth->willAnswer(kPassword);  // the first wallet chooses the wallet password
  const auto created =
      await<WalletsViewModel::CreatedWallet>([&](auto done) { model->createWallet("Main", done); });
  ASSERT_FALSE(created.error);

  struct Case {
    const char* name;
    std::function<void()> script;
    OwnerCheck result;
  };
  const std::vector<Case> cases{
      {"right password", [&] { auth->willAnswer(kPassword); }, OwnerCheck::passed},
      {"wrong password", [&] { auth->willAnswer("not it"); }, OwnerCheck::refused},
      {"cancelled", [&] { auth->willCancel(); }, OwnerCheck::cancelled},
      {"the dialog failed", [&] { auth->willFail("no display"); }, OwnerCheck::refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto asked = auth->prompts().size();
    c.script();
    EXPECT_EQ(check("Raise your daily limit"), c.result);
    ASSERT_EQ(auth->prompts().size(), asked + 1);
    EXPECT_EQ(auth->prompts().back(), "Raise your daily limit");
  }

  // A damaged device key, then none: not evaluable, and no password is asked for.
  const auto asked = auth->prompts().size();
  std::ofstream(store->deviceKeyFile(), std::ios::trunc) << "damaged";
  EXPECT_EQ(check("Raise your daily limit"), OwnerCheck::notEvaluable);
  std::filesystem::remove(store->deviceKeyFile());
  EXPECT_EQ(check("Place this order"), OwnerCheck::notEvaluable);
  EXPECT_EQ(auth->prompts().size(), asked);
}

TEST_F(WalletsModelVault, APhraseStaysInSecretBuffersAndOutOfTheLog) {
  const platform::Log::Capture capture;  // every level, debug included
  auth->willAnswer(kPassword);
  auto created =
      await<WalletsViewModel::CreatedWallet>([&](auto done) { model->createWallet("Main", done); });
  ASSERT_FALSE(created.error);
  ASSERT_EQ(created.value->words.size(), 12u);
  EXPECT_EQ(created.value->wallet.record.name, "Main");
  EXPECT_EQ(model->walletCount(), 1);

  auth->willAnswer(kPassword);
  const std::string id = created.value->wallet.id();
  auto shown = await<std::vector<platform::SecretBytes>>([&](auto done) { model->recoveryPhrase(id, done); });
  ASSERT_FALSE(shown.error);
  ASSERT_EQ(shown.value->size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_TRUE((*shown.value)[i].equals(created.value->words[i].span()));
  EXPECT_EQ(auth->prompts().back(), "Show your recovery phrase");

  // Cancelled: the vault's error as it is; a text that is no wallet id: no words and no question.
  auth->willCancel();
  auto cancelled =
      await<std::vector<platform::SecretBytes>>([&](auto done) { model->recoveryPhrase(id, done); });
  EXPECT_TRUE(cancelled.error);
  const auto prompts = auth->prompts().size();
  auto none =
      await<std::vector<platform::SecretBytes>>([&](auto done) { model->recoveryPhrase("nope", done); });
  EXPECT_TRUE(none.value && none.value->empty());
  EXPECT_EQ(auth->prompts().size(), prompts);

  // The words come back into the vault the same way: importing the phrase again is refused.
  auto again =
      await<WalletAccount>([&](auto done) { model->importWallet(created.value->words, "Twin", done); });
  EXPECT_TRUE(again.error);

  model->refresh();
  runUntil([&] { return !model->refreshing(); });
  // Common words may appear in a log line by chance; two words of the phrase in a row may not.
  const std::string log = capture.text();
  std::string phrase;
  for (const auto& word : created.value->words) phrase += (phrase.empty() ? "" : " ") + text(word);
  EXPECT_EQ(log.find(phrase), std::string::npos);
  for (std::size_t i = 0; i + 1 < created.value->words.size(); ++i) {
    const std::string pair = text(created.value->words[i]) + " " + text(created.value->words[i + 1]);
    EXPECT_EQ(log.find(pair), std::string::npos) << "two words of the phrase in a row reached the log";
  }
  EXPECT_EQ(log.find(kPassword), std::string::npos);
}

}  // namespace
}  // namespace brisel::app::test
