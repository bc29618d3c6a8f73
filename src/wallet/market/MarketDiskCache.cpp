#include "wallet/market/MarketDiskCache.h"

#include "platform/AtomicFile.h"

#include <sys/stat.h>

#include <string>

namespace brisel::wallet {

namespace {

// The caches are small files of the program's own; anything larger is not one.
constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

// Whether the containers of a JSON text never nest deeper than `limit` (brackets inside strings do
// not count), checked before the parser, which recurses, reads it.
bool withinDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

MarketDiskCache::MarketDiskCache(std::filesystem::path folder, std::function<platform::Date()> now)
    : folder_(std::move(folder)), now_(now ? std::move(now) : platform::Date::now) {}

bool MarketDiskCache::acceptsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::filesystem::path> MarketDiskCache::file(std::string_view key) const {
  if (!acceptsKey(key)) return std::nullopt;
  return folder_ / ("brisel-" + std::string(key) + ".json");
}

std::optional<platform::Date> MarketDiskCache::saved(std::string_view key) const {
  const auto path = file(key);
  if (!path) return std::nullopt;
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return platform::Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) +
                                  static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

std::optional<std::string> MarketDiskCache::loadText(std::string_view key, double maxAge) const {
  const auto date = saved(key);
  if (!date) return std::nullopt;
  const double age = now_().secondsSince(*date);
  // A date in the future is a clock that was moved: a small skew passes, a larger one would trust
  // the copy for as long as the clock was off.
  if (!(age < maxAge) || age < -futureSkew) return std::nullopt;
  std::optional<std::string> text;
  try {
    const auto path = *file(key);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxFileBytes) return std::nullopt;
    text = platform::readFile(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!text || !withinDepth(*text, maxDepth)) return std::nullopt;
  return text;
}

void MarketDiskCache::saveText(std::string_view key, std::string_view text) const {
  const auto path = file(key);
  if (!path) return;
  // The caches folder is the system's to make: a cache never creates it.
  std::error_code missing;
  if (!std::filesystem::is_directory(folder_, missing)) return;
  try {
    platform::writeFileAtomically(*path, text, 0600);
  } catch (const std::exception&) {}
}

}  // namespace brisel::wallet
