// The position actions and views by table: a close's checks, figures, review texts and the result
// it leaves (a partial fill included), the cancel's texts, trigger-order kinds, and the position
// card's and rows' texts with their placeholders.

#include "app/trade/PerpActions.h"
#include "app/trade/PerpCards.h"
#include "wallet/defi/HyperliquidOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace A = PerpActions;
namespace C = PerpCards;
namespace HL = wallet::Hyperliquid;
using Lines = std::vector<std::vector<std::string>>;

// Stands for a broken figure from the service. Comparisons such as < and == with it are false, so
// code that tests only for 0 lets it through.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The sign of size gives the side, negative for a short, while value is the position's worth
// without a sign. Entry and margin are derived: size -2.5 worth 100 at 5x gives entry 40 and
// margin 20. Tests that need an entry different from the mark, or no margin, overwrite the field
// afterwards.
HL::Position position(std::string coin, double size, double value, double pnl, std::int64_t leverage = 5) {
  HL::Position p;
  p.coin = std::move(coin);
  p.size = size;
  // A closed position has size 0, and dividing by it would give infinity or NaN instead of a plain
  // 0.
  p.entry = size != 0 ? value / std::fabs(size) : 0;
  p.value = value;
  p.pnl = pnl;
  p.leverage = leverage;
  p.margin = value / static_cast<double>(leverage);
  return p;
}

// Two size decimals mean that orders move in steps of 0.01, which the rounding cases below depend
// on.
HL::Asset asset(std::string coin, int szDecimals = 2) {
  return HL::Asset{.coin = std::move(coin), .id = 3, .szDecimals = szDecimals, .maxLeverage = 10};
}

// Trigger price and limit price are both filled in on each order and differ, so a row that prints
// the wrong one is noticed.
HL::OpenOrder order(std::string type, bool trigger, double size = 1, bool whole = false) {
  HL::OpenOrder o;
  o.coin = "BTC";
  o.oid = 1;
  o.orderType = std::move(type);
  o.isTrigger = trigger;
  o.triggerPx = 58500;
  o.price = 60000;
  o.size = size;
  o.isPositionTpsl = whole;
  return o;
}

// For closes that must be accepted. If planClose answers with a message, the message is recorded
// as a failure, and std::get then throws and ends the test. ADD_FAILURE is used because the fatal
// FAIL cannot be used in a function that returns a value. For a prefixed coin, pass the same name
// as in the position, or the asset will not match it.
A::Close plan(const HL::Position& live, double fraction, double mark, const std::string& coin = "HYPE") {
  auto result = A::planClose(live, fraction, mark, asset(coin), "XYZ", "en_US");
  if (auto* message = std::get_if<std::string>(&result)) ADD_FAILURE() << *message;
  return std::get<A::Close>(result);
}

TEST(PerpActions, ClosingAllOfAShort) {
  // Closing a short means buying back, so size -2.5 becomes a buy of 2.5.
  const auto c = plan(position("HYPE", -2.5, 100, -3.2), 1, 40);
  EXPECT_TRUE(c.order.isBuy);
  EXPECT_TRUE(c.order.reduceOnly);
  EXPECT_EQ(c.order.tif, HL::TimeInForce::ioc);
  EXPECT_EQ(c.order.size, 2.5);
  // A buy may pay up to 5% above the mark: 40 * 1.05 = 42, shown below as the worst price. The
  // size decimals are passed because price rounding depends on them.
  EXPECT_EQ(c.order.price, HL::roundPrice(40 * 1.05, 2));
  EXPECT_FALSE(c.order.takeProfit || c.order.stopLoss);
  EXPECT_EQ(c.title, "Close HYPE short");
  EXPECT_EQ(c.success, "HYPE closed");
  EXPECT_EQ(c.lines, (Lines{{"Position", "HYPE short 5x on Hyperliquid"},
                            {"Close", "All of it, 2.5 HYPE"},
                            {"Worth about", "$100.00"},
                            {"Unrealized P&L", "\u2212$3.20"},
                            {"Order", "Market, reduce only"},
                            {"Worst price", "$42.00"}}));
  EXPECT_EQ(c.checks, (std::vector<std::string>{"Signed on this computer with your wallet's key"}));
  const auto done = A::closeDone(c, 2.5);
  EXPECT_EQ(done.title, "Closed HYPE 2.5");
  EXPECT_EQ(done.note, "Your HYPE short is closed");
}

