// Jupiter's token list: token objects to rows, the audit's refusal, warnings and tags, the spot and
// meme lists and the local search, the cached list, and both requests against a local server.

#include "support/LocalServer.h"
#include "platform/DecimalText.h"
#include "support/TempHome.h"
#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/MarketDiskCache.h"
#include "wallet/market/MarketError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace brisel::wallet {
namespace {

using nlohmann::json;
// The clock every age below is measured from: 2026-01-01 10:00:00 UTC. Moving it shifts the
// expected age warnings, since a pool dated 2025-12-31T04:00 is 30 hours old only against this
// moment.
const platform::Date kNow = platform::Date::fromUnix(1'767'261'600);

// Builds a token that passes every row check at a minimum of 50,000, so a case names only the
// field it spoils. It goes out as text and back through readJSON, so the rows are read from parsed
// JSON.
JSON token(json extra) {
  json base = {{"id", "Mint1111111111111111111111111111111111111"},
               {"symbol", "BONK"},
               {"decimals", 5},
               {"usdPrice", 0.00002},
               {"liquidity", 60000}};
  // An empty `{}` argument arrives as JSON null, and update() throws on anything but an object,
  // hence the guard. The update replaces whole top-level keys and keeps a null as a value, so a
  // case can send an explicit null price.
  if (extra.is_object()) base.update(extra);
  return readJSON(base.dump());
}

TEST(JupiterRow, TokenObjectsToRows) {
  struct Case {
    std::string name;
    json extra;
    double minLiquidity;
    bool row;
  };
  // A row needs a text id, a whole number of decimals and a numeric price above 0. The liquidity
  // bound is inclusive: 49,999.99 fails and 50,000 passes. A null liquidity counts as too little
  // against 50,000 but passes a minimum of 0.
  const std::vector<Case> cases = {
      {"complete", {}, 50000, true},
      {"no price", {{"usdPrice", nullptr}}, 50000, false},
      {"price 0", {{"usdPrice", 0}}, 50000, false},
      {"price as text", {{"usdPrice", "1"}}, 50000, false},
      {"no id", {{"id", 7}}, 50000, false},
      {"decimals with a fraction", {{"decimals", 5.5}}, 50000, false},
      {"liquidity 49,999.99", {{"liquidity", 49999.99}}, 50000, false},
      {"liquidity 50,000", {{"liquidity", 50000}}, 50000, true},
      {"no liquidity in the verified list", {{"liquidity", nullptr}}, 50000, false},
      {"no liquidity in a search", {{"liquidity", nullptr}}, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JupiterTokenRow::read(token(c.extra), c.minLiquidity).has_value(), c.row) << c.name;
  }
  // Volume is the two sides added, 100 + 50.5 = 150.5, and the number 4 among the tags is dropped
  // without costing the row.
  const auto row = JupiterTokenRow::read(
      token({{"name", "Bonk"},
             {"icon", "https://img.test/bonk.png"},
             {"stats24h", {{"priceChange", -3.5}, {"buyVolume", 100}, {"sellVolume", 50.5}}},
             {"tags", {"meme", 4, "verified"}}}),
      50000);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "Bonk");
  EXPECT_EQ(row->icon, "https://img.test/bonk.png");
  EXPECT_EQ(row->remoteIcon(), "https://img.test/bonk.png");
  // Exact comparison works here because -3.5 and 150.5 have exact binary forms.
  EXPECT_EQ(row->change24h, -3.5);
  EXPECT_EQ(row->volume24h, 150.5);
  EXPECT_EQ(row->tags, (std::vector<std::string>{"meme", "verified"}));
  // Reading a row leaves the audit check empty; the search request further down is where it comes
  // filled in.
  EXPECT_FALSE(row->check);
  // Optional fields of the wrong type don't refuse the row: stats24h as text gives a volume of 0,
  // and a missing name falls back to the symbol.
  const auto bare = JupiterTokenRow::read(token({{"stats24h", "x"}}), 0);
  EXPECT_EQ(bare->name, "BONK");
  EXPECT_EQ(bare->volume24h, 0);
  // Only an https image with a host is loaded; any other icon shows the letter tile.
  for (const char* icon :
       {"http://img.test/a.png", "file:///etc/passwd", "data:image/png;base64,AA", "bonk"}) {
    auto r = *bare;
    r.icon = icon;
    EXPECT_FALSE(r.remoteIcon()) << icon;
  }
}

std::string usd(double value) {
  // Enough of the trade pages' compact dollars for these sentences.
  if (value >= 1000) {
    // Only a whole number of thousands loses its decimal, which tells rounded amounts from exact
    // ones: 5000 gives "$5K", while 4999.99 gives 4.99999 and so "$5.0K".
    const double k = value / 1000;
    return "$" + platform::fixedDecimal(k, k == std::floor(k) ? 0 : 1) + "K";
  }
  return "$" + std::to_string(static_cast<int>(value));
}

TEST(JupiterAudit, RefusalWarningsAndTags) {
  const std::string day = "2025-12-31T10:00:00Z";  // kNow minus a day
  struct Case {
    std::string name;
    json object;
    // Handed to TokenCheck::read beside the object, which carries no liquidity of its own in these
    // cases.
    double liquidity;
    // No value means the token may be bought.
    std::optional<std::string> refusal;
    // Compared as a whole vector, so the order of the warnings counts as well as their text. The
    // same holds for the tags.
    std::vector<std::string> warnings;
    std::vector<TokenCheck::Tag> tags;
  };
  // The baseline that draws no refusal, warning or tag: verified, both authorities off, 12% with
  // the top holders and a pool a year old.
  const json clean = {
      {"isVerified", true},
      {"audit",
       {{"mintAuthorityDisabled", true}, {"freezeAuthorityDisabled", true}, {"topHoldersPercentage", 12}}},
      {"firstPool", {{"createdAt", "2025-01-01T00:00:00Z"}}}};
  // merge_patch works recursively and a null deletes its key, unlike update() in token(). Patching
  // audit.freezeAuthorityDisabled with null thus removes that one flag and keeps the mint flag
  // beside it.
  const auto with = [&](json patch) {
    json o = clean;
    o.merge_patch(patch);
    return o;
  };
  const std::string freezeWarning = "Its creator can freeze holders' tokens.";
  // A missing authority flag counts as the authority being on. Freeze refuses only an unverified
  // token; a verified one gets the warning alone. Either isVerified or a "verified" tag makes a
  // token verified. The holders' threshold is tested before rounding: 49.9 stays silent though it
  // would print as 50, and 50.5 prints as 51.
  const std::vector<Case> cases = {
      {"clean and verified", clean, 50000, std::nullopt, {}, {}},
      {"4,999.99 of liquidity, verified",
       clean,
       4999.99,
       "Only $5.0K of liquidity, under Brisel's $5K minimum, so Brisel won't buy it.",
       {"Only $5.0K of liquidity: trades move its price a lot."},
       {{"Low liquidity", true}}},
      {"5,000 of liquidity",
       clean,
       5000,
       std::nullopt,
       {"Only $5K of liquidity: trades move its price a lot."},
       {{"Low liquidity", false}}},
      {"49,999",
       clean,
       49999,
       std::nullopt,
       {"Only $50.0K of liquidity: trades move its price a lot."},
       {{"Low liquidity", false}}},
      {"unverified with freeze on",
       with({{"isVerified", false}, {"audit", {{"freezeAuthorityDisabled", false}}}}),
       1e6,
       "Its creator can freeze holders' tokens so they can't be sold, so Brisel won't buy it.",
       {"Not on Jupiter's verified list. Anyone can make a token with any name.", freezeWarning},
       {{"Unverified", true}, {"Freeze on", true}}},
      {"verified with freeze on",
       with({{"audit", {{"freezeAuthorityDisabled", nullptr}}}}),
       1e6,
       std::nullopt,
       {freezeWarning},
       {{"Freeze on", false}}},
      {"no audit at all",
       {{"isVerified", false}, {"tags", {"community"}}},
       1e6,
       "Its creator can freeze holders' tokens so they can't be sold, so Brisel won't buy it.",
       {"Not on Jupiter's verified list. Anyone can make a token with any name.", freezeWarning,
        "Its creator can still mint more of it."},
       {{"Unverified", true}, {"Freeze on", true}, {"Mint on", false}}},
      {"verified by its tag",
       with({{"isVerified", nullptr}, {"tags", {"lst", "verified"}}}),
       1e6,
       std::nullopt,
       {},
       {}},
      {"top holders 49.9", with({{"audit", {{"topHoldersPercentage", 49.9}}}}), 1e6, std::nullopt, {}, {}},
      {"top holders 50",
       with({{"audit", {{"topHoldersPercentage", 50}}}}),
       1e6,
       std::nullopt,
       {"The top holders own 50% of it."},
       {{"Top holders 50%", false}}},
      {"top holders 50.5",
       with({{"audit", {{"topHoldersPercentage", 50.5}}}}),
       1e6,
       std::nullopt,
       {"The top holders own 51% of it."},
       {{"Top holders 51%", false}}},
      {"first pooled 30 hours ago",
       with({{"firstPool", {{"createdAt", "2025-12-31T04:00:00Z"}}}}),
       1e6,
       std::nullopt,
       {"Only 1 days old."},
       {{"New", false}}},
      {"first pooled 2 hours ago",
       with({{"firstPool", {{"createdAt", "2026-01-01T08:00:00.000Z"}}}}),
       1e6,
       std::nullopt,
       {"Less than a day old."},
       {{"New", false}}},
      {"created 7 days ago",
       with({{"firstPool", nullptr}, {"createdAt", "2025-12-25T10:00:00Z"}}),
       1e6,
       std::nullopt,
       {},
       {}},
      {"created in the future",
       with({{"firstPool", {{"createdAt", "2026-02-01T00:00:00Z"}}}}),
       1e6,
       std::nullopt,
       {"Less than a day old."},
       {{"New", false}}},
      // The offset counts: 20 h ago in UTC, though the clock text reads 6 h ago.
      {"an offset of +14:00",
       with({{"firstPool", {{"createdAt", "2026-01-01T04:00:00+14:00"}}}}),
       1e6,
       std::nullopt,
       {"Less than a day old."},
       {{"New", false}}},
      {"a date too short", with({{"firstPool", {{"createdAt", "2025-12-31"}}}}), 1e6, std::nullopt, {}, {}},
  };
  (void)day;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = TokenCheck::read(readJSON(c.object.dump()), c.liquidity);
    // No case is refused for its age, its mint authority or its top holders; those only warn.
    EXPECT_EQ(check.refusal(usd), c.refusal);
    // Ages count in whole days up to a week: 30 hours is 1 day, and exactly 7 days gives no
    // warning. A future date reads as less than a day old. The first pool's date is used when
    // present, otherwise the token's createdAt, and a date without a time is ignored.
    EXPECT_EQ(check.warnings(usd, kNow), c.warnings);
    EXPECT_EQ(check.tags(kNow), c.tags);
  }
  // The source says "disabled" and the fields say the opposite, so true becomes a mintAuthority of
  // false.
  const auto flags = TokenCheck::read(
      readJSON(R"({"audit":{"mintAuthorityDisabled":true,"freezeAuthorityDisabled":false}})"), 1);
  EXPECT_FALSE(flags.mintAuthority);
  EXPECT_TRUE(flags.freezeAuthority);
  // The zone offset and the fraction are read, not dropped.
  const auto created =
      TokenCheck::read(readJSON(R"({"createdAt":"2024-05-01T12:34:56.789+02:00"})"), 1).created;
  ASSERT_TRUE(created);
  // Doubles of this size lie about 2.4e-7 apart, so the milliseconds are compared within a
  // tolerance.
  EXPECT_NEAR(created->unixSeconds(), 1714559696.789, 1e-6);  // 10:34:56.789 UTC
}

