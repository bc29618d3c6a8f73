/*
 * Compares RtfText::plainText with expected UTF-8 text for small RTF documents, and expects
 * nullopt where the input is refused. Separate tests probe the nesting limit and compare the
 * result with the output of the unrtf command. That comparison needs a POSIX shell, unrtf on the
 * path and a writable temporary directory, and it fails rather than skips without them.
 */
#include "core/documents/RtfText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace brisel::core {
namespace {

TEST(RtfText, PlainTextOfDocuments) {
  struct Case {
    const char* name;
    std::string rtf;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases{
      {"not RTF", "Hello {\\b world}", std::nullopt},
      {"plain RTF text", R"({\rtf1\ansi Hello world\par})", "Hello world\n"},
      {"formatting words and their delimiting space", R"({\rtf1\ansi {\b Bold} and {\i italic}\par})",
       "Bold and italic\n"},
      {"source line breaks are not text", "{\\rtf1\\ansi one\r\ntwo\\par}", "onetwo\n"},
      {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
      {"tabs, cells and rows", R"({\rtf1 a\tab b\cell c\row})", "a\tb\tc\n"},
      {"code page bytes", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93quoted\'94})",
       "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"unicode with its fallback skipped", R"({\rtf1\uc1 \u8364?5 and \u-10179\'3f\u-8704\'3f})",
       "\xE2\x82\xAC"
       "5 and \xF0\x9F\x98\x80"},
      {"uc0 keeps what follows", R"({\rtf1\uc0\u233 t\u233})", "\xC3\xA9t\xC3\xA9"},
      {"font, colour and style tables and info are not text",
       R"({\rtf1\ansi{\fonttbl{\f0\fswiss Helvetica;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}})"
       R"({\info{\title Secret title}}\f0 Body\par})",
       "Body\n"},
      {"ignorable destinations are skipped", R"({\rtf1 a{\*\generator Writer 1.0;}{\*\unknown junk}b})",
       "ab"},
      {"field result kept, instruction dropped",
       R"({\rtf1 see {\field{\*\fldinst HYPERLINK "https://x.example"}{\fldrslt the site}} now})",
       "see the site now"},
      {"pictures and headers dropped", R"({\rtf1 {\pict\pngblip 89504e47}{\header Page head}text})", "text"},
      {"named punctuation", R"({\rtf1 \lquote a\rquote  \emdash  \bullet \~b})",
       "\xE2\x80\x98"
       "a\xE2\x80\x99 \xE2\x80\x94 \xE2\x80\xA2\xC2\xA0"
       "b"},
      {"a font's character set decides its bytes",
       R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1 \'cf\'f0\'e8\'e2\'e5\'f2\f0  caf\'e9})",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 caf\xC3\xA9"},
      {"a document in Mac Roman", R"({\rtf1\mac caf\'8e})", "caf\xC3\xA9"},
      {"double-byte characters stay whole", R"({\rtf1\ansi\ansicpg932 \'82\'a0})", "\xE3\x81\x82"},
      {"binary data skipped",
       std::string("{\\rtf1 a\\bin3 \x01}\x02"
                   "b}"),
       "ab"},
      {"a document cut short gives what it holds", R"({\rtf1 Hello {\b wor)", "Hello wor"},
      // Hidden text draws nothing, so it is no text of the document.
      {"hidden text in a group", R"({\rtf1 pay {\v 0x9999999999999999999999999999999999999999 }Bob\par})",
       "pay Bob\n"},
      {"hidden text switched off again", R"({\rtf1 a\v secret\v0 b\v more\plain c})", "abc"},
      {"hidden bytes and unicode", R"({\rtf1 x{\v caf\'e9\u8364?}y})", "xy"},
      {"a hidden group's end shows text again", R"({\rtf1 {\v {\b deep}hidden}shown})", "shown"},
  };
  // Comparing optionals means that a refused document and one that yields text never match.
  for (const auto& c : cases) EXPECT_EQ(RtfText::plainText(c.rtf), c.text) << c.name;
}

// The header already opens one group, so nested adds depth - 1 more and closes them all: a depth
// of 3 gives "{\rtf1 {{x}}}". The depth must be at least 1, or the cast would turn -1 into a huge
// length.
TEST(RtfText, RefusesDeepNestingButReadsDepthUpToTheCap) {
  const auto nested = [](int depth) {
    return "{\\rtf1 " + std::string(static_cast<std::size_t>(depth - 1), '{') + "x" +
           std::string(static_cast<std::size_t>(depth), '}');
  };
  EXPECT_EQ(RtfText::plainText(nested(RtfText::maxDepth)), "x");
  EXPECT_EQ(RtfText::plainText(nested(RtfText::maxDepth + 1)), std::nullopt);
  // A document cut short normally gives its text, but too many open groups are refused first. A
  // reader that recursed for each of these million braces could run out of stack.
  EXPECT_EQ(RtfText::plainText("{\\rtf1 " + std::string(1000000, '{')), std::nullopt);
}

// The words that unrtf, an independent converter, finds in a document written the way word
// processors write them are the words read here.
TEST(RtfText, AgreesWithUnrtf) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\n"
      "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Invoice 42\\par\n"
      "Pay 0xAb5801a7D398351b8bE11C439e05C5B3259aeC9B, 25 USDC\\par\n"
      "Caf\\'e9 \\u8364?12\\par\n}";
  // The random part of the name keeps test runs at the same time from sharing a file.
  std::random_device rd;
  const auto path = std::filesystem::temp_directory_path() / ("brisel-rtf-" + std::to_string(rd()) + ".rtf");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before unrtf opens it.
  std::ofstream(path, std::ios::binary) << rtf;
  std::string reference;
  if (FILE* pipe = ::popen(("unrtf --text --nopict '" + path.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    // The count is passed along because fread doesn't end the buffer with a zero and may fill only
    // part of it.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) reference.append(buffer, n);
    ::pclose(pipe);
  }
  // Comes before the first ASSERT, so a failing comparison doesn't leave the file behind.
  std::filesystem::remove(path);
  // Stops here if unrtf is missing or gave no usable text, so that isn't mistaken for a
  // disagreement between the readers.
  ASSERT_NE(reference.find("Invoice 42"), std::string::npos) << "unrtf gave: " << reference;

  const auto text = RtfText::plainText(rtf);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "Invoice 42\nPay 0xAb5801a7D398351b8bE11C439e05C5B3259aeC9B, 25 USDC\nCaf\xC3\xA9 \xE2\x82\xAC"
            "12\n");
  // Only the plain ASCII lines are compared with unrtf. The line with the accent and the euro sign
  // is checked against exact bytes above.
  for (const char* line : {"Invoice 42", "Pay 0xAb5801a7D398351b8bE11C439e05C5B3259aeC9B, 25 USDC"}) {
    EXPECT_NE(reference.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace brisel::core
