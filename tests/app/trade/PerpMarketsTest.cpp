// The market menu's listing, rows and placeholder, the header's figures, the assistant bar's two
// questions and the ask field's trimming, by table; odd and hostile feeds never break the listing.

#include "app/trade/PerpMarkets.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace P = PerpMarkets;
using wallet::TradeData::Perp;

// The defaults put `px` equal to `prev` and funding at 0, so a test names just the figures it
// checks. Open interest is no parameter: a test that needs it sets `oi` on the result.
Perp perp(std::string coin, double vol, double px = 10, double prev = 10, double funding = 0) {
  Perp p;
  p.coin = std::move(coin);
  p.vol = vol;
  p.px = px;
  p.prev = prev;
  p.funding = funding;
  return p;
}

// Keys each market by its own coin, so a key and the `coin` field in its value agree.
P::Perps feedOf(const std::vector<Perp>& perps) {
  P::Perps out;
  for (const auto& p : perps) out.emplace(p.coin, p);
  return out;
}

// Keeps the listing's order, so a comparison checks the ranking too. The pointers lead into the
// feed that was listed, which must still be alive here; the names copied out no longer depend on
// it.
std::vector<std::string> coins(const std::vector<const Perp*>& listed) {
  std::vector<std::string> out;
  for (const auto* p : listed) out.push_back(p->coin);
  return out;
}

// The volumes set ranking against featuring: ETHFI (20) outranks the featured ETH (9) in a search,
// while DOGE (6) trades more than BTC (5) and still stays out of the empty query's list.
const P::Perps feed = feedOf({perp("BTC", 5), perp("ETH", 9), perp("SOL", 1), perp("HYPE", 2),
                              perp("xyz:TSLA", 3), perp("xyz:GOLD", 4), perp("ETHFI", 20), perp("SETH", 0.5),
                              perp("xyz:XYZ100", 7), perp("DOGE", 6)});

