// The shared codecs for bytes and text: hexadecimal, Base64 in both alphabets, UTF-8, and the case
// and white-space helpers.
#include "platform/Base64.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::platform {
namespace {

TEST(Hex, EncodesLowerCaseWithAndWithoutPrefix) {
  EXPECT_EQ(hexEncode(Bytes{0x00, 0x0a, 0xff}), "000aff");
  EXPECT_EQ(hexEncode(Bytes{}), "");
  EXPECT_EQ(hexEncode0x(Bytes{0xde, 0xad}), "0xdead");
  EXPECT_EQ(hexEncode0x(Bytes{}), "0x");
}

TEST(Hex, StrictDecodingTakesThePrefixOnlyWhenAllowed) {
  struct Case {
    std::string text;
    std::optional<Bytes> plain;     // HexPrefix::none
    std::optional<Bytes> prefixed;  // HexPrefix::optional
  };
  const std::vector<Case> cases = {
      {"", Bytes{}, Bytes{}},
      {"0x", std::nullopt, Bytes{}},
      {"0X", std::nullopt, Bytes{}},
      {"00Ff10", Bytes{0x00, 0xff, 0x10}, Bytes{0x00, 0xff, 0x10}},
      {"0x00Ff10", std::nullopt, Bytes{0x00, 0xff, 0x10}},
      {"0XFF", std::nullopt, Bytes{0xff}},
      {"DeadBeef", Bytes{0xde, 0xad, 0xbe, 0xef}, Bytes{0xde, 0xad, 0xbe, 0xef}},
      {"deadbeef", Bytes{0xde, 0xad, 0xbe, 0xef}, Bytes{0xde, 0xad, 0xbe, 0xef}},
      {"0a", Bytes{0x0a}, Bytes{0x0a}},  // a leading zero digit is data, not a prefix
      // Odd digit counts are never padded: a byte string has two digits a byte.
      {"abc", std::nullopt, std::nullopt},
      {"0xabc", std::nullopt, std::nullopt},
      {"0", std::nullopt, std::nullopt},
      {"0x0", std::nullopt, std::nullopt},
      // Anything that is not a digit.
      {"zz", std::nullopt, std::nullopt},
      {"0x0x00", std::nullopt, std::nullopt},
      {"+f", std::nullopt, std::nullopt},
      {"-0", std::nullopt, std::nullopt},
      {"0a ", std::nullopt, std::nullopt},
      {" 0a", std::nullopt, std::nullopt},
      {"0g", std::nullopt, std::nullopt},
      {"\xC3\xA9", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexDecode(c.text), c.plain) << c.text;
    EXPECT_EQ(hexDecode(c.text, HexPrefix::optional), c.prefixed) << c.text;
  }
}

TEST(Hex, QuantityFormReadsOddDigitsBehindItsPrefix) {
  struct Case {
    std::string text;
    std::optional<Bytes> bytes;
  };
  const std::vector<Case> cases = {
      {"0x", Bytes{}},
      {"0x0", Bytes{0x00}},
      {"0x1", Bytes{0x01}},
      {"0xabc", Bytes{0x0a, 0xbc}},
      {"0xABC", Bytes{0x0a, 0xbc}},
      {"0x00ff", Bytes{0x00, 0xff}},
      {"abc", std::nullopt},    // the prefix is what marks a quantity
      {"0Xabc", std::nullopt},  // and it is lower case
      {"0x0x1", std::nullopt},
      {"0x-1", std::nullopt},
      {"0x1 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hexDecodeQuantity(c.text), c.bytes) << c.text;
}

TEST(Hex, RoundTripsEveryByte) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(hexDecode(hexEncode(all)), all);
  EXPECT_EQ(hexDecode(hexEncode0x(all), HexPrefix::optional), all);
  EXPECT_EQ(hexDecode(asciiUppercased(hexEncode(all))), all);
}

TEST(Base64, UrlAlphabetWithoutPadding) {
  const Bytes special{0xfb, 0xff, 0xbf};  // "+/+/" in the standard alphabet
  EXPECT_EQ(base64Encode(special), "+/+/");
  EXPECT_EQ(base64URLEncode(special), "-_-_");
  EXPECT_EQ(base64URLDecode("-_-_"), special);
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64URLEncode(asBytes(plain)), encoded);
    EXPECT_EQ(base64URLDecode(encoded), Bytes(plain.begin(), plain.end())) << encoded;
  }
  // Padding, the other alphabet, a lone last character, white space and foreign bytes are refused.
  for (const char* bad : {"Zg==", "Zm8=", "+/+/", "Zm9vY", "Zm9v\n", "Zm 9v", "Z\xC3\xA9"}) {
    EXPECT_FALSE(base64URLDecode(bad)) << bad;
  }
}

TEST(Base64, WrappedTextSkipsOnlyWhiteSpace) {
  EXPECT_EQ(base64DecodeIgnoringWhiteSpace("Zm9v\r\nYmFy"), Bytes({'f', 'o', 'o', 'b', 'a', 'r'}));
  EXPECT_EQ(base64DecodeIgnoringWhiteSpace(" Zm9v\tYg==\n"), Bytes({'f', 'o', 'o', 'b'}));
  EXPECT_EQ(base64DecodeIgnoringWhiteSpace("Zm9v\xE2\x80\xA8Yg=="), Bytes({'f', 'o', 'o', 'b'}));  // U+2028
  EXPECT_FALSE(base64DecodeIgnoringWhiteSpace("Zm9v-Yg=="));
  EXPECT_FALSE(base64DecodeIgnoringWhiteSpace("Zg==\nZg=="));  // padding is still only at the very end
  EXPECT_FALSE(base64Decode("Zm9v\nYmFy"));                    // the plain decoder stays strict
}

