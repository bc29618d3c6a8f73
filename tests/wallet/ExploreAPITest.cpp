// The Explore directory's TVL figures against a local stand-in of the TVL service: the body forms of
// /tvl, the slugs of parent keys and their aliases, at most eight requests at once, the failure when
// nothing comes back, and the weighted 7-day change with its 2 %, 80 % and -100 rules.

#include "MarketFake.h"

#include "wallet/market/ExploreAPI.h"
#include "wallet/market/MarketError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace brisel::wallet {
namespace {

using Answer = test::MarketFake::Answer;
using nlohmann::json;

// Surrounding white space is trimmed, and what is left must be a single finite number above zero.
// So "12 3" fails for its tail, and "0" and "-3" give nullopt just as text does: a caller can't
// tell a zero TVL from an unreadable one.
TEST(ExploreTVLBody, Forms) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases{
      {"  1234.5\n", 1234.5}, {"1e9", 1e9},          {"0", std::nullopt},          {"-3", std::nullopt},
      {"NaN", std::nullopt},  {"abc", std::nullopt}, {"", std::nullopt},           {"12 3", std::nullopt},
      {"inf", std::nullopt},  {"\t42\r\n", 42.0},    {"{\"tvl\":1}", std::nullopt}};
  for (const auto& [body, expected] : cases) EXPECT_EQ(ExploreAPI::figure(body), expected) << body;
}

TEST(ExploreTVLBody, SlugsOfKeys) {
  EXPECT_EQ(ExploreAPI::slug("lido"), "lido");
  EXPECT_EQ(ExploreAPI::slug("parent#aave"), "aave");
  // Stripping "parent#" comes first and the alias is looked up on the rest: "parent#astherus"
  // becomes "astherus", then "aster". A name without an alias, like "aave" above, stays as
  // stripped.
  EXPECT_EQ(ExploreAPI::slug("parent#astherus"), "aster");
  EXPECT_EQ(ExploreAPI::slug("parent#kamino-finance"), "kamino");
  EXPECT_EQ(ExploreAPI::slug("astherus"), "astherus") << "the aliases are of parent keys only";
}

// gtest builds a new fixture for each test, so the request log starts empty; the exact request
// count in AtMostEightInFlight relies on that.
class ExploreService : public ::testing::Test {
 protected:
  ExploreService() : api_(std::make_shared<const MarketHTTP>(MarketHTTP::Options{}), fake_.origin()) {}
  // Must stay declared before api_: members are built in declaration order, and api_ takes its
  // origin from the running fake.
  test::MarketFake fake_;
  ExploreAPI api_;
};

TEST_F(ExploreService, TVLRequestsAndTheirBodies) {
  fake_.respondWith([](const auto& r) {
    if (r.path == "/tvl/aster") return Answer{200, "  1234.5\n"};
    if (r.path == "/tvl/lido") return Answer{200, "2e10"};
    if (r.path == "/tvl/zero") return Answer{200, "0"};
    if (r.path == "/tvl/nan") return Answer{200, "NaN"};
    if (r.path == "/tvl/a b") return Answer{200, "7"};
    return Answer{404, "not found"};
  });
  // Totals come back under the key that was asked, not the slug that was sent: /tvl/aster fills
  // "parent#astherus". The zero, NaN and 404 answers just drop their keys, since other keys did
  // get a figure.
  const auto totals = api_.tvls({"parent#astherus", "lido", "zero", "nan", "missing", "a b"});
  EXPECT_EQ(totals, (ExploreAPI::Totals{{"parent#astherus", 1234.5}, {"lido", 2e10}, {"a b", 7}}));
  bool sawSegment = false;
  // The handler above matches the decoded path "/tvl/a b", so only the raw target shows that the
  // space was escaped.
  for (const auto& r : fake_.requests()) sawSegment |= r.target == "/tvl/a%20b";
  EXPECT_TRUE(sawSegment);
}

TEST_F(ExploreService, NothingBackIsAFailure) {
  fake_.respondWith([](const auto&) { return Answer{500, ""}; });
  try {
    api_.tvls({"lido", "parent#aave"});
    // Reached only when tvls returns normally; an exception of another type isn't caught here and
    // fails the test too.
    FAIL();
  } catch (const MarketError& e) {
    EXPECT_EQ(e.kind(), MarketError::Kind::shape);
  }
}

