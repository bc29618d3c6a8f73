// The size cap on the DeFi services' answers: an answer up to the limit is kept whole, a longer one
// ends in the caller's own error, and a failure that has nothing to do with size stays the
// transport's. Served by a local server, read by the program's own HTTP session.

#include "support/LocalServer.h"
#include "wallet/WalletError.h"
#include "wallet/defi/BoundedAnswer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

namespace brisel::wallet {
namespace {

constexpr std::size_t kLimit = 64 * 1024;

class BoundedAnswer : public ::testing::Test {
 protected:
  BoundedAnswer() {
    server_ = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Get(R"(/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
      });
    });
  }
  platform::HttpRequest request(const std::string& path) const {
    platform::HttpRequest r;
    r.url = server_->url(path);
    return r;
  }

  platform::HttpSession session_;
  std::unique_ptr<brisel::test::LocalServer> server_;
};

TEST_F(BoundedAnswer, KeepsAnAnswerUpToTheLimitWhole) {
  int refusals = 0;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kLimit}) {
    SCOPED_TRACE(size);
    std::string body;
    const auto response =
        sendBounded(session_, request("/" + std::to_string(size)), kLimit, body, [&] { ++refusals; }, {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body, std::string(size, 'x'));
  }
  EXPECT_EQ(refusals, 0);
}

TEST_F(BoundedAnswer, ALongerAnswerEndsInTheCallersError) {
  for (const std::size_t size : {kLimit + 1, 4 * kLimit}) {
    SCOPED_TRACE(size);
    std::string body;
    try {
      sendBounded(session_, request("/" + std::to_string(size)), kLimit, body,
                  [] { throw WalletError::badResponse("Test answer too large"); }, {});
      ADD_FAILURE() << "an oversized answer was accepted";
    } catch (const WalletError& e) {
      EXPECT_EQ(std::string(e.what()), WalletError::badResponse("Test answer too large").what());
    }
    EXPECT_LE(body.size(), kLimit);
  }
}

TEST_F(BoundedAnswer, OtherFailuresStayTheTransports) {
  const std::string closed = server_->origin();
  server_.reset();  // nothing listens there any more
  platform::HttpRequest r;
  r.url = closed + "/1";
  std::string body;
  bool refused = false;
  EXPECT_THROW(sendBounded(session_, r, kLimit, body, [&] { refused = true; }, {}), platform::HttpError);
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace brisel::wallet
