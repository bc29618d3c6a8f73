#pragma once

// A stand-in for Polymarket's four services on the tests' local server, each under its own prefix:
// /markets-api, /data-api, /site and /clob. Every request is recorded (method, path, query, headers,
// body) and answered by a function of it.

#include "RecordedRequests.h"

#include "support/LocalServer.h"
#include "wallet/defi/Polymarket.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brisel::wallet::test {

class PolymarketFake {
 public:
  struct Request {
    std::string method;
    std::string service;  // markets-api, data-api, site, clob
    std::string path;     // below the service, with its leading "/"
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> headers;
    std::string body;
  };
  struct Answer {
    int status = 200;
    std::string body;
    static Answer json(const nlohmann::json& value, int status = 200) { return {status, value.dump()}; }
  };
  using Responder = std::function<Answer(const Request&)>;

  PolymarketFake() {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Request r;
        r.method = request.method;
        r.service = request.matches[1];
        r.path = request.matches[2];
        for (const auto& [k, v] : request.params) r.query.emplace(k, v);
        for (const auto& [k, v] : request.headers) r.headers[k] = v;
        r.body = request.body;
        const Responder respond = recorded_.record(r);
        const Answer answer = respond ? respond(r) : Answer{500, "no answer"};
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
      };
      server.Get("/(markets-api|data-api|site|clob)(/.*)", handle);
      server.Post("/(markets-api|data-api|site|clob)(/.*)", handle);
    });
  }

  Polymarket::Endpoints endpoints() const {
    return {server_->url("/markets-api"), server_->url("/data-api"), server_->url("/site"),
            server_->url("/clob")};
  }
  void respondWith(Responder respond) { recorded_.respondWith(std::move(respond)); }
  std::vector<Request> requests() const { return recorded_.requests(); }

 private:
  RecordedRequests<Request, Responder> recorded_;
  // Last: it stops (and waits for requests in flight) before the state its handler uses goes away.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

}  // namespace brisel::wallet::test
