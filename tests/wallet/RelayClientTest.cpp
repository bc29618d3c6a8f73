// The Relay client against a local stand-in of its API: the quote request, the steps read from the
// answer, error answers, prices, the minimum output, and following a request to its final status on
// an injected clock.

#include "ApiFake.h"

#include "wallet/WalletError.h"
#include "wallet/defi/Relay.h"
#include "wallet/evm/ERC20.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using Relay::Place;
using test::ApiFake;

// The spelling matters as well as the value: the request body is compared as text, and it must
// carry this address with the same upper and lower case letters.
const std::string user = "0xaAaAaAaaAaAaAaaAaAAAAAAAAaaaAaAaAaaAaaAa";
const std::string router = "0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB";
const Token baseUSDC = *Chain::base().token("USDC");

// Writes 0x and two lower-case digits per byte, the high half first: 0x7d gives "7d".
std::string hex(const platform::Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out = "0x";
  for (auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// An approve that passes the step check for a 25 USDC quote: the spender is the router that
// depositItem calls next, and the allowance is no more than the amount asked. It leaves out
// "value", which the client reads as zero.
json approveItem(std::uint64_t chain = 8453) {
  platform::Bytes data = ERC20::selector("approve(address,uint256)");
  data.insert(data.end(), 12, 0);
  // parse returns a temporary, and `auto` makes a copy of the bytes here. Both iterators below
  // therefore point into an array that is still alive.
  const auto spender = EVMAddress::parse(router)->bytes();
  data.insert(data.end(), spender.begin(), spender.end());
  // Zeros up to the four bytes of the amount, 28 + 4 = 32, to complete the word. 0x017d7840 is
  // 25,000,000.
  data.insert(data.end(), 28, 0);
  for (std::uint8_t b : {0x01, 0x7d, 0x78, 0x40}) data.push_back(b);  // 25,000,000
  return {{"data", {{"to", baseUSDC.address}, {"data", hex(data)}, {"chainId", chain}}}};
}
// The value is text, as in Relay's answers, which lets the cases below pass spellings that a
// number couldn't hold, such as an empty string or 2^128.
json depositItem(std::uint64_t chain = 8453, const std::string& value = "0") {
  return {{"data", {{"to", router}, {"data", "0x12345678"}, {"value", value}, {"chainId", chain}}}};
}

// A complete answer that the tests copy and then bend in one place. Its numbers are picked to show
// where a field is read from: the two request ids differ, the fees differ from each other, and
// "n/a" is an amount that can't be parsed. The two steps are on one chain, and the minimum of
// 24,800,000 is below the amount of 24,900,000.
json answer() {
  return {{"steps",
           {{{"id", "approve"}, {"requestId", "0xreq1"}, {"items", {approveItem()}}},
            {{"id", "deposit"}, {"requestId", "0xreq2"}, {"items", {depositItem()}}}}},
          {"fees",
           {{"gas", {{"amountUsd", "0.25"}}},
            {"relayer", {{"amountUsd", "0.5"}}},
            {"relayerGas", {{"amountUsd", "0.8"}}},
            {"app", {{"amountUsd", "n/a"}}}}},
          {"details",
           {{"timeEstimate", 12},
            {"currencyIn", {{"amountUsd", "25.01"}}},
            {"currencyOut",
             {{"amountFormatted", "24.9"},
              {"amountUsd", "24.25"},
              {"amount", "24900000"},
              {"minimumAmount", "24800000"},
              {"currency", {{"decimals", 6}}}}}}}};
}

// Ties the client to the local server and to a clock that moves only when the client waits. A wait
// adds its length to `now` and returns at once, so a timeout of three minutes costs no real time
// and elapsed time can be compared exactly.
class RelayClient : public ::testing::Test {
 protected:
  // Gives a new client on each call; they share the server and the clock through `this`, so a
  // client must not outlive the fixture.
  Relay::Client client() {
    return Relay::Client(
        fake.api("/v1/"), std::make_shared<platform::HttpSession>(), [this] { return now; },
        [this](std::chrono::duration<double> s, std::stop_token) {
          // The wait comes in fractional seconds and the clock counts whole ticks, a narrowing
          // that chrono doesn't do without a cast.
          now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(s);
        });
  }
  // Sets one answer for the requests that follow, until the next call. Status and body are
  // captured by copy because the handler runs long after this function has returned.
  void respond(int status, const std::string& body) {
    fake.respondWith([=](const ApiFake::Request&) { return ApiFake::Answer{status, body}; });
  }
  // The amount has to stay at 25,000,000 or above, as approveItem allows that much and quote()
  // runs the step check on what it reads. The user is payer and recipient alike.
  Relay::Quote quoteToHyperliquid() {
    return client().quote(Place::chain(Chain::base()), baseUSDC, Place::hyperliquid(), std::nullopt,
                          25'000'000, user, user);
  }
  // Turns the outcome into text: empty if nothing was thrown, the user's message for a
  // WalletError, and "other: " in front of anything else, so that an exception from a library
  // can't pass for a message meant for the user.
  std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const WalletError& e) {
      return e.description();
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
    return "";
  }
  ApiFake fake;
  std::chrono::steady_clock::time_point now{};
};

// Covers what identifies a place towards Relay: its numeric id, the text for its currency, and
// equality. Chains without an id must be refused as origin and as destination.
TEST_F(RelayClient, PlacesKnowWhereRelayGoes) {
  EXPECT_EQ(Place::chain(Chain::base()).relayID(), 8453);
  EXPECT_EQ(Place::chain(Chain::solana()).relayID(), Relay::solanaID);
  EXPECT_EQ(Place::hyperliquid().relayID(), 1337);
  for (const Chain* chain :
       {&Chain::solanaDevnet(), &Chain::sepolia(), &Chain::robinhood(), &Chain::vesk()}) {
    EXPECT_FALSE(Place::chain(*chain).relayID()) << chain->id;
  }
  EXPECT_EQ(Place::chain(Chain::solana()).currency(std::nullopt), "11111111111111111111111111111111");
  EXPECT_EQ(Place::chain(Chain::base()).currency(std::nullopt), "0x0000000000000000000000000000000000000000");
  // The token passed in is Base's USDC, yet the answer is Hyperliquid's own currency: there the
  // argument has no influence.
  EXPECT_EQ(Place::hyperliquid().currency(baseUSDC), "0x00000000000000000000000000000000");
  EXPECT_EQ(Place::hyperliquid().name(), "Hyperliquid");
  // Same chain, other display name. The two must be equal, which means the name takes no part in
  // the comparison.
  Chain renamed = Chain::base();
  renamed.name = "Other";
  EXPECT_EQ(Place::chain(renamed), Place::chain(Chain::base()));
  EXPECT_FALSE(Place::chain(Chain::base()) == Place::hyperliquid());
  EXPECT_EQ(Place::hyperliquid(), Place::hyperliquid());
  // Three insertions leave two elements. That needs the hash to agree with ==: if it took in the
  // name, the renamed copy could land in another bucket and be kept as a third place.
  const std::unordered_set<Place> places{Place::chain(Chain::base()), Place::chain(renamed),
                                         Place::hyperliquid()};
  EXPECT_EQ(places.size(), 2u);

  // A good answer is ready on purpose. If the client did send a request, it would not fail for
  // lack of a reply, so the refusal has to come from its own look at the two places.
  respond(200, answer().dump());
  for (const Chain* chain : {&Chain::baseSepolia(), &Chain::robinhood(), &Chain::vesk()}) {
    EXPECT_EQ(failure([&] {
                client().quote(Place::chain(*chain), std::nullopt, Place::hyperliquid(), std::nullopt, 1,
                               user, user);
              }),
              "Relay doesn't cover this network.");
    EXPECT_EQ(failure([&] {
                client().quote(Place::hyperliquid(), std::nullopt, Place::chain(*chain), std::nullopt, 1,
                               user, user);
              }),
              "Relay doesn't cover this network.");
  }
  // Checked after six refused quotes, three chains in both directions: the refusal comes before
  // the network is touched.
  EXPECT_TRUE(fake.requests().empty());
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class RelayClientInLocale : public brisel::test::InLocale<RelayClient> {};
INSTANTIATE_TEST_SUITE_P(Locales, RelayClientInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

// Depends on the locale because the amounts arrive as text with a decimal point. Under a decimal
// comma a locale-aware parser would stop at the point and read "24.25" as 24.
TEST_P(RelayClientInLocale, QuoteAsksForExactInputAndReadsTheAnswer) {
  respond(200, answer().dump());
  const Relay::Quote quote = quoteToHyperliquid();
  const auto sent = fake.requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/v1/quote");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  // Compared as text, so the order of the keys counts too. A default nlohmann::json object would
  // write them sorted, with "amount" first. The amount is a quoted string in smallest units.
  EXPECT_EQ(
      sent.body,
      R"({"user":")" + user + R"(","recipient":")" + user +
          R"(","originChainId":8453,"destinationChainId":1337,"originCurrency":")" + baseUSDC.address +
          R"(","destinationCurrency":"0x00000000000000000000000000000000","tradeType":"EXACT_INPUT","amount":"25000000"})");

  ASSERT_EQ(quote.steps.size(), 1u);  // the approval and the deposit on one chain join
  // Throws if the step is a Solana one, which ends the test instead of reading the wrong
  // alternative.
  const auto& step = std::get<Relay::EvmStep>(quote.steps[0]);
  EXPECT_EQ(step.chainID, 8453);
  ASSERT_EQ(step.calls.size(), 2u);
  EXPECT_EQ(step.calls[0].label, "Allow Relay to move USDC");
  EXPECT_EQ(step.calls[1].label, "Move funds with Relay");
  EXPECT_EQ(step.calls[1].data, (platform::Bytes{0x12, 0x34, 0x56, 0x78}));
  // Both steps carry an id, and the first one stands for the whole quote.
  EXPECT_EQ(quote.requestID, "0xreq1");
  EXPECT_EQ(quote.amountOut, "24.9");
  EXPECT_EQ(quote.amountOutUSD, 24.25);
  // Gas 0.25 plus relayer 0.5. The "n/a" entry adds nothing, and relayerGas is left out of this
  // sum and shows up as the setup cost on the next line.
  EXPECT_DOUBLE_EQ(quote.feeUSD, 0.75);
  EXPECT_DOUBLE_EQ(quote.setupUSD, 0.8);
  EXPECT_EQ(quote.seconds, 12);
  EXPECT_EQ(quote.amountInUSD, 25.01);
  // Takes the answer's own input value when there is one. Output plus fee would give 24.25 + 0.75
  // = 25.00, so the two sources can be told apart.
  EXPECT_EQ(quote.spendUSD(), 25.01);
  EXPECT_EQ(quote.minAmountOut, "24.8");

  // With 0.49 the setup cost is dropped to zero, while 0.8 was reported in full: small amounts
  // don't count as setup.
  json lowSetup = answer();
  lowSetup["fees"]["relayerGas"]["amountUsd"] = "0.49";
  respond(200, lowSetup.dump());
  EXPECT_EQ(quoteToHyperliquid().setupUSD, 0);
  respond(200, answer().dump());
  // The same answer with its 0.8 of relayerGas, but bound for Arbitrum: whether there is a setup
  // cost depends on the destination as well as on the amount.
  EXPECT_EQ(client()
                .quote(Place::chain(Chain::base()), baseUSDC, Place::chain(Chain::arbitrum()), std::nullopt,
                       25'000'000, user, user)
                .setupUSD,
            0);

  // A quote stays usable without its details. Display fields fall back to "?" and 30 seconds and
  // the optional ones stay empty; with neither an input value nor an output value, spendUSD() has
  // nothing to give.
  json bare = answer();
  bare.erase("details");
  bare["fees"]["odd"] = 3;  // one entry that is no object empties the fees
  respond(200, bare.dump());
  const auto plain = quoteToHyperliquid();
  EXPECT_EQ(plain.amountOut, "?");
  EXPECT_EQ(plain.seconds, 30);
  EXPECT_FALSE(plain.amountOutUSD);
  EXPECT_FALSE(plain.amountInUSD);
  EXPECT_FALSE(plain.minAmountOut);
  EXPECT_EQ(plain.feeUSD, 0);
  EXPECT_FALSE(plain.spendUSD());
}

TEST_F(RelayClient, StepsFollowTheAnswersItems) {
  // Leaves out isWritable and has an odd number of hex digits, to show further down how both are
  // read.
  const json solanaItem = {
      {"data",
       {{"instructions",
         {{{"programId", "11111111111111111111111111111111"},
           {"keys", {{{"pubkey", "11111111111111111111111111111111"}, {"isSigner", true}}}},
           {"data", "abc"}}}}}}};
  const json emptySolana = {{"data", {{"instructions", json::array()}}}};
  // Puts a list of steps into one line to compare, such as "evm8453x2 sol1 ": the chain and number
  // of calls for EVM, the number of instructions for Solana, and a space after each.
  const auto kinds = [](const std::vector<Relay::Step>& steps) {
    std::string out;
    for (const auto& s : steps) {
      if (const auto* e = std::get_if<Relay::EvmStep>(&s)) {
        out += "evm" + std::to_string(e->chainID) + "x" + std::to_string(e->calls.size()) + " ";
      } else {
        out += "sol" + std::to_string(std::get<Relay::SolanaStep>(s).instructions.size()) + " ";
      }
    }
    return out;
  };
  // Only neighbouring EVM items on one chain join into a step. A Solana item in between keeps two
  // Base calls apart, since joining them would change the order, and Solana items stay separate
  // even side by side.
  const struct Case {
    const char* name;
    json items;
    std::string expected;
  } cases[] = {
      {"two chains", {depositItem(8453), depositItem(42161)}, "evm8453x1 evm42161x1 "},
      {"Solana between", {depositItem(), solanaItem, depositItem()}, "evm8453x1 sol1 evm8453x1 "},
      {"two Solana items", {solanaItem, solanaItem}, "sol1 sol1 "},
      {"an empty instruction list", {emptySolana}, "sol0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reads the steps without going through quote(), so the step check doesn't run. That is why
    // calls on two chains and an empty Solana step can be seen here.
    EXPECT_EQ(kinds(Relay::steps(json{{"steps", {{{"id", "deposit"}, {"items", c.items}}}}}, std::nullopt)),
              c.expected);
  }
  // The id is the first one that is text: 7 is passed over, "second" is taken, and "third" doesn't
  // replace it. The last step has no items and adds no call.
  std::optional<std::string> id;
  const auto steps =
      Relay::steps(json{{"steps",
                         {{{"id", "approve"}, {"requestId", 7}, {"items", {depositItem(8453, "+12")}}},
                          {{"id", "x"},
                           {"requestId", "second"},
                           {"items", {{{"data", {{"to", router}, {"chainId", 8453}}}}}}},
                          {{"requestId", "third"}}}}},
                   std::nullopt, &id);
  EXPECT_EQ(id, "second");
  const auto& calls = std::get<Relay::EvmStep>(steps.at(0)).calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].label, "Allow Relay to move it");
  EXPECT_EQ(calls[0].value, 12u);
  EXPECT_EQ(calls[1].value, 0u);  // a call without a value or calldata moves nothing of its own
  EXPECT_TRUE(calls[1].data.empty());

  // A quote is run as a whole or not at all: an item or instruction that can't be read in full
  // would leave a step out or send another amount or calldata than Relay meant.
  const auto evm = [](json data) { return json{{"data", std::move(data)}}; };
  // Varies the instruction's data alone and keeps the program valid, so a refusal can be put down
  // to the data.
  const auto withData = [](const std::string& data) {
    return json{
        {"data",
         {{"instructions",
           {{{"programId", "11111111111111111111111111111111"}, {"keys", json::array()}, {"data", data}}}}}}};
  };
  // The error names the part that couldn't be read. Some cases place a good deposit first, to show
  // that a readable item doesn't save the answer. The value past 128 bits is exactly 2^128, one
  // more than a UInt128 can hold.
  const struct Refusal {
    const char* name;
    json items;
    std::string error;
  } refusals[] = {
      {"a `to` that is no address",
       {depositItem(), evm({{"to", "nope"}, {"chainId", 8453}})},
       "Relay EVM call"},
      {"no `to`", {evm({{"chainId", 8453}, {"value", "0"}})}, "Relay EVM call"},
      {"a chain id as text", {evm({{"to", router}, {"chainId", "8453"}})}, "Relay EVM call"},
      {"no chain id", {evm({{"to", router}, {"value", "0"}})}, "Relay EVM call"},
      {"a negative chain id", {evm({{"to", router}, {"chainId", -1}})}, "Relay EVM call"},
      {"an empty value", {depositItem(8453, "")}, "Relay EVM call"},
      {"a negative value", {depositItem(8453, "-5")}, "Relay EVM call"},
      {"a value in ether", {depositItem(8453, "0.5")}, "Relay EVM call"},
      {"a value as a number", {evm({{"to", router}, {"chainId", 8453}, {"value", 5}})}, "Relay EVM call"},
      {"a value past 128 bits",
       {depositItem(8453, "340282366920938463463374607431768211456")},
       "Relay EVM call"},
      {"calldata that is no hex",
       {evm({{"to", router}, {"chainId", 8453}, {"data", "0xzz"}})},
       "Relay EVM call"},
      {"calldata as a number", {evm({{"to", router}, {"chainId", 8453}, {"data", 5}})}, "Relay EVM call"},
      {"an item without data", {depositItem(), {{"nodata", 1}}}, "Relay EVM call"},
      {"an item that is no object", {depositItem(), 5}, "Relay step"},
      {"instruction data that is no hex", {withData("xyz")}, "Relay Solana instruction"},
      {"an account that is no object",
       {{{"data",
          {{"instructions",
            {{{"programId", "11111111111111111111111111111111"}, {"keys", {5}}, {"data", "00"}}}}}}}},
       "Relay Solana account"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure([&] {
                Relay::steps(json{{"steps", {{{"id", "deposit"}, {"items", c.items}}}}}, std::nullopt);
              }),
              "Unexpected response: " + c.error);
  }
  const auto solanaSteps = Relay::steps(json{{"steps", {{{"items", {solanaItem}}}}}}, std::nullopt);
  const auto& instruction = std::get<Relay::SolanaStep>(solanaSteps.at(0)).instructions.at(0);
  // "abc" is read as if a zero stood in front, 0a bc. An odd length is accepted, while "xyz" above
  // is refused for its letters.
  EXPECT_EQ(instruction.data, (platform::Bytes{0x0a, 0xbc}));
  ASSERT_EQ(instruction.accounts.size(), 1u);
  EXPECT_TRUE(instruction.accounts[0].isSigner);
  // A flag that is missing counts as false.
  EXPECT_FALSE(instruction.accounts[0].isWritable);

  // A step without items is no error to read, but a quote needs something to sign, so the refusal
  // comes from quote().
  respond(200, json{{"steps", {{{"items", json::array()}}}}}.dump());
  EXPECT_EQ(failure([&] { quoteToHyperliquid(); }), "Unexpected response: Relay returned nothing to sign");
  // The same strictness seen through quote(): the approval before it is fine, yet the misread
  // deposit value sinks the whole quote.
  json misread = answer();
  misread["steps"][1]["items"][0]["data"]["value"] = "1e18";
  respond(200, misread.dump());
  EXPECT_EQ(failure([&] { quoteToHyperliquid(); }), "Unexpected response: Relay EVM call");
  respond(200,
          json{{"steps", {{{"items", {{{"data", {{"instructions", {{{"programId", "bad"}}}}}}}}}}}}}.dump());
  EXPECT_EQ(failure([&] { quoteToHyperliquid(); }), "Unexpected response: Relay Solana program");
  respond(200, json{{"steps",
                     {{{"items",
                        {{{"data",
                           {{"instructions",
                             {{{"programId", "11111111111111111111111111111111"},
                               {"keys", {{{"pubkey", 5}}}}}}}}}}}}}}}}
                   .dump());
  EXPECT_EQ(failure([&] { quoteToHyperliquid(); }), "Unexpected response: Relay Solana account");
  // A quote that fails the step check is never returned.
  json hostile = answer();
  // The deposit is well formed and merely on another chain than the origin, so reading succeeds
  // and the step check is what refuses it.
  hostile["steps"][1]["items"][0]["data"]["chainId"] = 42161;
  respond(200, hostile.dump());
  EXPECT_EQ(
      failure([&] { quoteToHyperliquid(); }),
      "Relay returned a transaction that doesn't match this swap: it runs on another network. Nothing was "
      "signed.");
}

