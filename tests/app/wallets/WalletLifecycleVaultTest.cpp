// The add-wallet and recovery phrase sheets over a real wallet service and key vault in a throw-away
// home, whose sealed keys sit in the test keyring, with the wallet password answered from a script:
// create, back up through the quiz and find the flag set in the vault; import a phrase made by
// @scure/bip39 and arrive at the address ethers derives; reveal with a wrong then the right password;
// cancel; close while the prompt is up and answer it after.

#include "app/wallets/AddWalletState.h"
#include "app/wallets/RecoveryPhraseState.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "support/ManualExecutor.h"
#include "support/NodePeer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace brisel::app::test {
namespace {

constexpr const char* kPassword = "Pw-lifecycle-4c1a-harbour";

// The scripted answers; the next prompt can be held until the test lets it go (a person still
// looking at the dialog).
class GatedAuthenticator final : public platform::DeviceAuthenticator {
 public:
  support::ScriptedAuthenticator script;

  Answer requestPassword(std::string_view reason) override {
    wait();
    return script.requestPassword(reason);
  }
  Answer choosePassword(std::string_view reason) override {
    wait();
    return script.choosePassword(reason);
  }
  void holdNext() {
    std::lock_guard guard(lock_);
    hold_ = true;
  }
  // Blocks until a held prompt is up.
  void waitHeld() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return held_; });
  }
  void release() {
    std::lock_guard guard(lock_);
    hold_ = held_ = false;
    changed_.notify_all();
  }

 private:
  void wait() {
    std::unique_lock guard(lock_);
    if (!hold_) return;
    held_ = true;
    changed_.notify_all();
    changed_.wait(guard, [&] { return !hold_; });
  }
  std::mutex lock_;
  std::condition_variable changed_;
  bool hold_ = false, held_ = false;
};

class LifecycleVault : public testing::Test {
 protected:
  LifecycleVault() {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    vault = std::make_shared<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth));
    service = std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()));
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    source->setAaveChains({});  // no network
    model = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {}});
    sheet.setWallets(model.get());
  }
  void runUntil(const std::function<bool()>& finished) {
    for (int i = 0; i < 3000 && !finished(); ++i) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
    ASSERT_TRUE(finished());
  }
  std::optional<wallet::WalletRecord> inVault(const std::string& id) const {
    for (const auto& record : vault->wallets())
      if (record.id.uuidString() == id) return record;
    return std::nullopt;
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<GatedAuthenticator> auth = std::make_shared<GatedAuthenticator>();
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::KeyVault> vault;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<WalletsViewModel> model;
  AddWalletState sheet;
};

TEST_F(LifecycleVault, CreateBackUpAndPassTheQuizSetsTheFlag) {
  auth->script.willAnswer(kPassword);  // the first wallet chooses the wallet password
  sheet.begin(AddWalletState::Step::create);
  sheet.setName("  Main ");
  sheet.create();
  EXPECT_TRUE(sheet.busy());
  runUntil([&] { return !sheet.busy(); });
  ASSERT_EQ(sheet.step(), AddWalletState::Step::backup) << sheet.error().toStdString();
  const std::string id = sheet.created()->id();
  ASSERT_TRUE(inVault(id));
  EXPECT_EQ(inVault(id)->name, "Main");
  EXPECT_FALSE(inVault(id)->backedUp);

  const QStringList shown = sheet.gridWords();
  ASSERT_EQ(shown.size(), 12);
  sheet.startQuiz();
  EXPECT_TRUE(sheet.gridWords().isEmpty());  // the words are not on screen during the quiz
  for (std::size_t i = 0; i < sheet.quiz().size(); ++i)
    sheet.setAnswer(static_cast<int>(i), " " + shown[static_cast<qsizetype>(sheet.quiz()[i])].toUpper());
  sheet.confirm();
  EXPECT_EQ(sheet.step(), AddWalletState::Step::done);
  EXPECT_EQ(sheet.error(), "");
  EXPECT_TRUE(inVault(id)->backedUp);
  EXPECT_FALSE(sheet.notBackedUp());
  EXPECT_TRUE(model->wallets().front().record.backedUp);
}