// Fills a row directly, without the checks in read(). The id is "Mint" plus the symbol, which the
// exact mint searches rely on, and the default name repeats the symbol, so a search can match
// either.
JupiterTokenRow listed(std::string symbol, double volume, std::vector<std::string> tags = {},
                       std::string name = "") {
  JupiterTokenRow row;
  row.id = "Mint" + symbol;
  row.symbol = symbol;
  row.name = name.empty() ? symbol + " token" : name;
  row.price = 1;
  row.volume24h = volume;
  row.tags = std::move(tags);
  return row;
}

// Keeps the order of the rows, so each comparison checks sorting as well as membership.
std::vector<std::string> symbols(const std::vector<JupiterTokenRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.symbol);
  return out;
}

TEST(JupiterList, ModesAndTheLocalSearch) {
  // SOL stands before JUP with the same volume of 100 to show that ties keep their input order.
  // Among the BONK rows, XBONK has the largest volume, 20, yet comes last in a search for "bonk"
  // because its symbol only contains the text; $BONK (10) and BONKER (5) begin with it once the
  // "$" is set aside.
  const std::vector<JupiterTokenRow> rows = {
      listed("SOL", 100),
      listed("USDC", 900, {"stable", "verified"}),
      listed("WIF", 50, {"meme"}),
      listed("MEMESTABLE", 70, {"meme", "stable"}),
      listed("JUPSOL", 80, {"lst"}),
      listed("JUP", 100),
      listed("$BONK", 10, {"meme"}),
      listed("XBONK", 20, {}, "Bonk wrapper"),
      listed("BONKER", 5),
  };
  // USDC goes by its "stable" tag despite the largest volume, and JUPSOL by its "lst" tag.
  EXPECT_EQ(symbols(JupiterTokenAPI::list(rows, false, "")),
            (std::vector<std::string>{"SOL", "JUP", "XBONK", "BONKER"}))
      << "no memes, no wrappers, by volume, equal volumes in order";
  // A query of blanks counts as empty. The meme tag wins over "stable" here, so MEMESTABLE stays.
  // With real text, as in the next search, $BONK is found although the meme flag is false.
  EXPECT_EQ(symbols(JupiterTokenAPI::list(rows, true, " \t")),
            (std::vector<std::string>{"MEMESTABLE", "WIF", "$BONK"}));
  // " $bonk ": symbol or name holds it; those whose symbol begins with it first.
  EXPECT_EQ(symbols(JupiterTokenAPI::list(rows, false, " $bonk ")),
            (std::vector<std::string>{"$BONK", "BONKER", "XBONK"}));
  // Tags aren't searched: USDC is tagged "stable", but neither its symbol nor its name holds the
  // word.
  EXPECT_EQ(symbols(JupiterTokenAPI::list(rows, true, "stable")), (std::vector<std::string>{"MEMESTABLE"}));
  // The exact mint, as typed.
  EXPECT_EQ(symbols(JupiterTokenAPI::list(rows, false, "MintJUP")), (std::vector<std::string>{"JUP"}));
  // Mints are case-sensitive and must match in full, so "MintJUP" didn't bring up MintJUPSOL. The
  // "$" is dropped for symbols and names, not for a mint.
  EXPECT_TRUE(JupiterTokenAPI::list(rows, false, "mintjup").empty());
  EXPECT_TRUE(JupiterTokenAPI::list(rows, false, "$MintJUP").empty());

  std::vector<JupiterTokenRow> many;
  // Equal volumes keep T0 to T60 in order, so the cap of 60 cuts exactly T60. A search has a lower
  // cap of 40, though all 61 symbols match "t".
  for (int i = 0; i < 61; ++i) many.push_back(listed("T" + std::to_string(i), 1));
  const auto capped = JupiterTokenAPI::list(many, false, "");
  ASSERT_EQ(capped.size(), 60u);
  EXPECT_EQ(capped.front().symbol, "T0");
  EXPECT_EQ(capped.back().symbol, "T59");
  EXPECT_EQ(JupiterTokenAPI::list(many, false, "t").size(), 40u);
}

