// Hyperliquid's order wire: number text, price and size rounding, the MessagePack actions and their
// encoding, protections, summaries, the exchange's sentences and the nonce rule.

#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/defi/HyperliquidNonces.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/defi/HyperliquidTrader.h"
#include "wallet/defi/HyperliquidSigning.h"
#include "wallet/defi/MsgPack.h"
#include "platform/Hex.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

#include <cmath>
#include <limits>
#include <thread>

namespace brisel::wallet {
namespace {

namespace HL = Hyperliquid;
using nlohmann::json;

// An order without protections, in the ticket's terms.
HL::Order makeOrder(HL::Asset asset, bool isBuy, double price, double size) {
  // The fields not set here keep their defaults, and the tests below count on them: an order built
  // this way encodes as Gtc, not reduce-only and without a trigger leg.
  HL::Order o;
  o.asset = std::move(asset);
  o.isBuy = isBuy;
  o.price = price;
  o.size = size;
  return o;
}

// The index 0 is what appears as "a" in the encoded orders, and the 5 size decimals are what the
// price and size rounding work from.
HL::Asset btc() { return {"BTC", 0, 5, 40, false}; }

// The text has at most eight decimals, rounded to nearest, with trailing zeros dropped and no
// exponent. A value that vanishes at eight decimals becomes a plain "0": -0.000000001 must not
// come out as "-0".
TEST(HyperliquidWire, NumbersAsText) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},
      {100, "100"},
      {0, "0"},
      {1.234567891, "1.23456789"},
      {-0.000000001, "0"},
      {2.50, "2.5"},
      {1e-9, "0"},
      {123456.0, "123456"},
      {-1.5, "-1.5"},
      {0.00000001, "0.00000001"},
      {63000.00000000001, "63000"},
      {-0.0, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(HL::wire(value), text) << value;
}

// Two limits apply in turn: five significant figures, then 6 - szDecimals decimals. 0.0123456 at 3
// size decimals becomes 0.012346 and then 0.012. A price of 100000 or more is rounded to a whole
// number instead and keeps its digits, so 123456.7 gives 123457 and not 123460. Zero, negative and
// NaN prices give 0, which priceWire refuses.
TEST(HyperliquidWire, PriceRounding) {
  struct Case {
    double price;
    int szDecimals;
    double expected;
  };
  const Case cases[] = {
      {123456.7, 0, 123457},
      {100000.5, 3, 100001},
      {1234.567, 2, 1234.6},
      {0.0123456, 0, 0.012346},
      {0.0123456, 3, 0.012},
      {0, 2, 0},
      {-5, 2, 0},
      {std::nan(""), 2, 0},
      {99999.5, 0, 100000},  // five significant figures first: "1e+05"
      {64123.456, 5, 64123},
      {3.14159, 1, 3.1416},
      {0.000123456, 0, 0.000123},
      {70000 * 0.9, 5, 63000},
      {70000 * 1.1, 5, 77000},
  };
  for (const auto& c : cases) {
    const double got = HL::roundPrice(c.price, c.szDecimals);
    // Both sides go through wire, so the comparison is on the text that would be sent and a
    // difference in the last binary digit of the doubles doesn't count.
    EXPECT_EQ(HL::wire(got), HL::wire(c.expected)) << c.price << " / " << c.szDecimals;
  }
}

// An order must not be larger than the size that was typed. Rounding 1.99999 to nearest at 4
// decimals would give 2, so the digits past the fourth are cut and 1.9999 remains.
TEST(HyperliquidWire, SizeRoundingNeverRoundsUp) {
  const std::tuple<double, int, double> cases[] = {
      {0.123456, 3, 0.123}, {5.9, 0, 5}, {0.00999, 2, 0}, {12.5, 1, 12.5}, {1.99999, 4, 1.9999},
  };
  for (const auto& [size, decimals, expected] : cases)
    EXPECT_EQ(HL::roundSize(size, decimals), expected) << size;
}

// Sizes that are exact at the market's decimals stay as they are, and every other size loses exactly
// the digits past them: checked against the cut done on the decimal text itself.
TEST(HyperliquidWire, SizeRoundingCutsDecimalDigits) {
  // These sizes break a plain multiply and floor: 0.29 * 100 is 28.999999999999996 in binary,
  // which would floor to 28 and lose a whole step. The negative rows show the direction of the
  // cut: -0.291 goes down to -0.3, away from zero, while -0.29 is already exact and stays.
  const std::tuple<double, int, double> cases[] = {
      {0.29, 2, 0.29}, {0.57, 2, 0.57},   {1.13, 2, 1.13},   {4.35, 2, 4.35},   {0.3, 1, 0.3},
      {8.2, 1, 8.2},   {1.005, 3, 1.005}, {-0.291, 2, -0.3}, {-0.29, 2, -0.29}, {0, 2, 0},
  };
  for (const auto& [size, decimals, expected] : cases)
    EXPECT_EQ(HL::wire(HL::roundSize(size, decimals)), HL::wire(expected)) << size << " / " << decimals;

  // The fixed seed, with plain remainders in place of library distributions, gives the same 20000
  // sizes on each run, so a failing text can be reproduced.
  std::mt19937_64 random(20251219);
  for (int n = 0; n < 20000; ++n) {
    const int decimals = static_cast<int>(random() % 9);
    std::string text = std::to_string(random() % 1000000);
    const int fraction = static_cast<int>(random() % 10);
    // The expected value is built as text beside the input. With no fraction, or with 0 decimals,
    // it stays the whole part.
    std::string cut = text;
    if (fraction > 0) {
      text += '.';
      for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + random() % 10);
      // The point itself counts as one character: "417.29" at 1 decimal keeps 3 + 1 + 1
      // characters, "417.2". The minimum covers a fraction shorter than the market's decimals,
      // which is kept whole.
      if (decimals > 0) cut = text.substr(0, std::min(text.size(), text.find('.') + 1 + decimals));
    }
    const double size = std::stod(text);
    // The doubles are compared exactly, without a tolerance: roundSize has to return the very
    // double that parsing the cut text gives, or the stray digits could show up on the wire.
    EXPECT_EQ(HL::roundSize(size, decimals), std::stod(cut)) << text << " / " << decimals;
  }
}

