// Site origins and the remembered site connections: how an origin is read from a URL, how each
// operation changes the stored list, what is announced, the stored JSON form, and a stored list that
// is partly damaged (kept aside, its good sites kept).

#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "support/FullFolder.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "wallet/dapps/DappOrigin.h"
#include "wallet/dapps/DappPermissions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using platform::Date;
using platform::Uuid;

TEST(DappOrigin, IsReadFromAURLInLowerCaseWithoutDefaultPorts) {
  struct Case {
    std::string url;
    std::optional<std::string> text;  // none: no origin
  };
  const std::vector<Case> cases{
      {"HTTPS://App.Uniswap.ORG:443/swap?x=1", "https://app.uniswap.org"},
      {"https://app.uniswap.org:8443/", "https://app.uniswap.org:8443"},
      {"http://example.com:80/", "http://example.com"},
      {"http://example.com:443/", "http://example.com:443"},
      {"https://example.com:80/", "https://example.com:80"},
      {"ftp://example.com:443/", "ftp://example.com:443"},
      {"https://example.com", "https://example.com"},
      {"https:///path", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto origin = DappOrigin::fromURL(c.url);
    ASSERT_EQ(origin.has_value(), c.text.has_value());
    if (origin) {
      EXPECT_EQ(origin->description(), *c.text);
    }
  }
  // Built from parts: the same rules; port 0 never stays.
  EXPECT_EQ(DappOrigin("HTTPS", "Example.COM", 443).description(), "https://example.com");
  EXPECT_EQ(DappOrigin("https", "example.com", 0).port, std::nullopt);
  EXPECT_EQ(DappOrigin("ftp", "example.com", 21).port, 21);
  EXPECT_EQ(DappOrigin("ftp", "example.com", 0).port, std::nullopt);
  EXPECT_NE(DappOrigin("https", "example.com", 8443), DappOrigin("https", "example.com", std::nullopt));
  EXPECT_TRUE(DappOrigin("https", "a.com", std::nullopt).isSecure());
  EXPECT_FALSE(DappOrigin("http", "a.com", std::nullopt).isSecure());

  // JSON: "port" only when present; decoding keeps the values as they were stored.
  EXPECT_EQ(nlohmann::json(DappOrigin("https", "a.com", std::nullopt)).dump(),
            R"({"host":"a.com","scheme":"https"})");
  EXPECT_EQ(nlohmann::json(DappOrigin("https", "a.com", 8443)).dump(),
            R"({"host":"a.com","port":8443,"scheme":"https"})");
  const auto stored =
      core::decode<DappOrigin>(nlohmann::json::parse(R"({"scheme":"HTTPS","host":"A.com","port":443})"));
  EXPECT_EQ(stored.scheme, "HTTPS");
  EXPECT_EQ(stored.host, "A.com");
  EXPECT_EQ(stored.port, 443);
}

class DappSites : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  // The settings and the list as the next launch reads them.
  void open() {
    sites.reset();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    sites = std::make_unique<DappPermissions>(defaults, executor, [this] { return now; });
    observation = sites->observe([this](const std::string& origin) { notices.push_back(origin); });
  }
  std::vector<std::string> origins() const {
    std::vector<std::string> out;
    for (const auto& s : sites->sites().get()) out.push_back(s.origin);
    return out;
  }
  nlohmann::json stored() const { return defaults->value(DappPermissions::key).value_or(nlohmann::json()); }

  static DappOrigin origin(const std::string& host) { return DappOrigin("https", host, std::nullopt); }

  brisel::test::TempHome home;
  support::ManualExecutor executor;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::unique_ptr<DappPermissions> sites;
  DappPermissions::Observation observation;
  std::vector<std::string> notices;
  Date now{800'000'000};
  const Uuid walletA = *Uuid::parse("5F0C6B1E-2D7A-4C1B-9E3F-0A1B2C3D4E5F");
  const Uuid walletB = *Uuid::parse("00000000-0000-4000-8000-000000000001");
  const std::string evmA = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
  const std::string solA = "9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM";
};