// The message picks the advice, whatever its case: "TOO LOW" matches as well. A message that isn't
// recognised is shown as it came, and an answer without one gets the general line. The 201 row
// shows that a success status doesn't help when the body is a list and not an object.
TEST_F(RelayClient, ErrorAnswersSayWhatToDo) {
  const struct Case {
    int status;
    std::string body;
    std::string shown;
  } cases[] = {
      {400, R"({"message":"Amount TOO LOW to swap"})",
       "That amount is too small to move. Try a little more."},
      {400, R"({"message":"Input is too small"})", "That amount is too small to move. Try a little more."},
      {400, R"({"message":"No routes found"})", "No route for this right now. Try USDC or another network."},
      {422, R"({"message":"Unsupported currency"})",
       "No route for this right now. Try USDC or another network."},
      {400, R"({"message":"Insufficient Liquidity"})", "Insufficient Liquidity"},
      {500, R"({"error":"x"})", "No route right now."},
      {201, "[1]", "No route right now."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    respond(c.status, c.body);
    EXPECT_EQ(failure([&] { quoteToHyperliquid(); }), c.shown);
  }
  respond(502, "<html>Bad gateway</html>");
  // A body that isn't JSON ends in an exception that is no WalletError. Just the prefix is
  // compared, as the rest is that exception's own wording.
  EXPECT_TRUE(failure([&] { quoteToHyperliquid(); }).starts_with("other: "));
}

TEST_F(RelayClient, TheMinimumOutputComesFromTheAnswerOrItsSlippage) {
  // Replaces the whole currencyOut, so the minimum in answer() can't leak into a case that has
  // none. A null slippage means the key is left out, not sent as null.
  const auto minimum = [&](json out, json slippage) {
    json a = answer();
    a["details"]["currencyOut"] = out;
    if (!slippage.is_null()) a["details"]["slippageTolerance"] = slippage;
    respond(200, a.dump());
    return quoteToHyperliquid().minAmountOut;
  };
  const json decimals = {{"decimals", 6}};
  const struct Case {
    const char* name;
    // Sources are tried in turn: the stated minimum, then the amount less the destination margin,
    // 1,000,000 - 5,000 = 995,000, then the total in hundredths of a percent, where 50 of 10,000
    // gives 995,000 too. A total outside 0 to 10,000, missing decimals or a product beyond 128
    // bits yields no minimum rather than a wrong one.
    json out;
    json slippage;
    std::optional<std::string> expected;
  } cases[] = {
      {"the answer's minimum", {{"minimumAmount", "990000"}, {"currency", decimals}}, nullptr, "0.99"},
      {"destination margin",
       {{"amount", "1000000"}, {"currency", decimals}},
       {{"destination", {{"value", "5000"}}}},
       "0.995"},
      {"a margin above the amount falls through to the total",
       {{"amount", "1000000"}, {"currency", decimals}},
       {{"destination", {{"value", "1000001"}}}, {"total", 50}},
       "0.995"},
      {"total as text", {{"amount", "1000000"}, {"currency", decimals}}, {{"total", "50"}}, "0.995"},
      {"total of everything", {{"amount", "1000000"}, {"currency", decimals}}, {{"total", 10000}}, "0"},
      {"total too large", {{"amount", "1000000"}, {"currency", decimals}}, {{"total", 10001}}, std::nullopt},
      {"total negative", {{"amount", "1000000"}, {"currency", decimals}}, {{"total", -1}}, std::nullopt},
      {"no slippage", {{"amount", "1000000"}, {"currency", decimals}}, nullptr, std::nullopt},
      {"no decimals", {{"minimumAmount", "990000"}}, nullptr, std::nullopt},
      {"an amount too large to scale",
       {{"amount", "340282366920938463463374607431768211455"}, {"currency", decimals}},
       {{"total", 50}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(minimum(c.out, c.slippage), c.expected);
  }
  // Without an input value the spend is output plus fee. These numbers are exact in binary, so
  // plain equality works.
  Relay::Quote q;
  q.amountOutUSD = 24.25;
  q.feeUSD = 0.75;
  EXPECT_EQ(q.spendUSD(), 25.0);
}

TEST_F(RelayClient, SettleFollowsTheRequestToAFinalStatus) {
  // Serves the answers one by one and then "pending" for as long as it is asked. The list sits
  // behind a shared pointer so that copies of the handler use up the same list.
  const auto script = [&](std::vector<ApiFake::Answer> answers) {
    auto left = std::make_shared<std::vector<ApiFake::Answer>>(std::move(answers));
    fake.respondWith([left](const ApiFake::Request&) {
      if (left->empty()) return ApiFake::Answer{200, R"({"status":"pending"})"};
      auto next = left->front();
      left->erase(left->begin());
      return next;
    });
  };
  using namespace std::chrono_literals;
  // The unreadable 500 in the middle must count as one more round to wait, not as the end: three
  // requests with a 4-second wait between them make 8 seconds.
  script({{200, R"({"status":"pending"})"}, {500, "<html>"}, {200, R"({"status":"success"})"}});
  const auto start = now;
  EXPECT_EQ(client().settle("0xreq", 4s, 180s), "success");
  EXPECT_EQ(now - start, 8s);  // two waits
  EXPECT_EQ(fake.requests().back().path, "/v1/intents/status/v2");
  EXPECT_EQ(fake.requests().back().query,
            (std::vector<std::pair<std::string, std::string>>{{"requestId", "0xreq"}}));

  script({});
  const auto before = fake.requests().size();
  EXPECT_EQ(client().settle("0xreq", 4s, 180s), "pending");
  // Requests go out at 0, 4, 8 and so on up to 176 seconds, 180 / 4 = 45 in all. When time runs
  // out the last status seen is returned, here "pending".
  EXPECT_EQ(fake.requests().size() - before, 45u);

  // A hundred answers without a status are more than 20 seconds can use up, so the script never
  // falls back to "pending" and there is no status to return.
  script(std::vector<ApiFake::Answer>(100, {200, R"({"state":"?"})"}));
  EXPECT_EQ(client().settle("0xreq", 4s, 20s), std::nullopt);
  const auto idle = fake.requests().size();
  EXPECT_EQ(client().settle("0xreq", 4s, 0s), std::nullopt);
  // With no time allowed, not even a first request goes out.
  EXPECT_EQ(fake.requests().size(), idle);
  std::stop_source stop;
  // Stopped before the call, so settle() returns empty instead of following the request for 180
  // seconds.
  stop.request_stop();
  EXPECT_EQ(client().settle("0xreq", 4s, 180s, stop.get_token()), std::nullopt);

  script({{200, R"({"status":"refunded"})"}});
  // A single lookup that hands the status back as it came. The space in the id must reach the
  // server as part of one parameter, which needs the client to encode it in the address.
  EXPECT_EQ(client().status("a b"), "refunded");
  EXPECT_EQ(fake.requests().back().query,
            (std::vector<std::pair<std::string, std::string>>{{"requestId", "a b"}}));
}

}  // namespace
}  // namespace brisel::wallet