// Large sizes keep their decimal digits on the wire (a binary fraction at 8 digits does not), and a
// price or size that rounds to nothing is refused with a sentence rather than sent as "0".
TEST(HyperliquidWire, ExactDigitsAndNoZero) {
  // The nearest double to 123456789.1 lies slightly below it, and printing that at eight decimals
  // gives 123456789.09999999. The text therefore has to come from the shortest decimal form of the
  // double.
  EXPECT_EQ(HL::wire(HL::roundSize(123456789.1, 1)), "123456789.1");
  EXPECT_EQ(HL::sizeWire(123456789.1, 1), "123456789.1");
  EXPECT_EQ(HL::sizeWire(98765432.123, 2), "98765432.12");
  // The sum is 0.30000000000000004 and the difference below 0.19999999999999998 in binary;
  // rounding at eight decimals removes both tails.
  EXPECT_EQ(HL::wire(0.1 + 0.2), "0.3");
  EXPECT_EQ(HL::wire(0.3 - 0.1), "0.2");
  // Two size decimals leave a price four decimals, so 0.00012346 shrinks to 0.0001. That is the
  // smallest step that still passes; 0.00004 in the table below rounds to 0 and is refused.
  EXPECT_EQ(HL::priceWire(0.0001234567, 2), "0.0001");
  const std::tuple<double, int, bool, const char*> refused[] = {
      {0.00004, 2, true, "The price rounds to $0 at this market's tick size. Nothing was signed."},
      {0, 2, true, "The price rounds to $0 at this market's tick size. Nothing was signed."},
      {std::nan(""), 2, true, "The price rounds to $0 at this market's tick size. Nothing was signed."},
      {0.009, 2, false, "The size rounds to 0 at this market's lot size. Nothing was signed."},
      {-1, 2, false, "The size rounds to 0 at this market's lot size. Nothing was signed."},
  };
  for (const auto& [value, decimals, isPrice, sentence] : refused) {
    try {
      // The call is made for its exception alone. Coming back from it means a zero would have gone
      // out, which the next line reports.
      isPrice ? HL::priceWire(value, decimals) : HL::sizeWire(value, decimals);
      ADD_FAILURE() << value << " was sent";
    } catch (const WalletError& e) {
      EXPECT_EQ(e.description(), sentence);
    }
  }
  // An order carrying such a price is never encoded.
  EXPECT_THROW(HL::orderWire(makeOrder({"HYPE", 7, 2, 10, false}, true, HL::roundPrice(0.00004, 2), 5)),
               WalletError);
}

