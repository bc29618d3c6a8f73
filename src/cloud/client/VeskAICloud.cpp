/*
 * Builds the cloud's addresses from settings, sends the requests and turns answers into typed
 * results or a Failure. The calls that read content pass the response through ok(), so their
 * parsers see 2xx bodies; checkKey() reads the status itself, and serverKey() ignores it.
 * Attestations and completions can travel over a caller's GatewayConnection with a pinned key, and
 * otherwise use the client's shared session. Requests that carry the API key do not follow
 * redirects. SharedQuota, at the end, keeps a daily count in the user defaults.
 */
#include "cloud/client/VeskAICloud.h"

#include "cloud/attestation/X509Lite.h"
#include "core/agent/EventStream.h"
#include "platform/Base64.h"
#include "platform/UserDefaults.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/Url.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>

namespace brisel::cloud {
namespace {

using nlohmann::json;
using platform::HttpHeader;
using platform::HttpRequest;

// Gives a null value for malformed JSON and for valid JSON that is no object, such as a bare
// array. Callers therefore need one is_object() test and no exception handling of their own.
json parsedObject(std::span<const std::uint8_t> body) {
  try {
    auto value = json::parse(body.begin(), body.end());
    if (value.is_object()) return value;
  } catch (const json::exception&) {}
  return json();
}

// A host setting is a host name with an optional ":port"; anything more (a path, a query, a user) could
// turn the fixed paths below into another address, so such a setting is ignored.
std::string hostSetting(const platform::UserDefaults& d, std::string_view key, const std::string& fallback) {
  const auto value = d.string(key);
  if (!value || value->empty()) return fallback;
  try {
    (void)platform::Url::from("https", *value);
  } catch (const platform::UrlError&) {
    return fallback;
  }
  return *value;
}

}  // namespace

// ---- Endpoints ----

CloudEndpoints CloudEndpoints::from(const platform::UserDefaults& defaults) {
  // Starts from the built-in values, so each bad or missing setting falls back by itself without
  // disturbing the others.
  CloudEndpoints e;
  e.apiHost = hostSetting(defaults, apiHostKey, e.apiHost);
  e.consoleHost = hostSetting(defaults, consoleHostKey, e.consoleHost);
  e.buildersHost = hostSetting(defaults, buildersHostKey, e.buildersHost);
  const bool customNRAS = defaults.string(nrasHostKey).has_value();
  e.nrasHost = hostSetting(defaults, nrasHostKey, e.nrasHost);
  e.nrasIssuer = hostSetting(defaults, nrasIssuerKey, customNRAS ? "https://" + e.nrasHost : e.nrasIssuer);
  return e;
}

std::string CloudEndpoints::base() const { return platform::Url::from("https", apiHost, "/v1").string(); }
std::string CloudEndpoints::nras() const {
  return platform::Url::from("https", nrasHost, "/v3/attest/gpu").string();
}
std::string CloudEndpoints::nrasKeys() const {
  return platform::Url::from("https", nrasHost, "/.well-known/jwks.json").string();
}
std::string CloudEndpoints::dashboard() const {
  std::string origin = platform::Url::from("https", consoleHost).string();
  if (origin.ends_with('/')) origin.pop_back();  // the bare origin, as the console links itself
  return origin;
}
std::string CloudEndpoints::builders() const {
  return platform::Url::from("https", buildersHost, "/join").string();
}
std::string CloudEndpoints::verificationCenter() const {
  return platform::Url::from("https", consoleHost, "/verify").string();
}

// ---- Failure ----

VeskAICloud::Failure::Failure(Kind kind, long code, std::string message, std::string consoleHost)
    : kind_(kind),
      code_(code),
      message_(std::move(message)),
      consoleHost_(std::move(consoleHost)),
      description_(description()) {}

// The constructor stores this text in description_, so the kind, code, message and console host
// must be initialised before it. Cases are tried from specific to general: the two kinds without a
// status return at once, known statuses get advice, and the rest fall through to the code with the
// server's message.
std::string VeskAICloud::Failure::description() const {
  switch (kind_) {
    case Kind::bad:
      return message_;
    case Kind::noKey:
      return "Add your VESK AI Cloud API key in Settings, Private Cloud.";
    case Kind::http:
      break;
  }
  if (code_ == 401 || code_ == 403)
    return "VESK AI Cloud didn't accept the API key. Check it in Settings, Private Cloud.";
  if (code_ == 402) {
    return "Your VESK AI Cloud credits have run out. Add credits at " + consoleHost_ + ".";
  }
  if (code_ == 429) return "VESK AI Cloud is busy. Try again in a moment.";
  // A redirect status ends up here because the requests that carry a key or a report turn
  // redirects off, and ok() treats everything outside 200 to 299 as a failure.
  if (code_ >= 300 && code_ <= 399) {
    return "VESK AI Cloud tried to send the request to another address (HTTP " + std::to_string(code_) +
           "). Brisel sends prompts and keys only to the address it checked, so nothing was sent there.";
  }
  std::string text = "VESK AI Cloud answered " + std::to_string(code_);
  if (!message_.empty()) {
    // The first 160 characters (code points), never a cut UTF-8 sequence.
    std::size_t end = 0, count = 0;
    // Each round takes one lead byte and then its continuation bytes, those of the form 10xxxxxx.
    // A two-byte "é" therefore counts once, and 160 of them keep 320 bytes. Both loops test the
    // length first, so a message that ends in the middle of a sequence is not read past its end.
    while (end < message_.size() && count < 160) {
      ++end;
      while (end < message_.size() && (static_cast<unsigned char>(message_[end]) & 0xC0) == 0x80) ++end;
      ++count;
    }
    text += ": " + message_.substr(0, end);
  }
  return text;
}

// ---- Client ----

VeskAICloud::VeskAICloud(Options options)
    : VeskAICloud(std::make_shared<platform::HttpSession>(
                      platform::HttpSession::Options{.trustedRootsPEM = options.trustedRootsPEM}),
                  options) {}

VeskAICloud::VeskAICloud(std::shared_ptr<platform::HttpSession> session, Options options)
    : session_(std::move(session)), options_(std::move(options)) {}

// Each call gives a separate object with an empty handshake list, so one check's keys do not mix
// with another's. It uses the same trust roots as the client's own session.
std::shared_ptr<GatewayConnection> VeskAICloud::newConnection() const {
  return std::make_shared<GatewayConnection>(options_.trustedRootsPEM);
}

// Returns silently for 2xx and throws for everything else, so code after a call to it may rely on
// success. An unreadable error body still throws, just with an empty message.
void VeskAICloud::ok(const platform::HttpResponse& response, const CloudEndpoints& endpoints) {
  if (response.status >= 200 && response.status <= 299) return;
  const json body = parsedObject(response.body);
  std::string message;
  // Tries error.message, then message, then detail, and takes the first that is a string. An
  // "error" that is a plain string does not match the first form, so the search goes on to the
  // top-level fields.
  if (body.is_object()) {
    const auto error = body.find("error");
    if (error != body.end() && error->is_object() && error->contains("message") &&
        (*error)["message"].is_string()) {
      message = (*error)["message"].get<std::string>();
    } else if (body.contains("message") && body["message"].is_string()) {
      message = body["message"].get<std::string>();
    } else if (body.contains("detail") && body["detail"].is_string()) {
      message = body["detail"].get<std::string>();
    }
  }
  throw Failure::http(response.status, std::move(message), endpoints.consoleHost);
}

platform::Bytes VeskAICloud::get(const std::string& url, const std::vector<HttpHeader>& headers,
                                 std::chrono::milliseconds timeout, std::stop_token stop) const {
  HttpRequest request{.method = "GET", .url = url};
  request.timeout = timeout;
  // Caller headers replace a default of the same name, whatever its case, instead of being sent
  // twice: passing "accept" changes the value of the existing "Accept" entry. The merged list is
  // also what decides about redirects below.
  std::vector<HttpHeader> merged{{"Accept", "application/json"}};
  for (const auto& h : headers) {
    const auto same = std::find_if(merged.begin(), merged.end(), [&](const HttpHeader& m) {
      return platform::equalsIgnoringAsciiCase(m.name, h.name);
    });
    if (same != merged.end()) {
      same->value = h.value;
    } else {
      merged.push_back(h);
    }
  }
  // A request with a key goes to the address it names or nowhere; listings and published keys may
  // follow the server to where it moved them.
  request.followRedirects = std::none_of(merged.begin(), merged.end(), [](const HttpHeader& h) {
    return platform::equalsIgnoringAsciiCase(h.name, "Authorization");
  });
  request.headers = std::move(merged);
  auto response = session_->send(request, std::move(stop));
  ok(response, options_.endpoints);
  return std::move(response.body);
}

// Sends no key, so get() lets this listing follow redirects.
std::vector<VeskAICloud::Model> VeskAICloud::models(std::stop_token stop) const {
  return teeModels(get(options_.endpoints.base() + "/models", {}, std::chrono::seconds(30), std::move(stop)));
}

// Filters the listing down to the models that can be offered. A body without a "data" array gives
// an empty list instead of an error.
std::vector<VeskAICloud::Model> VeskAICloud::teeModels(std::span<const std::uint8_t> body) {
  const json top = parsedObject(body);
  if (!top.is_object() || !top.contains("data") || !top["data"].is_array()) return {};
  // All or nothing: one element that is not a string makes the whole list absent. ["tools", 3]
  // thus counts as no feature list, and the model is dropped.
  const auto strings = [](const json& value) -> std::optional<std::vector<std::string>> {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : value) {
      if (!v.is_string()) return std::nullopt;
      out.push_back(v.get<std::string>());
    }
    return out;
  };
  const auto contains = [](const std::vector<std::string>& list, const char* what) {
    return std::find(list.begin(), list.end(), what) != list.end();
  };
  std::vector<Model> models;
  // Checked in a pass of its own before anything is collected: a single entry that is no object
  // voids the whole listing, not just that entry.
  for (const auto& entry : top["data"]) {
    if (!entry.is_object()) return {};
  }
  for (const auto& entry : top["data"]) {
    if (!entry.contains("id") || !entry["id"].is_string()) continue;
    const auto id = entry["id"].get<std::string>();
    // A JSON value of another type compares unequal to the string, so an owner that is a number or
    // null is filtered out without a type test.
    if (!entry.contains("owned_by") || entry["owned_by"] != "veskai") continue;
    // Readiness is an opt-out: a missing or non-boolean flag keeps the model, and just an explicit
    // false removes it.
    if (entry.contains("is_ready") && entry["is_ready"].is_boolean() && !entry["is_ready"].get<bool>())
      continue;
    const auto features =
        entry.contains("supported_features") ? strings(entry["supported_features"]) : std::nullopt;
    // Support for tools must be stated. An absent or malformed feature list drops the model,
    // unlike the modalities below.
    if (!features || !contains(*features, "tools")) continue;
    const auto modalities =
        entry.contains("output_modalities") ? strings(entry["output_modalities"]) : std::nullopt;
    // Absent or malformed modalities are read as text, so such a model stays; a list of just
    // "image" removes it.
    if (!contains(modalities.value_or(std::vector<std::string>{"text"}), "text")) continue;
    const std::string lower = platform::asciiLowercased(id);
    if (lower.find("abliterated") != std::string::npos) continue;

    // The id doubles as the display name until the listing supplies one. Context length and prices
    // are copied when they have the expected type; otherwise the fields keep their defaults.
    Model m{id, id};
    if (entry.contains("name") && entry["name"].is_string()) m.name = entry["name"].get<std::string>();
    if (entry.contains("context_length") && entry["context_length"].is_number_integer()) {
      m.contextLength = entry["context_length"].get<std::int64_t>();
    }
    if (entry.contains("pricing") && entry["pricing"].is_object()) {
      const auto& p = entry["pricing"];
      if (p.contains("input") && p["input"].is_number()) m.inputPrice = p["input"].get<double>();
      if (p.contains("output") && p["output"].is_number()) m.outputPrice = p["output"].get<double>();
    }
    models.push_back(std::move(m));
  }
  // Puts the default model first and the others in byte order of their ids. Comparing the two
  // flags for inequality first keeps the ordering strict: two entries that are both the default
  // fall through to the id comparison.
  std::stable_sort(models.begin(), models.end(), [](const Model& a, const Model& b) {
    const bool aDefault = a.id == defaultModel, bDefault = b.id == defaultModel;
    if (aDefault != bDefault) return aDefault;
    return a.id < b.id;
  });
  return models;
}

