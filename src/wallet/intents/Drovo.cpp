/*
 * Turns typed calls into single HTTP exchanges with the quote service and their answers into
 * values or a DrovoError. tokens, quote, status and submitDeposit each shape a path, query or body
 * and hand it to request, which builds the URL and headers, runs the transport and sorts success
 * from failure by status alone. The transport is a plain function, so urlSession is just one way
 * to supply it. Apart from the shared token cache, the exchanges change nothing in the client. The
 * static helpers find the partner token, build explorer addresses and convert times to and from
 * text.
 */
#include "wallet/intents/Drovo.h"

#include "core/json/SafeJSON.h"
#include "core/tools/Secrets.h"
#include "platform/Url.h"
#include "wallet/intents/IntentsTokenCache.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cmath>

namespace brisel::wallet {

namespace {

// Folds empty text into none, so a held value is a token worth sending and jwt_ needs no second
// test for emptiness.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// Checks the range before it reads, so a position past the end gives false. number relies on this
// having passed for the same range.
bool digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Does no checking of its own: the range must have passed digits. With the two or four digits read
// here the int can't overflow.
int number(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// Reads "YYYY-MM-DDTHH:MM:SS", then a fraction when `fraction` (required then, refused otherwise),
// then "Z" or "+HH:MM"/"-HH:MM".
std::optional<platform::Date> readDate(std::string_view text, bool fraction) {
  // Twenty is the 19 fixed characters plus at least one for the zone. Every fixed position is
  // proved here, before number reads it.
  if (text.size() < 20 || !digits(text, 0, 4) || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' ||
      !digits(text, 8, 2) || text[10] != 'T' || !digits(text, 11, 2) || text[13] != ':' ||
      !digits(text, 14, 2) || text[16] != ':' || !digits(text, 17, 2)) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = number(text, 0, 4) - 1900;
  parts.tm_mon = number(text, 5, 2) - 1;
  parts.tm_mday = number(text, 8, 2);
  parts.tm_hour = number(text, 11, 2);
  parts.tm_min = number(text, 14, 2);
  parts.tm_sec = number(text, 17, 2);
  // Second 60 is let through for leap seconds; timegm carries it over, so 12:00:60 reads as
  // 12:01:00.
  if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  double seconds = 0;
  if (fraction) {
    if (at >= text.size() || text[at] != '.') return std::nullopt;
    ++at;
    const std::size_t start = at;
    double scale = 0.1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // ".25" adds 2 * 0.1, then 5 * 0.01. There is no limit on the number of digits.
      seconds += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    // A dot with no digit after it is refused.
    if (at == start) return std::nullopt;
  }
  int offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    // The first digits call proves that at + 2 exists; the size test must then come before text[at
    // + 3] is read.
    if (!digits(text, at + 1, 2) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(text, at + 4, 2)) {
      return std::nullopt;
    }
    const int hours = number(text, at + 1, 2);
    const int minutes = number(text, at + 4, 2);
    if (hours > 23 || minutes > 59) return std::nullopt;
    // Seconds by which the written time is ahead of UTC, subtracted at the end: "12:00:00+01:00"
    // gives 3600 and so 11:00:00 UTC.
    offset = sign * (hours * 3600 + minutes * 60);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Text left after the zone makes the whole date invalid.
  if (at != text.size()) return std::nullopt;
  // The day must exist in its month: a normalising conversion would move 31 April to 1 May.
  std::tm check = parts;
  // timegm takes the fields as UTC, whatever the machine's time zone, and rewrites its argument in
  // normal form. That is why it gets a copy, which is then compared with the parts as read.
  const time_t unix = timegm(&check);
  if (check.tm_mday != parts.tm_mday || check.tm_mon != parts.tm_mon) return std::nullopt;
  return platform::Date::fromUnix(static_cast<double>(unix) - offset + seconds);
}

}  // namespace

Drovo::Drovo(std::string base, std::optional<std::string> jwt, Transport transport,
             std::shared_ptr<IntentsTokenCache> cache, std::string signingKey)
    : base_(std::move(base)),
      jwt_(nonEmpty(std::move(jwt))),
      transport_(std::move(transport)),
      cache_(std::move(cache)),
      signingKey_(std::move(signingKey)) {}

// The copy holds the same cache pointer, so a token list fetched through one client also serves
// the other.
Drovo Drovo::withJWT(std::optional<std::string> jwt) const {
  Drovo copy = *this;
  copy.jwt_ = jwt && !jwt->empty() ? std::move(jwt) : std::nullopt;
  return copy;
}

// The first source that is not empty wins, and an empty DROVO_JWT falls through to the next one.
// The call can write: a token found in the settings is moved on the way.
std::optional<std::string> Drovo::configuredJWT(platform::UserDefaults& defaults) {
  if (const char* env = std::getenv("DROVO_JWT"); env && *env) return std::string(env);
  if (auto stored = nonEmpty(core::Secrets::get(defaults, jwtDefaultsKey))) return stored;
  // A key saved by an older version sits in the settings file in the clear: it moves into the
  // keychain, and leaves the settings only once the keychain holds it.
  auto old = nonEmpty(defaults.string(jwtDefaultsKey));
  if (!old) return nonEmpty(core::Secrets::get(defaults, builtInJWTKey));
  if (core::Secrets::set(defaults, old, jwtDefaultsKey)) {
    // A failed removal is tolerated, since the keychain already holds the token and is read before
    // the settings. When the keychain write itself fails, the token is still returned and the move
    // is tried again at the next call.
    try {
      defaults.remove(jwtDefaultsKey);
    } catch (const std::exception&) {}
  }
  return old;
}

// The returned function shares ownership of the session, so it stays usable after the caller lets
// go of its own pointer. Each call collects into a buffer of its own, which keeps concurrent
// requests apart.
Drovo::Transport Drovo::urlSession(std::shared_ptr<platform::HttpSession> session) {
  return [session](const platform::HttpRequest& request, std::stop_token stop) {
    platform::HttpRequest bounded = request;
    auto body = std::make_shared<platform::Bytes>();
    bounded.onBody = [body](std::span<const std::uint8_t> chunk) {
      // Tested before the chunk is added, so the buffer never grows past the limit; a body of
      // exactly maxAnswerBytes still fits.
      if (body->size() + chunk.size() > maxAnswerBytes) return false;
      body->insert(body->end(), chunk.begin(), chunk.end());
      return true;
    };
    const platform::HttpResponse response = session->send(bounded, stop);
    return Answer{std::move(*body), response.status};
  };
}

JSON Drovo::request(std::string_view path, std::string_view method, const std::vector<QueryItem>& query,
                    const std::optional<JSON>& body, std::stop_token stop) const {
  platform::Url url = platform::Url::parse(base_);
  std::size_t start = 0;
  // Splits the path at slashes and drops empty segments, so "/v0//tokens" adds just "v0" and
  // "tokens". A trailing slash leads to one last empty segment, which is skipped before the loop
  // ends.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const auto segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (!segment.empty()) url.appendPathSegment(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (const auto& [name, value] : query) url.appendQueryItem(name, value);

  platform::HttpRequest http;
  http.method = std::string(method);
  http.url = url.string();
  http.timeout = timeout;
  http.headers.push_back({"Accept", "application/json"});
  if (jwt_) http.headers.push_back({"Authorization", "Bearer " + *jwt_});
  if (body) {
    // Written before the transport runs, so a body that can't be serialised throws with nothing
    // sent.
    const std::string text = core::safeData(*body, {.prettyPrinted = false, .sortedKeys = true});
    http.headers.push_back({"Content-Type", "application/json"});
    http.body.assign(text.begin(), text.end());
  }

  const Answer answer = transport_(http, stop);
  // A body that isn't JSON raises no error of its own. On a success status the caller gets null
  // and must cope with it; on an error status the message falls back to the HTTP text.
  JSON value;  // null unless the answer reads as JSON
  try {
    value = readJSON(std::string_view(reinterpret_cast<const char*>(answer.body.data()), answer.body.size()));
  } catch (const std::exception&) {
    value = nullptr;
  }
  if (answer.status >= 200 && answer.status <= 299) return value;
  std::string message = "HTTP " + std::to_string(answer.status);
  if (value.is_object() && !value.empty()) {
    // The service's text replaces the default only when "message" is a string; another type keeps
    // "HTTP 500" and the like.
    if (const JSON* text = member(value, "message"); text && text->is_string())
      message = text->get<std::string>();
  }
  throw DrovoError(answer.status, std::move(message));
}

// `force` skips reading the cache but not writing it, so a forced fetch also renews the list for
// later calls.
std::vector<IntentsToken> Drovo::tokens(bool force, std::stop_token stop) const {
  if (!force && cache_) {
    if (auto list = cache_->fresh()) return std::move(*list);
  }
  const JSON answer = request("v0/tokens", "GET", {}, std::nullopt, stop);
  std::vector<IntentsToken> list = IntentsToken::listFromJSON(answer);
  // Thrown before the store, so an empty answer can't replace a list already cached.
  if (list.empty()) throw DrovoError(200, "Drovo returned no tokens");
  if (cache_) cache_->store(list);
  return list;
}

IntentsQuote Drovo::quote(const IntentsQuoteRequest& request, std::stop_token stop) const {
  // `this->` is needed because the parameter hides the method of the same name.
  const JSON answer = this->request("v0/quote", "POST", {}, request.body(), stop);
  return IntentsQuote(request, answer, signingKey_);
}

IntentsSwapState Drovo::status(const std::string& depositAddress, const std::optional<std::string>& memo,
                               std::stop_token stop) const {
  std::vector<QueryItem> query{{"depositAddress", depositAddress}};
  if (memo) query.emplace_back("depositMemo", *memo);
  return IntentsSwapState(request("v0/status", "GET", query, std::nullopt, stop));
}

// Optional fields are left out when absent, not sent as null. An error status still throws,
// although the JSON of a success is dropped.
void Drovo::submitDeposit(const std::string& txHash, const std::string& depositAddress,
                          const std::optional<std::string>& veskSender,
                          const std::optional<std::string>& memo, std::stop_token stop) const {
  JSON body = JSON::object();
  body["txHash"] = txHash;
  body["depositAddress"] = depositAddress;
  if (veskSender) body["veskSenderAccount"] = *veskSender;
  // The name is "memo" in this body but "depositMemo" in the status query.
  if (memo) body["memo"] = *memo;
  request("v0/deposit/submit", "POST", {}, body, stop);
}

std::optional<std::string> Drovo::explorer(std::string_view depositAddress) {
  const std::string text = std::string(explorerBase) + "/transactions/" + std::string(depositAddress);
  // Bytes outside ASCII are refused whether char is signed or not: they are negative and so below
  // the blank, or else at 0x80 and above.
  for (const char c : text) {
    // What a URL may hold as written: printable ASCII without blanks, quotes or angle brackets.
    if (c <= ' ' || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}') {
      return std::nullopt;
    }
  }
  if (!platform::Url::tryParse(text)) return std::nullopt;
  return text;
}

// readDate takes one form per call, so text without a fraction fails the first attempt and is read
// by the second.
std::optional<platform::Date> Drovo::date(std::string_view text) {
  if (auto withFraction = readDate(text, true)) return withFraction;
  return readDate(text, false);
}

std::string Drovo::dateText(platform::Date date) {
  const double unix = date.unixSeconds();
  // Rounds down, not towards zero, so the fraction stays non-negative before 1970: -0.25 becomes
  // second -1 and 750 milliseconds.
  double whole = std::floor(unix);
  long long millis = std::llround((unix - whole) * 1000);
  // Rounding can reach a full second: 5.9996 gives 5 and 1000 milliseconds, carried here to 6.000
  // so that the text keeps three digits.
  if (millis >= 1000) {
    whole += 1;
    millis -= 1000;
  }
  const time_t seconds = static_cast<time_t>(whole);
  std::tm parts{};
  // gmtime_r fills the caller's struct, where gmtime would use storage shared between threads.
  gmtime_r(&seconds, &parts);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
  return text;
}

}  // namespace brisel::wallet
