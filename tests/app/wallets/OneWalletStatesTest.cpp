// A wallet's own page and its cards over a real wallet service and key vault in a throw-away home,
// with the wallet password answered from a script and the VESK chain answered by a local node: the
// removal (asked once; a cancel or a wrong password deletes nothing), the assistant's cap (raising
// asks, lowering does not), the VESK account card in each state, the tab hand-off on a manual clock,
// and the partner key kept in the keyring alone.

#include "app/host/Wakeups.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/wallets/OneWalletState.h"
#include "app/wallets/PartnerKeyCardState.h"
#include "app/wallets/RemoveWalletState.h"
#include "app/wallets/SpendPolicyCardState.h"
#include "app/wallets/VeskAccountCardState.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/tools/Secrets.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/OwnKeyring.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/VeskFakeChain.h"
#include "wallet/intents/Drovo.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/keys/SeedSealing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace brisel::app::test {
namespace {

constexpr const char* kPassword = "Pw-unique-4c1f-harbour";
using wallet::test::kVesk;

// Jobs run when the test moves the clock past them.
class ManualWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs_.emplace(next_, std::make_pair(now_ + seconds, std::move(job)));
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  void advance(double seconds) {
    now_ += seconds;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second.first <= now_ + 1e-9) {
        auto job = std::move(it->second.second);
        it = jobs_.erase(it);
        job();
      } else {
        ++it;
      }
    }
  }
  std::size_t waiting() const { return jobs_.size(); }

 private:
  double now_ = 0;
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

// Refuses every write and delete.
class RefusingSecrets final : public ConnectorSecrets {
 public:
  std::optional<platform::SecretBytes> get(std::string_view) override {
    const std::string held = "held";
    return platform::SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(held.data()), held.size()));
  }
  bool set(const platform::SecretBytes*, std::string_view) override { return false; }
};

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

class OneWalletStates : public testing::Test {
 protected:
  OneWalletStates() {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    node.respondWith([this](const wallet::JSON& request) {
      std::lock_guard lock(chainLock);
      if (nodeDown) return wallet::test::ScriptedAnswer{503, "down", {}};
      return chain.answer(request);
    });
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth);
    build();
  }

  // The vault, wallet service and view model over the store as it is now.
  void build() {
    model.reset();
    service.reset();
    vault = std::make_shared<wallet::KeyVault>(store);
    service = std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        wallet::test::testTransport());
    service->setVeskClient(std::make_shared<wallet::VeskClient>(node.url(), wallet::test::testTransport(),
                                                                [](double, std::stop_token) {}));
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    source->setAaveChains({});
    model = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {}});
  }
  // Takes the VESK accounts off the stored wallets (as wallets from before VESK accounts), then
  // builds everything again over the store.
  void forgetVeskAccounts() {
    auto index = nlohmann::json::parse(*store->loadIndex());
    const std::function<void(nlohmann::json&)> forget = [&](nlohmann::json& value) {
      if (value.is_object()) value.erase("veskAccount");
      if (value.is_structured())
        for (auto& item : value) forget(item);
    };
    forget(index);
    const std::string text = index.dump();
    store->saveIndex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    build();
  }
  ~OneWalletStates() override {
    model.reset();
    service.reset();
  }

  void runUntil(const std::function<bool()>& finished) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!finished()) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "timed out";
      main.waitForJob(std::chrono::milliseconds(20));
      main.drain();
      QCoreApplication::processEvents();  // the view model answers on the Qt loop
    }
  }
  // Runs the loop a little while, for work that must not happen.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
      QCoreApplication::processEvents();
    }
  }
  std::string createWallet(const std::string& name) {
    auth->willAnswer(kPassword);
    std::optional<std::string> id;
    model->createWallet(name, [&](WalletsViewModel::Outcome<WalletsViewModel::CreatedWallet>& outcome) {
      EXPECT_FALSE(outcome.error);
      id = outcome.value ? outcome.value->wallet.id() : "";
    });
    runUntil([&] { return id.has_value(); });
    return *id;
  }
  std::size_t requests(const char* type) const {
    std::size_t n = 0;
    for (const auto& request : node.requests()) {
      if (request.contains("params") && request["params"].is_object() &&
          request["params"].value("request_type", "") == type)
        ++n;
    }
    return n;
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  wallet::test::FakeNode node;
  std::mutex chainLock;
  wallet::test::FakeChain chain;
  bool nodeDown = false;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::SecureEnclaveFileStore> store;
  std::shared_ptr<wallet::KeyVault> vault;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<WalletsViewModel> model;
  ToastCenter toasts{[](std::chrono::milliseconds, std::function<void()>) {}};
};

