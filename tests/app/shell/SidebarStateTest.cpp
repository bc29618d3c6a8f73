// The sidebar's rules: which row is highlighted, what its lists hold, what the funds card and the
// account menu say, what its rows do, and the delete confirmation.

#include "app/AppModelFixture.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/shell/SidebarState.h"
#include "app/wallets/WalletsViewModel.h"

#include <QLocale>
#include <unicode/locid.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace brisel::app::test {
namespace {

// Checks a SidebarState against an AppModel that has a signed-in name. Tests set up chats,
// projects or a route on the model, call the state's row and menu actions, then read the result
// from either side. The funds tests also attach a WalletsViewModel over a fixed source, whose
// edits reach the card only after a load or refresh. One of them repeats its readings while the
// process locale is German.
class Sidebar : public AppModelTest {
 protected:
  void SetUp() override {
    model = make(false);
    model->setUser("ada");
    state.setModelObject(model.get());
  }
  // Builds a fresh list from name and colour pairs and hands it to the model in one call, in the
  // order given.
  void addProjects(std::vector<std::pair<std::string, std::uint32_t>> projects) {
    std::vector<Project> list;
    for (auto& [name, hex] : projects) {
      Project p;
      p.name = name;
      p.hex = hex;
      list.push_back(p);
    }
    model->setProjectList(list);
  }
  // Keeps the order of the rows, so tests can check the first and last. A row without an id would
  // give an empty string.
  QStringList ids(const QVariantList& rows) {
    QStringList out;
    for (const auto& row : rows) out << row.toMap().value("id").toString();
    return out;
  }