// Converts a hex digest to the form libcurl expects for a pinned key: "sha256//" followed by the
// base64 of the 32 raw bytes, which is 44 characters. Encoding the hex text itself would give a
// pin that matches no key.
std::string VeskAICloud::pin(const std::string& spkiHex) {
  const auto digest = platform::hexDecode(spkiHex, platform::HexPrefix::optional);
  // A pin that is no digest pins nothing that could match: the request fails as a mismatch.
  const platform::Bytes bytes = digest && digest->size() == 32 ? *digest : platform::Bytes(32, 0);
  return "sha256//" + platform::base64Encode(bytes);
}

// Learns the server's current key by making one unpinned request on a throwaway session and
// hashing the leaf seen in its handshake. A separate session guarantees a new handshake; a reused
// connection would show no certificate. The ordinary certificate checks still apply, and a failed
// transfer throws.
std::string VeskAICloud::serverKey(std::stop_token stop) const {
  auto seen = std::make_shared<std::vector<std::string>>();
  auto seenLock = std::make_shared<std::mutex>();
  platform::HttpSession::Options o;
  o.maxConnectionsPerHost = 1;
  o.trustedRootsPEM = options_.trustedRootsPEM;
  o.tlsSessionResumption = false;
  // The list and its mutex are held by shared pointers captured by value, so the callback owns
  // what it writes to. A leaf that cannot be parsed is swallowed here and shows up below as an
  // empty list.
  o.onHandshake = [seen, seenLock](std::span<const std::uint8_t> leaf) {
    try {
      auto key = platform::hexEncode(platform::sha256(X509Lite::spki(leaf)));
      std::lock_guard guard(*seenLock);
      seen->push_back(std::move(key));
    } catch (const std::exception&) {}
  };
  platform::HttpSession probe(std::move(o));
  HttpRequest request{.method = "GET", .url = options_.endpoints.base() + "/models"};
  request.headers = {{"Accept", "application/json"}};
  request.timeout = std::chrono::seconds(30);
  request.followRedirects = false;       // the key of this address, not of one it points to
  probe.send(request, std::move(stop));  // any status will do: only the handshake matters
  std::lock_guard guard(*seenLock);
  // An empty list becomes a TLS error, so callers receive either a key or an exception, never an
  // empty string to pin.
  if (seen->empty()) throw platform::HttpError(platform::HttpError::Kind::tls, "no server certificate seen");
  return seen->back();
}

