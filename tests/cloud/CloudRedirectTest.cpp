// A prompt goes to the attested address only. A server that answers a completion (or any request that
// carries the key) with a redirect, even to another port of the same host that shows the same pinned
// key, gets the client's clear refusal, and the other address receives nothing.
#include "cloud/client/GatewayConnection.h"
#include "cloud/client/VeskAICloud.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"
#include "platform/Hex.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

namespace brisel::cloud {
namespace {

using test::LocalServer;
using test::TestCertificate;
using test::TestKey;

class CloudRedirectTest : public ::testing::TestWithParam<int> {
 protected:
  test::TempHome home;
  TestCertificate root =
      test::makeCertificate({.commonName = "Redirect Root", .basicConstraintsCA = true}, TestKey::p256());
  TestKey key = TestKey::p256();
  TestCertificate leaf =
      test::makeCertificate({.commonName = "cloud", .ipAddresses = {"127.0.0.1"}, .serial = 2}, key, &root);
  // The same key on both ports: the pin alone cannot tell them apart.
  std::string pinnedSPKI = platform::hexEncode(platform::sha256(key.spki()));

  std::atomic<int> elsewhere = 0;  // requests of any kind at the second address
  std::unique_ptr<LocalServer> other = LocalServer::tls(leaf, [this](httplib::Server& s) {
    s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
      ++elsewhere;
      res.set_content(R"({"valid":true,"id":"x","choices":[]})", "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
  });
  std::atomic<int> first = 0;
  std::unique_ptr<LocalServer> server = LocalServer::tls(leaf, [this](httplib::Server& s) {
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      ++first;
      res.status = GetParam();
      res.set_header("Location", other->url(req.path));
      return httplib::Server::HandlerResponse::Handled;
    });
  });

  VeskAICloud cloud() {
    VeskAICloud::Options o;
    o.endpoints.apiHost = "127.0.0.1:" + std::to_string(server->port());
    o.trustedRootsPEM = root.pem();
    o.signatureRetryStep = std::chrono::milliseconds(1);
    return VeskAICloud(o);
  }
};

TEST_P(CloudRedirectTest, CompletionIsNotSentOn) {
  const auto client = cloud();
  const platform::Bytes prompt = test::text(R"({"messages":[{"role":"user","content":"secret plan"}]})");
  const auto expectRefused = [&](GatewayConnection* on) {
    try {
      client.complete(prompt, "sk-test", on, pinnedSPKI);
      ADD_FAILURE() << "a redirected completion came back as a reply";
    } catch (const VeskAICloud::Failure& failure) {
      EXPECT_EQ(failure.code(), GetParam());
      EXPECT_NE(std::string(failure.what()).find("another address"), std::string::npos) << failure.what();
    }
  };
  expectRefused(nullptr);
  auto gateway = client.newConnection();
  expectRefused(gateway.get());
  EXPECT_EQ(first, 2);
  EXPECT_EQ(elsewhere, 0);
}

TEST_P(CloudRedirectTest, KeyedRequestsAreNotSentOn) {
  const auto client = cloud();
  EXPECT_EQ(client.checkKey("sk-test"), VeskAICloud::KeyCheck::unchecked);
  EXPECT_FALSE(client.signature("chatcmpl-1", "sk-test"));
  EXPECT_THROW(client.attestation("m", std::string(64, 'a'), nullptr, {}, pinnedSPKI), VeskAICloud::Failure);
  EXPECT_GE(first, 3);
  EXPECT_EQ(elsewhere, 0);

  // A listing carries nothing of the user's and may follow the server to where it moved.
  EXPECT_TRUE(client.models().empty());
  EXPECT_EQ(elsewhere, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryRedirect, CloudRedirectTest, ::testing::Values(301, 302, 307, 308));

}  // namespace
}  // namespace brisel::cloud