TEST_F(DappSites, ConnectingAddsAtTheFrontAndReconnectingKeepsPlaceAndDate) {
  sites->connect(origin("a.com"), walletA, evmA, 1);
  now = now.adding(10);
  sites->connect(origin("b.com"), walletA, evmA, 8453);
  EXPECT_EQ(origins(), (std::vector<std::string>{"https://b.com", "https://a.com"}));

  now = now.adding(10);
  sites->connect(origin("a.com"), walletA, "0x0000000000000000000000000000000000000001", 10);
  EXPECT_EQ(origins(), (std::vector<std::string>{"https://b.com", "https://a.com"}));
  const auto a = sites->site(origin("a.com"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->address, "0x0000000000000000000000000000000000000001");
  EXPECT_EQ(a->chainID, 10u);
  EXPECT_EQ(a->connected, Date{800'000'000});
  EXPECT_EQ(a->lastUsed, Date{800'000'020});

  // Observers hear real changes only.
  int changes = 0;
  const auto connection = sites->sites().connect([&](const auto&) { ++changes; });
  sites->setChain(origin("a.com"), 10);
  EXPECT_EQ(changes, 0);
  sites->setChain(origin("a.com"), 1);
  EXPECT_EQ(changes, 1);
  sites->sites().disconnect(connection);

  // The list and every field survive the next launch.
  const auto before = sites->sites().get();
  open();
  EXPECT_EQ(sites->sites().get(), before);
}

TEST_F(DappSites, EachSideOfASiteFollowsItsWallet) {
  // A Solana connection makes a Solana-only site: chain 1, no EVM address.
  sites->connectSolana(origin("s.com"), walletA, solA);
  auto s = *sites->site(origin("s.com"));
  EXPECT_EQ(s.address, "");
  EXPECT_EQ(s.chainID, 1u);
  EXPECT_EQ(s.solana, solA);
  // Its Solana side gone, nothing is left of it; nothing is announced.
  sites->disconnectSolana(origin("s.com"));
  EXPECT_FALSE(sites->site(origin("s.com")));

  // Both sides: disconnecting Solana keeps the EVM side.
  sites->connect(origin("both.com"), walletA, evmA, 137);
  sites->connectSolana(origin("both.com"), walletA, solA);
  EXPECT_EQ(sites->site(origin("both.com"))->chainID, 137u);
  sites->disconnectSolana(origin("both.com"));
  EXPECT_EQ(sites->site(origin("both.com"))->address, evmA);
  EXPECT_EQ(sites->site(origin("both.com"))->solana, std::nullopt);

  // Another wallet: EVM clears the Solana key, Solana empties the EVM address.
  sites->connectSolana(origin("both.com"), walletA, solA);
  sites->connect(origin("both.com"), walletB, evmA, 137);
  EXPECT_EQ(sites->site(origin("both.com"))->solana, std::nullopt);
  sites->connectSolana(origin("both.com"), walletA, solA);
  EXPECT_EQ(sites->site(origin("both.com"))->address, "");
  EXPECT_EQ(sites->site(origin("both.com"))->walletID, walletA);

  // Chain and use: only the named field moves.
  sites->connect(origin("c.com"), walletA, evmA, 1);
  now = now.adding(5);
  sites->setChain(origin("c.com"), 42161);
  EXPECT_EQ(sites->site(origin("c.com"))->chainID, 42161u);
  EXPECT_EQ(sites->site(origin("c.com"))->lastUsed, Date{800'000'000});
  sites->touch(origin("c.com"));
  EXPECT_EQ(sites->site(origin("c.com"))->lastUsed, Date{800'000'005});

  // Unknown origins: silent, nothing written.
  const auto before = stored();
  sites->setChain(origin("none.com"), 5);
  sites->touch(origin("none.com"));
  sites->disconnectSolana(origin("none.com"));
  EXPECT_EQ(stored(), before);
  executor.drain();
  EXPECT_TRUE(notices.empty());
}

TEST_F(DappSites, DisconnectsAreSavedAndAnnouncedOncePerSiteInOrder) {
  sites->connect(origin("a.com"), walletA, evmA, 1);
  sites->connect(origin("b.com"), walletB, evmA, 1);
  sites->connect(origin("c.com"), walletA, evmA, 1);

  // Text that matches nothing still rewrites the list and announces.
  defaults->remove(DappPermissions::key);
  sites->disconnect("https://nothing.example");
  EXPECT_EQ(stored().size(), 3u);
  executor.drain();
  EXPECT_EQ(notices, (std::vector<std::string>{"https://nothing.example"}));

  // A wallet's sites, in list order.
  notices.clear();
  sites->disconnect(walletA);
  EXPECT_EQ(origins(), (std::vector<std::string>{"https://b.com"}));
  executor.drain();
  EXPECT_EQ(notices, (std::vector<std::string>{"https://c.com", "https://a.com"}));

  // Every site, each once, in order; an empty list announces nothing.
  notices.clear();
  sites->connect(origin("d.com"), walletA, evmA, 1);
  sites->disconnectAll();
  EXPECT_TRUE(sites->sites().get().empty());
  EXPECT_EQ(stored(), nlohmann::json::array());
  executor.drain();
  EXPECT_EQ(notices, (std::vector<std::string>{"https://d.com", "https://b.com"}));
  notices.clear();
  sites->disconnectAll();
  executor.drain();
  EXPECT_TRUE(notices.empty());

  // A removed observer hears nothing more, also of a notice already on its way.
  sites->connect(origin("e.com"), walletA, evmA, 1);
  sites->disconnect("https://e.com");
  observation = {};
  executor.drain();
  EXPECT_TRUE(notices.empty());
}

TEST_F(DappSites, StoredFormHasTheKeysAndTypesOfTheList) {
  sites->connect(origin("a.com"), walletA, evmA, 8453);
  sites->connectSolana(origin("a.com"), walletA, solA);
  const auto list = stored();
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 1u);
  const auto& site = list[0];
  EXPECT_EQ(site["origin"], "https://a.com");
  EXPECT_EQ(site["walletID"], "5F0C6B1E-2D7A-4C1B-9E3F-0A1B2C3D4E5F");
  EXPECT_EQ(site["address"], evmA);
  EXPECT_TRUE(site["chainID"].is_number_integer());
  EXPECT_EQ(site["chainID"], 8453);
  EXPECT_EQ(site["solana"], solA);
  EXPECT_EQ(site["connected"], 800'000'000.0);
  EXPECT_EQ(site["lastUsed"], 800'000'000.0);
  sites->disconnectSolana(origin("a.com"));
  EXPECT_FALSE(stored()[0].contains("solana"));
}

