// The chain and token table.

#include "wallet/Chain.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

// Reduces rows to their ids in table order, so that a whole table compares as one vector and a
// mismatch prints ids.
std::vector<std::string> ids(const std::vector<Chain>& chains) {
  std::vector<std::string> out;
  for (const auto& c : chains) out.push_back(c.id);
  return out;
}

TEST(Chain, RowsInOrder) {
  // Vector equality makes the order part of the expectation: a row that is added, removed or moved
  // fails here until this list follows.
  EXPECT_EQ(
      ids(Chain::all()),
      (std::vector<std::string>{"ethereum", "base", "bnb", "monad", "arbitrum", "polygon", "robinhood",
                                "solana", "vesk", "sepolia", "base-sepolia", "bnb-testnet", "monad-testnet",
                                "arbitrum-sepolia", "robinhood-testnet", "solana-devnet"}));
  EXPECT_EQ(ids(Chain::mainnets()), (std::vector<std::string>{"ethereum", "base", "bnb", "monad", "arbitrum",
                                                              "polygon", "robinhood", "solana", "vesk"}));
  // The 16 rows listed above are the 9 main networks followed by these 7 test networks.
  EXPECT_EQ(Chain::testnets().size(), 7u);
  EXPECT_EQ(Chain::testnets().front(), Chain::sepolia());
  EXPECT_EQ(Chain::defaultSend(), Chain::base());

  std::set<std::string> seen;
  for (const auto& c : Chain::all()) {
    // insert() reports false in `second` when the id is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(seen.insert(c.id).second) << c.id;
    // Checks both directions at once: a test row has to name its main network, and a main row must
    // not name one.
    EXPECT_EQ(c.isTestnet, c.mainnetID.has_value()) << c.id;
    EXPECT_EQ(c.chainId.has_value(), c.kind == ChainKind::evm) << c.id;
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(c.rpc.rfind("https://", 0), 0u) << c.id;
    EXPECT_EQ(c.explorer.empty(), c.kind == ChainKind::solana) << c.id;
    if (!c.explorer.empty()) {
      // back() on an empty string is undefined, hence the guard around this check.
      EXPECT_NE(c.explorer.back(), '/') << c.id;
    }
    if (c.mainnetID) {
      const Chain* main = Chain::withId(*c.mainnetID);
      // Fatal because the pointer is dereferenced just below.
      ASSERT_NE(main, nullptr) << c.id;
      EXPECT_FALSE(main->isTestnet);
      EXPECT_EQ(main->kind, c.kind);
      EXPECT_EQ(main->logo, c.logo);
      EXPECT_FALSE(*main == c);  // a test row is its own chain
    }
  }
}

TEST(Chain, Fields) {
  const Chain& bnbTest = Chain::bnbTestnet();
  EXPECT_EQ(bnbTest.name, "BNB Chain Testnet");
  EXPECT_EQ(bnbTest.nativeSymbol, "tBNB");
  EXPECT_EQ(bnbTest.chainId, 97u);
  EXPECT_EQ(Chain::vesk().nativeDecimals, 24);
  EXPECT_EQ(Chain::solana().nativeDecimals, 9);
  EXPECT_EQ(Chain::robinhoodTestnet().name, "Robinhood Chain Testnet");
  EXPECT_EQ(Chain::robinhoodTestnet().chainId, 46630u);
  EXPECT_EQ(Chain::monad().chainId, 143u);
}

TEST(Chain, Lookups) {
  struct IdCase {
    std::string id;
    const Chain* chain;
  };
  // Ids match by exact letter case: "Base" finds nothing although "base" is a row. The empty id
  // finds nothing either.
  for (const auto& c : std::vector<IdCase>{{"base-sepolia", &Chain::baseSepolia()},
                                           {"Base", nullptr},
                                           {"", nullptr},
                                           {"vesk", &Chain::vesk()}}) {
    const Chain* found = Chain::withId(c.id);
    // Comparing ids, with "none" standing for a null pointer, keeps a failed look-up from being
    // dereferenced and prints readable text.
    EXPECT_EQ(found ? found->id : "none", c.chain ? c.chain->id : "none") << c.id;
  }
  struct ChainIdCase {
    std::uint64_t chainId;
    const Chain* chain;
  };
  // 97 belongs to a test row, so the look-up covers test networks too. 0 must not match a row that
  // has no chain id, such as Solana's.
  for (const auto& c : std::vector<ChainIdCase>{{1, &Chain::ethereum()},
                                                {97, &Chain::bnbTestnet()},
                                                {0, nullptr},
                                                {8453, &Chain::base()},
                                                {10, nullptr}}) {
    const Chain* found = Chain::withChainId(c.chainId);
    EXPECT_EQ(found ? found->id : "none", c.chain ? c.chain->id : "none") << c.chainId;
  }
}

