// Polymarket without a wallet: the read client against a local stand-in of its services, the limit
// buy's arithmetic, the two signed documents and the HMAC header set compared with the order book's
// published client under Node, and the approvals an order still needs, read from a local node.

#include "PolymarketFake.h"
#include "RpcTestSupport.h"

#include "platform/Base64.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "support/NodePeer.h"
#include "wallet/WalletError.h"
#include "wallet/defi/Polymarket.h"
#include "wallet/defi/PolymarketOrder.h"
#include "wallet/defi/PolymarketTrader.h"
#include "wallet/evm/ERC20.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <limits>

namespace brisel::wallet {
namespace {

namespace PM = Polymarket;
using nlohmann::json;
using Answer = test::PolymarketFake::Answer;

// The EVM key of the test phrase "abandon ... about" and its address.
constexpr const char* kKey = "0x1ab42cc412b618bdea3a599e3c9bae199ebf030895b039e9db1e30dafb12b727";
// The mixed case matters: the tests compare this spelling exactly in the positions query and in
// the POLY_ADDRESS header, so lower-casing it here would break them.
constexpr const char* kAddress = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";

// Dereferences the decoded result without a check, which holds only while kKey stays well-formed
// hex. The "0x" in front is accepted because the prefix is optional.
platform::Bytes key() { return *platform::hexDecode(kKey, platform::HexPrefix::optional); }

// Turns a throw into its what() text so that a test can compare messages with EXPECT_EQ. A call
// that returns normally yields "(no error)", which makes the comparison fail readably. Exceptions
// not derived from std::exception pass through.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// gtest builds a new fixture for each TEST_F, so every test starts with its own server and an
// empty request record. The request counts asserted below depend on that.
class PolymarketReads : public ::testing::Test {
 protected:
  // Answers every request of `service` with `answer`.
  void serve(const std::string& service, Answer answer) {
    // Captures by value, because the responder runs later, when the client sends its request, and
    // serve()'s parameters are gone by then. A request under another service's prefix gets a 404,
    // so a client that picks the wrong endpoint does not receive the prepared answer. The table
    // tests call serve() once per case to replace the previous answer.
    fake_.respondWith([service, answer](const test::PolymarketFake::Request& r) {
      return r.service == service ? answer : Answer{404, "{}"};
    });
  }

  // Must stay declared before client_: members are initialised in declaration order, and client_'s
  // initialiser calls fake_.endpoints(), which needs a running server.
  test::PolymarketFake fake_;
  PM::Client client_{fake_.endpoints(), std::make_shared<platform::HttpSession>()};
};

// One item per listing rule; the comment says what each item shows.
const char* kListing = R"([
  {"conditionId": "0xc1", "question": "Kept with all its fields", "clobTokenIds": "[\"111\", \"222\"]",
   "outcomes": "[\"Yes\", \"No\"]", "outcomePrices": "[\"0.535\", \"0.465\"]", "volume24hr": 12345.5,
   "endDate": "2026-11-03T12:00:00Z", "negRisk": true, "icon": "https://img.example/a.png",
   "enableOrderBook": true, "feesEnabled": true, "takerBaseFee": 1000},
  {"conditionId": "0xc2", "question": "One price gives the default pair", "clobTokenIds": "[\"1\", \"2\"]",
   "outcomes": "[\"Yes\", \"No\"]", "outcomePrices": "[\"0.7\"]", "feesEnabled": false, "takerBaseFee": 1000},
  {"conditionId": "0xc3", "question": "A price that is no number gives the default pair",
   "clobTokenIds": "[\"3\", 4]", "outcomes": "[\"Up\", \"Down\"]", "outcomePrices": "[\"0.4\", \"abc\"]",
   "endDate": "2026-11-03T12:00:00.123Z", "image": "https://img.example/b.png",
   "feesEnabled": true, "takerBaseFee": 2.5},
  {"conditionId": "0xc4", "question": "Token ids as a real list: skipped", "clobTokenIds": ["5", "6"],
   "outcomes": "[\"Yes\", \"No\"]"},
  {"conditionId": "0xc5", "question": "Three outcomes: skipped", "clobTokenIds": "[\"7\", \"8\", \"9\"]",
   "outcomes": "[\"A\", \"B\", \"C\"]"},
  {"conditionId": "0xc6", "question": "No order book: skipped", "clobTokenIds": "[\"1\", \"2\"]",
   "outcomes": "[\"Yes\", \"No\"]", "enableOrderBook": false},
  {"question": "No condition id: skipped", "clobTokenIds": "[\"1\", \"2\"]", "outcomes": "[\"Yes\", \"No\"]"}
])";

