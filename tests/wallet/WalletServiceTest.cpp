// The wallet service over a real vault (sealed files in a temporary home, the wallet password asked
// through a scripted authenticator) and a manual main executor: the lifecycle, what observers are told,
// the derived values, late results after the selection moved, and the "Whitelist only" gate.
#include "RpcTestSupport.h"
#include "ServiceHarness.h"

#include "platform/UserDefaults.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::wallet {
namespace {

using platform::Date;
using platform::Uuid;

constexpr const char* kPassword = "correct horse";
const std::string kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
const std::string kPhrase2 = "legal winner thank year wave sausage worth useful legal winner thank yellow";

SecretBytes secret(std::string_view text) { return SecretBytes(platform::asBytes(text)); }
std::string text(const SecretBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.span().data()), bytes.span().size());
}

class Service : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    book = std::make_shared<AddressBook>(defaults, [this] { return now; });
    start();
  }
  // A new vault and service over the same folder and settings: what the next launch sees.
  void start() {
    service.reset();
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    log = std::make_shared<SendLog>(defaults);
    service = std::make_unique<WalletService>(executor, vault, book, std::make_shared<SpendLimit>(defaults),
                                              log, defaults, test::testTransport(), [this] { return now; });
  }
  WalletRecord create(const std::string& name) {
    return await<WalletRecord>([&](auto done) { service->createWallet(name, 12, done); });
  }
  WalletRecord import(const std::string& phrase, const std::string& name) {
    return await<WalletRecord>([&](auto done) { service->importWallet(secret(phrase), name, done); });
  }
  std::string exportPhrase(const Uuid& id) {
    return text(await<SecretBytes>([&](auto done) { service->exportPhrase(id, done); }));
  }
  // The vault's message of a failed operation.
  static std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const WalletError& e) {
      return e.description();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  brisel::test::TempHome home;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<KeyVault> vault;
  std::shared_ptr<SendLog> log;
  std::unique_ptr<WalletService> service;
  Date now{800'000'000};
};

TEST_F(Service, WithoutWalletsNothingIsSelected) {
  EXPECT_TRUE(service->wallets().get().empty());
  EXPECT_FALSE(service->selectedWalletID().get());
  EXPECT_FALSE(service->selected());
  EXPECT_TRUE(service->accounts().empty());
  for (const auto& chain : Chain::all()) EXPECT_FALSE(service->address(chain)) << chain.id;
  EXPECT_TRUE(service->showTestnets().get());
  EXPECT_TRUE(service->allowMainnetSends().get());
  EXPECT_FALSE(service->refreshing().get());
  EXPECT_FALSE(service->lastError().get());
  EXPECT_TRUE(WalletService::mainnetSendsEnabled);
}

TEST_F(Service, CreatesImportsAndSelectsEachNewWalletThroughThePassword) {
  auth->willAnswer(kPassword);  // the first wallet asks the person to choose the wallet password
  const auto first = create("Spending");
  EXPECT_EQ(auth->prompts().size(), 1u);
  EXPECT_EQ(auth->prompts()[0].rfind("choose: ", 0), 0u);
  EXPECT_FALSE(first.backedUp);
  EXPECT_EQ(service->selectedWalletID().get(), first.id);

  const auto imported = import(kPhrase, "Savings");
  EXPECT_TRUE(imported.backedUp);
  EXPECT_EQ(service->wallets().get(), vault->wallets());
  EXPECT_EQ(service->selectedWalletID().get(), imported.id);
  EXPECT_EQ(service->selected()->name, "Savings");

  // A phrase that is already here: the vault's sentence, and nothing moves.
  EXPECT_EQ(failure([&] { import(kPhrase, "Again"); }),
            "This wallet is already here as \u201cSavings\u201d.");
  EXPECT_EQ(failure([&] { import("not a phrase", "Bad"); }), "That recovery phrase isn't valid.");
  EXPECT_EQ(service->wallets().get().size(), 2u);
  EXPECT_EQ(service->selectedWalletID().get(), imported.id);

  // The phrase of a new wallet comes back for the backup screen, and only opens again with the password.
  const auto created = await<WalletService::CreatedWallet>(
      [&](auto done) { service->createWalletWithPhrase("Backup me", 24, done); });
  EXPECT_EQ(service->selectedWalletID().get(), created.record.id);
  auth->willAnswer(kPassword);
  EXPECT_EQ(exportPhrase(created.record.id), text(created.phrase));
  EXPECT_EQ(auth->prompts().back(), "Show your recovery phrase");

  // The list outlives the process.
  start();
  EXPECT_EQ(service->wallets().get().size(), 3u);
  EXPECT_EQ(service->selectedWalletID().get(), first.id);  // a launch selects the first wallet again
}

