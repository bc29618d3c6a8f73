#pragma once

// The app's loader of logo pictures from outside services (coin icons, stock logos, token lists'
// logo addresses): it keeps decoded logos in memory, remembers every address that failed so that no
// dead address is asked twice in a run, and keeps the answers on disk, served at any age before the
// network is asked. Thread-safe: loads run on the image provider's workers, several at once.
//
// Addresses come from outside (token lists), so every one is held to the same rules: https only
// (plain http to this computer's loopback addresses only when the options allow it, for tests), no
// redirect to another scheme or to an address these rules refuse, an answer of at most
// `maxBodyBytes`, and a picture of at most `maxSourcePixels` before it is decoded.

#include "platform/Http.h"
#include "wallet/market/MarketHTTPCache.h"

#include <QImage>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace brisel::ui {

class IconLoader {
 public:
  static constexpr std::chrono::seconds requestTimeout{15};
  static constexpr std::size_t defaultDiskBytes = 52'428'800;  // 50 MiB
  static constexpr std::size_t defaultMaxBodyBytes = 4 * 1024 * 1024;
  static constexpr int defaultMemoryCount = 400;
  static constexpr int thumbnailPixels = 128;  // the longer side of a decoded logo, at most
  static constexpr long long defaultMaxSourcePixels = 4096LL * 4096LL;
  static constexpr int maxRedirects = 5;

  struct Options {
    std::shared_ptr<platform::HttpSession> session = std::make_shared<platform::HttpSession>();
    // The folder of the answers kept on disk; none keeps none.
    std::optional<std::filesystem::path> cacheFolder{};
    std::size_t cacheBytes = defaultDiskBytes;
    std::chrono::milliseconds timeout = requestTimeout;
    std::size_t maxBodyBytes = defaultMaxBodyBytes;
    long long maxSourcePixels = defaultMaxSourcePixels;
    int memoryCount = defaultMemoryCount;
    // Lets plain http reach 127.0.0.0/8, ::1 and "localhost": the tests' local servers.
    bool allowLoopbackHttp = false;
  };

  // What a load gave: the logo and the address it came from, or none.
  struct Found {
    std::string url;
    QImage image;
  };

  explicit IconLoader(Options options);
  IconLoader(const IconLoader&) = delete;
  IconLoader& operator=(const IconLoader&) = delete;

  // The decoded logo of the first address, in list order, that has one in memory. No network, no
  // disk, no side effect.
  std::optional<Found> cached(const std::vector<std::string>& urls) const;

  // The first logo the candidates yield, tried in order: an address that failed before is skipped
  // unasked, one in memory answers at once, one kept on disk answers without the network, and any
  // other is fetched. A fetch that fails (a status other than 200, an answer that is no picture, a
  // refused address, a time-out, a transfer error) marks its address failed and the next is tried.
  // A stop ends the load at once and marks nothing; a connection that never opened (no route, name
  // unknown, refused) marks nothing either, and the next candidate is tried. Blocks the caller.
  std::optional<Found> load(const std::vector<std::string>& urls, std::stop_token stop = {});

  // The logo of `url` from memory, else from the disk (kept in memory again), without the network:
  // for a view that found it in memory a moment ago, in case it was evicted since.
  std::optional<QImage> kept(const std::string& url);

  bool hasFailed(const std::string& url) const;
  // Whether the rules let `url` be asked at all.
  bool allowed(const std::string& url) const;

  // `bytes` decoded as a logo: its orientation applied, at most `thumbnailPixels` on the longer
  // side; a null image when it is no picture or larger than `maxSourcePixels` before decoding.
  static QImage decode(const std::string& bytes, long long maxSourcePixels = defaultMaxSourcePixels);

 private:
  enum class Outcome { found, failed, skipped, stopped };
  Outcome fetch(const std::string& url, std::stop_token stop, QImage& image);
  void remember(const std::string& url, const QImage& image);
  void markFailed(const std::string& url);

  Options options_;
  std::optional<wallet::MarketHTTPCache> disk_;
  mutable std::mutex lock_;
  // The decoded logos, the most recently used first, at most memoryCount of them.
  std::list<std::pair<std::string, QImage>> recent_;
  std::unordered_map<std::string, std::list<std::pair<std::string, QImage>>::iterator> byUrl_;
  std::set<std::string> failed_;
};

}  // namespace brisel::ui
