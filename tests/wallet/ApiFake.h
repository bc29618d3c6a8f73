#pragma once

// A stand-in for a market API on the tests' local server: every GET and POST answers from a function
// of the request, and every request is recorded (method, path, query text and items, body).

#include "RecordedRequests.h"

#include "support/LocalServer.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brisel::wallet::test {

class ApiFake {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;  // in the order they were sent
    std::string body;
    std::string header(const std::string& name) const {
      for (const auto& [key, value] : headers) {
        if (key == name) return value;
      }
      return {};
    }
    std::vector<std::pair<std::string, std::string>> headers;
  };
  struct Answer {
    int status = 200;
    std::string body;
  };
  using Responder = std::function<Answer(const Request&)>;

  explicit ApiFake(Responder respond = {}) : recorded_(std::move(respond)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Request seen{request.method, request.path, {}, request.body, {}};
        // httplib keeps query items in a sorted map; the raw target keeps the order they were sent.
        const auto mark = request.target.find('?');
        if (mark != std::string::npos) {
          const std::string query = request.target.substr(mark + 1);
          std::size_t start = 0;
          while (start <= query.size()) {
            const std::size_t end = std::min(query.find('&', start), query.size());
            const std::string item = query.substr(start, end - start);
            const std::size_t equals = item.find('=');
            seen.query.emplace_back(httplib::detail::decode_url(item.substr(0, equals), true),
                                    equals == std::string::npos
                                        ? std::string()
                                        : httplib::detail::decode_url(item.substr(equals + 1), true));
            start = end + 1;
          }
        }
        for (const auto& [key, value] : request.headers) seen.headers.emplace_back(key, value);
        const Responder respond = recorded_.record(seen);
        const Answer answer = respond ? respond(seen) : Answer{500, "no answer"};
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
      };
      server.Get(".*", handle);
      server.Post(".*", handle);
    });
  }

  std::string api(const std::string& path = "") const { return server_->url(path); }
  void respondWith(Responder respond) { recorded_.respondWith(std::move(respond)); }
  std::vector<Request> requests() const { return recorded_.requests(); }

 private:
  RecordedRequests<Request, Responder> recorded_;
  // Last: it stops (and waits for requests in flight) before the state its handler uses goes away.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

}  // namespace brisel::wallet::test
