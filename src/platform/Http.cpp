#include "platform/Http.h"

#include "platform/EndpointSetting.h"
#include "platform/Log.h"
#include "platform/TransportFailure.h"
#include "platform/Text.h"
#include "platform/Url.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace brisel::platform {
namespace {

// libcurl's global state is set up once, before any handle exists, and kept for the process.
void initCurlOnce() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

HttpError::Kind kindOf(CURLcode code) {
  if (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) return HttpError::Kind::pinnedKeyMismatch;
  switch (curlTransportFailure(static_cast<int>(code)).value_or(TransportFailure::other)) {
    case TransportFailure::noConnection:
      return HttpError::Kind::cannotConnect;
    case TransportFailure::tookTooLong:
      return HttpError::Kind::timedOut;
    case TransportFailure::badCertificate:
      return HttpError::Kind::tls;
    case TransportFailure::cutOff:
    case TransportFailure::unreadable:
    case TransportFailure::other:
      break;
  }
  return HttpError::Kind::transport;
}

// One easy handle in its own multi handle. The multi handle keeps the connection cache, so a channel
// that goes back to the pool keeps its connection open for the next request to the same host; the
// multi handle also lets a stop request wake a transfer that waits for the network.
struct Channel {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  Channel() : multi(curl_multi_init()), easy(curl_easy_init()) {
    if (!multi || !easy) throw HttpError(HttpError::Kind::transport, "could not create an HTTP handle");
  }
  ~Channel() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
};

// Everything one transfer's callbacks touch. They all run on the thread that sends the request.
struct Transfer {
  const HttpRequest* request = nullptr;
  CURL* easy = nullptr;
  std::stop_token stop;
  HttpResponse response;
  std::vector<HttpHeader> pendingHeaders;
  bool headDelivered = false;
  bool aborted = false;
  bool cancelled = false;
  // libcurl was about to write the request to its connection: from then on the server may read it.
  bool sent = false;
  // When a stop that came after the request went out ends it (the request's stop grace).
  std::optional<std::chrono::steady_clock::time_point> stopDeadline;

  // Whether the stop asked for ends the transfer now: at once before the request went out, else once
  // its grace has passed.
  bool stopsNow() {
    if (!stop.stop_requested()) return false;
    if (!sent || request->stopGrace.count() <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!stopDeadline) stopDeadline = now + request->stopGrace;
    return now >= *stopDeadline;
  }
  // How long the loop may wait for the network before it looks at the stop again, in milliseconds.
  int pollMilliseconds() const {
    constexpr int most = 1000;
    if (!stopDeadline) return most;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*stopDeadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, most));
  }

  bool deliverHead() {
    if (headDelivered) return true;
    headDelivered = true;
    response.headers = pendingHeaders;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (request->onResponse && !request->onResponse(response)) {
      aborted = true;
      return false;
    }
    return true;
  }
};

std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t.pendingHeaders.clear();  // a new response (after a redirect or an interim 1xx)
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    t.pendingHeaders.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
  }
  return size * count;
}

std::size_t onBodyBytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.stopsNow()) {
    t.cancelled = true;
    return 0;
  }
  if (!t.deliverHead()) return 0;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data), n);
  if (t.request->onBody) {
    if (!t.request->onBody(bytes)) {
      t.aborted = true;
      return 0;
    }
  } else {
    t.response.body.insert(t.response.body.end(), bytes.begin(), bytes.end());
  }
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.stopsNow()) {
    t.cancelled = true;
    return 1;
  }
  return 0;
}

// libcurl calls this once the connection stands (or was taken from the cache), right before it writes
// the request: the last moment at which a stop leaves the server without a byte of it.
int onRequestReady(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.stop.stop_requested()) {
    t.cancelled = true;
    return CURL_PREREQFUNC_ABORT;
  }
  t.sent = true;
  return CURL_PREREQFUNC_OK;
}

}  // namespace

std::optional<std::string> HttpResponseHead::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (equalsIgnoringAsciiCase(h.name, name)) return h.value;
  }
  return std::nullopt;
}

HttpError::HttpError(Kind kind, std::string message, int curlCode, bool requestSent)
    : std::runtime_error(std::move(message)), kind_(kind), curlCode_(curlCode), requestSent_(requestSent) {}