// Random prices and sizes at every size-decimals count, sizes far above 10^7 among them: what the
// order sends is exactly what the published SDK's formatting makes of it (the SDK leaves a valid price
// as it is, and cuts a size at the market's decimals).
TEST(HyperliquidWire, RandomPricesAndSizesMatchTheSdk) {
  std::mt19937_64 random(125);
  json input = json::array();
  std::vector<std::pair<std::string, std::string>> ours;
  // Builds a decimal as text with the given number of digits before and after the point. The first
  // digit is 1 to 9, so there is no leading zero and the whole part really has the length asked
  // for.
  const auto digits = [&](int whole, int fraction) {
    std::string text = std::to_string(1 + random() % 9);
    for (int i = 1; i < whole; ++i) text += static_cast<char>('0' + random() % 10);
    if (fraction > 0) {
      text += '.';
      for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + random() % 10);
    }
    return text;
  };
  for (int n = 0; n < 3000; ++n) {
    const int decimals = static_cast<int>(random() % 6);
    // At most 15 significant digits, so the double holds the typed decimal exactly as its shortest text.
    const int whole = 1 + static_cast<int>(random() % 11);
    // The fraction gets at most 8 digits and fewer when the whole part is long: 11 whole digits
    // leave room for 4, which keeps the total at 15.
    const std::string sizeText = digits(whole, static_cast<int>(random() % (std::min(8, 15 - whole) + 1)));
    std::string priceText = digits(1 + static_cast<int>(random() % 6), static_cast<int>(random() % 8));
    // About a quarter of the prices are below 1. digits(1, 6) gives a text like "4.123456";
    // erasing the point makes it "4123456", and with up to three zeros in front the price becomes
    // for example 0.004123456. Some of these round to 0 at the market's tick and take the refusal
    // path.
    if (random() % 4 == 0) priceText = "0." + std::string(random() % 4, '0') + digits(1, 6).erase(1, 1);
    double size = 0, price = 0;
    // from_chars ignores the locale, so the point is read as a decimal point on any machine.
    std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    std::from_chars(priceText.data(), priceText.data() + priceText.size(), price);
    std::string p, s;
    try {
      p = HL::priceWire(price, decimals);
      s = HL::sizeWire(size, decimals);
    } catch (const WalletError&) {
      continue;  // rounds to nothing: refused above
    }
    // Both lists grow only after priceWire and sizeWire have succeeded, so index i means the same
    // order in ours, in input and in the peer's answer.
    ours.emplace_back(p, s);
    // The peer receives the price already rounded, but the size as typed. For prices this checks
    // that the SDK accepts ours and leaves it unchanged; for sizes it checks the cut itself.
    input.push_back({{"price", p}, {"size", sizeText}, {"szDecimals", decimals}});
  }
  // Refused cases are skipped silently, so this keeps the test from passing on a nearly empty list
  // if priceWire or sizeWire began to refuse too much.
  ASSERT_GT(ours.size(), 2500u);
  const json peer = brisel::test::runNodePeer("hyperliquid-format.mjs", input);
  ASSERT_EQ(peer.size(), ours.size());
  std::size_t large = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(input[i].dump());
    // If the peer answered with an error instead of a price, its text takes the price's place and
    // shows up in the failure message.
    EXPECT_EQ(peer[i].value("price", peer[i].value("error", "")), ours[i].first);
    EXPECT_EQ(peer[i].value("size", peer[i].value("error", "")), ours[i].second);
    if (input[i]["size"].get<std::string>().find('.') > 8) ++large;
  }
  EXPECT_GT(large, 100u);  // sizes of 10^8 and more were among them
}

