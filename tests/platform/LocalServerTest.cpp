// The tests' own server helper: it serves as soon as it is made and can always be stopped, since a
// test server that hangs its owner's join would hang the whole test run.

#include "platform/Http.h"
#include "support/LocalServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brisel::platform {
namespace {

using test::LocalServer;

void hello(httplib::Server& server) {
  server.Get("/",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
}

TEST(LocalServer, StopsRightAfterItIsMade) {
  // A stop that lands before the accept loop starts used to leave the loop (and the join) running.
  for (int i = 0; i < 200; ++i) {
    auto server = LocalServer::plain(hello);
    server->stop();
    server->stop();  // again: nothing left to stop
  }
  auto tls =
      LocalServer::tls(test::makeCertificate({.ipAddresses = {"127.0.0.1"}}, test::TestKey::p256()), hello);
  tls->stop();
}

TEST(LocalServer, ServesWhenMadeAndNotAfterStopping) {
  auto server = LocalServer::plain(hello);
  HttpSession session;
  EXPECT_EQ(session.send({.url = server->url("/")}).status, 200);  // the client keeps its connection
  server->stop();
  HttpSession fresh;
  try {
    fresh.send({.url = server->url("/")});
    ADD_FAILURE() << "a stopped server answered";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::cannotConnect);
  }
}

TEST(LocalServer, StoppingLetsARequestInFlightFinish) {
  std::mutex lock;
  std::condition_variable changed;
  bool arrived = false, released = false;
  auto server = LocalServer::plain([&](httplib::Server& s) {
    s.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
      std::unique_lock guard(lock);
      arrived = true;
      changed.notify_all();
      changed.wait(guard, [&] { return released; });
      res.set_content("late", "text/plain");
    });
  });
  std::optional<HttpResponse> answer;
  std::jthread client([&] {
    HttpSession session;
    answer = session.send({.url = server->url("/held")});
  });
  {
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::minutes(1), [&] { return arrived; }));
  }
  std::jthread stopper([&] { server->stop(); });
  {
    std::lock_guard guard(lock);
    released = true;
  }
  changed.notify_all();
  stopper.join();
  client.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()), "late");
}

}  // namespace
}  // namespace brisel::platform
