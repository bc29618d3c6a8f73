// The Jupiter client against a local stand-in of its API: the choice of one verified token, quotes
// read strictly against what was asked, the swap transaction request, and the back-off after 429
// answers, measured on an injected wait instead of the clock.

#include "ApiFake.h"

#include "wallet/defi/Jupiter.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <variant>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using test::ApiFake;

// Stands in for sleeping: the wait notes its length and returns at once. The function holds a
// pointer to this object, which must therefore outlive the client it is given to.
struct RecordedWaits {
  std::vector<double> seconds;
  Jupiter::Client::Wait wait() {
    return [this](std::chrono::duration<double> s, std::stop_token) { seconds.push_back(s.count()); };
  }
};

class JupiterClient : public ::testing::Test {
 protected:
  // Each call builds a new client with its own session, so cases don't share one; the fake's
  // requests and the recorded waits belong to the fixture and do carry over within a test.
  Jupiter::Client client() {
    return Jupiter::Client(fake.api(), std::make_shared<platform::HttpSession>(), waits.wait());
  }
  void answer(int status, const std::string& body) {
    // Copies status and body into the handler, because it runs after this call has returned.
    fake.respondWith([=](const ApiFake::Request&) { return ApiFake::Answer{status, body}; });
  }
  ApiFake fake;
  RecordedWaits waits;
};

// The name is made from the symbol, so a test can tell an entry's own name from a fallback.
json entry(const std::string& id, const std::string& symbol, double liquidity, double score = 50,
           bool verified = true) {
  return {{"id", id},
          {"symbol", symbol},
          {"name", symbol + " coin"},
          {"decimals", 5},
          {"isVerified", verified},
          {"liquidity", liquidity},
          {"organicScore", score}};
}

TEST_F(JupiterClient, ChoosesOneVerifiedTokenWithEnoughLiquidity) {
  using Outcome = std::variant<std::monostate, std::string, Jupiter::Error>;  // nothing, a mint, an error
  // The flag says no but the tags hold "verified", and the entry is still accepted; with neither,
  // nothing is found.
  json taggedOnly = entry("T", "BONK", 100000, 50, false);
  taggedOnly["tags"] = {"community", "verified"};
  json untagged = entry("U", "BONK", 100000, 50, false);
  untagged["tags"] = {"community"};
  json noName = entry("N", "BONK", 100000);
  noName.erase("name");
  json noDecimals = entry("D", "BONK", 100000);
  noDecimals.erase("decimals");
  json noLiquidity = entry("L", "BONK", 100000);
  noLiquidity.erase("liquidity");
  // The higher organic score leads, and the choice is ambiguous once the runner-up has at least
  // half the leader's liquidity. Against 900000, 400000 is too little and 450000 is enough. With B
  // leading at 100000, A's 150000 makes it ambiguous; with B at 300000, A's 80000 stays under
  // 150000 and B is chosen. An entry without liquidity or decimals is dropped, one without a name
  // is kept.
  const struct Case {
    const char* name;
    json answer;
    Outcome expected;
  } cases[] = {
      {"runner-up below half, third below the floor",
       {entry("A", "BONK", 900000), entry("B", "BONK", 400000), entry("C", "BONK", 30000)},
       std::string("A")},
      {"runner-up at exactly half",
       {entry("A", "BONK", 900000), entry("B", "BONK", 450000)},
       Jupiter::Error::ambiguous("bonk")},
      {"the better score leads, and a richer runner-up makes it ambiguous",
       {entry("A", "BONK", 150000, 10), entry("B", "BONK", 100000, 90)},
       Jupiter::Error::ambiguous("bonk")},
      {"the better score leads a poorer runner-up",
       {entry("A", "BONK", 40000 * 2, 10), entry("B", "BONK", 300000, 90)},
       std::string("B")},
      {"verified by its tags", {taggedOnly}, std::string("T")},
      {"neither flag nor tag", {untagged}, std::monostate{}},
      {"other symbols and unverified entries",
       {entry("X", "BONKS", 900000), entry("Y", "BONK", 900000, 50, false)},
       std::monostate{}},
      {"no liquidity given", {noLiquidity}, std::monostate{}},
      {"no decimals", {noDecimals}, std::monostate{}},
      {"without a name", {noName}, std::string("N")},
      {"empty list", json::array(), std::monostate{}},
      {"rate limit said in an object", {{"error", "Rate limit exceeded"}}, Jupiter::Error::rateLimited()},
      {"another error", {{"message", "query too short"}}, Jupiter::Error::bad("query too short")},
      {"an object saying nothing", {{"tokens", 3}}, Jupiter::Error::bad("token search")},
      {"a list with a non-object", {entry("A", "BONK", 900000), 7}, Jupiter::Error::bad("token search")},
      {"a number", 42, Jupiter::Error::bad("token search")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(200, c.answer.dump());
    try {
      const auto token = client().verifiedToken("bonk");
      if (const auto* mint = std::get_if<std::string>(&c.expected)) {
        ASSERT_TRUE(token);
        EXPECT_EQ(token->mint, *mint);
        EXPECT_EQ(token->symbol, "BONK");  // the entry's spelling, not the asked one
        // Without a name the asked text stands in, here in lower case.
        EXPECT_EQ(token->name, *mint == "N" ? "bonk" : "BONK coin");
        EXPECT_EQ(token->decimals, 5);
        EXPECT_TRUE(token->verified);
      } else {
        EXPECT_FALSE(token) << token->mint;
        // An error that was expected but never thrown also fails here, as a case expecting one
        // must not return.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(c.expected));
      }
    } catch (const Jupiter::Error& e) {
      ASSERT_TRUE(std::holds_alternative<Jupiter::Error>(c.expected)) << e.what();
      EXPECT_EQ(e, std::get<Jupiter::Error>(c.expected));
    }
  }
  const auto sent = fake.requests().back();
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.path, "/tokens/v2/search");
  EXPECT_EQ(sent.query, (std::vector<std::pair<std::string, std::string>>{{"query", "bonk"}}));
  EXPECT_EQ(sent.header("Accept"), "application/json");
}

