#include "app/kit/ExplorerLink.h"

#include "platform/Url.h"

namespace brisel::app {

std::string explorerLink(std::string_view base, std::initializer_list<std::string_view> segments) {
  // The base is a setting: only a plain https origin (with an optional path) may lead the link.
  if (base.find_first_of("?#@") != std::string_view::npos) return {};
  const auto url = platform::Url::tryParse(base);
  if (!url || url->scheme() != "https" || url->host().empty() || url->query()) return {};
  std::string host = url->host();
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  if (const auto port = url->port()) host += ":" + std::to_string(*port);
  std::string path = url->path();
  while (!path.empty() && path.back() == '/') path.pop_back();
  try {
    auto link = platform::Url::from("https", host, path);
    for (const auto segment : segments) {
      if (segment.empty()) return {};
      link.appendPathSegment(segment);
    }
    return link.string();
  } catch (const platform::UrlError&) {
    return {};
  }
}

}  // namespace brisel::app