// The connection pointer decides two things together: whether the report is asked to include the
// TLS fingerprint, and whether the request's route is recorded. Without it the shared session is
// used and the use stays empty. The pin is independent of both.
VeskAICloud::Attestation VeskAICloud::attestation(const std::string& model, const std::string& nonce,
                                                  GatewayConnection* tls, std::stop_token stop,
                                                  const std::optional<std::string>& pinnedSPKI) const {
  auto url = platform::Url::parse(options_.endpoints.base() + "/attestation/report");
  url.appendQueryItem("model", model)
      .appendQueryItem("provider", "vesk")
      .appendQueryItem("signing_algo", "ecdsa")
      .appendQueryItem("nonce", nonce)
      .appendQueryItem("include_tls_fingerprint", tls ? "true" : "false");
  HttpRequest request{.method = "GET", .url = url.string()};
  request.headers = {{"Accept", "application/json"}, {"x-no-aliasing", "true"}};
  request.timeout = std::chrono::seconds(60);
  // The report must come from the address it attests.
  request.followRedirects = false;
  if (pinnedSPKI) request.pinnedPublicKey = pin(*pinnedSPKI);
  std::optional<GatewayConnection::Use> use;
  platform::HttpResponse response;
  if (tls) {
    auto sent = tls->data(request, std::move(stop));
    response = std::move(sent.response);
    use = sent.use;
  } else {
    response = session_->send(request, std::move(stop));
  }
  // The status is checked before parsing, so an error page is reported as a Failure with its code
  // and not as an unreadable report.
  ok(response, options_.endpoints);
  // Parsing must come before the next line, which moves the raw body out of the response.
  auto bundle = AttestationBundle::parse(response.body);
  return Attestation{std::move(response.body), std::move(bundle), std::move(use)};
}