TEST_F(DappSites, ADamagedStoredListIsKeptAsideAndItsGoodSitesStay) {
  const nlohmann::json good = {{"origin", "https://a.com"}, {"walletID", walletA.uuidString()},
                               {"address", evmA},           {"chainID", 1},
                               {"connected", 1.5},          {"lastUsed", 2.5}};
  nlohmann::json noConnected = good;
  noConnected.erase("connected");
  noConnected["origin"] = "https://b.com";
  nlohmann::json second = good;
  second["origin"] = "https://c.com";
  const nlohmann::json damaged = {good, noConnected, "not a site", second};
  defaults->set(DappPermissions::key, damaged);
  open();

  EXPECT_EQ(origins(), (std::vector<std::string>{"https://a.com", "https://c.com"}));
  EXPECT_EQ(sites->site(origin("a.com"))->solana, std::nullopt);  // "solana" may be missing
  ASSERT_TRUE(sites->keptAside());
  EXPECT_TRUE(sites->keptAside()->starts_with("brisel.dapps.sites.corrupt-"));
  EXPECT_EQ(defaults->value(*sites->keptAside()), damaged);
  // The readable sites replaced the list in the same write: the next start keeps nothing aside again,
  // so one damaged record makes one copy, not one more at every start.
  EXPECT_EQ(stored().size(), 2u);
  const auto copies = [this] {
    const auto file = nlohmann::json::parse(*platform::readFile(home.configHome() / "Brisel" / "defaults.json"));
    int n = 0;
    for (const auto& [k, v] : file.items()) n += k.starts_with("brisel.dapps.sites.corrupt-");
    return n;
  };
  EXPECT_EQ(copies(), 1);
  const auto first = *sites->keptAside();
  open();
  open();
  EXPECT_EQ(copies(), 1);
  EXPECT_FALSE(sites->keptAside());
  EXPECT_EQ(origins(), (std::vector<std::string>{"https://a.com", "https://c.com"}));
  EXPECT_EQ(defaults->value(first), damaged);

  // The next save writes the good sites; the copy aside stays as it was.
  sites->touch(origin("c.com"));
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_EQ(defaults->value(first), damaged);

  // A value that is not a list at all: kept aside too, the list starts empty.
  defaults->set(DappPermissions::key, "garbage");
  open();
  EXPECT_TRUE(sites->sites().get().empty());
  ASSERT_TRUE(sites->keptAside());
  EXPECT_EQ(defaults->value(*sites->keptAside()), "garbage");

  // A sound list keeps nothing aside.
  sites->connect(origin("a.com"), walletA, evmA, 1);
  open();
  EXPECT_FALSE(sites->keptAside());
}