TEST_F(Service, ShowsThePhraseOnlyToTheRightPassword) {
  auth->willAnswer(kPassword);
  const auto w = import(kPhrase, "Main");
  const auto wallets = service->wallets().get();
  auth->willAnswer(kPassword);
  EXPECT_EQ(exportPhrase(w.id), kPhrase);
  auth->willAnswer("wrong password");
  EXPECT_NE(failure([&] { exportPhrase(w.id); }), "(no error)");
  auth->willCancel();
  EXPECT_NE(failure([&] { exportPhrase(w.id); }), "(no error)");
  const auto prompts = auth->prompts();
  ASSERT_EQ(prompts.size(), 4u);  // choosing the password, then three openings
  for (std::size_t i = 1; i < prompts.size(); ++i) EXPECT_EQ(prompts[i], "Show your recovery phrase");
  EXPECT_EQ(service->wallets().get(), wallets);  // nothing changed
}

TEST_F(Service, DeletesRenamesAndBacksUp) {
  auth->willAnswer(kPassword);
  const auto a = create("A");
  const auto b = import(kPhrase, "B");
  const auto c = import(kPhrase2, "C");
  log->record({"0xa", "base", a.id, "1", "ETH", "0x1", std::nullopt, now});
  log->record({"0xb", "base", b.id, "1", "ETH", "0x1", std::nullopt, now});
  service->pendingSends()->add(
      {"0xa", "base", a.id, "0x1", std::nullopt, now, std::nullopt, 0, std::nullopt});
  service->pendingSends()->add(
      {"0xb", "base", b.id, "0x1", std::nullopt, now, std::nullopt, 0, std::nullopt});

  service->setSelectedWalletID(c.id);
  service->deleteWallet(b.id);  // another wallet: the selection stays
  EXPECT_EQ(service->selectedWalletID().get(), c.id);
  EXPECT_EQ(log->entries().size(), 1u);
  EXPECT_EQ(log->entries()[0].walletID, a.id);
  ASSERT_EQ(service->pendingSends()->entries().size(), 1u);
  EXPECT_EQ(service->pendingSends()->entries()[0].walletID, a.id);

  service->deleteWallet(c.id);  // the selected one: the first remaining takes over
  EXPECT_EQ(service->selectedWalletID().get(), a.id);

  service->renameWallet(a.id, "Renamed");
  EXPECT_EQ(service->selected()->name, "Renamed");

  service->markBackedUp(a.id);
  EXPECT_TRUE(service->selected()->backedUp);
  const auto unknown = Uuid::random();
  service->markBackedUp(unknown);  // nothing changes in the vault, the id is selected all the same
  EXPECT_EQ(service->selectedWalletID().get(), unknown);
  EXPECT_EQ(service->selected()->id, a.id);

  service->deleteWallet(a.id);
  EXPECT_FALSE(service->selectedWalletID().get());
  EXPECT_TRUE(service->wallets().get().empty());
}

TEST_F(Service, ReloadSelectsWhatItIsToldEvenWhenUnlisted) {
  auth->willAnswer(kPassword);
  const auto a = create("A");
  const auto b = create("B");
  const auto stranger = Uuid::random();
  service->reload(stranger);
  EXPECT_EQ(service->selectedWalletID().get(), stranger);
  EXPECT_EQ(service->selected()->id, a.id);  // the first wallet stands in
  service->reload(b.id);
  service->reload();
  EXPECT_EQ(service->selectedWalletID().get(), b.id);  // still listed: kept
}