// A buy is priced above the mark and a sell below it by the given fraction: 64000 * 1.05 = 67200
// and 64000 * 0.95 = 60800. The result is then rounded like other prices, so 1.23456 * 1.01 =
// 1.2469056 becomes 1.2469.
TEST(HyperliquidWire, MarketPriceMovesWithTheTrade) {
  EXPECT_EQ(HL::marketPrice(64000, true, btc(), 0.05), 67200);
  EXPECT_EQ(HL::marketPrice(64000, false, btc(), 0.05), 60800);
  EXPECT_EQ(HL::wire(HL::marketPrice(1.23456, true, {"X", 1, 2, 3, false}, 0.01)), "1.2469");
}

// The match is case-sensitive and has no fallback: an unknown or empty text gives nullopt, so the
// caller has to decide instead of getting a default order type.
TEST(HyperliquidWire, TimeInForceFromExactTextOnly) {
  EXPECT_EQ(HL::timeInForce("Gtc"), HL::TimeInForce::gtc);
  EXPECT_EQ(HL::timeInForce("Ioc"), HL::TimeInForce::ioc);
  EXPECT_EQ(HL::timeInForce("Alo"), HL::TimeInForce::alo);
  EXPECT_EQ(HL::timeInForce("gtc"), std::nullopt);
  EXPECT_EQ(HL::timeInForce(""), std::nullopt);
}

// The values sit on both sides of the limits where MessagePack moves to a longer header. The
// length matters as much as the prefix, since the action hash is taken over these bytes and a
// valid but longer form would change it.
TEST(MsgPackEncoding, ShortestForms) {
  const std::string s31(31, 'x'), s32(32, 'x'), s255(255, 'y'), s256(256, 'z');
  struct Case {
    const char* name;
    MsgPack value;
    std::string prefix;  // hex of the leading bytes
    std::size_t length;
  };
  // 15 is the largest count that fits in the one-byte header of a list or map, so 16 entries are
  // the first to need a marker and a two-byte count.
  MsgPack::Array items16(16, MsgPack::integer(1));
  MsgPack::Map entries16;
  // The keys are the letters a to p. An entry takes three bytes, a one-byte string header, the
  // letter and the null, which gives the length 3 + 16 * 3 = 51 in the table.
  for (int i = 0; i < 16; ++i)
    entries16.emplace_back(std::string(1, static_cast<char>('a' + i)), MsgPack::null());
  const Case cases[] = {
      {"null", MsgPack::null(), "c0", 1},
      {"false", MsgPack::boolean(false), "c2", 1},
      {"true", MsgPack::boolean(true), "c3", 1},
      {"0", MsgPack::integer(0), "00", 1},
      {"127", MsgPack::integer(127), "7f", 1},
      {"128", MsgPack::integer(128), "cc80", 2},
      {"255", MsgPack::integer(255), "ccff", 2},
      {"256", MsgPack::integer(256), "cd0100", 3},
      {"65535", MsgPack::integer(65535), "cdffff", 3},
      {"65536", MsgPack::integer(65536), "ce00010000", 5},
      {"2^32-1", MsgPack::integer(4294967295u), "ceffffffff", 5},
      {"2^32", MsgPack::integer(4294967296u), "cf0000000100000000", 9},
      {"abc", MsgPack::string("abc"), "a3616263", 4},
      {"31 bytes", MsgPack::string(s31), "bf78", 32},
      {"32 bytes", MsgPack::string(s32), "d92078", 34},
      {"255 bytes", MsgPack::string(s255), "d9ff79", 257},
      {"256 bytes", MsgPack::string(s256), "da01007a", 259},
      {"empty list", MsgPack::array({}), "90", 1},
      {"16 items", MsgPack::array(items16), "dc001001", 19},
      {"empty map", MsgPack::map({}), "80", 1},
      {"16 entries", MsgPack::map(entries16), "de0010a161c0", 3 + 16 * 3},
  };
  for (const auto& c : cases) {
    const Bytes bytes = c.value.encoded();
    EXPECT_EQ(platform::hexEncode(bytes).substr(0, c.prefix.size()), c.prefix) << c.name;
    EXPECT_EQ(bytes.size(), c.length) << c.name;
  }
}

