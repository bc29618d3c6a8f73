// What the review shows of a message a page asks the wallet to sign: readable text (cut for the
// review only), sign-in texts with their domain held against the asking page's host, and bytes
// that aren't readable text.

#include "platform/Hex.h"
#include "wallet/dapps/DappDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

// Runs DappDecoder::message on raw bytes and an asking host, and compares the DappIntent it
// returns with the title, rows and warnings expected. A table covers the kinds of message:
// readable text, bytes shown as hex with their length, and sign-in texts whose domain does or
// doesn't match the host. The second test covers the length limit, which shortens the shown row
// but not the text that is searched for a sign-in. The helpers build the input bytes, the sign-in
// text and the warning texts.
platform::Bytes bytesOf(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

// The warnings are written out in full, so a changed wording in the decoder fails here. A message
// gets one or the other: the raw-hash text is for unreadable bytes of exactly 32, this one for the
// other lengths, zero included.
constexpr const char* kUnreadable = "This message isn't readable text. Only sign it if you trust the site.";
constexpr const char* kRawHash =
    "The site asks you to sign a raw 32-byte hash. Brisel can't show what it stands for. Only sign it if "
    "you trust the site completely.";

// The domain goes in front exactly as given, so a case can pass a scheme, a port or hundreds of
// dots. The rest is fixed, and its URI keeps naming app.example.com whatever the domain says.
std::string signIn(const std::string& domain) {
  return domain +
         " wants you to sign in with your Ethereum account:\n0x70997970C51812dc3A010C7d01b50e0d17dc79C8\n\n"
         "Sign in to the app.\n\nURI: https://app.example.com\nVersion: 1\nChain ID: 1\nNonce: 32891756\n"
         "Issued At: 2026-12-20T04:00:00Z";
}

// The host appears in the warning as the page gave it: "APP.example.com" keeps its capitals here,
// although the comparison with the domain ignores case.
std::string phishing(const std::string& domain, const std::string& host) {
  return "This sign-in message is for " + domain + ", but the page asking is " + host +
         ". Phishing sites do this to steal a login.";
}

struct Case {
  std::string name;
  platform::Bytes bytes;
  std::string host;
  std::string title;
  std::vector<std::vector<std::string>> lines;  // empty: the Message row is the text itself
  std::vector<std::string> warnings;
};

TEST(DappMessageDecoder, ShowsEachKindOfMessage) {
  // As long as a hash but readable, so length alone must not bring the raw-hash warning.
  const std::string thirtyTwoAscii(32, 'a');
  platform::Bytes hash(32);
  // The bytes run from 0xf0 to 0xff, twice. In UTF-8 0xf0 must be followed by a continuation byte,
  // and 0xf1 is none, so this can't pass as text.
  for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<std::uint8_t>(0xf0 + (i % 16));
  platform::Bytes big(65);
  // Runs from 0x80 to 0xc0. A text can't begin with 0x80, a continuation byte, so the value is not
  // UTF-8.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(0x80 + i);
  // One byte over the limit of the hex row: 64 bytes are shown as 128 digits and an ellipsis,
  // while the Length row still says 65.
  const std::string bigShown = platform::hexEncode0x(std::span(big).first(64)) + "\u2026";

  // Lengths count UTF-8 bytes: "pay" is 3, U+200B is 3 and "me" is 2, which makes 8. Tab, carriage
  // return and line feed pass as text although NUL doesn't.
  const std::vector<Case> cases = {
      {"plain text", bytesOf("hello\tworld\r\nsecond line"), "app.example.com", "Sign a message", {}, {}},
      {"32 readable bytes stay text", bytesOf(thirtyTwoAscii), "app.example.com", "Sign a message", {}, {}},
      {"a raw 32-byte hash",
       hash,
       "app.example.com",
       "Sign a message",
       {{"Message", platform::hexEncode0x(hash)}, {"Length", "32 bytes"}},
       {kRawHash}},
      {"no bytes",
       {},
       "app.example.com",
       "Sign a message",
       {{"Message", "0x"}, {"Length", "0 bytes"}},
       {kUnreadable}},
      {"not UTF-8, 65 bytes",
       big,
       "app.example.com",
       "Sign a message",
       {{"Message", bigShown}, {"Length", "65 bytes"}},
       {kUnreadable}},
      {"a zero-width space (Cf)",
       bytesOf("pay\u200bme"),
       "app.example.com",
       "Sign a message",
       {{"Message", "0x" + platform::hexEncode(bytesOf("pay\u200bme"))}, {"Length", "8 bytes"}},
       {kUnreadable}},
      {"a right-to-left override (Cf)",
       bytesOf("abc\u202edef"),
       "app.example.com",
       "Sign a message",
       {{"Message", "0x" + platform::hexEncode(bytesOf("abc\u202edef"))}, {"Length", "9 bytes"}},
       {kUnreadable}},
      {"a NUL (Cc)",
       platform::Bytes{'a', 0, 'b'},
       "app.example.com",
       "Sign a message",
       {{"Message", "0x610062"}, {"Length", "3 bytes"}},
       {kUnreadable}},
      {"an encoded surrogate is not UTF-8",
       platform::Bytes{'a', 0xed, 0xa0, 0x80},
       "app.example.com",
       "Sign a message",
       {{"Message", "0x61eda080"}, {"Length", "4 bytes"}},
       {kUnreadable}},
      {"sign-in on its own host",
       bytesOf(signIn("app.example.com")),
       "app.example.com",
       "Sign in to app.example.com",
       {},
       {}},
      {"sign-in with scheme, capitals and port",
       bytesOf(signIn("https://App.Example.COM:8443")),
       "app.example.com",
       "Sign in to app.example.com",
       {},
       {}},
      {"sign-in on a host given in capitals",
       bytesOf(signIn("app.example.com")),
       "APP.example.com",
       "Sign in to app.example.com",
       {},
       {}},
      {"sign-in for the parent of a subdomain",
       bytesOf(signIn("example.com")),
       "login.example.com",
       "Sign in to example.com",
       {},
       {phishing("example.com", "login.example.com")}},
      {"sign-in for another site",
       bytesOf(signIn("uniswap-claim.xyz")),
       "APP.example.com",
       "Sign in to uniswap-claim.xyz",
       {},
       {phishing("uniswap-claim.xyz", "APP.example.com")}},
      {"the sentence in other letter case is no sign-in",
       bytesOf("app.example.com WANTS you to sign in with your Ethereum account:\n0x00"),
       "evil.test",
       "Sign a message",
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DappIntent intent = DappDecoder::message(c.bytes, c.host);
    EXPECT_EQ(intent.title, c.title);
    const auto lines =
        c.lines.empty()
            ? std::vector<std::vector<std::string>>{{"Message", std::string(c.bytes.begin(), c.bytes.end())}}
            : c.lines;
    EXPECT_EQ(intent.lines, lines);
    EXPECT_EQ(intent.warnings, c.warnings);
    // Holds for unreadable bytes too: a message is always reported as decoded, with a warning in
    // place of a failure, and never as moving funds.
    EXPECT_TRUE(intent.decoded);
    EXPECT_FALSE(intent.movesFunds);
    EXPECT_FALSE(intent.payee);
    EXPECT_FALSE(intent.outflowUSD);
    EXPECT_TRUE(intent.checks.empty());
  }
}

TEST(DappMessageDecoder, CutsLongTextInCharactersForTheReviewOnly) {
  // 420 characters stay whole; the 421st cuts. A thumb with a skin tone and a letter with a
  // combining accent are two scalars each but one character.
  const std::string thumb = "\U0001F44D\U0001F3FD";
  EXPECT_EQ(DappDecoder::message(bytesOf(std::string(420, 'x')), "a.test").lines[0][1],
            std::string(420, 'x'));

  std::string head;
  for (int i = 0; i < 419; ++i) head += "e\u0301";
  // 419 accented letters and the thumb make 420 characters but 840 scalars, so "tail" starts at
  // the 421st. A cut counted in scalars would come after 210 characters, and one in bytes could
  // split a letter.
  const DappIntent cut = DappDecoder::message(bytesOf(head + thumb + "tail"), "a.test");
  EXPECT_EQ(cut.lines[0][1], head + thumb + "\u2026");
  EXPECT_TRUE(cut.warnings.empty());

  // The joiners inside a family emoji are format characters: such a text is not shown as text.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  EXPECT_EQ(DappDecoder::message(bytesOf(family), "a.test").warnings, std::vector<std::string>{kUnreadable});

  // The whole text is searched: a sign-in whose fixed sentence lies beyond the cut is still one.
  const std::string padded = std::string(500, '.') + "other.test";
  // The domain is 510 characters long, so the cut falls among its dots. It ends in the asking host
  // but isn't equal to it, and that must still warn.
  const DappIntent far = DappDecoder::message(bytesOf(signIn(padded)), "other.test");
  EXPECT_EQ(far.title, "Sign in to " + padded);
  EXPECT_TRUE(far.lines[0][1].ends_with("\u2026"));
  EXPECT_EQ(far.warnings, std::vector<std::string>{phishing(padded, "other.test")});
}

}  // namespace
}  // namespace brisel::wallet