TEST(PerpMarkets, Listing) {
  struct Case {
    std::string q;
    std::vector<std::string> coins;
  };
  // "eth" matches anywhere in the symbol, and volumes 20, 9 and 0.5 give the order. "xyz" finds
  // only XYZ100, since TSLA and GOLD carry those letters in the prefix alone.
  const std::vector<Case> cases{
      {"", {"BTC", "ETH", "SOL", "HYPE", "xyz:TSLA", "xyz:GOLD"}},  // featured order, whatever the volume
      {"tsla", {"xyz:TSLA"}},
      {"eth", {"ETHFI", "ETH", "SETH"}},  // any case, busiest first
      {"xyz", {"xyz:XYZ100"}},            // the symbol alone, never the prefix
      {"xyz:", {}},
      {" btc", {}},  // taken as typed
      {"BTC ", {}},
      {"zzz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(coins(P::listing(feed, c.q, "en_US")), c.coins) << '"' << c.q << '"';
  // A feed without some featured coins skips them.
  auto fewer = feed;
  // Works on a copy, because `feed` is shared by the whole file.
  fewer.erase("ETH");
  fewer.erase("xyz:GOLD");
  // The gaps are not filled from the rest of the feed: DOGE and ETHFI are still there and stay
  // unlisted.
  EXPECT_EQ(coins(P::listing(fewer, "", "en_US")),
            (std::vector<std::string>{"BTC", "SOL", "HYPE", "xyz:TSLA"}));
  const P::Perps none;
  EXPECT_TRUE(P::listing(none, "", "en_US").empty());
}

TEST(PerpMarkets, ASearchKeepsTheThirtyBusiest) {
  std::vector<Perp> many;
  for (int i = 0; i < 45; ++i) many.push_back(perp("AB" + std::to_string(100 + i), i));
  // The busiest market of all does not match "ab". If the cap were applied before the filter, ZZ
  // would take one of the thirty places and 29 matches would be left.
  many.push_back(perp("ZZ", 1000));
  const auto markets = feedOf(many);  // the listing points into it
  const auto listed = P::listing(markets, "ab", "en_US");
  // Stops the test here on a wrong size, as `front()` and `back()` on an empty vector are
  // undefined.
  ASSERT_EQ(listed.size(), 30u);
  EXPECT_EQ(listed.front()->coin, "AB144");
  // AB100 to AB144 have volumes 0 to 44, so the thirty kept run from 44 down to 15.
  EXPECT_EQ(listed.back()->coin, "AB115");
}

TEST(PerpMarkets, OddFeedsNeverBreakTheListing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Covers a symbol made of colons, an empty coin, names outside ASCII, a volume that is not a
  // number and a previous price of 0.
  const P::Perps odd = feedOf({perp(":::", 1), perp("", 2), perp("比特币", 3), perp("Ärger", 4),
                               perp("NAN", nan), perp("İSTANBUL", 5), perp("ZERO", 1, 10, 0)});
  EXPECT_EQ(coins(P::listing(odd, ":", "en_US")), (std::vector<std::string>{":::"}));
  EXPECT_EQ(coins(P::listing(odd, "比特", "en_US")), (std::vector<std::string>{"比特币"}));
  // Case folding reaches beyond ASCII: the small ä finds the capital Ä.
  EXPECT_EQ(coins(P::listing(odd, "ärg", "de_DE")), (std::vector<std::string>{"Ärger"}));
  // A volume that is not a number does not take the market out of a search.
  EXPECT_EQ(coins(P::listing(odd, "nan", "en_US")).size(), 1u);
  // Turkish folds the dotted capital İ to i.
  EXPECT_EQ(coins(P::listing(odd, "istanbul", "tr_TR")), (std::vector<std::string>{"İSTANBUL"}));
  // A feed of 2,000 markets lists at most the cap.
  std::vector<Perp> big;
  // Volumes repeat from 0 to 16, so many markets tie; the check below is on the count, not on the
  // order.
  for (int i = 0; i < 2000; ++i) big.push_back(perp("M" + std::to_string(i), i % 17));
  const auto bigFeed = feedOf(big);
  EXPECT_EQ(P::listing(bigFeed, "M", "en_US").size(), 30u);
  // The count has no thousands separator, and zero leaves the number out altogether.
  EXPECT_EQ(P::placeholder(2000), "Search 2000 markets");
  EXPECT_EQ(P::placeholder(230), "Search 230 markets");
  EXPECT_EQ(P::placeholder(0), "Search markets");
}

TEST(PerpMarkets, Rows) {
  // 250 against 240 is 10 / 240, or +4.17%. Funding is a fraction, so 0.000125 shows as 0.0125%.
  // The row is current because the second argument equals its coin.
  const auto tsla = P::row(perp("xyz:TSLA", 3, 250, 240, 0.000125), "xyz:TSLA", "XYZ", "en_US");
  EXPECT_EQ(tsla,
            (P::MenuRow{"xyz:TSLA", "TSLA", "XYZ", "TSLA", "$250.00", "+4.17%", "green", "0.0125%", true}));
  // 0.0975 against 0.1 is -2.5%. A coin without a prefix gets no tag, and HYPE being selected
  // leaves this row not current.
  const auto fall = P::row(perp("DOGE", 1, 0.0975, 0.1, -0.00001), "HYPE", "XYZ", "en_US");
  EXPECT_EQ(fall.change, "-2.5%");
  EXPECT_EQ(fall.changeTone, "red");
  EXPECT_EQ(fall.funding, "-0.001%");
  EXPECT_EQ(fall.tag, "");
  EXPECT_FALSE(fall.current);
  // A previous price of 0 cannot be divided by, so the change is a plain "0%" without a plus sign,
  // in green.
  const auto flat = P::row(perp("NEW", 1, 5, 0), "", "XYZ", "en_US");
  EXPECT_EQ(flat.change, "0%");
  EXPECT_EQ(flat.changeTone, "green");
  EXPECT_EQ(flat.logoKey, "");
}

TEST(PerpMarkets, HeaderFigures) {
  // Flattens each figure to "label=value/tone", so a mismatch prints as readable text.
  const auto labels = [](const std::vector<P::Stat>& stats) {
    std::vector<std::string> out;
    for (const auto& s : stats) out.push_back(s.label + "=" + s.value + "/" + s.tone);
    return out;
  };
  // 40 / 41.025641 is 0.975, hence -2.5%. Open interest counts coins: 1e6 of them at $40 make
  // $40M.
  Perp hype = perp("HYPE", 5.2e8, 40, 41.025641, 0.0000125);
  hype.oi = 1e6;
  EXPECT_EQ(labels(P::stats(hype, "HYPE", false, "XYZ", "en_US")),
            (std::vector<std::string>{"Mark=$40.00/text", "24h=-2.5%/red", "Volume=$520M/text",
                                      "Open interest=$40M/text", "Funding / h=0.0012%/green",
                                      "Venue=Hyperliquid/text"}));
  EXPECT_EQ(P::stats(hype, "HYPE", true, "XYZ", "en_US")[0].label, "Mark, not updating");
  const auto zero = P::stats(perp("NEW", 1, 5, 0, -0.0001), "NEW", false, "XYZ", "en_US");
  EXPECT_EQ(zero[1], (P::Stat{"24h", "0%", "green"}));
  EXPECT_EQ(zero[4], (P::Stat{"Funding / h", "-0.01%", "red"}));
  // Without market data the figures turn into faint dashes, and the label stays "Mark" even with
  // the not-updating flag set. The venue still shows, because it comes from the coin's prefix.
  EXPECT_EQ(labels(P::stats(std::nullopt, "xyz:TSLA", true, "XYZ", "en_US")),
            (std::vector<std::string>{"Mark=—/faint", "24h=—/faint", "Volume=—/faint",
                                      "Open interest=—/faint", "Funding / h=—/faint", "Venue=XYZ/text"}));
}

TEST(PerpMarkets, Prompts) {
  // The sign turns into a word: 39 against 40 reads "down 2.5%", not "-2.5%".
  const Perp hype = perp("HYPE", 1, 39, 40, 0.0000125);  // 0.00125 % rounds half to even
  EXPECT_EQ(
      P::movePrompt(hype, "XYZ", "en_US"),
      "Why is HYPE down 2.5% in the last 24 hours? It's at $39.00 on Hyperliquid, funding 0.0012% an hour.");
  EXPECT_EQ(
      P::planPrompt(hype, "XYZ", "en_US"),
      "Plan a HYPE perp trade on Hyperliquid with entry, stop-loss and take-profit. Mark price is $39.00.");
  // With no previous price the change counts as 0, which reads "up 0%".
  const Perp tsla = perp("xyz:TSLA", 1, 250, 0, 0.0001);
  EXPECT_EQ(P::movePrompt(tsla, "XYZ", "en_US"),
            "Why is TSLA up 0% in the last 24 hours? It's at $250.00 on XYZ, funding 0.01% an hour.");
  EXPECT_EQ(P::planPrompt(tsla, "XYZ", "en_US"),
            "Plan a TSLA perp trade on XYZ with entry, stop-loss and take-profit. Mark price is $250.00.");
}

TEST(PerpMarkets, AskTrimsSpacesAndTabsOnly) {
  EXPECT_EQ(P::askToSend("  what now \t"), "what now");
  // Nothing left after trimming means nothing to send, which is `nullopt` and not an empty string.
  EXPECT_EQ(P::askToSend("   "), std::nullopt);
  EXPECT_EQ(P::askToSend(""), std::nullopt);
  EXPECT_EQ(P::askToSend("\nhi\n"), "\nhi\n");  // line breaks stay
}

}  // namespace
}  // namespace brisel::app
