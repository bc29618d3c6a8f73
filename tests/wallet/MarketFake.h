#pragma once

// A stand-in for the market services on the tests' local server: POST /info (Hyperliquid's info
// endpoint) and any GET (the prediction markets' API, cached answers) answer from one function of
// the request, and every request is recorded with its headers.

#include "RecordedRequests.h"

#include "support/LocalServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brisel::wallet::test {

class MarketFake {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string query;            // the raw query of a GET, without "?"
    std::string raw;              // the body as sent
    nlohmann::ordered_json body;  // the body parsed, or discarded when it is no JSON
    httplib::Headers headers;
    std::string target{};  // the request target as sent, before percent-decoding
    std::string header(const std::string& name) const {
      const auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
  };
  struct Answer {
    int status = 200;
    std::string body;
    httplib::Headers headers{};
    static Answer json(const nlohmann::json& value) { return {200, value.dump(), {}}; }
  };
  using Responder = std::function<Answer(const Request&)>;

  explicit MarketFake(Responder respond = {}) : recorded_(std::move(respond)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        std::string query;
        if (const auto mark = request.target.find('?'); mark != std::string::npos) {
          query = request.target.substr(mark + 1);
        }
        Request r{request.method,
                  request.path,
                  query,
                  request.body,
                  nlohmann::ordered_json::parse(request.body, nullptr, false),
                  request.headers,
                  request.target};
        const Responder respond = recorded_.record(r);
        const Answer answer = respond ? respond(r) : Answer{500, "no answer"};
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.status != 304) response.set_content(answer.body, "application/json");
      };
      server.Post(".*", handle);
      server.Get(".*", handle);
    });
  }

  std::string origin() const { return server_->origin(); }
  std::string url(const std::string& path) const { return server_->url(path); }

  void respondWith(Responder respond) { recorded_.respondWith(std::move(respond)); }
  std::vector<Request> requests() const { return recorded_.requests(); }

 private:
  RecordedRequests<Request, Responder> recorded_;
  // Last: it stops (and waits for requests in flight) before the state its handler uses goes away.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

}  // namespace brisel::wallet::test
