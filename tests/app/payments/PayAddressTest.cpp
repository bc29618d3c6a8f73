/*
 * Checks how typed recipient text is sorted into a kind, and which network a given token would
 * take to reach it. Tables of rows drive both parts: kind() is tried on text alone, then
 * payChain() and payChains() get the same address and token, so the single answer and the full
 * list can't drift apart. The tests share only the constant addresses below and change nothing, so
 * they can run in any order.
 */
#include "app/payments/PayAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using Kind = PayAddress::Kind;

// The EIP-55 form of an address, the same bytes in each plain case, and one letter's case flipped.
const std::string kChecksummed = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
// Letters all in one case carry no EIP-55 checksum, so this form and the next must be accepted
// without one.
const std::string kLower = "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed";
const std::string kUpper = "0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED";
// Differs from kChecksummed only in the "f" after "6053". Mixed case claims a checksum, so this
// one slip must make the address unrecognised.
const std::string kBroken = "0x5aAeb6053f3E94C9b9A09f33669435E7Ef1BeAed";
const std::string kSolana = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";
// 64 hex digits with no "0x" in front; the kind table expects the same result for its upper-case
// form.
const std::string kImplicit = "17208628f84f5d6ad33f0da3bbbeb27ffcb398eac501a31bd6ad2011e36133a1";

TEST(PayAddress, KindOfTypedRecipients) {
  const std::vector<std::pair<std::string, Kind>> rows{
      {"", Kind::empty},
      {" \t\n\r\n ", Kind::empty},
      {kChecksummed, Kind::evm},
      {kLower, Kind::evm},
      {kUpper, Kind::evm},
      {kBroken, Kind::unrecognised},
      {"0x5aaeb6053f3e94c9b9a09f33669435e7ef1bea", Kind::unrecognised},  // short
      {" \n" + kChecksummed + "\t\r\n", Kind::evm},
      {"\u00A0" + kLower + "\u3000", Kind::evm},  // Unicode spaces
      {"a.eth", Kind::ens},                       // five characters
      {".eth", Kind::unrecognised},               // four
      {"vitalik.eth", Kind::ens},
      {"Vitalik.ETH", Kind::ens},
      {"  vitalik.eth\n", Kind::ens},
      {"my name.eth", Kind::unrecognised},
      {"0xabc.eth", Kind::unrecognised},  // not ENS-looking, and "0x" is never a chain account
      {kSolana, Kind::solana},
      {"\n" + kSolana + " ", Kind::solana},
      {kImplicit, Kind::vesk},
      {"17208628F84F5D6AD33F0DA3BBBEB27FFCB398EAC501A31BD6AD2011E36133A1", Kind::vesk},
      {"alice.vesk", Kind::vesk},
      {"usdt.tether-token.vesk", Kind::vesk},
      {"Alice.Vesk", Kind::vesk},
      {" ALICE.VESK\n", Kind::vesk},
      {"alice", Kind::unrecognised},  // a named account needs a dot here
      {"alice..vesk", Kind::unrecognised},
      {"hello world", Kind::unrecognised},
      {"Landlord", Kind::unrecognised},
  };
  // The quotes in the message make blank or padded inputs visible when a row fails.
  for (const auto& [text, kind] : rows) EXPECT_EQ(PayAddress::kind(text), kind) << '"' << text << '"';
}

TEST(PayAddress, OnlyAddressesAreUsable) {
  EXPECT_TRUE(PayAddress::usable(Kind::evm));
  EXPECT_TRUE(PayAddress::usable(Kind::ens));
  EXPECT_TRUE(PayAddress::usable(Kind::solana));
  EXPECT_TRUE(PayAddress::usable(Kind::vesk));
  EXPECT_FALSE(PayAddress::usable(Kind::empty));
  EXPECT_FALSE(PayAddress::usable(Kind::unrecognised));
}

TEST(PayChain, EachFormTokenAgainstEachFamily) {
  struct Row {
    std::string address;
    std::string token;
    // The expected network's id; nullopt means the token can't be sent to this address.
    std::optional<std::string> chain;
  };
  const std::vector<Row> rows{
      // The default send network first, then the main networks in table order.
      {kChecksummed, "USDC", "base"},
      {kChecksummed, "ETH", "base"},
      {kChecksummed, "USDT", "ethereum"},
      {kChecksummed, "SOL", std::nullopt},
      {kChecksummed, "VESK", std::nullopt},
      {kChecksummed, "BNB", "bnb"},
      {kChecksummed, "USDT0", "monad"},
      {kChecksummed, "POL", "polygon"},
      {"vitalik.eth", "USDC", "base"},
      {"vitalik.eth", "USDT", "ethereum"},
      {"Vitalik.ETH", "ETH", "base"},
      {"vitalik.eth", "SOL", std::nullopt},
      {kSolana, "USDC", "solana"},
      {kSolana, "USDT", "solana"},
      {kSolana, "SOL", "solana"},
      {kSolana, "ETH", std::nullopt},
      {kSolana, "VESK", std::nullopt},
      {kImplicit, "USDC", "vesk"},
      {kImplicit, "USDT", "vesk"},
      {"alice.vesk", "VESK", "vesk"},
      {"Alice.Vesk", "wVESK", "vesk"},
      {"alice.vesk", "ETH", std::nullopt},
      {"alice.vesk", "SOL", std::nullopt},
      // Letter case of the symbol counts.
      {kChecksummed, "usdc", std::nullopt},
      {kSolana, "sol", std::nullopt},
      {"alice.vesk", "Vesk", std::nullopt},
      // No recipient, no network.
      {"", "USDC", std::nullopt},
      {"Landlord", "USDC", std::nullopt},
      {kBroken, "USDC", std::nullopt},
  };
  for (const auto& row : rows) {
    const auto chain = payChain(row.address, row.token);
    // Compares ids inside optionals, so a missing network and a wrong one both fail here without
    // dereferencing an empty result.
    EXPECT_EQ(chain ? std::optional(chain->id) : std::nullopt, row.chain) << row.address << " " << row.token;
    if (chain) {
      EXPECT_FALSE(chain->isTestnet);
    }
    // Every network that can carry it, payChain's first, each once and of the address's family.
    const auto chains = payChains(row.address, row.token);
    // Both calls must agree on whether a route exists. This has to be an ASSERT: front() below is
    // undefined on an empty list.
    ASSERT_EQ(chains.empty(), !chain);
    if (!chain) continue;
    EXPECT_EQ(chains.front(), *chain);
    for (std::size_t i = 0; i < chains.size(); ++i) {
      EXPECT_FALSE(chains[i].isTestnet);
      EXPECT_EQ(chains[i].kind, chain->kind);
      // Compares each entry with those before it, so three networks give the pairs (1,0), (2,0)
      // and (2,1).
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(chains[i], chains[j]);
    }
  }
  // The loop above would also pass if payChains returned just payChain's pick; this requires a
  // real list.
  EXPECT_GE(payChains(kChecksummed, "USDC").size(), 2u) << "USDC goes to an EVM address on more than one network";
}

}  // namespace
}  // namespace brisel::app