TEST_F(OneWalletStates, RemovalAsksOnceAndACancelOrAWrongPasswordDeletesNothing) {
  const std::string id = createWallet("Main");
  ASSERT_EQ(model->walletCount(), 1);
  RemoveWalletState removal;
  removal.setWallets(model.get());
  removal.setToasts(&toasts);
  removal.setWalletID(QString::fromStdString(id));
  EXPECT_EQ(removal.title(), "Remove Main from this computer?");
  EXPECT_TRUE(removal.offersBackup());
  int closed = 0;
  QObject::connect(&removal, &RemoveWalletState::closed, [&] { ++closed; });

  struct Case {
    const char* name;
    std::function<void()> script;
    QString toast;  // "" for none
  };
  const std::vector<Case> refused{
      {"cancelled", [&] { auth->willCancel(); }, ""},
      {"wrong password", [&] { auth->willAnswer("not it"); },
       QString::fromUtf8(wallet::seed_sealing::wrongPasswordSentence.data())},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    toasts.dismiss();
    const auto asked = auth->prompts().size();
    c.script();
    removal.remove();
    runUntil([&] { return auth->prompts().size() == asked + 1; });
    settle();
    EXPECT_EQ(auth->prompts().back(), wallet::WalletService::removeReason);
    EXPECT_EQ(model->walletCount(), 1);
    EXPECT_EQ(vault->wallets().size(), 1u);
    EXPECT_EQ(toasts.text(), c.toast);
  }

  const auto asked = auth->prompts().size();
  auth->willAnswer(kPassword);
  removal.remove();
  runUntil([&] { return model->walletCount() == 0; });
  settle();
  EXPECT_EQ(auth->prompts().size(), asked + 1);  // asked once
  EXPECT_TRUE(vault->wallets().empty());
  EXPECT_EQ(toasts.text(), "Main removed");
  EXPECT_EQ(closed, 3);  // the dialog closes at once each time
  EXPECT_FALSE(removal.present());
}

TEST_F(OneWalletStates, RaisingTheCapAsksLoweringDoesNot) {
  createWallet("Main");
  SpendPolicyCardState card;
  card.setWallets(model.get());
  card.setToasts(&toasts);
  const auto values = [&] {
    std::vector<QString> out;
    for (const auto& line : card.lines()) out.push_back(line.toMap().value("value").toString());
    return out;
  };
  const auto onChips = [&] {
    std::vector<bool> out;
    for (const auto& chip : card.chips()) out.push_back(chip.toMap().value("on").toBool());
    return out;
  };
  // Nothing stored: $500, up to $100 with its chip on.
  EXPECT_EQ(values()[0], "$500");
  EXPECT_EQ(values()[1], "$500");
  EXPECT_EQ(values()[2], "up to $100");
  EXPECT_EQ(onChips(), (std::vector<bool>{false, true, false}));

  const auto asked = auth->prompts().size();
  card.choose(0);  // $25: lower, at once
  EXPECT_EQ(defaults->string(wallet::SpendPolicy::agentCapKey), "25");
  EXPECT_EQ(auth->prompts().size(), asked);
  EXPECT_EQ(values()[2], "up to $25");

  auth->willCancel();
  card.choose(2);  // $250: raise, asked, cancelled
  EXPECT_TRUE(card.asking());
  runUntil([&] { return !card.asking(); });
  EXPECT_EQ(auth->prompts().size(), asked + 1);
  EXPECT_EQ(auth->prompts().back(), "Raise the assistant's cap to $250");
  EXPECT_EQ(defaults->string(wallet::SpendPolicy::agentCapKey), "25");
  EXPECT_EQ(toasts.text(), "Not confirmed, so the cap stays $25");

  auth->willAnswer("not it");
  card.choose(1);
  runUntil([&] { return !card.asking(); });
  EXPECT_EQ(defaults->string(wallet::SpendPolicy::agentCapKey), "25");

  auth->willAnswer(kPassword);
  card.choose(2);
  runUntil([&] { return !card.asking(); });
  EXPECT_EQ(defaults->string(wallet::SpendPolicy::agentCapKey), "250");
  EXPECT_EQ(values()[2], "up to $250");
  EXPECT_EQ(onChips(), (std::vector<bool>{false, false, true}));
  const auto after = auth->prompts().size();
  card.choose(2);  // the chip already on writes the same value again, asking nothing
  EXPECT_EQ(auth->prompts().size(), after);

  // A stored 50 shows with no chip on; $600 spent of $500 leaves $0.
  defaults->set(wallet::SpendPolicy::agentCapKey, std::string("50"));
  service->spendLimit()->record(wallet::Decimal(600), model->now());
  card.reload();
  EXPECT_EQ(values()[1], "$0");
  EXPECT_EQ(values()[2], "up to $50");
  EXPECT_EQ(onChips(), (std::vector<bool>{false, false, false}));
}

