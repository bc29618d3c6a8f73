#pragma once

// The plain text of a rich-text (RTF) document: what a word processor would show, without its
// formatting. Paragraph and line breaks become "\n", tabs and table cells "\t", table rows "\n";
// "\uN" characters, "\'hh" bytes in the document's (or the current font's) code page, the named
// punctuation symbols and field results are kept. Font, colour and style tables, pictures, document
// information, headers, footers, field instructions and every ignorable ("\*") destination are
// left out.

#include <optional>
#include <string>
#include <string_view>

namespace brisel::core {

struct RtfText {
  RtfText() = delete;

  // Groups nest at most this deep; a deeper document is not read.
  static constexpr int maxDepth = 256;

  // The UTF-8 text of `rtf`, or nothing when it does not begin with "{\rtf" or nests its groups
  // deeper than maxDepth. A document cut short (groups left open) gives what it holds so far.
  static std::optional<std::string> plainText(std::string_view rtf);
};

}  // namespace brisel::core
