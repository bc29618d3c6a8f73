// Bitcoin receiving addresses that a swap may deliver to, with the published BIP-173 and BIP-350
// vectors and Base58Check addresses of both kinds, each also read by @scure/base under Node.

#include "support/NodePeer.h"
#include "wallet/intents/BitcoinAddress.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

TEST(BitcoinAddress, MainNetworkAddressesOnly) {
  struct Case {
    const char* address;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", true},                      // P2WPKH
      {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4", true},                      // all upper case
      {"bc1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qccfmv3", true},  // P2WSH
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", true},  // taproot, bech32m
      {"1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", true},                              // P2PKH
      {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", true},                              // P2SH
      {"bc1qW508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", false},                     // mixed case
      {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5", false},                     // checksum
      {"bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7k7grplx",
       false},  // v1 with bech32
      {"bc1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qccfmv3qq", false},
      {"tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx", false},  // test network
      {"1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN3", false},          // checksum
      {"mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", false},          // test network
      {"0x000000000000000000000000000000000000dEaD", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(BitcoinAddress::isValid(c.address), c.valid) << c.address;
}

// The published vectors (BIP-350's rules over BIP-173's addresses too), wrong checksums, mixed case,
// test networks and legacy addresses; every row is also asked of an independent decoder.
TEST(BitcoinAddress, VectorsAgreeWithAnIndependentDecoder) {
  struct Case {
    std::string address;
    bool valid;
  };
  const std::vector<Case> cases = {
      // BIP-350 valid addresses on the main network.
      {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4", true},
      {"bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kt5nd6y", true},
      {"BC1SW50QGDZ25J", true},
      {"bc1zw508d6qejxtdg4y5r3zarvaryvaxxpcs", true},
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", true},
      // BIP-350 valid, but on the test network.
      {"tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7", false},
      {"tb1pqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesf3hn0c", false},
      // BIP-173 addresses of versions 1 to 16, whose bech32 checksum BIP-350 no longer accepts.
      {"BC1SW50QA3JX3S", false},
      {"bc1zw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kw5rljs90", false},
      // BIP-350 invalid addresses.
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqh2y7hd", false},  // v1 with bech32
      {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kemeawh", false},                      // v0 with bech32m
      {"BC130XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ7ZWS8R", false},  // version 17
      {"bc1pw5dgrnzv", false},                                                    // 1-byte program
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v8n0nx0muaewav253zgeav", false},  // 41 bytes
      {"BC1QR508D6QEJXTDG4Y5R3ZARVARYV98GJ9P", false},                              // v0 with 16 bytes
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v07qwwzcrf", false},  // padding over 4 bits
      {"bc1gmk9yu", false},                                                         // no data
      {"bc1p38j9r5y49hruaue7wxjce0updqjuyyx0kh56v8s25huc6995vvpql3jow4", false},    // "o" is no character
      // A wrong checksum with a valid alphabet and length, and mixed case.
      {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5", false},
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj1", false},
      {"bc1qW508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", false},
      {"Bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4", false},
      // Base58Check: P2PKH and P2SH, a changed last character, test-network versions, other lengths.
      {"1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", true},
      {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", true},
      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", true},
      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNb", false},
      {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLz", false},
      {"mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn", false},
      {"2MzQwSSnBHWHqSAqtTVQ6v47XtaisrJa1Vc", false},
      {"3J98t1WpEZ73CNmQviecrnyiWrnqR", false},
      {"", false},
  };
  nlohmann::json input = {{"addresses", nlohmann::json::array()}};
  for (const auto& c : cases) input["addresses"].push_back(c.address);
  const nlohmann::json peer = brisel::test::runNodePeer("bitcoin-address.mjs", input);
  ASSERT_EQ(peer.at("valid").size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].address);
    EXPECT_EQ(BitcoinAddress::isValid(cases[i].address), cases[i].valid);
    EXPECT_EQ(peer["valid"][i].get<bool>(), cases[i].valid);
  }
}

// A typed address is judged on its trimmed form.
TEST(BitcoinAddress, TypedTextIsTrimmedFirst) {
  EXPECT_TRUE(BitcoinAddress::looksValid("  bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4\n"));
  EXPECT_TRUE(BitcoinAddress::looksValid("\t1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2 "));
  EXPECT_FALSE(BitcoinAddress::looksValid("   "));
  EXPECT_FALSE(BitcoinAddress::looksValid("bc1q w508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4"));
}

}  // namespace
}  // namespace brisel::wallet
