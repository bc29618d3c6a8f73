// The order ticket's rules by table: the order's price, the leverage range and its slider, the
// minimum-order notice, the high-leverage warning and the summary lines.

#include "app/trade/TicketRules.h"
#include "app/trade/TerminalMath.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace T = TicketRules;

TEST(TicketRules, OrderPrice) {
  struct Case {
    std::string type, limit;
    std::optional<double> mark, price;
  };
  const std::vector<Case> cases{
      {"Limit", "", 10, std::nullopt},
      {"Limit", "0", 10, std::nullopt},
      {"Limit", "abc", 10, std::nullopt},
      {"Limit", "12.5", 10, 12.5},
      {"Market", "12.5", std::nullopt, std::nullopt},
      {"Market", "", 0, std::nullopt},
      {"Market", "99", 3.21, 3.21},
      {"limit", "12.5", 3.21, 3.21},  // only "Limit" exactly
  };
  for (const auto& c : cases)
    EXPECT_EQ(T::orderPrice(c.type, c.limit, c.mark, "en_US"), c.price) << c.type << " " << c.limit;
}

// The ticket's order fills at the mark unless it is a limit that rests; until a limit is typed it
// reads as at the mark.
TEST(TicketRules, FillPrice) {
  struct Case {
    std::string type, side, limit;
    std::optional<double> mark, fill;
  };
  const std::vector<Case> cases{
      {"Market", "long", "", 24.3, 24.3},
      {"Market", "short", "", std::nullopt, std::nullopt},
      {"Limit", "long", "50", 24.3, 24.3},   // crosses: fills at the mark
      {"Limit", "long", "12", 24.3, 12},     // rests at its limit
      {"Limit", "short", "15", 24.3, 24.3},  // crosses
      {"Limit", "short", "30", 24.3, 30},    // rests
      {"Limit", "short", "30", std::nullopt, 30},
      {"Limit", "long", "", 24.3, 24.3},
      {"Limit", "long", "abc", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(T::fillPrice(c.type, c.side, c.limit, c.mark, "en_US"), c.fill)
        << c.type << " " << c.side << " " << c.limit;
  // The typed limit reads in the user's locale.
  EXPECT_EQ(T::fillPrice("Limit", "long", "12,5", 24.3, "de_DE"), 12.5);
}

// The ticket's liquidation estimate is that of what the order leaves open: $1,000 at 2x on HYPE at $20
// is 100 HYPE.
TEST(TicketRules, LiquidationOfWhatStaysOpen) {
  const auto position = [](double size) {
    wallet::Hyperliquid::Position p;
    p.coin = "HYPE";
    p.size = size;
    p.entry = 25;
    return std::optional(p);
  };
  struct Case {
    std::string name, side;
    std::optional<wallet::Hyperliquid::Position> open;
    std::optional<double> liquidation;
  };
  const std::vector<Case> cases{
      {"nothing open", "long", std::nullopt, TerminalMath::liqPrice(20, 2, 10, true)},
      {"against a larger short", "long", position(-150), TerminalMath::liqPrice(25, 2, 10, false)},
      {"against an equal short", "long", position(-100), std::nullopt},
      {"against a smaller short", "long", position(-40), TerminalMath::liqPrice(20, 2, 10, true)},
      {"beside a short, liquidated with it", "short", position(-40),
       TerminalMath::liqPrice((40 * 25 + 100 * 20) / 140.0, 2, 10, false)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(T::liquidation(c.side, 20, 1000, 2, 10, c.open), c.liquidation) << c.name;
}

TEST(TicketRules, RangesAndSliders) {
  EXPECT_EQ(T::leverageCap(std::nullopt), 10);
  EXPECT_EQ(T::leverageCap(1), 2);
  EXPECT_EQ(T::leverageCap(40), 40);
  EXPECT_FALSE(T::continuous(1, 25, 1));  // 24 steps
  EXPECT_TRUE(T::continuous(1, 26, 1));   // 25 steps
  EXPECT_TRUE(T::continuous(5, 5000, 1));
  EXPECT_FALSE(T::continuous(5, 10, 1));
  // A continuous slider still stores whole numbers within its range.
  EXPECT_EQ(TerminalMath::snap(13.49, 1, 1, 26), 13);
  EXPECT_EQ(TerminalMath::snap(13.5, 1, 1, 26), 14);
  EXPECT_EQ(TerminalMath::snap(0.2, 1, 1, 26), 1);
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class TicketRulesInLocale : public test::InLocale<::testing::Test> {};
INSTANTIATE_TEST_SUITE_P(Locales, TicketRulesInLocale, test::everyLocale(), test::ProcessLocale::testName);

TEST_P(TicketRulesInLocale, NoticeAndWarning) {
  EXPECT_EQ(T::minimumNotice(true, 5, 1, "en_US"),
            "Hyperliquid's smallest order is $10. With $5 of margin that needs 2x.");
  EXPECT_EQ(T::minimumNotice(true, 9, 1, "en_US"),
            "Hyperliquid's smallest order is $10. With $9 of margin that needs 2x.");
  // Half a dollar is written as 0 (ties to even); it needs 10x all the same.
  EXPECT_EQ(T::minimumNotice(true, 0.5, 3, "en_US"),
            "Hyperliquid's smallest order is $10. With $0 of margin that needs 10x.");
  EXPECT_EQ(T::minimumNotice(true, 5, 2, "en_US"), "");   // exactly 10
  EXPECT_EQ(T::minimumNotice(false, 5, 1, "en_US"), "");  // never without an account
  EXPECT_EQ(T::leverageWarning(10, 50), "");
  EXPECT_EQ(T::leverageWarning(11, 50), "A 8.1% move against you liquidates you. 5x or less is safer.");
  EXPECT_EQ(T::leverageWarning(11, std::nullopt),
            "A 4.1% move against you liquidates you. 5x or less is safer.");
  // 1.25 as a double lies just below: 1.2.
  EXPECT_EQ(T::leverageWarning(40, 40), "A 1.2% move against you liquidates you. 5x or less is safer.");
  EXPECT_EQ(T::leverageWarning(50, 10), "A 0.0% move against you liquidates you. 5x or less is safer.");
}

TEST(TicketRules, Summary) {
  EXPECT_EQ(T::sizeText(100, 5, "en_US"), "$500");
  EXPECT_EQ(T::sizeText(1250, 3, "en_US"), "$3,750");
  const auto tp = TerminalMath::move(110, 100, 100, 5), sl = TerminalMath::move(95, 100, 100, 5);
  EXPECT_EQ(T::moveText(tp, "+$", "en_US"), "+$50");
  EXPECT_EQ(T::moveText(sl, "\u2212$", "en_US"), "\u2212$25");
  EXPECT_EQ(T::moveText(std::nullopt, "\u2212$", "en_US"), "\u2014");
}

}  // namespace
}  // namespace brisel::app
