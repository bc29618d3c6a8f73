// The Explore page's state over a real app model, saved sites and an Explore store without a TVL
// service: the tab that typing and tab requests select, what Return and the typed-site row open, the
// add-site toasts, and the Trending status once the store has failed.

#include "app/explore/ExploreState.h"

#include "app/AppModelFixture.h"
#include "app/stores/ExploreStore.h"
#include "app/stores/SavedSites.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brisel::app {
namespace {

// Opening a site only records the address and the dapp's name in `opened`, so the tests can tell
// what would open, and in which order, without a browser.
class ExploreStateTest : public test::AppModelTest {
 protected:
  // The model comes first because the state is built over it.
  void SetUp() override {
    model = make(false);
    state = std::make_unique<ExploreState>(ExploreState::Parts{
        .model = *model,
        .store = store,
        .saved = saved,
        .toasts = toasts,
        .open = [this](const std::string& url,
                       const std::optional<std::string>& dapp) { opened.emplace_back(url, dapp); },
        .locale = [] { return std::string("en_US"); }});
  }
  // Taken down in the reverse order, the state before the model it was built over. The drain then
  // runs what is still queued on main while the store and the saved sites, which are members, are
  // alive.
  void TearDown() override {
    state.reset();
    model.reset();
    main.drain();
  }

  std::unique_ptr<AppModel> model;
  // With no service, a refresh ends in failure, which the Trending test below relies on.
  ExploreStore store{{.main = main, .api = nullptr}};
  SavedSites saved{{.defaults = defaults}};
  std::unique_ptr<ExploreState> state;
  std::vector<std::pair<std::string, std::optional<std::string>>> opened;
};

TEST_F(ExploreStateTest, TypingShowsAllAndEmptyingKeepsIt) {
  EXPECT_EQ(state->tab(), "new");
  EXPECT_FALSE(state->compact());
  // One space is enough to switch the tab, yet it filters nothing, so the rows hold the whole
  // catalogue.
  state->setQ(" ");
  EXPECT_EQ(state->tab(), "all");
  EXPECT_EQ(state->rows().size(), static_cast<qsizetype>(ExploreData::dapps().size()));
  state->setQ("");
  EXPECT_EQ(state->tab(), "all");
  state->setTab("trending");
  // An unknown tab text is ignored: the tab stays on Trending and does not fall back to the first
  // one.
  state->setTab("bogus");
  EXPECT_EQ(state->tab(), "trending");
  state->setWidth(639);
  EXPECT_TRUE(state->compact());
  EXPECT_EQ(state->cardWidth(), 150);
  state->setWidth(640);
  EXPECT_FALSE(state->compact());
}

TEST_F(ExploreStateTest, ReturnOnABareHostOpensItAndClearsTheField) {
  state->setQ("app.example.com");
  EXPECT_EQ(state->typedHost(), "app.example.com");
  // Submitting clears the field when something opens. The next case opens nothing, and there the
  // text stays.
  state->submit();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "https://app.example.com");
  EXPECT_EQ(opened[0].second, std::nullopt);
  EXPECT_EQ(state->q(), "");
  // A dapp's name does nothing: the All tab lists it.
  state->setQ("Aave");
  state->submit();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(state->q(), "Aave");
  // A close match opens its site with the dapp.
  state->setQ("uniswop");
  state->submit();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1],
            std::make_pair(std::string("https://app.uniswap.org"), std::optional<std::string>("Uniswap")));
  // A card's Open keeps the query.
  state->setQ("perps");
  // The dapp is named by its catalogue name, and the address that opens comes from its entry
  // there.
  state->openDapp("Aave");
  EXPECT_EQ(opened.back().first, "https://app.aave.com");
  EXPECT_EQ(state->q(), "perps");
}

TEST_F(ExploreStateTest, TheTypedSiteRowAddsAndOpens) {
  state->setQ("my.example");
  EXPECT_FALSE(state->typedSaved());
  QSignalSpy savedChanges(state.get(), &ExploreState::savedChanged);
  // The address is saved in full, with https in front, and goes to the front of the list.
  // typedSaved must turn true for the text still in the field, and savedChanged is what tells the
  // page to look again.
  state->addSite(state->q());
  EXPECT_TRUE(state->typedSaved());
  EXPECT_GE(savedChanges.count(), 1);
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, "Added my.example");
  EXPECT_EQ(toasts.shown.back().second, std::nullopt);
  EXPECT_EQ(state->q(), "my.example");  // kept after adding
  EXPECT_EQ(saved.sites().front(), (core::SavedSite{"https://my.example", ""}));
  // The argument is what gets added, not the field. The refused text therefore leaves "my.example"
  // in the field, and openTyped still opens that site.
  state->addSite("no address");
  EXPECT_EQ(toasts.shown.back().first, "That isn't a web address");
  state->openTyped();
  EXPECT_EQ(opened.back().first, "https://my.example");
  EXPECT_EQ(state->q(), "");
}

TEST_F(ExploreStateTest, TabRequestsOfThePageOnly) {
  // A request that names none of this page's tabs stays on the model, so that whoever it is meant
  // for can still take it. One that does match is cleared once used; otherwise the page would jump
  // back to Trending each time it appears.
  model->setTabRequest("positions");
  state->appeared();
  EXPECT_EQ(state->tab(), "new");
  EXPECT_EQ(model->tabRequest(), std::optional<std::string>("positions"));
  model->setTabRequest("trending");
  state->appeared();
  EXPECT_EQ(state->tab(), "trending");
  EXPECT_EQ(model->tabRequest(), std::nullopt);
}

TEST_F(ExploreStateTest, TheEmptyBlockAndTrendingWithoutData) {
  state->setQ("zzqx wvvk");
  EXPECT_TRUE(state->rows().isEmpty());
  EXPECT_TRUE(state->showEmpty());
  EXPECT_TRUE(state->noMatch());
  EXPECT_EQ(state->webSearchLabel(), "Search the web for \"zzqx wvvk\"");
  // The space in the query must be encoded as %20 in the link. Opening the search clears the
  // field, and with no query the empty block goes too.
  state->searchWeb();
  EXPECT_EQ(opened.back().first, "https://duckduckgo.com/?q=zzqx%20wvvk");
  EXPECT_EQ(state->q(), "");
  EXPECT_FALSE(state->showEmpty());

  // Before a first refresh the status is "loading", not "failed".
  EXPECT_EQ(state->trendingKind(), "loading");
  int done = 0;
  store.refresh(true, [&] { ++done; });
  // The callback arrives through main's queue, so the test must drain it itself. The ASSERT ends
  // the test if no job comes within 20 seconds, where a plain wait could hang.
  while (done < 1) {
    ASSERT_TRUE(main.waitForJob(std::chrono::seconds(20)));
    main.drain();
  }
  EXPECT_EQ(state->trendingKind(), "failed");
  EXPECT_EQ(state->trendingText(), "Couldn't reach DefiLlama");
  EXPECT_TRUE(state->trending().isEmpty());
}

}  // namespace
}  // namespace brisel::app