// Reports failures as a result instead of throwing: transport errors, stop requests and unexpected
// statuses such as 429 or 503 become unchecked. rejected is kept for a clear refusal, so a network
// problem does not condemn a good key.
VeskAICloud::KeyCheck VeskAICloud::checkKey(const std::string& key, std::stop_token stop) const {
  HttpRequest request{.method = "POST", .url = options_.endpoints.base() + "/check_api_key"};
  request.headers = {{"Authorization", "Bearer " + key}, {"Accept", "application/json"}};
  request.timeout = std::chrono::seconds(10);
  request.followRedirects = false;  // the key goes to the cloud's own address only
  platform::HttpResponse response;
  try {
    response = session_->send(request, std::move(stop));
  } catch (const std::exception&) {
    return KeyCheck::unchecked;
  }
  const long s = response.status;
  if (s >= 200 && s <= 299) {
    // Only an answer that says so counts: a 2xx from something that is not the key service (a
    // captive portal, a proxy) proves nothing about the key.
    const json body = parsedObject(response.body);
    if (body.is_object() && body.contains("valid") && body["valid"].is_boolean()) {
      return body["valid"].get<bool>() ? KeyCheck::valid : KeyCheck::rejected;
    }
    return KeyCheck::unchecked;
  }
  if (s == 401 || s == 403) return KeyCheck::rejected;
  if (s == 402) return KeyCheck::noCredits;
  return KeyCheck::unchecked;
}