TEST_F(JupiterClient, ErrorTextsAreTheUsersSentences) {
  EXPECT_STREQ(Jupiter::Error::notVerified("BONK").what(),
               "There's no verified BONK token on Solana, so Brisel won't buy one.");
  EXPECT_STREQ(
      Jupiter::Error::ambiguous("BONK").what(),
      "More than one verified BONK token is on Solana. Pick it on Spot or Memes, or paste its mint.");
  EXPECT_STREQ(Jupiter::Error::bad("HTTP 400").what(), "Jupiter didn't answer properly (HTTP 400).");
  EXPECT_STREQ(Jupiter::Error::rateLimited().what(),
               "Jupiter is busy right now. Try again in a few seconds.");
}

json quoteAnswer() {
  // Amounts are strings in base units. The slippage of 75 differs from the 50 asked for below, so
  // the tests can tell which is kept, and the middle route step has no label.
  return {{"inputMint", std::string(Jupiter::usdcMint)},
          {"inAmount", "25000000"},
          {"outputMint", std::string(Jupiter::solMint)},
          {"outAmount", "180000000"},
          {"swapMode", "ExactIn"},
          {"slippageBps", 75},
          {"priceImpactPct", "0.0123"},
          {"routePlan",
           {{{"swapInfo", {{"label", "Whirlpool"}}}},
            {{"percent", 100}},
            {{"swapInfo", {{"label", "Raydium"}}}}}},
          {"contextSlot", 1}};
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class JupiterClientInLocale : public brisel::test::InLocale<JupiterClient> {};
INSTANTIATE_TEST_SUITE_P(Locales, JupiterClientInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

TEST_P(JupiterClientInLocale, QuoteIsReadStrictlyAgainstWhatWasAsked) {
  using Outcome = std::variant<std::uint64_t, Jupiter::Error>;  // the out amount, or the error
  // Passing null removes the member and any other value replaces it, so one table covers missing
  // and wrong members.
  const auto with = [](const char* key, json value) {
    json a = quoteAnswer();
    if (value.is_null()) {
      a.erase(key);
    } else {
      a[key] = value;
    }
    return a;
  };
  // Amounts must be strings of whole digits, with a leading plus allowed, and are compared by
  // value. 18446744073709551616 is 2^64, one past the range. An error text from the service is
  // preferred over the general refusal: "25.0" can't be read, yet the result is "No route".
  const struct Case {
    const char* name;
    json answer;
    Outcome expected;
  } cases[] = {
      {"as asked", quoteAnswer(), std::uint64_t{180000000}},
      {"a plus sign in front of the amount", with("inAmount", "+25000000"), std::uint64_t{180000000}},
      {"no swap mode", with("swapMode", nullptr), std::uint64_t{180000000}},
      {"another swap mode", with("swapMode", "ExactOut"),
       Jupiter::Error::bad("a quote for a different swap")},
      {"another amount", with("inAmount", "25000001"), Jupiter::Error::bad("a quote for a different swap")},
      {"another input", with("inputMint", "So11111111111111111111111111111111111111112"),
       Jupiter::Error::bad("a quote for a different swap")},
      {"no output mint", with("outputMint", nullptr), Jupiter::Error::bad("a quote for a different swap")},
      {"an amount with a point and an error",
       json{{"inAmount", "25.0"}, {"outAmount", "1"}, {"error", "No route"}},
       Jupiter::Error::bad("No route")},
      {"an amount that overflows", with("outAmount", "18446744073709551616"), Jupiter::Error::bad("quote")},
      {"a negative amount", with("outAmount", "-1"), Jupiter::Error::bad("quote")},
      {"amounts as numbers", with("outAmount", 180000000), Jupiter::Error::bad("quote")},
      {"a list", json::array(), Jupiter::Error::bad("quote")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(200, c.answer.dump());
    try {
      const auto quote = client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50);
      ASSERT_TRUE(std::holds_alternative<std::uint64_t>(c.expected));
      EXPECT_EQ(quote.outAmount, std::get<std::uint64_t>(c.expected));
    } catch (const Jupiter::Error& e) {
      ASSERT_TRUE(std::holds_alternative<Jupiter::Error>(c.expected)) << e.what();
      EXPECT_EQ(e, std::get<Jupiter::Error>(c.expected));
    }
  }

  answer(200, quoteAnswer().dump());
  const auto quote = client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50);
  EXPECT_EQ(quote.input, Jupiter::usdc());
  EXPECT_EQ(quote.output, Jupiter::sol());
  EXPECT_EQ(quote.inAmount, 25000000u);
  // The step without swapInfo is skipped, not given an empty name.
  EXPECT_EQ(quote.route, (std::vector<std::string>{"Whirlpool", "Raydium"}));
  // Under a comma locale, a locale-aware conversion would stop at the point and give 0.
  EXPECT_DOUBLE_EQ(quote.priceImpactPct, 0.0123);
  EXPECT_EQ(quote.slippageBps, 75);  // the answer's
  // The body is kept as received, because the swap request sends it back.
  EXPECT_EQ(quote.raw, quoteAnswer().dump());
  // 25'000'000 at 6 decimals is 25, and 180'000'000 at 9 decimals is 0.18: trailing zeros are
  // dropped, and the mark stays a point in either locale.
  EXPECT_EQ(quote.inFormatted(), "25");
  EXPECT_EQ(quote.outFormatted(), "0.18");
  const auto sent = fake.requests().back();
  EXPECT_EQ(sent.path, "/swap/v1/quote");
  EXPECT_EQ(sent.query,
            (std::vector<std::pair<std::string, std::string>>{{"inputMint", std::string(Jupiter::usdcMint)},
                                                              {"outputMint", std::string(Jupiter::solMint)},
                                                              {"amount", "25000000"},
                                                              {"slippageBps", "50"}}));

  // The price impact is read from a string; given as a number it counts as 0 and doesn't fail the
  // quote.
  json numeric = quoteAnswer();
  numeric["priceImpactPct"] = 0.5;
  numeric.erase("slippageBps");
  answer(200, numeric.dump());
  const auto other = client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50);
  EXPECT_EQ(other.priceImpactPct, 0);
  EXPECT_EQ(other.slippageBps, 50);  // the asked value

  answer(400, R"({"error":"never read"})");
  EXPECT_THROW(
      {
        try {
          client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50);
        } catch (const Jupiter::Error& e) {
          // Checks the exact error, then throws it on so that EXPECT_THROW sees it; the macro
          // alone checks just the type.
          EXPECT_EQ(e, Jupiter::Error::bad("HTTP 400"));
          throw;
        }
      },
      Jupiter::Error);
  // A good status with a body that isn't JSON lets the parser's own exception through, so callers
  // must expect more than Jupiter::Error.
  answer(200, "<html>busy</html>");
  EXPECT_THROW(client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50), nlohmann::json::parse_error);
}

