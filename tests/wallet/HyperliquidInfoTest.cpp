// The Hyperliquid info client against a local stand-in of the API: the requests it sends, the market
// table of both dexes, the merged account in every mode, and how failures of each read are handled.

#include "HyperliquidFake.h"

#include "core/json/SafeJSON.h"
#include "platform/Http.h"
#include "wallet/WalletError.h"
#include "wallet/defi/Hyperliquid.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <set>

namespace brisel::wallet {
namespace {

namespace HL = Hyperliquid;
using nlohmann::json;
using Answer = test::HyperliquidFake::Answer;

// The mixed case matters: the account test compares this exact spelling with the "user" of the
// requests, so a client that lower-cased the address would fail there.
constexpr const char* kUser = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";

// Runs f and hands back the description of the WalletError it throws. A call that throws nothing
// gives "(no error)", which then shows up in the failed comparison. Other exception types are not
// caught here, so tests of those use EXPECT_THROW.
std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const WalletError& e) {
    return e.description();
  }
  return "(no error)";
}

// An info stand-in: each request kind (its "type", plus ":xyz" for the builder dex) answers from a
// table; a kind without an entry gets a 500.
class HyperliquidInfo : public ::testing::Test {
 protected:
  // The client needs the fake's address, so fake_ has to be declared before client_. The responder
  // is installed in the body and reads answers_ on the server's threads.
  HyperliquidInfo() : client_(fake_.api(), std::make_shared<platform::HttpSession>()) {
    fake_.respondWith([this](const std::string& path, const json& body) -> Answer {
      // The fake parses without exceptions, so a body that is not JSON arrives as a discarded
      // value; it is no object and ends here as a 404.
      if (path != "info" || !body.is_object()) return {404, "not here"};
      std::string kind = body.value("type", "");
      if (body.contains("dex")) kind += ":" + body["dex"].get<std::string>();
      // Account reads arrive in parallel while a test may still be setting answers, so the table
      // is locked on both sides. The reply is copied out before the lock is released.
      std::lock_guard lock(mutex_);
      const auto it = answers_.find(kind);
      return it == answers_.end() ? Answer{500, "no " + kind} : it->second;
    });
  }
  void answer(const std::string& kind, const json& value) { set(kind, Answer::json(value)); }
  // Replaces an earlier entry for the same kind. Answers stay until replaced, and several tests
  // below build on what a previous step left in the table.
  void set(const std::string& kind, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[kind] = std::move(answer);
  }

  // The mutex and the table come before fake_ so that they are destroyed after it: the server's
  // handler uses both until the server has stopped.
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  test::HyperliquidFake fake_;
  HL::Client client_;
};

json meta(std::vector<json> universe) { return {{"universe", std::move(universe)}}; }

// A main market's id is its position in the universe, counting entries that are left out: SOL is 4
// although the nameless entry and OLD are missing from the table. SOL also shows the strict types:
// "2" as text gives 0 decimals, 2.5 gives a leverage of 1, and "true" as text does not delist it.
// The second ETH wins with id 5, its own position.
TEST_F(HyperliquidInfo, MarketTableOfBothDexes) {
  answer("meta", meta({{{"name", "BTC"}, {"szDecimals", 5}, {"maxLeverage", 40}},
                       {{"name", "ETH"}, {"szDecimals", 4}, {"maxLeverage", 25}, {"onlyIsolated", false}},
                       {{"szDecimals", 2}},  // nameless: skipped, still numbered
                       {{"name", "OLD"}, {"isDelisted", true}},
                       {{"name", "SOL"}, {"szDecimals", "2"}, {"maxLeverage", 2.5}, {"isDelisted", "true"}},
                       {{"name", "ETH"}, {"szDecimals", 3}, {"maxLeverage", 5}}}));  // a later twin replaces
  // The position in this list, with the null counted, enters the builder ids: the first "xyz" is
  // at 2, so its markets start at 100000 + 2 * 10000 = 120000.
  answer("perpDexs", json::parse(R"([null, {"name": "abc"}, {"name": "xyz"}, {"name": "xyz"}])"));
  answer("meta:xyz",
         meta({{{"name", "xyz:NVDA"}, {"szDecimals", 1}, {"maxLeverage", 10}, {"onlyIsolated", true}},
               {{"name", "xyz:TSLA"}, {"szDecimals", 2}, {"maxLeverage", 10}},
               {{"name", "BTC"}, {"szDecimals", 0}}}));  // a builder name that clashes: main stays
  const auto table = client_.assets();
  const std::map<std::string, HL::Asset> expected{
      {"BTC", {"BTC", 0, 5, 40, false}},
      {"ETH", {"ETH", 5, 3, 5, false}},
      {"SOL", {"SOL", 4, 0, 1, false}},
      {"xyz:NVDA", {"xyz:NVDA", 120000, 1, 10, true}},
      {"xyz:TSLA", {"xyz:TSLA", 120001, 2, 10, false}},
  };
  EXPECT_EQ(table, expected);
  // Only the first "xyz" is read, and no other builder dex.
  std::vector<std::string> bodies;
  // Parsing and dumping again puts the keys in alphabetical order, and the sort below removes the
  // order of arrival, so the comparison depends on neither.
  for (const auto& r : fake_.requests("info")) bodies.push_back(json::parse(r.raw).dump());
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"dex":"xyz","type":"meta"})", R"({"type":"meta"})",
                                              R"({"type":"perpDexs"})"}));
  for (const auto& r : fake_.requests()) EXPECT_EQ(r.contentType, "application/json");
}

