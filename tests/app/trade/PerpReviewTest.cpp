// The perp order review's rules: the balance, group margin and asset checks with their sentences,
// the size at the order's own leverage, the limit and worst prices, the protection checks, the
// review lines, warnings and checks, and the result record.

#include "app/kit/TradeFormat.h"
#include "app/trade/PerpReview.h"
#include "app/trade/TerminalMath.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::app {
namespace {

namespace HL = wallet::Hyperliquid;
using PerpReview::DexMargin;
using PerpReview::Plan;
using PerpReview::Ticket;

// The defaults make the arithmetic easy to follow: $100 at 5x is $500, which at the $25 used below
// is 20 HYPE. `mark` is empty, so a limit made from this ticket is priced at its own limit unless
// the test sets one.
Ticket ticket(std::string coin = "HYPE", double margin = 100, double lev = 5) {
  return Ticket{.coin = std::move(coin),
                .side = "long",
                .type = "Market",
                .lev = lev,
                .margin = margin,
                .tpText = "",
                .slText = "",
                .builderDexName = "XYZ",
                .locale = "en_US",
                .mark = std::nullopt};
}

// The two numbers that shape an order are the parameters: `szDecimals` sets the step a size is cut
// to, and `maxLeverage` caps the leverage and goes into the liquidation estimate.
HL::Asset asset(std::string coin = "HYPE", int szDecimals = 2, int maxLeverage = 10) {
  return HL::Asset{.coin = std::move(coin), .id = 7, .szDecimals = szDecimals, .maxLeverage = maxLeverage};
}

// Everything is free here. A test that needs money tied up in a position sets `accountValue` on
// its own.
HL::Account account(double withdrawable = 1000) {
  HL::Account a;
  a.accountValue = withdrawable;
  a.withdrawable = withdrawable;
  return a;
}

Plan planOf(const Ticket& t, double p, const HL::Account& a, const HL::Asset& as) {
  // `plan` returns either a plan or the sentence that refuses the order. An unexpected refusal is
  // recorded with its sentence and an empty plan is returned, so the test goes on and reports its
  // own mismatches as well.
  auto result = PerpReview::plan(t, p, a, as);
  if (auto* message = std::get_if<std::string>(&result)) ADD_FAILURE() << *message;
  return std::get_if<Plan>(&result) ? std::get<Plan>(result) : Plan{};
}

std::string failureOf(const Ticket& t, double p, const HL::Account& a, const std::optional<HL::Asset>& as) {
  // The asset is optional here, unlike in `planOf`, so that a missing one can be passed. A plan
  // comes back as "(passed)", which lets a table hold passing and failing rows in one column.
  auto result = PerpReview::plan(t, p, a, as);
  if (std::get_if<Plan>(&result)) return "(passed)";
  return std::get<std::string>(result);
}

TEST(PerpReview, LongAtFiveXOnHypeReadsAsTheExample) {
  // 100 × 5 ÷ 25 = 20 HYPE. A market order goes out as an immediate-or-cancel limit 5% beyond the
  // price, 25 × 1.05 = 26.25, which is the worst price shown.
  const Plan plan = planOf(ticket(), 25, account(), asset());
  EXPECT_EQ(plan.order.size, 20);
  EXPECT_TRUE(plan.order.isBuy);
  EXPECT_FALSE(plan.order.reduceOnly);
  EXPECT_EQ(plan.order.tif, HL::TimeInForce::ioc);
  EXPECT_DOUBLE_EQ(plan.order.price, 26.25);
  EXPECT_EQ(plan.leverage, 5);
  const std::vector<std::vector<std::string>> lines{
      {"Market", "HYPE perp on Hyperliquid"},
      {"Side", "Long"},
      {"Size", "20 HYPE, about $500"},
      {"Margin", "$100 at 5x"},
      {"Leverage", "Sets HYPE to 5x"},
      {"Worst price", "$26.25"},
      {"Liquidation, est.", "$" + tradePx(TerminalMath::liqPrice(25, 5, 10, true), "en_US")},
      {"Fees", "Hyperliquid's taker fee, about 0.045%"}};
  // Compares the whole list, so the order of the rows is fixed too. Tests further down read rows
  // by index and rely on it.
  EXPECT_EQ(plan.lines, lines);
  EXPECT_EQ(plan.warnings, std::vector<std::string>{"Leveraged trades can lose all their margin"});
  EXPECT_EQ(plan.checks, std::vector<std::string>{"Signed on this computer with your wallet's key"});
  EXPECT_EQ(plan.title, "Long HYPE");
  EXPECT_EQ(plan.success, "Long HYPE sent");
  EXPECT_EQ(plan.doneTitle, "Long HYPE 20 placed");
  EXPECT_EQ(plan.doneNote, "Your position updates below");

  // No operation or trader is passed, since only the copying of the plan into the approval is
  // looked at. `perform` is set even so, and must not be called here.
  const core::Approval approval = PerpReview::approval(plan, nullptr);
  EXPECT_EQ(approval.kind, "Hyperliquid order");
  EXPECT_EQ(approval.title, "Long HYPE");
  EXPECT_EQ(approval.lines, lines);
  EXPECT_EQ(approval.success, "Long HYPE sent");
  EXPECT_FALSE(approval.receipt);
  EXPECT_FALSE(approval.live);
  EXPECT_EQ(approval.warnings, plan.warnings);
  EXPECT_TRUE(approval.perform);
}

// Above the asset's maximum the order goes out at the capped leverage, and its size is worked out
// at that leverage too, so it needs exactly the margin the review shows.
TEST(PerpReview, SizeFollowsTheCappedLeverage) {
  // The typed 15x is above the asset's 10x, so every figure has to come from 10x.
  const Plan plan = planOf(ticket("HYPE", 100, 15), 25, account(), asset("HYPE", 2, 10));
  EXPECT_EQ(plan.leverage, 10);
  EXPECT_EQ(plan.order.size, 40);  // 100 × 10 ÷ 25, not 100 × 15 ÷ 25
  EXPECT_EQ(plan.lines[3], (std::vector<std::string>{"Margin", "$100 at 10x"}));
  EXPECT_EQ(plan.lines[4], (std::vector<std::string>{"Leverage", "Sets HYPE to 10x"}));
  EXPECT_EQ(plan.doneTitle, "Long HYPE 40 placed");
  EXPECT_EQ(PerpReview::orderLeverage(15, 10), 10);
  // Leverage is cut to a whole number and not rounded: 7.9 becomes 7, so the order never uses more
  // than was typed.
  EXPECT_EQ(PerpReview::orderLeverage(7.9, 10), 7);
}

TEST(PerpReview, OrderPriceAndItsLabel) {
  struct Case {
    std::string side, type;
    double price;
    std::string label, text;
    HL::TimeInForce tif;
  };
  // Market orders go 5% past the 2000 price: up to 2100 for a buy, down to 1900 for a sell. Limits
  // are sent as typed and may rest. The last row shows the defaults: a side other than "long"
  // sells, and a type other than "Limit", lower-case "market" included, is a market order.
  const Case cases[] = {
      {"long", "Market", 2100, "Worst price", "$2,100.0", HL::TimeInForce::ioc},
      {"short", "Market", 1900, "Worst price", "$1,900.0", HL::TimeInForce::ioc},
      {"long", "Limit", 2000, "Limit price", "$2,000.0", HL::TimeInForce::gtc},
      {"short", "Limit", 2000, "Limit price", "$2,000.0", HL::TimeInForce::gtc},
      {"flat", "market", 1900, "Worst price", "$1,900.0", HL::TimeInForce::ioc},  // not long, not Limit
  };
  for (const auto& c : cases) {
    Ticket t = ticket("ETH", 100, 3);
    t.side = c.side;
    t.type = c.type;
    const Plan plan = planOf(t, 2000, account(), asset("ETH", 4, 25));
    SCOPED_TRACE(c.side + " " + c.type);
    EXPECT_DOUBLE_EQ(plan.order.price, c.price);
    EXPECT_EQ(plan.order.tif, c.tif);
    EXPECT_EQ(plan.lines[5], (std::vector<std::string>{c.label, c.text}));
    // 100 × 3 ÷ 2000 = 0.15 in every row. The size follows the price itself and not the worst
    // price, so the side and the 5% don't change it.
    EXPECT_EQ(plan.order.size, 0.15);
  }
  Ticket limit = ticket("ETH", 100, 3);
  limit.type = "Limit";
  // This ticket has no mark, so the limit is taken to rest and the note says that it waits.
  EXPECT_EQ(planOf(limit, 2000, account(), asset("ETH", 4, 25)).doneNote,
            "It waits at $2,000.0 until it fills");
}

// A limit that crosses the mark is sized and valued at the mark, a resting one at its limit; a limit
// more than 10% from the mark is warned about with what it means for the side, and a typed limit that
// the exchange's price rule moves by more than a step of its fifth figure is said, with the price
// that is sent.
TEST(PerpReview, FarAndRoundedLimitsAreSaid) {
  const std::string leveraged = "Leveraged trades can lose all their margin";
  struct Case {
    std::string name, side;
    double limit;
    std::optional<double> mark;
    HL::Asset asset;
    double margin, lev;
    std::string size, limitText;
    std::vector<std::string> warnings;
  };
  // HYPE has two size decimals, which leaves 6 − 2 = 4 for its price, so 0.0001234567 is sent as
  // 0.0001; the size still uses the typed price, 1000 ÷ 0.0001234567. The BTC short crosses its
  // mark: 300 ÷ 100000 = 0.003. The ETH short at 1900 is 5% off and gets no warning. X has one
  // price decimal, so 1.234567 becomes 1.2. The last limit moves from 25.12345 to 25.123, too
  // little to mention.
  const Case cases[] = {
      {"a long far below the mark, its price cut to the tick",
       "long",
       0.0001234567,
       24.31,
       asset("HYPE", 2, 10),
       100,
       10,
       "8100005.91 HYPE, about $1,000",
       "$0.0001000",
       {leveraged, "The limit is 99% below the mark of $24.31: the order waits there and may never fill.",
        "Your limit of $0.0001235 is sent as $0.0001000, the nearest price HYPE takes."}},
      {"a short far below the mark fills near it",
       "short",
       30000,
       100000,
       asset("BTC", 5, 40),
       100,
       3,
       "0.003 BTC, about $300",
       "$30,000",
       {leveraged, "The limit is 70% below the mark of $100,000: it fills at once near the mark, not at the "
                   "limit."}},
      {"a long far above the mark fills near it",
       "long",
       2400,
       2000,
       asset("ETH", 4, 25),
       120,
       2,
       "0.12 ETH, about $240",
       "$2,400.0",
       {leveraged, "The limit is 20% above the mark of $2,000.0: it fills at once near the mark, not at the "
                   "limit."}},
      {"a short far above the mark waits",
       "short",
       3000,
       2000,
       asset("ETH", 4, 25),
       150,
       2,
       "0.1 ETH, about $300",
       "$3,000.0",
       {leveraged, "The limit is 50% above the mark of $2,000.0: the order waits there and may never fill."}},
      {"a short just below the mark is sized and valued at the mark",
       "short",
       1900,
       2000,
       asset("ETH", 4, 25),
       95,
       2,
       "0.095 ETH, about $190",
       "$1,900.0",
       {leveraged}},
      {"without a mark, at the limit", "short", 1000, std::nullopt, asset("ETH", 4, 25), 50, 2,
       "0.1 ETH, about $100", "$1,000.0", {leveraged}},
      {"a limit cut to one decimal",
       "long",
       1.234567,
       1.25,
       asset("X", 5, 10),
       100,
       1,
       "81.00005 X, about $100",
       "$1.20",
       {leveraged, "Your limit of $1.2346 is sent as $1.20, the nearest price X takes."}},
      {"a limit moved within its fifth figure is not said", "long", 25.12345, 25, asset("HYPE", 2, 10), 100,
       1, "4 HYPE, about $100", "$25.123", {leveraged}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ticket t = ticket(c.asset.coin, c.margin, c.lev);
    t.side = c.side;
    t.type = "Limit";
    // Decides for each row whether the limit crosses. Without a mark there is nothing to cross or
    // to be far from, so the order is sized at its limit and no distance is warned about.
    t.mark = c.mark;
    const Plan plan = planOf(t, c.limit, account(1e9), c.asset);
    EXPECT_EQ(plan.lines[2], (std::vector<std::string>{"Size", c.size}));
    // Also checks the label: a limit order shows "Limit price" where a market order shows "Worst
    // price".
    const auto limitLine = std::find_if(plan.lines.begin(), plan.lines.end(),
                                        [](const auto& line) { return line[0] == "Limit price"; });
    ASSERT_NE(limitLine, plan.lines.end());
    EXPECT_EQ((*limitLine)[1], c.limitText);
    // The whole list is compared, so a warning too many fails as well as a missing one. The
    // leverage warning comes first, then the distance, then the rounding.
    EXPECT_EQ(plan.warnings, c.warnings);
  }

  // A market order is valued at its price; a limit that rounds to nothing is refused with a sentence.
  Ticket market = ticket();
  // A mark that differs from the price passed in: 500 ÷ 25 = 20 HYPE, where sizing at the mark
  // would give 16.66. The mark matters for limits only.
  market.mark = 30;
  EXPECT_EQ(planOf(market, 25, account(), asset()).lines[2], (std::vector<std::string>{"Size", "20 HYPE, about $500"}));
  Ticket tiny = ticket();
  // HYPE's price takes four decimals, so 0.00004 rounds to 0. An order at 0 can't be sent, so it
  // is refused before a plan is made.
  tiny.type = "Limit";
  tiny.mark = 24.31;
  EXPECT_EQ(failureOf(tiny, 0.00004, account(1e9), asset()), "That limit price is below the smallest price HYPE takes.");
}

// A limit that crosses the mark fills at once at the mark, so it is sized and valued there and its
// stop, take profit and liquidation are checked there; a resting limit is all of that at its limit.
// HYPE at $24.30 on a 10x market, $250 of margin at 3x.
TEST(PerpReview, LimitsAreCheckedWhereTheyFill) {
  const double mark = 24.3;
  // Only the price varies; 3x and the 10x maximum are fixed for the table. The expected text is
  // built with the app's formula, so a row checks where the order is taken to fill.
  const auto liq = [](double at, bool isLong) { return tradePx(TerminalMath::liqPrice(at, 3, 10, isLong), "en_US"); };
  struct Case {
    std::string name, side;
    double limit;
    std::string tp, sl;
    std::string failure;  // empty: it passes, with these rows
    std::string size, liquidation, doneNote;
  };
  const std::string fills = "Your position updates below";
  // The notional is 250 × 3 = $750: at the $24.30 mark that is 30.86 HYPE after the cut, at a
  // limit of 12 it is 62.5 and at 30 it is 25. A limit exactly at the mark counts as crossing. The
  // take profit rows show both sides of the rule: 25 is refused for a short that fills at 24.30,
  // while 27 passes for one that rests at 30.
  const Case cases[] = {
      // A stop above the mark would trigger as soon as the order filled, though it sits below the
      // limit (whose liquidation would read $35.09).
      {"long above the mark, stop above the mark", "long", 50, "", "36",
       "The stop loss has to be below the price for a long.", "", "", ""},
      {"long above the mark, take profit below the limit", "long", 50, "40", "20", "", "30.86 HYPE, about $750",
       liq(mark, true), fills},
      {"long above the mark, stop past the mark's liquidation", "long", 50, "", "16",
       "The stop loss at $16.00 is past the estimated liquidation price, $" + liq(mark, true) +
           ". Move it closer or lower the leverage.", "", "", ""},
      {"long at the mark", "long", 24.3, "", "20", "", "30.86 HYPE, about $750", liq(mark, true), fills},
      // The mirror: a stop above the mark but under the mark's liquidation is sound.
      {"short below the mark, sensible stop", "short", 15, "20", "26", "", "30.86 HYPE, about $750",
       liq(mark, false), fills},
      {"short below the mark, stop below the mark", "short", 15, "", "24",
       "The stop loss has to be above the price for a short.", "", "", ""},
      {"short below the mark, take profit above the mark", "short", 15, "25", "",
       "The take profit has to be below the price for a short.", "", "", ""},
      // Resting limits fill at their limit.
      {"long resting below the mark", "long", 12, "20", "10", "", "62.5 HYPE, about $750", liq(12, true),
       "It waits at $" + tradePx(12, "en_US") + " until it fills"},
      {"long resting, stop under the mark but above the limit", "long", 12, "", "13",
       "The stop loss has to be below the price for a long.", "", "", ""},
      {"short resting above the mark", "short", 30, "25", "35", "", "25 HYPE, about $750", liq(30, false),
       "It waits at $" + tradePx(30, "en_US") + " until it fills"},
      {"short resting, take profit above the mark", "short", 30, "27", "",
       "", "25 HYPE, about $750", liq(30, false), "It waits at $" + tradePx(30, "en_US") + " until it fills"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ticket t = ticket("HYPE", 250, 3);
    t.side = c.side;
    t.type = "Limit";
    t.mark = mark;
    t.tpText = c.tp;
    t.slText = c.sl;
    // A row with a failure has no plan to look at, so its size, liquidation and note stay empty.
    if (!c.failure.empty()) {
      EXPECT_EQ(failureOf(t, c.limit, account(), asset()), c.failure);
      continue;
    }
    const Plan plan = planOf(t, c.limit, account(), asset());
    ASSERT_GE(plan.lines.size(), 4u);
    EXPECT_EQ(plan.lines[2], (std::vector<std::string>{"Size", c.size}));
    EXPECT_EQ(plan.lines[3], (std::vector<std::string>{"Margin", "$250 at 3x"}));
    const auto row = std::find_if(plan.lines.begin(), plan.lines.end(),
                                  [](const auto& line) { return line[0] == "Liquidation, est."; });
    ASSERT_NE(row, plan.lines.end());
    EXPECT_EQ((*row)[1], "$" + c.liquidation);
    // A crossing limit is expected to fill at once and points to the position; a resting one says
    // at what price it waits.
    EXPECT_EQ(plan.doneNote, c.doneNote);
    // Crossing changes the figures shown, not the order: it keeps good-till-cancelled and its
    // typed price, so a long at 50 is still sent at 50.
    EXPECT_EQ(plan.order.tif, HL::TimeInForce::gtc);  // the limit itself goes out as typed
    EXPECT_EQ(plan.order.price, c.limit);
  }
}

// The account holds one position per market, so an order against it closes that first: the review
// says how much, and its liquidation is that of what stays open (none once nothing does).
TEST(PerpReview, OrdersAgainstTheOpenPositionSayWhatTheyClose) {
  struct Case {
    std::string name;
    double held;  // signed
    std::string side;
    std::optional<std::string> position;
    // Empty when the order leaves nothing open; the row must then be missing and not merely blank.
    std::optional<double> liquidation;
  };
  // $749.54 of margin at 2x on HYPE at $24.30 is 61.69 HYPE.
  const double q = TerminalMath::liqPrice(24.3, 2, 10, false);
  // Against 100 the long keeps 38.31 HYPE, so its own entry of 20 still counts. Against 61.66 the
  // order closes it and 0.03 is left as a short at the new price, 24.3. Against −0.69 it leaves
  // 61.69 − 0.69 = 61 long. Beside a short of 5 the sizes add up to 66.69 and the entry is the
  // average weighted by size.
  const Case cases[] = {
      {"short against a larger long", 100, "short", "Closes 61.69 HYPE of your 100 HYPE long",
       TerminalMath::liqPrice(20, 2, 10, true)},
      {"short against an equal long", 61.69, "short", "Closes your 61.69 HYPE long", std::nullopt},
      {"short against a smaller long", 61.66, "short", "Closes your long and opens a 0.03 HYPE short", q},
      {"long against a smaller short", -0.69, "long", "Closes your short and opens a 61 HYPE long",
       TerminalMath::liqPrice(24.3, 2, 10, true)},
      {"short beside a short", -5, "short", "Adds 61.69 HYPE to your 5 HYPE short, 66.69 HYPE in all",
       TerminalMath::liqPrice((5 * 20 + 61.69 * 24.3) / 66.69, 2, 10, false)},
      {"no position", 0, "short", std::nullopt, q},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HL::Account a = account(1e6);
    // A held size of 0 stands for having no position at all, so none is added and no position row
    // may appear.
    if (c.held != 0) {
      HL::Position open;
      open.coin = "HYPE";
      open.size = c.held;
      open.entry = 20;
      // Different from the ticket's 2x on purpose: the expected liquidations use 2x, the leverage
      // the order sets for the whole position.
      open.leverage = 1;
      a.positions.push_back(open);
    }
    Ticket t = ticket("HYPE", 749.54, 2);
    t.side = c.side;
    const Plan plan = planOf(t, 24.3, a, asset());
    ASSERT_GE(plan.lines.size(), 3u);
    // The position changes only what the review says. The order sent is the full 61.69 in every
    // row, never reduced to what it closes.
    EXPECT_EQ(plan.order.size, 61.69);
    EXPECT_EQ(plan.title, c.side == "long" ? "Long HYPE" : "Short HYPE");
    // Returns nothing when no row has the label, so a missing row compares equal to an empty
    // expectation.
    const auto find = [&](const std::string& label) -> std::optional<std::string> {
      for (const auto& line : plan.lines)
        if (line[0] == label) return line[1];
      return std::nullopt;
    };
    EXPECT_EQ(find("Position"), c.position);
    if (c.position) {
      EXPECT_EQ(plan.lines[2][0], "Position");  // right after the side
    }
    EXPECT_EQ(find("Liquidation, est."),
              c.liquidation ? std::optional("$" + tradePx(*c.liquidation, "en_US")) : std::nullopt);
  }

  // A stop for the order's own side is checked against what it opens; closing a long has none.
  HL::Account a = account(1e6);
  HL::Position open;
  open.coin = "HYPE";
  open.size = 61.66;
  open.entry = 20;
  open.leverage = 1;
  a.positions.push_back(open);
  Ticket flip = ticket("HYPE", 749.54, 2);
  flip.side = "short";
  // Above the price, as a short's stop must be, but beyond the short's liquidation. The order
  // closes the 61.66 long and opens 0.03 short, so there is a short for the stop to protect and
  // the check applies.
  flip.slText = "60";
  EXPECT_EQ(failureOf(flip, 24.3, a, asset()),
            "The stop loss at $60.00 is past the estimated liquidation price, $" + tradePx(q, "en_US") +
                ". Move it closer or lower the leverage.");
  // Against 100 the same order only reduces the long and opens no short. There is nothing for a
  // short's stop to be measured against, so the same ticket passes.
  a.positions[0].size = 100;
  EXPECT_EQ(failureOf(flip, 24.3, a, asset()), "(passed)");
}

// An order that adds to the open position is reviewed and checked against the liquidation of all of
// it, at the entry the two make together: a stop between the order's own liquidation and the whole
// position's is refused. HYPE at $25, $100 at 5x (20 HYPE), beside 20 HYPE entered at $27 (a long) or
// at $23 (a short).
TEST(PerpReview, AnAddIsCheckedAgainstTheWholePosition) {
  // The two halves are equal in size, so the joint entry is the middle: (25 + 27) ÷ 2 = 26 for the
  // long and (25 + 23) ÷ 2 = 24 for the short. Both move the liquidation closer to the price than
  // the order alone would have it.
  const double longAlone = TerminalMath::liqPrice(25, 5, 10, true),
               longWhole = TerminalMath::liqPrice(26, 5, 10, true);
  const double shortAlone = TerminalMath::liqPrice(25, 5, 10, false);
  const double shortWhole = TerminalMath::liqPrice(24, 5, 10, false);
  const auto past = [](double stop, double q) {
    return "The stop loss at $" + tradePx(stop, "en_US") + " is past the estimated liquidation price, $" +
           tradePx(q, "en_US") + ". Move it closer or lower the leverage.";
  };
  struct Case {
    std::string name, side;
    double held, entry, stop;
    std::string expected;  // the failure, or "(passed)"
  };
  const Case cases[] = {
      {"a long's stop between the two", "long", 20, 27, 21.7, past(21.7, longWhole)},
      {"a long's stop above the whole position's", "long", 20, 27, 22.5, "(passed)"},
      {"a short's stop between the two", "short", -20, 23, 28.5, past(28.5, shortWhole)},
      {"a short's stop below the whole position's", "short", -20, 23, 27.3, "(passed)"},
  };
  // These hold the table's stops to their meaning: 21.7 must lie between the two long liquidations
  // and 28.5 between the two short ones. If the formula changes, the test stops here instead of
  // passing with stops that no longer tell the two apart.
  ASSERT_LT(longAlone, 21.7);
  ASSERT_GT(longWhole, 21.7);
  ASSERT_LT(longWhole, 22.5);
  ASSERT_GT(shortAlone, 28.5);
  ASSERT_LT(shortWhole, 28.5);
  ASSERT_GT(shortWhole, 27.3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HL::Account a = account(1e6);
    HL::Position open;
    open.coin = "HYPE";
    open.size = c.held;
    open.entry = c.entry;
    open.leverage = 5;
    a.positions.push_back(open);
    Ticket t = ticket();
    t.side = c.side;
    // The ticket holds text as it is typed, so the number is written out with two decimals for the
    // same locale it is read back in.
    t.slText = tradeGrouped(c.stop, 2, "en_US");
    EXPECT_EQ(failureOf(t, 25, a, asset()), c.expected);
    // The stop is taken off so the refused rows give a plan as well, and the position row and the
    // liquidation can be checked for all four.
    t.slText.clear();
    const Plan plan = planOf(t, 25, a, asset());
    EXPECT_EQ(plan.lines[2], (std::vector<std::string>{
                                 "Position", "Adds 20 HYPE to your 20 HYPE " + c.side + ", 40 HYPE in all"}));
    const double whole = c.side == "long" ? longWhole : shortWhole;
    // Compared as a number, without the rounding that the text of the review line goes through.
    EXPECT_EQ(plan.liquidation, whole);
  }
}

TEST(PerpReview, SizeRoundsDownToTheAssetsDecimals) {
  // 100 × 3 ÷ 40000 = 0.0075, which five decimals hold exactly. With two decimals the same size is
  // cut to 0, and a size of 0 is refused instead of being raised to the smallest step, which would
  // need more margin than the ticket has.
  EXPECT_EQ(planOf(ticket("BTC", 100, 3), 40000, account(), asset("BTC", 5, 40)).order.size, 0.0075);
  EXPECT_EQ(failureOf(ticket("BTC", 100, 3), 40000, account(), asset("BTC", 2, 40)),
            "That size is too small for BTC.");
}

TEST(PerpReview, ProtectionsAgainstThePriceAndTheLiquidation) {
  // Both at the $25 price and 5x of the default ticket. They appear in the refusals, so the
  // sentence must quote the same estimate as the review.
  const double qLong = TerminalMath::liqPrice(25, 5, 10, true);
  const double qShort = TerminalMath::liqPrice(25, 5, 10, false);
  struct Case {
    std::string side, tp, sl, expected;
  };
  const std::string below = "The stop loss has to be below the price for a long.";
  const std::string above = "The stop loss has to be above the price for a short.";
  // A protection equal to the price is refused like one on the wrong side. A stop that is on the
  // right side can still be too far: at 21.05 the long would be liquidated before the stop is
  // reached. The side is checked first, so a stop on the wrong side gets that sentence and not the
  // one about liquidation.
  const Case cases[] = {
      {"long", "", "25", below},
      {"long", "", "26", below},
      {"short", "", "25", above},
      {"short", "", "24", above},
      {"long", "", "21.05",
       "The stop loss at $21.05 is past the estimated liquidation price, $" + tradePx(qLong, "en_US") +
           ". Move it closer or lower the leverage."},
      {"long", "", "1",
       "The stop loss at $1.00 is past the estimated liquidation price, $" + tradePx(qLong, "en_US") +
           ". Move it closer or lower the leverage."},
      {"short", "", "40",
       "The stop loss at $40.00 is past the estimated liquidation price, $" + tradePx(qShort, "en_US") +
           ". Move it closer or lower the leverage."},
      {"long", "25", "", "The take profit has to be above the price for a long."},
      {"short", "25", "", "The take profit has to be below the price for a short."},
      {"short", "30", "", "The take profit has to be below the price for a short."},
      {"long", "30", "24", "(passed)"},
      {"short", "20", "26", "(passed)"},
      {"long", "abc", "0", "(passed)"},  // unreadable and zero prices count as none
  };
  for (const auto& c : cases) {
    Ticket t = ticket();
    t.side = c.side;
    t.tpText = c.tp;
    t.slText = c.sl;
    SCOPED_TRACE(c.side + " tp " + c.tp + " sl " + c.sl);
    EXPECT_EQ(failureOf(t, 25, account(), asset()), c.expected);
  }
  Ticket both = ticket();
  both.tpText = "30";
  both.slText = "24";
  const Plan plan = planOf(both, 25, account(), asset());
  // The parsed prices also have to reach the order, not just the review lines.
  EXPECT_EQ(plan.order.takeProfit, 30);
  EXPECT_EQ(plan.order.stopLoss, 24);
  // The protections come in at index 7, where a review without them has its fee row.
  EXPECT_EQ(plan.lines[7], (std::vector<std::string>{"Take profit", "$30.00"}));
  EXPECT_EQ(plan.lines[8], (std::vector<std::string>{"Stop loss", "$24.00"}));
  Ticket none = ticket();
  none.tpText = "abc";
  // Text that can't be read leaves the order without a take profit; it isn't sent as 0.
  EXPECT_FALSE(planOf(none, 25, account(), asset()).order.takeProfit);
}

TEST(PerpReview, LeverageLineAndWarningsFollowTheOpenPosition) {
  struct Case {
    std::optional<HL::Position> position;
    bool onlyIsolated;
    bool leverageLine;
    std::size_t warnings;
  };
  // The starting point matches the ticket's 5x and cross margin, so an order beside it has nothing
  // to change. The copies below each differ from it in a single field.
  HL::Position same;
  same.coin = "HYPE";
  same.size = 3;
  same.leverage = 5;
  same.cross = true;
  HL::Position other = same;
  other.leverage = 3;
  HL::Position isolated = same;
  isolated.cross = false;
  HL::Position elsewhere = same;
  elsewhere.coin = "xyz:HYPE";
  // The leverage line appears when the leverage or the margin mode would change. An isolated
  // position differs from the cross mode an ordinary asset uses, but matches an asset that is
  // isolated only, where a cross position is the odd one. With no position the line appears
  // without a warning. `xyz:HYPE` is another market, so it counts as no position here.
  const Case cases[] = {
      {same, false, false, 1},     {other, false, true, 2},    {std::nullopt, false, true, 1},
      {isolated, false, true, 2},  {isolated, true, false, 1}, {same, true, true, 2},
      {elsewhere, false, true, 1},
  };
  for (const auto& c : cases) {
    HL::Account a = account();
    if (c.position) a.positions.push_back(*c.position);
    HL::Asset as = asset();
    as.onlyIsolated = c.onlyIsolated;
    const Plan plan = planOf(ticket(), 25, a, as);
    SCOPED_TRACE(testing::Message() << (c.position ? c.position->coin : "none") << " lev "
                                    << (c.position ? c.position->leverage : 0) << " isolated-only "
                                    << c.onlyIsolated);
    EXPECT_EQ(plan.leverageChanges, c.leverageLine);
    const auto margin = std::find_if(plan.lines.begin(), plan.lines.end(),
                                     [](const auto& line) { return line[0] == "Margin"; });
    ASSERT_NE(margin, plan.lines.end());
    // When the leverage stays as it is, its row is left out and the price row moves up to follow
    // the margin.
    EXPECT_EQ((*(margin + 1))[0], c.leverageLine ? "Leverage" : "Worst price");
    EXPECT_EQ(plan.warnings.size(), c.warnings);
    if (c.warnings == 2) {
      EXPECT_EQ(plan.warnings[1], "This also changes the leverage of your open HYPE position.");
    }
    // The position is matched by its full coin name, prefix included, so the one on `xyz:HYPE`
    // isn't taken for HYPE.
    EXPECT_EQ(plan.current.has_value(), c.position && c.position->coin == "HYPE");
  }
}

TEST(PerpReview, BalanceChecks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string m2 = "Couldn't read your Hyperliquid balance. Try again.";
  HL::Account rich = account(1000);
  HL::Account poor = account(20);
  poor.accountValue = 120;
  HL::Account broken = account(nan);
  HL::Account negative = account(-5);
  // The free amount is fine and only the account value is infinite. One unusable number is enough
  // for the whole account to count as unread.
  HL::Account badValue = account(500);
  badValue.accountValue = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<HL::Account> account;
    double margin;
    std::optional<std::string> expected;
  };
  // A missing account, NaN, a negative amount and infinity end in the same sentence: they are read
  // failures, and telling the user to deposit would be wrong. The poor account is worth $120 but
  // is judged by its $20 free. A margin equal to the free balance passes, as the rows with 20 and
  // 1000 show.
  const Case cases[] = {
      {std::nullopt, 50, m2},
      {broken, 50, m2},
      {negative, 50, m2},
      {badValue, 50, m2},
      {poor, 50, "You have $20.00 on Hyperliquid; this order needs $50 of margin. Deposit USDC first."},
      {poor, 20, std::nullopt},
      {rich, 1000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    // `checkAccount` returns the sentence when it refuses and nothing when the order may go on. It
    // runs on its own here, without a price or an asset.
    EXPECT_EQ(PerpReview::checkAccount(ticket("HYPE", c.margin), c.account), c.expected);
  }
}

TEST(PerpReview, GroupMarginChecks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string coin;
    DexMargin margin;
    std::optional<std::string> expected;
  };
  // The ticket needs its default $100, so exactly $100 free passes. A unified account passes for
  // either kind of market without an amount being compared. An unavailable balance names the venue
  // it belongs to. NaN and −1 count as unread and not as too little, so they don't ask for a
  // deposit.
  const Case cases[] = {
      {"HYPE", DexMargin::freeAmount(40.5),
       "You have $40.50 free on Hyperliquid's main markets; this order needs $100 of margin. Deposit USDC "
       "first."},
      {"xyz:TSLA", DexMargin::freeAmount(12),
       "XYZ markets have their own balance on Hyperliquid: $12.00 there, and this order needs $100 of "
       "margin. "
       "Moving USDC to XYZ from Brisel is coming soon."},
      {"HYPE", DexMargin::freeAmount(100), std::nullopt},
      {"xyz:TSLA", DexMargin::unified(), std::nullopt},
      {"HYPE", DexMargin::unified(), std::nullopt},
      {"HYPE", DexMargin::unavailable(), "Couldn't read your Hyperliquid balance. Try again."},
      {"xyz:TSLA", DexMargin::unavailable(), "Couldn't read your XYZ balance. Try again."},
      {"HYPE", DexMargin::freeAmount(nan), "Couldn't read your Hyperliquid balance. Try again."},
      {"HYPE", DexMargin::freeAmount(-1), "Couldn't read your Hyperliquid balance. Try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coin);
    EXPECT_EQ(PerpReview::checkDex(ticket(c.coin), c.margin), c.expected);
  }
  // The part before the colon names the dex. A coin without one is on the main markets and gives
  // nothing, not an empty name.
  EXPECT_EQ(PerpReview::dex("xyz:TSLA"), std::optional<std::string>("xyz"));
  EXPECT_EQ(PerpReview::dex("HYPE"), std::nullopt);
}

TEST(PerpReview, AssetsThatCannotBeTraded) {
  // Each of these three has one unusable field and is otherwise valid, so each check is tested by
  // itself. A maximum leverage of 0 would leave no leverage to trade at, and a negative number of
  // decimals or id can't be used in an order.
  HL::Asset noLeverage = asset();
  noLeverage.maxLeverage = 0;
  HL::Asset badDecimals = asset();
  badDecimals.szDecimals = -1;
  HL::Asset badID = asset();
  badID.id = -3;
  const std::string m7 = "HYPE isn't tradable on Hyperliquid right now.";
  EXPECT_EQ(failureOf(ticket(), 25, account(), std::nullopt), m7);
  EXPECT_EQ(failureOf(ticket(), 25, account(), noLeverage), m7);
  EXPECT_EQ(failureOf(ticket(), 25, account(), badDecimals), m7);
  EXPECT_EQ(failureOf(ticket(), 25, account(), badID), m7);
  // The sentence uses the name without its dex prefix, also when there is no asset to take a name
  // from.
  EXPECT_EQ(failureOf(ticket("xyz:TSLA"), 25, account(), std::nullopt),
            "TSLA isn't tradable on Hyperliquid right now.");
}

TEST(PerpReview, BuilderDexMarketReadsItsVenue) {
  // 100 × 2 ÷ 250 = 0.8 TSLA. The coin keeps its prefix in the ticket, while the review shows the
  // plain name and the ticket's name for the dex.
  const Plan plan = planOf(ticket("xyz:TSLA", 100, 2), 250, account(), asset("xyz:TSLA", 3, 10));
  EXPECT_EQ(plan.lines[0], (std::vector<std::string>{"Market", "TSLA perp on XYZ"}));
  EXPECT_EQ(plan.lines[2], (std::vector<std::string>{"Size", "0.8 TSLA, about $200"}));
  EXPECT_EQ(plan.title, "Long TSLA");
}

// Every price and size the review rounds is one the published SDK leaves as it is.
TEST(PerpReview, RoundedPricesAndSizesAreTheExchangesOwn) {
  // The prices run from far below a dollar to six figures, some with more than five significant
  // figures, so that both the limit on figures and the limit on decimals come into play.
  const double prices[] = {0.000123456, 0.0421337, 1.23456, 25,      99.999,
                           2000,        3456.789,  40000,   64123.5, 123456.7};
  const double margins[] = {13, 100, 777.7};
  const int decimals[] = {0, 1, 2, 3, 4, 5};
  // All cases are collected first and sent to the Node script in a single run, since starting a
  // process for each of several hundred would be slow.
  nlohmann::json input = nlohmann::json::array();
  std::vector<Plan> plans;
  for (double p : prices)
    for (double margin : margins)
      for (int d : decimals)
        for (const char* side : {"long", "short"})
          for (const char* type : {"Market", "Limit"}) {
            Ticket t = ticket("HYPE", margin, 7);
            t.side = side;
            t.type = type;
            auto result = PerpReview::plan(t, p, account(1e9), asset("HYPE", d, 20));
            if (!std::get_if<Plan>(&result)) continue;  // too small a size for these decimals
            plans.push_back(std::get<Plan>(result));
            input.push_back({{"price", HL::wire(plans.back().order.price)},
                             {"size", HL::wire(plans.back().order.size)},
                             {"szDecimals", d}});
          }
  // There are 10 × 3 × 6 × 2 × 2 = 720 combinations, and those whose size is cut to 0 are skipped.
  // This makes sure that enough are left, so the comparison can't pass because almost everything
  // was refused.
  ASSERT_GT(plans.size(), 300u);
  const nlohmann::json peer = test::runNodePeer("hyperliquid-format.mjs", input);
  // The answers are matched to the inputs by index, so a missing one would shift every comparison
  // after it.
  ASSERT_EQ(peer.size(), input.size());
  for (std::size_t i = 0; i < peer.size(); ++i) {
    SCOPED_TRACE(input[i].dump());
    // Compared as strings, the form in which they are sent, so a differing digit or a trailing
    // zero shows up. If the script answers with an error, its text takes the value's place and
    // appears in the failure message.
    EXPECT_EQ(peer[i].value("price", peer[i].value("error", "")), input[i]["price"]);
    EXPECT_EQ(peer[i].value("size", peer[i].value("error", "")), input[i]["size"]);
  }
}

}  // namespace
}  // namespace brisel::app
