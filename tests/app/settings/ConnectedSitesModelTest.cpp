// The settings' list of connected sites over the real permission store: its rows and detail lines,
// and disconnecting one site or all of them, under Qt's model tester.

#include "app/AppModelFixture.h"
#include "app/settings/ConnectedSitesModel.h"
#include "platform/AtomicFile.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "wallet/dapps/DappPermissions.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::DappOrigin;
using wallet::DappPermissions;

// The store and the model both take this as the present, so texts such as "2 hours ago" come out
// the same on every run.
constexpr double kNow = 790000000;

class ConnectedSites : public testing::Test {
 protected:
  // Each record gets a fresh random id, and sites refer to wallets by that id, not by name.
  wallet::WalletRecord wallet(const std::string& name) {
    wallet::WalletRecord record;
    record.id = platform::Uuid::random();
    record.name = name;
    return record;
  }
  // ago is how many seconds before kNow the site was last used. The date before it is fixed at
  // 1000000 seconds back, earlier than any last use in the table, whose largest is 3 * 86400 =
  // 259200.
  DappPermissions::Site site(std::string origin, const platform::Uuid& walletID, std::string address,
                             std::uint64_t chainID, std::optional<std::string> solana, double ago) {
    return {std::move(origin),         walletID,
            std::move(address),        chainID,
            std::move(solana),         platform::Date{kNow - 1000000},
            platform::Date{kNow - ago}};
  }
  std::string sub(const DappPermissions::Site& s) {
    return ConnectedSitesModel::sub(s, wallets, platform::Date{kNow});
  }

  // Declared ahead of defaults, whose file path is taken from it, and therefore also destroyed
  // after it.
  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  test::FakeToasts toasts;
  std::vector<wallet::WalletRecord> wallets{wallet("Main")};
};

TEST_F(ConnectedSites, DetailLineNamesWalletAccountsAndLastUse) {
  const auto id = wallets[0].id;
  const std::string evm = "0x52908400098527886E0F7030069857D2E4169EE7";
  const std::string sol = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
  // A long address keeps its first six characters for 0x and first four for Solana, plus the last
  // four; "0x1234567890" and "ShortKey" are short enough to stay whole. An empty 0x address drops
  // the Ethereum part although a chain is set, an unknown chain shows its number, and an id that
  // matches no wallet reads "Deleted wallet".
  const struct {
    DappPermissions::Site site;
    const char* line;
  } cases[] = {
      {site("https://a.example", id, evm, 1, std::nullopt, 7200),
       "Main, 0x5290\u20269EE7 on Ethereum. Last used 2 hours ago"},
      {site("https://a.example", id, evm, 1, sol, 86400),
       "Main, 0x5290\u20269EE7 on Ethereum and 9xQe\u2026VFin on Solana. Last used yesterday"},
      {site("https://a.example", id, "", 1, sol, 30),
       "Main, 9xQe\u2026VFin on Solana. Last used 30 seconds ago"},
      {site("https://a.example", id, "0x1234567890", 999999, "ShortKey", 0),
       "Main, 0x1234567890 on chain 999999 and ShortKey on Solana. Last used now"},
      {site("https://a.example", platform::Uuid::random(), evm, 1, std::nullopt, 3 * 86400),
       "Deleted wallet, 0x5290\u20269EE7 on Ethereum. Last used 3 days ago"},
  };
  for (const auto& c : cases) EXPECT_EQ(sub(c.site), c.line);
}

TEST_F(ConnectedSites, HostOfAnOriginOrTheWholeText) {
  EXPECT_EQ(ConnectedSitesModel::host("https://app.example.com"), "app.example.com");
  EXPECT_EQ(ConnectedSitesModel::host("https://app.example.com:8443"), "app.example.com");
  // Text that is not an origin comes back unchanged, so its row still has something to show.
  EXPECT_EQ(ConnectedSitesModel::host("not an origin"), "not an origin");
}

TEST_F(ConnectedSites, RowsFollowTheStoreAndDisconnectTellsTheUser) {
  DappPermissions sites(defaults, main, [] { return platform::Date{kNow}; });
  // The wallets come through a function, so the model can ask for the current list instead of
  // keeping a copy of its own.
  ConnectedSitesModel model(
      &sites, [this] { return wallets; }, toasts, [] { return platform::Date{kNow}; });
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.count(), 0);
  const auto id = wallets[0].id;
  sites.connect(*DappOrigin::fromURL("https://a.example"), id, "0x52908400098527886E0F7030069857D2E4169EE7",
                1);
  sites.connect(*DappOrigin::fromURL("https://b.example:8443"), id,
                "0x52908400098527886E0F7030069857D2E4169EE7", 137);
  // Nobody told the model to refresh: it follows the store's changes by itself. Asserted because
  // the rows are read by index next.
  ASSERT_EQ(model.count(), 2);
  // Newest connection first, as the store keeps them.
  EXPECT_EQ(model.data(model.index(0), ConnectedSitesModel::HostRole).toString(), "b.example");
  // The origin keeps the port that the host leaves out, so two sites on one host can still be told
  // apart.
  EXPECT_EQ(model.data(model.index(0), ConnectedSitesModel::OriginRole).toString(), "https://b.example:8443");
  EXPECT_EQ(model.data(model.index(0), ConnectedSitesModel::SubRole).toString(),
            QString::fromUtf8("Main, 0x5290\u20269EE7 on Polygon. Last used now"));
  // Takes the origin, not the host shown in the row, as the store keeps its permissions by origin.
  model.disconnect("https://b.example:8443");
  EXPECT_EQ(model.count(), 1);
  model.disconnectAll();
  EXPECT_EQ(model.count(), 0);
  // A single site is named by its host, without scheme or port; disconnecting all gives one toast
  // for the whole action.
  const std::vector<std::pair<std::string, std::optional<Toasts::Kind>>> expected{
      {"Disconnected b.example", std::nullopt}, {"Disconnected every site", std::nullopt}};
  EXPECT_EQ(toasts.shown, expected);
  // The executor belongs to the fixture and outlives sites and model, so it is emptied while both
  // still exist.
  main.drain();
}

