#pragma once

// A stand-in for Hyperliquid's API on the tests' local server: POST /info and POST /exchange answer
// from a function of the path and the parsed body, and every request is recorded.

#include "RecordedRequests.h"

#include "support/LocalServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <memory>
#include <vector>

namespace brisel::wallet::test {

class HyperliquidFake {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    static Answer json(const nlohmann::json& value) { return {200, value.dump()}; }
  };
  struct Request {
    std::string path;
    std::string raw;
    nlohmann::ordered_json body;
    std::string contentType;
  };
  using Responder = std::function<Answer(const std::string& path, const nlohmann::json& body)>;

  explicit HyperliquidFake(Responder respond = {}) : recorded_(std::move(respond)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/api/(info|exchange)", [this](const httplib::Request& request,
                                                 httplib::Response& response) {
        const std::string path = request.matches[1];
        const Responder respond =
            recorded_.record({path, request.body, nlohmann::ordered_json::parse(request.body, nullptr, false),
                              request.get_header_value("Content-Type")});
        const Answer answer = respond ? respond(path, nlohmann::json::parse(request.body, nullptr, false))
                                      : Answer{500, "no answer"};
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
      });
    });
  }

  std::string api() const { return server_->url("/api"); }

  void respondWith(Responder respond) { recorded_.respondWith(std::move(respond)); }
  std::vector<Request> requests() const { return recorded_.requests(); }
  std::vector<Request> requests(const std::string& path) const {
    std::vector<Request> out;
    for (auto& r : requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

 private:
  RecordedRequests<Request, Responder> recorded_;
  // Last: it stops (and waits for requests in flight) before the state its handler uses goes away.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

}  // namespace brisel::wallet::test
