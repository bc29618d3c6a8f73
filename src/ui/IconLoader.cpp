/*
 * Turns a list of candidate addresses into one decoded logo, asking memory, then disk, then the
 * network for each address in turn. load() drives this: fetch() reports an Outcome, and load()
 * turns it into a result, a remembered failure or a move to the next candidate. `lock_` guards
 * `recent_`, `byUrl_` and `failed_`, and is released before disk reads, decoding and requests. Two
 * workers may therefore fetch the same address at once, and the later remember() replaces the
 * earlier entry.
 */
#include "ui/IconLoader.h"

#include "platform/Text.h"
#include "platform/Url.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <charconv>

namespace brisel::ui {

namespace {

bool isLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string::npos;
}

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The decoder's own allocation limit, in MiB: a picture within maxSourcePixels fits in it.
int allocationLimitMiB(long long maxSourcePixels) {
  // Four bytes a pixel: 4096 × 4096 pixels make 64 MiB, so the limit is 65. The lower bound of 1
  // matters because Qt takes a limit of 0 as no limit.
  const long long bytes = maxSourcePixels * 4;
  return static_cast<int>(std::clamp<long long>(bytes / (1024 * 1024) + 1, 1, 1024));
}

}  // namespace

IconLoader::IconLoader(Options options) : options_(std::move(options)) {
  // Options may carry a null session, and fetch() uses the pointer unchecked.
  if (!options_.session) options_.session = std::make_shared<platform::HttpSession>();
  if (options_.cacheFolder)
    disk_.emplace(*options_.cacheFolder, options_.cacheBytes, platform::Date::now,
                  wallet::MarketHTTPCache::Policy::anyAge);
}

bool IconLoader::allowed(const std::string& url) const {
  const auto parsed = platform::Url::tryParse(url);
  if (!parsed) return false;
  const std::string scheme = parsed->scheme();
  if (scheme == "https") return true;
  return scheme == "http" && options_.allowLoopbackHttp && isLoopback(parsed->host());
}

bool IconLoader::hasFailed(const std::string& url) const {
  const std::lock_guard guard(lock_);
  return failed_.count(url) > 0;
}

std::optional<IconLoader::Found> IconLoader::cached(const std::vector<std::string>& urls) const {
  const std::lock_guard guard(lock_);
  for (const auto& url : urls) {
    // A hit here leaves the order of `recent_` alone, unlike a hit in load(), so it does not put
    // off the logo's eviction.
    if (const auto at = byUrl_.find(url); at != byUrl_.end()) return Found{url, at->second->second};
  }
  return std::nullopt;
}

std::optional<QImage> IconLoader::kept(const std::string& url) {
  if (const auto found = cached({url})) return found->image;
  // The rules hold for stored answers too: an address refused now is not served from disk.
  if (!disk_ || !allowed(url)) return std::nullopt;
  const auto entry = disk_->find(url);
  if (!entry) return std::nullopt;
  QImage image = decode(entry->body, options_.maxSourcePixels);
  if (image.isNull()) return std::nullopt;
  remember(url, image);
  return image;
}

void IconLoader::remember(const std::string& url, const QImage& image) {
  const std::lock_guard guard(lock_);
  if (const auto at = byUrl_.find(url); at != byUrl_.end()) {
    // The list node goes first, since the map entry is what leads to it.
    recent_.erase(at->second);
    byUrl_.erase(at);
  }
  recent_.emplace_front(url, image);
  // List iterators stay valid while other nodes come and go, which is what lets the map hold them.
  byUrl_[url] = recent_.begin();
  // With a `memoryCount` of 0 or less the new entry is dropped at once and memory stays empty.
  while (static_cast<int>(recent_.size()) > std::max(options_.memoryCount, 0)) {
    // The key is read from the node, so this must come before pop_back() destroys it.
    byUrl_.erase(recent_.back().first);
    recent_.pop_back();
  }
}

void IconLoader::markFailed(const std::string& url) {
  const std::lock_guard guard(lock_);
  failed_.insert(url);
}