// The action hash covers the encoded bytes, so a map that sorted its keys would produce another
// hash for the same content. Code that builds an action has to add its members in the order the
// exchange expects.
TEST(MsgPackEncoding, MapsKeepTheirBuiltOrder) {
  const auto built = [](std::vector<std::string> keys) {
    MsgPack::Map entries;
    for (const auto& k : keys) entries.emplace_back(k, MsgPack::string(k));
    return MsgPack::map(std::move(entries));
  };
  const MsgPack a = built({"type", "orders", "grouping"});
  const MsgPack b = built({"grouping", "orders", "type"});
  // 83 is a map of three entries and a4 a string of four bytes, followed by "type": the first key
  // added is the first one written.
  EXPECT_EQ(platform::hexEncode(a.encoded()).substr(0, 12), "83a474797065");
  EXPECT_NE(a.encoded(), b.encoded());
  EXPECT_NE(HL::actionHash(a, 1), HL::actionHash(b, 1));
  EXPECT_EQ(a.json().dump(), R"({"type":"type","orders":"orders","grouping":"grouping"})");
  // A repeated key keeps its first value in JSON.
  EXPECT_EQ(MsgPack::map({{"k", MsgPack::integer(1)}, {"k", MsgPack::integer(2)}}).json().dump(),
            R"({"k":1})");
}

// 65535 is the longest length a two-byte count can hold. Past it the encoder throws; it neither
// wraps the count nor moves on to the four-byte forms.
TEST(MsgPackEncoding, RefusesLengthsPastSixteenBits) {
  EXPECT_THROW(MsgPack::string(std::string(65536, 'a')).encoded(), WalletError);
  EXPECT_NO_THROW(MsgPack::string(std::string(65535, 'a')).encoded());
  EXPECT_THROW(MsgPack::array(MsgPack::Array(65536)).encoded(), WalletError);
}

TEST(HyperliquidActions, OrdersWithAndWithoutProtections) {
  HL::Order order = makeOrder(btc(), true, 64000, 0.01);
  EXPECT_EQ(
      HL::orderAction(order).json().dump(),
      R"({"type":"order","orders":[{"a":0,"b":true,"p":"64000","s":"0.01","r":false,"t":{"limit":{"tif":"Gtc"}}}],"grouping":"na"})");

  // Adding a protection appends a second order and changes the grouping from "na" to "normalTpsl".
  // The added leg is reduce-only, has the entry's size and takes the opposite side. Its price lies
  // 10 % below the trigger, 70000 * 0.9 = 63000, while triggerPx stays at 70000.
  order.takeProfit = 70000;
  order.tif = HL::TimeInForce::ioc;
  EXPECT_EQ(
      HL::orderAction(order).json().dump(),
      R"({"type":"order","orders":[{"a":0,"b":true,"p":"64000","s":"0.01","r":false,"t":{"limit":{"tif":"Ioc"}}},)"
      R"({"a":0,"b":false,"p":"63000","s":"0.01","r":true,"t":{"trigger":{"isMarket":true,"triggerPx":"70000","tpsl":"tp"}}}],"grouping":"normalTpsl"})");

  // The legs come in a fixed order, entry, take profit, stop loss, and
  // HyperliquidTrader::protection reads the exchange's statuses in that same order. The stop's
  // price is 60000 * 0.9 = 54000.
  order.stopLoss = 60000;
  const auto orders = HL::orderAction(order).json()["orders"];
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[1]["t"]["trigger"]["tpsl"], "tp");
  EXPECT_EQ(orders[2]["t"]["trigger"]["tpsl"], "sl");
  EXPECT_EQ(orders[2]["p"], "54000");

  // A sell's protections buy back, 10 % above the trigger.
  HL::Order sell = makeOrder(btc(), false, 64000, 0.5);
  // With no take profit the stop moves up to index 1, so a leg's position alone doesn't tell its
  // kind; the tpsl text does.
  sell.stopLoss = 70000;
  const auto sellOrders = HL::orderAction(sell).json()["orders"];
  EXPECT_EQ(sellOrders[1]["b"], true);
  EXPECT_EQ(sellOrders[1]["p"], "77000");
  EXPECT_EQ(sellOrders[1]["t"]["trigger"]["triggerPx"], "70000");
}