TEST(PerpActions, PartialCloseOfABuilderDexLong) {
  // A quarter of 4 is 1, worth 1 * 250 = $250, with a quarter of the $50 profit, $12.50, and 3
  // left open. The "xyz:" prefix is dropped from the texts, and the dex name passed by plan()
  // replaces "Hyperliquid".
  const auto c = plan(position("xyz:TSLA", 4, 1000, 50), 0.25, 250, "xyz:TSLA");
  EXPECT_FALSE(c.order.isBuy);
  // A long is closed by selling, so the 5% allowance goes below the mark: 250 * 0.95 = 237.50.
  EXPECT_EQ(c.order.price, HL::roundPrice(250 * 0.95, 2));
  EXPECT_EQ(c.title, "Close 25% of TSLA long");
  EXPECT_EQ(c.success, "Closed 25% of TSLA");
  EXPECT_EQ(c.lines, (Lines{{"Position", "TSLA long 5x on XYZ"},
                            {"Close", "25%, 1 TSLA"},
                            {"Worth about", "$250.00"},
                            {"P&L on this part", "+$12.50"},
                            {"Order", "Market, reduce only"},
                            {"Worst price", "$237.50"},
                            {"Left open", "3 TSLA"}}));
  // The fill equals the size asked for, so the note gives what the plan left open and not a
  // shortfall.
  const auto done = A::closeDone(c, 1);
  EXPECT_EQ(done.title, "Closed 25% of TSLA");
  EXPECT_EQ(done.note, "3 TSLA still open");
}

TEST(PerpActions, APartialFillSaysWhatStaysOpen) {
  const auto c = plan(position("HYPE", 2.5, 100, 0), 1, 40);
  // 1.2 of the 2.5 asked for was filled, so 1.3 remains. The title has to take the filled size and
  // not the planned one.
  const auto done = A::closeDone(c, 1.2);
  EXPECT_EQ(done.title, "Closed HYPE 1.2");
  EXPECT_EQ(done.note, "Only 1.2 of 2.5 HYPE filled; 1.3 HYPE still open");
  // A resting answer (no fill reported) keeps the requested texts.
  EXPECT_EQ(A::closeDone(c, std::nullopt).title, "Closed HYPE 2.5");
}

TEST(PerpActions, CloseChecksEndInTheirSentence) {
  struct Case {
    std::string name;
    HL::Position live;
    double fraction, mark;
    std::optional<HL::Asset> asset;
    std::string expected;
  };
  // Sizes are cut down to the step, not rounded to the nearest: 0.03 * 0.25 = 0.0075 becomes 0,
  // where the nearest step would be 0.01. Likewise 0.375 * 0.5 = 0.1875 becomes 0.18, and 0.18 *
  // 40 gives the $7.20 in the message, not half of $15.
  const std::vector<Case> cases{
      {"a quarter rounds to 0", position("HYPE", 0.03, 1.2, 0), 0.25, 40, asset("HYPE"),
       "25% is smaller than the smallest HYPE order. Close more of it."},
      {"half of $15 is under $10", position("HYPE", 0.375, 15, 0), 0.5, 40, asset("HYPE"),
       "50% is about $7.20, and Hyperliquid's smallest order is $10. Close more of it."},
      {"no asset", position("xyz:TSLA", 1, 250, 0), 1, 250, std::nullopt,
       "TSLA isn't tradable on Hyperliquid right now."},
      {"no mark", position("HYPE", 1, 40, 0), 1, 0, asset("HYPE"),
       "Prices from Hyperliquid aren't updating. Check your connection and try again."},
      {"12.5 % shows as 13", position("HYPE", 0.07, 2.8, 0), 0.125, 40, asset("HYPE"),
       "13% is smaller than the smallest HYPE order. Close more of it."},
  };
  for (const auto& c : cases) {
    const auto result = A::planClose(c.live, c.fraction, c.mark, c.asset, "XYZ", "en_US");
    // Checked before std::get, which would throw on an accepted close and hide which case it was.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
    EXPECT_EQ(std::get<std::string>(result), c.expected) << c.name;
  }
  // A whole close of any worth goes on.
  EXPECT_EQ(plan(position("HYPE", 0.375, 15, 0), 1, 40).closeSize, 0.375);
  // A part P&L of exactly 0 is "+$0.00".
  EXPECT_EQ(plan(position("HYPE", 10, 400, 0), 0.5, 40).lines[3][1], "+$0.00");
}

TEST(PerpActions, LivePositionAndMark) {
  HL::Account account;
  // One closed position, one live one and one with an unreadable size. Only the middle one may be
  // found, although all three are in the list.
  account.positions = {position("BTC", 0, 0, 0), position("HYPE", 2, 80, 0), position("ETH", nan, 1, 0)};
  EXPECT_FALSE(A::livePosition(std::nullopt, "HYPE"));
  EXPECT_FALSE(A::livePosition(account, "BTC"));  // size 0 is closed
  EXPECT_FALSE(A::livePosition(account, "ETH"));  // a size that is not a number
  EXPECT_FALSE(A::livePosition(account, "SOL"));
  EXPECT_EQ(A::livePosition(account, "HYPE")->size, 2);
  const auto live = position("HYPE", -2, 80, 0);
  // The feed's price wins even though the position itself implies 40.
  EXPECT_EQ(A::closeMark(41, live), 41);
  EXPECT_EQ(A::closeMark(std::nullopt, live), 40);  // a stale feed: value over size
  EXPECT_FALSE(A::closeMark(0, live));              // a listed price of 0 is no price
  // The fallback must give a price above 0 too: a value of 0 over size 2 is no mark. On an
  // optional, EXPECT_FALSE tests for a missing value, not for a zero.
  EXPECT_FALSE(A::closeMark(std::nullopt, position("HYPE", 2, 0, 0)));
}