TEST_F(JupiterClient, BacksOffAfterRateLimitsAndGivesUpAfterTheFourthAttempt) {
  // The wait grows by 0.8 seconds with each refused attempt and comes after the fourth as well,
  // before the client gives up: four refusals give 0.8 + 1.6 + 2.4 + 3.2 = 8 seconds.
  const struct Case {
    int limited;  // 429 answers before the good one
    std::vector<double> waits;
    bool succeeds;
  } cases[] = {
      {0, {}, true},
      {3, {0.8, 1.6, 2.4}, true},
      {4, {0.8, 1.6, 2.4, 3.2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limited);
    waits.seconds.clear();
    // Shared, because the handler holds its own copy of the pointer and must go on counting across
    // requests. With limited at 3, requests 1 to 3 get 429 and the fourth gets the quote.
    auto count = std::make_shared<int>(0);
    const int before = static_cast<int>(fake.requests().size());
    fake.respondWith([count, c](const ApiFake::Request&) {
      return ++*count <= c.limited ? ApiFake::Answer{429, "slow down"}
                                   : ApiFake::Answer{200, quoteAnswer().dump()};
    });
    try {
      client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50);
      EXPECT_TRUE(c.succeeds);
    } catch (const Jupiter::Error& e) {
      EXPECT_FALSE(c.succeeds);
      EXPECT_EQ(e, Jupiter::Error::rateLimited());
    }
    ASSERT_EQ(waits.seconds.size(), c.waits.size());
    // Compared with a margin, since products such as 3 * 0.8 aren't exactly 2.4 in doubles.
    for (std::size_t i = 0; i < c.waits.size(); ++i) EXPECT_NEAR(waits.seconds[i], c.waits[i], 1e-9);
    // The first request plus one per refusal, at most four: 0 refusals give 1 request, 3 give 4,
    // and 4 still give 4.
    EXPECT_EQ(static_cast<int>(fake.requests().size()) - before, std::min(c.limited + 1, 4));
  }

  // Other failures are not retried.
  waits.seconds.clear();
  const auto before = fake.requests().size();
  answer(503, "down");
  try {
    client().verifiedToken("SOL");
    ADD_FAILURE() << "no error";
  } catch (const Jupiter::Error& e) {
    EXPECT_EQ(e, Jupiter::Error::bad("HTTP 503"));
  }
  EXPECT_EQ(fake.requests().size(), before + 1);
  EXPECT_TRUE(waits.seconds.empty());
}