TEST_F(Service, TellsObserversOnlyOfRealChanges) {
  int changes = 0;
  service->showTestnets().connect([&](bool) { ++changes; });
  service->allowMainnetSends().connect([&](bool) { ++changes; });
  service->refreshing().connect([&](bool) { ++changes; });
  service->lastError().connect([&](const auto&) { ++changes; });
  service->selectedWalletID().connect([&](const auto&) { ++changes; });
  service->balancesByChain().connect([&](const auto&) { ++changes; });

  const struct {
    std::function<void()> write;
    int notified;
  } writes[] = {
      {[&] { service->setShowTestnets(true); }, 0},
      {[&] { service->setShowTestnets(false); }, 1},
      {[&] { service->setAllowMainnetSends(true); }, 0},
      {[&] { service->setAllowMainnetSends(false); }, 1},
      {[&] { service->setRefreshing(false); }, 0},
      {[&] { service->setRefreshing(true); }, 1},
      {[&] { service->setLastError(std::nullopt); }, 0},
      {[&] { service->setLastError("Offline"); }, 1},
      {[&] { service->setLastError("Offline"); }, 0},
      {[&] { service->setSelectedWalletID(std::nullopt); }, 0},
  };
  for (const auto& w : writes) {
    changes = 0;
    w.write();
    EXPECT_EQ(changes, w.notified);
  }

  auth->willAnswer(kPassword);
  const auto a = create("A");
  const Balance usdc{Chain::base(), Chain::base().token("USDC"), 5};
  changes = 0;
  service->publishBalances(a.id, "base", {usdc});
  service->publishBalances(a.id, "base", {usdc});  // the same balances: no redraw
  EXPECT_EQ(changes, 1);
}

TEST_F(Service, DerivesChainsAccountsAndOneClientPerChain) {
  EXPECT_EQ(service->chains().size(), 16u);
  service->setShowTestnets(false);
  EXPECT_EQ(service->chains(), Chain::mainnets());
  EXPECT_EQ(service->chains().size(), 9u);
  EXPECT_EQ(service->defaultSendChain(), Chain::base());
  service->setShowTestnets(true);
  EXPECT_EQ(service->defaultSendChain(), Chain::base());

  auth->willAnswer(kPassword);
  const auto w = import(kPhrase, "Main");
  const auto accounts = service->accounts();
  ASSERT_EQ(accounts.size(), 16u);
  for (const auto& account : accounts) {
    const std::string expected = account.chain.kind == ChainKind::evm      ? w.evmAddress
                                 : account.chain.kind == ChainKind::solana ? w.solanaAddress
                                                                           : w.veskAccount.value_or("");
    EXPECT_EQ(account.address, expected) << account.chain.id;
    EXPECT_EQ(service->address(account.chain), expected);
  }
  EXPECT_TRUE(service->balances(Chain::polygon()).empty());

  EXPECT_EQ(service->evm(Chain::base()), service->evm(Chain::base()));
  EXPECT_NE(service->evm(Chain::base()), service->evm(Chain::baseSepolia()));
  EXPECT_EQ(service->evm(Chain::base())->rpc().url(), Chain::base().rpc);
  EXPECT_EQ(service->sol(Chain::solana()), service->sol(Chain::solana()));
  EXPECT_NE(service->sol(Chain::solana()), service->sol(Chain::solanaDevnet()));
  EXPECT_EQ(service->sol(Chain::solanaDevnet())->rpc().url(), Chain::solanaDevnet().rpc);
}

