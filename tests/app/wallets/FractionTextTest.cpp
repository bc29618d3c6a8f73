// The share a fraction chip fills in: the cases that show the rule (the balance read in the token's
// decimals, the floor, the cut at eight digits, the share's steps and bounds, the fallback), then the
// rule against BigInt arithmetic under Node for random balances up to 2^128 - 1 at every share step.

#include "app/wallets/SendRules.h"
#include "platform/Random.h"
#include "support/NodePeer.h"
#include "wallet/Units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::UInt128;

Holding holding(const Chain& chain, const std::string& symbol, UInt128 units, int decimals) {
  return Holding::of("wallet", chain, symbol, symbol, units, decimals);
}

TEST(FractionText, TheRule) {
  const auto usdc = [](UInt128 units) { return holding(Chain::base(), "USDC", units, 6); };
  const auto eth = [](UInt128 units) { return holding(Chain::ethereum(), "ETH", units, 18); };
  struct Case {
    const char* name;
    std::optional<Holding> held;
    double share;
    std::string text;
  };
  const std::vector<Case> cases{
      {"no holding", std::nullopt, 0.5, "0"},
      {"nothing held", usdc(0), 0.5, "0"},
      {"half of 2.5", usdc(2'500'000), 0.5, "1.25"},
      {"half of 1", eth(1'000'000'000'000'000'000ULL), 0.5, "0.5"},
      {"a quarter of 1 wei", eth(1), 0.25, "0"},
      {"nine fraction digits, cut", holding(Chain::solana(), "SOL", 999'999'999, 9), 0.25, "0.24999999"},
      {"a quarter of 100", usdc(100'000'000), 0.25, "25"},
      {"all of 100", usdc(100'000'000), 1.0, "100"},
      {"more than all", usdc(100'000'000), 1.7, "100"},
      {"0.00004 is no step", usdc(100'000'000), 0.00004, "0"},
      {"0.00005 is one step", usdc(100'000'000), 0.00005, "0.01"},
      {"a share of 0", usdc(100'000'000), 0, "0"},
      {"a share below 0", usdc(100'000'000), -0.5, "0"},
      {"the largest balance", eth(~UInt128(0)), 1.0, "340282366920938463463.37460743"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fractionText(c.held, c.share), c.text);
  }
  // A holding whose exact text does not read takes the share of its number.
  auto odd = usdc(2'000'000);
  odd.exact = "2e0";
  EXPECT_EQ(fractionText(odd, 0.5), "1");
  odd.amount = 1.0 / 3.0;
  EXPECT_EQ(fractionText(odd, 1.0), "0.33333333");
}

TEST(FractionText, AgreesWithBigIntAtEveryShareStep) {
  struct Asset {
    Chain chain;
    std::string symbol;
    int decimals;
  };
  const std::vector<Asset> assets{{Chain::ethereum(), "ETH", 18},
                                  {Chain::base(), "USDC", 6},
                                  {Chain::solana(), "SOL", 9},
                                  {Chain::bnb(), "USDT", 18}};
  std::vector<Holding> held;
  nlohmann::json input = nlohmann::json::array();
  for (int i = 0; i < 40; ++i) {
    std::array<std::uint8_t, 17> bytes{};
    platform::secureRandomBytes(bytes);
    // A bit length from 1 to 128, so that small balances come up as often as huge ones.
    const int bits = 1 + bytes[16] % 128;
    UInt128 units = 0;
    for (int b = 0; b < 16; ++b) units = (units << 8) | bytes[b];
    if (bits < 128) units &= (UInt128(1) << bits) - 1;
    if (i == 0) units = ~UInt128(0);
    const auto& asset = assets[static_cast<std::size_t>(i) % assets.size()];
    held.push_back(holding(asset.chain, asset.symbol, units, asset.decimals));
    input.push_back({{"units", wallet::decimalString(units)}, {"decimals", asset.decimals}});
  }
  const auto expected = brisel::test::runNodePeer("fraction-text.mjs", input);
  ASSERT_EQ(expected.size(), held.size());
  for (std::size_t i = 0; i < held.size(); ++i) {
    for (int n = 0; n <= 10000; ++n) {
      const std::string text = fractionText(held[i], n / 10000.0);
      if (text != expected[i][static_cast<std::size_t>(n)].get<std::string>()) {
        ADD_FAILURE() << held[i].exact << " " << held[i].symbol << " at " << n << "/10000: " << text
                      << ", BigInt gives " << expected[i][static_cast<std::size_t>(n)];
        return;
      }
    }
  }
}

}  // namespace
}  // namespace brisel::app::test
