/*
 * Checks how an address is cut for display and how typed text is recognised as one, mostly through
 * tables of input and expected result. Two cuts are covered: shortAddr keeps six characters and
 * four, AddressText::shown keeps ten and eight unless its flag asks for the whole text. Both count
 * characters as a reader sees them, so accented samples catch a count of bytes or code points. The
 * two sample addresses are shared, and other cases are sliced from them.
 */
#include "app/kit/AddressText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

const std::string evm = "0x1234abcdefABCDEF0123456789abcdef00005678";      // 42 characters
const std::string base58 = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";  // 43 characters

TEST(AddressText, ShortAddr) {
  ASSERT_EQ(evm.size(), 42u);
  struct Case {
    std::string text;
    std::string shortened;
  };
  // Text is cut only from 15 characters up: "abcdefghijklmno" loses the five letters ghijk and
  // gains one ellipsis. The accented rows fail if an e is parted from its combining mark.
  const std::vector<Case> cases{
      {evm, "0x1234\u20265678"},
      {"abcdefghijklmn", "abcdefghijklmn"},     // 14 characters: unchanged
      {"abcdefghijklmno", "abcdef\u2026lmno"},  // 15
      {"", ""},
      {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",  // 14 characters, 28 bytes
       "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
      {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301abcdefghi",  // 15 characters, accents kept whole
       "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301\u2026fghi"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortAddr(c.text), c.shortened) << c.text;
}

// A text far longer than any address is measured only at its ends.
TEST(AddressText, LongTextsAreCutAtTheirEnds) {
  // The head is five characters, so the short cut takes one more é to reach six, and the longer
  // one takes five more to reach ten.
  std::string huge = "\u00E9head";
  for (int i = 0; i < 100000; ++i) huge += "\u00E9";
  huge += "tail";
  EXPECT_EQ(shortAddr(huge), "\u00E9head\u00E9\u2026tail");
  EXPECT_EQ(AddressText::shown(huge, false),
            "\u00E9head\u00E9\u00E9\u00E9\u00E9\u00E9\u2026\u00E9\u00E9\u00E9\u00E9tail");
  EXPECT_FALSE(AddressText::looksLikeAddress(huge));
  // The name ending alone turns the same text into an address, as length has no upper limit there.
  EXPECT_TRUE(AddressText::looksLikeAddress(huge + ".vesk"));
}

TEST(AddressText, LooksLikeAddress) {
  const std::string hex40 = evm.substr(2);
  const std::string hex64 = hex40 + hex40.substr(0, 24);
  struct Case {
    std::string text;
    bool address;
  };
  // Rows come in pairs around a limit: 40 or 64 hex digits, over 24 characters for a dotted name,
  // 32 to 44 for base58. The swapped letters keep the length at 43, so only the alphabet can
  // refuse them; é takes two bytes, hence substr(22). Spaces and tabs around the text are dropped,
  // a newline is not.
  const std::vector<Case> cases{
      {evm, true},
      {"0X" + hex40, false},
      {"0x" + hex40.substr(0, 39) + "g", false},  // a bad digit: the later tests still run, and fail
      {"0x" + hex40.substr(0, 39), false},
      {hex64, true},
      {hex64.substr(0, 63), false},
      {"bob.vesk", false},
      {"abcdefghijklmnopqrstuv.tg", true},       // 25 characters
      {"abcdefghijklmnopqrstu.tg", false},       // 24
      {"abcdefghijklmnopqrst.vesk", true},       // 25
      {"abcdefghij klmnopqrst.vesk", false},     // a space
      {"\u00E9bcdefghijklmnopqrst.vesk", true},  // counted in characters, not bytes
      {base58, true},
      {base58.substr(0, 32), true},
      {base58.substr(0, 31), false},
      {base58 + "1", true},    // 44
      {base58 + "12", false},  // 45
      {base58.substr(0, 20) + "l" + base58.substr(21), false},
      {base58.substr(0, 20) + "0" + base58.substr(21), false},
      {base58.substr(0, 20) + "O" + base58.substr(21), false},
      {base58.substr(0, 20) + "I" + base58.substr(21), false},
      {base58.substr(0, 20) + "\u00E9" + base58.substr(22), false},  // letters outside ASCII do not count
      {"  " + evm + "\t", true},
      {" \t" + base58 + " ", true},
      {evm + "\n", false},
      {base58 + "\n", false},
      {"\n" + hex64, false},
      {"", false},
      {"hello", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressText::looksLikeAddress(c.text), c.address) << c.text;
}

TEST(AddressText, ShownFormIsLongerThanShortAddr) {
  EXPECT_EQ(AddressText::shown(evm, false), evm.substr(0, 10) + "\u2026" + evm.substr(34));
  EXPECT_EQ(AddressText::shown(evm, true), evm);
  EXPECT_EQ(AddressText::shown("abcdefghijklmnopqrstuv", false), "abcdefghijklmnopqrstuv");     // 22
  EXPECT_EQ(AddressText::shown("abcdefghijklmnopqrstuvw", false), "abcdefghij\u2026pqrstuvw");  // 23
}

}  // namespace
}  // namespace brisel::app