TEST(JupiterList, TheCachedListComesBackWholeOrNotAtAll) {
  brisel::test::TempHome home;
  const MarketDiskCache cache(home.cacheHome());
  auto row = *JupiterTokenRow::read(token({{"icon", "https://img.test/b.png"}, {"tags", {"meme"}}}), 0);
  // One row carries a check with a date and the other has none, so the round trip covers both
  // states of the optional field.
  row.check = TokenCheck::read(
      readJSON(R"({"createdAt":"2024-05-01T12:34:56Z","audit":{"topHoldersPercentage":3}})"), 9);
  const std::vector<JupiterTokenRow> rows{row, listed("SOL", 1)};
  cache.save("jupiter-verified", rows);
  EXPECT_EQ(cache.load<std::vector<JupiterTokenRow>>("jupiter-verified", 3600), rows);
  // Overwrites the saved file in place, so the load below would return the good list if the cache
  // used another name. The first element is complete and the second has only an id, which is
  // enough to lose the whole list. The temporary stream closes at the end of the statement, before
  // that load.
  std::ofstream(home.cacheHome() / "brisel-jupiter-verified.json")
      << R"([{"id":"a","symbol":"A","name":"A","decimals":1,"price":1,"change24h":0,"liquidity":1,"volume24h":1,"tags":[]},{"id":"b"}])";
  EXPECT_FALSE((cache.load<std::vector<JupiterTokenRow>>("jupiter-verified", 3600)));
}