// The token ids, outcomes and prices arrive as JSON text inside JSON strings, so they have to be
// parsed a second time. That is why c4, whose ids are a real list, is dropped while c1 is kept.
TEST_F(PolymarketReads, MarketListingKeepsTheTwoOutcomeOrderBookMarkets) {
  serve("markets-api", {200, kListing});
  const auto markets = client_.markets(7);

  // Of the seven items c1, c2 and c3 remain, in listing order. c2 and c3 have no enableOrderBook
  // field, so a missing flag counts as enabled and only an explicit false drops a market. ASSERT
  // stops the test here, since the lines below index into the vector.
  ASSERT_EQ(markets.size(), 3u);
  const PM::Market& first = markets[0];
  EXPECT_EQ(first.conditionID, "0xc1");
  EXPECT_EQ(first.outcomes, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(first.tokenIDs, (std::vector<std::string>{"111", "222"}));
  EXPECT_EQ(first.prices, (std::vector<double>{0.535, 0.465}));
  EXPECT_EQ(first.volume24h, 12345.5);
  ASSERT_TRUE(first.ends);
  // 2026-11-03T12:00:00Z in Unix seconds. A whole number of this size is exact in a double, so
  // plain equality works.
  EXPECT_EQ(first.ends->unixSeconds(), 1793707200.0);
  EXPECT_TRUE(first.negRisk);
  EXPECT_EQ(first.image, "https://img.example/a.png");
  EXPECT_EQ(first.feeRateBps, 1000);

  // The listing holds a single price, 0.7, for two outcomes. It is not completed to 0.7 and 0.3;
  // the pair is replaced as a whole.
  EXPECT_EQ(markets[1].prices, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(markets[1].feeRateBps, 0);  // fees off
  EXPECT_EQ(markets[1].ends, std::nullopt);
  EXPECT_EQ(markets[2].tokenIDs, (std::vector<std::string>{"3", "4"}));  // a number becomes its text
  // The first price, 0.4, is readable, but "abc" beside it discards both, so a pair never mixes a
  // real price with a default one.
  EXPECT_EQ(markets[2].prices, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(markets[2].ends, std::nullopt);   // fractional seconds are not read
  EXPECT_EQ(markets[2].image, std::nullopt);  // the picture is "icon" only
  EXPECT_EQ(markets[2].feeRateBps, 0);        // a fee that is no integer

  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/markets");
  // A multimap sorts by key, so the order of parameters in the URL does not matter, while an extra
  // or repeated parameter makes the comparison fail. "7" is the argument given to markets() above.
  EXPECT_EQ(requests[0].query, (std::multimap<std::string, std::string>{{"active", "true"},
                                                                        {"ascending", "false"},
                                                                        {"closed", "false"},
                                                                        {"limit", "7"},
                                                                        {"order", "volume24hr"}}));
}

TEST_F(PolymarketReads, AnswersOfTheWrongShapeAndHttpErrors) {
  struct Case {
    Answer answer;
    std::string outcome;  // the error, or the number of markets
  };
  // Wrong shapes under status 200 give zero markets when the body is still JSON: an object instead
  // of a list, an item lacking its fields, an item that is a bare 3. Text that is not JSON is an
  // error. The 502 row carries a valid empty list, so it passes only if the status is judged as
  // well as the body.
  const std::vector<Case> cases{
      {{200, "{}"}, "0"},
      {{200, R"([{"conditionId": "x"}, 3])"}, "0"},
      {{200, "<html>busy</html>"}, "Unexpected response: Polymarket markets"},
      // An error page is an error, never an empty list.
      {Answer::json({{"error", "internal"}}, 500), "Unexpected response: Polymarket markets"},
      {Answer::json(json::array(), 502), "Unexpected response: Polymarket markets"},
  };
  for (const Case& c : cases) {
    serve("markets-api", c.answer);
    std::string outcome;
    // Folds both results into one string, a count or an error text, so each row needs a single
    // comparison. Only WalletError is caught; another exception type escapes and fails the test.
    try {
      outcome = std::to_string(client_.markets(3).size());
    } catch (const WalletError& e) {
      outcome = e.description();
    }
    EXPECT_EQ(outcome, c.outcome) << c.answer.body;
  }
}

TEST_F(PolymarketReads, PositionsOfAParsedAddressOnly) {
  serve("data-api", {200, R"([
    {"asset": "111", "title": "Will it rain?", "outcome": "Yes", "size": 12.5, "avgPrice": 0.4,
     "currentValue": 6.25, "cashPnl": 1.25},
    {"title": "No asset: skipped"},
    {"asset": "222"}
  ])"});
  // Goes in as lower case, yet the query below must contain kAddress in its mixed case. The client
  // therefore has to parse the address and write it out again instead of passing the text along.
  const auto positions = client_.positions(platform::asciiLowercased(kAddress));
  // The item with only an asset is kept, with empty texts and zero numbers for the missing fields.
  // The asset is the one field whose absence drops an item.
  EXPECT_EQ(positions, (std::vector<PM::Position>{{"111", "Will it rain?", "Yes", 12.5, 0.4, 6.25, 1.25},
                                                  {"222", "", "", 0, 0, 0, 0}}));
  ASSERT_EQ(fake_.requests().size(), 1u);
  EXPECT_EQ(fake_.requests()[0].path, "/positions");
  EXPECT_EQ(fake_.requests()[0].query,
            (std::multimap<std::string, std::string>{{"sizeThreshold", "0.01"}, {"user", kAddress}}));

  // Text that is not an address never reaches a URL.
  for (const std::string bad : {"0x9858effd232b4033e47d90003d41ec34ecaeda94&user=0x1", "vitalik.eth", ""}) {
    // The first text starts with a complete, valid address followed by an extra query parameter,
    // so checking only the beginning would let it through.
    EXPECT_THROW(client_.positions(bad), WalletError) << bad;
  }
  // Still the one request from the valid call: the three refused texts threw before anything was
  // sent.
  EXPECT_EQ(fake_.requests().size(), 1u);
}

TEST_F(PolymarketReads, RegionCheckFailsOpen) {
  struct Case {
    Answer answer;
    PM::RegionCheck expected;
  };
  // The body decides, not the status: the 403 row is still read and reports its country. Without a
  // readable object the answer is "not blocked", whatever the status. A country that is not a
  // string, such as 7, is left empty without affecting the flag.
  const std::vector<Case> cases{
      {Answer::json({{"blocked", true}, {"country", "US"}}), {true, "US"}},
      {Answer::json({{"blocked", true}}), {true, std::nullopt}},
      {Answer::json({{"blocked", true}, {"country", "CU"}}, 403), {true, "CU"}},
      {{500, "<html>down</html>"}, {false, std::nullopt}},
      {Answer::json({{"blocked", false}, {"country", 7}}), {false, std::nullopt}},
      {Answer::json(json::array({true})), {false, std::nullopt}},
      {{200, "not json"}, {false, std::nullopt}},
  };
  for (const Case& c : cases) {
    serve("site", c.answer);
    EXPECT_EQ(client_.blocked(), c.expected) << c.answer.body;
  }
  EXPECT_EQ(fake_.requests().back().path, "/api/geoblock");

  // Nothing listening: no answer counts as not blocked.
  auto gone = std::make_unique<test::PolymarketFake>();
  // The endpoints have to be read while the server exists, since they contain its URL. The reset
  // below then stops it, leaving the client with a well-formed address where nobody answers.
  PM::Client unreachable(gone->endpoints(), std::make_shared<platform::HttpSession>());
  gone.reset();
  EXPECT_EQ(unreachable.blocked(), (PM::RegionCheck{false, std::nullopt}));
}

TEST_F(PolymarketReads, BestAskAndTick) {
  struct Case {
    std::string book;
    std::string outcome;  // "price tick" or the error
  };
  // Asks come unsorted and the lowest counts: 0.55 from the middle of the first row. Prices must
  // be strings holding nothing but a number, so 0.2 and " 0.3" are passed over although both are
  // lower than 0.57. The tick must be a string too, otherwise 0.01 applies. An entry that is no
  // object, like the 3, voids the whole list even though 0.5 beside it is readable.
  const std::vector<Case> cases{
      {R"({"asks": [{"price": "0.57"}, {"price": "0.55"}, {"price": "0.61"}]})", "0.55 0.01"},
      {R"({"asks": [{"price": "0.57"}, {"price": 0.2}, {"price": " 0.3"}], "tick_size": "0.001"})",
       "0.57 0.001"},
      {R"({"asks": [{"price": "0.5"}], "tick_size": 0.001})", "0.5 0.01"},
      {R"({"asks": []})", "Nobody is selling this outcome right now."},
      {R"({"bids": [{"price": "0.4"}]})", "Nobody is selling this outcome right now."},
      {R"({"asks": [{"price": "0.5"}, 3]})", "Nobody is selling this outcome right now."},
      {R"([1, 2])", "Nobody is selling this outcome right now."},
  };
  for (const Case& c : cases) {
    serve("clob", {200, c.book});
    std::string outcome;
    try {
      const auto ask = client_.bestAsk("7132");
      std::ostringstream text;
      // Default stream formatting prints at most six significant digits, so 0.55 appears as "0.55"
      // and not with the tail of its binary value.
      text << ask.price << " " << ask.tick;
      outcome = text.str();
    } catch (const WalletError& e) {
      outcome = e.description();
    }
    EXPECT_EQ(outcome, c.outcome) << c.book;
  }
  EXPECT_EQ(fake_.requests().back().path, "/book");
  EXPECT_EQ(fake_.requests().back().query, (std::multimap<std::string, std::string>{{"token_id", "7132"}}));
}

TEST_F(PolymarketReads, FeeRateIsAnIntegerOrAnError) {
  struct Case {
    Answer answer;
    std::string outcome;
  };
  // Stricter than the listing, where an unreadable fee becomes 0. Here "0" as text and 2.5 are
  // errors, so a fee that could not be read is never taken for no fee.
  const std::vector<Case> cases{
      {Answer::json({{"base_fee", 0}}), "0"},
      {Answer::json({{"base_fee", 1000}}), "1000"},
      {Answer::json({{"base_fee", "0"}}), "Unexpected response: Polymarket fee rate"},
      {Answer::json({{"base_fee", 2.5}}), "Unexpected response: Polymarket fee rate"},
      {Answer::json({{"error", "down"}}, 500), "Unexpected response: Polymarket fee rate"},
  };
  for (const Case& c : cases) {
    serve("clob", c.answer);
    std::string outcome;
    try {
      outcome = std::to_string(client_.feeRate("9"));
    } catch (const WalletError& e) {
      outcome = e.description();
    }
    EXPECT_EQ(outcome, c.outcome) << c.answer.body;
  }
  EXPECT_EQ(fake_.requests().back().path, "/fee-rate");
}

TEST(PolymarketBuy, LimitPriceAndAmountsStayOnTheGrid) {
  struct Case {
    double usdc, ask, tick;
    double price;
    UInt128 makerAmount, takerAmount;
  };
  // The expected price is the ask plus two ticks, capped at 0.99. makerAmount is the USDC cut down
  // to cents, and takerAmount is that divided by the price, cut down to hundredths, both in
  // millionths. Second row: 0.42 + 0.02 = 0.44; 25.555 becomes 25.55; 25.55 / 0.44 = 58.068..., so
  // 58.06 or 58'060'000. Rounding up instead would give 58'070'000 and ask for more than the money
  // buys at that price.
  const std::vector<Case> cases{
      {10, 0.53, 0.01, 0.55, 10'000'000, 18'180'000},
      {25.555, 0.42, 0.01, 0.44, 25'550'000, 58'060'000},
      {10, 0.97, 0.01, 0.99, 10'000'000, 10'100'000},
      {10, 0.98, 0.01, 0.99, 10'000'000, 10'100'000},
      {1, 0.055, 0.001, 0.057, 1'000'000, 17'540'000},
      // Cents come from the amount as written: 0.29 is 29 cents, not 28.
      {0.29, 0.1, 0.01, 0.12, 290'000, 2'410'000},
      // On a grid of tenths the cap is the highest tenth not above 0.99.
      {5, 0.85, 0.1, 0.9, 5'000'000, 5'550'000},
      {0, 0.5, 0.01, 0.52, 0, 0},
  };
  for (const Case& c : cases) {
    const PM::Buy buy = PM::marketBuy(kAddress, "7132", c.usdc, c.ask, c.tick, true, 25);
    EXPECT_DOUBLE_EQ(buy.price, c.price) << c.usdc << " at " << c.ask;
    EXPECT_EQ(buy.order.makerAmount, c.makerAmount) << c.usdc << " at " << c.ask;
    EXPECT_EQ(buy.order.takerAmount, c.takerAmount) << c.usdc << " at " << c.ask;
    EXPECT_EQ(buy.order.side, 0);
    EXPECT_TRUE(buy.order.negRisk);
    EXPECT_EQ(buy.order.feeRateBps, 25);
    EXPECT_EQ(buy.order.maker, kAddress);
    // The salt is checked by range and not by value, so it may differ from call to call.
    EXPECT_GE(buy.order.salt, 1u);
    EXPECT_LE(buy.order.salt, 999'999'999u);
  }

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN needs its own rows because every ordering comparison with it is false, so a test such as
  // "less than zero" does not catch it. A zero amount is valid, as the last row of the table above
  // shows, but a zero tick is not. The final row shows that a positive tick can be too small as
  // well.
  for (const auto& [usdc, ask, tick] : std::vector<std::tuple<double, double, double>>{{-1, 0.5, 0.01},
                                                                                       {nan, 0.5, 0.01},
                                                                                       {inf, 0.5, 0.01},
                                                                                       {1, -0.1, 0.01},
                                                                                       {1, nan, 0.01},
                                                                                       {1, 0.5, 0},
                                                                                       {1, 0.5, -0.01},
                                                                                       {1, 0.5, nan},
                                                                                       {1, 0.5, 0.0000001}}) {
    EXPECT_THROW(PM::marketBuy(kAddress, "1", usdc, ask, tick, false, 0), WalletError)
        << usdc << " " << ask << " " << tick;
  }
}

TEST(PolymarketSigning, DocumentsAndHeadersMatchThePublishedClient) {
  // The token id is far too large for UInt128, which is why it is kept as decimal text.
  PM::Order plainOrder{
      123456789,  kAddress,   "71321045679252212594626385532706912750332728571942532289631379312455583992563",
      10'000'000, 18'180'000, 0,
      false,      0};
  // The second order changes the flag, salt, fee and token id together, so the fields that are
  // zero or very long in the first one are also compared with other values.
  PM::Order negRisk = plainOrder;
  negRisk.negRisk = true;
  negRisk.salt = 1;
  negRisk.feeRateBps = 1000;
  negRisk.tokenID = "7";

  // Which exchange verifies the order, and the value types of the two documents.
  EXPECT_EQ(PM::orderData(plainOrder).domain["verifyingContract"], PM::exchange);
  // The contract is part of the signed domain, so the flag changes the digest: a signature made
  // for one exchange does not verify on the other.
  EXPECT_EQ(PM::orderData(negRisk).domain["verifyingContract"], PM::negRiskExchange);
  const EIP712 auth = PM::clobAuth(kAddress, 1734567890, 0);
  EXPECT_TRUE(auth.message["timestamp"].is_string());
  EXPECT_TRUE(auth.message["nonce"].is_number());
  EXPECT_TRUE(PM::orderData(plainOrder).message["makerAmount"].is_string());
  EXPECT_TRUE(PM::orderData(plainOrder).message["side"].is_number());

  // The secret contains "_" and "-" and has no "=" padding, so decoding must accept the URL-safe
  // alphabet. If it did not, the signatures would be made with the wrong key and differ from the
  // peer's.
  PM::Credentials credentials{"key-1", platform::SecretBytes(platform::asBytes("c2VjcmV0LWtleS1ieXRlcz8_-w")),
                              platform::SecretBytes(platform::asBytes("pass phrase"))};
  struct L2Case {
    std::string method, path;
    std::optional<std::string> body;
  };
  // Covers a body, no body, and a body with a two-byte UTF-8 character, which shows whether both
  // sides run the HMAC over the same bytes.
  const std::vector<L2Case> l2Cases{
      {"POST", "/order", R"({"order":{"salt":1},"owner":"key-1","orderType":"FOK"})"},
      {"GET", "/data/orders", std::nullopt},
      {"DELETE", "/order", "{\"note\":\"caf\xc3\xa9\"}"},
  };

  // Results are matched by position: 0 and 1 are the clobAuth documents, 2 and 3 the orders, and
  // from 4 on the l2 cases. Adding an item anywhere but at the end means changing the indexes
  // below.
  json input = json::array();
  input.push_back({{"kind", "clobAuth"}, {"key", kKey}, {"timestamp", 1734567890}, {"nonce", 0}});
  input.push_back({{"kind", "clobAuth"}, {"key", kKey}, {"timestamp", 1}, {"nonce", 7}});
  for (const PM::Order* order : {&plainOrder, &negRisk}) {
    input.push_back({{"kind", "order"},
                     {"key", kKey},
                     {"negRisk", order->negRisk},
                     {"order",
                      {{"salt", order->salt},
                       {"maker", order->maker},
                       {"tokenId", order->tokenID},
                       {"makerAmount", decimalString(order->makerAmount)},
                       {"takerAmount", decimalString(order->takerAmount)},
                       {"side", order->side},
                       {"feeRateBps", std::to_string(order->feeRateBps)}}}});
  }
  for (const L2Case& c : l2Cases) {
    json item{{"kind", "l2"},
              {"key", kKey},
              {"creds",
               {{"key", "key-1"}, {"secret", "c2VjcmV0LWtleS1ieXRlcz8_-w"}, {"passphrase", "pass phrase"}}},
              {"method", c.method},
              {"path", c.path},
              {"timestamp", 1734567890}};
    // Without a body the key is left out altogether, so the peer sees an absent body and not null
    // or an empty text.
    if (c.body) item["body"] = *c.body;
    input.push_back(item);
  }
  const json peer = brisel::test::runNodePeer("polymarket-crosscheck.mjs", input);
  ASSERT_EQ(peer.size(), input.size());

  EXPECT_EQ(peer[0]["POLY_ADDRESS"], kAddress);
  // Comparing ECDSA signatures as text works only because both sides derive the nonce
  // deterministically; with random nonces two valid signatures of the same document would differ.
  EXPECT_EQ(auth.sign(key()), peer[0]["POLY_SIGNATURE"]);
  EXPECT_EQ(PM::clobAuth(kAddress, 1, 7).sign(key()), peer[1]["POLY_SIGNATURE"]);
  EXPECT_EQ(PM::orderData(plainOrder).sign(key()), peer[2]["signature"]);
  // The digest is compared apart from the signature, so a failure shows whether the document's
  // encoding or the signing step differs.
  EXPECT_EQ(platform::hexEncode0x(PM::orderData(plainOrder).digest()), peer[2]["hash"]);
  EXPECT_EQ(PM::orderData(negRisk).sign(key()), peer[3]["signature"]);
  for (std::size_t i = 0; i < l2Cases.size(); ++i) {
    const auto headers = PolymarketTrader::l2(credentials, kAddress, 1734567890, l2Cases[i].method,
                                              l2Cases[i].path, l2Cases[i].body);
    json ours = json::object();
    // Copies the headers into a JSON object so that the whole set is compared at once: a missing,
    // extra or misspelt header fails just as a wrong value does.
    for (const auto& [name, value] : headers) ours[name] = value;
    EXPECT_EQ(ours, peer[4 + i]) << l2Cases[i].method << " " << l2Cases[i].path;
    const std::string signature = headers.at("POLY_SIGNATURE");
    // Only "+" and "/" are replaced; the padding stays. An HMAC-SHA256 is 32 bytes, which base64
    // writes as 44 characters ending in exactly one "=".
    EXPECT_EQ(signature.find_first_of("+/"), std::string::npos);
    EXPECT_EQ(signature.back(), '=');
  }
}

TEST(PolymarketSigning, TheSignedMessageAndTheSecretsKey) {
  // The message is time, method, path and body joined with nothing between; without a body it ends
  // with the path. A secret that does not decode signs with an empty key.
  PM::Credentials credentials{"k", platform::SecretBytes(platform::asBytes("a2V5")), platform::SecretBytes()};
  // Computes the expected signature independently of l2(): HMAC, standard base64, then the two
  // characters exchanged. The key is given already decoded, so "a2V5" in the credentials
  // corresponds to "key" here.
  const auto expect = [](std::string_view key, std::string_view message) {
    std::string text =
        platform::base64Encode(platform::hmacSha256(platform::asBytes(key), platform::asBytes(message)));
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
  };
  EXPECT_EQ(PolymarketTrader::l2(credentials, kAddress, 5, "POST", "/order", "B").at("POLY_SIGNATURE"),
            expect("key", "5POST/orderB"));
  EXPECT_EQ(PolymarketTrader::l2(credentials, kAddress, 5, "GET", "/x", std::nullopt).at("POLY_SIGNATURE"),
            expect("key", "5GET/x"));
  PM::Credentials broken{"k", platform::SecretBytes(platform::asBytes("a!b?")), platform::SecretBytes()};
  EXPECT_EQ(PolymarketTrader::l2(broken, kAddress, 5, "GET", "/x", std::nullopt).at("POLY_SIGNATURE"),
            expect("", "5GET/x"));
}

TEST(PolymarketApprovals, OnlyTheOrdersAmountToTheExchangesThatTakeIt) {
  const EVMAddress owner = *EVMAddress::parse(kAddress);
  // Picks the spender out of the allowance call's data. The offset skips "0x" (2), the selector (8
  // hex digits), the owner's word (64) and the zero padding in front of the spender's address
  // (24), so the 40 digits start at index 98.
  const auto spenderOf = [](const JSON& request) {
    const std::string data = request["params"][0]["data"].get<std::string>();
    return *EVMAddress::parse("0x" + data.substr(2 + 8 + 64 + 24, 40));
  };
  struct Case {
    std::string name;
    bool negRisk;
    std::map<std::string_view, UInt128> allowances;  // spender: allowance (missing: 0)
    std::vector<std::string_view> approved;
  };
  const UInt128 amount = 10'000'000;
  // An allowance equal to the order is enough; one unit less is not. A neg-risk order needs two
  // spenders, each judged on its own, so the last row asks only for the adapter.
  const std::vector<Case> cases{
      {"fresh wallet", false, {}, {PM::exchange}},
      {"fresh wallet, neg-risk market", true, {}, {PM::negRiskExchange, PM::negRiskAdapter}},
      {"allowance equal to the order", false, {{PM::exchange, amount}}, {}},
      {"allowance one unit short", false, {{PM::exchange, amount - 1}}, {PM::exchange}},
      {"adapter short",
       true,
       {{PM::negRiskExchange, amount * 2}, {PM::negRiskAdapter, 1}},
       {PM::negRiskAdapter}},
  };
  for (const Case& c : cases) {
    test::FakeNode node;
    // Capturing by reference works because node is created inside the loop body and is destroyed
    // before c moves on to the next case.
    node.respondWith([&](const JSON& request) {
      const EVMAddress spender = spenderOf(request);
      UInt128 allowance = 0;
      for (const auto& [text, value] : c.allowances) {
        // Compares parsed addresses and not texts, since the call data carries the address as
        // plain hex digits whose case need not match the constant's.
        if (*EVMAddress::parse(text) == spender) allowance = value;
      }
      return test::FakeNode::result(platform::hexEncode0x(word256(allowance)));
    });
    EVMClient polygon(node.url(), test::testTransport());
    // The two amounts differ on purpose of the check: the approval must follow makerAmount, the
    // USDC paid, and 20'000'000 would show up in the data if takerAmount were used.
    PM::Order order{1, kAddress, "7", amount, 20'000'000, 0, c.negRisk, 0};
    const auto calls = PM::approvalCalls(owner, order, polygon);

    ASSERT_EQ(calls.size(), c.approved.size()) << c.name;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].to, *EVMAddress::parse(PM::usdcE)) << c.name;
      EXPECT_EQ(calls[i].value, 0u);
      EXPECT_EQ(calls[i].label, "Allow Polymarket to use 10 USDC.e");
      // Expected call data is the 4-byte selector followed by two 32-byte words, spender and
      // amount, 68 bytes in all. The amount is the order's full 10'000'000 even where an allowance
      // of 1 exists, because approve sets the allowance and does not add to it.
      platform::Bytes data = ERC20::selector("approve(address,uint256)");
      for (const auto& word : {addressWord(*EVMAddress::parse(c.approved[i])), word256(amount)}) {
        data.insert(data.end(), word.begin(), word.end());
      }
      EXPECT_EQ(calls[i].data, data) << c.name;
    }
    const auto requests = node.requests();
    // One allowance read per spender, also in the rows where nothing has to be approved.
    ASSERT_EQ(requests.size(), c.negRisk ? 2u : 1u) << c.name;
    EXPECT_EQ(requests[0]["method"], "eth_call");
    EXPECT_EQ(requests[0]["params"][0]["to"], PM::usdcE);
    EXPECT_EQ(requests[0]["params"][1], "latest");
  }

  test::FakeNode broken;
  // A bare number is not the hex text that eth_call returns. It has to surface as an error; read
  // as an allowance of 0, it would produce an approval based on an answer nobody understood.
  broken.pushResult(42);
  EVMClient polygon(broken.url(), test::testTransport());
  EXPECT_EQ(failure([&] {
              PM::approvalCalls(owner, PM::Order{1, kAddress, "7", 1, 1, 0, false, 0}, polygon);
            }),
            "Unexpected response: eth_call");
}

}  // namespace
}  // namespace brisel::wallet