TEST_F(LifecycleVault, APhraseFromScureBip39ImportsToTheAddressEthersDerives) {
  const auto made = brisel::test::runNodePeer("phrase-import.mjs", {{"strengths", {128, 256}}});
  ASSERT_EQ(made.size(), 2u);
  for (const auto& peer : made) {
    const std::string phrase = peer.at("phrase");
    SCOPED_TRACE(phrase);
    auth->script.willAnswer(kPassword);
    AddWalletState import;
    import.setWallets(model.get());
    import.begin(AddWalletState::Step::importPhrase);
    // As pasted: capitals and line breaks.
    QString typed = QString::fromStdString(phrase).toUpper();
    typed.replace(QStringLiteral(" "), QStringLiteral("\n"));
    import.setPhrase(typed);
    ASSERT_TRUE(import.canImport());
    import.importPhrase();
    runUntil([&] { return !import.busy(); });
    ASSERT_EQ(import.step(), AddWalletState::Step::done) << import.error().toStdString();
    EXPECT_EQ(platform::asciiLowercased(import.created()->record.evmAddress),
              platform::asciiLowercased(peer.at("address").get<std::string>()));
    EXPECT_TRUE(import.created()->record.backedUp);
    EXPECT_FALSE(import.notBackedUp());
  }
  // The first again: the vault's sentence, with the typed phrase kept.
  AddWalletState again;
  again.setWallets(model.get());
  again.begin(AddWalletState::Step::importPhrase);
  again.setPhrase(QString::fromStdString(made[0].at("phrase").get<std::string>()));
  again.importPhrase();
  runUntil([&] { return !again.busy(); });
  EXPECT_EQ(again.error().toStdString(), "This wallet is already here as \u201cImported\u201d.");
  EXPECT_EQ(again.wordCount(), 12);
}

TEST_F(LifecycleVault, RevealWithAWrongThenTheRightPasswordCancelAndCloseWhileAsked) {
  auth->script.willAnswer(kPassword);
  sheet.begin(AddWalletState::Step::create);
  sheet.create();
  runUntil([&] { return !sheet.busy(); });
  ASSERT_TRUE(sheet.created());
  const QStringList created = sheet.gridWords();
  sheet.later();
  sheet.close();

  RecoveryPhraseState phrase;
  phrase.setWallets(model.get());
  phrase.setWalletID(QString::fromStdString(sheet.created()->id()));
  EXPECT_EQ(phrase.walletName(), "Wallet 1");

  // A wrong password: the vault's sentence, nothing shown, Reveal again.
  auth->script.willAnswer("not the password");
  phrase.reveal();
  runUntil([&] { return !phrase.busy(); });
  EXPECT_FALSE(phrase.revealed());
  EXPECT_FALSE(phrase.error().isEmpty());
  EXPECT_EQ(phrase.action(), "reveal");

  // The right one: the words of the created wallet, in order.
  auth->script.willAnswer(kPassword);
  phrase.reveal();
  EXPECT_EQ(phrase.error(), "");
  runUntil([&] { return !phrase.busy(); });
  EXPECT_EQ(phrase.gridWords(), created);
  EXPECT_EQ(phrase.action(), "wroteItDown");
  phrase.done();
  EXPECT_FALSE(phrase.revealed());

  // Cancelled: "Cancelled.".
  auth->script.willCancel();
  phrase.reveal();
  runUntil([&] { return !phrase.busy(); });
  EXPECT_EQ(phrase.error(), "Cancelled.");

  // Closed while the dialog is up; then the person types the right password.
  auth->holdNext();
  auth->script.willAnswer(kPassword);
  phrase.reveal();
  auth->waitHeld();
  phrase.close();
  auth->release();
  // The worker's answer arrives on the main loop and is dropped there.
  ASSERT_TRUE(main.waitForJob(std::chrono::seconds(20)));
  main.drain();
  EXPECT_FALSE(phrase.revealed());
  EXPECT_EQ(phrase.heldWords(), 0u);
  EXPECT_FALSE(phrase.busy());
  EXPECT_EQ(phrase.error(), "");
  EXPECT_EQ(auth->script.prompts().back(), "Show your recovery phrase");
}

}  // namespace
}  // namespace brisel::app::test
