// Bitcoin receiving addresses that a swap may deliver to, with the published BIP-173 and BIP-350
// vectors and Base58Check addresses of both kinds.

#include "wallet/intents/BitcoinAddress.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brisel::wallet
