/*
 * Wraps a libcurl URL handle as a value type: parsing fills a handle, the getters copy single
 * parts out of it, and the append methods write the URL out as text, edit that text and parse it
 * back into the same handle. Every Url made here by parsing or resolving has a non-empty host.
 * Malformed input surfaces as nullopt or UrlError, depending on the entry point, and a failed
 * handle allocation as std::bad_alloc.
 */
#include "platform/Url.h"

#include "platform/Hex.h"

#include <curl/curl.h>

#include <algorithm>

namespace brisel::platform {

// Sole owner of one CURLU. Copying is deleted because two owners would free the same handle twice;
// Url's copy constructor duplicates the handle instead.
struct Url::Handle {
  CURLU* url = nullptr;
  explicit Handle(CURLU* u) : url(u) {}
  ~Handle() { curl_url_cleanup(url); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

namespace {

constexpr unsigned kParseFlags = 0;  // no guessed scheme, no spaces, no non-supported schemes' leniency

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  // A part the URL lacks, such as a query or port, comes back as an error code, so absence and
  // failure both end as nullopt.
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out(text);
  // libcurl allocated the text, so it must be released with curl_free, after it has been copied.
  curl_free(text);
  return out;
}

std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> newHandle() {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle) throw std::bad_alloc();
  return handle;
}

}  // namespace

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters, so a trailing "%4" is copied as it stands. "%2F" gives
    // hi 2 and lo 15, and 2 << 4 | 15 is 47, the "/" byte. Decoding is a single pass: "%2541"
    // becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
      const int lo = hexDigitValue(static_cast<unsigned char>(text[i + 2]));
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string percentEncoded(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Bytes from 0x80 up may be negative as plain char and would index before `digits`. As
    // unsigned, 0xC3 splits into 12 and 3 and is written "%C3".
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += digits[u >> 4];
      out += digits[u & 15];
    }
  }
  return out;
}

Url::Url(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

// Duplicates the libcurl handle, so changes to one Url never show in the other. `other` must not
// be moved-from, since its handle_ is then null.
Url::Url(const Url& other) {
  CURLU* copy = curl_url_dup(other.handle_->url);
  if (!copy) throw std::bad_alloc();
  handle_ = std::make_unique<Handle>(copy);
}

Url& Url::operator=(const Url& other) {
  if (this != &other) *this = Url(other);
  return *this;
}

// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Handle type.
Url::Url(Url&&) noexcept = default;
Url& Url::operator=(Url&&) noexcept = default;
Url::~Url() = default;

std::optional<Url> Url::tryParse(std::string_view text) {
  // libcurl takes a C string and would stop at a NUL, accepting only the front part of the text as
  // the address.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  // libcurl reads "https:///host" as "https://host"; an address with an empty authority is refused.
  const auto slashes = text.find("://");
  if (slashes != std::string_view::npos && text.substr(slashes + 3).starts_with('/')) return std::nullopt;
  auto handle = newHandle();
  const std::string copy(text);
  if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), kParseFlags) != CURLUE_OK) return std::nullopt;
  const auto host = part(handle.get(), CURLUPART_HOST);
  if (!host || host->empty()) return std::nullopt;
  // Ownership passes to the Url only once all checks have passed; until then the unique_ptr frees
  // the handle on each early return.
  return Url(std::make_unique<Handle>(handle.release()));
}

std::optional<Url> Url::resolved(std::string_view reference) const {
  if (reference.empty() || reference.find('\0') != std::string_view::npos) return std::nullopt;
  const auto slashes = reference.find("://");
  if (slashes != std::string_view::npos && reference.substr(slashes + 3).starts_with('/'))
    return std::nullopt;
  CURLU* copy = curl_url_dup(handle_->url);
  if (!copy) throw std::bad_alloc();
  Url out(std::make_unique<Handle>(copy));
  const std::string text(reference);
  if (curl_url_set(copy, CURLUPART_URL, text.c_str(), kParseFlags) != CURLUE_OK) return std::nullopt;
  const auto host = part(copy, CURLUPART_HOST);
  if (!host || host->empty()) return std::nullopt;
  return out;
}

Url Url::parse(std::string_view text) {
  // The move hands over the handle; returning `*url` itself would duplicate it.
  if (auto url = tryParse(text)) return std::move(*url);
  throw UrlError("The address is not a valid absolute URL with a host.");
}