struct HttpSession::Impl {
  Options options;
  mutable std::mutex mutex;
  std::condition_variable_any freed;
  std::map<std::string, std::vector<std::unique_ptr<Channel>>> idle;  // by scheme://host:port
  std::map<std::string, int> busy;
  bool invalidated = false;

  // OpenSSL calls this once per full handshake, in place of its own chain verification, which it then
  // runs unchanged: the hook only looks at the leaf.
  static int verifyChain(X509_STORE_CTX* store, void* arg) {
    const auto* self = static_cast<const Impl*>(arg);
    if (X509* leaf = X509_STORE_CTX_get0_cert(store)) {
      unsigned char* der = nullptr;
      const int n = i2d_X509(leaf, &der);
      if (n > 0) {
        try {
          self->options.onHandshake(std::span<const std::uint8_t>(der, static_cast<std::size_t>(n)));
        } catch (...) {
          // An observer's failure must not decide the handshake.
        }
        OPENSSL_free(der);
      }
    }
    return X509_verify_cert(store);
  }

  static CURLcode onSSLContext(CURL*, void* sslContext, void* arg) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), &Impl::verifyChain, arg);
    return CURLE_OK;
  }

  std::unique_ptr<Channel> acquire(const std::string& host, std::stop_token stop) {
    std::unique_lock lock(mutex);
    const auto limit = options.maxConnectionsPerHost;
    const bool ok = freed.wait(lock, stop, [&] { return invalidated || limit <= 0 || busy[host] < limit; });
    if (!ok) throw HttpError(HttpError::Kind::cancelled, "request cancelled");
    if (invalidated) throw HttpError(HttpError::Kind::cancelled, "session invalidated");
    ++busy[host];
    auto& pool = idle[host];
    if (!pool.empty()) {
      auto channel = std::move(pool.back());
      pool.pop_back();
      return channel;
    }
    lock.unlock();
    try {
      return std::make_unique<Channel>();
    } catch (...) {
      release(host, nullptr);
      throw;
    }
  }

  void release(const std::string& host, std::unique_ptr<Channel> channel) {
    std::unique_ptr<Channel> drop;
    {
      std::lock_guard lock(mutex);
      --busy[host];
      if (channel && !invalidated) {
        idle[host].push_back(std::move(channel));
      } else {
        drop = std::move(channel);
      }
    }
    freed.notify_all();
  }
};

HttpSession::HttpSession() : HttpSession(Options{}) {}

HttpSession::HttpSession(Options options) : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->options = std::move(options);
}

HttpSession::~HttpSession() = default;

void HttpSession::invalidate() {
  std::map<std::string, std::vector<std::unique_ptr<Channel>>> drop;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->invalidated = true;
    drop.swap(impl_->idle);
  }
  impl_->freed.notify_all();
}

bool HttpSession::isInvalidated() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->invalidated;
}

