#include "wallet/evm/BigEndian.h"
#include "wallet/evm/RLP.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brisel::wallet {
namespace {

using platform::Bytes;

Bytes hex(const std::string& text) { return *platform::hexDecode(text); }
std::string hexOf(const Bytes& b) { return platform::hexEncode(b); }

TEST(BigEndian, MinimalFormsAndStripping) {
  EXPECT_TRUE(minimalBigEndian(std::uint64_t{0}).empty());
  EXPECT_EQ(hexOf(minimalBigEndian(std::uint64_t{1})), "01");
  EXPECT_EQ(hexOf(minimalBigEndian(std::uint64_t{0x0100})), "0100");
  EXPECT_EQ(hexOf(minimalBigEndian(~UInt128{0})), std::string(32, 'f'));
  EXPECT_TRUE(stripZeros(hex("000000")).empty());
  EXPECT_TRUE(stripZeros(Bytes{}).empty());
  EXPECT_EQ(hexOf(stripZeros(hex("0000a100"))), "a100");
  EXPECT_EQ(hexOf(word256(UInt128{0x1234})), std::string(60, '0') + "1234");
}

TEST(BigEndian, Uint128FromBytes) {
  struct Case {
    std::string bytes;
    std::optional<UInt128> value;
  };
  const UInt128 top = UInt128{1} << 127;
  const Case cases[] = {
      {"", UInt128{0}},
      {"00" + std::string(32, 'f'), ~UInt128{0}},                 // 17 bytes, the first zero
      {"01" + std::string(32, '0'), std::nullopt},                // 17 bytes, the first one
      {std::string(32, '0') + "80" + std::string(30, '0'), top},  // 32-byte word with an empty upper half
      {"01" + std::string(62, '0'), std::nullopt},                // a set bit far above 128
      {"ff", UInt128{255}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uint128FromBigEndian(hex(c.bytes)), c.value) << c.bytes;
  }
}

TEST(RLP, EncodesStringsListsAndHeaders) {
  struct Case {
    RLP item;
    std::string encoding;
  };
  const Case cases[] = {
      {RLP::bytes({}), "80"},
      {RLP::bytes({0x00}), "00"},
      {RLP::bytes({0x7f}), "7f"},
      {RLP::bytes({0x80}), "8180"},
      {RLP::bytes(Bytes(55, 0xaa)), "b7" + std::string(110, 'a')},
      {RLP::bytes(Bytes(56, 0xaa)), "b838" + std::string(112, 'a')},
      {RLP::list({}), "c0"},
      {RLP::list({RLP::bytes(Bytes(55, 0xbb))}), "f838b7" + std::string(110, 'b')},
      {RLP::list({RLP::bytes(hex("636174")), RLP::bytes(hex("646f67"))}), "c88363617483646f67"},
      {RLP::list({RLP::list({}), RLP::list({RLP::list({})})}), "c3c0c1c0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexOf(c.item.encoded()), c.encoding);
    auto back = RLP::decode(c.item.encoded());
    ASSERT_TRUE(back) << c.encoding;
    EXPECT_EQ(*back, c.item) << c.encoding;
  }
  EXPECT_EQ(hexOf(RLP::header(1024, 0x80)), "b90400");
  EXPECT_EQ(hexOf(RLP::header(0, 0xc0)), "c0");
}

TEST(RLP, DecoderRejectsNonCanonicalTruncatedAndTrailingInput) {
  const std::string rejected[] = {
      "",      // nothing at all
      "8105",  // single byte below 0x80 written long
      "b805"
      "0102030405",                      // long form for a short length
      "b90038" + std::string(112, '0'),  // leading zero in the length
      "8000",                            // trailing byte
      "83aabb",                          // string shorter than declared
      "c3aabb",                          // list payload shorter than declared
      "b8",                              // length bytes missing
      "bfffffffffffffffff",              // absurd declared length
      "c28105",                          // non-canonical item inside a list
      "c3820102"
      "00",                            // list followed by a trailing byte
      "c2830102",                      // item spills over the end of its list
      "f837" + std::string(110, '0'),  // long list form for a short payload
  };
  for (const auto& r : rejected) {
    EXPECT_FALSE(RLP::decode(hex(r))) << r;
  }
}

TEST(RLP, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // 100000 nested lists, each with a long-form header, would recurse past any thread's stack.
  const std::size_t depth = 100000;
  Bytes deep;
  std::size_t inner = 0;
  std::vector<Bytes> headers;
  for (std::size_t i = 0; i < depth; ++i) {
    headers.push_back(RLP::header(inner, 0xc0));
    inner += headers.back().size();
  }
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    deep.insert(deep.end(), it->begin(), it->end());
  EXPECT_FALSE(RLP::decode(deep));
  // A modest depth still decodes.
  RLP nested = RLP::list({});
  for (int i = 0; i < 100; ++i) nested = RLP::list({nested});
  EXPECT_EQ(RLP::decode(nested.encoded()), nested);
}

}  // namespace
}  // namespace brisel::wallet
