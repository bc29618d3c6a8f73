#pragma once

// Whether a text shown to the user carries a library's own words (a JSON reader's, the standard
// library's, libcurl's, OpenSSL's) rather than one of the program's sentences: the tests of what the
// window says on a broken answer use it.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace brisel::test {

inline bool hasLibraryText(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<std::string_view, 22> marks{"json.exception",
                                                          "parse_error",
                                                          "parse error",
                                                          "type_error",
                                                          "out_of_range",
                                                          "syntax error",
                                                          "unexpected '",
                                                          "[json",
                                                          "basic_string",
                                                          "std::",
                                                          "vector::",
                                                          "map::at",
                                                          "stoi",
                                                          "stod",
                                                          "bad_optional",
                                                          "bad_variant",
                                                          "curl",
                                                          "could not resolve",
                                                          "couldn't connect to server",
                                                          "timeout was reached",
                                                          "ssl_",
                                                          "errno"};
  return std::any_of(marks.begin(), marks.end(),
                     [&](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}

}  // namespace brisel::test