Url Url::from(std::string_view scheme, std::string_view authority, std::string_view path) {
  if (scheme.empty() || scheme.find_first_of(":/?#@ ") != std::string_view::npos) {
    throw UrlError("The address has no valid scheme.");
  }
  // Checked before joining, because afterwards the parser could not tell the parts apart:
  // "a.example/x" with the path "/v1" would read as host "a.example" and path "/x/v1". A colon is
  // allowed, for the port.
  if (authority.empty() || authority.find_first_of("/?#@\\ ") != std::string_view::npos) {
    throw UrlError("The server must be a host name with an optional port, nothing else.");
  }
  // Without the leading slash the path would run on into the host or port: "a.example" and ".net"
  // would become "a.example.net".
  if (!path.empty() && path.front() != '/') throw UrlError("The address's path must start with \"/\".");
  auto url = tryParse(std::string(scheme) + "://" + std::string(authority) + std::string(path));
  if (!url) throw UrlError("The server must be a host name with an optional port, nothing else.");
  return std::move(*url);
}

std::string Url::scheme() const { return part(handle_->url, CURLUPART_SCHEME).value_or(""); }

std::string Url::host() const {
  std::string host = part(handle_->url, CURLUPART_HOST).value_or("");
  // libcurl returns IPv6 hosts in brackets: "[::1]" becomes "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}

std::optional<int> Url::port() const {
  const auto text = part(handle_->url, CURLUPART_PORT);
  if (!text) return std::nullopt;
  return std::stoi(*text);  // libcurl accepts only 0-65535 digits
}

int Url::effectivePort() const {
  const auto text = part(handle_->url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  // The flag makes libcurl supply the scheme's default when the URL names no port; 0 means that it
  // has none to give.
  return text ? std::stoi(*text) : 0;
}

std::string Url::path() const { return part(handle_->url, CURLUPART_PATH).value_or("/"); }

std::optional<std::string> Url::query() const { return part(handle_->url, CURLUPART_QUERY); }

std::vector<std::pair<std::string, std::string>> Url::queryItems() const {
  std::vector<std::pair<std::string, std::string>> items;
  const auto q = query();
  if (!q) return items;
  std::string_view rest = *q;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    // Splits before decoding, so an escaped "&" or "=" stays inside its item. "a=1&&b&c=x%3Dy"
    // gives a="1", b="" and c="x=y"; the empty item is skipped.
    const std::string_view item = rest.substr(0, amp);
    if (!item.empty()) {
      const auto eq = item.find('=');
      items.emplace_back(percentDecoded(item.substr(0, eq)),
                         eq == std::string_view::npos ? std::string() : percentDecoded(item.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

bool Url::isHttp() const {
  const auto s = scheme();
  return s == "http" || s == "https";
}

// Parts are added by editing the whole text and parsing it again: setting a part alone makes libcurl
// rewrite every percent-escape in it to lower case, and callers compare these texts.
void Url::replaceWith(const std::string& text) {
  // The text comes from string() and carries its own scheme, so it replaces the whole URL instead
  // of being resolved against the old one.
  if (curl_url_set(handle_->url, CURLUPART_URL, text.c_str(), kParseFlags) != CURLUE_OK) {
    throw UrlError("The address could not be extended.");
  }
}

Url& Url::appendPathSegment(std::string_view segment) {
  std::string text = string();
  const std::size_t authority = text.find("://") + 3;
  const std::size_t pathStart = std::min(text.find_first_of("/?#", authority), text.size());
  const std::size_t pathEnd = std::min(text.find_first_of("?#", pathStart), text.size());
  std::string addition = percentEncoded(segment);
  if (pathEnd == pathStart || text[pathEnd - 1] != '/') addition.insert(addition.begin(), '/');
  text.insert(pathEnd, addition);
  replaceWith(text);
  return *this;
}

Url& Url::appendQueryItem(std::string_view name, std::string_view value) {
  std::string text = string();
  const std::size_t fragment = std::min(text.find('#'), text.size());
  // A "?" after the "#" belongs to the fragment and doesn't count as a query. With no "?" at all,
  // find gives npos, which is never below `fragment`.
  const bool hasQuery = text.find('?') < fragment;
  const std::string item = percentEncoded(name) + "=" + percentEncoded(value);
  text.insert(fragment,
              (hasQuery ? (text[fragment - 1] == '?' || text[fragment - 1] == '&' ? "" : "&") : "?") + item);
  replaceWith(text);
  return *this;
}

std::string Url::string() const {
  auto text = part(handle_->url, CURLUPART_URL);
  // Throws rather than returning an empty text, which the append methods would go on to edit and
  // the equality operator would compare.
  if (!text) throw UrlError("The address could not be written out.");
  return std::move(*text);
}

}  // namespace brisel::platform
