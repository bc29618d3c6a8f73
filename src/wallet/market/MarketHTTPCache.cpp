/*
 * Keeps GET answers on disk, each file holding one line of JSON header, a newline and the raw
 * body. store turns the response headers into rules and writes or drops the copy, find reads it
 * back and works out from the stored time whether it may be served unasked, and revalidated
 * rewrites it after a 304. These three take the lock, while write, forget and trim rely on their
 * caller holding it. total_ follows the bytes on disk; a failed write, removal or listing clears
 * it, so that the next trim counts again.
 */
#include "wallet/market/MarketHTTPCache.h"

#include "platform/AtomicFile.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/crypto/Digest.h"
#include "wallet/JSON.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>
#include <vector>

namespace brisel::wallet {

namespace {

constexpr std::string_view suffix = ".answer";
// The header line of an entry is small; a longer one is no entry of ours.
constexpr std::size_t maxHeaderBytes = 16 * 1024;

std::optional<double> seconds(std::string_view text) {
  text = platform::trimmingSpacesAndTabs(text);
  // Accepts the quoted form too, so max-age="60" reads as 60. The size test keeps a single quote
  // mark from being taken as both ends.
  if (!text.empty() && text.front() == '"' && text.back() == '"' && text.size() >= 2)
    text = text.substr(1, text.size() - 2);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for long long means a very long lifetime, not an unreadable one, so it
  // becomes 1e12 seconds. A negative one falls through to the next line and gives none.
  if (error == std::errc::result_out_of_range && !text.empty() && text.front() != '-') return 1e12;
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return static_cast<double>(value);
}

std::optional<std::string> text(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

}  // namespace

// An empty now is replaced by the platform clock, because calling an empty std::function throws.
MarketHTTPCache::MarketHTTPCache(std::filesystem::path folder, std::size_t maxBytes,
                                 std::function<platform::Date()> now, Policy policy)
    : folder_(std::move(folder)),
      maxBytes_(maxBytes),
      now_(now ? std::move(now) : platform::Date::now),
      policy_(policy) {}

std::filesystem::path MarketHTTPCache::file(const std::string& url) const {
  // Hashing gives a file name of fixed length and plain characters whatever the URL contains. The
  // URL cannot be read back from it, which is why write also puts the URL in the header.
  const auto digest = platform::sha256(platform::asBytes(url));
  return folder_ / (platform::hexEncode(digest) + std::string(suffix));
}

MarketHTTPCache::Rules MarketHTTPCache::rules(const platform::HttpResponseHead& head) {
  Rules out;
  if (const auto age = head.header("Age")) out.age = seconds(*age).value_or(0);
  const auto control = head.header("Cache-Control");
  if (!control) return out;
  std::string_view rest = *control;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = platform::trimmingSpacesAndTabs(rest.substr(0, comma));
    // After the last comma-separated part, rest becomes empty and ends the loop.
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const std::size_t equals = part.find('=');
    const std::string name =
        platform::asciiLowercased(platform::trimmingSpacesAndTabs(part.substr(0, equals)));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : part.substr(equals + 1);
    if (name == "no-store") {
      out.noStore = true;
    } else if (name == "no-cache") {
      out.maxAge = 0;  // kept, but asked again every time
    } else if (name == "max-age" && !(out.maxAge && *out.maxAge == 0)) {
      // A lifetime of 0 is not raised again, so "no-cache, max-age=60" and "max-age=60, no-cache"
      // both end at 0. An unreadable number leaves maxAge as it was.
      if (const auto n = seconds(value)) out.maxAge = *n;
    }
  }
  return out;
}

std::optional<MarketHTTPCache::Entry> MarketHTTPCache::find(const std::string& url) const {
  const std::lock_guard guard(lock_);
  std::optional<std::string> contents;
  try {
    const auto path = file(url);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so a file larger than the whole budget is not loaded
    // into memory.
    if (error || size > maxBytes_) return std::nullopt;
    contents = platform::readFile(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!contents) return std::nullopt;
  // Only the first newline separates the header from the body, so the body may contain newlines of
  // its own.
  const std::size_t line = contents->find('\n');
  if (line == std::string::npos || line > maxHeaderBytes) return std::nullopt;
  JSON header;
  try {
    header = readJSON(std::string_view(*contents).substr(0, line), JSONReadOptions{.maxDepth = 2});
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A header without a URL compares unequal as well, so a file that does not name this exact URL
  // counts as a miss.
  if (text(header, "url") != url) return std::nullopt;
  const JSON* stored = member(header, "stored");
  const JSON* maxAge = member(header, "maxAge");
  if (!stored || !stored->is_number() || !maxAge || !maxAge->is_number()) return std::nullopt;
  Entry entry;
  // stored already has the Age header subtracted. With max-age 60 and Age 20, an answer received
  // at 1000 is stored as 980, so it is fresh until just before 1040.
  const double age = now_().unixSeconds() - stored->get<double>();
  // A copy stored "in the future" (the clock went back) is not trusted to be fresh.
  entry.fresh = policy_ == Policy::anyAge || (age >= 0 && age < maxAge->get<double>());
  entry.etag = text(header, "etag");
  entry.lastModified = text(header, "lastModified");
  entry.body = contents->substr(line + 1);
  return entry;
}

void MarketHTTPCache::write(const std::string& url, double stored, double maxAge,
                            const std::optional<std::string>& etag,
                            const std::optional<std::string>& lastModified, std::string_view body) {
  JSON header{{"url", url}, {"stored", stored}, {"maxAge", maxAge}};
  if (etag) header["etag"] = *etag;
  if (lastModified) header["lastModified"] = *lastModified;
  std::string contents;
  try {
    contents = writeJSON(header);
  } catch (const std::exception&) {
    return;  // a header that is not UTF-8 text: not kept
  }
  // Limits the header to what find will accept, and the whole entry, with its newline, to the
  // budget.
  if (contents.size() > maxHeaderBytes || contents.size() + 1 + body.size() > maxBytes_) return;
  contents += '\n';
  contents.append(body);
  const auto path = file(url);
  std::uintmax_t before = 0;
  std::error_code error;
  // The size of the file about to be replaced is taken first, because the write below overwrites
  // it.
  if (const auto size = std::filesystem::file_size(path, error); !error) before = size;
  try {
    platform::writeFileAtomically(path, contents, 0600);
  } catch (const std::exception&) {
    total_.reset();  // whatever is there now, count it again
    return;
  }
  // With a total of 1000, replacing a 200-byte file by one of 300 gives 1100. The min keeps the
  // unsigned subtraction from wrapping if the old file is larger than the total.
  if (total_) *total_ = *total_ - std::min(*total_, before) + contents.size();
}

void MarketHTTPCache::forget(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return;
  // remove returns true only when a file was really deleted, so the total goes down just once for
  // it.
  if (std::filesystem::remove(path, error) && total_) *total_ -= std::min(*total_, size);
  if (error) total_.reset();
}

void MarketHTTPCache::store(const std::string& url, const platform::HttpResponseHead& head,
                            std::string_view body) {
  const Rules r = rules(head);
  const std::lock_guard guard(lock_);
  const auto etag = head.header("ETag");
  const auto lastModified = head.header("Last-Modified");
  // Under httpRules a copy with neither a lifetime nor a validator could not be served or
  // revalidated, so it is not worth keeping.
  if (r.noStore || (policy_ == Policy::httpRules && !r.maxAge && !etag && !lastModified)) {
    // Nothing to serve later: a copy kept from before would only be outdated.
    forget(file(url));
    return;
  }
  // A missing max-age is written as 0: under httpRules the copy is then stale at once and useful
  // only for revalidation, while under anyAge the lifetime is not consulted.
  write(url, now_().unixSeconds() - r.age, r.maxAge.value_or(0), etag, lastModified, body);
  trim();
}

std::optional<std::string> MarketHTTPCache::revalidated(const std::string& url,
                                                        const platform::HttpResponseHead& head) {
  // find takes the same lock, and std::mutex is not recursive, so this call must come before the
  // guard below.
  auto entry = find(url);
  if (!entry) return std::nullopt;
  const Rules r = rules(head);
  const std::lock_guard guard(lock_);
  if (r.noStore) {
    forget(file(url));
    return std::move(entry->body);
  }
  const auto etag = head.header("ETag");
  const auto lastModified = head.header("Last-Modified");
  // Rewriting the file also renews its modification time, which moves the entry to the back of the
  // order in which trim removes files.
  write(url, now_().unixSeconds() - r.age, r.maxAge.value_or(0), etag ? etag : entry->etag,
        lastModified ? lastModified : entry->lastModified, entry->body);
  return std::move(entry->body);
}

void MarketHTTPCache::trim() {
  // The folder is listed only when the total is unknown or over budget; other stores stop here.
  if (total_ && *total_ <= maxBytes_) return;
  struct Kept {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
  };
  std::vector<Kept> kept;
  std::uintmax_t total = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    // Files with another extension are neither counted nor removed.
    if (it->path().extension() != suffix) continue;
    std::error_code e;
    const auto size = it->file_size(e);
    const auto time = it->last_write_time(e);
    if (e) continue;
    kept.push_back({it->path(), time, size});
    total += size;
  }
  if (error) {
    total_.reset();
    return;
  }
  if (total > maxBytes_) {
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.time < b.time; });
    for (const Kept& k : kept) {
      if (total <= maxBytes_) break;
      std::error_code e;
      // A file that could not be removed stays in the total, and the loop goes on to the next
      // oldest.
      if (std::filesystem::remove(k.path, e)) total -= k.size;
    }
  }
  total_ = total;
}

}  // namespace brisel::wallet