TEST(TokenTable, Contents) {
  const auto& all = TokenTable::all();
  // Fatal because rows 14 and 20 are read by index below; the last valid index is 20.
  ASSERT_EQ(all.size(), 21u);
  std::set<std::string> seenIds;
  for (const auto& t : all) {
    EXPECT_NE(Chain::withId(t.chainID), nullptr) << t.id();
    EXPECT_TRUE(seenIds.insert(t.id()).second) << t.id();
    const Chain& chain = *Chain::withId(t.chainID);
    // Every EVM contract is written in its checksummed form; every Solana mint is a valid key.
    if (chain.kind == ChainKind::evm) {
      auto a = EVMAddress::parse(t.address);
      ASSERT_TRUE(a) << t.id();
      // Parsing alone isn't enough: the text in the table must equal the checksummed spelling
      // letter for letter.
      EXPECT_EQ(a->checksummed(), t.address) << t.id();
    }
    if (chain.kind == ChainKind::solana) {
      EXPECT_TRUE(SolanaPublicKey::parse(t.address)) << t.id();
    }
  }
  // Rows are read by position, so inserting one ahead of them shifts these expectations.
  EXPECT_EQ(all[14].id(), "polygon:USDC.e");
  EXPECT_EQ(all[14].logo(), "usdc.e");
  EXPECT_EQ(all[20].name, "Wrapped VESK");
  EXPECT_EQ(all[20].decimals, 24);
  EXPECT_EQ(TokenTable::stableSymbols(), (std::set<std::string>{"USDC", "USDT", "USDT0", "USDC.e"}));
}

TEST(TokenTable, ChainTokens) {
  // The symbol look-up ignores letter case but needs the whole symbol: "usdc" and "usdc.e" lead to
  // two different rows.
  auto usdc = Chain::polygon().token("usdc");
  ASSERT_TRUE(usdc);
  EXPECT_EQ(usdc->symbol, "USDC");
  EXPECT_EQ(usdc->decimals, 6);
  EXPECT_EQ(Chain::polygon().token("usdc.e")->symbol, "USDC.e");
  // The native coin is no token row, so its symbol finds nothing.
  EXPECT_FALSE(Chain::ethereum().token("ETH"));
  EXPECT_FALSE(Chain::ethereum().token(""));
  // Polygon's USDC has 6 decimals while the rows here have 18, so amounts must be scaled by the
  // token's own row and not by a common default.
  for (const auto& t : Chain::bnb().tokens()) EXPECT_EQ(t.decimals, 18) << t.id();
  EXPECT_EQ(Chain::bnb().tokens().size(), 2u);
  EXPECT_TRUE(Chain::robinhood().tokens().empty());
  EXPECT_TRUE(Chain::robinhoodTestnet().tokens().empty());
  EXPECT_TRUE(Chain::bnbTestnet().tokens().empty());
  EXPECT_EQ(Chain::vesk().tokens().size(), 3u);
}

TEST(Chain, ExplorerLinks) {
  struct Case {
    const Chain* chain;
    std::string tx, address;
  };
  // Devnet shares its host with Solana's main network, so the cluster has to follow the hash or
  // address as a query.
  const std::vector<Case> cases = {
      {&Chain::ethereum(), "https://etherscan.io/tx/0xab", "https://etherscan.io/address/0xcd"},
      {&Chain::vesk(), "https://explorer.vesk.org/txns/0xab", "https://explorer.vesk.org/address/0xcd"},
      {&Chain::solana(), "https://explorer.solana.com/tx/0xab", "https://explorer.solana.com/address/0xcd"},
      {&Chain::solanaDevnet(), "https://explorer.solana.com/tx/0xab?cluster=devnet",
       "https://explorer.solana.com/address/0xcd?cluster=devnet"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.chain->explorerTxURL("0xab"), c.tx) << c.chain->id;
    EXPECT_EQ(c.chain->explorerAddressURL("0xcd"), c.address) << c.chain->id;
  }
  // Text that cannot be part of a URL gives no link rather than a broken one.
  EXPECT_FALSE(Chain::ethereum().explorerTxURL("0x ab"));
  EXPECT_FALSE(Chain::solana().explorerAddressURL("a\"b"));
  // A percent sign has to start a two-digit hex escape, and "zz" is none.
  EXPECT_FALSE(Chain::base().explorerTxURL("%zz"));
}

TEST(ChainKind, RawValues) {
  for (ChainKind k : {ChainKind::evm, ChainKind::solana, ChainKind::vesk})
    EXPECT_EQ(chainKindFromRawValue(rawValue(k)), k);
  // Raw values are matched by exact letter case.
  EXPECT_FALSE(chainKindFromRawValue("EVM"));
  EXPECT_EQ(core::encode(ChainKind::solana), core::Json("solana"));
  // An unknown name throws when decoded from JSON, whereas chainKindFromRawValue returns an empty
  // result.
  EXPECT_THROW(core::decode<ChainKind>(core::Json("tron")), core::DecodingError);
}

}  // namespace
}  // namespace brisel::wallet
