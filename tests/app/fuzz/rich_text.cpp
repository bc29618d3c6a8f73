// Styled reply text holds no markup but its own: every '<' opens one of the few tags it writes, every
// link is http, https or mailto, and the text between tags is escaped.
#include "app/chat/RichText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string out = brisel::app::richBody(text);
  static const std::regex tag(R"(<(?:/?(?:i|b|s|code|a)|br/|a href="(?:https?://|mailto:)[^"<>]*")>)",
                              std::regex::icase);
  for (std::size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
    const std::size_t end = out.find('>', at);
    if (end == std::string::npos) std::abort();
    const std::string piece = out.substr(at, end - at + 1);
    if (!std::regex_match(piece, tag)) std::abort();
  }
  for (std::size_t at = out.find('&'); at != std::string::npos; at = out.find('&', at + 1)) {
    const std::string_view rest = std::string_view(out).substr(at);
    if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") && !rest.starts_with("&gt;") &&
        !rest.starts_with("&quot;"))
      std::abort();
  }
  if (out.find('"') != std::string::npos) {
    // A quote appears only around a link's address.
    std::string stripped = std::regex_replace(out, std::regex(R"(<a href="[^"]*">)"), "");
    if (stripped.find('"') != std::string::npos) std::abort();
  }
  return 0;
}
