#pragma once

// Absolute URLs, read and built by libcurl's URL parser (the one that will later send them), so that
// what the program checks is what goes on the wire. Parts come back as the parser normalised them
// (the scheme lower-cased); building never concatenates text that could reach into another part: path
// segments and query items are percent-encoded.
//
//   auto url = platform::Url::parse("https://api.example.com:8443/v1");
//   url.appendPathSegment(id);                      // "/v1/<id, escaped>"
//   url.appendQueryItem("model", "owner/name");     // "?model=owner%2Fname"
//   request.url = url.string();

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::platform {

// A text that is not an absolute URL with a host, or a part that does not fit one. what() is a
// sentence naming what is wrong (never the URL itself, which may carry a key).
class UrlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Url {
 public:
  // An absolute URL with a scheme and a host. Spaces, control characters and malformed parts are
  // refused (UrlError).
  static Url parse(std::string_view text);
  // The same, without the error.
  static std::optional<Url> tryParse(std::string_view text);
  // `scheme`://`authority``path`, where `authority` is a host with an optional ":port" (as settings
  // name servers). The authority may not carry a path, query, fragment or user; the path is taken as
  // written (it must start with "/" when not empty).
  static Url from(std::string_view scheme, std::string_view authority, std::string_view path = {});

  Url(const Url& other);
  Url& operator=(const Url& other);
  Url(Url&&) noexcept;
  Url& operator=(Url&&) noexcept;
  ~Url();

  std::string scheme() const;
  // The host name or address; an IPv6 address without its brackets.
  std::string host() const;
  // The port the URL names, or none.
  std::optional<int> port() const;
  // The port the URL names, else the scheme's default (443 for https, 80 for http).
  int effectivePort() const;
  // The path as it stands in the URL (percent-encoded), "/" at least.
  std::string path() const;
  // The query without "?", as it stands (percent-encoded); none when the URL has none.
  std::optional<std::string> query() const;
  // The query's name=value pairs in order, percent-decoded ("+" stays "+"). An item without "=" has
  // an empty value.
  std::vector<std::pair<std::string, std::string>> queryItems() const;
  bool isHttp() const;  // http or https
  // `reference` (a Location header's value: absolute, or relative to this URL) as an absolute URL
  // read against this one, or none when it does not make one with a host.
  std::optional<Url> resolved(std::string_view reference) const;

  // Appends "/" and `segment` percent-encoded (every byte but A-Z a-z 0-9 - . _ ~), so the segment
  // stays one segment whatever it holds.
  Url& appendPathSegment(std::string_view segment);
  // Appends name=value to the query, both percent-encoded the same way.
  Url& appendQueryItem(std::string_view name, std::string_view value);

  std::string string() const;
  friend bool operator==(const Url& a, const Url& b) { return a.string() == b.string(); }

 private:
  struct Handle;
  explicit Url(std::unique_ptr<Handle> handle);
  void replaceWith(const std::string& text);
  std::unique_ptr<Handle> handle_;
};

// `text` with every byte but A-Z a-z 0-9 - . _ ~ written as %XX (upper-case digits).
std::string percentEncoded(std::string_view text);
// `text` with every %XX of two hex digits turned into its byte; any other "%" stays as it is.
std::string percentDecoded(std::string_view text);

}  // namespace brisel::platform
