// Amounts in base units, the byte helpers and the wallet's error sentences.

#include "wallet/Bytes.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

UInt128 pow10(int n) {
  UInt128 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

TEST(Units, ParseAccepts) {
  struct Case {
    std::string text;
    int decimals;
    UInt128 value;
  };
  const std::vector<Case> cases = {
      {"1.5", 18, 1500000000000000000ULL},
      {"  2.5 ", 6, 2500000},
      {"\t2.5\u3000", 6, 2500000},  // tab and ideographic space are trimmed
      {".5", 1, 5},
      {"5.", 0, 5},
      {"007", 0, 7},
      {"0", 18, 0},
      {"0.000000", 6, 0},
      {"0.000001", 6, 1},
      {"123456.789", 9, 123456789000000ULL},
      {std::string(38, '9'), 0, pow10(38) - 1},            // the largest accepted value
      {"00000" + std::string(38, '9'), 0, pow10(38) - 1},  // leading zeros do not count
      {std::string(20, '9') + "." + std::string(18, '9'), 18, pow10(38) - 1},
      {"1", 24, pow10(24)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Units::parse(c.text, c.decimals) == c.value) << c.text;
  }
}

TEST(Units, ParseRefusesWithTheTextAsTyped) {
  struct Case {
    std::string text;
    int decimals;
  };
  const std::vector<Case> cases = {
      {"1,000", 6},
      {"1,5", 6},
      {"-1", 6},
      {"+1", 6},
      {"1e3", 6},
      {"1.2.3", 6},
      {"", 6},
      {"   ", 6},
      {".", 6},
      {"\u0661\u0662", 6},  // Arabic-Indic digits
      {"\uff11", 6},        // full-width one
      {"12\n", 6},          // line breaks are not trimmed
      {"1 000", 6},
      {"0.0000001", 6},  // seven fraction digits for six decimals
      {"1.5", 0},
      {std::string(39, '1'), 0},  // 39 digits, below 2^128 but too many
      {"1" + std::string(38, '0'), 0},
      {"0x10", 0},
      {"1.", -1},
  };
  for (const auto& c : cases) {
    try {
      Units::parse(c.text, c.decimals);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const WalletError& e) {
      EXPECT_EQ(e.kind(), WalletError::Kind::invalidAmount);
      EXPECT_EQ(e.payload(), c.text);
      EXPECT_EQ(e.description(), "Not a valid amount: " + c.text);
    }
  }
}

TEST(Units, Format) {
  struct Case {
    UInt128 value;
    int decimals;
    std::optional<int> maxFraction;
    std::string text;
  };
  const UInt128 max = std::numeric_limits<UInt128>::max();
  const std::vector<Case> cases = {
      {1500000, 6, std::nullopt, "1.5"},
      {5, 6, std::nullopt, "0.000005"},
      {5, 6, 2, "0"},
      {1999999, 6, 2, "1.99"},  // cut, never rounded up
      {0, 18, std::nullopt, "0"},
      {123, 0, 2, "123"},
      {1000000, 6, std::nullopt, "1"},
      {1234567, 6, 0, "1"},
      {1200000, 6, 10, "1.2"},
      {1, 24, std::nullopt, "0.000000000000000000000001"},
      {max, 0, std::nullopt, "340282366920938463463374607431768211455"},
      {max, 18, std::nullopt, "340282366920938463463.374607431768211455"},
      {max, 38, 4, "3.4028"},
      {max, 40, std::nullopt, "0.0340282366920938463463374607431768211455"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Units::format(c.value, c.decimals, c.maxFraction), c.text) << c.text;
  }
}

TEST(Units, FormatAndParseRoundTrip) {
  for (int decimals : {0, 6, 9, 18, 24}) {
    for (UInt128 v : {UInt128{0}, UInt128{1}, UInt128{999}, pow10(decimals) + 1, pow10(38) - 1}) {
      EXPECT_TRUE(Units::parse(Units::format(v, decimals), decimals) == v) << decimals;
    }
  }
}

TEST(Units, Approx) {
  struct NumberCase {
    double value;
    std::string text;
  };
  const std::vector<NumberCase> numbers = {
      {0, "0"},           {1234.5678, "1234.57"},     {999.96, "1000"}, {0.5, "0.5"},   {123.456, "123.5"},
      {1.23456, "1.235"}, {0.000123456, "0.0001235"}, {1e-19, "0"},     {-2.5, "-2.5"}, {1000000, "1000000"},
      {12.0, "12"},
  };
  for (const auto& c : numbers) EXPECT_EQ(Units::approx(c.value), c.text) << c.value;

  struct TextCase {
    std::string in, out;
  };
  const std::vector<TextCase> texts = {
      {"1,234.5", "1234.5"}, {"abc", "abc"}, {"inf", "inf"}, {"nan", "nan"},           {"", ""},
      {" 12", " 12"},        {"12 ", "12 "}, {"0.5", "0.5"}, {"1,000,000", "1000000"},
  };
  for (const auto& c : texts) EXPECT_EQ(Units::approx(std::string_view(c.in)), c.out) << c.in;

  // Not-a-number input given directly still gives some text, without crashing.
  EXPECT_FALSE(Units::approx(std::numeric_limits<double>::quiet_NaN()).empty());
}

TEST(Bytes, Quantity) {
  struct Case {
    std::string text;
    std::optional<UInt128> value;
  };
  const std::vector<Case> cases = {
      {"0x0", UInt128{0}},
      {"0x", UInt128{0}},
      {"0x000000ff", UInt128{255}},
      {"0x" + std::string(40, '0') + "1", UInt128{1}},
      {"0x" + std::string(32, 'f'), std::numeric_limits<UInt128>::max()},
      {"0x1" + std::string(32, '0'), std::nullopt},  // 33 digits
      {"0xfg", std::nullopt},
      {"0x+1", std::nullopt},
      {"1a", UInt128{26}},
      {"0X1a", std::nullopt},  // only the lower-case prefix is dropped
  };
  for (const auto& c : cases) EXPECT_TRUE(uint128FromQuantity(c.text) == c.value) << c.text;
}

TEST(Bytes, BigEndianAndWipe) {
  EXPECT_EQ(bigEndianBytes(0x80000000u, 4), (Bytes{0x80, 0, 0, 0}));
  EXPECT_EQ(bigEndianBytes(1, 4), (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(bigEndianBytes(0, 4), Bytes(4, 0));
  EXPECT_EQ(bigEndianBytes(0x1234, 1), (Bytes{0x12, 0x34}));  // too wide: returned whole
  EXPECT_EQ(bigEndianBytes(0, 0), Bytes{});

  Bytes secret = {1, 2, 3};
  wipe(secret);
  EXPECT_EQ(secret, Bytes(3, 0));
}

TEST(WalletError, Sentences) {
  struct Case {
    WalletError error;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {WalletError::invalidAddress("0x12"), "Not a valid address: 0x12"},
      {WalletError::invalidAmount("1,5"), "Not a valid amount: 1,5"},
      {WalletError::nameNotFound("vitalik.eth"), "Couldn't resolve vitalik.eth."},
      {WalletError::rpc(-32000, "nonce too low"), "Network error: nonce too low"},
      {WalletError::badResponse("eth_chainId"), "Unexpected response: eth_chainId"},
      {WalletError::simulationFailed("reverted"), "Simulation failed: reverted"},
      {WalletError::blocked("Over your daily limit."), "Over your daily limit."},
      {WalletError::insufficientFunds("Not enough ETH."), "Not enough ETH."},
      {WalletError::vault("No randomness available."), "No randomness available."},
      {WalletError::pending("0xabc", std::nullopt),
       "Sent, still confirming. It may still go through, so don't send it again. Hash: 0xabc"},
      {WalletError::pending("0xabc", "https://etherscan.io/tx/0xabc"),
       "Sent, still confirming. It may still go through, so don't send it again. Hash: 0xabc\n"
       "https://etherscan.io/tx/0xabc"},
      {WalletError::invalidMnemonic(), "That recovery phrase isn't valid."},
      {WalletError::invalidKey(), "Key derivation failed."},
      {WalletError::unknownToken(), "That token isn't supported on this network."},
      {WalletError::cancelled(), "Cancelled."},
      {WalletError::timeout(), "Timed out waiting for confirmation."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.description(), c.sentence);
    EXPECT_STREQ(c.error.what(), c.sentence.c_str());
  }
  EXPECT_EQ(WalletError::rpc(1, "x"), WalletError::rpc(1, "x"));
  EXPECT_FALSE(WalletError::rpc(1, "x") == WalletError::rpc(2, "x"));  // the code counts, though unseen
  EXPECT_FALSE(WalletError::pending("h", std::nullopt) == WalletError::pending("h", ""));
  EXPECT_FALSE(WalletError::blocked("").description().empty());
}

}  // namespace
}  // namespace brisel::wallet