// A disconnect is a revocation: when it cannot be written (a full disk) it fails closed. The site is
// cut off at once and gets no account this run, the disconnect is held as unsaved and reported, and a
// retry writes it once the disk has room; only then is it gone at the next start too.
TEST(DappSitesOnAFullDisk, ADisconnectThatCannotBeSavedFailsClosedUntilARetryWritesIt) {
  brisel::test::TempHome home;
  brisel::test::FullFolder disk(home.configHome() / "Brisel");
  if (!disk.ready()) GTEST_SKIP() << "no way to make a folder refuse writes here";
  support::ManualExecutor executor;
  const auto file = disk.path() / "defaults.json";
  auto defaults = std::make_shared<platform::UserDefaults>(file);
  DappPermissions sites(defaults, executor, [] { return Date(800'000'000); });
  const Uuid wallet = *Uuid::parse("5F0C6B1E-2D7A-4C1B-9E3F-0A1B2C3D4E5F");
  const std::string address = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
  for (const char* host : {"a.com", "b.com", "c.com"})
    sites.connect(DappOrigin("https", host, std::nullopt), wallet, address, 1);
  int failures = 0;
  int changes = 0;
  sites.onSaveFailed([&] { ++failures; });
  sites.onUnsavedChanged([&] { ++changes; });
  std::vector<std::string> notices;
  const auto observation = sites.observe([&](const std::string& origin) { notices.push_back(origin); });
  const auto onDisk = [&] {
    const platform::UserDefaults next(file);
    std::vector<std::string> out;
    for (const auto& site : next.value(DappPermissions::key).value_or(nlohmann::json::array()))
      out.push_back(site["origin"]);
    return out;
  };

  disk.fill();
  EXPECT_FALSE(sites.disconnect("https://a.com"));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(sites.site(DappOrigin("https", "a.com", std::nullopt)), std::nullopt);  // no account now
  EXPECT_EQ(sites.unsavedDisconnects(), (std::set<std::string>{"https://a.com"}));
  executor.drain();
  EXPECT_EQ(notices, (std::vector<std::string>{"https://a.com"}));  // open pages lose it at once
  // What the next start would read: still connected, which is why the row offers Retry.
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"https://c.com", "https://b.com", "https://a.com"}));

  EXPECT_FALSE(sites.disconnectAll());
  EXPECT_TRUE(sites.sites().get().empty());
  EXPECT_EQ(sites.unsavedDisconnects().size(), 3u);
  EXPECT_FALSE(sites.retrySave());
  EXPECT_EQ(sites.unsavedDisconnects().size(), 3u);

  disk.drain();
  changes = 0;
  EXPECT_TRUE(sites.retrySave());
  EXPECT_TRUE(sites.unsavedDisconnects().empty());
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(onDisk().empty());
  EXPECT_TRUE(sites.retrySave());  // nothing left to write

  // A site approved again while its disconnect waits is no longer an unsaved disconnect.
  disk.fill();
  sites.connect(DappOrigin("https", "b.com", std::nullopt), wallet, address, 1);
  EXPECT_FALSE(sites.disconnect("https://b.com"));
  EXPECT_EQ(sites.unsavedDisconnects().size(), 1u);
  sites.connect(DappOrigin("https", "b.com", std::nullopt), wallet, address, 1);
  EXPECT_TRUE(sites.unsavedDisconnects().empty());
}

}  // namespace
}  // namespace brisel::wallet
