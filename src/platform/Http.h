#pragma once

// The program's one HTTP client: a thin layer over libcurl (OpenSSL backend) shared by every network
// client (JSON-RPC, market and DeFi APIs, model downloads, the confidential cloud).
//
//   platform::HttpSession session;                       // keep it: it owns the open connections
//   platform::HttpRequest request{.method = "POST", .url = "https://host/v1/x"};
//   request.headers.push_back({"Content-Type", "application/json"});
//   request.body = ...;
//   auto response = session.send(request, stopToken);    // throws HttpError; any status is a response
//
// A session keeps finished connections open for reuse, at most `maxConnectionsPerHost` to each
// scheme/host/port (a request beyond the limit waits for a free one). Requests are blocking calls that
// may run on several threads at once; cancel one through its std::stop_token, which interrupts even a
// request that is waiting for the network (see HttpRequest::stopGrace for one that should get its
// answer all the same). Only http and https are spoken. Redirects are followed only by requests that
// ask for it (and a redirect from https may only lead to https): a request that carries a prompt, a
// key or credentials goes to the address it names or nowhere.

#include "platform/crypto/Digest.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// The network connection that carried a request.
struct HttpConnectionInfo {
  std::string localAddress;  // empty when unknown
  long localPort = 0;        // 0 when unknown
  std::string remoteAddress;
  long remotePort = 0;
  bool reused = false;  // the connection had carried an earlier request of this session
};

// Status line and headers of the final response (after redirects).
struct HttpResponseHead {
  long status = 0;
  std::vector<HttpHeader> headers;
  // The first header of that name (compared without regard to ASCII case).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpResponse : HttpResponseHead {
  Bytes body;  // empty when the request streamed its body through onBody
  HttpConnectionInfo connection;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers{};  // names and values may not contain line breaks
  Bytes body{};                       // sent when not empty, or for any method but GET and HEAD

  std::chrono::milliseconds connectTimeout{30'000};
  std::chrono::milliseconds timeout{0};      // whole request; 0 means none
  std::chrono::milliseconds idleTimeout{0};  // fail when no byte arrives this long; 0 means none
  // Follow redirects (at most 10). Off unless the caller turns it on, and refused for a request with
  // an Authorization or Proxy-Authorization header: a redirect may lead to another host or port, and
  // a 307 or 308 would send the same body there. Without it a 3xx is the response.
  bool followRedirects = false;

  // Once the request has begun to go out, a stop lets it run this much longer for its answer, which
  // then still comes back (or the request fails as cancelled when it doesn't come in time); a stop
  // that comes before any byte went out ends it at once. For a request whose answer says whether the
  // server acted on it (a transaction handed to a node), so that quitting doesn't cut that answer off.
  // 0: a stop always ends the request at once.
  std::chrono::milliseconds stopGrace{0};

  // libcurl's public-key pin, "sha256//<base64 of the SPKI digest>" (several joined by ";"): the
  // request fails with Kind::pinnedKeyMismatch unless the server's key is one of them. Pins add to the
  // ordinary certificate checks; they never replace them.
  std::optional<std::string> pinnedPublicKey{};

  // Called once, before the first body byte (or at the end when there is no body), with the final
  // response's status and headers. Return false to stop the request (HttpError::Kind::aborted).
  std::function<bool(const HttpResponseHead&)> onResponse{};
  // When set, body bytes are handed here as they arrive instead of being collected in
  // HttpResponse::body. Return false to stop the request (HttpError::Kind::aborted).
  std::function<bool(std::span<const std::uint8_t>)> onBody{};
};

// A request that produced no response. what() is a short technical sentence (libcurl's).
//
// requestSent() tells the two halves of a failure apart: false when it came before any byte of the
// request was handed to the network (a refused request, a name or connection that failed, a TLS
// handshake, a stop while waiting for a connection), so the server never saw the request; true when
// the request had begun to go out, so the server may have read it, acted on it and answered, and only
// the answer was lost (a time-out, a reset, a stop during the exchange).
class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    invalidRequest,  // unusable URL, scheme, header or method; credentials with followRedirects
    cancelled,       // the stop token fired, or the session was invalidated
    aborted,         // onResponse or onBody returned false
    timedOut,
    cannotConnect,      // name resolution or connection failed
    tls,                // handshake or certificate failure
    pinnedKeyMismatch,  // the server's key is not one of the request's pins
    transport,          // anything else on the way, a redirect to a refused scheme included
    refusedSetting,     // the address stands for a setting that was refused (EndpointSetting.h);
                        // what() is the sentence that says so, and nothing was sent
  };
  HttpError(Kind kind, std::string message, int curlCode = 0, bool requestSent = false);
  Kind kind() const { return kind_; }
  int curlCode() const { return curlCode_; }
  bool requestSent() const { return requestSent_; }

 private:
  Kind kind_;
  int curlCode_;
  bool requestSent_;
};

class HttpSession {
 public:
  struct Options {
    // 0 means no limit.
    int maxConnectionsPerHost = 6;
    // When set, only these PEM root certificates are trusted (private deployments and tests);
    // otherwise the system's trust store. Certificate and host name checks are always on.
    std::optional<std::string> trustedRootsPEM{};
    // Called for every full TLS handshake of this session with the server's leaf certificate (DER),
    // before the certificate is verified, on the thread running the request. Keep it short.
    std::function<void(std::span<const std::uint8_t> leafDER)> onHandshake{};
    // Resume TLS sessions on new connections. A resumed handshake shows no certificate, so sessions
    // that must see every server certificate through onHandshake turn this off.
    bool tlsSessionResumption = true;
    std::string userAgent = "Brisel";
  };

  HttpSession();
  explicit HttpSession(Options options);
  // Requests must have finished before the session goes away.
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // Sends one request and waits for the whole response (or streams it through the request's
  // callbacks). Every HTTP status is a response; only failures to get one throw HttpError.
  HttpResponse send(const HttpRequest& request, std::stop_token stop = {});

  // Lets running requests finish, closes idle connections and refuses new requests
  // (HttpError::Kind::cancelled).
  void invalidate();
  bool isInvalidated() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisel::platform
