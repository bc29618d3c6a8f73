#pragma once

// The VESK Intents token list kept for 600 seconds: in memory, and in a cache file so that it
// survives a restart. The file's modification time is its age, so the memory copy read from it
// expires with it. A stale copy is never used, not even when a fetch fails. The program builds one
// cache and hands it to every Drovo client; its lock serialises the memory copy and the file.

#include "platform/Date.h"
#include "wallet/intents/IntentsToken.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace brisel::wallet {

class IntentsTokenCache {
 public:
  static constexpr double maxAge = 600;
  static constexpr const char* fileName = "brisel-drovo-tokens.json";

  // `file` none: memory only. `now` is the clock ages are measured by.
  explicit IntentsTokenCache(std::optional<std::filesystem::path> file,
                             std::function<platform::Date()> now = platform::Date::now);

  // The cache file in the program's caches folder.
  static std::filesystem::path defaultFile();

  // The list while it is fresh: the memory copy when it is not empty and younger than 600 s, else the
  // file when it is younger than 600 s and reads (an empty array in it included). None otherwise.
  std::optional<std::vector<IntentsToken>> fresh();
  // Takes a list with the time now and writes the file whole (a failed write is ignored).
  void store(const std::vector<IntentsToken>& list);

 private:
  std::optional<std::filesystem::path> file_;
  std::function<platform::Date()> now_;
  std::mutex lock_;
  std::vector<IntentsToken> list_;
  std::optional<platform::Date> at_;  // none: never (the distant past)
};

}  // namespace brisel::wallet
