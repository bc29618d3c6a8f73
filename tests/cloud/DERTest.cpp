/*
 * Feeds short byte strings written in hex to the DER reader and checks what it returns, or the
 * reason it gives when it refuses. The first test reads one element at an offset and compares its
 * tag, its contents (body) and its whole encoding (raw). The second splits a run of bytes into
 * sibling elements and goes a level deeper by passing a body back in.
 */
#include "cloud/attestation/DER.h"

#include "platform/crypto/Digest.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <optional>

namespace brisel::cloud {
namespace {

using platform::Bytes;

// The decoded value is dereferenced unchecked, so a literal must be valid hex.
Bytes h(std::string_view hex) { return *platform::hexDecode(hex); }

TEST(DER, ReadsOneElementOrNamesWhatIsWrong) {
  struct Case {
    const char* name;
    std::string_view data;
    // Where reading starts. Bytes after the element are allowed: 0000020107ff read at 2 yields
    // 020107 and ignores the ff.
    std::size_t offset;
    std::uint8_t tag;       // expected on success
    std::string_view body;  // expected on success
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"short form", "3003020105", 0, 0x30, "020105", {}},
      {"element at an offset", "0000020107ff", 2, 0x02, "07", {}},
      {"empty contents", "0500", 0, 0x05, "", {}},
      {"non-minimal long form", "0481050102030405", 0, 0x04, "0102030405", {}},
      {"four length octets", "048400000001aa", 0, 0x04, "aa", {}},
      {"high tag number keeps one identifier octet", "1f02aabb", 0, 0x1F, "aabb", {}},
      {"indefinite length", "0480aa00", 0, 0, "", "bad length"},
      {"five length octets", "04850000000001aa", 0, 0, "", "bad length"},
      {"length octets past the end", "048201", 0, 0, "", "bad length"},
      {"contents one past the end", "0403aabb", 0, 0, "", "element runs past the end"},
      {"huge declared length", "0484ffffffff00", 0, 0, "", "element runs past the end"},
      {"lone tag octet", "04", 0, 0, "", "short element"},
      {"no bytes", "", 0, 0, "", "short element"},
      {"offset at the last octet", "0500", 1, 0, "", "short element"},
      {"offset past the end", "0500", 7, 0, "", "short element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = h(c.data);
    if (c.failure) {
      try {
        DER::read(data, c.offset);
        ADD_FAILURE() << "read succeeded";
      } catch (const DER::Failure& f) {
        EXPECT_EQ(f.reason(), *c.failure);
        EXPECT_EQ(std::string(f.what()), "malformed(\"" + *c.failure + "\")");
      }
      continue;
    }
    const auto node = DER::read(data, c.offset);
    EXPECT_EQ(node.tag, c.tag);
    EXPECT_EQ(platform::hexEncode(node.body), c.body);
    // raw is header plus contents. A length octet of 0x80 or more counts further length octets in
    // its low seven bits: 0481050102030405 has a header of 2 + 1 = 3 octets and 5 of contents, so
    // raw is 8.
    EXPECT_EQ(node.raw.size(), node.body.size() + (data.size() > c.offset + 1 && data[c.offset + 1] >= 0x80
                                                       ? 2 + (data[c.offset + 1] & 0x7F)
                                                       : 2));
    EXPECT_TRUE(
        std::equal(node.raw.begin(), node.raw.end(), data.begin() + static_cast<std::ptrdiff_t>(c.offset)));
  }
}

TEST(DER, ChildrenFillTheBytesExactly) {
  EXPECT_TRUE(DER::children({}).empty());
  const auto two = DER::children(h("020101300302017f"));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].tag, 0x02);
  EXPECT_EQ(platform::hexEncode(two[1].raw), "300302017f");
  // The body is 02017f, without the 3003 header, so it can be split again as it stands.
  EXPECT_EQ(platform::hexEncode(DER::children(two[1].body)[0].body), "7f");

  // The first element, 020101, is good each time, so a bad later sibling must fail the whole call.
  // In the last row ff announces 127 length octets.
  const std::pair<std::string_view, std::string> broken[] = {
      {"0201010201", "element runs past the end"},  // second element declares one more octet
      {"02010102", "short element"},                // second element is a lone tag
      {"02010104ff", "bad length"},
  };
  for (const auto& [data, reason] : broken) {
    try {
      DER::children(h(data));
      ADD_FAILURE() << data;
    } catch (const DER::Failure& f) {
      EXPECT_EQ(f.reason(), reason) << data;
    }
  }
}

}  // namespace
}  // namespace brisel::cloud