TEST(JupiterRequests, TheVerifiedListAndTheSearchAgainstALocalServer) {
  // Atomic because the server's thread reads it while the test changes it.
  std::atomic<int> status{200};
  std::string body;
  std::mutex lock;
  httplib::Request last;
  // The handler captures by reference, so the status, body, lock and last request are declared
  // before the server and outlive it.
  auto server = brisel::test::LocalServer::plain([&](httplib::Server& s) {
    const auto serve = [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard guard(lock);
      last = req;
      res.status = status;
      res.set_content(body, "application/json");
    };
    // Both paths share one handler, and a request to any other path gets no list back.
    s.Get("/tokens/v2/tag", serve);
    s.Get("/tokens/v2/search", serve);
  });
  const JupiterTokenAPI api(std::make_shared<MarketHTTP>(MarketHTTP::Options{}), server->origin());
  // The bare 5 makes the whole answer fail, where the empty object in the next body merely gives
  // no row.
  body = json::array({json(token({})), json(token({{"id", "Thin"}, {"liquidity", 10}})), 5, json::object()})
             .dump();
  EXPECT_THROW(api.verified(), MarketError) << "an element that is no object";
  body =
      json::array({json(token({})), json(token({{"id", "Thin"}, {"liquidity", 10}})), json::object()}).dump();
  const auto rows = api.verified();
  // Thin is dropped for its liquidity of 10 and the empty object for lacking every field, which
  // leaves the base token with 60,000.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(last.get_param_value("query"), "verified");

  // The "verified" tag outweighs isVerified being false. NoPrice can't form a row but is still
  // found, and the object with only an id is dropped.
  body = json::array({json(token({{"isVerified", false}, {"tags", {"verified"}}})),
                      json(token({{"id", "NoPrice"}, {"usdPrice", 0}, {"liquidity", nullptr}})),
                      json({{"id", "x"}})})
             .dump();
  // The space and "&" must be escaped in the URL; a raw "&" would end the parameter and the server
  // would see a shorter query.
  const auto found = api.search("bonk & co");
  EXPECT_EQ(last.get_param_value("query"), "bonk & co");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0].verified);
  ASSERT_TRUE(found[0].row && found[0].row->check);
  EXPECT_EQ(found[0].row->check->liquidity, 60000);
  EXPECT_EQ(found[1].id, "NoPrice");
  EXPECT_FALSE(found[1].row);

  // An object where an array is expected is an error of shape, not an empty result.
  body = R"({"error":"no"})";
  try {
    api.search("x");
    FAIL();
  } catch (const MarketError& e) {
    EXPECT_EQ(e.kind(), MarketError::Kind::shape);
  }
  // The body is still the object that just gave a shape error, so this message shows that the
  // status is judged first.
  status = 502;
  try {
    api.search("x");
    FAIL();
  } catch (const MarketError& e) {
    EXPECT_EQ(std::string(e.what()), "The server answered 502");
  }
}

}  // namespace
}  // namespace brisel::wallet