HttpResponse HttpSession::send(const HttpRequest& request, std::stop_token stop) {
  using Kind = HttpError::Kind;
  if (request.method.empty() || hasLineBreak(request.method) ||
      request.method.find(' ') != std::string::npos) {
    throw HttpError(Kind::invalidRequest, "invalid HTTP method");
  }
  // A service whose setting was refused is not asked, at no address.
  if (auto refused = refusedSettingTextOf(request.url)) throw HttpError(Kind::refusedSetting, std::move(*refused));
  const auto url = Url::tryParse(request.url);
  if (!url) throw HttpError(Kind::invalidRequest, "invalid URL");
  if (!url->isHttp()) throw HttpError(Kind::invalidRequest, "unsupported URL scheme");
  const bool https = url->scheme() == "https";
  const std::string hostKey =
      url->scheme() + "://" + url->host() + ":" + std::to_string(url->effectivePort());
  if (request.followRedirects) {
    for (const auto& h : request.headers) {
      if (equalsIgnoringAsciiCase(h.name, "Authorization") ||
          equalsIgnoringAsciiCase(h.name, "Proxy-Authorization")) {
        throw HttpError(Kind::invalidRequest, "a request with credentials may not follow redirects");
      }
    }
  }
  curl_slist* headers = nullptr;
  const auto freeHeaders = [&] { curl_slist_free_all(headers); };
  for (const auto& h : request.headers) {
    if (h.name.empty() || hasLineBreak(h.name) || hasLineBreak(h.value) ||
        h.name.find(':') != std::string::npos) {
      freeHeaders();
      throw HttpError(Kind::invalidRequest, "invalid HTTP header");
    }
    // "Name;" is libcurl's way of sending a header with an empty value.
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    headers = curl_slist_append(headers, line.c_str());
  }
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip for bodies

  std::unique_ptr<Channel> channel;
  try {
    channel = impl_->acquire(hostKey, stop);
  } catch (...) {
    freeHeaders();
    throw;
  }
  CURL* easy = channel->easy;
  Transfer t;
  t.request = &request;
  t.easy = easy;
  t.stop = stop;

  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A request that is stopped (or times out) while its host name is still being looked up ends at
  // once: libcurl lets its lookup thread finish alone instead of waiting for the system resolver,
  // which can take many seconds where DNS is slow or dropped, and would hold up quitting that long.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, impl_->options.userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  if (request.idleTimeout.count() > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(request.idleTimeout.count() / 1000)));
  }
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, impl_->options.tlsSessionResumption ? 1L : 0L);
  curl_blob roots{};
  if (impl_->options.trustedRootsPEM) {
    roots.data = impl_->options.trustedRootsPEM->data();
    roots.len = impl_->options.trustedRootsPEM->size();
    roots.flags = CURL_BLOB_NOCOPY;
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &roots);
  }
  if (request.pinnedPublicKey)
    curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, request.pinnedPublicKey->c_str());
  if (impl_->options.onHandshake) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Impl::onSSLContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, impl_.get());
  }
  if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || !request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                     request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
    if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBodyBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &onRequestReady);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);

  CURLcode result = CURLE_OK;
  {
    curl_multi_add_handle(channel->multi, easy);
    // Wakes the poll below at once when the request is cancelled.
    std::stop_callback wake(stop, [multi = channel->multi] { curl_multi_wakeup(multi); });
    int running = 1;
    while (true) {
      if (curl_multi_perform(channel->multi, &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      if (!running) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(channel->multi, &left)) {
          if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
        }
        break;
      }
      if (t.stopsNow()) {
        t.cancelled = true;
        break;
      }
      curl_multi_poll(channel->multi, nullptr, 0, t.pollMilliseconds(), nullptr);
    }
    curl_multi_remove_handle(channel->multi, easy);
  }
  freeHeaders();

  if (!t.cancelled && !t.aborted && result == CURLE_OK) {
    t.deliverHead();
    char* ip = nullptr;
    long connects = 0;
    auto& c = t.response.connection;
    if (curl_easy_getinfo(easy, CURLINFO_LOCAL_IP, &ip) == CURLE_OK && ip) c.localAddress = ip;
    curl_easy_getinfo(easy, CURLINFO_LOCAL_PORT, &c.localPort);
    if (curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip) c.remoteAddress = ip;
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &c.remotePort);
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    c.reused = connects == 0;
  }
  // A channel whose transfer was cut short may hold a half-used connection; libcurl closes those
  // itself, so the channel can still go back to the pool.
  impl_->release(hostKey, std::move(channel));

  if (t.cancelled) throw HttpError(Kind::cancelled, "request cancelled", 0, t.sent);
  if (t.aborted) throw HttpError(Kind::aborted, "request stopped by its receiver", 0, t.sent);
  if (result != CURLE_OK) {
    // The user reads the app's own sentence; libcurl's wording stays in the log.
    const char* detail = curl_easy_strerror(result);
    Log("http").warning(std::string("request failed: ") + detail + " (" + std::to_string(static_cast<int>(result)) + ")");
    const auto failure = curlTransportFailure(static_cast<int>(result));
    throw HttpError(kindOf(result), failure ? std::string(transportSentence(*failure)) : std::string(detail),
                    static_cast<int>(result), t.sent);
  }
  return std::move(t.response);
}

}  // namespace brisel::platform
