#pragma once

// The local Solana runtime that the on-chain Solana tests share: LiteSVM behind a JSON-RPC node,
// started by scripts/with-services with its URL in BRISEL_TEST_SVM_RPC. A fixture holds the program's
// client on it and reaches the node's own set-up methods (funding, mints, programs) outside that
// client. Tests work with fresh random keys, so they may run side by side on the one node.

#include "RpcTestSupport.h"

#include "platform/Random.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/Bytes.h"
#include "wallet/solana/SolanaClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace brisel::wallet::test {

// A fresh signing key: its seed in plain bytes, which is fine for a throwaway test key.
struct Keypair {
  Bytes seed = Bytes(32, 0);
  SolanaPublicKey key{SolanaPublicKey::Bytes32{}};

  static Keypair random() {
    Keypair k;
    platform::secureRandomBytes(k.seed);
    k.key = SolanaPublicKey(*platform::Ed25519::publicKey(k.seed));
    return k;
  }
};

class LocalSvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* url = std::getenv("BRISEL_TEST_SVM_RPC");
    ASSERT_NE(url, nullptr) << "BRISEL_TEST_SVM_RPC is not set: run the tests under scripts/with-services";
    url_ = url;
    client_.emplace(url_, testTransport());
  }

  const SolanaClient& client() const { return *client_; }

  // One of the node's own set-up methods; a failure ends the test's set-up with the node's words.
  nlohmann::json admin(const std::string& method, const nlohmann::json& params) const {
    httplib::Client http(url_);
    const auto answer = http.Post(
        "/", nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(),
        "application/json");
    if (!answer || answer->status != 200) throw std::runtime_error("node set-up call failed: " + method);
    const nlohmann::json body = nlohmann::json::parse(answer->body);
    if (body.contains("error")) throw std::runtime_error(method + ": " + body["error"].dump());
    return body["result"];
  }

  std::string url_;
  std::optional<SolanaClient> client_;
};

}  // namespace brisel::wallet::test
