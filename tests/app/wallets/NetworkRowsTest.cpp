// The networks card's rows: every main network by value, empty ones in table order, the floor of
// the total, the 3-point bar, the dollar digits and the dash of an unreachable network.

#include "app/wallets/NetworkRows.h"

#include "platform/DecimalText.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::Chain;

Holding held(const Chain& chain, double amount, std::optional<double> price, std::string symbol = "ETH") {
  return Holding{"W1", chain, symbol, symbol, platform::fixedDecimal(amount, 6), amount, price, std::nullopt};
}

std::vector<std::string> order(const std::vector<NetworkRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.chain.id);
  return out;
}

TEST(NetworkRows, EveryMainNetworkByValue) {
  const auto empty = NetworkRow::rows({}, {});
  ASSERT_EQ(empty.size(), 9u);
  EXPECT_EQ(order(empty), (std::vector<std::string>{"ethereum", "base", "bnb", "monad", "arbitrum", "polygon",
                                                    "robinhood", "solana", "vesk"}));
  for (const auto& row : empty) {
    EXPECT_EQ(row.text, "$0");
    EXPECT_EQ(row.barWidth(200), 0);
  }

  const auto rows =
      NetworkRow::rows({held(Chain::solana(), 2.5, 100, "SOL"), held(Chain::polygon(), 7.5, 1, "POL"),
                        held(Chain::base(), 1, std::nullopt, "ZRO"), held(Chain::sepolia(), 5, 3000)},
                       {Chain::arbitrum()});
  ASSERT_EQ(rows.size(), 9u);  // testnets never appear
  EXPECT_EQ(order(rows), (std::vector<std::string>{"solana", "polygon", "ethereum", "base", "bnb", "monad",
                                                   "arbitrum", "robinhood", "vesk"}));
  EXPECT_EQ(rows[0].text, "$250");
  EXPECT_EQ(rows[1].text, "$7.50");
  EXPECT_EQ(rows[3].text, "$0");  // an unpriced holding adds nothing
  EXPECT_EQ(rows[6].text, "\u2014");
  EXPECT_DOUBLE_EQ(rows[0].barWidth(257.5), 250);
  EXPECT_DOUBLE_EQ(rows[1].barWidth(257.5), 7.5);

  // A tiny value still shows a 3-point bar and cents; exactly $10 shows none.
  const auto tiny = NetworkRow::rows({held(Chain::ethereum(), 1, 0.004), held(Chain::base(), 1, 10)}, {});
  EXPECT_EQ(tiny[0].text, "$10");
  EXPECT_EQ(tiny[1].text, "$0.00");
  EXPECT_DOUBLE_EQ(tiny[1].barWidth(100), 3);
  // The total's floor keeps an almost empty wallet's bars finite.
  const auto dust = NetworkRow::rows({held(Chain::base(), 1, 0.001)}, {});
  EXPECT_DOUBLE_EQ(dust[0].fraction, 0.1);
}

}  // namespace
}  // namespace brisel::app
