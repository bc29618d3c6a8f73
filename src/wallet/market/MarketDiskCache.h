#pragma once

// The last fetched copy of a store's data, one JSON file per key in the caches folder, so a page can
// show it at once after a relaunch and skip a fetch while it is fresh. The file's modification time
// is its age. Every failure reads as "no copy": nothing is shown, logged or retried.
//
// File names are "brisel-" + key + ".json". A key is used only when it is one or more ASCII letters,
// digits and "-" (every key of the stores fits, base58 addresses and UUID texts included); any other
// key reads nothing and writes nothing, so a key can never name a file outside the folder or another
// kind of file. The folder is never created here: without it nothing is written. Writes are atomic: a reader sees the whole old copy or the whole new one. Holds no
// state besides its folder; may be used from any thread.

#include "platform/Date.h"

#include "core/json/SafeJSON.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

class MarketDiskCache {
 public:
  explicit MarketDiskCache(std::filesystem::path folder,
                           std::function<platform::Date()> now = platform::Date::now);

  const std::filesystem::path& folder() const { return folder_; }

  // Whether `key` may name a cache file.
  static bool acceptsKey(std::string_view key);

  // The file's modification date, or none (no such file, no date, a refused key).
  std::optional<platform::Date> saved(std::string_view key) const;

  // The stored value when the file is younger than `maxAge` seconds (a file exactly that old is
  // stale; one dated up to `futureSkew` seconds in the future is fresh, one dated further ahead is
  // stale) and decodes as T; otherwise none. A stale or
  // undecodable file stays as it is. `J` is the JSON type whose from_json reads T (the records'
  // own, unless said).
  template <class T, class J = nlohmann::json>
  std::optional<T> load(std::string_view key, double maxAge) const {
    const auto text = loadText(key, maxAge);
    if (!text) return std::nullopt;
    try {
      return J::parse(*text).template get<T>();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // Writes `value` as compact JSON; a value that cannot be written as JSON (a number that is not
  // finite, text that is not UTF-8) leaves the old file as it was.
  template <class T, class J = nlohmann::json>
  void save(std::string_view key, const T& value) const {
    std::string text;
    try {
      const J json = value;
      text = core::safeData(json);
    } catch (const std::exception&) {
      return;
    }
    saveText(key, text);
  }

  // The file's text under the age rule, when it is JSON nested no deeper than the cap.
  std::optional<std::string> loadText(std::string_view key, double maxAge) const;
  void saveText(std::string_view key, std::string_view text) const;

  // How far in the future a file's date may be and still count as fresh.
  static constexpr double futureSkew = 300;

  // Containers of a cache file that may be open at once.
  static constexpr std::size_t maxDepth = 64;

 private:
  std::optional<std::filesystem::path> file(std::string_view key) const;

  std::filesystem::path folder_;
  std::function<platform::Date()> now_;
};

}  // namespace brisel::wallet
