// The exchange client: amounts as query text, the canonical query and its signature (the exchange's
// published example and RFC 4231's vectors), the message sentences, and every call against a local
// TLS stand-in that checks the key header and the signature over the raw query as it arrived.

#include "BinanceFake.h"

#include "core/exchange/Binance.h"
#include "platform/EndpointSetting.h"
#include "platform/Hex.h"
#include "platform/crypto/Digest.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <mutex>

namespace brisel::core {
namespace {

using test::BinanceFake;

// Views the characters as unsigned bytes and takes the length from the view, so no terminator is
// counted and a key may hold unprintable bytes, as the twenty 0x0b bytes of the RFC vector do.
platform::SecretBytes secret(std::string_view text) {
  return platform::SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(BinanceText, AmountsAsQueryText) {
  const std::vector<std::pair<double, std::string>> cases{
      {100, "100"},
      {0.5, "0.5"},
      {0, "0"},
      {25, "25"},
      {0.123456789, "0.12345679"},
      {0.000000001, "0"},
      {-0.5, "-0.5"},
      {1234567.891, "1234567.891"},
      {1e21, "1000000000000000000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Binance::num(value), text) << value;
}

TEST(BinanceText, TheCanonicalQuery) {
  // Sorted by character code whatever the order of adding: "timeInForce" before "timestamp".
  EXPECT_EQ(Binance::canonicalQuery(
                {{"type", "LIMIT"}, {"timestamp", "1"}, {"timeInForce", "GTC"}, {"price", "2"}}),
            "price=2&timeInForce=GTC&timestamp=1&type=LIMIT");
  // A space becomes %20 and not a plus sign, and a real plus becomes %2B, so the two can't be
  // confused. The é is escaped as its two UTF-8 bytes, with capital hex digits; ~ - _ . stay as
  // they are.
  EXPECT_EQ(Binance::encode("a b+c/é~-_."), "a%20b%2Bc%2F%C3%A9~-_.");
  // canonicalQuery encodes the values itself, so callers hand it raw text; a value encoded
  // beforehand would have its percent signs escaped again.
  EXPECT_EQ(Binance::canonicalQuery({{"symbol", "A B"}}), "symbol=A%20B");
}

// The signature is HMAC-SHA256 over the query text, given as 64 lowercase hex digits. Fixed
// vectors tie it to results worked out elsewhere, which a comparison between two users of the same
// digest code could not do.
TEST(BinanceText, SignaturesMatchPublishedVectors) {
  // The exchange's own example of a signed request.
  EXPECT_EQ(Binance::signature("symbol=LTCBTC&side=BUY&type=LIMIT&timeInForce=GTC&quantity=1&price=0.1&"
                               "recvWindow=5000&timestamp=1499827319559",
                               secret("NhqMdurVZNhDcYAxH3XZu3Mcz5G0HFvS2l1XCnSvHtJF41MWplbaD0D1H7pFTf7v")),
            "c8db56825ae71d6d79447849e617115f4a920fa2acdcab2b053c4b2838bd6b71");
  // RFC 4231, test cases 1 and 2.
  EXPECT_EQ(Binance::signature("Hi There", secret(std::string(20, '\x0b'))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  // This key has only four bytes. HMAC fills a key shorter than SHA-256's 64-byte block with
  // zeros, so the vector covers that padding too.
  EXPECT_EQ(Binance::signature("what do ya want for nothing?", secret("Jefe")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// Messages are recognised by a fragment in either case, as the capital PERMISSIONS shows. The
// order of the checks matters: the first message speaks of both the key format and permissions,
// and the key sentence has to win. Text that matches nothing comes back unchanged.
TEST(BinanceText, MessagesBecomeSentences) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"API-key format invalid; missing permissions",
       "Binance didn't accept this API key. Check the key and secret."},
      {"Signature for this request is not valid.",
       "Binance didn't accept this API key. Check the key and secret."},
      {"This action is disabled: no PERMISSIONS",
       "This API key can't trade. Turn on Spot trading for it on Binance, or keep it read-only."},
      {"Account has insufficient balance for requested action.",
       "Not enough balance on Binance for this order."},
      {"Filter failure: NOTIONAL", "Order is below Binance's minimum for this pair (usually $5)."},
      {"Something Else Entirely", "Something Else Entirely"},
  };
  for (const auto& [message, sentence] : cases) EXPECT_EQ(Binance::plain(message), sentence) << message;
}

// The constructor itself checks the host and throws, before there is a call to make. Plain http is
// turned down even for the loopback address, and so are an origin with no host, one with a path,
// another scheme and a user name before the host.
TEST(BinanceText, OnlyAnHttpsOriginIsAHost) {
  for (const char* host :
       {"http://127.0.0.1:1", "https://", "https://api.example.com/path", "ftp://x", "https://user@host"}) {
    EXPECT_THROW(Binance(secret("k"), secret("s"), {.host = host}), std::invalid_argument) << host;
  }
  // A port belongs to an origin, so it passes. The test starts no server on it, so building a
  // client must not depend on a connection.
  EXPECT_NO_THROW(Binance(secret("k"), secret("s"), {.host = "https://127.0.0.1:8443"}));
}

// A refused setting's address is taken as the host, and no call goes anywhere: each fails at once
// with the setting's sentence, the signed ones and the price list alike.
TEST(BinanceText, OnARefusedSettingEveryCallFailsWithItsSentence) {
  const std::string refused =
      platform::refusedEndpoint("brisel.market.binance", platform::EndpointForm::httpsOrigin);
  const std::string sentence =
      platform::refusedSettingText("brisel.market.binance", platform::EndpointForm::httpsOrigin);
  // Unlike the malformed hosts in the test before, this address must get through the constructor:
  // an exception here would end the test. The refusal shows itself only when a call is made.
  const Binance client(secret("k"), secret("s"), {.host = refused});
  // Two things can go wrong and both are noticed: a call that returns reaches ADD_FAILURE, and an
  // exception of another type isn't caught here and fails the test by itself.
  const auto failsWithTheSentence = [&](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "a call on a refused setting went ahead";
    } catch (const platform::HttpError& e) {
      EXPECT_EQ(e.kind(), platform::HttpError::Kind::refusedSetting);
      EXPECT_EQ(std::string(e.what()), sentence);
    }
  };
  failsWithTheSentence([&] { client.account(); });
  failsWithTheSentence([&] { client.openOrders(); });
  failsWithTheSentence([&] { client.market("BTCUSDT", true, 10.0, std::nullopt); });
  failsWithTheSentence([&] { client.cancel("BTCUSDT", 1); });
  // prices is static and takes its own options, so it shares nothing with the client above and has
  // to apply the refusal on its own path.
  failsWithTheSentence([&] { Binance::prices({.host = refused}); });
}

// Gives each test a fresh fake exchange and clients that point at it. A test first sets the answer
// for a route, then makes the call, and last reads fake.seen(), which lists the requests in the
// order they arrived.
class BinanceClient : public testing::Test {
 protected:
  static constexpr const char* kKey = "test-key-123";
  static constexpr const char* kSecret = "test-secret-456";
  // The client signs with the same key and secret the fake was built with, which is what lets
  // keyMatched and signatureMatched come out true. A test that checks the timestamp passes its own
  // clock.
  Binance client(Binance::Clock clock = {}) {
    return Binance(secret(kKey), secret(kSecret), fake.options(clock));
  }
  // The names of the last request's query, in order, and the value of one of them.
  static std::vector<std::string> names(const std::string& query) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < query.size()) {
      // Without a further '&', find gives npos, and min turns that into the end of the text. For
      // "a=1&b=2" the items are [0,3) and [4,7); then at becomes 8, past the size of 7, and the
      // loop ends.
      const auto end = std::min(query.find('&', at), query.size());
      const auto item = query.substr(at, end - at);
      // For an item without '=', find gives npos and substr keeps the whole item as its name.
      out.push_back(item.substr(0, item.find('=')));
      at = end + 1;
    }
    return out;
  }
  BinanceFake fake{kKey, kSecret};
};

TEST_F(BinanceClient, TheAccountIsReadSigned) {
  // The balances cover what the reader keeps. ETH goes because both its amounts are zero, and the
  // entry without an asset goes although it has a free amount. BNB's free amount is a JSON number
  // where text is expected, so it reads as 0, but the 0.25 locked keeps the entry.
  fake.answer("GET /api/v3/account", {200, R"({"canTrade":true,"balances":[
                {"asset":"BTC","free":"0.5","locked":"0.1"},
                {"asset":"ETH","free":"0","locked":"0"},
                {"free":"1","locked":"0"},
                {"asset":"BNB","free":2,"locked":"0.25"},
                {"asset":"USDT","free":"100.00","locked":"0"}]})"});
  // A time with a fraction of a millisecond: the timestamp is truncated.
  const auto at = std::chrono::system_clock::time_point(std::chrono::microseconds(1'700'000'000'123'999LL));
  const auto account = client([at] { return at; }).account();
  EXPECT_TRUE(account.canTrade);
  EXPECT_EQ(account.balances,
            (std::vector<Binance::Balance>{{"BTC", 0.5, 0.1}, {"BNB", 0, 0.25}, {"USDT", 100, 0}}));
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_TRUE(seen[0].keyMatched);
  EXPECT_TRUE(seen[0].signatureMatched);
  // The other names are sorted, while signature stands last, after timestamp, because it is
  // computed over all that comes before it.
  EXPECT_EQ(names(seen[0].query),
            (std::vector<std::string>{"omitZeroBalances", "recvWindow", "timestamp", "signature"}));
  // The clock stands at 1700000000123.999 ms, so rounding would give 124 at the end. The '&' in
  // the pattern makes sure that no further digit follows.
  EXPECT_NE(seen[0].query.find("timestamp=1700000000123&"), std::string::npos);
  EXPECT_NE(seen[0].query.find("recvWindow=10000"), std::string::npos);
}

TEST_F(BinanceClient, OrdersPricesAndCancels) {
  // The second order has its id as text and is left out, so two of three remain. The third id is
  // 2^53 + 1, the first whole number a double can't hold: read through one, it would end in 992.
  fake.answer("GET /api/v3/openOrders", {200, R"([
      {"symbol":"BTCUSDT","orderId":12,"side":"BUY","type":"LIMIT","price":"60000.5","origQty":"0.01","executedQty":"0.002"},
      {"symbol":"ETHUSDT","orderId":"13"},
      {"symbol":"ETHUSDT","orderId":9007199254740993}])"});
  // A price given as a JSON number is skipped, which leaves ETHUSDT out of the map. BTCUSDT comes
  // twice, and the later price, 60001.5, replaces the earlier one.
  fake.answer("GET /api/v3/ticker/price",
              {200, R"([{"symbol":"BTCUSDT","price":"60000.1"},{"symbol":"ETHUSDT","price":3000},
                        {"symbol":"BTCUSDT","price":"60001.5"}])"});
  fake.answer("DELETE /api/v3/order", {200, "{}"});
  const auto orders = client().openOrders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0], (Binance::Order{"BTCUSDT", 12, "BUY", "LIMIT", 60000.5, 0.01, 0.002}));
  EXPECT_EQ(orders[1].orderId, 9007199254740993LL);  // kept as a 64-bit integer
  // A field the reply lacks reads as empty text and does not cost the order its place in the list.
  EXPECT_EQ(orders[1].side, "");
  const auto prices = Binance::prices(fake.options());
  EXPECT_EQ(prices, (std::map<std::string, double>{{"BTCUSDT", 60001.5}}));
  client().cancel("BTCUSDT", 12);
  // Two separate clients and the static price call all reached the same fake, so the indexes below
  // follow the order of the calls: orders, prices, cancel.
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(names(seen[0].query), (std::vector<std::string>{"recvWindow", "timestamp", "signature"}));
  EXPECT_EQ(seen[1].query, "");  // the price list is not signed
  // False is the wanted result here: the price list is asked for without the user's key.
  EXPECT_FALSE(seen[1].keyMatched);
  EXPECT_EQ(seen[2].method, "DELETE");
  EXPECT_TRUE(seen[2].signatureMatched);
  EXPECT_EQ(names(seen[2].query),
            (std::vector<std::string>{"orderId", "recvWindow", "symbol", "timestamp", "signature"}));
}

TEST_F(BinanceClient, MarketAndLimitOrders) {
  // The doubled m in cummulativeQuoteQty is the exchange's own spelling of the field; written
  // correctly, it would not be found.
  fake.answer(
      "POST /api/v3/order",
      {200, R"({"orderId":77,"status":"FILLED","executedQty":"0.00166","cummulativeQuoteQty":"99.99"})"});
  // A buy given both amounts spends the quote amount: the query checked below has
  // quoteOrderQty=100 and no quantity, so the 5.0 is not sent.
  const auto buy = client().market("BTCUSDT", true, 100.0, 5.0);
  EXPECT_EQ(buy, (Binance::Fill{77, "FILLED", 0.00166, 99.99}));
  client().market("BTCUSDT", false, std::nullopt, 0.5);
  // With neither amount the order is still sent, just without an amount field; it is left to the
  // exchange to turn it down.
  client().market("BTCUSDT", false, std::nullopt, std::nullopt);
  client().limit("ETH USDT+", true, 1.5, 2999.99);
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& s : seen) EXPECT_TRUE(s.keyMatched && s.signatureMatched) << s.query;
  EXPECT_EQ(names(seen[0].query),
            (std::vector<std::string>{"newOrderRespType", "quoteOrderQty", "recvWindow", "side", "symbol",
                                      "timestamp", "type", "signature"}));
  // The amount goes through the same short form as Binance::num, so 100.0 is sent as 100. The '&'
  // keeps a longer number such as 1000 from matching.
  EXPECT_NE(seen[0].query.find("quoteOrderQty=100&"), std::string::npos);
  EXPECT_NE(seen[1].query.find("quantity=0.5&"), std::string::npos);
  EXPECT_NE(seen[1].query.find("side=SELL&"), std::string::npos);
  EXPECT_EQ(names(seen[2].query), (std::vector<std::string>{"newOrderRespType", "recvWindow", "side",
                                                            "symbol", "timestamp", "type", "signature"}));
  EXPECT_EQ(names(seen[3].query),
            (std::vector<std::string>{"newOrderRespType", "price", "quantity", "recvWindow", "side", "symbol",
                                      "timeInForce", "timestamp", "type", "signature"}));
  // The encoded symbol is what was signed, as it arrived.
  EXPECT_NE(seen[3].query.find("symbol=ETH%20USDT%2B&"), std::string::npos);
}

TEST_F(BinanceClient, RefusalsAndRepliesThatDoNotRead) {
  struct Case {
    const char* name;
    BinanceFake::Answer answer;
    std::string error;  // empty: no error
  };
  // The status comes before the message: the 403 carries a text about the API key, yet the
  // location sentence is expected. A body that isn't JSON has no message to show, so the 500 falls
  // back to its status number.
  const std::vector<Case> cases{
      {"403 with a message",
       {403, R"({"code":-2015,"msg":"Invalid API-key"})"},
       "Binance isn't available from your location."},
      {"451", {451, "restricted"}, "Binance isn't available from your location."},
      {"500 not JSON", {500, "<html>oops</html>"}, "HTTP 500"},
      {"a filter failure",
       {400, R"({"code":-1013,"msg":"Filter failure: NOTIONAL"})"},
       "Order is below Binance's minimum for this pair (usually $5)."},
      {"a bad key",
       {401, R"({"code":-2014,"msg":"API-key format invalid."})"},
       "Binance didn't accept this API key. Check the key and secret."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets a new answer for the same route on every round, so the rounds must run one after
    // another, each with its call directly after.
    fake.answer("GET /api/v3/account", c.answer);
    try {
      client().account();
      ADD_FAILURE() << "no error";
    } catch (const BinanceError& e) {
      EXPECT_EQ(e.description(), c.error);
    }
  }
  // A 2xx body that is not JSON: an empty account, an empty fill, no orders, and a cancel that passes.
  for (const char* route :
       {"GET /api/v3/account", "POST /api/v3/order", "GET /api/v3/openOrders", "DELETE /api/v3/order"}) {
    fake.answer(route, {200, "not json"});
  }
  EXPECT_EQ(client().account(), Binance::Account{});
  EXPECT_EQ(client().market("BTCUSDT", true, 10.0, std::nullopt), Binance::Fill{});
  EXPECT_TRUE(client().openOrders().empty());
  EXPECT_NO_THROW(client().cancel("BTCUSDT", 1));
  // A JSON reply that is no object.
  fake.answer("GET /api/v3/account", {200, "[1,2]"});
  // A body that parses but has the wrong shape is an error, while the unreadable text above passed
  // as an empty account.
  try {
    client().account();
    ADD_FAILURE() << "no error";
  } catch (const BinanceError& e) {
    EXPECT_EQ(e.description(), "Unexpected reply");
  }
  fake.answer("GET /api/v3/ticker/price", {200, "not json"});
  // The price list is stricter than the signed calls: the same unreadable body throws here, where
  // openOrders gave an empty list. The type of the exception is left open.
  EXPECT_ANY_THROW(Binance::prices(fake.options()));
}

// Whether a failed order placed nothing is read from what failed: the exchange turning the request
// away (a 4xx answer, but for the codes it gives when it can't tell what became of the order), or a
// request that never left. A 5xx, a reply that doesn't read, or a lost answer may hide a placed order.
TEST_F(BinanceClient, AFailedOrderSaysWhetherNothingWasPlaced) {
  struct Case {
    const char* name;
    BinanceFake::Answer answer;
    bool notPlaced;
  };
  // The status alone can't decide. Codes -1013 and -1006 both arrive with a 400, but only the
  // first proves that the order was turned down. The last case shows that even a 200 leaves the
  // matter open when its body can't be used.
  const std::vector<Case> cases{
      {"a filter failure", {400, R"({"code":-1013,"msg":"Filter failure: LOT_SIZE"})"}, true},
      {"too little balance", {400, R"({"code":-2010,"msg":"Account has insufficient balance."})"}, true},
      {"a bad key", {401, R"({"code":-2014,"msg":"API-key format invalid."})"}, true},
      {"the region", {451, "restricted"}, true},
      {"a rate limit", {429, R"({"code":-1003,"msg":"Too many requests."})"}, true},
      {"a timeout at the exchange",
       {408, R"({"code":-1007,"msg":"Timeout waiting for response from backend server. Send status unknown; )"
             R"(execution status unknown."})"},
       false},
      {"an unexpected answer inside",
       {400, R"({"code":-1006,"msg":"An unexpected response was received."})"},
       false},
      {"an internal error", {500, R"({"code":-1000,"msg":"An unknown error occurred."})"}, false},
      {"a gateway's page", {502, "<html>bad gateway</html>"}, false},
      {"a success that isn't an object", {200, "[1]"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.answer("POST /api/v3/order", c.answer);
    try {
      client().market("BTCUSDT", true, 10.0, std::nullopt);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      // notPlaced takes any std::exception and judges by what it is, so it can be asked straight
      // from a general catch like this one.
      EXPECT_EQ(Binance::notPlaced(e), c.notPlaced);
    }
  }
  // The transport's own failures: before the request left, and after.
  using Http = platform::HttpError;
  // The closing flag tells whether the request may have left: false here, true for the timeout and
  // the reset below. After those two the order may stand on the exchange, so sending it again
  // could trade twice.
  EXPECT_TRUE(Binance::notPlaced(Http(Http::Kind::cannotConnect, "refused", 7, false)));
  EXPECT_TRUE(Binance::notPlaced(Http(Http::Kind::refusedSetting, "refused setting")));
  EXPECT_FALSE(Binance::notPlaced(Http(Http::Kind::timedOut, "timed out", 28, true)));
  EXPECT_FALSE(Binance::notPlaced(Http(Http::Kind::transport, "reset", 56, true)));
  // An error of an unknown type counts as possibly placed, so doubt never reads as proof that
  // nothing happened.
  EXPECT_FALSE(Binance::notPlaced(std::runtime_error("something else")));
}

}  // namespace
}  // namespace brisel::core
