#pragma once

// Helpers for the wallet's network tests: the program's transport on a fresh session, and a scripted
// JSON-RPC server (cpp-httplib) on 127.0.0.1 that records what it was sent.

#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/JSON.h"
#include "wallet/rpc/JSONRPCClient.h"
#include "wallet/rpc/RpcTransport.h"
#include "support/LocalServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet::test {

// A JSON-RPC 2.0 error answer to the request `id`.
inline std::string rpcErrorBody(const JSON& id, std::int64_t code, const std::string& message) {
  return JSON{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump();
}

// The program's own transport (libcurl) on a session of the test's own.
inline std::shared_ptr<RpcTransport> testTransport() {
  return std::make_shared<HttpRpcTransport>(std::make_shared<platform::HttpSession>());
}

// The client's real rate-limit wait (JSONRPCClient::sleep) that tells the test when it has begun, so
// that a test can cancel exactly then: on that event, not after a fixed time that a busy machine may
// reach before or after the wait.
class RateLimitWait {
 public:
  JSONRPCClient::Sleeper sleeper() {
    return [this](double seconds, std::stop_token stop) {
      {
        std::lock_guard lock(mutex_);
        ++begun_;
      }
      changed_.notify_all();
      JSONRPCClient::sleep(seconds, stop);
    };
  }
  // Until a wait has begun (true), or `stop` fires or a minute passes (false).
  bool waitUntilWaiting(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, stop, std::chrono::minutes(1), [&] { return begun_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  int begun_ = 0;
};

// One scripted answer of the fake node.
struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A JSON-RPC server on a free port of 127.0.0.1. Each request is recorded; the answer comes from the
// `respond` function (by default: the next scripted answer, or a 500 when the script has run out).
class FakeNode {
 public:
  FakeNode() {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/.*", [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
      });
    });
  }
  FakeNode(const FakeNode&) = delete;
  FakeNode& operator=(const FakeNode&) = delete;

  std::string url() const { return server_->url("/rpc"); }

  void push(ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(answer));
  }
  // Answers every request with {"jsonrpc":"2.0","id":1,"result":<result>}.
  void pushResult(const JSON& result) {
    push({200, JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}).dump(), {}});
  }
  void pushError(std::int64_t code, const std::string& message) {
    push(
        {200,
         JSON::object(
             {{"jsonrpc", "2.0"}, {"id", 1}, {"error", JSON::object({{"code", code}, {"message", message}})}})
             .dump(),
         {}});
  }
  // Answers by method: `answers` maps a request (parsed) to the answer.
  void respondWith(std::function<ScriptedAnswer(const JSON&)> respond) {
    std::lock_guard lock(mutex_);
    respond_ = std::move(respond);
  }

  // Until `count` requests have arrived (true), or `stop` fires or a minute passes (false).
  bool waitForRequests(std::size_t count, std::stop_token stop = {}) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, stop, std::chrono::minutes(1), [&] { return requests_.size() >= count; });
  }

  std::vector<JSON> requests() const {
    std::lock_guard lock(mutex_);
    std::vector<JSON> out;
    for (const auto& body : requests_) out.push_back(JSON::parse(body));
    return out;
  }
  std::vector<std::string> rawRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> contentTypes() const {
    std::lock_guard lock(mutex_);
    return contentTypes_;
  }

  static ScriptedAnswer result(const JSON& value) {
    return {200, JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"result", value}}).dump(), {}};
  }
  static ScriptedAnswer error(std::int64_t code, const std::string& message) {
    return {
        200,
        JSON::object(
            {{"jsonrpc", "2.0"}, {"id", 1}, {"error", JSON::object({{"code", code}, {"message", message}})}})
            .dump(),
        {}};
  }

 private:
  void answer(const httplib::Request& request, httplib::Response& response) {
    ScriptedAnswer answer;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request.body);
      contentTypes_.push_back(request.get_header_value("Content-Type"));
      if (respond_) {
        answer = respond_(JSON::parse(request.body));
      } else if (!script_.empty()) {
        answer = script_.front();
        script_.pop_front();
      } else {
        answer = {500, "out of script", {}};
      }
    }
    arrived_.notify_all();
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_content(answer.body, "application/json");
  }

  mutable std::mutex mutex_;
  std::condition_variable_any arrived_;
  std::deque<ScriptedAnswer> script_;
  std::function<ScriptedAnswer(const JSON&)> respond_;
  std::vector<std::string> requests_;
  std::vector<std::string> contentTypes_;
  std::unique_ptr<brisel::test::LocalServer> server_;  // last: stopped before what its handler uses
};

// A set-up call to the local Solana runtime (its own methods, such as "brisel_airdrop", or any
// JSON-RPC method); throws when it fails.
inline nlohmann::json svmAdmin(const std::string& url, const std::string& method,
                               const nlohmann::json& params) {
  httplib::Client http(url);
  const auto answer = http.Post(
      "/", nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(),
      "application/json");
  if (!answer || answer->status != 200) throw std::runtime_error("node set-up call failed: " + method);
  const auto body = nlohmann::json::parse(answer->body);
  if (body.contains("error")) throw std::runtime_error(method + ": " + body["error"].dump());
  return body["result"];
}

}  // namespace brisel::wallet::test
