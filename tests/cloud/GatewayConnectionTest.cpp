/*
 * Runs a GatewayConnection against local servers to pin down what it records: one key fingerprint
 * per TLS handshake, and for each request which connection carried it and whether that connection
 * was reused. The fixture issues leaf certificates under its own root, and a test hands that root
 * to the client, so trust depends on who signed the leaf. Reuse, reconnecting, a changed server
 * key, an untrusted server, plain HTTP, parallel requests and invalidation are then told apart by
 * comparing handshakes() with the use of each reply.
 */
#include "cloud/client/GatewayConnection.h"
#include "platform/Hex.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace brisel::cloud {
namespace {

using platform::HttpError;
using platform::HttpRequest;
using test::CertOptions;
using test::LocalServer;
using test::makeCertificate;
using test::TestCertificate;
using test::TestKey;

void routes(httplib::Server& s) {
  s.Get("/hello",
        [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  // The header ends the connection after this reply, so the next request has to open a new one.
  s.Get("/close", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Connection", "close");
    res.set_content("bye", "text/plain");
  });
}

class GatewayConnectionTest : public ::testing::Test {
 protected:
  TestCertificate root =
      makeCertificate({.commonName = "Gateway Test Root", .basicConstraintsCA = true}, TestKey::p256());

  TestCertificate leaf(const TestKey& key, const TestCertificate* issuer = nullptr) {
    return makeCertificate({.commonName = "gateway", .ipAddresses = {"127.0.0.1"}, .serial = ++serial}, key,
                           issuer ? issuer : &root);
  }
  // Hashes the public key info, not the certificate, so a new leaf for the same key keeps its
  // fingerprint. It must match the form that handshakes() returns.
  static std::string fingerprint(const TestKey& key) {
    return platform::hexEncode(platform::sha256(key.spki()));
  }
  static HttpRequest get(const std::string& url) { return HttpRequest{.url = url}; }

  long serial = 1;
};

TEST_F(GatewayConnectionTest, KeptOpenConnectionIsReusedWithOneHandshake) {
  const auto key = TestKey::p256();
  const auto server = LocalServer::tls(leaf(key), routes);
  GatewayConnection gateway(root.pem());

  const auto first = gateway.data(get(server->url("/hello")));
  const auto second = gateway.data(get(server->url("/hello")));
  EXPECT_EQ(first.response.status, 200);
  EXPECT_EQ(std::string(second.response.body.begin(), second.response.body.end()), "hi");
  ASSERT_TRUE(first.use && second.use);
  // The connection is named local address and port, then >, then the server's. The local port is
  // picked at run time, so only the server's port can be compared exactly.
  EXPECT_TRUE(std::regex_match(first.use->connection, std::regex("127\\.0\\.0\\.1:[0-9]+>127\\.0\\.0\\.1:" +
                                                                 std::to_string(server->port()))))
      << first.use->connection;
  EXPECT_FALSE(first.use->reused);
  EXPECT_EQ(second.use->connection, first.use->connection);
  EXPECT_TRUE(second.use->reused);
  EXPECT_EQ(gateway.handshakes(), std::vector<std::string>{fingerprint(key)});
}

TEST_F(GatewayConnectionTest, ClosedConnectionIsReplacedWithANewHandshake) {
  const auto key = TestKey::p256();
  const auto server = LocalServer::tls(leaf(key), routes);
  GatewayConnection gateway(root.pem());

  const auto first = gateway.data(get(server->url("/close")));
  const auto second = gateway.data(get(server->url("/hello")));
  ASSERT_TRUE(first.use && second.use);
  EXPECT_FALSE(second.use->reused);
  EXPECT_NE(second.use->connection, first.use->connection);  // another local port
  // The list keeps repeats: two handshakes with one key give two equal entries, so its size counts
  // handshakes.
  EXPECT_EQ(gateway.handshakes(), (std::vector<std::string>{fingerprint(key), fingerprint(key)}));
}

TEST_F(GatewayConnectionTest, ANewServerKeyOnReconnectIsRecorded) {
  const auto oldKey = TestKey::p256(), newKey = TestKey::p256();
  auto server = LocalServer::tls(leaf(oldKey), routes);
  const int port = server->port();
  GatewayConnection gateway(root.pem());
  const auto first = gateway.data(get(server->url("/hello")));
  // The old server has to give up its port first, since the replacement is started on that port
  // before the assignment destroys the old object. With the same port, the client sees one address
  // whose key has changed.
  server->stop();
  server = LocalServer::tls(leaf(newKey), routes, port);
  const auto second = gateway.data(get(server->url("/hello")));
  ASSERT_TRUE(second.use);
  EXPECT_FALSE(second.use->reused);
  EXPECT_EQ(gateway.handshakes(), (std::vector<std::string>{fingerprint(oldKey), fingerprint(newKey)}));
}

TEST_F(GatewayConnectionTest, AnyKeyTypeIsFingerprinted) {
  for (const auto& key : {TestKey::rsa2048(), TestKey::ed25519()}) {
    const auto server = LocalServer::tls(leaf(key), routes);
    GatewayConnection gateway(root.pem());
    EXPECT_EQ(gateway.data(get(server->url("/hello"))).response.status, 200);
    EXPECT_EQ(gateway.handshakes(), std::vector<std::string>{fingerprint(key)});
  }
}

TEST_F(GatewayConnectionTest, UntrustedServerFailsAfterItsKeyWasRecorded) {
  const auto key = TestKey::p256();
  // This root signs the leaf but is not given to the client, so the chain cannot be trusted.
  const auto stranger =
      makeCertificate({.commonName = "Other Root", .basicConstraintsCA = true}, TestKey::p256());
  const auto server = LocalServer::tls(leaf(key, &stranger), routes);
  GatewayConnection gateway(root.pem());
  try {
    gateway.data(get(server->url("/hello")));
    ADD_FAILURE() << "an untrusted server was accepted";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::tls) << e.what();
  }
  // The key is recorded even though the request failed, so an entry here shows which key was
  // presented, not that it was accepted.
  EXPECT_EQ(gateway.handshakes(), std::vector<std::string>{fingerprint(key)});
}

TEST_F(GatewayConnectionTest, PlainHTTPRecordsNoFingerprint) {
  const auto server = LocalServer::plain(routes);
  GatewayConnection gateway;
  const auto result = gateway.data(get(server->url("/hello")));
  // Plain connections still report their use; only the fingerprint list stays empty.
  ASSERT_TRUE(result.use);
  EXPECT_FALSE(result.use->reused);
  EXPECT_TRUE(gateway.handshakes().empty());
}

TEST_F(GatewayConnectionTest, ConcurrentRequestsShareTheOneConnection) {
  const auto key = TestKey::p256();
  const auto server = LocalServer::tls(leaf(key), routes);
  GatewayConnection gateway(root.pem());
  std::vector<std::optional<GatewayConnection::Use>> uses(12);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it. Each request writes its own
    // slot (t = 2, i = 1 gives 7), so the 12 results need no lock, and they are read only after
    // the joins.
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < 3; ++i) uses[t * 3 + i] = gateway.data(get(server->url("/hello"))).use;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(gateway.handshakes().size(), 1u);
  int fresh = 0;
  for (const auto& use : uses) {
    ASSERT_TRUE(use);
    EXPECT_EQ(use->connection, uses[0]->connection);
    // Exactly one of the 12 requests may have opened the connection; the other 11 must report it
    // as reused.
    fresh += !use->reused;
  }
  EXPECT_EQ(fresh, 1);
}

TEST_F(GatewayConnectionTest, InvalidatedConnectionRefusesNewRequests) {
  GatewayConnection fresh;
  fresh.invalidate();  // creates the session and at once invalidates it
  EXPECT_TRUE(fresh.session().isInvalidated());
  try {
    fresh.data(get("http://127.0.0.1:9/"));
    ADD_FAILURE();
  } catch (const HttpError& e) {
    // The kind must be cancelled: a failure to connect would mean that the request had still been
    // tried.
    EXPECT_EQ(e.kind(), HttpError::Kind::cancelled);
  }
}

}  // namespace
}  // namespace brisel::cloud