// The stop is requested before the sleep begins, so it has to be noticed without a later wake-up.
// A sleep that ignored it would hold the test for an hour; the minute leaves room for a slow
// machine.
TEST_F(JupiterClient, TheRealWaitEndsWhenStopped) {
  std::stop_source stop;
  stop.request_stop();
  const auto start = std::chrono::steady_clock::now();
  Jupiter::Client::sleep(std::chrono::hours(1), stop.get_token());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
}

TEST_F(JupiterClient, SwapRequestCarriesTheQuoteBackUnchanged) {
  answer(200, quoteAnswer().dump());
  const auto quote = client().quote(Jupiter::usdc(), Jupiter::sol(), 25000000, 50);
  // AQIDBA== is base64 for the bytes 1 to 4.
  answer(200, json{{"swapTransaction", "AQIDBA=="}, {"lastValidBlockHeight", 9}}.dump());
  EXPECT_EQ(client().transaction(quote, "WaLLet111"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  const auto sent = fake.requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/swap/v1/swap");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  // Compared as parsed JSON, so member order doesn't count. The whole answer must go back,
  // including members such as contextSlot that have no part in the amounts or the route.
  EXPECT_EQ(json::parse(sent.body), (json{{"quoteResponse", quoteAnswer()},
                                          {"userPublicKey", "WaLLet111"},
                                          {"wrapAndUnwrapSol", true},
                                          {"dynamicComputeUnitLimit", true},
                                          {"prioritizationFeeLamports", "auto"}}));

  // Not base64, not a string, no such member and not an object: each ends in the same error, so no
  // partly read bytes get out.
  for (const char* bad :
       {R"({"swapTransaction":"not base64!"})", R"({"swapTransaction":7})", R"({})", "[]"}) {
    SCOPED_TRACE(bad);
    answer(200, bad);
    try {
      client().transaction(quote, "WaLLet111");
      ADD_FAILURE() << "no error";
    } catch (const Jupiter::Error& e) {
      EXPECT_EQ(e, Jupiter::Error::bad("swap transaction"));
    }
  }

  // The raw text can be valid JSON and still not an object. It is checked before sending, so the
  // request count must stay the same.
  Jupiter::Quote broken = quote;
  broken.raw = "[1,2]";
  const auto before = fake.requests().size();
  try {
    client().transaction(broken, "WaLLet111");
    ADD_FAILURE() << "no error";
  } catch (const Jupiter::Error& e) {
    EXPECT_EQ(e, Jupiter::Error::bad("quote object"));
  }
  EXPECT_EQ(fake.requests().size(), before);  // nothing was sent
}

}  // namespace
}  // namespace brisel::wallet
