// The catalogue sheet's rules and state: the search in the user's locale, the rows' logo keys, the
// list model under Qt's model tester, and the question a chosen row sends through the app model.

#include "app/trade/TradeExplore.h"
#include "app/trade/TradeExploreState.h"
#include "app/AppModelFixture.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

TradeExploreItem entry(std::string name, std::string sub, std::optional<std::string> tag = std::nullopt,
                       std::string logo = "", bool known = false) {
  TradeExploreItem item;
  item.name = std::move(name);
  item.logo = logo.empty() ? item.name : std::move(logo);
  item.sub = std::move(sub);
  item.tag = std::move(tag);
  item.logoKnown = known;
  return item;
}

const std::vector<TradeExploreItem> catalogue{
    entry("Ethereum", "Hyperliquid perp, $1.2B volume"), entry("Bitcoin", "Hyperliquid perp, $3.4B volume"),
    entry("Lido", "Staked eth, 3.1% APY", "LST"),        entry("Gold", "XYZ perp, $80M volume"),
    entry("Ethena", "Synthetic dollar", "eth-yield"),    entry("İstanbul", "A city"),
};

std::vector<std::size_t> shown(std::string_view query, const std::string& locale = "en_US") {
  return TradeExplore::filtered(catalogue, query, locale);
}

TEST(TradeExplore, TheSearchLooksInNameSubtitleAndTagWithoutRegardToCase) {
  struct Case {
    const char* query;
    std::vector<std::size_t> rows;
  };
  const std::vector<Case> cases{
      {"", {0, 1, 2, 3, 4, 5}},
      {"ETH", {0, 2, 4}},  // a name, a subtitle, a name again: the catalogue's order
      {"lst", {2}},        // the tag is searched
      {"-YIELD", {4}},
      {" ", {0, 1, 2, 3, 4, 5}},  // not trimmed: the joining spaces match
      {"perp, $", {0, 1, 3}},
      {"dogecoin", {}},
      {"Ethereum ", {0}},  // the space after the name
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.query), c.rows) << '"' << c.query << '"';
}

TEST(TradeExplore, TheSearchFoldsCaseByTheLocalesRules) {
  // Turkish pairs the dotted capital İ with i and the dotless ı with I.
  EXPECT_EQ(shown("istanbul", "tr_TR"), std::vector<std::size_t>{5});
  EXPECT_EQ(TradeExplore::folded("I", "tr_TR"), "ı");
  EXPECT_EQ(TradeExplore::folded("I", "en_US"), "i");
  EXPECT_EQ(TradeExplore::searchText(catalogue[2]), "Lido Staked eth, 3.1% APY LST");
  EXPECT_EQ(TradeExplore::searchText(catalogue[0]), "Ethereum Hyperliquid perp, $1.2B volume ");
}

TEST(TradeExplore, TheTextLocaleFollowsTheEnvironment) {
  const char* all = std::getenv("LC_ALL");
  const std::string saved = all ? all : "";
  ::setenv("LC_ALL", "tr_TR.UTF-8", 1);
  EXPECT_EQ(TradeExplore::textLocale(), "tr_TR");
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(TradeExplore::textLocale(), "en_US");
  if (all)
    ::setenv("LC_ALL", saved.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

TEST(TradeExplore, ARowsLogoKeyIsItsLogoWhenKnownOrACarriedTokenLogo) {
  EXPECT_EQ(TradeExplore::logoKey(entry("Aave", "x", std::nullopt, "aave", true)), "aave");
  EXPECT_EQ(TradeExplore::logoKey(entry("Bitcoin", "x", std::nullopt, "btc")), "btc");  // not upper-cased
  EXPECT_EQ(TradeExplore::logoKey(entry("Pendle", "x", std::nullopt, "pendle")), std::nullopt);
  EXPECT_EQ(TradeExplore::question(catalogue[1]), "Tell me about Bitcoin");
}

TEST(TradeExplore, IdentityJoinsNameAndTag) {
  EXPECT_EQ(entry("Lido", "a", "LST").id(), "LidoLST");
  EXPECT_EQ(entry("Lido", "a").id(), "Lido");
  EXPECT_NE(entry("Lido", "a", "LST"), entry("Lido", "a", "LRT"));
  EXPECT_NE(entry("Lido", "a", ""), entry("Lido", "a"));  // a present empty tag is not an absent one
  EXPECT_EQ(entry("Lido", "a", "").id(), entry("Lido", "a").id());
}

class TradeExploreStateTest : public AppModelTest {};

TEST_F(TradeExploreStateTest, TheRowsFollowTheQueryAndAChosenRowAsksTheAssistant) {
  auto model = make(false);
  TradeExploreState state;
  QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_TRUE(state.empty());
  int emptyChanges = 0;
  QObject::connect(&state, &TradeExploreState::emptyChanged, [&] { ++emptyChanges; });

  state.setItems(TradeExploreState::variants(catalogue));
  EXPECT_EQ(state.rows()->count(), 6);
  EXPECT_FALSE(state.empty());
  state.setQuery("eth");
  ASSERT_EQ(state.rows()->count(), 3);
  const auto at = [&](int row, int role) {
    return state.rows()->data(state.rows()->index(row), role).toString();
  };
  EXPECT_EQ(at(1, TradeExploreListModel::NameRole), "Lido");
  EXPECT_EQ(at(1, TradeExploreListModel::IdRole), "LidoLST");
  EXPECT_EQ(at(1, TradeExploreListModel::TagRole), "LST");
  EXPECT_EQ(at(0, TradeExploreListModel::MetricRole), "");
  state.setQuery("nothing like it");
  EXPECT_TRUE(state.empty());
  EXPECT_EQ(emptyChanges, 2);

  // Without a model nothing is sent; with one, the row's question goes out as the user's message.
  state.setQuery("bit");
  state.choose(0);
  EXPECT_TRUE(model->messages().empty());
  state.setModel(model.get());
  state.choose(5);  // not a shown row
  EXPECT_TRUE(model->messages().empty());
  state.choose(0);
  ASSERT_FALSE(model->messages().empty());
  EXPECT_EQ(model->messages().front().text, "Tell me about Bitcoin");
  EXPECT_EQ(model->messages().front().role, core::Message::Role::user);
}

TEST_F(TradeExploreStateTest, AnEntryRoundTripsThroughItsViewForm) {
  TradeExploreItem item = entry("Gold", "XYZ perp", "xyz", "GOLD", true);
  item.metric = "$2,412";
  EXPECT_EQ(TradeExploreState::item(TradeExploreState::variant(item)), item);
  const TradeExploreItem bare = entry("Gold", "XYZ perp");
  EXPECT_FALSE(TradeExploreState::variant(bare).contains("metric"));
  EXPECT_EQ(TradeExploreState::item(TradeExploreState::variant(bare)), bare);
}

}  // namespace
}  // namespace brisel::app::test
