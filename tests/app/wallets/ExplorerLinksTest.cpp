// The explorer links' choice of wallet, networks, note and chips.

#include "app/wallets/ExplorerLinks.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

// Builds a wallet whose values all derive from `tag`, so wallets with different tags have
// different ids and addresses, and a chip's URL shows which wallet was picked. Tag 1 gives an id
// of sixteen 0x01 bytes, an EVM address of forty '1's and a Solana address ending in 38 'B's. Keep
// the tag at 9 or below, since '0' + tag is a digit only up to there.
WalletAccount account(const char* name, unsigned char tag, bool vesk) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  WalletAccount a;
  a.record.id = platform::Uuid(bytes);
  a.record.name = name;
  a.record.evmAddress = "0x" + std::string(40, static_cast<char>('0' + tag));
  a.record.solanaAddress = "So1ana" + std::string(38, static_cast<char>('A' + tag));
  // Left unset without `vesk`; such a wallet is expected to get no "vesk" chip.
  if (vesk) a.record.veskAccount = std::string(64, static_cast<char>('a' + tag));
  return a;
}

// Keeps the chips' order, so comparing the result checks the order as well as the set.
std::vector<std::string> chipIDs(const ExplorerLinks& links) {
  std::vector<std::string> out;
  for (const auto& chip : links.chips) out.push_back(chip.chainID);
  return out;
}

TEST(ExplorerLinks, TheWalletTheNetworksAndTheNote) {
  const auto one = account("Main", 1, true);
  const auto two = account("Savings", 2, false);
  const auto three = account("Travel", 3, true);
  const std::vector<WalletAccount> three_wallets{one, two, three};
  // Has no closing colon because the wallet's name, when shown, goes before it.
  const std::string base = "Received transfers and older history are on the explorer";
  struct Case {
    const char* name;
    std::vector<WalletAccount> wallets;
    std::optional<std::string> walletID;
    std::optional<wallet::Chain> chain;
    std::string note;
    std::vector<std::string> chips;
    std::string firstURL;  // of the first chip
  };
  // The note names the wallet only when there are several and no id was asked for; an unknown id
  // also falls back to the first wallet, but unnamed. A given chain leaves one chip, with the
  // address of that chain's kind.
  const Case cases[] = {
      {"one wallet, none asked for",
       {one},
       std::nullopt,
       std::nullopt,
       base + ":",
       {"ethereum", "base", "solana", "vesk"},
       *wallet::Chain::ethereum().explorerAddressURL(one.record.evmAddress)},
      {"three wallets, none asked for: the first, named",
       three_wallets,
       std::nullopt,
       std::nullopt,
       base + " (Main):",
       {"ethereum", "base", "solana", "vesk"},
       *wallet::Chain::ethereum().explorerAddressURL(one.record.evmAddress)},
      {"the second of three, without a VESK account",
       three_wallets,
       two.id(),
       std::nullopt,
       base + ":",
       {"ethereum", "base", "solana"},
       *wallet::Chain::ethereum().explorerAddressURL(two.record.evmAddress)},
      {"an id no wallet has: the first",
       three_wallets,
       std::string("00000000-0000-0000-0000-000000000000"),
       std::nullopt,
       base + ":",
       {"ethereum", "base", "solana", "vesk"},
       *wallet::Chain::ethereum().explorerAddressURL(one.record.evmAddress)},
      {"Solana Devnet alone",
       {one},
       std::nullopt,
       wallet::Chain::solanaDevnet(),
       base + ":",
       {"solana-devnet"},
       *wallet::Chain::solanaDevnet().explorerAddressURL(one.record.solanaAddress)},
      {"Polygon alone, with the EVM address",
       {one},
       std::nullopt,
       wallet::Chain::polygon(),
       base + ":",
       {"polygon"},
       *wallet::Chain::polygon().explorerAddressURL(one.record.evmAddress)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto links = ExplorerLinks::make(c.wallets, c.walletID, c.chain);
    EXPECT_TRUE(links.shown);
    EXPECT_EQ(links.note, c.note);
    EXPECT_EQ(chipIDs(links), c.chips);
    // Stops here on an empty list, since the next check indexes its first chip.
    ASSERT_FALSE(links.chips.empty());
    EXPECT_EQ(links.chips[0].url, c.firstURL);
    for (const auto& chip : links.chips) EXPECT_EQ(chip.url.rfind("https://", 0), 0u) << chip.url;
  }
  // The table's expected URL comes from `explorerAddressURL` too, so it would not notice a lost
  // cluster parameter; this literal does.
  EXPECT_NE(ExplorerLinks::make({one}, std::nullopt, wallet::Chain::solanaDevnet())
                .chips[0]
                .url.find("?cluster=devnet"),
            std::string::npos);
  // With no wallets there is nothing to link to, so the links are hidden.
  const auto none = ExplorerLinks::make({}, std::nullopt, std::nullopt);
  EXPECT_FALSE(none.shown);
  EXPECT_TRUE(none.chips.empty());
}

}  // namespace
}  // namespace brisel::app
