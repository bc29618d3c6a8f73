#pragma once

// One JSON-RPC 2.0 endpoint. `call` sends one request, waits out rate limits (HTTP 429) with a
// bounded number of retries, and gives the "result" member or throws WalletError. The client holds no
// mutable state: any number of calls may run at once on one client.

#include "wallet/JSON.h"
#include "wallet/rpc/RpcTransport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class JSONRPCClient {
 public:
  // Waits `seconds` on a monotonic clock, or throws WalletError::cancelled() when `stop` fires first.
  using Sleeper = std::function<void(double seconds, std::stop_token stop)>;

  static constexpr int kMaxRetries = 4;
  static constexpr std::chrono::seconds kTimeout{20};

  // `url` is the endpoint (a setting); `session` carries the requests. `sleeper` is for tests; the
  // default sleeps for real.
  JSONRPCClient(std::string url, std::shared_ptr<RpcTransport> session, Sleeper sleeper = {});

  const std::string& url() const { return url_; }
  const std::shared_ptr<RpcTransport>& session() const { return session_; }

  // The "result" member of the answer to `method` with `params`, unchanged (null included).
  // Throws WalletError::rpc for node errors, HTTP failures and persistent rate limiting,
  // WalletError::badResponse(method) for an answer without a result, core::EncodingError when the
  // request cannot be written (nothing is sent), the transport's own exception for a transport
  // failure, nlohmann::json::exception for a body that is not JSON, WalletError::badResponse for an
  // answer nested deeper than kMaxAnswerDepth, and WalletError::cancelled() when `stop` fires during
  // a wait.
  JSON call(std::string_view method, const JSON::array_t& params, std::stop_token stop = {}) const;
  // The same for a request that hands the node a transaction, whose answer says whether the node took
  // it: once the request has begun to go out, a stop lets it wait up to kBroadcastStopGrace for that
  // answer instead of cutting it off (a wait between rate-limited tries still ends at once).
  JSON broadcast(std::string_view method, const JSON::array_t& params, std::stop_token stop = {}) const;
  // How long a broadcast in flight may still wait for its answer once it is asked to stop (the app
  // quits): long enough for a node's usual answer, short enough that quitting ends within about
  // three seconds even when the answer never comes (the record stays either way).
  static constexpr std::chrono::seconds kBroadcastStopGrace{2};

  // Chain answers are a few levels deep; a node cannot make the wallet recurse further.
  static constexpr std::size_t kMaxAnswerDepth = 128;

  // The wait before retrying a rate-limited answer: the deterministic rule plus a uniform random
  // 0...0.25 s. Reads "Retry-After", then "x-ratelimit-method-reset" or else "x-ratelimit-reset".
  static double retrySeconds(const RpcAnswer* answer, int attempt);
  // The first header text that reads as a finite number >= 0 decides (capped at 5 s); otherwise
  // attempt x 0.5 s, capped at 5 s.
  static double retrySeconds(const std::optional<std::string>& retryAfter,
                             const std::optional<std::string>& reset, int attempt);

  // The host part of `url`, or "node" when it has none.
  static std::string hostOf(std::string_view url);

  // Sleeps on the steady clock until `seconds` pass or `stop` fires (then throws WalletError::cancelled()).
  static void sleep(double seconds, std::stop_token stop);

 private:
  JSON send(std::string_view method, const JSON::array_t& params, std::stop_token stop,
            std::chrono::milliseconds stopGrace) const;

  std::string url_;
  std::shared_ptr<RpcTransport> session_;
  Sleeper sleeper_;
};

}  // namespace brisel::wallet