TEST_F(ExploreService, AtMostEightInFlight) {
  std::atomic<int> inFlight{0}, most{0};
  fake_.respondWith([&](const auto&) {
    const int now = ++inFlight;
    // Raises the maximum without a lock. A failed exchange reloads `seen`: with now = 5 and seen =
    // 3, if another thread stores 6 first, `seen` becomes 6 and the loop ends with 6 kept.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {}
    // Holds each request open long enough for others to arrive; with instant answers the peak
    // would say little about the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // Counted down before the answer leaves. Otherwise the client could start its next request
    // while this one still counts, and a correct limit of eight could read as nine.
    --inFlight;
    return Answer{200, "5"};
  });
  std::set<std::string> keys;
  for (int i = 0; i < 26; ++i) keys.insert("k" + std::to_string(i));
  EXPECT_EQ(api_.tvls(keys).size(), 26u);
  EXPECT_EQ(fake_.requests().size(), 26u);
  EXPECT_LE(most.load(), 8);
  // One request at a time would also satisfy the upper bound. The lower one stays at 2 because the
  // exact peak depends on thread scheduling.
  EXPECT_GE(most.load(), 2) << "the requests overlap";
}

TEST_F(ExploreService, ChangesAskTheProtocolList) {
  fake_.respondWith([](const auto&) {
    return Answer::json(
        json::array({{{"slug", "a"}, {"parentProtocol", "parent#p"}, {"tvl", 100}, {"change_7d", 100}},
                     {{"slug", "b"}, {"parentProtocol", "parent#p"}, {"tvl", 100}, {"change_7d", 0}}}));
  });
  const auto changes = api_.changes({"parent#p"}, {{"parent#p", 200}});
  EXPECT_EQ(fake_.requests().back().path, "/protocols");
  // ASSERT ends the test here if the key is absent, before at() would throw.
  ASSERT_TRUE(changes.contains("parent#p"));
  EXPECT_NEAR(changes.at("parent#p"), 33.3333333, 1e-6);
}

std::string protocols(const json& list) { return list.dump(); }

