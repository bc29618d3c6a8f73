// "Your sites" over real user defaults: the site kept of an address (its port too), host-and-port
// comparison under either scheme, the names, the chips' logos, and a stored list that does not read.

#include "app/stores/SavedSites.h"

#include "app/shell/Toasts.h"
#include "support/FullFolder.h"
#include "support/TempHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brisel::app {
namespace {

// Runs a real SavedSites over a defaults file in a temporary home. A test makes a store, adds or
// removes addresses, then reads the result through the site list, the model's roles or the text
// under SavedSites::key. Stores made within one test share the same defaults object, so a second
// make() loads what the first one saved.
class SavedSitesTest : public ::testing::Test {
 protected:
  // The directory knows a single host and the clock stands still, so logos and the names of
  // set-aside lists can be predicted. A second call replaces the tester, and from then on the
  // newest store's model is the one being checked.
  std::unique_ptr<SavedSites> make() {
    auto sites = std::make_unique<SavedSites>(
        SavedSites::Parts{.defaults = defaults,
                          .directoryName = [](const std::string& host) -> std::optional<std::string> {
                            if (host == "app.uniswap.org") return "Uniswap";
                            return std::nullopt;
                          },
                          .now = [] { return platform::Date::fromUnix(1'700'000'000); }});
    // In Fatal mode a broken model rule aborts the program at the change that caused it.
    tester = std::make_unique<QAbstractItemModelTester>(
        sites.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    return sites;
  }
  std::vector<std::string> urls(const SavedSites& sites) {
    std::vector<std::string> out;
    for (const auto& site : sites.sites()) out.push_back(site.url);
    return out;
  }
  QString role(const SavedSites& sites, int row, SavedSites::Role r) {
    return sites.data(sites.index(row), r).toString();
  }
  // Gives nullopt when the key holds no text, which tells a list that was not written from an
  // empty one saved as "[]".
  std::optional<std::string> stored() { return defaults->string(SavedSites::key); }

  // Declared before the defaults because their path is taken from it, and members are built in
  // this order.
  test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  std::unique_ptr<QAbstractItemModelTester> tester;
};

// "Your sites" on a disk that takes no more bytes: an add or remove that cannot be stored leaves the
// rows as stored and shows the save toast; nothing is thrown.
TEST(SavedSitesOnAFullDisk, AChangeThatCannotBeStoredLeavesTheRows) {
  test::TempHome home;
  test::FullFolder disk(home.configHome() / "Brisel");
  if (!disk.ready()) GTEST_SKIP() << "no way to make a folder refuse writes here";
  // Keeps the texts in order, so the test can check the wording and also how many toasts came.
  struct Shown : Toasts {
    void show(const std::string& text, std::optional<Kind>) override { shown.push_back(text); }
    std::vector<std::string> shown;
  } toasts;
  // The defaults file lies inside the folder that is filled later, so the refusal hits the store's
  // own save.
  auto defaults = std::make_shared<platform::UserDefaults>(disk.path() / "defaults.json");
  SavedSites sites({.defaults = defaults, .toasts = &toasts});
  sites.add("https://kept.example", "Kept");
  // The first site is saved while writes still work. The add and the remove that follow are both
  // refused, which makes the two equal toasts expected below.
  disk.fill();
  sites.add("https://new.example", "New");
  sites.remove("https://kept.example");
  EXPECT_EQ(sites.count(), 1);
  EXPECT_TRUE(sites.contains("https://kept.example"));
  EXPECT_FALSE(sites.contains("https://new.example"));
  EXPECT_EQ(toasts.shown, (std::vector<std::string>(2, "Couldn't save your changes. Check free space on this device.")));
  // Once writes work again the same remove succeeds and the toast count stays at 2, so a failed
  // save doesn't block later ones.
  disk.drain();
  sites.remove("https://kept.example");
  EXPECT_EQ(sites.count(), 0);
  EXPECT_EQ(toasts.shown.size(), 2u);
}

TEST_F(SavedSitesTest, KeepsSchemeHostAndPortOnly) {
  auto sites = make();
  sites->add("https://app.example.com:8443/swap/x?ref=1#top", "Example");
  // The user name and password are dropped along with the path, so they don't end up in the saved
  // list.
  sites->add("https://user:pw@plain.example/a", "Plain");
  // 443 is the default port of https, so it is left out of the kept address, and the address
  // without a port matches it later.
  sites->add("https://default.example:443/", "");
  // The list runs newest first, the reverse of the adds above.
  EXPECT_EQ(urls(*sites), (std::vector<std::string>{"https://default.example", "https://plain.example",
                                                    "https://app.example.com:8443"}));
  // Another port is another origin: the site saved from 8443 is only that one.
  EXPECT_TRUE(sites->contains("https://app.example.com:8443/other"));
  EXPECT_TRUE(sites->contains("http://app.example.com:8443"));
  EXPECT_FALSE(sites->contains("https://app.example.com/"));
  EXPECT_FALSE(sites->contains("https://app.example.com:9000/"));
  EXPECT_TRUE(sites->contains("https://default.example/"));
  // Reopened from the settings, the list is the same.
  auto again = make();
  EXPECT_EQ(again->sites(), sites->sites());
}

TEST_F(SavedSitesTest, OneEntryPerHostUnderEitherScheme) {
  auto sites = make();
  sites->add("https://a.example/x", "A page");
  sites->add("https://b.example", "B");
  // Same host and port as the first entry, so it takes that entry's place: the count stays 2, and
  // the entry moves to the top with the new scheme and title.
  sites->add("http://a.example/y", "A again");
  ASSERT_EQ(sites->count(), 2);
  EXPECT_EQ(sites->sites()[0], (core::SavedSite{"http://a.example", "A again"}));
  EXPECT_EQ(sites->sites()[1].url, "https://b.example");
  EXPECT_TRUE(sites->contains("https://a.example"));
  // Removes the entry stored under http, since neither the scheme nor the path takes part in the
  // match.
  sites->remove("https://a.example/z");
  EXPECT_EQ(urls(*sites), std::vector<std::string>{"https://b.example"});
  EXPECT_EQ(stored(), R"([{"url":"https://b.example","title":"B"}])");
}

TEST_F(SavedSitesTest, AddressesWithoutAHostChangeNothing) {
  auto sites = make();
  QSignalSpy changes(sites.get(), &SavedSites::sitesChanged);
  // None of these yields a host: an empty text, a text with no scheme, a scheme that carries no
  // host, and a file address whose host part is empty.
  for (const char* url : {"", "not a url", "mailto:someone@example.com", "file:///etc/hosts"}) {
    sites->add(url, "x");
    sites->remove(url);
    EXPECT_FALSE(sites->contains(url)) << url;
  }
  EXPECT_EQ(sites->count(), 0);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(stored(), std::nullopt);  // nothing written
  // A remove that matches nothing still saves the list.
  sites->remove("https://none.example");
  EXPECT_EQ(stored(), "[]");
}

TEST_F(SavedSitesTest, Names) {
  struct Case {
    std::string url, title, name;
  };
  const std::string t28(28, 'x');
  const std::string t29(29, 'y');
  // Shows that the limit counts characters: counted in bytes this title would be 29 long and the
  // host would be shown instead.
  const std::string accented = "\u00e9" + std::string(27, 'e');  // 28 characters, 29 bytes
  for (const auto& c : std::vector<Case>{
           {"https://a.example", "  Title \n", "Title"},
           {"https://a.example", t28, t28},
           {"https://a.example", "  " + t28 + "\t", t28},
           {"https://a.example", t29, "a.example"},
           {"https://a.example", "    ", "a.example"},
           {"https://a.example", "", "a.example"},
           {"https://www.a.example", "", "a.example"},
           {"https://WWW.a.example", "", "WWW.a.example"},
           {"https://a.example:8443", "", "a.example"},
           {"not a url", "", "not a url"},
           {"https://a.example", accented, accented},
       }) {
    EXPECT_EQ(SavedSites::name({c.url, c.title}), c.name) << c.url << " / " << c.title;
  }
}

TEST_F(SavedSitesTest, ChipsShowTheDirectoryLogoOrTheHttpsFavicon) {
  auto sites = make();
  sites->add("https://app.uniswap.org/swap", "");
  sites->add("http://plain.example:8080/", "Plain");
  ASSERT_EQ(sites->rowCount(), 2);
  EXPECT_EQ(role(*sites, 0, SavedSites::nameRole), "Plain");
  EXPECT_EQ(role(*sites, 0, SavedSites::logoKeyRole), "");
  // The favicon address is built from the host alone: the site was saved under http with port
  // 8080, yet https without a port is used.
  EXPECT_EQ(role(*sites, 0, SavedSites::logoRemoteRole), "https://plain.example/favicon.ico");
  EXPECT_EQ(role(*sites, 0, SavedSites::urlRole), "http://plain.example:8080");
  EXPECT_EQ(role(*sites, 1, SavedSites::logoKeyRole), "Uniswap");
  EXPECT_EQ(role(*sites, 1, SavedSites::logoRemoteRole), "");
  // The directory name picks the logo and doesn't replace the site's own name, which comes from
  // the host here because the title is empty.
  EXPECT_EQ(role(*sites, 1, SavedSites::nameRole), "app.uniswap.org");
}

TEST_F(SavedSitesTest, AddingAgainMovesToTheTopWithTheNewTitle) {
  auto sites = make();
  sites->add("https://a.example", "Page title");
  sites->add("https://b.example", "");
  // An empty title replaces the earlier one instead of keeping "Page title", so the name falls
  // back to the host.
  sites->add("https://a.example", "");
  EXPECT_EQ(sites->sites()[0], (core::SavedSite{"https://a.example", ""}));
  EXPECT_EQ(SavedSites::name(sites->sites()[0]), "a.example");
}

TEST_F(SavedSitesTest, DamagedDataIsKeptAsideBeforeTheNextSave) {
  struct Case {
    const char* what;
    nlohmann::json stored;
  };
  for (const auto& c : std::vector<Case>{{"not JSON", "[{\"url\":"},
                                         {"an object", "{\"url\":\"https://a.example\",\"title\":\"\"}"},
                                         {"a member missing", "[{\"url\":\"https://a.example\"}]"},
                                         {"not a text", nlohmann::json::array({1, 2})}}) {
    SCOPED_TRACE(c.what);
    // The clock is fixed, so every case would use the same aside name. Without this remove, the
    // second case would find the name taken and its data would go under the "-1" name.
    defaults->remove("briselSavedSites.corrupt-1700000000");
    defaults->set(SavedSites::key, c.stored);
    auto sites = make();
    EXPECT_EQ(sites->count(), 0);
    EXPECT_EQ(defaults->value(SavedSites::key), c.stored);  // not written at load
    sites->add("https://new.example", "");
    // The damaged value is copied aside before the new list is written over it, so nothing the
    // user had is lost.
    EXPECT_EQ(defaults->value("briselSavedSites.corrupt-1700000000"), c.stored);
    EXPECT_EQ(stored(), R"([{"url":"https://new.example","title":""}])");
    // Kept aside once: later saves only write the list.
    sites->add("https://other.example", "");
    // A second save that set data aside again would find the first name taken and use this one.
    EXPECT_FALSE(defaults->value("briselSavedSites.corrupt-1700000000-1").has_value());
  }
}

TEST_F(SavedSitesTest, AnAsideNameInUseIsNotOverwritten) {
  defaults->set("briselSavedSites.corrupt-1700000000", "earlier");
  defaults->set(SavedSites::key, "garbage");
  auto sites = make();
  sites->add("https://a.example", "");
  EXPECT_EQ(defaults->string("briselSavedSites.corrupt-1700000000"), "earlier");
  // The first free name is taken by adding a number, so the earlier copy survives beside the new
  // one.
  EXPECT_EQ(defaults->string("briselSavedSites.corrupt-1700000000-1"), "garbage");
}

}  // namespace
}  // namespace brisel::app
