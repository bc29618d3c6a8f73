/*
 * Fetches market answers under a size cap and turns their text into JSON and numbers. data checks
 * the URL, builds one request, consults the disk cache when the call permits it, sends, and then
 * sorts the answer by status: a 304 to a kept copy is settled through the cache, other statuses
 * outside 200-299 throw, and a 200 may be stored. A caller can pass the returned body to decode
 * and read its fields with num, which hands text values to decimal.
 */
#include "wallet/market/MarketHTTP.h"

#include "platform/Url.h"
#include "wallet/WalletError.h"
#include "wallet/defi/BoundedAnswer.h"
#include "wallet/market/MarketError.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace brisel::wallet {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]? digits [. digits?]? ([eE] [+-]? digits)?, or [+-]? . digits ...: the decimal forms a strict
// text-to-number conversion accepts, and nothing else (no hex, no names of non-finite values).
bool isDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // Digits before and after the point count together, so "1." and ".5" pass while "." and a lone
  // sign are refused here.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Anything left over refuses the text: "0x1" stops at the x with i at 1 of 3.
  return i == text.size();
}

}  // namespace

MarketHTTP::MarketHTTP(Options options) : options_(std::move(options)) {
  // The default in Options does not help a caller that sets the session to null, so it is filled
  // in again here.
  if (!options_.session) options_.session = std::make_shared<platform::HttpSession>();
  if (options_.cacheFolder) cache_.emplace(*options_.cacheFolder, options_.cacheBytes, options_.now);
}

std::string MarketHTTP::data(std::string_view url, const std::optional<std::string>& json, bool fresh,
                             std::stop_token stop) const {
  return data(url, json, fresh, options_.maxAnswerBytes, std::move(stop));
}

std::string MarketHTTP::data(std::string_view url, const std::optional<std::string>& json, bool fresh,
                             std::size_t maxBytes, std::stop_token stop) const {
  const auto parsed = platform::Url::tryParse(url);
  if (!parsed || !parsed->isHttp()) throw MarketError::shape();
  platform::HttpRequest request;
  request.url = std::string(url);
  request.headers.push_back({"Accept", "application/json"});
  if (json) {
    request.method = "POST";
    request.body.assign(json->begin(), json->end());
    request.headers.push_back({"Content-Type", "application/json"});
  }
  request.idleTimeout = idleTimeout;
  request.timeout = requestTimeout;
  request.connectTimeout = idleTimeout;

  // Only GET answers are cached; a POST always goes to the server.
  const bool cached = !json && !fresh && cache_;
  std::optional<MarketHTTPCache::Entry> kept;
  if (cached) {
    kept = cache_->find(request.url);
    // A fresh copy ends the call before the session is used at all.
    if (kept && kept->fresh) return std::move(kept->body);
    if (kept && kept->etag) request.headers.push_back({"If-None-Match", *kept->etag});
    if (kept && kept->lastModified) request.headers.push_back({"If-Modified-Since", *kept->lastModified});
  }

  std::string body;
  const platform::HttpResponse response = sendBounded(
      *options_.session, std::move(request), maxBytes, body, [] { throw MarketError::shape(); }, stop);
  // A 304 has no body to return, so the text comes from the cache. The URL is copied again from
  // the parameter because request was moved from when it was sent.
  if (cached && kept && response.status == 304) {
    if (auto again = cache_->revalidated(std::string(url), response)) return std::move(*again);
    throw MarketError::http(304);
  }
  if (response.status < 200 || response.status > 299) throw MarketError::http(response.status);
  // Other successes such as 204 or 206 are returned but not stored. A call with fresh true leaves
  // cached false, so its answer does not replace a kept copy either.
  if (cached && response.status == 200) cache_->store(std::string(url), response, body);
  return body;
}

JSON MarketHTTP::decode(std::string_view text) const {
  try {
    return readJSON(text, JSONReadOptions{.maxDepth = options_.maxDepth});
  } catch (const WalletError&) {
    // Too deep (or an integer too long to hold): nothing a market answer needs.
    throw MarketError::shape();
  }
}

std::optional<double> MarketHTTP::decimal(std::string_view text) {
  if (!isDecimal(text)) return std::nullopt;
  // std::from_chars takes a leading minus but no plus. front() needs text that is not empty, which
  // isDecimal has already ensured by requiring a digit.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text of the right form can still be out of range: "1e999" passes isDecimal and is refused
  // here.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> MarketHTTP::num(const JSON* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return decimal(value->get_ref<const std::string&>());
  double out = 0;
  if (value->is_number_float()) {
    out = value->get<double>();
  } else if (value->is_number_unsigned()) {
    // Unsigned values are tested first because is_number_integer is true for them as well, and one
    // above 2^63 - 1 does not fit the signed read below.
    out = static_cast<double>(value->get<std::uint64_t>());
  } else if (value->is_number_integer()) {
    out = static_cast<double>(value->get<std::int64_t>());
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(out)) return std::nullopt;
  return out;
}

std::optional<double> MarketHTTP::num(const JSON& object, std::string_view key) {
  return num(member(object, key));
}

}  // namespace brisel::wallet