// Here "xyz" sits at position 1, so its ids start at 110000 and not at 120000. The delisted D
// still uses up number 3, which leaves E with 4; closing the gap would give E the id of another
// market.
TEST_F(HyperliquidInfo, BuilderNumbersFollowTheDexPosition) {
  answer("meta", meta({{{"name", "BTC"}},
                       {{"name", "ETH"}},
                       {{"name", "A"}},
                       {{"name", "D"}, {"isDelisted", true}},
                       {{"name", "E"}}}));
  answer("perpDexs", json::parse(R"([null, {"name": "xyz"}])"));
  answer("meta:xyz", meta({{{"name", "xyz:A"}}, {{"name", "xyz:B"}}}));
  const auto table = client_.assets();
  EXPECT_EQ(table.at("E").id, 4);
  EXPECT_FALSE(table.contains("D"));
  EXPECT_EQ(table.at("xyz:A").id, 110000);
  EXPECT_EQ(table.at("xyz:B").id, 110001);
}

// The builder dex is optional: when its list or its meta cannot be read, the main markets are
// still returned. The main meta is required, and its failure reaches the caller as an error.
TEST_F(HyperliquidInfo, MarketReadsThatFail) {
  answer("meta", meta({{{"name", "BTC"}}}));
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  // The scripts run in this order against one table. The last case sets no dex list of its own and
  // relies on the one left by the case before it; without that, "meta:xyz" would not be asked for.
  const Case mainOnly[] = {
      {"dex list fails",
       [&] {
         set("perpDexs", {503, "busy"});
       }},
      {"dex list is not a list",
       [&] {
         answer("perpDexs", {{"xyz", 1}});
       }},
      {"no xyz", [&] { answer("perpDexs", json::parse(R"([null, {"name": "abc"}])")); }},
      {"builder meta fails",
       [&] {
         answer("perpDexs", json::parse(R"([null, {"name": "xyz"}])"));
         set("meta:xyz", {500, "x"});
       }},
      {"builder meta malformed",
       [&] {
         answer("meta:xyz", {{"universe", {1, 2}}});
       }},
  };
  for (const auto& c : mainOnly) {
    c.script();
    const auto table = client_.assets();
    EXPECT_EQ(table.size(), 1u) << c.name;
    EXPECT_TRUE(table.contains("BTC")) << c.name;
  }
  // A status other than 200 puts the reply's text in the error, even for 201. The text is cut to
  // 200 characters, not bytes: 199 letters plus the two-byte "\xc3\xa9" are kept whole and "zz" is
  // dropped. Text that is not valid UTF-8 is replaced by the name of the read.
  const std::pair<Answer, std::string> mainFails[] = {
      {Answer::json({{"universe", "no"}}), "Unexpected response: Hyperliquid meta"},
      {Answer::json({{"universe", {{{"name", "A"}}, 7}}}), "Unexpected response: Hyperliquid meta"},
      {Answer::json(json::array()), "Unexpected response: Hyperliquid meta"},
      {{500, std::string(300, 'e')}, "Unexpected response: " + std::string(200, 'e')},
      {{201, "created"}, "Unexpected response: created"},
      {{500, std::string("\xff\xfe")}, "Unexpected response: Hyperliquid info"},
      {{500, std::string(199, 'a') + "\xc3\xa9" + "zz"},
       "Unexpected response: " + std::string(199, 'a') + "\xc3\xa9"},
  };
  for (const auto& [reply, sentence] : mainFails) {
    set("meta", reply);
    EXPECT_EQ(message([&] { client_.assets(); }), sentence);
  }
  set("meta", {200, "{not json"});
  // Broken JSON under status 200 surfaces as the parser's own exception and not as a WalletError,
  // so message() could not catch it.
  EXPECT_THROW(client_.assets(), json::parse_error);
}

