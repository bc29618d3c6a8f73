// The networks card's rows: every main network by value, empty ones in table order, the floor of
// the total, the 3-point bar, the dollar digits and the dash of a value that is not known.

#include "app/wallets/NetworkRows.h"

#include "platform/DecimalText.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  EXPECT_EQ(rows[3].text, "\u2014");  // an unpriced holding adds nothing, and leaves the value unknown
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

TEST(NetworkRows, AValueNotKnownIsADash) {
  // A wallet imported a moment ago holds 998 ETH that no read has seen yet: no network says $0.
  struct Case {
    const char* name;
    std::vector<Holding> holdings;
    std::vector<Chain> unreachable;
    std::vector<std::string> known;  // networks read for the wallet
    std::string ethereum, base;      // the two rows' texts
  };
  const Case cases[] = {
      {"never read", {}, {}, {}, "\u2014", "\u2014"},
      {"read on Ethereum only",
       {held(Chain::ethereum(), 998, 3000)},
       {},
       {"ethereum"},
       "$2,994,000",
       "\u2014"},
      {"read on both", {held(Chain::ethereum(), 998, 3000)}, {}, {"ethereum", "base"}, "$2,994,000", "$0"},
      {"Base unreachable after a read", {}, {Chain::base()}, {"ethereum", "base"}, "$0", "\u2014"},
      {"no price yet",
       {held(Chain::ethereum(), 998, std::nullopt)},
       {},
       {"ethereum", "base"},
       "\u2014",
       "$0"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto rows = NetworkRow::rows(row.holdings, row.unreachable, [&](const Chain& chain) {
      return std::find(row.known.begin(), row.known.end(), chain.id) != row.known.end();
    });
    const auto text = [&](const std::string& id) {
      return std::find_if(rows.begin(), rows.end(), [&](const NetworkRow& r) { return r.chain.id == id; })
          ->text;
    };
    EXPECT_EQ(text("ethereum"), row.ethereum);
    EXPECT_EQ(text("base"), row.base);
  }
}

}  // namespace
}  // namespace brisel::app
