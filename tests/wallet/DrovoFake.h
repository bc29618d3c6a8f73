#pragma once

// A stand-in for the Drovo service on 127.0.0.1: the token list, quotes signed with a test ed25519
// key, deposit submission and a scripted run of status answers. It records what it was asked.

#include "platform/crypto/Ed25519.h"
#include "support/LocalServer.h"
#include "wallet/JSON.h"
#include "wallet/intents/Drovo.h"
#include "wallet/intents/QuoteSignature.h"
#include "wallet/solana/Base58.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet::test {

class DrovoFake {
 public:
  struct Seen {
    std::string method;
    std::string path;
    std::string query;  // as sent, percent-encoded
    std::string body;
    std::optional<std::string> authorization;
    std::optional<std::string> contentType;
  };

  DrovoFake() {
    for (std::size_t i = 0; i < seed_.size(); ++i) seed_[i] = static_cast<std::uint8_t>(i * 7 + 1);
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Get("/v0/tokens", [this](const httplib::Request& req, httplib::Response& res) {
        if (fault(req, res)) return;
        std::lock_guard guard(lock_);
        res.set_content(tokens_, "application/json");
      });
      server.Post("/v0/quote", [this](const httplib::Request& req, httplib::Response& res) {
        if (fault(req, res)) return;
        res.set_content(quote(nlohmann::json::parse(req.body)), "application/json");
      });
      server.Post("/v0/deposit/submit", [this](const httplib::Request& req, httplib::Response& res) {
        if (fault(req, res)) return;
        res.set_content("{}", "application/json");
      });
      server.Get("/v0/status", [this](const httplib::Request& req, httplib::Response& res) {
        if (fault(req, res)) return;
        std::lock_guard guard(lock_);
        if (statuses_.size() > 1) {
          res.set_content(statuses_.front(), "application/json");
          statuses_.pop_front();
        } else {
          res.set_content(statuses_.empty() ? "{}" : statuses_.front(), "application/json");
        }
      });
      server.Get("/v0/echo", [this](const httplib::Request& req, httplib::Response& res) {
        if (fault(req, res)) return;
        res.set_content("{\"ok\":true}", "application/json");
      });
    });
  }

  std::string base() const { return server_->origin(); }
  // The ed25519 key the quotes are signed with, as Drovo::managerPublicKey writes it.
  std::string publicKey() const { return "ed25519:" + Base58::encode(*platform::Ed25519::publicKey(seed_)); }
  // A client of this server with a transport over a fresh session and no token cache.
  Drovo client(std::optional<std::string> jwt = std::nullopt,
               std::shared_ptr<IntentsTokenCache> cache = {}) const {
    return Drovo(base(), std::move(jwt), Drovo::urlSession(std::make_shared<platform::HttpSession>()),
                 std::move(cache), publicKey());
  }

  void setTokens(std::string json) {
    std::lock_guard guard(lock_);
    tokens_ = std::move(json);
  }
  // The next answer of every path: this status and body (one time).
  void failNext(int status, std::string body) {
    std::lock_guard guard(lock_);
    faultStatus_ = status;
    faultBody_ = std::move(body);
  }
  // Status answers in order; the last one repeats.
  void setStatuses(std::vector<std::string> answers) {
    std::lock_guard guard(lock_);
    statuses_.assign(answers.begin(), answers.end());
  }
  // Quotes: where deposits go, the dollar figures, and whether the signature is spoiled after signing.
  void setDepositAddress(std::string address) {
    std::lock_guard guard(lock_);
    depositAddress_ = std::move(address);
  }
  void setDollars(std::string in, std::string out) {
    std::lock_guard guard(lock_);
    usdIn_ = std::move(in);
    usdOut_ = std::move(out);
  }
  // What the quote takes in, in base units, whatever the request asked for (else the request's amount).
  void setAmountIn(std::optional<std::string> amount) {
    std::lock_guard guard(lock_);
    amountIn_ = std::move(amount);
  }
  // The echo answers a request changed on its way: the quote is signed for `value` under `key`.
  void setEcho(std::string key, JSON value) {
    std::lock_guard guard(lock_);
    echoChanges_[std::move(key)] = std::move(value);
  }
  void setTamper(bool on) {
    std::lock_guard guard(lock_);
    tamper_ = on;
  }

  std::vector<Seen> seen() const {
    std::lock_guard guard(lock_);
    return seen_;
  }
  std::vector<Seen> seen(const std::string& path) const {
    std::vector<Seen> out;
    for (auto& s : seen()) {
      if (s.path == path) out.push_back(s);
    }
    return out;
  }

 private:
  bool fault(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock_);
    Seen s{req.method, req.path, "", req.body, std::nullopt, std::nullopt};
    if (const auto q = req.target.find('?'); q != std::string::npos) s.query = req.target.substr(q + 1);
    if (req.has_header("Authorization")) s.authorization = req.get_header_value("Authorization");
    if (req.has_header("Content-Type")) s.contentType = req.get_header_value("Content-Type");
    seen_.push_back(std::move(s));
    if (!faultStatus_) return false;
    res.status = *faultStatus_;
    res.set_content(faultBody_, "application/json");
    faultStatus_.reset();
    return true;
  }

  std::string quote(const nlohmann::json& request) {
    std::lock_guard guard(lock_);
    const bool dry = request.value("dry", true);
    JSON echo = JSON::parse(request.dump());
    echo["appFees"] = JSON::array();
    for (const auto& [key, value] : echoChanges_) echo[key] = value;
    JSON quote = JSON::object();
    quote["amountIn"] = amountIn_.value_or(request.value("amount", "0"));
    quote["amountInFormatted"] = "in";
    quote["amountInUsd"] = usdIn_;
    quote["amountOut"] = "990000";
    quote["amountOutFormatted"] = "0.99";
    quote["amountOutUsd"] = usdOut_;
    quote["minAmountOut"] = "980000";
    quote["timeEstimate"] = 20;
    if (!dry) {
      quote["depositAddress"] = depositAddress_;
      quote["deadline"] = request.value("deadline", "");
    }
    JSON answer = JSON::object();
    answer["quoteRequest"] = echo;
    answer["quote"] = quote;
    answer["timestamp"] = "2026-01-01T00:00:00.000Z";
    answer["correlationId"] = "c-1";
    const auto digest = QuoteSignature::hash(answer);
    const auto signature = platform::Ed25519::sign(
        seed_, std::span(reinterpret_cast<const std::uint8_t*>(digest->data()), digest->size()));
    answer["signature"] = "ed25519:" + Base58::encode(*signature);
    if (tamper_) answer["quote"]["amountOut"] = "990001";
    return answer.dump();
  }

  std::array<std::uint8_t, 32> seed_{};
  mutable std::mutex lock_;
  std::string tokens_ = "[]";
  std::deque<std::string> statuses_;
  std::optional<int> faultStatus_;
  std::string faultBody_;
  std::string depositAddress_ = "0x000000000000000000000000000000000000dEaD";
  std::string usdIn_ = "1.00";
  std::string usdOut_ = "0.99";
  bool tamper_ = false;
  std::optional<std::string> amountIn_;
  std::map<std::string, JSON> echoChanges_;
  std::vector<Seen> seen_;
  std::unique_ptr<brisel::test::LocalServer> server_;  // last: stops before the state goes
};

}  // namespace brisel::wallet::test