// These responders replace the fixture's table for the rest of the test, so answer() and set()
// would have no effect here.
TEST_F(HyperliquidInfo, PostReturnsFragmentsAndRefusesBadBodies) {
  fake_.respondWith([](const std::string&, const json&) { return Answer{200, "\"text\""}; });
  EXPECT_EQ(client_.post("info", {{"type", "x"}}), "text");
  fake_.respondWith([](const std::string&, const json&) { return Answer{200, "null"}; });
  EXPECT_TRUE(client_.post("info", {{"type", "x"}}).is_null());
  // Nesting from outside is capped before it is parsed.
  fake_.respondWith([](const std::string&, const json&) {
    return Answer{200, std::string(5000, '[') + std::string(5000, ']')};
  });
  // The brackets are balanced, so this is valid JSON; it is refused for its depth alone, with a
  // WalletError and not a parse error.
  EXPECT_THROW(client_.post("info", {{"type", "x"}}), WalletError);
  const auto before = fake_.requests().size();
  EXPECT_THROW(client_.post("info", {{"type", std::string("\xff")}}), core::InvalidJSONValue);
  // Left to itself, nlohmann writes NaN as null, which would send a different value without a
  // word. The client has to refuse it before the request goes out.
  EXPECT_THROW(client_.post("info", {{"n", std::nan("")}}), core::InvalidJSONValue);
  EXPECT_EQ(fake_.requests().size(), before);  // nothing was sent
  // A remote name never changes the request's shape: it travels as one JSON string.
  const std::string odd = R"(0x1","dex":"evil)";
  fake_.respondWith([](const std::string&, const json&) { return Answer{200, "{}"}; });
  client_.post("info", {{"type", "clearinghouseState"}, {"user", odd}});
  // Pasted in unescaped, the quote in the name would close the string and add a "dex" field. The
  // comparison covers the whole object, so an extra key would fail it.
  EXPECT_EQ(json::parse(fake_.requests().back().raw), json({{"type", "clearinghouseState"}, {"user", odd}}));
}

// Relies on nothing listening on port 1 of the local machine. The HttpError must come through as
// it is, since there is no reply to build a WalletError from.
TEST_F(HyperliquidInfo, TransportFailurePassesThrough) {
  HL::Client closed("http://127.0.0.1:1", std::make_shared<platform::HttpSession>());
  EXPECT_THROW(closed.assets(), platform::HttpError);
}

// Builds one dex's clearinghouse answer. The withdrawable amount is a json value so that tests can
// send it as text ("80") or as a number (20.5), both of which the client must accept.
json state(const std::string& value, const std::string& margin, const json& withdrawable,
           json positions = json::array()) {
  return {{"marginSummary", {{"accountValue", value}, {"totalMarginUsed", margin}}},
          {"withdrawable", withdrawable},
          {"assetPositions", std::move(positions)}};
}