TEST(PerpActions, TriggerKindsAndCancelTexts) {
  struct Case {
    std::string type;
    bool trigger;
    std::optional<std::string> kind;
    std::string toast;
  };
  // The type is matched by the words it contains, whatever their case. "Trailing" has neither
  // known phrase but is a trigger order, so it gets the general name; "Limit" is not one and has
  // no kind.
  const std::vector<Case> cases{
      {"Take Profit Market", true, "Take profit", "Take profit cancelled"},
      {"take profit stop", true, "Take profit", "Take profit cancelled"},  // the take-profit test first
      {"Stop Market", true, "Stop loss", "Stop loss cancelled"},
      {"Trailing", true, "Trigger", "Trigger cancelled"},
      {"Limit", false, std::nullopt, "Order cancelled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(A::protectionKind(order(c.type, c.trigger)), c.kind) << c.type;
    EXPECT_EQ(A::cancelToast(order(c.type, c.trigger)), c.toast) << c.type;
  }
  EXPECT_EQ(A::cancelMissing("xyz:TSLA"), "Couldn't find TSLA on Hyperliquid. Try again.");
  EXPECT_EQ(A::percent(0.125), 13);
  // NaN needs its own answer, because converting it to an integer is undefined.
  EXPECT_EQ(A::percent(nan), 0);
}

TEST(PerpCards, StatsAndPlaceholders) {
  auto p = position("BTC", 0.5, 32000, 1234.5, 10);
  // Replaces the derived entry of 64,000, so that Entry and Mark show different prices. The mark
  // comes from value over size: 32000 / 0.5 = 64000.
  p.entry = 60000;
  p.liquidation = 55000;
  auto stats = C::perpStats(p, "Value", "en_US");
  ASSERT_EQ(stats.size(), 6u);
  const std::vector<std::vector<std::string>> expected{
      {"Size", "0.5 BTC", "text"}, {"Value", "$32,000.00", "text"},    {"Entry", "$60,000", "text"},
      {"Mark", "$64,000", "text"}, {"Liquidation", "$55,000", "text"}, {"Margin used", "$3,200.00", "text"}};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{stats[i].label, stats[i].value, stats[i].tone}), expected[i]);
  // The caller chooses the label of the second cell; its place in the list stays the same.
  EXPECT_EQ(C::perpStats(p, "Notional", "en_US")[1].label, "Notional");

  struct Case {
    std::string name;
    HL::Position p;
    // Index into the six stats in the order listed above: 3 is the mark, 4 the liquidation price,
    // 5 the margin.
    std::size_t cell;
    std::string value, tone;
  };
  auto noLiq = p;
  noLiq.liquidation.reset();
  // A liquidation price of 0 reads "None" like a missing one but keeps the normal tone, so the two
  // cases are not interchangeable.
  auto zeroLiq = p;
  zeroLiq.liquidation = 0;
  auto hostile = p;
  hostile.margin = nan;
  // Dividing -5 by the size of 0.5 would give a mark of -10; a dash is expected instead of a
  // negative price.
  hostile.value = -5;
  const std::vector<Case> cases{
      {"size 0: no mark", position("BTC", 0, 0, 0), 3, "\u2014", "faint"},
      {"value 0: no mark", position("BTC", 1, 0, 0), 3, "\u2014", "faint"},
      {"no liquidation", noLiq, 4, "None", "muted"},
      {"liquidation 0", zeroLiq, 4, "None", "text"},
      {"margin not a number", hostile, 5, "\u2014", "faint"},
      {"negative value: no mark", hostile, 3, "\u2014", "faint"},
  };
  for (const auto& c : cases) {
    const auto cell = C::perpStats(c.p, "Value", "en_US")[c.cell];
    EXPECT_EQ(cell.value, c.value) << c.name;
    EXPECT_EQ(cell.tone, c.tone) << c.name;
  }
}