  std::unique_ptr<AppModel> model;
  SidebarState state;
};

TEST_F(Sidebar, EightPageRowsInOrderAndNoneForTheOtherPages) {
  EXPECT_EQ(state.routes(), (QStringList{"home", "projects", "automations", "trade", "earn", "payments",
                                         "explore", "calendar"}));
}

TEST_F(Sidebar, NewChatIsHighlightedOnlyOnABlankChatOutsideProjects) {
  model->setConversations({conversation("c1", "Budget")});
  struct Case {
    const char* name;
    std::function<void()> go;
    QString route, chat;
  };
  // The cases run in order on one model, so each starts from what the one before left. A new chat
  // inside a project is the odd one: no chat is open, yet the home row must stay unlit.
  const std::vector<Case> cases{
      {"blank chat", [&] { model->newChat(std::nullopt); }, "home", ""},
      {"a chat open", [&] { model->openConversation("c1"); }, "", "c1"},
      {"next chat in a project", [&] { model->newChat(std::string("Ops")); }, "", ""},
      {"another page", [&] { model->open(Route::earn); }, "earn", ""},
      {"a page without a row", [&] { model->open(Route::wallets); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.go();
    EXPECT_EQ(state.activeRoute(), c.route);
    EXPECT_EQ(state.activeChat(), c.chat);
  }
}

TEST_F(Sidebar, PageRowsCallTheModelEvenForThePageShown) {
  model->setConversations({conversation("c1", "Budget")});
  model->openConversation("c1");
  model->setDrawerOpen(true);
  // Home is already the route here, with c1 open on it. The row must still reach the model, which
  // starts a blank chat and shuts the drawer.
  state.openRoute("home");
  EXPECT_EQ(model->currentID(), std::nullopt);
  EXPECT_EQ(model->route(), Route::home);
  EXPECT_FALSE(model->drawerOpen());

  // Opens the page with a tab request, so that the row for the same page has something to clear.
  // Skipping the call because the route is unchanged would leave "perps" in place.
  model->open(Route::trade, std::string("perps"));
  state.openRoute("trade");
  EXPECT_EQ(model->route(), Route::trade);
  EXPECT_EQ(model->tabRequest(), std::nullopt);
}

TEST_F(Sidebar, ProjectsListTheirChatsAndRecentsStopAtFourteen) {
  EXPECT_TRUE(state.projects().isEmpty());
  addProjects({{"Ops", 0x2563EB}, {"Empty", 0xC2410C}});
  std::vector<core::Conversation> chats;
  for (int i = 0; i < 20; ++i)
    chats.push_back(conversation("r" + std::to_string(i), "Recent " + std::to_string(i)));
  // Puts a project chat among the first fourteen. Recents must drop it before counting: r0 to r13
  // remain. Counting first would end the list at r12.
  chats.insert(chats.begin() + 3, conversation("p1", "Plan", std::string("Ops")));
  model->setConversations(chats);

  ASSERT_EQ(state.projects().size(), 2);
  EXPECT_EQ(state.projects()[0].toMap().value("color").toString(), "#2563eb");
  const auto recents = ids(state.recents());
  ASSERT_EQ(recents.size(), SidebarState::maxRecents);
  EXPECT_EQ(recents.front(), "r0");
  EXPECT_EQ(recents.back(), "r13");
  EXPECT_FALSE(recents.contains("p1"));
  EXPECT_EQ(ids(state.projectChats().value("Ops").toList()), QStringList{"p1"});
  EXPECT_TRUE(state.projectChats().value("Empty").toList().isEmpty());

  // Chats in projects only: the recents are empty, whatever the projects hold.
  model->setConversations({conversation("p1", "Plan", std::string("Ops"))});
  EXPECT_FALSE(state.hasRecents());
}

TEST_F(Sidebar, AProjectRowOpensItsPageAndTheChevronOnlyShowsItsChats) {
  addProjects({{"Ops", 0x2563EB}});
  model->open(Route::earn);
  model->setDrawerOpen(true);

  // Folding only edits the expanded list: the route stays on earn, and a second call takes the
  // name out again.
  state.toggleProject("Ops");
  EXPECT_EQ(state.expanded(), QStringList{"Ops"});
  EXPECT_EQ(model->route(), Route::earn);
  state.toggleProject("Ops");
  EXPECT_TRUE(state.expanded().isEmpty());

  state.openProject("Ops");
  EXPECT_EQ(model->route(), Route::projects);
  EXPECT_EQ(model->projectOpen(), "Ops");
  EXPECT_FALSE(model->drawerOpen());
  EXPECT_EQ(state.activeProject(), "Ops");
}

TEST_F(Sidebar, DeleteOnlyAsksAndTheConfirmationDeletesByTheRememberedChat) {
  model->setConversations({conversation("c1", "Budget"), conversation("c2", "Trip")});
  state.askDelete("c1", "Budget");
  EXPECT_EQ(state.deleteMessage(), "\"Budget\" and its messages are removed from this device.");
  EXPECT_EQ(model->conversations().size(), 2u);

  state.cancelDeletion();
  EXPECT_TRUE(state.confirmDelete().isEmpty());
  EXPECT_EQ(model->conversations().size(), 2u);

  state.askDelete("c1", "Budget");
  // Takes no arguments: the id comes from the askDelete call before it, and the remembered chat is
  // cleared afterwards.
  state.confirmDeletion();
  ASSERT_EQ(model->conversations().size(), 1u);
  EXPECT_EQ(model->conversations()[0].id, "c2");
  EXPECT_TRUE(state.confirmDelete().isEmpty());
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(Sidebar, TheAccountShowsTheNamesFirstLetterUpperCased) {
  EXPECT_EQ(state.avatar(), "A");
  EXPECT_EQ(state.shownName(), "ada");
  // The first letter takes two bytes in UTF-8, so the avatar has to be cut by character, not by
  // byte, before it is upper-cased.
  model->setUser("éloïse");
  EXPECT_EQ(state.avatar(), "É");
  // With no name, only the shown name falls back to "You". The avatar and user() stay empty, so
  // callers can still tell that no name is set.
  model->setUser("");
  EXPECT_EQ(state.avatar(), "");
  EXPECT_EQ(state.shownName(), "You");
  EXPECT_EQ(state.user(), "");
}

TEST_F(Sidebar, MenuItemsOpenTheirPages) {
  state.openPage("settings", "profile");
  EXPECT_EQ(model->route(), Route::settings);
  EXPECT_EQ(model->tabRequest(), "profile");
  state.openWallets("create");
  EXPECT_EQ(model->route(), Route::wallets);
  EXPECT_EQ(model->tabRequest(), "create");
  state.openWallets();
  EXPECT_EQ(model->tabRequest(), std::nullopt);
  // An unknown page name is ignored, and the route stays on wallets from the call before.
  state.openPage("nowhere");
  EXPECT_EQ(model->route(), Route::wallets);
  state.showHelp();
  EXPECT_EQ(model->messages().size(), 2u);
}

TEST_F(Sidebar, TheFundsCardFollowsTheWalletList) {
  auto source = std::make_shared<FixedWalletSource>();
  WalletsViewModel wallets(source);
  state.setWalletsObject(&wallets);
  // Before the first load an empty wallet list means "not known yet", so there is no prompt to
  // create a wallet.
  EXPECT_EQ(state.fundsState(), "loading");
  EXPECT_EQ(state.fundsText(), "$0");
  EXPECT_FALSE(state.walletPrompt());

  // Shown before the first load: it loads, and with no wallet the prompt takes the card's place.
  state.fundsShown();
  EXPECT_TRUE(wallets.loaded());
  EXPECT_TRUE(state.walletPrompt());

  platform::Uuid::Bytes bytes{};
  bytes.fill(7);
  wallet::WalletRecord record;
  // The same id keys the balances below, so the record and its balance are matched by its uuid
  // string and the chain's id.
  record.id = platform::Uuid(bytes);
  source->records = {record};
  // ETH has 18 decimals, so this is 1.5 ETH. At the price of 3000 set below it comes to $4,500.
  source->balances[record.id.uuidString()][wallet::Chain::base().id] = {
      {wallet::Chain::base(), std::nullopt, wallet::UInt128(1'500'000'000'000'000'000ULL)}};
  source->prices["ETH"] = {3000, std::nullopt};
  state.fundsShown();  // already loaded: nothing
  // The source has a wallet by now, but the prompt remains because fundsShown loads only once. It
  // takes refresh to pick up the new record.
  EXPECT_TRUE(state.walletPrompt());
  wallets.refresh();
  EXPECT_FALSE(state.walletPrompt());
  EXPECT_EQ(state.fundsState(), "value");
  EXPECT_EQ(state.fundsText(), "$4,500");
  EXPECT_EQ(state.walletsLine(), "$4,500");

  // The balance is still there but has no price, so the card must say so rather than show $0, and
  // the wallets line goes blank.
  source->prices.clear();
  wallets.refresh();
  EXPECT_EQ(state.fundsState(), "unavailable");
  EXPECT_EQ(state.fundsText(), "Unavailable");
  EXPECT_EQ(state.walletsLine(), "");
}

// German built for this process from the system's locale sources (only C and C.UTF-8 come
// installed): its C library locale, Qt's default and ICU's default all say German.
class GermanProcess {
 public:
  GermanProcess() {
    const auto dir = std::filesystem::path(testing::TempDir()) / "brisel-locales";
    // A locale built by an earlier run in the same temp directory is reused.
    if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
      std::filesystem::create_directories(dir);
      const std::string command =
          "localedef -c -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' 2>/dev/null";
      // The exit status is not used: whether setlocale can load the result decides ok_.
      [[maybe_unused]] const int status = std::system(command.c_str());
    }
    ::setenv("LOCPATH", dir.c_str(), 1);
    // Copied into a string at once, because a later setlocale call may overwrite the text this
    // pointer refers to. All three defaults are saved before any is changed.
    saved_ = std::setlocale(LC_ALL, nullptr);
    savedQt_ = QLocale();
    savedIcu_ = icu::Locale::getDefault();
    // LOCPATH has to be set before this call, since the C library looks there for the built
    // locale.
    ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
  }
  // Restores the three defaults even when a failed ASSERT leaves the test early, so later tests in
  // this process don't run in German.
  ~GermanProcess() {
    std::setlocale(LC_ALL, saved_.c_str());
    ::unsetenv("LOCPATH");
    QLocale::setDefault(savedQt_);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(savedIcu_, status);
  }
  // Covers the C library locale only. The test checks Qt's default separately.
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  QLocale savedQt_;
  icu::Locale savedIcu_;
  bool ok_ = false;
};

// The funds total is money text: the same in US English whatever locale the process runs in.
TEST_F(Sidebar, TheFundsTotalReadsTheSameInAGermanProcess) {
  auto source = std::make_shared<FixedWalletSource>();
  WalletsViewModel wallets(source);
  state.setWalletsObject(&wallets);
  platform::Uuid::Bytes bytes{};
  bytes.fill(7);
  wallet::WalletRecord record;
  record.id = platform::Uuid(bytes);
  source->records = {record};
  source->balances[record.id.uuidString()][wallet::Chain::base().id] = {
      {wallet::Chain::base(), std::nullopt, wallet::UInt128(1'500'000'000'000'000'000ULL)}};

  // Sets the price, reloads and reads both texts, so the same steps run before and inside the
  // German block. With 1.5 ETH, a price of 7 gives 10.50 and 2469.5 gives 3704.25.
  const auto texts = [&](double ethPrice) {
    source->prices["ETH"] = {ethPrice, std::nullopt};
    wallets.refresh();
    return std::pair(state.fundsText(), state.walletsLine());
  };
  const auto small = texts(7);       // $10.50
  const auto large = texts(2469.5);  // $3,704.25, shown whole
  EXPECT_EQ(small.first, "$10.50");
  EXPECT_EQ(large.first, "$3,704");
  {
    GermanProcess german;
    ASSERT_TRUE(german.ok()) << "localedef could not build de_DE.UTF-8";
    // Proves that the process really formats in German. Without these checks the comparisons below
    // could pass with no locale change at all.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(QLocale().toString(10.5), "10,5");
    EXPECT_EQ(texts(7), small);
    EXPECT_EQ(texts(2469.5), large);
    source->prices.clear();
    wallets.refresh();
    EXPECT_EQ(state.fundsText(), "Unavailable");
  }
}

}  // namespace
}  // namespace brisel::app::test
