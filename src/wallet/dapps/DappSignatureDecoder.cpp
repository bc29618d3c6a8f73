// Messages and typed data a page asks the wallet to sign, as the review shows them. Nothing here
// throws: what cannot be read gets a plainer form and a warning.

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "platform/Hex.h"
#include "wallet/dapps/DappDecoder.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet::DappDecoder {

namespace {

constexpr std::size_t kMessageCharacters = 420;
constexpr std::size_t kMessageHexBytes = 64;
constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kSignInSentence = " wants you to sign in with your Ethereum account:";

// The bytes as text when they are well-formed UTF-8, not empty, and hold no control or format
// character (general categories Cc and Cf) other than tab, line feed and carriage return: a
// zero-width character can hide what a text really says.
std::optional<std::string> readableText(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  const auto* s = bytes.data();
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    const auto type = static_cast<UCharCategory>(u_charType(c));
    if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The domain a sign-in text names before its fixed sentence: without a scheme, in lower case,
// without a port.
std::string signInDomain(std::string_view before) {
  if (const auto scheme = before.rfind("://"); scheme != std::string_view::npos) {
    before = before.substr(scheme + 3);
  }
  const std::string lower = core::text::lowercased(before);
  std::size_t start = 0;
  while (start < lower.size() && lower[start] == ':') ++start;
  const std::size_t end = lower.find(':', start);
  return lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

DappIntent message(std::span<const std::uint8_t> bytes, std::string_view host) {
  DappIntent intent;
  intent.title = "Sign a message";
  const auto text = readableText(bytes);
  if (!text) {
    const std::size_t shown = std::min(bytes.size(), kMessageHexBytes);
    std::string hex = platform::hexEncode0x(bytes.first(shown));
    if (bytes.size() > kMessageHexBytes) hex += kEllipsis;
    intent.lines = {{"Message", hex}, {"Length", std::to_string(bytes.size()) + " bytes"}};
    intent.warnings.push_back(bytes.size() == 32
                                  ? "The site asks you to sign a raw 32-byte hash. Brisel can't show what it "
                                    "stands for. Only sign it if you trust the site completely."
                                  : "This message isn't readable text. Only sign it if you trust the site.");
    return intent;
  }

  std::string shown = *text;
  if (core::graphemeCount(shown) > kMessageCharacters) {
    shown = core::graphemePrefix(shown, kMessageCharacters);
    shown += kEllipsis;
  }
  intent.lines = {{"Message", shown}};

  if (const auto at = text->find(kSignInSentence); at != std::string::npos) {
    const std::string domain = signInDomain(std::string_view(*text).substr(0, at));
    intent.title = "Sign in to " + domain;
    // Exact: a subdomain of the page's host is another site.
    if (domain != core::text::lowercased(host)) {
      intent.warnings.push_back("This sign-in message is for " + domain + ", but the page asking is " +
                                std::string(host) + ". Phishing sites do this to steal a login.");
    }
  }
  return intent;
}

}  // namespace brisel::wallet::DappDecoder