TEST(HyperliquidActions, LeverageAndCancel) {
  EXPECT_EQ(HL::leverageAction({"xyz:NVDA", 110003, 2, 10, true}, 5, false).json().dump(),
            R"({"type":"updateLeverage","asset":110003,"isCross":false,"leverage":5})");
  EXPECT_EQ(HL::cancelAction(4, 77).json().dump(), R"({"type":"cancel","cancels":[{"a":4,"o":77}]})");
  // Leverage 0 and a negative asset index are refused while the action is built, before there is
  // anything to hash or sign.
  EXPECT_THROW(HL::leverageAction(btc(), 0, true), WalletError);
  EXPECT_THROW(HL::cancelAction(-1, 5), WalletError);
}

TEST(HyperliquidActions, ActionHashEndsWithNonceAndVaultFlag) {
  const MsgPack action = HL::cancelAction(0, 1);
  Bytes data = action.encoded();
  // Nine bytes follow the action: the nonce 1 as eight bytes, most significant first, then a
  // single 00 that says no vault is used.
  const Bytes tail = *platform::hexDecode("000000000000000100");
  data.insert(data.end(), tail.begin(), tail.end());
  EXPECT_EQ(HL::actionHash(action, 1), platform::keccak256(data));
  // The same action and nonce give the same digest; the nonce and the network flag change it.
  const auto id = HL::actionHash(action, 1);
  EXPECT_EQ(HL::agentDigest(id, true), HL::agentDigest(id, true));
  EXPECT_NE(HL::agentDigest(id, true), HL::agentDigest(id, false));
  EXPECT_NE(HL::actionHash(action, 1), HL::actionHash(action, 2));
}

// The exchange's text is searched for known phrases without regard to case, and a match replaces
// the whole text. A text with no known phrase is returned unchanged, capitals included, so the
// user still sees the reason.
TEST(HyperliquidSentences, PlainTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"User or API Wallet 0xabc does not exist.",
       "This wallet has no Hyperliquid account yet. Deposit USDC first."},
      {"Insufficient Margin to place order.",
       "Not enough USDC on Hyperliquid for this order. Deposit more or lower the size."},
      {"Order must have minimum value of $10.", "Orders must be worth at least $10."},
      {"Trading is RESTRICTED here", "Hyperliquid isn't available in your region."},
      {"Not allowed in this jurisdiction", "Hyperliquid isn't available in your region."},
      // The first match wins.
      {"does not exist: insufficient margin",
       "This wallet has no Hyperliquid account yet. Deposit USDC first."},
      {"Price Too Far From Oracle", "Price Too Far From Oracle"},
      {"Hyperliquid refused the order.", "Hyperliquid refused the order."},
  };
  for (const auto& [text, sentence] : cases) EXPECT_EQ(HyperliquidTrader::plain(text), sentence) << text;
}

TEST(HyperliquidProtections, StatusesPairWithKinds) {
  HL::Order order = makeOrder(btc(), true, 64000, 0.01);
  // Without protections on the order there is nothing to report, whatever the statuses hold.
  EXPECT_TRUE(HyperliquidTrader::protection(order, json::array()).empty());
  order.takeProfit = 70000;
  order.stopLoss = 60000;
  struct Case {
    const char* name;
    // These are the statuses of the protections alone, without the entry's: the first belongs to
    // the take profit and the second to the stop loss.
    json statuses;
    // nullopt means the protection is set; a text is the reason it isn't.
    std::optional<std::string> tp, sl;
  };
  // What can't be read as a success counts as not set: a missing status, an unknown word, a number
  // or an object without a known key. A "resting" key is enough for success even when its value is
  // null.
  const std::optional<std::string> unconfirmed = "Hyperliquid didn't confirm it";
  const Case cases[] = {
      {"both resting", json::parse(R"([{"resting":{"oid":1}},{"resting":{"oid":2}}])"), std::nullopt,
       std::nullopt},
      {"waiting texts", json::parse(R"(["waitingForFill","WAITING for trigger"])"), std::nullopt,
       std::nullopt},
      {"error then missing", json::parse(R"([{"error":"Insufficient margin"}])"),
       "Not enough USDC on Hyperliquid for this order. Deposit more or lower the size.", unconfirmed},
      {"other text and object", json::parse(R"(["success",{"filled":{}}])"), unconfirmed, unconfirmed},
      {"null resting counts", json::parse(R"([{"resting":null},42])"), std::nullopt, unconfirmed},
  };
  for (const auto& c : cases) {
    const auto p = HyperliquidTrader::protection(order, c.statuses);
    // The loop stops here on a wrong count, because the next two lines index p.
    ASSERT_EQ(p.size(), 2u) << c.name;
    EXPECT_EQ(p[0], (HL::Protection{"Take profit", c.tp})) << c.name;
    EXPECT_EQ(p[1], (HL::Protection{"Stop loss", c.sl})) << c.name;
  }
}

