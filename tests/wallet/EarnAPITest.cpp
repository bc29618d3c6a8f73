// The yield pools' reader and the pool charts, against a local stand-in of the yields service: every
// rule of the row test (chains, the Aave match and its first underlying token, the TVL and APY
// bounds, outliers, exposure, the major coins, "₮"), the cut at 120 and the lending pools after it,
// the reader's refusals, and the chart's rows, time forms and path.

#include "MarketFake.h"

#include "wallet/Chain.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/market/EarnAPI.h"
#include "wallet/market/MarketError.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace brisel::wallet {
namespace {

using Answer = test::MarketFake::Answer;
using nlohmann::json;

// Takes the address from the wallet's own token table, so the matching tests keep agreeing with
// what the parser compares against. Returns an empty string if the table has no such symbol, which
// the caller must check before using it.
std::string ethereumUSDC() {
  for (const Token& token : AaveV3::tokens(*Chain::withId("ethereum"))) {
    if (token.symbol == "USDC") return token.address;
  }
  return {};
}

// A row that passes: a single-asset stablecoin pool on Ethereum with 20 M TVL and 5 %.
json row(const std::string& id = "p1") {
  return {{"pool", id},
          {"chain", "Ethereum"},
          {"project", "some-vault"},
          {"symbol", "USDC"},
          {"tvlUsd", 20e6},
          {"apy", 5.0},
          {"stablecoin", true},
          {"exposure", "single"},
          {"ilRisk", "no"},
          {"apyBase", 4.5},
          {"apyReward", nullptr},
          {"outlier", false},
          {"extra", {{"deep", json::array({1, 2, {{"x", "y"}}})}}}};
}

// The row is taken by value, so a shared base row is never altered. A null value is stored as JSON
// null; the discarded marker removes the key instead, which lets a case tell "sent as null" from
// "not sent".
json with(json r, const std::string& key, json value) {
  if (value.is_discarded()) {
    r.erase(key);
  } else {
    r[key] = std::move(value);
  }
  return r;
}
const json absent = json(json::value_t::discarded);

// Goes through serialized text rather than handing over the JSON values, so the reader's own
// parsing is exercised as with a real answer.
std::vector<EarnData::Pool> parse(const std::vector<json>& rows) {
  return EarnAPI::parse(json{{"data", rows}, {"status", "success"}}.dump());
}
// A single row can never reach the cut by rank, so the result depends on the row test alone.
bool passes(const json& r) { return parse({r}).size() == 1; }

// The base row also carries a nested member that the reader does not know, which must not disturb
// the fields it does read. A null apyReward comes out as no value rather than as zero.
TEST(EarnParse, KeepsAPoolWithItsFieldsAsSent) {
  const auto pools = parse({with(with(row(), "poolMeta", "28 days"), "apyMean30d", 4.25)});
  ASSERT_EQ(pools.size(), 1u);
  const EarnData::Pool& p = pools[0];
  EXPECT_EQ(p.pool, "p1");
  EXPECT_EQ(p.chain, "Ethereum");
  EXPECT_EQ(p.project, "some-vault");
  EXPECT_EQ(p.symbol, "USDC");
  EXPECT_EQ(p.tvlUsd, 20e6);
  EXPECT_EQ(p.apy, 5.0);
  EXPECT_EQ(p.apyBase, 4.5);
  EXPECT_EQ(p.apyReward, std::nullopt);
  EXPECT_EQ(p.apyMean30d, 4.25);
  EXPECT_TRUE(p.stablecoin);
  EXPECT_EQ(p.ilRisk, "no");
  EXPECT_EQ(p.exposure, "single");
  EXPECT_EQ(p.poolMeta, "28 days");
}

TEST(EarnParse, RowTests) {
  struct Case {
    const char* what;
    json row;
    bool kept;
  };
  // With the flag off, the symbol alone decides: the staked and wrapped forms of major coins pass,
  // other tokens do not.
  const json nonStable = with(row(), "stablecoin", false);
  // The bounds are half-open for the APY, from 0.1 up to but not including 100, while a TVL of
  // exactly 10 M passes. The base project is not Aave, so the lower TVL bar does not interfere. In
  // the last case a missing flag counts as false, and USDC is not among the major coins, so the
  // row is dropped.
  const std::vector<Case> cases{
      {"Polygon", with(row(), "chain", "Polygon"), false},
      {"lower-case ethereum", with(row(), "chain", "ethereum"), false},
      {"each kept chain: Base", with(row(), "chain", "Base"), true},
      {"Arbitrum", with(row(), "chain", "Arbitrum"), true},
      {"BSC", with(row(), "chain", "BSC"), true},
      {"Solana", with(row(), "chain", "Solana"), true},
      {"no pool", with(row(), "pool", absent), false},
      {"null chain", with(row(), "chain", nullptr), false},
      {"no project", with(row(), "project", absent), false},
      {"no symbol", with(row(), "symbol", absent), false},
      {"TVL exactly 10 M", with(row(), "tvlUsd", 10'000'000), true},
      {"TVL 9,999,999.99", with(row(), "tvlUsd", 9'999'999.99), false},
      {"no TVL", with(row(), "tvlUsd", absent), false},
      {"APY 0.1", with(row(), "apy", 0.1), true},
      {"APY 0.0999", with(row(), "apy", 0.0999), false},
      {"APY 99.99", with(row(), "apy", 99.99), true},
      {"APY 100", with(row(), "apy", 100), false},
      {"no APY", with(row(), "apy", nullptr), false},
      {"outlier", with(row(), "outlier", true), false},
      {"outlier null", with(row(), "outlier", nullptr), true},
      {"outlier absent", with(row(), "outlier", absent), true},
      {"multi exposure", with(row(), "exposure", "multi"), false},
      {"no exposure", with(row(), "exposure", absent), false},
      {"WSTETH", with(nonStable, "symbol", "WSTETH"), true},
      {"cbBTC", with(nonStable, "symbol", "cbBTC"), true},
      {"JitoSOL", with(nonStable, "symbol", "JitoSOL"), true},
      {"slisBNB", with(nonStable, "symbol", "slisBNB"), true},
      {"UNI", with(nonStable, "symbol", "UNI"), false},
      {"LINK", with(nonStable, "symbol", "LINK"), false},
      {"stablecoin absent, USDC", with(row(), "stablecoin", absent), false},
  };
  // The name is printed on failure because the loop gives all cases the same source line.
  for (const Case& c : cases) EXPECT_EQ(passes(c.row), c.kept) << c.what;
}

TEST(EarnParse, AaveMatchLowersTheTVLBarAndMakesAStablecoin) {
  const std::string usdc = ethereumUSDC();
  ASSERT_FALSE(usdc.empty());
  // On its own this row fails twice: 2 M is under the 10 M bar, and a USDC pool not flagged as a
  // stablecoin is dropped. It can pass only through the Aave match, so each variation below shows
  // whether the match still holds.
  json aave = with(with(with(row(), "project", "aave-v3"), "tvlUsd", 2'000'000), "stablecoin", false);
  aave["poolMeta"] = "";

  const auto kept = parse({aave});
  ASSERT_EQ(kept.size(), 1u);
  // The row was sent with false; the match overrides it in the result.
  EXPECT_TRUE(kept[0].stablecoin);

  EXPECT_TRUE(passes(with(aave, "symbol", "usdc"))) << "the symbol matches ignoring case";
  EXPECT_TRUE(passes(with(aave, "poolMeta", absent)));
  EXPECT_TRUE(passes(with(aave, "poolMeta", nullptr)));
  EXPECT_TRUE(passes(with(aave, "tvlUsd", 1'000'000))) << "the lower bound is inclusive";
  EXPECT_FALSE(passes(with(aave, "tvlUsd", 999'999)));
  // The first underlying token must be the matched token's contract, in any case.
  EXPECT_TRUE(passes(with(aave, "underlyingTokens", json::array({usdc, "0xother"}))));
  std::string upper = usdc;
  // Also turns the "0x" prefix into "0X", so the comparison has to ignore case there too. The cast
  // matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(passes(with(aave, "underlyingTokens", json::array({upper}))));
  // The right contract in second place does not help, since the first entry alone is compared.
  EXPECT_FALSE(passes(
      with(aave, "underlyingTokens", json::array({"0x0000000000000000000000000000000000000001", usdc}))));
  // When there is no first address to compare (an empty list, a null first entry, a null list),
  // the symbol match stands. The "0xother" after the null is not used in its place.
  EXPECT_TRUE(passes(with(aave, "underlyingTokens", json::array())));
  EXPECT_TRUE(passes(with(aave, "underlyingTokens", json::array({nullptr, "0xother"}))));
  EXPECT_TRUE(passes(with(aave, "underlyingTokens", nullptr)));
  // A note on the pool means no match: then it needs 10 M.
  EXPECT_FALSE(passes(with(aave, "poolMeta", "E-mode")));
  // No Aave tokens on Solana, and a symbol the wallet does not supply, give no match.
  EXPECT_FALSE(passes(with(aave, "chain", "Solana")));
  EXPECT_FALSE(passes(with(aave, "symbol", "GHO")));
  // Another project's pool is not matched.
  EXPECT_FALSE(passes(with(aave, "project", "aave-v2")));
}

TEST(EarnParse, TugrikIsWrittenT) {
  const auto pools = parse({with(row(), "symbol", "USD\u20AE0"), with(row("p2"), "symbol", "\u20AE\u20AEx")});
  ASSERT_EQ(pools.size(), 2u);
  EXPECT_EQ(pools[0].symbol, "USDT0");
  EXPECT_EQ(pools[1].symbol, "TTx");
}

TEST(EarnParse, LargestTVLFirstEqualOnesInAnswerOrder) {
  // a and c tie at 11 M and must keep their order from the answer, which an unstable sort would
  // not guarantee.
  const auto pools = parse({with(row("a"), "tvlUsd", 11e6), with(row("b"), "tvlUsd", 30e6),
                            with(row("c"), "tvlUsd", 11e6), with(row("d"), "tvlUsd", 12e6)});
  std::vector<std::string> ids;
  for (const auto& p : pools) ids.push_back(p.pool);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(EarnParse, CutsAt120ThenAddsTheLendingProjectsPools) {
  std::vector<json> rows;
  for (int i = 0; i < 150; ++i) {
    // TVLs fall by 1 M per row from 1,000 M down to 851 M, so a row's index is also its rank, and
    // all of them are far above the 10 M bar.
    json r = with(row("p" + std::to_string(i)), "tvlUsd", 1e9 - i * 1e6);
    // Five of the thirty beyond rank 120 are Morpho's, one of them twice under one id.
    if (i == 125 || i == 130 || i == 135 || i == 140 || i == 145) r["project"] = "morpho-blue";
    rows.push_back(r);
  }
  // At 12 M this row passes the row test and ranks last. By then p130 is already in the result, so
  // the second one has to be left out.
  json repeat = rows[130];
  repeat["tvlUsd"] = 1e6 * 12;  // same id, lower TVL
  rows.push_back(repeat);
  const auto pools = parse(rows);
  // 120 from the cut and the five lending pools. Counting the repeated id would make it 126.
  ASSERT_EQ(pools.size(), 125u);
  for (std::size_t i = 1; i < pools.size(); ++i) EXPECT_GE(pools[i - 1].tvlUsd, pools[i].tvlUsd);
  // The added pools follow the cut in order of TVL, so the list as a whole stays sorted.
  EXPECT_EQ(pools[120].pool, "p125");
  EXPECT_EQ(pools[124].pool, "p145");
  // Without the cut, duplicates stay.
  EXPECT_EQ(parse({row("x"), row("x")}).size(), 2u);
}

TEST(EarnParse, RefusesTheWrongShape) {
  // A refusal may come as a shape error or as the JSON library's parse error. A MarketError of
  // another kind counts as no refusal, and any other exception leaves the lambda and fails the
  // test.
  const auto fails = [](const std::string& text) {
    try {
      EarnAPI::parse(text);
    } catch (const MarketError& e) {
      return e.kind() == MarketError::Kind::shape;
    } catch (const nlohmann::json::parse_error&) {
      return true;
    }
    return false;
  };
  EXPECT_TRUE(fails("[]"));
  EXPECT_TRUE(fails("{}"));
  EXPECT_TRUE(fails(R"({"data":{}})"));
  EXPECT_TRUE(fails(R"({"data":[1]})"));
  // A member of the wrong type refuses the whole answer, even if the row would have been dropped
  // anyway. Compare the row tests, where a null or missing member costs just that row.
  EXPECT_TRUE(fails(R"({"data":[{"tvlUsd":"12"}]})")) << "a kept member of another type";
  EXPECT_TRUE(fails(R"({"data":[{"symbol":5}]})"));
  EXPECT_TRUE(fails(R"({"data":[{"stablecoin":1}]})"));
  EXPECT_TRUE(fails(R"({"data":[{"underlyingTokens":[1]}]})"));
  EXPECT_TRUE(fails(R"({"data":[{"underlyingTokens":"0x"}]})"));
  EXPECT_TRUE(fails(R"({"data":[{"pool":"a",)"));
  // The brackets here are never closed, so this text would be refused without a depth limit too.
  // The next check closes all of its brackets, and there only the limit can refuse it.
  EXPECT_TRUE(fails(std::string(100, '[')));
  // Deep nesting in a member that is skipped is still capped.
  EXPECT_TRUE(fails(R"({"data":[{"x":)" + std::string(80, '[') + std::string(80, ']') + "}]}"));
  // Shallow nesting in unknown members is fine, and a row without a pool id or chain is dropped
  // silently rather than treated as an error.
  EXPECT_FALSE(fails(R"({"data":[{"x":[[[1]]],"apyBase":null}],"y":{"z":[]}})"));
  EXPECT_TRUE(EarnAPI::parse(R"({"data":[]})").empty());
}

// The id comes from the service and ends up in a request path, so characters that could start
// another segment, a query or a fragment are percent-encoded. Dots inside a longer id stay, but an
// id that is just ".." would still climb a level and gives no segment, as do an empty one and one
// of 129 characters.
TEST(EarnChart, SegmentOfAPoolId) {
  EXPECT_EQ(EarnAPI::chartSegment("747c1d2a-c668-4682-b9f9-296708a3dd90"),
            "747c1d2a-c668-4682-b9f9-296708a3dd90");
  EXPECT_EQ(EarnAPI::chartSegment("../pools?x=1#y"), "..%2Fpools%3Fx%3D1%23y");
  EXPECT_EQ(EarnAPI::chartSegment("a b"), "a%20b");
  EXPECT_EQ(EarnAPI::chartSegment(""), std::nullopt);
  EXPECT_EQ(EarnAPI::chartSegment(".."), std::nullopt);
  EXPECT_EQ(EarnAPI::chartSegment(std::string(129, 'a')), std::nullopt);
}

class EarnService : public ::testing::Test {
 protected:
  // Members are initialized in the order they are declared, so fake_ has to stay before api_: its
  // origin is needed here, and it must outlive the client that calls it. Each test gets a new
  // fixture, so the request count starts at zero.
  EarnService() : api_(std::make_shared<const MarketHTTP>(MarketHTTP::Options{}), fake_.origin()) {}
  test::MarketFake fake_;
  EarnAPI api_;
};

TEST_F(EarnService, PoolsAreAskedAtSlashPools) {
  fake_.respondWith([](const auto&) { return Answer::json({{"data", {row()}}}); });
  const auto pools = api_.pools();
  ASSERT_EQ(pools.size(), 1u);
  ASSERT_EQ(fake_.requests().size(), 1u);
  EXPECT_EQ(fake_.requests()[0].path, "/pools");
  // Replaces the earlier answer. An HTTP failure has to surface as a MarketError carrying the
  // status, not as an empty list of pools.
  fake_.respondWith([](const auto&) { return Answer{503, "{}"}; });
  try {
    api_.pools();
    FAIL();
  } catch (const MarketError& e) {
    EXPECT_EQ(e.status(), 503);
  }
}

TEST_F(EarnService, ChartKeepsTheLast90UsableRows) {
  json rows = json::array();
  for (int i = 0; i < 365; ++i) {
    // One row a day from 2024-01-01; both time forms alternate, with and without fractional seconds.
    const std::time_t when = 1'704'067'200 + static_cast<std::time_t>(i) * 86'400;
    std::tm parts{};
    // The stamps end in Z, so the time is broken down as UTC; local time would shift the expected
    // dates by the machine's offset.
    gmtime_r(&when, &parts);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, i % 2 ? "%Y-%m-%dT%H:%M:%S.250Z" : "%Y-%m-%dT%H:%M:%SZ", &parts);
    // The APY is the row's index, so the checks below can tell from it which row a point came
    // from.
    json r{{"timestamp", stamp}, {"apy", i}, {"tvlUsd", 5}};
    // Three ways for a row to be unusable: APY null, APY missing, and a time that cannot be read.
    // They are skipped without failing the chart.
    if (i == 300) r["apy"] = nullptr;
    if (i == 301) r.erase("apy");
    if (i == 302) r["timestamp"] = "yesterday";
    rows.push_back(r);
  }
  fake_.respondWith([&](const auto&) { return Answer::json({{"status", "success"}, {"data", rows}}); });
  const std::string id = "747c1d2a-c668-4682-b9f9-296708a3dd90";
  const auto points = api_.history(id);
  ASSERT_EQ(fake_.requests().size(), 1u);
  EXPECT_EQ(fake_.requests()[0].path, "/chart/" + id);
  // The window is the last 90 rows as sent, 275 to 364, and the three unusable rows inside it are
  // then dropped: 90 - 3 = 87. Skipping them before the cut would give 90 points starting at row
  // 272.
  ASSERT_EQ(points.size(), 87u);
  EXPECT_EQ(points.front().apy, 275);
  EXPECT_EQ(points.back().apy, 364);
  // Row 275 is odd and so has the .250 form; row 364 is even and has none. The two ends thus cover
  // both time forms.
  EXPECT_DOUBLE_EQ(points.front().date.unixSeconds(), 1'704'067'200 + 275 * 86'400 + 0.25);
  EXPECT_DOUBLE_EQ(points.back().date.unixSeconds(), 1'704'067'200 + 364 * 86'400);
}

TEST_F(EarnService, ChartShapesAndIds) {
  // One handler serves three shapes by path: a row without a timestamp, a row whose APY is a
  // string, and a good row for all other ids. The first two must throw, unlike the null or missing
  // APY above.
  fake_.respondWith([](const auto& r) {
    if (r.path == "/chart/bad") return Answer::json({{"data", {{{"apy", 1}}}}});
    if (r.path == "/chart/type")
      return Answer::json({{"data", {{{"timestamp", "2024-05-01T00:00:00Z"}, {"apy", "1"}}}}});
    return Answer::json({{"data", {{{"timestamp", "2024-05-01T00:00:00Z"}, {"apy", 2.5}}}}});
  });
  const auto one = api_.history("x/y");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].date.unixSeconds(), 1'714'521'600);
  // The raw target shows that the slash in the id was sent as %2F and so stayed within one path
  // segment.
  EXPECT_EQ(fake_.requests().back().target, "/chart/x%2Fy");
  EXPECT_THROW(api_.history("bad"), MarketError);
  EXPECT_THROW(api_.history("type"), MarketError);
  // Counted after the calls above, so the check does not depend on how many requests they made.
  const auto before = fake_.requests().size();
  EXPECT_TRUE(api_.history("..").empty());
  EXPECT_TRUE(api_.history("").empty());
  EXPECT_EQ(fake_.requests().size(), before) << "no request for an id without a path";
}

}  // namespace
}  // namespace brisel::wallet