// Sends the given bytes as they are, without parsing or rebuilding the JSON, so what the caller
// built or hashed is what travels. There is no retry: a transfer error or a status outside 2xx is
// thrown to the caller.
VeskAICloud::Completion VeskAICloud::complete(const platform::Bytes& body, const std::string& key,
                                              GatewayConnection* on,
                                              const std::optional<std::string>& pinnedSPKI,
                                              std::stop_token stop) const {
  HttpRequest request{.method = "POST", .url = options_.endpoints.base() + "/chat/completions"};
  request.headers = {{"Authorization", "Bearer " + key},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/json"},
                     {"Accept-Encoding", "identity"},
                     {"x-no-aliasing", "true"}};
  request.body = body;
  request.timeout = std::chrono::seconds(180);
  // The prompt and the key go to the attested address only: a redirect, even to a server that shows
  // the pinned key, is refused (ok() reports it) and nothing is sent on.
  request.followRedirects = false;
  // Without a pin the ordinary certificate checks alone decide, so a caller that wants the prompt
  // bound to an attested key has to pass it. A server with another key then fails the transfer.
  if (pinnedSPKI) request.pinnedPublicKey = pin(*pinnedSPKI);
  Completion result;
  platform::HttpResponse response;
  if (on) {
    auto sent = on->data(request, std::move(stop));
    response = std::move(sent.response);
    // Filled in just for a caller's own connection, so the route can be compared with the one that
    // carried the attestation.
    result.use = sent.use;
  } else {
    response = session_->send(request, std::move(stop));
  }
  ok(response, options_.endpoints);
  result.body = std::move(response.body);
  return result;
}

std::optional<ResponseSignature> VeskAICloud::signature(const std::string& id, const std::string& key,
                                                        std::stop_token stop) const {
  // The id comes from the server: it is one path segment, whatever it holds.
  auto address = platform::Url::parse(options_.endpoints.base() + "/signature");
  address.appendPathSegment(id).appendQueryItem("signing_algo", "ecdsa");
  const auto url = address.string();
  // Makes up to five attempts with a growing pause: after attempts 1 to 4 it waits 1, 2, 3 and 4
  // steps, ten steps in total. There is no pause after the fifth.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    try {
      // The stop token is copied, not moved, because later rounds need it. Every exception counts
      // as a failed attempt, including a refused key, and so does a 2xx body that holds no
      // readable record; the caller sees an empty result, not the cause.
      const auto body = get(url, {{"Authorization", "Bearer " + key}}, std::chrono::seconds(20), stop);
      if (auto record = ResponseSignature::fromJSON(body)) return record;
    } catch (const std::exception&) {}
    if (attempt < 5) {
      // Tested after a failed attempt, so a stop request does not lead into another wait.
      if (stop.stop_requested()) return std::nullopt;
      core::waitFor(stop, options_.signatureRetryStep * attempt);
    }
  }
  return std::nullopt;
}

// The model id goes in as a query item and not by string concatenation, so characters such as "/"
// or "&" in it cannot change the address.
std::string VeskAICloud::verifyURL(const std::string& model) const {
  return platform::Url::parse(options_.endpoints.verificationCenter())
      .appendQueryItem("model", model)
      .string();
}

// ---- Shared quota ----

std::string SharedQuota::today() {
  // Uses the local calendar day, so the quota turns over at the user's midnight. localtime_r fills
  // a caller-owned struct and avoids the static buffer of localtime. The text needs 10 characters
  // and a terminator, which fit in 16.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// A count belongs to the day stored beside it. When that day is missing or differs from today the
// count reads as 0, so the reset needs no write and no timer.
int SharedQuota::used(const platform::UserDefaults& defaults) {
  const auto day = defaults.string(dayKey);
  if (!day || *day != today()) return 0;
  return static_cast<int>(defaults.integer(countKey).value_or(0));
}

// Clamped at zero, so a stored count above the daily limit does not give a negative remainder.
int SharedQuota::left(const platform::UserDefaults& defaults) { return std::max(perDay - used(defaults), 0); }

void SharedQuota::advance(platform::UserDefaults& defaults) {
  // The count must be read before the day is written. With 7 stored for yesterday, used() gives 0
  // and the new count is 1; had today's date been written first, the old 7 would have become 8.
  const int next = used(defaults) + 1;
  defaults.set(countKey, next);
  defaults.set(dayKey, today());
}

}  // namespace brisel::cloud