QImage IconLoader::decode(const std::string& bytes, long long maxSourcePixels) {
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(allocationLimitMiB(maxSourcePixels));
  // Asked before read(), so an oversized picture is turned away without decoding its pixels. A
  // format that cannot tell its size gives an invalid one and counts as no picture.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() ||
      static_cast<long long>(size.width()) * size.height() > maxSourcePixels)
    return {};
  // Shrinks but does not enlarge: 512 × 256 becomes 128 × 64. A 2000 × 3 strip would scale to 128
  // × 0, which expandedTo() raises to 128 × 1.
  if (std::max(size.width(), size.height()) > thumbnailPixels)
    reader.setScaledSize(
        size.scaled(thumbnailPixels, thumbnailPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image;
}

IconLoader::Outcome IconLoader::fetch(const std::string& url, std::stop_token stop, QImage& image) {
  const auto first = platform::Url::tryParse(url);
  if (!first || !allowed(url)) return Outcome::failed;
  const std::string scheme = first->scheme();
  std::string current = url;
  // Hops 0 to 5 make six requests at most, so five redirects are followed and a sixth ends in
  // failure.
  for (int hop = 0; hop <= maxRedirects; ++hop) {
    platform::HttpRequest request;
    request.url = current;
    request.headers.push_back({"Accept", "image/png,image/jpeg,image/gif,image/*;q=0.8"});
    request.timeout = options_.timeout;
    request.connectTimeout = options_.timeout;
    // Fresh for each hop, so the body of a redirect does not end up in the picture.
    std::string body;
    bool tooLarge = false;
    const std::size_t limit = options_.maxBodyBytes;
    request.onResponse = [&](const platform::HttpResponseHead& head) {
      if (const auto length = head.header("Content-Length")) {
        std::size_t n = 0;
        const std::string_view text = platform::trimmingSpacesAndTabs(*length);
        // A length too big for size_t counts as too large. One that is not a number is passed
        // over, and the count in `onBody` still holds the limit.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error == std::errc::result_out_of_range || (error == std::errc() && n > limit)) {
          tooLarge = true;
          return false;
        }
      }
      return true;
    };
    request.onBody = [&](std::span<const std::uint8_t> bytes) {
      // Checked before appending, so `body` stays within the limit even when no length was
      // declared.
      if (body.size() + bytes.size() > limit) {
        tooLarge = true;
        return false;
      }
      body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return true;
    };
    platform::HttpResponse response;
    try {
      response = options_.session->send(request, stop);
    } catch (const platform::HttpError& error) {
      if (error.kind() == platform::HttpError::Kind::cancelled) return Outcome::stopped;
      if (error.kind() == platform::HttpError::Kind::cannotConnect) return Outcome::skipped;
      return Outcome::failed;  // too large, timed out, TLS, a transfer error
    }
    if (isRedirect(response.status)) {
      const auto location = response.header("Location");
      if (!location) return Outcome::failed;
      // A relative Location is resolved against the address of this hop, not the first one.
      const auto next = platform::Url::parse(current).resolved(*location);
      // allowed() alone would let a loopback http address lead to https, hence the comparison of
      // schemes.
      if (!next || next->scheme() != scheme || !allowed(next->string())) return Outcome::failed;
      current = next->string();
      continue;
    }
    if (response.status != 200) return Outcome::failed;
    image = decode(body, options_.maxSourcePixels);
    if (image.isNull()) return Outcome::failed;
    // Stored under the address first asked for, not the one redirects led to, because load() and
    // kept() look it up by candidate. Only an answer that decoded gets here.
    if (disk_) disk_->store(url, response, body);
    return Outcome::found;
  }
  return Outcome::failed;  // too many redirects
}

std::optional<IconLoader::Found> IconLoader::load(const std::vector<std::string>& urls,
                                                  std::stop_token stop) {
  for (const auto& url : urls) {
    if (stop.stop_requested()) return std::nullopt;
    {
      const std::lock_guard guard(lock_);
      if (failed_.count(url)) continue;
      if (const auto at = byUrl_.find(url); at != byUrl_.end()) {
        // Splicing moves the node to the front without invalidating the iterator in `byUrl_`.
        recent_.splice(recent_.begin(), recent_, at->second);
        return Found{url, at->second->second};
      }
    }
    if (disk_ && allowed(url)) {
      if (const auto kept = disk_->find(url)) {
        // A stored answer that no longer decodes is not a failure: control falls through to the
        // network.
        QImage image = decode(kept->body, options_.maxSourcePixels);
        if (!image.isNull()) {
          remember(url, image);
          return Found{url, std::move(image)};
        }
      }
    }
    QImage image;
    switch (fetch(url, stop, image)) {
      case Outcome::found:
        remember(url, image);
        return Found{url, std::move(image)};
      case Outcome::stopped:
        return std::nullopt;
      case Outcome::skipped:
        continue;
      case Outcome::failed:
        if (stop.stop_requested()) return std::nullopt;  // the stop may have cut the answer short
        markFailed(url);
        continue;
    }
  }
  return std::nullopt;
}

}  // namespace brisel::ui
