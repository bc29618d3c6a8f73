/*
 * Lets a test run a Binance client against canned replies and then check what it sent. The test
 * fills the table with answer(), builds the client from options() and inspects seen() afterwards.
 * Server callbacks and the test share the table and the log, both guarded by one mutex. A wrong
 * key or signature is only recorded, never rejected, so a test has to check those flags itself.
 */
#pragma once

// A stand-in for the exchange's REST API on 127.0.0.1 over TLS.

#include "core/exchange/Binance.h"
#include "platform/Hex.h"
#include "platform/crypto/Digest.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brisel::core::test {

// The exchange on 127.0.0.1 over TLS: answers by path and method from the test's table, and records
// every request with its raw query and whether key and signature checked out.
class BinanceFake {
 public:
  struct Seen {
    std::string method, path, query;
    bool keyMatched = false;
    bool signatureMatched = false;
  };
  struct Answer {
    int status = 200;
    std::string body;
  };

  BinanceFake(std::string key, std::string secretText)
      : key_(std::move(key)), secret_(std::move(secretText)) {
    server_ = brisel::test::LocalServer::tls(cert_, [this](httplib::Server& server) {
      const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Seen seen{req.method, req.path, ""};
        // The query is cut from the undecoded target because the signature covers the exact bytes
        // sent.
        if (const auto mark = req.target.find('?'); mark != std::string::npos)
          seen.query = req.target.substr(mark + 1);
        seen.keyMatched = req.get_header_value("X-MBX-APIKEY") == key_;
        // For "a=1&signature=ff" the signed part is "a=1", and 11 is the length of "&signature=".
        // With no parameter before the signature there is no match and the flag stays false.
        if (const auto at = seen.query.rfind("&signature="); at != std::string::npos) {
          const std::string signed_ = seen.query.substr(0, at);
          const auto digest = platform::hmacSha256(
              std::span(reinterpret_cast<const std::uint8_t*>(secret_.data()), secret_.size()),
              std::span(reinterpret_cast<const std::uint8_t*>(signed_.data()), signed_.size()));
          seen.signatureMatched = seen.query.substr(at + 11) == platform::hexEncode(digest);
        }
        Answer answer{404, "{}"};
        {
          // The answer is copied under the lock, so the response is filled in after it is
          // released.
          std::lock_guard lock(mutex_);
          seen_.push_back(seen);
          if (const auto found = answers_.find(req.method + " " + req.path); found != answers_.end()) {
            answer = found->second;
          }
        }
        res.status = answer.status;
        res.set_content(answer.body, "application/json");
      };
      server.Get(".*", handle);
      server.Post(".*", handle);
      server.Delete(".*", handle);
    });
  }

  // The route is the method, a space and the path without query, such as "GET /x". A later answer
  // for the same route replaces the earlier one; an unknown route gets 404 with "{}".
  void answer(const std::string& route, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[route] = std::move(answer);
  }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  Binance::Options options(Binance::Clock clock = {}) const {
    return {.host = server_->origin(),
            .session = std::make_shared<platform::HttpSession>(
                platform::HttpSession::Options{.trustedRootsPEM = cert_.pem()}),
            .clock = clock ? clock : Binance::Clock(std::chrono::system_clock::now)};
  }

 private:
  // The client trusts this same certificate as its root, and the IP entry matches the address it
  // connects to.
  brisel::test::TestCertificate cert_ = brisel::test::makeCertificate(
      {.commonName = "exchange test", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      brisel::test::TestKey::p256());
  std::string key_, secret_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Seen> seen_;
  std::unique_ptr<brisel::test::LocalServer> server_;  // last: stops before the state it reads goes
};

}  // namespace brisel::core::test