TEST(HyperliquidSummary, HeadsAndProtections) {
  const HL::Protection tpSet{"Take profit", std::nullopt}, slSet{"Stop loss", std::nullopt};
  const HL::Protection slFailed{"Stop loss", "Hyperliquid didn't confirm it"};
  const HL::Protection tpFailed{"Take profit", "Orders must be worth at least $10."};
  const std::pair<HL::OrderResult, const char*> cases[] = {
      {HL::OrderResult::filled(77, 0.01, 64000, {}), "Filled 0.01 at $64000"},
      {HL::OrderResult::filled(1, 0.1234567, 1.0000004, {}), "Filled 0.123457 at $1"},
      {HL::OrderResult::resting(5, {}), "Order placed"},
      {HL::OrderResult::resting(5, {tpSet, slFailed}),
       "Order placed. Take profit set. Stop loss not set: Hyperliquid didn't confirm it"},
      {HL::OrderResult::resting(5, {tpSet, slSet}), "Order placed. Take profit and Stop loss set"},
      {HL::OrderResult::filled(2, 1, 10, {tpFailed, slFailed}),
       "Filled 1 at $10. Take profit not set: Orders must be worth at least $10.. Stop loss not set: "
       "Hyperliquid didn't confirm it"},
  };
  for (const auto& [result, text] : cases) EXPECT_EQ(result.summary(), text);
  EXPECT_FALSE(HL::OrderResult::resting(5, {tpSet}).protectionFailed());
  EXPECT_TRUE(HL::OrderResult::resting(5, {tpSet, slFailed}).protectionFailed());
}

TEST(HyperliquidNonces, StrictlyIncreasingWithinOneMillisecond) {
  std::uint64_t now = 1'700'000'000'000;
  // The clock is captured by reference, so assigning to now moves the time the source sees.
  HL::NonceSource nonces([&] { return now; });
  // next(n) reserves n consecutive nonces and returns the first, so this call uses up T and T + 1.
  EXPECT_EQ(nonces.next(2), now);      // T and T + 1
  EXPECT_EQ(nonces.next(1), now + 2);  // same millisecond: after the last one handed out
  now += 10;
  EXPECT_EQ(nonces.next(1), now);
  now -= 100;  // a clock that steps back
  // The last nonce was the old time, now + 100. The clock is behind it, so the source counts on
  // from there and reserves now + 101 to now + 103, which makes the next one now + 104.
  EXPECT_EQ(nonces.next(3), now + 100 + 1);
  EXPECT_EQ(nonces.next(1), now + 100 + 4);
}

TEST(HyperliquidNonces, ThreadsNeverShareANonce) {
  // The clock stands still at 42, so uniqueness can come only from the source's own counting.
  HL::NonceSource nonces([] { return std::uint64_t{42}; });
  std::vector<std::uint64_t> seen[4];
  std::vector<std::thread> threads;
  for (auto& out : seen) {
    // A thread writes to its own vector, which leaves the nonce source as the one object they
    // share and the one whose locking is tested.
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        const auto first = nonces.next(2);
        out.push_back(first);
        out.push_back(first + 1);
      }
    });
  }
  // The vectors may be read only after all the threads have finished.
  for (auto& t : threads) t.join();
  std::vector<std::uint64_t> all;
  for (auto& out : seen) all.insert(all.end(), out.begin(), out.end());
  std::sort(all.begin(), all.end());
  // After sorting, equal nonces would stand side by side. The total is 4 threads * 500 calls * 2
  // nonces = 4000.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.size(), 4000u);
}

}  // namespace
}  // namespace brisel::wallet