// Builds one entry of assetPositions, mixing text and numbers on purpose. Fields in extra override
// the defaults.
json position(const std::string& coin, const json& pnl, json extra = json::object()) {
  json p = {{"coin", coin},
            {"szi", "-0.5"},
            {"entryPx", "64000.0"},
            {"positionValue", 32000},
            {"unrealizedPnl", pnl},
            {"returnOnEquity", "0.1"},
            {"marginUsed", "3200"},
            {"leverage", {{"type", "cross"}, {"value", 10}}},
            {"liquidationPx", "70000.5"}};
  for (auto& [k, v] : extra.items()) {
    // A null in extra removes the field, so a test can leave "leverage" out entirely.
    // "liquidationPx" is the exception: it stays in the answer as an explicit null, which the
    // client must read as no liquidation price.
    if (v.is_null() && k != "liquidationPx")
      p.erase(k);
    else
      p[k] = v;
  }
  return {{"position", p}, {"type", "oneWay"}};
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class HyperliquidInfoInLocale : public brisel::test::InLocale<HyperliquidInfo> {};
// The amounts arrive as text with a decimal point. A parser that follows the locale, such as
// strtod, would stop at the point under a decimal comma and read "0.01" as 0.
INSTANTIATE_TEST_SUITE_P(Locales, HyperliquidInfoInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

TEST_P(HyperliquidInfoInLocale, AccountMergesBothDexesInDefaultMode) {
  // The second entry has no coin and the third holds a number where the position should be; both
  // are skipped without failing the account.
  answer("clearinghouseState",
         state("100", "10", "80", {position("BTC", "5"), {{"position", {{"szi", "1"}}}}, {{"position", 3}}}));
  answer("clearinghouseState:xyz",
         state("50", "4.5", 20.5,
               {position("xyz:NVDA", -2, {{"leverage", nullptr}, {"liquidationPx", nullptr}})}));
  // The ETH order is dropped because its oid is text, the last one because it has no coin. The
  // remaining order still counts.
  answer("frontendOpenOrders", json::parse(R"([
    {"coin": "BTC", "oid": 11, "side": "B", "limitPx": "60000", "sz": "0.01", "timestamp": 1700000000123,
     "reduceOnly": true, "orderType": "Stop Market", "isTrigger": true, "triggerPx": "59000",
     "triggerCondition": "Price below 59000", "isPositionTpsl": true},
    {"coin": "ETH", "oid": "12", "side": "B"},
    {"oid": 13}]
  )"));
  answer("frontendOpenOrders:xyz",
         json::parse(R"([{"coin": "xyz:NVDA", "oid": 21, "side": "A", "limitPx": 181.5, "sz": 2}])"));
  answer("spotClearinghouseState",
         {{"balances",
           {{{"coin", "HYPE"}, {"total", "9"}}, {{"coin", "USDC"}, {"total", "120.5"}, {"hold", "20"}}}}});
  // A null mode reads as "default", the mode in which the totals are summed over the two dexes.
  answer("userAbstraction", nullptr);

  const HL::Account account = client_.account(kUser);
  EXPECT_EQ(account.mode, "default");
  EXPECT_FALSE(account.isUnified());
  // The sums are 100 + 50, 10 + 4.5 and 80 + 20.5. The spot balance is reported beside them and
  // not added. These values are exact in binary, so plain equality works.
  EXPECT_EQ(account.accountValue, 150);
  EXPECT_EQ(account.marginUsed, 14.5);
  EXPECT_EQ(account.withdrawable, 100.5);
  EXPECT_EQ(account.spotUSDC, 120.5);

  ASSERT_EQ(account.positions.size(), 2u);
  const HL::Position btc{"BTC", -0.5, 64000, 32000, 5, 0.1, 10, 70000.5, 3200, true};
  EXPECT_EQ(account.positions[0], btc);
  const HL::Position& nvda = account.positions[1];
  EXPECT_EQ(nvda.coin, "xyz:NVDA");
  // With "leverage" missing, the position falls back to 1x and cross.
  EXPECT_EQ(nvda.leverage, 1);
  EXPECT_TRUE(nvda.cross);
  EXPECT_EQ(nvda.liquidation, std::nullopt);
  EXPECT_EQ(nvda.pnl, -2);

  ASSERT_EQ(account.orders.size(), 2u);
  // The API's timestamp is in milliseconds, so 1700000000123 becomes 1700000000.123 seconds. Side
  // "B" is a buy; "A" in the next order is a sell.
  const HL::OpenOrder stop{"BTC",
                           11,
                           true,
                           60000,
                           0.01,
                           true,
                           platform::Date::fromUnix(1700000000.123),
                           "Stop Market",
                           true,
                           59000,
                           "Price below 59000",
                           true};
  EXPECT_EQ(account.orders[0], stop);
  // The answer gave no more than coin, oid, side, price and size; the rest are the defaults, with
  // time zero and the type "Limit".
  const HL::OpenOrder sell{"xyz:NVDA", 21,    false, 181.5, 2,    false, platform::Date::fromUnix(0),
                           "Limit",    false, 0,     "",    false};
  EXPECT_EQ(account.orders[1], sell);

  // All six reads went out, each with the user.
  std::set<std::string> kinds;
  for (const auto& r : fake_.requests("info")) {
    const json body = json::parse(r.raw);
    EXPECT_EQ(body["user"], kUser);
    kinds.insert(body["type"].get<std::string>() +
                 (body.contains("dex") ? ":" + body["dex"].get<std::string>() : ""));
  }
  EXPECT_EQ(kinds,
            (std::set<std::string>{"clearinghouseState", "clearinghouseState:xyz", "frontendOpenOrders",
                                   "frontendOpenOrders:xyz", "spotClearinghouseState", "userAbstraction"}));
}

// In these modes the account value is the USDC total plus the open profit of both dexes: 120 + 5 -
// 2 = 123. The 999s are there to show up if a dex's own totals leak in. Margin used still comes
// from the dexes, 7 + 1 = 8.
TEST_F(HyperliquidInfo, UnifiedModesTakeTotalsFromSpot) {
  answer("clearinghouseState", state("999", "7", "999", {position("BTC", "5")}));
  answer("clearinghouseState:xyz", state("999", "1", "999", {position("xyz:NVDA", "-2")}));
  answer("frontendOpenOrders", json::array());
  answer("frontendOpenOrders:xyz", json::array());
  struct Case {
    const char* name;
    json spot;
    const char* mode;
    double value, withdrawable;
  };
  const json balances = {{{"coin", "USDC"}, {"total", "120"}, {"hold", "20"}}};
  // Withdrawable is the amount paired with token 0 when there is one, so [1, "5"] and the short
  // [0] are passed over. Otherwise it is total minus hold, 120 - 20 = 100, and not below zero: 10
  // - 30 gives 0.
  const Case cases[] = {
      {"no pairs", {{"balances", balances}}, "unifiedAccount", 123, 100},
      {"pair as text",
       {{"balances", balances},
        {"tokenToAvailableAfterMaintenance", json::parse(R"([[1, "5"], [0, "87.5"]])")}},
       "unifiedAccount",
       123,
       87.5},
      {"pair as number",
       {{"balances", balances}, {"tokenToAvailableAfterMaintenance", json::parse(R"([[0], [0, 87.5]])")}},
       "portfolioMargin",
       123,
       87.5},
      {"hold above total",
       {{"balances", {{{"coin", "USDC"}, {"total", "10"}, {"hold", "30"}}}}},
       "unifiedAccount",
       13,
       0},
      {"no USDC", {{"balances", json::array()}}, "unifiedAccount", 3, 0},
  };
  for (const auto& c : cases) {
    answer("spotClearinghouseState", c.spot);
    answer("userAbstraction", c.mode);
    const auto account = client_.account(kUser);
    EXPECT_TRUE(account.isUnified()) << c.name;
    EXPECT_EQ(account.accountValue, c.value) << c.name;
    EXPECT_EQ(account.withdrawable, c.withdrawable) << c.name;
    EXPECT_EQ(account.marginUsed, 8) << c.name;
  }
}

// The main dex's state and orders are required, and the other four reads are optional. A failed
// optional read leaves its part at zero, empty or "default".
TEST_F(HyperliquidInfo, OptionalAccountReadsFallBackRequiredOnesFail) {
  answer("clearinghouseState", state("100", "10", "80", {position("BTC", "5")}));
  answer("frontendOpenOrders", json::parse(R"([{"coin": "BTC", "oid": 1}])"));
  // Builder state, builder orders, spot and mode all fail (500 from the stand-in).
  auto account = client_.account(kUser);
  EXPECT_EQ(account.mode, "default");
  EXPECT_EQ(account.accountValue, 100);
  EXPECT_EQ(account.spotUSDC, 0);
  EXPECT_EQ(account.positions.size(), 1u);
  EXPECT_EQ(account.orders.size(), 1u);

  // Answers of the wrong shape are left out too.
  answer("clearinghouseState:xyz", json::array());
  // The stray 5 discards this whole list, including the well-formed order before it, so the count
  // below stays at 1. An object that merely lacks a field is skipped alone.
  answer("frontendOpenOrders:xyz", json::parse(R"([{"coin": "X", "oid": 2}, 5])"));
  answer("spotClearinghouseState", "none");
  answer("userAbstraction", 3);
  account = client_.account(kUser);
  EXPECT_EQ(account.orders.size(), 1u);
  EXPECT_EQ(account.mode, "default");

  set("frontendOpenOrders", {502, "bad gateway"});
  EXPECT_EQ(message([&] { client_.account(kUser); }), "Unexpected response: bad gateway");
  // The orders must succeed again first, so that the error seen next can come from the state read
  // alone.
  answer("frontendOpenOrders", json::array());
  set("clearinghouseState", {500, "state down"});
  EXPECT_EQ(message([&] { client_.account(kUser); }), "Unexpected response: state down");
}

// The six account reads are in flight together: each answer waits until all six have arrived, so
// reads made one after another would meet the stand-in's "not in parallel" answer instead.
TEST(HyperliquidAccountReads, GoOutTogether) {
  // Declared before the fake, whose handler uses them by reference, so they outlive its server.
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;
  test::HyperliquidFake fake([&](const std::string&, const json& body) -> Answer {
    std::unique_lock lock(mutex);
    ++count;
    arrived.notify_all();
    // Waiting releases the mutex, which lets the other handlers in to raise the count. The time
    // limit turns sequential reads into a failed test instead of a hang.
    if (!arrived.wait_for(lock, std::chrono::seconds(15), [&] { return count >= 6; }))
      return {500, "not in parallel"};
    const std::string type = body.value("type", "");
    if (type == "clearinghouseState") return Answer::json(state("10", "1", "5"));
    if (type == "frontendOpenOrders") return Answer::json(json::array());
    if (type == "userAbstraction") return Answer::json("unifiedAccount");
    return Answer::json({{"balances", {{{"coin", "USDC"}, {"total", "7"}, {"hold", "2"}}}}});
  });
  const HL::Client client(fake.api(), std::make_shared<platform::HttpSession>());
  const auto account = client.account(kUser);
  EXPECT_EQ(account.mode, "unifiedAccount");
  // 7 - 2 from the spot balance; adding up the two dexes would give 5 + 5 = 10.
  EXPECT_EQ(account.withdrawable, 5);
  EXPECT_EQ(fake.requests().size(), 6u);
}

// Text counts when the whole of it is a number, so a space at either end gives 0, as do booleans,
// null and arrays. The last case exceeds the signed 64-bit range and would turn negative if read
// as a signed integer.
TEST(HyperliquidNumbers, TextAndNumbersReadAlike) {
  const std::pair<json, double> cases[] = {
      {"0.5", 0.5},
      {0.5, 0.5},
      {7, 7},
      {-3, -3},
      {"abc", 0},
      {" 1", 0},
      {"1 ", 0},
      {"", 0},
      {nullptr, 0},
      {true, 0},
      {json::array(), 0},
      {"-2.25e2", -225},
      {18446744073709551615ull, 18446744073709551615.0},
  };
  for (const auto& [value, expected] : cases) {
    const JSON read(value);
    EXPECT_EQ(HL::num(&read), expected) << value.dump();
  }
  // A null pointer and a missing key both read as 0, so callers cannot tell an absent field from a
  // zero one.
  EXPECT_EQ(HL::num(nullptr), 0);
  EXPECT_EQ(HL::num(JSON{{"a", "2"}}, "a"), 2);
  EXPECT_EQ(HL::num(JSON{{"a", "2"}}, "b"), 0);
}

}  // namespace
}  // namespace brisel::wallet