TEST_F(OneWalletStates, TheVeskCardChecksTheAccountOnChain) {
  const std::string id = createWallet("Main");
  forgetVeskAccounts();  // a wallet from before VESK accounts
  model->reloadLocal();
  ASSERT_EQ(model->walletCount(), 1);
  VeskAccountCardState card;
  card.setWallets(model.get());
  card.setToasts(&toasts);
  card.setWalletID(QString::fromStdString(id));
  EXPECT_EQ(card.subtitle(), "Not added yet");
  card.setActive(true);
  // No account: no request, and "Add".
  EXPECT_EQ(card.loadedText(), "missing");
  EXPECT_EQ(card.subtitle(), "Not added to this wallet yet");
  EXPECT_EQ(card.buttonTitle(), "Add");
  EXPECT_EQ(requests("view_account"), 0u);

  // A cancelled add shows nothing and changes nothing.
  auth->willCancel();
  card.add();
  EXPECT_TRUE(card.adding());
  EXPECT_EQ(card.buttonTitle(), "Adding");
  EXPECT_FALSE(card.buttonEnabled());
  runUntil([&] { return !card.adding(); });
  EXPECT_EQ(card.error(), "");
  EXPECT_FALSE(card.hasAccount());

  // Added: the chain does not know the new account yet.
  auth->willAnswer(kPassword);
  card.add();
  runUntil([&] { return !card.adding() && card.loadedText() == "inactive"; });
  EXPECT_EQ(toasts.text(), "VESK account added");
  ASSERT_TRUE(card.hasAccount());
  const std::string account = card.account().toStdString();
  EXPECT_EQ(account.size(), 64u);
  EXPECT_EQ(card.subtitle(), "Waiting for its first VESK");
  EXPECT_EQ(card.buttonTitle(), "Add funds");
  EXPECT_TRUE(card.showsNote());
  EXPECT_EQ(card.explorerURL(), "");
  EXPECT_EQ(card.shortAccount(), QString::fromStdString(account.substr(0, 10) + "…" + account.substr(56)));

  // Active: 3 VESK with 1 locked and 100000 bytes of storage leaves exactly 1.
  {
    std::lock_guard lock(chainLock);
    chain.accounts[account] = {3 * kVesk, kVesk, 100'000};
  }
  card.load();
  runUntil([&] { return card.loadedText() == "active"; });
  EXPECT_EQ(card.subtitle(), "1 VESK available");
  EXPECT_EQ(card.buttonTitle(), "Add funds");
  EXPECT_FALSE(card.showsNote());
  EXPECT_TRUE(card.explorerURL().startsWith("https://"));

  // The node fails: unknown, no button, and the next load tries again.
  {
    std::lock_guard lock(chainLock);
    nodeDown = true;
  }
  card.load();
  runUntil([&] { return card.loadedText() == "unknown"; });
  EXPECT_EQ(card.subtitle(), "Couldn't reach VESK right now");
  EXPECT_EQ(card.buttonAction(), "");
  EXPECT_EQ(card.explorerURL(), "");
  {
    std::lock_guard lock(chainLock);
    nodeDown = false;
  }
  card.load();
  runUntil([&] { return card.loadedText() == "active"; });
}

TEST_F(OneWalletStates, TheOpenTabIsAppliedAndClearedTwoSecondsLater) {
  const std::string id = createWallet("Main");
  ManualWakeups wakeups;
  {
    OneWalletState first(*model, wakeups);
    first.setWalletID(QString::fromStdString(id));
    EXPECT_EQ(first.label(), "Main, recovery phrase, 12 words");
    EXPECT_EQ(first.phraseTitle(), "Back up words");
    first.appeared();
    EXPECT_EQ(first.tab(), "tokens");  // no request
    EXPECT_EQ(wakeups.waiting(), 0u);

    model->openTab = "security";
    first.appeared();
    EXPECT_EQ(first.tab(), "security");
    wakeups.advance(1.9);
    ASSERT_TRUE(model->openTab);
  }  // the page goes within the 2 s: the request is still cleared
  OneWalletState second(*model, wakeups);
  second.appeared();
  EXPECT_EQ(second.tab(), "security");
  wakeups.advance(0.1);
  EXPECT_FALSE(model->openTab);
  OneWalletState third(*model, wakeups);
  third.appeared();
  EXPECT_EQ(third.tab(), "tokens");
}

TEST_F(OneWalletStates, ThePartnerKeyLivesInTheKeyringAloneAndTheBuildsOwnTokenServesUntilTheUserSavesOne) {
  unsetenv("DROVO_JWT");
  brisel::test::ownKeyring(*defaults);
  const platform::Log::Capture logged;
  const std::string key = "eyJhbGciOiJFZERTQSJ9.partner-7d1e-quartz.sig";
  auto secrets = std::make_shared<KeyringSecrets>(defaults);
  {
    PartnerKeyCardState card(secrets, toasts);
    EXPECT_FALSE(card.saved());
    EXPECT_FALSE(card.buttonEnabled());
    EXPECT_EQ(card.buttonTitle(), "Save");
    card.setTypedEmpty(false);
    EXPECT_TRUE(card.save(QString::fromStdString(key + "\n")));
    EXPECT_TRUE(card.saved());
    EXPECT_EQ(toasts.text(), "Partner key saved");
    card.setTypedEmpty(true);
    EXPECT_EQ(card.buttonTitle(), "Remove");
  }
  EXPECT_EQ(core::Secrets::get(*defaults, PartnerKeyCardState::keyName), key);  // trimmed
  EXPECT_EQ(wallet::Drovo::configuredJWT(*defaults), key);
  {
    PartnerKeyCardState card(secrets, toasts);  // read once, when made
    EXPECT_TRUE(card.saved());
    // Only spaces: saving removes the key.
    card.setTypedEmpty(false);
    EXPECT_EQ(card.buttonTitle(), "Save");
    EXPECT_TRUE(card.save("   "));
    EXPECT_FALSE(card.saved());
    EXPECT_EQ(toasts.text(), "Partner key removed");
  }
  EXPECT_FALSE(core::Secrets::get(*defaults, PartnerKeyCardState::keyName));
  // Nothing of the key in the settings or the log.
  EXPECT_EQ(fileText(home.configHome() / "Brisel" / "defaults.json").find("partner-7d1e"), std::string::npos);
  EXPECT_EQ(logged.text().find("partner-7d1e"), std::string::npos);

  // A keyring that refuses: the card says so, keeps its state and shows no saved toast.
  toasts.dismiss();
  PartnerKeyCardState refused(std::make_shared<RefusingSecrets>(), toasts);
  ASSERT_TRUE(refused.saved());
  EXPECT_FALSE(refused.save(QString::fromStdString(key)));
  EXPECT_TRUE(refused.saved());
  EXPECT_EQ(refused.error(), "The keyring didn't take the key, so nothing changed.");
  EXPECT_FALSE(refused.save(""));
  EXPECT_TRUE(refused.saved());
  EXPECT_EQ(refused.error(), "The keyring didn't remove the key, so it stays set.");
  EXPECT_EQ(toasts.text(), "");

  // The build's own token serves until the user saves one.
  core::Secrets::set(*defaults, std::nullopt, PartnerKeyCardState::keyName);
  {
  static_assert(std::string_view(PartnerKeyCardState::builtInKeyName) == wallet::Drovo::builtInJWTKey);
  ASSERT_TRUE(core::Secrets::set(*defaults, "build-token-5c2a", wallet::Drovo::builtInJWTKey));
  auto secrets = std::make_shared<KeyringSecrets>(defaults);
  PartnerKeyCardState card(secrets, toasts);
  EXPECT_FALSE(card.saved());
  const auto lines = card.lines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[1].toMap().value("value").toString(), "Brisel's, built in");
  EXPECT_EQ(lines[2].toMap().value("value").toString(), "Available");
  EXPECT_EQ(card.placeholder(), "Paste a Drovo partner key");
  // Nothing to remove: the button waits for a key.
  EXPECT_FALSE(card.buttonEnabled());
  EXPECT_FALSE(card.save(""));
  EXPECT_EQ(wallet::Drovo::configuredJWT(*defaults), "build-token-5c2a");
  card.setTypedEmpty(false);
  EXPECT_TRUE(card.save("mine-77"));
  EXPECT_EQ(card.lines()[1].toMap().value("value").toString(), "Set");
  EXPECT_EQ(wallet::Drovo::configuredJWT(*defaults), "mine-77");
  // The token itself is never shown.
  for (const auto& line : card.lines()) EXPECT_FALSE(line.toMap().value("value").toString().contains("5c2a"));
  core::Secrets::set(*defaults, std::nullopt, PartnerKeyCardState::keyName);
  core::Secrets::set(*defaults, std::nullopt, wallet::Drovo::builtInJWTKey);
  }
}

}  // namespace
}  // namespace brisel::app::test