TEST(PerpCards, CardHeader) {
  struct Case {
    std::string name;
    HL::Position p;
    std::vector<std::string> texts;  // side, tone, mode, pnl, tone, return, tone
  };
  // The return is the P&L over the margin: 750 / 3 = 250, and -87.1 / 250 = -34.84%.
  auto isolated = position("xyz:TSLA", -3, 750, -87.1, 3);
  isolated.cross = false;
  auto zeroMargin = position("BTC", 1, 100, 5, 10);
  // With nothing to divide by, the header shows "Unrealized" in the hint tone instead of a
  // percentage. The size 0 case ends the same way, since its margin is derived from a value of 0.
  zeroMargin.margin = 0;
  const std::vector<Case> cases{
      {"long in profit",
       position("BTC", 0.5, 1000, 12.5, 10),
       {"Long 10x", "green", "BTC, cross margin", "+$12.50", "green", "+12.5% of margin", "green"}},
      {"isolated short at a loss",
       isolated,
       {"Short 3x", "red", "TSLA, isolated margin", "\u2212$87.10", "red", "\u221234.84% of margin", "red"}},
      {"size 0 reads short",
       position("BTC", 0, 0, 0, 1),
       {"Short 1x", "red", "BTC, cross margin", "+$0.00", "green", "Unrealized", "hint"}},
      {"no margin",
       zeroMargin,
       {"Long 10x", "green", "BTC, cross margin", "+$5.00", "green", "Unrealized", "hint"}},
  };
  for (const auto& c : cases) {
    const auto h = C::header(c.p, "en_US");
    EXPECT_EQ((std::vector<std::string>{h.side, h.sideTone, h.mode, h.pnl, h.pnlTone, h.ret, h.retTone}),
              c.texts)
        << c.name;
  }
}

TEST(PerpCards, RowsAndCloseButtons) {
  const auto tp = order("Take Profit Market", true, 0.5);
  // The size is 0 because the order covers the whole position. The protection row leaves the size
  // empty and the order row says "whole position"; neither may print "0 BTC".
  const auto slWhole = order("Stop Market", true, 0, true);
  auto limit = order("Limit", false, 0.5);
  limit.isBuy = true;
  // Copied after isBuy is set, so the side must be turned back for the sell case.
  auto reduce = limit;
  reduce.isBuy = false;
  reduce.reduceOnly = true;
  EXPECT_EQ(C::protectionRow(tp, "en_US").kind, "Take profit");
  EXPECT_EQ(C::protectionRow(tp, "en_US").dotTone, "green");
  EXPECT_EQ(C::protectionRow(tp, "en_US").price, "$58,500");
  EXPECT_EQ(C::protectionRow(tp, "en_US").size, "0.5 BTC");
  EXPECT_EQ(C::protectionRow(slWhole, "en_US").dotTone, "red");
  EXPECT_EQ(C::protectionRow(slWhole, "en_US").size, "");
  EXPECT_EQ(C::protectionRow(limit, "en_US").kind, "Trigger");  // not a trigger order
  EXPECT_EQ(C::protectionRow(limit, "en_US").dotTone, "muted");

  struct Case {
    HL::OpenOrder o;
    std::string title, detail;
  };
  // Limit orders are titled by side and size and show their price of 60,000. Trigger orders are
  // titled by kind and show the trigger price of 58,500, with the size moved into the detail.
  const std::vector<Case> rows{
      {limit, "Buy 0.5 BTC", "Limit $60,000"},
      {reduce, "Sell 0.5 BTC", "Limit $60,000, reduce only"},
      {slWhole, "Stop loss BTC", "Triggers at $58,500, whole position"},
      {tp, "Take profit BTC", "Triggers at $58,500, 0.5 BTC"},
  };
  for (const auto& r : rows) {
    const auto row = C::orderRow(r.o, "en_US");
    EXPECT_EQ(row.title, r.title);
    EXPECT_EQ(row.detail, r.detail);
  }
  auto hostile = limit;
  // Broken figures become a dash while the words around them stay, so the row can still be read.
  hostile.size = nan;
  hostile.price = nan;
  EXPECT_EQ(C::orderRow(hostile, "en_US").title, "Buy \u2014 BTC");
  EXPECT_EQ(C::orderRow(hostile, "en_US").detail, "Limit \u2014");

  const auto buttons = C::closeButtons();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].text, "25%");
  EXPECT_EQ(buttons[0].kind, "plain");
  EXPECT_EQ(buttons[0].label, "Close 25 percent");
  EXPECT_EQ(buttons[1].label, "Close 50 percent");
  EXPECT_EQ(buttons[2].text, "100%");
  EXPECT_EQ(buttons[2].kind, "primary");
  EXPECT_EQ(buttons[2].label, "Close all of it");
  // The dex prefix must not change the key, so the same market gets the same logo with or without
  // it.
  EXPECT_EQ(C::logoKey("xyz:TSLA"), C::logoKey("TSLA"));
}

}  // namespace
}  // namespace brisel::app