// The replacement rule: one U+FFFD for each maximal ill-formed subsequence.
TEST(Utf8, DecodesWithOneReplacementPerBadSequence) {
  struct Case {
    std::string bytes;
    std::u32string scalars;
  };
  const std::vector<Case> cases = {
      {"", U""},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
      {"\xFF"
       "a",
       U"\uFFFDa"},
      {"\xE2\x82"
       "a",
       U"\uFFFDa"},             // truncated: its valid prefix is one
      {"\xE2\x82", U"\uFFFD"},  // truncated at the end
      {"\xF0\x9F\x98"
       "A",
       U"\uFFFDA"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // C0 can only start an overlong form
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", U"\uFFFD\uFFFD"},
      {"\x80\xBF", U"\uFFFD\uFFFD"},  // lone continuation bytes
      {"\xED\x9F\xBF", U"\uD7FF"},    // the last scalar before the surrogates
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::decode(c.bytes), c.scalars) << c.bytes;
    EXPECT_EQ(utf8::lossy(c.bytes), utf8::encode(c.scalars)) << c.bytes;
  }
}

TEST(Utf8, ChunkedLossyReadingMatchesWholeReading) {
  const std::string text =
      "a\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82"
      "b\xFF\xC3";
  const std::string whole = utf8::lossy(text);
  for (std::size_t split = 0; split <= text.size(); ++split) {
    std::string out;
    const std::size_t used = utf8::appendLossy(std::string_view(text).substr(0, split), false, out);
    utf8::appendLossy(std::string_view(text).substr(used), true, out);
    EXPECT_EQ(out, whole) << split;
  }
}

TEST(Utf8, StepsBackwardOverWholeScalars) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::size_t end = text.size();
  EXPECT_EQ(utf8::previous(text, end), U'\U0001F600');
  EXPECT_EQ(utf8::previous(text, end), U'\u20AC');
  EXPECT_EQ(utf8::previous(text, end), U'\u00E9');
  EXPECT_EQ(utf8::previous(text, end), U'a');
  EXPECT_EQ(end, 0u);
  const std::string bad = "a\x80\x80";
  end = bad.size();
  EXPECT_EQ(utf8::previous(bad, end), utf8::kReplacement);
  EXPECT_EQ(end, 2u);
}

TEST(Text, AsciiCaseLeavesOtherBytesAlone) {
  EXPECT_EQ(asciiLowercased("0xDeAdBEEF \xC3\x89"), "0xdeadbeef \xC3\x89");
  EXPECT_EQ(asciiUppercased("sha256//abc\xC3\xA9"), "SHA256//ABC\xC3\xA9");
  EXPECT_TRUE(equalsIgnoringAsciiCase("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("Content-Type", "Content-Typ"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));  // no Unicode folding here
}

TEST(Text, TrimmingKeepsWhatEachClassLeaves) {
  struct Case {
    std::string text;
    std::string all;         // trimmingWhiteSpace
    std::string horizontal;  // trimmingHorizontalWhiteSpace
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {" \t ", "", ""},
      {"\xC2\xA0"
       "12\xE3\x80\x80",
       "12", "12"},                // no-break space, ideographic space
      {"\n12\n", "12", "\n12\n"},  // line breaks are only white space to the full class
      {"\xE2\x80\xA8"
       "a b\xC2\x85",
       "a b",
       "\xE2\x80\xA8"
       "a b\xC2\x85"},
      {" \xFF ", "\xFF", "\xFF"},  // bad bytes are not white space and stay
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // zero-width space is not white space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimmingWhiteSpace(c.text), c.all) << c.text;
    EXPECT_EQ(trimmingHorizontalWhiteSpace(c.text), c.horizontal) << c.text;
  }
  EXPECT_EQ(trimmingAsciiWhiteSpace("\t\v\f sk-key\r\n"), "sk-key");
  EXPECT_EQ(trimmingAsciiWhiteSpace("\xC2\xA0sk-key"), "\xC2\xA0sk-key");  // ASCII only
  EXPECT_EQ(trimmingSpacesAndTabs(" \t120\t "), "120");
  EXPECT_EQ(trimmingSpacesAndTabs("\n120"), "\n120");
  EXPECT_EQ(firstNonWhiteSpace("\xE2\x80\x83 x"), 4u);
  EXPECT_EQ(firstNonWhiteSpace(" \n"), std::string_view::npos);
  EXPECT_EQ(removingWhiteSpace("a b\r\n\xE3\x80\x80"
                               "c\xFF\xE2\x80\xA9"),
            "abc\xFF");
}

TEST(Text, ListsItemsAsASentenceDoes) {
  const struct {
    std::vector<std::string> items;
    std::string listed;
  } cases[] = {
      {{}, ""},
      {{"Base"}, "Base"},
      {{"Base", "Solana"}, "Base and Solana"},
      {{"Base", "Arbitrum", "Solana"}, "Base, Arbitrum and Solana"},
  };
  for (const auto& c : cases) EXPECT_EQ(listedInSentence(c.items), c.listed) << c.listed;
}

}  // namespace
}  // namespace brisel::platform
