/*
 * Serves the token list from memory first and from the cache file second, and fills both on a
 * store. One lock covers each call including its file access, so other threads wait while the file
 * is read or written. Any failure to read the file ends as none, the same result as having no
 * fresh list.
 */
#include "wallet/intents/IntentsTokenCache.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <sys/stat.h>

namespace brisel::wallet {

IntentsTokenCache::IntentsTokenCache(std::optional<std::filesystem::path> file,
                                     std::function<platform::Date()> now)
    : file_(std::move(file)), now_(std::move(now)) {}

std::filesystem::path IntentsTokenCache::defaultFile() { return platform::paths::caches() / fileName; }

std::optional<std::vector<IntentsToken>> IntentsTokenCache::fresh() {
  std::lock_guard guard(lock_);
  const platform::Date now = now_();
  // An empty list in memory is not served from here; the call goes on to the file.
  if (!list_.empty() && at_ && now.secondsSince(*at_) < maxAge) return list_;
  if (!file_) return std::nullopt;
  struct stat info {};
  if (::stat(file_->c_str(), &info) != 0) return std::nullopt;
  const platform::Date modified = platform::Date::fromUnix(static_cast<double>(info.st_mtim.tv_sec) +
                                                           static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
  if (now.secondsSince(modified) >= maxAge) return std::nullopt;
  try {
    const auto text = platform::readFile(*file_);
    if (!text) return std::nullopt;
    auto list = IntentsToken::listFromJSON(readJSON(*text));
    list_ = list;
    // The copy takes the file's time, not the present one: a list read from a file 400 seconds old
    // is served for less than 200 more.
    at_ = modified;
    return list;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void IntentsTokenCache::store(const std::vector<IntentsToken>& list) {
  std::lock_guard guard(lock_);
  list_ = list;
  at_ = now_();
  if (!file_) return;
  try {
    JSON array = JSON::array();
    for (const auto& token : list) array.push_back(token.toJSON());
    platform::writeFileAtomically(*file_, writeJSON(array));
  } catch (const std::exception&) {
    // The memory copy stands; the next process fetches again.
  }
}

}  // namespace brisel::wallet