TEST_F(Service, KeepsEachChainsLastBalancesWhenAnotherWalletIsChosen) {
  auth->willAnswer(kPassword);
  const auto a = create("A");
  const auto b = import(kPhrase, "B");
  service->setSelectedWalletID(a.id);
  const Balance seven{Chain::base(), std::nullopt, 7};
  const Balance nine{Chain::base(), std::nullopt, 9};
  service->publishBalances(a.id, "base", {seven});
  service->publishBalances(a.id, "polygon", {Balance{Chain::polygon(), std::nullopt, 3}});
  EXPECT_TRUE(service->balancesReadFor(Chain::ethereum()) == std::nullopt);

  // Another wallet: every chain keeps its last list, still marked as the first wallet's, until a
  // read for the new one replaces it chain by chain.
  service->setSelectedWalletID(b.id);
  EXPECT_EQ(service->balances(Chain::base()), std::vector<Balance>{seven});
  EXPECT_EQ(service->balancesReadFor(Chain::base()), a.id);
  service->publishBalances(b.id, "base", {nine});
  EXPECT_EQ(service->balances(Chain::base()), std::vector<Balance>{nine});
  EXPECT_EQ(service->balancesReadFor(Chain::base()), b.id);
  EXPECT_EQ(service->balancesReadFor(Chain::polygon()), a.id);
  EXPECT_EQ(service->balances(Chain::polygon()).size(), 1u);

  // A read begun for the first wallet that answers late still lands, as that wallet's; the owner is
  // written before the list, so an observer of the list reads whose it is.
  std::optional<platform::Uuid> seenOwner;
  service->balancesByChain().connect(
      [&](const auto&) { seenOwner = service->balancesReadFor(Chain::base()); });
  service->publishBalances(a.id, "base", {seven});
  EXPECT_EQ(seenOwner, a.id);
  EXPECT_EQ(service->balances(Chain::base()), std::vector<Balance>{seven});

  // A wallet added while the person picked another one does not take the selection from them.
  bool finished = false;
  service->importWallet(secret(kPhrase2), "C", [&](auto&) { finished = true; });
  service->setSelectedWalletID(a.id);
  runUntil([&] { return finished; });
  EXPECT_EQ(service->wallets().get().size(), 3u);
  EXPECT_EQ(service->selectedWalletID().get(), a.id);

  // Deleting the wallet leaves the balances read for it alone.
  service->deleteWallet(a.id);
  EXPECT_EQ(service->balances(Chain::polygon()).size(), 1u);
  EXPECT_EQ(service->balancesReadFor(Chain::polygon()), a.id);
}

TEST_F(Service, CompletionsAfterTheServiceIsGoneDoNothing) {
  auth->willAnswer(kPassword);
  bool called = false;
  service->createWallet("Late", 12, [&](auto&) { called = true; });
  service.reset();  // joins the worker; its completion is still queued
  executor.drain();
  EXPECT_FALSE(called);
}

struct HoldCase {
  std::string name;
  bool switchOn;
  std::string to;
  std::optional<std::string> label;  // what the book holds for `to`; none: nothing saved
  bool inBook;
  std::int64_t payments;
  std::optional<double> addedAgo;  // seconds before now
  std::optional<std::string> expected;
};

class Hold : public Service, public ::testing::WithParamInterface<HoldCase> {};

const std::string kStranger = "0x52908400098527886E0F7030069857D2E4169EE7";
const std::string kNotSaved =
    "Whitelist only is on and this address isn't saved. Save it first, or turn off Whitelist only.";

TEST_P(Hold, AnswersTheGate) {
  const auto& c = GetParam();
  auth->willAnswer(kPassword);
  const auto own = import(kPhrase, "Own");
  if (c.switchOn) defaults->set(WalletService::whitelistOnlyKey, true);
  const std::string to = c.to == "OWN_EVM_UPPER"    ? "0X" + std::string(own.evmAddress.substr(2))
                         : c.to == "OWN_EVM_LOWER"  ? [&] { auto s = own.evmAddress; for (auto& ch : s) ch = static_cast<char>(std::tolower(ch)); return s; }()
                         : c.to == "OWN_SOL"        ? own.solanaAddress
                         : c.to == "OWN_SOL_LOWER"  ? [&] { auto s = own.solanaAddress; for (auto& ch : s) ch = static_cast<char>(std::tolower(ch)); return s; }()
                         : c.to == "OWN_EVM_PADDED" ? " \n" + own.evmAddress + "\t\r\n"
                                                    : c.to;
  const bool solana = c.to.rfind("OWN_SOL", 0) == 0;
  if (c.inBook) {
    const auto kind = solana ? ChainKind::solana : ChainKind::evm;
    // Payments first, at the time the entry came in; then the label, which keeps that time.
    if (c.payments > 0) {
      for (std::int64_t i = 0; i < c.payments; ++i)
        book->recordPayment(to, kind, std::nullopt, now.adding(-*c.addedAgo));
    } else {
      const Date saved = c.addedAgo ? now.adding(-*c.addedAgo) : now;
      AddressBook(defaults, [saved] { return saved; }).setLabel(c.label, to, kind);
    }
    if (c.label) book->setLabel(c.label, to, kind);
    if (!c.addedAgo) {  // an entry stored before the book kept the time it came in
      auto entries = nlohmann::json(book->entries());
      for (auto& e : entries) e.erase("added");
      defaults->set(AddressBook::key, entries);
    }
  }
  EXPECT_EQ(service->whitelistBlock(solana ? Chain::solana() : Chain::base(), to), c.expected);
}