TEST(ExploreChanges, WeighedChangeAndItsRules) {
  // "b" is left out on purpose: its record must still count towards "parent#p", which is in the
  // set.
  const std::set<std::string> keys{"parent#p", "a", "solo"};
  const json two =
      json::array({{{"slug", "a"}, {"parentProtocol", "parent#p"}, {"tvl", 100}, {"change_7d", 100}},
                   {{"slug", "b"}, {"parentProtocol", "parent#p"}, {"tvl", 100}, {"change_7d", 0}}});
  // The worked example: past 50 + 100, covered 200.
  auto result = ExploreAPI::parseChanges(protocols(two), keys, {{"parent#p", 200}, {"a", 100}});
  // Each part's past value is tvl / (1 + change / 100), so 100 at +100 % was 50. Averaging the two
  // percentages would give 50 instead of 33.3.
  EXPECT_NEAR(result.at("parent#p"), (200.0 / 150 - 1) * 100, 1e-9);
  EXPECT_NEAR(result.at("a"), 100, 1e-9) << "a record counts for its own key too";

  // Within 2 % of the /tvl figure: 196.1 passes, 103 % does not.
  EXPECT_TRUE(ExploreAPI::parseChanges(protocols(two), keys, {{"parent#p", 196.1}}).contains("parent#p"));
  // The parts add up to 200 against a total of about 194.17, which is 3 % over.
  EXPECT_FALSE(
      ExploreAPI::parseChanges(protocols(two), keys, {{"parent#p", 200 / 1.03}}).contains("parent#p"));
  // With no total to compare the sum with, the key is left out rather than reported unchecked.
  EXPECT_FALSE(ExploreAPI::parseChanges(protocols(two), keys, {}).contains("parent#p")) << "no total";

  // Parts with a known change carrying 79 % of the TVL give no change; 80 % do.
  const auto coverage = [&](double known) {
    const json list =
        json::array({{{"slug", "x"}, {"parentProtocol", "parent#p"}, {"tvl", known}, {"change_7d", 10}},
                     {{"slug", "y"}, {"parentProtocol", "parent#p"}, {"tvl", 100 - known}}});
    return ExploreAPI::parseChanges(protocols(list), keys, {{"parent#p", 100}}).contains("parent#p");
  };
  EXPECT_FALSE(coverage(79));
  EXPECT_TRUE(coverage(80));

  // A change of -100 adds to the sum but not to the covered or past parts.
  const json wiped =
      json::array({{{"slug", "x"}, {"parentProtocol", "parent#p"}, {"tvl", 10}, {"change_7d", -100}},
                   {{"slug", "y"}, {"parentProtocol", "parent#p"}, {"tvl", 90}, {"change_7d", 0}}});
  result = ExploreAPI::parseChanges(protocols(wiped), keys, {{"parent#p", 100}});
  // The sum 10 + 90 matches the total, and 90 of 100 is covered. The past value is 90 as well, so
  // the change is 90 / 90 - 1 = 0. Part x has no usable past value: 10 / (1 - 1) divides by zero.
  EXPECT_NEAR(result.at("parent#p"), 0, 1e-9);
  const json allWiped = json::array({{{"slug", "solo"}, {"tvl", 10}, {"change_7d", -100}}});
  // The sum matches the total, but nothing is covered and the past is 0, so the key is left out.
  EXPECT_TRUE(ExploreAPI::parseChanges(protocols(allWiped), keys, {{"solo", 10}}).empty());

  // Excluded from the parent: counts for its own slug only.
  const json excluded = json::array({{{"slug", "a"},
                                      {"parentProtocol", "parent#p"},
                                      {"tvl", 100},
                                      {"change_7d", 25},
                                      {"excludeTvlFromParent", true}}});
  // The parent gets a total here too, so its absence below comes from the exclusion and not from a
  // missing total.
  result = ExploreAPI::parseChanges(protocols(excluded), keys, {{"a", 100}, {"parent#p", 100}});
  EXPECT_TRUE(result.contains("a"));
  EXPECT_FALSE(result.contains("parent#p"));

  // Records without a positive TVL, nulls, and keys outside the set are ignored.
  const json odd =
      json::array({{{"slug", "solo"}, {"tvl", 0}, {"change_7d", 50}},
                   {{"slug", "solo"}, {"tvl", nullptr}},
                   {{"slug", "other"}, {"tvl", 5}, {"change_7d", 5}},
                   {{"slug", "solo"}, {"tvl", 50}, {"change_7d", nullptr}, {"parentProtocol", nullptr}},
                   {{"slug", "solo"}, {"tvl", 50}, {"change_7d", 0}}});
  // The last two "solo" records add up to 100 and match the total, but only one has a known
  // change: a null change still counts in the sum.
  EXPECT_FALSE(ExploreAPI::parseChanges(protocols(odd), keys, {{"solo", 100}}).contains("solo"))
      << "50 % covered";
}

TEST(ExploreChanges, RefusesTheWrongShape) {
  const std::set<std::string> keys{"a"};
  EXPECT_THROW(ExploreAPI::parseChanges("{}", keys, {}), MarketError);
  EXPECT_THROW(ExploreAPI::parseChanges("[1]", keys, {}), MarketError);
  // A TVL given as text is refused, while a null one, as in the test above, is only skipped.
  EXPECT_THROW(ExploreAPI::parseChanges(R"([{"tvl":"5"}])", keys, {}), MarketError);
  EXPECT_THROW(ExploreAPI::parseChanges(R"([{"slug":5}])", keys, {}), MarketError);
  EXPECT_THROW(ExploreAPI::parseChanges(R"([{"excludeTvlFromParent":"yes"}])", keys, {}), MarketError);
  // Brackets that never close aren't valid JSON; the test asks only for some std::exception, not
  // for a MarketError.
  EXPECT_THROW(ExploreAPI::parseChanges("[" + std::string(100, '['), keys, {}), std::exception);
  // An empty list has the right shape, so it gives an empty result and no error, unlike tvls when
  // it gets no figure.
  EXPECT_TRUE(ExploreAPI::parseChanges("[]", keys, {}).empty());
}

}  // namespace
}  // namespace brisel::wallet
