// Intents places and the mapping of the wallet's tokens onto VESK Intents asset ids, over small token
// lists that show each rule.

#include "platform/Text.h"
#include "wallet/intents/IntentsAssets.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace brisel::wallet {
namespace {

// Checks two things over hand-made token lists: which symbols a place offers, and which Intents
// asset a wallet token maps to. tok() builds the list entries and ids() flattens places to text,
// so that a failed comparison prints readable names. The lists set near misses beside the right
// entries, and each near miss breaks one rule. A place is a chain, Bitcoin or Hyperliquid, and it
// selects its tokens by the blockchain name it answers to. Testnets have no such name, so nothing
// is offered or found there.
IntentsToken tok(std::string asset, std::string blockchain, std::string symbol, std::optional<double> price,
                 std::optional<std::string> contract = std::nullopt) {
  return IntentsToken{std::move(asset),  6,     std::move(blockchain),
                      std::move(symbol), price, std::move(contract)};
}

std::vector<std::string> ids(const std::vector<IntentsPlace>& places) {
  std::vector<std::string> out;
  for (const auto& p : places) out.push_back(p.id());
  return out;
}

TEST(IntentsPlaces, NamesIdsAndBlockchains) {
  // Compares the order as well as the members, so a new chain has to be added here at its place in
  // the list.
  EXPECT_EQ(ids(IntentsPlace::all()),
            (std::vector<std::string>{"ethereum", "base", "bnb", "monad", "arbitrum", "polygon", "robinhood",
                                      "solana", "vesk", "btc", "hyperliquid"}));
  for (const auto& chain : Chain::testnets()) {
    EXPECT_FALSE(IntentsPlace::chain(chain).blockchain()) << chain.id;
  }
  EXPECT_EQ(IntentsPlace::chain(Chain::bnb()).blockchain(), "bsc");
  EXPECT_EQ(IntentsPlace::chain(Chain::robinhood()).blockchain(), "hood");
  EXPECT_EQ(IntentsPlace::bitcoin().blockchain(), "btc");
  EXPECT_EQ(IntentsPlace::hyperliquid().blockchain(), "hypercore");
  EXPECT_EQ(IntentsPlace::bitcoin().name(), "Bitcoin");
  EXPECT_EQ(IntentsPlace::hyperliquid().logo(), "hyperliquid");

  // A chain record with another endpoint is the same place.
  Chain moved = Chain::base();
  moved.rpc = "http://127.0.0.1:1";
  // Equality ignores the endpoint, so the hash below has to ignore it too; otherwise equal places
  // could land in different buckets of an unordered set or map.
  EXPECT_EQ(IntentsPlace::chain(moved), IntentsPlace::chain(Chain::base()));
  EXPECT_EQ(std::hash<IntentsPlace>{}(IntentsPlace::chain(moved)),
            std::hash<IntentsPlace>{}(IntentsPlace::chain(Chain::base())));
  EXPECT_NE(IntentsPlace::chain(Chain::base()), IntentsPlace::chain(Chain::ethereum()));
  EXPECT_NE(IntentsPlace::bitcoin(), IntentsPlace::hyperliquid());
}

TEST(IntentsPlaces, WhatEachPlaceCanReceive) {
  const std::vector<IntentsToken> list = {
      tok("e:usdc2", "eth", "usdc", 1.0, "0x1"),      // a repeat of USDC
      tok("e:usdce", "eth", "USDC.e", 1.0, "0x2"),    // a near-copy of USDC
      tok("e:pepe", "eth", "PEPE", 0.00005, "0x3"),   // too cheap
      tok("e:pepe2", "eth", "PEPE", 0.0002, "0x4"),   // offered
      tok("e:dep", "eth", "DEPRECATED-XYZ", 5.0),     // deprecated
      tok("e:weth", "eth", "WETH", 3000.0, "0x5"),    // "weth" holds "eth"
      tok("e:none", "eth", "NOPRICE", std::nullopt),  // never offered
      tok("v:w", "vesk", "wVESK", 3.0, "wrap.vesk"), tok("v:x", "vesk", "XYZ", 1.0, "xyz.vesk"),
  };
  // The own symbols come first and are there without any list entry. Of the two PEPE entries,
  // 0.00005 is too cheap and 0.0002 is enough, and the symbol appears once.
  EXPECT_EQ(IntentsAssets::symbols(IntentsPlace::chain(Chain::ethereum()), list),
            (std::vector<std::string>{"ETH", "USDC", "USDT", "PEPE"}));
  // wVESK is dropped because it contains the own symbol VESK, while XYZ passes.
  EXPECT_EQ(IntentsAssets::symbols(IntentsPlace::chain(Chain::vesk()), list),
            (std::vector<std::string>{"VESK", "USDC", "USDT", "XYZ"}));
  EXPECT_EQ(IntentsAssets::symbols(IntentsPlace::hyperliquid(), {}), (std::vector<std::string>{"USDC"}));
  EXPECT_EQ(IntentsAssets::symbols(IntentsPlace::bitcoin(), {}), (std::vector<std::string>{"BTC"}));
  EXPECT_EQ(IntentsAssets::symbols(IntentsPlace::chain(Chain::base()), {}),
            IntentsAssets::ownSymbols(Chain::base()));
  EXPECT_TRUE(IntentsAssets::symbols(IntentsPlace::chain(Chain::sepolia()), list).empty());
  EXPECT_EQ(IntentsAssets::ownSymbols(Chain::vesk()), (std::vector<std::string>{"VESK", "USDC", "USDT"}));
  // Short own symbols hide nothing; a near-copy by Unicode letters still counts.
  EXPECT_TRUE(IntentsAssets::listable(tok("x", "eth", "OPX", 1.0), {"OP"}));
  EXPECT_FALSE(IntentsAssets::listable(tok("x", "eth", "aUSDC", 1.0), {"USDC"}));
  // An infinite price is refused even with no own symbols to clash with.
  EXPECT_FALSE(IntentsAssets::listable(tok("x", "eth", "USDC", std::numeric_limits<double>::infinity()), {}));
}

TEST(IntentsPlaces, FindingTheIntentsTokenRuleByRule) {
  const std::optional<Token> usdc = Chain::ethereum().token("USDC");
  // The list below reads the token's address, so the test has to stop here if the chain has no
  // USDC.
  ASSERT_TRUE(usdc);
  // The order matters: several wrong entries stand before the right one, so taking the first match
  // by symbol would fail. "hl:usdc" precedes the fixed Hyperliquid asset, "b:eth-contract"
  // precedes "b:eth", and the cheap PEPE precedes the one that is found.
  const std::vector<IntentsToken> list = {
      tok("hl:usdc", "hypercore", "USDC", 1.0, "0xhl"),
      tok(std::string(IntentsAssets::hyperliquidUSDC), "hypercore", "USDC", 1.0, "0xhl2"),
      tok(std::string(IntentsAssets::bitcoin), "btc", "BTC", 90000.0),
      tok(std::string(IntentsAssets::wrappedVesk), "other", "wVESK", 3.0, "wrap.vesk"),
      tok("b:eth-contract", "base", "ETH", 3000.0, "0xweth"),
      tok("b:eth", "base", "eth", std::nullopt),
      tok("e:usdc-wrong-name", "eth", "NOTUSDC", std::nullopt, platform::asciiLowercased(usdc->address)),
      tok("e:usdc-wrong-address", "eth", "USDC", 1.0, "0x9999"),
      tok("e:pepe-cheap", "eth", "PEPE", 0.00001, "0xp1"),
      tok("e:pepe", "eth", "PEPE", 0.001, "0xp2"),
  };
  struct Case {
    std::optional<std::string> symbol;
    IntentsPlace place;
    std::optional<Token> app;
    std::vector<IntentsToken> list;
    std::optional<std::string> asset;
  };
  // Hyperliquid, Bitcoin and VESK itself resolve to fixed asset ids; Hyperliquid does so even for
  // the symbol "ANY", but VESK finds nothing in an empty list. USDC on Ethereum is matched by
  // contract address, with or without the app token, so the entry named NOTUSDC wins over the one
  // named USDC at 0x9999. ETH on Base takes the entry without a contract. In the last case list[8]
  // is the cheap PEPE alone, which is not accepted.
  const std::vector<Case> cases = {
      {"BTC", IntentsPlace::chain(Chain::sepolia()), std::nullopt, list, std::nullopt},
      {"ANY", IntentsPlace::hyperliquid(), std::nullopt, list, std::string(IntentsAssets::hyperliquidUSDC)},
      {std::nullopt, IntentsPlace::bitcoin(), std::nullopt, list, std::string(IntentsAssets::bitcoin)},
      {std::nullopt, IntentsPlace::chain(Chain::vesk()), std::nullopt, list,
       std::string(IntentsAssets::wrappedVesk)},
      {"vesk", IntentsPlace::chain(Chain::vesk()), std::nullopt, list,
       std::string(IntentsAssets::wrappedVesk)},
      {std::nullopt, IntentsPlace::chain(Chain::vesk()), std::nullopt, {}, std::nullopt},
      {"ETH", IntentsPlace::chain(Chain::base()), std::nullopt, list, "b:eth"},  // unpriced, found by rule 6
      {"USDC", IntentsPlace::chain(Chain::ethereum()), usdc, list, "e:usdc-wrong-name"},
      {"USDC", IntentsPlace::chain(Chain::ethereum()), std::nullopt, list, "e:usdc-wrong-name"},
      {"PEPE", IntentsPlace::chain(Chain::ethereum()), std::nullopt, list, "e:pepe"},
      {"pepe", IntentsPlace::chain(Chain::ethereum()), std::nullopt, {list[8]}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    const auto found = IntentsAssets::token(c.symbol, c.place, c.list, c.app);
    // Compares optional ids, so finding nothing and finding the wrong asset both fail with a
    // readable difference.
    EXPECT_EQ(found ? std::optional(found->assetId) : std::nullopt, c.asset);
  }
}

}  // namespace
}  // namespace brisel::wallet