// "Whitelist only" lost with a damaged settings file counts as on, until the user sets it again; one
// that was read whole from the damaged file stays as it was.
TEST_F(Service, AWhitelistSwitchLostWithTheSettingsFileIsOn) {
  const auto file = home.configHome() / "Brisel" / "defaults.json";
  for (const bool storedOff : {false, true}) {
    SCOPED_TRACE(storedOff ? "stored off, read whole" : "lost");
    defaults->set("brisel.aaa", 1);
    if (storedOff)
      defaults->set(WalletService::whitelistOnlyKey, false);
    else
      defaults->remove(WalletService::whitelistOnlyKey);
    defaults->set("brisel.zzz", 1);
    // Cut off after the first key: whatever follows it is unknown.
    const std::string text = *platform::readFile(file);
    // (The last "brisel.zzz" is the key; an earlier one is in the record of the first damage.)
    const auto cut = storedOff ? text.rfind("\"brisel.zzz\"") : text.find("brisel.aaa") + 14;
    platform::writeFileAtomically(file, text.substr(0, cut));
    defaults = std::make_shared<platform::UserDefaults>(file);
    book = std::make_shared<AddressBook>(defaults, [this] { return now; });
    start();
    ASSERT_TRUE(defaults->damagedAtStart());
    if (storedOff) {
      EXPECT_EQ(service->whitelistBlock(Chain::base(), kStranger), std::nullopt);
    } else {
      EXPECT_EQ(service->whitelistBlock(Chain::base(), kStranger), kNotSaved);
      defaults->set(WalletService::whitelistOnlyKey, false);
      EXPECT_EQ(service->whitelistBlock(Chain::base(), kStranger), std::nullopt);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recipients, Hold,
    ::testing::Values(
        HoldCase{"off_lets_anyone_through", false, kStranger, {}, false, 0, {}, std::nullopt},
        HoldCase{"unsaved_address", true, kStranger, {}, false, 0, {}, kNotSaved},
        HoldCase{"own_evm_address_in_another_case", true, "OWN_EVM_LOWER", {}, false, 0, {}, std::nullopt},
        HoldCase{
            "own_evm_address_with_an_upper_prefix", true, "OWN_EVM_UPPER", {}, false, 0, {}, std::nullopt},
        HoldCase{
            "own_address_with_space_and_line_breaks", true, "OWN_EVM_PADDED", {}, false, 0, {}, std::nullopt},
        HoldCase{"own_solana_address", true, "OWN_SOL", {}, false, 0, {}, std::nullopt},
        HoldCase{"own_solana_address_in_another_case", true, "OWN_SOL_LOWER", {}, false, 0, {}, kNotSaved},
        HoldCase{"paid_but_never_labelled", true, kStranger, {}, true, 2, 3600.0, kNotSaved},
        HoldCase{"labelled_23_hours_ago_never_paid", true, kStranger, "Landlord", true, 0, 23 * 3600.0,
                 "Landlord unlocks 24 hours after it was saved. Whitelist only is on."},
        HoldCase{"labelled_a_second_short_of_24_hours", true, kStranger, "Landlord", true, 0, 86399.0,
                 "Landlord unlocks 24 hours after it was saved. Whitelist only is on."},
        HoldCase{"labelled_24_hours_ago", true, kStranger, "Landlord", true, 0, 86400.0, std::nullopt},
        HoldCase{"labelled_and_paid_once_just_now", true, kStranger, "Landlord", true, 1, 60.0, std::nullopt},
        HoldCase{"labelled_without_an_added_date", true, kStranger, "Old friend", true, 0, std::nullopt,
                 std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brisel::wallet