// A disconnect that cannot be written is never shown as done: the site leaves the connected rows at
// once (it gets no account), a row says the disconnect is not saved and offers Retry, and the save
// toast shows instead of "Disconnected ...". Retry on a disk with room writes it and says so.
TEST_F(ConnectedSites, AnUnsavedDisconnectShowsTheSaveToastAndARetryRow) {
  // The writer below holds this by reference, so the test can fill the disk and free it again
  // halfway through.
  bool full = false;
  const auto file = home.configHome() / "Brisel" / "unsaved.json";
  auto refusing = std::make_shared<platform::UserDefaults>(
      file, [&full](const std::filesystem::path& path, std::string_view bytes) {
        // Thrown before any byte is written, so the file keeps the last good state, in which both
        // sites are connected. ENOSPC is the system's error for a full disk.
        if (full) throw platform::FileError("No space left on device", "No space left on device",
                                            platform::FileError::Kind::system, ENOSPC);
        // With room on the disk this is a real write; mode 0600 lets only the file's owner read
        // it.
        platform::writeFileAtomically(path, bytes, 0600);
      });
  DappPermissions sites(refusing, main, [] { return platform::Date{kNow}; });
  ConnectedSitesModel model(
      &sites, [this] { return wallets; }, toasts, [] { return platform::Date{kNow}; });
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const std::string address = "0x52908400098527886E0F7030069857D2E4169EE7";
  sites.connect(*DappOrigin::fromURL("https://a.example"), wallets[0].id, address, 1);
  sites.connect(*DappOrigin::fromURL("https://b.example"), wallets[0].id, address, 1);
  // Reads the host and the unsaved flag of every row afresh on each call, so it can be compared
  // before and after each step.
  const auto rows = [&] {
    std::vector<std::pair<std::string, bool>> out;
    for (int i = 0; i < model.count(); ++i)
      out.emplace_back(model.data(model.index(i), ConnectedSitesModel::HostRole).toString().toStdString(),
                       model.data(model.index(i), ConnectedSitesModel::UnsavedRole).toBool());
    return out;
  };
  const auto saveToast = std::pair<std::string, std::optional<Toasts::Kind>>{
      "Couldn't save your changes. Check free space on this device.", Toasts::Kind::error};

  full = true;
  model.disconnect("https://a.example");
  // The store stops answering for the site at once, although the file still lists it.
  EXPECT_EQ(sites.site(*DappOrigin::fromURL("https://a.example")), std::nullopt);
  // The site has not vanished from the list: its row is now marked unsaved, below the one that is
  // still connected.
  EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"b.example", false}, {"a.example", true}}));
  EXPECT_EQ(model.data(model.index(1), ConnectedSitesModel::SubRole).toString().toStdString(),
            ConnectedSitesModel::unsavedText);
  EXPECT_EQ(toasts.shown, (std::vector{saveToast}));

  toasts.shown.clear();
  // A failed retry must change nothing: it shows the same toast again, and the row stays so the
  // user can try once more.
  model.retry();  // the disk is still full
  EXPECT_EQ(toasts.shown, (std::vector{saveToast}));
  EXPECT_EQ(rows().size(), 2u);

  toasts.shown.clear();
  full = false;
  model.retry();
  EXPECT_EQ(rows(), (std::vector<std::pair<std::string, bool>>{{"b.example", false}}));
  // The "Disconnected" toast held back earlier appears now that the write has gone through, and
  // nothing else is shown.
  EXPECT_EQ(toasts.shown, (std::vector<std::pair<std::string, std::optional<Toasts::Kind>>>{
                              {"Disconnected a.example", std::nullopt}}));
  // A second UserDefaults on the same file sees what was written, not what the first one holds in
  // memory. One entry left, for b.example, shows that the retry reached the disk.
  const platform::UserDefaults next(file);
  EXPECT_EQ(next.value(DappPermissions::key)->size(), 1u);
  main.drain();
}

TEST_F(ConnectedSites, WithoutAStoreTheListIsEmpty) {
  // No store and an empty wallets function: counting rows and disconnecting must get by without
  // calling either.
  ConnectedSitesModel model(nullptr, {}, toasts);
  EXPECT_EQ(model.count(), 0);
  model.disconnectAll();
  EXPECT_TRUE(toasts.shown.empty());
}

}  // namespace
}  // namespace brisel::app
