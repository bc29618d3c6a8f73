/*
 * Sends a JSON-RPC request through the shared transport and turns the answer into a result or an
 * exception. Both public entry points end in one send routine and differ only in the grace they
 * allow after a stop. That routine first repeats the POST while the answer is 429, then judges the
 * HTTP status, and only then reads the body, where a node error takes precedence over a result.
 */
#include "wallet/rpc/JSONRPCClient.h"

#include "platform/Url.h"
#include "wallet/WalletError.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>

namespace brisel::wallet {

std::optional<std::string> RpcAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (platform::equalsIgnoringAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

JSONRPCClient::JSONRPCClient(std::string url, std::shared_ptr<RpcTransport> session, Sleeper sleeper)
    : url_(std::move(url)), session_(std::move(session)), sleeper_(std::move(sleeper)) {
  if (!sleeper_) sleeper_ = &JSONRPCClient::sleep;
}

void JSONRPCClient::sleep(double seconds, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate is constantly false, so a spurious wake-up cannot shorten the wait; only the
  // time-out or the stop token ends it. The return value is false in both cases, hence the
  // separate stop check afterwards.
  wake.wait_for(lock, stop, std::chrono::duration<double>(std::max(seconds, 0.0)), [] { return false; });
  if (stop.stop_requested()) throw WalletError::cancelled();
}

namespace {

std::optional<double> readSeconds(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view text = platform::trimmingSpacesAndTabs(*header);
  // std::from_chars accepts no leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number, so "5s" or an HTTP date counts as unreadable and the next
  // source decides.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

double jitter() {
  // One generator per thread lets concurrent calls draw numbers without a lock.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, std::nextafter(0.25, 1.0))(generator);
}

}  // namespace

double JSONRPCClient::retrySeconds(const std::optional<std::string>& retryAfter,
                                   const std::optional<std::string>& reset, int attempt) {
  // With "soon" and "2" the wait is 2 s; with "30" first it is 5 s; with neither readable, attempt
  // 3 waits 1.5 s.
  for (const auto* header : {&retryAfter, &reset}) {
    if (auto seconds = readSeconds(*header)) return std::min(*seconds, 5.0);
  }
  return std::min(attempt * 0.5, 5.0);
}

double JSONRPCClient::retrySeconds(const RpcAnswer* answer, int attempt) {
  std::optional<std::string> retryAfter;
  std::optional<std::string> reset;
  if (answer && answer->status != 0) {
    retryAfter = answer->header("Retry-After");
    reset = answer->header("x-ratelimit-method-reset");
    // The general header is consulted only when the method-specific one is absent, not when its
    // text is unreadable.
    if (!reset) reset = answer->header("x-ratelimit-reset");
  }
  // Jitter is added after the cap, so the wait can reach 5.25 s.
  return retrySeconds(retryAfter, reset, attempt) + jitter();
}

std::string JSONRPCClient::hostOf(std::string_view url) {
  const auto parsed = platform::Url::tryParse(url);
  return parsed ? parsed->host() : "node";
}

JSON JSONRPCClient::call(std::string_view method, const JSON::array_t& params, std::stop_token stop) const {
  return send(method, params, stop, std::chrono::milliseconds(0));
}

JSON JSONRPCClient::broadcast(std::string_view method, const JSON::array_t& params,
                              std::stop_token stop) const {
  return send(method, params, stop, kBroadcastStopGrace);
}

JSON JSONRPCClient::send(std::string_view method, const JSON::array_t& params, std::stop_token stop,
                         std::chrono::milliseconds stopGrace) const {
  RpcRequest request;
  request.url = url_;
  request.headers = {{"Content-Type", "application/json"}};
  request.timeout = kTimeout;
  request.stopGrace = stopGrace;
  request.body =
      writeJSON({{"jsonrpc", "2.0"}, {"id", 1}, {"method", std::string(method)}, {"params", JSON(params)}});

  RpcAnswer answer = session_->post(request, stop);
  // Four retries make at most five POSTs. Without usable headers the waits are 0.5, 1, 1.5 and 2
  // s, plus jitter.
  for (int attempt = 0; answer.status == 429; ++attempt) {
    if (attempt >= kMaxRetries)
      throw WalletError::rpc(429, "The network is busy. Try again in a few seconds.");
    sleeper_(retrySeconds(&answer, attempt + 1), stop);
    answer = session_->post(request, stop);
  }
  if (answer.status < 200 || answer.status > 299) {
    // Names just the host, because an endpoint address may carry a key.
    throw WalletError::rpc(answer.status, "HTTP " + std::to_string(answer.status) + " from " + hostOf(url_));
  }

  JSON body = readJSON(answer.body, {.maxDepth = kMaxAnswerDepth});
  if (const JSON* error = member(body, "error"); error && !error->is_null()) {
    std::int64_t code = -1;
    std::string message = "error";
    // A code that does not read as an integer becomes -1.
    if (const JSON* c = member(*error, "code")) code = integerOf(*c).value_or(-1);
    if (const JSON* m = member(*error, "message"); m && m->is_string()) message = m->get<std::string>();
    throw WalletError::rpc(code, message);
  }
  if (body.is_object()) {
    // Tests for presence, not content, so a null result is returned as a valid answer.
    if (auto result = body.find("result"); result != body.end()) return std::move(*result);
  }
  throw WalletError::badResponse(std::string(method));
}

}  // namespace brisel::wallet
