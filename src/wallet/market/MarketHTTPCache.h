#pragma once

// The on-disk cache of the market door's GET answers, for the callers that may be served from it:
// one file per URL in its own folder, at most a byte budget in all (the oldest files go first). An
// answer is kept only when the server allows it: "no-store" keeps nothing, "max-age" says how long
// a copy may be served unasked, and a copy with an ETag or a Last-Modified date is revalidated once
// it is stale. Thread-safe; the files are only touched under its lock, never while a request runs.
//
// A cache of pictures that do not change once published (logos by address) keeps every 200 answer
// instead, whatever its headers say of its age (only "no-store" is obeyed), and serves the copy
// unasked at any age: Policy::anyAge.

#include "platform/Date.h"
#include "platform/Http.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

class MarketHTTPCache {
 public:
  // 60 MiB.
  static constexpr std::size_t defaultBytes = 62'914'560;

  enum class Policy {
    httpRules,  // keep and serve as the answer's headers allow
    anyAge,     // keep every answer not marked "no-store"; serve it unasked at any age
  };

  struct Entry {
    std::string body;
    bool fresh = false;  // may be served without asking the server
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;
  };

  MarketHTTPCache(std::filesystem::path folder, std::size_t maxBytes = defaultBytes,
                  std::function<platform::Date()> now = platform::Date::now,
                  Policy policy = Policy::httpRules);

  const std::filesystem::path& folder() const { return folder_; }

  // The stored copy of `url`, if there is a readable one.
  std::optional<Entry> find(const std::string& url) const;
  // Keeps a 200 answer of `url` as its headers allow (or drops the copy when they forbid keeping it),
  // then trims the folder to the budget. Failures to write are ignored: the cache is an optimisation.
  void store(const std::string& url, const platform::HttpResponseHead& head, std::string_view body);
  // A 304 answer to a revalidation: the kept copy is fresh again for the new answer's lifetime (and
  // takes its validators when it sends new ones). Returns the kept body, or none when it is gone.
  std::optional<std::string> revalidated(const std::string& url, const platform::HttpResponseHead& head);

 private:
  struct Rules {
    bool noStore = false;
    std::optional<double> maxAge;  // seconds
    double age = 0;                // the Age header: how long the answer sat in caches on the way
  };
  static Rules rules(const platform::HttpResponseHead& head);
  std::filesystem::path file(const std::string& url) const;
  void write(const std::string& url, double stored, double maxAge, const std::optional<std::string>& etag,
             const std::optional<std::string>& lastModified, std::string_view body);
  void trim();

  void forget(const std::filesystem::path& path);

  std::filesystem::path folder_;
  std::size_t maxBytes_;
  std::function<platform::Date()> now_;
  Policy policy_;
  mutable std::mutex lock_;
  // The bytes of the folder's entries, counted once and then kept up to date, so that a store does
  // not list the whole folder; none until first counted.
  std::optional<std::uintmax_t> total_;
};

}  // namespace brisel::wallet
