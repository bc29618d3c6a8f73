// The VESK client against a scripted JSON-RPC server on 127.0.0.1: the requests it writes, how it
// reads each answer (malformed and error answers included), rate limits, time-outs and broadcasts.

#include "RpcTestSupport.h"
#include "platform/Base64.h"
#include "platform/Http.h"
#include "platform/crypto/Ed25519.h"
#include "platform/Hex.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"
#include "wallet/vesk/VeskAccount.h"
#include "wallet/vesk/VeskClient.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using test::ScriptedAnswer;

ScriptedAnswer raw(std::string body, int status = 200) { return {status, std::move(body), {}}; }

// The JSON text a view call returns, as the byte array the chain wraps it in.
JSON viewResult(const std::string& text) {
  JSON bytes = JSON::array();
  for (unsigned char c : text) bytes.push_back(c);
  return JSON::object({{"result", bytes}, {"logs", JSON::array()}, {"block_height", 1}});
}

class VeskClientTest : public ::testing::Test {
 protected:
  FakeNode node;
  VeskClient client{node.url(), test::testTransport(), [](double, std::stop_token) {}};

  JSON lastParams() { return node.requests().back()["params"]; }
};

TEST_F(VeskClientTest, CallWritesTheEnvelopeAndReadsEachAnswer) {
  node.push(raw(R"({"jsonrpc":"2.0","id":"brisel","error":null,"result":5})"));
  EXPECT_EQ(client.call("status", JSON::array()), JSON(5));
  const auto request = node.requests().front();
  EXPECT_EQ(request, JSON::parse(R"({"jsonrpc":"2.0","id":"brisel","method":"status","params":[]})"));
  EXPECT_EQ(node.contentTypes().front(), "application/json");

  struct Case {
    std::string body;
    std::string cause;
    std::string message;
  };
  const std::vector<Case> errors = {
      {R"({"error":"boom"})", "ERROR", "VESK RPC error"},
      {R"({"error":{}})", "ERROR", "VESK RPC error"},
      {R"({"error":{"name":"HANDLER_ERROR","message":"bad"}})", "HANDLER_ERROR", "bad"},
      {R"({"error":{"name":"HANDLER_ERROR","cause":{"name":"UNKNOWN_ACCOUNT"},"message":"m","data":"d"}})",
       "UNKNOWN_ACCOUNT", "d"},
      {R"({"error":{"name":7,"cause":{"name":3},"message":4,"data":{}}})", "ERROR", "VESK RPC error"},
      {R"({"error":{"cause":"text","name":"N","data":null,"message":"M"}})", "N", "M"},
  };
  for (const auto& c : errors) {
    node.push(raw(c.body));
    try {
      (void)client.call("query", JSON::object());
      ADD_FAILURE() << c.body;
    } catch (const VeskClient::RPCError& error) {
      EXPECT_EQ(error.cause(), c.cause) << c.body;
      EXPECT_EQ(error.message(), c.message) << c.body;
      EXPECT_STREQ(error.what(), c.message.c_str());
    }
  }

  node.push(raw(R"({"result":null})"));
  EXPECT_TRUE(client.call("block", JSON::object()).is_null());
  for (const std::string body : {R"({"jsonrpc":"2.0"})", R"([1,2])", R"("result")"}) {
    node.push(raw(body));
    try {
      (void)client.call("block", JSON::object());
      ADD_FAILURE() << body;
    } catch (const WalletError& error) {
      EXPECT_EQ(error, WalletError::badResponse("block")) << body;
    }
  }
  node.push(raw("not json"));
  EXPECT_THROW((void)client.call("block", JSON::object()), nlohmann::json::exception);
}

TEST_F(VeskClientTest, HttpFailuresAndRateLimits) {
  node.push(raw("down", 503));
  try {
    (void)client.call("block", JSON::object());
    FAIL();
  } catch (const WalletError& error) {
    EXPECT_EQ(error, WalletError::rpc(503, "HTTP 503 from 127.0.0.1"));
  }
  EXPECT_EQ(node.requests().size(), 1u);

  for (int i = 0; i < 4; ++i) node.push(raw("slow down", 429));
  node.push(FakeNode::result(JSON(1)));
  EXPECT_EQ(client.call("block", JSON::object()), JSON(1));
  EXPECT_EQ(node.requests().size(), 6u);

  for (int i = 0; i < 5; ++i) node.push(raw("slow down", 429));
  try {
    (void)client.call("block", JSON::object());
    FAIL();
  } catch (const WalletError& error) {
    EXPECT_EQ(error, WalletError::rpc(429, "The network is busy. Try again in a few seconds."));
  }
  EXPECT_EQ(node.requests().size(), 11u);
}

TEST_F(VeskClientTest, AccountState) {
  node.push(
      FakeNode::result({{"amount", "5000000000000000000000000"}, {"locked", "7"}, {"storage_usage", 182.9}}));
  const auto state = client.account("alice.vesk");
  ASSERT_TRUE(state);
  EXPECT_EQ(decimalString(state->amount), "5000000000000000000000000");
  EXPECT_EQ(state->locked, UInt128{7});
  EXPECT_EQ(state->storageUsage, 182u);
  EXPECT_EQ(lastParams(),
            JSON::parse(R"({"request_type":"view_account","finality":"final","account_id":"alice.vesk"})"));

  node.push(FakeNode::result({{"amount", "10"}, {"locked", "-1"}}));
  EXPECT_EQ(client.account("a.vesk"), (VeskClient::AccountState{10, 0, 0}));

  node.push(raw(
      R"({"error":{"name":"HANDLER_ERROR","cause":{"name":"UNKNOWN_ACCOUNT"},"data":"no such account"}})"));
  EXPECT_EQ(client.account("ghost.vesk"), std::nullopt);
  node.push(raw(R"({"error":{"name":"HANDLER_ERROR","cause":{"name":"UNKNOWN_BLOCK"}}})"));
  EXPECT_THROW((void)client.account("a.vesk"), VeskClient::RPCError);

  for (const JSON& bad : {JSON::object({{"amount", ""}}), JSON::object({{"amount", 5}}),
                          JSON::object({{"amount", "340282366920938463463374607431768211456"}}),  // 2^128
                          JSON::object({{"amount", "1e3"}}), JSON(nullptr)}) {
    node.push(FakeNode::result(bad));
    try {
      (void)client.account("a.vesk");
      ADD_FAILURE() << bad.dump();
    } catch (const WalletError& error) {
      EXPECT_EQ(error, WalletError::badResponse("view_account")) << bad.dump();
    }
  }
}

TEST(VeskAccountState, AvailableTakesStorageThenLocked) {
  const UInt128 perByte = 10'000'000'000'000'000'000ULL;
  struct Case {
    UInt128 amount, locked;
    std::uint64_t storage;
    UInt128 available;
  };
  const std::vector<Case> cases = {
      {100 * perByte, 0, 10, 90 * perByte}, {100 * perByte, 5, 10, 90 * perByte - 5},
      {100 * perByte, 90 * perByte, 10, 0}, {100 * perByte, 90 * perByte + 1, 10, 0},
      {100 * perByte, 0, 100, 0},           {100 * perByte, 0, 200, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalString(VeskClient::AccountState{c.amount, c.locked, c.storage}.available()),
              decimalString(c.available));
  }
}

TEST_F(VeskClientTest, ViewCallsAndTokenReads) {
  node.push(FakeNode::result(viewResult(R"("12345")")));
  EXPECT_EQ(client.ftBalance("usdc.vesk", "alice.vesk"), UInt128{12345});
  const auto params = lastParams();
  EXPECT_EQ(params["request_type"], "call_function");
  EXPECT_EQ(params["finality"], "final");
  EXPECT_EQ(params["account_id"], "usdc.vesk");
  EXPECT_EQ(params["method_name"], "ft_balance_of");
  const auto args = platform::base64Decode(params["args_base64"].get<std::string>());
  ASSERT_TRUE(args);
  EXPECT_EQ(std::string(args->begin(), args->end()), R"({"account_id":"alice.vesk"})");

  struct Case {
    JSON result;
    UInt128 balance;
    bool registered;
  };
  const std::vector<Case> cases = {
      {viewResult("null"), 0, false},
      {viewResult("5"), 0, true},
      {viewResult(R"("")"), 0, true},
      {viewResult(R"("abc")"), 0, true},
      {viewResult(R"({"total":"1","available":"0"})"), 0, true},
      {viewResult("{broken"), 0, false},
      {JSON::object({{"result", JSON::array({34, "x", 55, nullptr, 34})}}), 7, true},  // non-numbers skipped
      {JSON::object(), 0, false},
      {JSON::object({{"result", "not bytes"}}), 0, false},
  };
  for (const auto& c : cases) {
    node.push(FakeNode::result(c.result));
    EXPECT_EQ(client.ftBalance("t.vesk", "a.vesk"), c.balance) << c.result.dump();
    node.push(FakeNode::result(c.result));
    EXPECT_EQ(client.isRegistered("t.vesk", "a.vesk"), c.registered) << c.result.dump();
    EXPECT_EQ(lastParams()["method_name"], "storage_balance_of");
  }
}

TEST_F(VeskClientTest, NonceBlockHashAndGasPrice) {
  const std::string key = "ed25519:" + Base58::encode(platform::Bytes(32, 1));
  node.push(FakeNode::result({{"nonce", 85}, {"permission", "FullAccess"}}));
  EXPECT_EQ(client.accessKeyNonce("alice.vesk", key), 85u);
  EXPECT_EQ(lastParams(), JSON({{"request_type", "view_access_key"},
                                {"finality", "final"},
                                {"account_id", "alice.vesk"},
                                {"public_key", key}}));
  for (const JSON& bad : {JSON::object({{"nonce", "85"}}), JSON::object(), JSON::object({{"nonce", -1}})}) {
    node.push(FakeNode::result(bad));
    try {
      (void)client.accessKeyNonce("a.vesk", key);
      ADD_FAILURE() << bad.dump();
    } catch (const WalletError& error) {
      EXPECT_EQ(error, WalletError::badResponse("view_access_key"));
    }
  }
  // Unlike an account read, an unknown account is an error here.
  node.push(raw(R"({"error":{"cause":{"name":"UNKNOWN_ACCOUNT"},"data":"gone"}})"));
  try {
    (void)client.accessKeyNonce("ghost.vesk", key);
    FAIL();
  } catch (const VeskClient::RPCError& error) {
    EXPECT_EQ(error.cause(), "UNKNOWN_ACCOUNT");
  }

  const platform::Bytes hash(32, 0xAB);
  node.push(FakeNode::result({{"header", {{"hash", Base58::encode(hash)}, {"height", 9}}}}));
  EXPECT_EQ(client.latestBlockHash(), hash);
  EXPECT_EQ(node.requests().back()["method"], "block");
  EXPECT_EQ(lastParams(), JSON({{"finality", "final"}}));
  for (const JSON& bad : {JSON::object({{"header", {{"hash", Base58::encode(platform::Bytes(31, 1))}}}}),
                          JSON::object({{"header", {{"hash", "0OIl"}}}}), JSON::object({{"header", "x"}}),
                          JSON::object({{"hash", Base58::encode(hash)}})}) {
    node.push(FakeNode::result(bad));
    try {
      (void)client.latestBlockHash();
      ADD_FAILURE() << bad.dump();
    } catch (const WalletError& error) {
      EXPECT_EQ(error, WalletError::badResponse("block"));
    }
  }

  node.push(FakeNode::result({{"gas_price", "123456789012345678901234"}}));
  EXPECT_EQ(decimalString(client.gasPrice()), "123456789012345678901234");
  EXPECT_EQ(lastParams(), JSON::array({nullptr}));
  for (const JSON& odd :
       {JSON::object({{"gas_price", 5}}), JSON::object({{"gas_price", ""}}), JSON(nullptr)}) {
    node.push(FakeNode::result(odd));
    EXPECT_EQ(client.gasPrice(), UInt128{100'000'000});
  }
}

SignedVeskTransaction signedTransfer() {
  const platform::Bytes seed(32, 0x21);
  const auto key = platform::Ed25519::publicKey(seed);
  const platform::Bytes publicKey(key->begin(), key->end());
  const VeskTransaction transaction{
      VeskAccount::implicit(publicKey), publicKey, 4, "bob.vesk", platform::Bytes(32, 3),
      {VeskAction::transfer(1000)}};
  return transaction.sign(seed);
}

// Each answer of the chain to a broadcast, and what the wallet makes of it.
TEST_F(VeskClientTest, SendOutcomes) {
  const auto signed_ = signedTransfer();
  const std::string ownHash = signed_.transaction.hashString();
  const JSON success = JSON::parse(R"({"final_execution_status":"EXECUTED_OPTIMISTIC",
      "status":{"SuccessValue":""},"transaction":{"hash":"ChainHash"},
      "receipts_outcome":[{"outcome":{"status":{"SuccessValue":""}}},"odd",{"outcome":{"status":{"Failure":null}}}]})");
  struct Case {
    std::string name;
    JSON result;
    VeskClient::SendOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"success", success, {"ChainHash", true, std::nullopt, false}},
      {"success without hash",
       JSON::object({{"status", {{"SuccessValue", ""}}}}),
       {ownHash, true, std::nullopt, false}},
      {"failure",
       JSON::parse(R"({"status":{"Failure":{"ActionError":{"index":0}}},"transaction":{"hash":"H"}})"),
       {"H", false, R"({"ActionError":{"index":0}})", false}},
      {"receipt failure",
       JSON::parse(
           R"({"status":{"SuccessValue":""},"receipts_outcome":[{"outcome":{"status":{"SuccessValue":""}}},
           {"outcome":{"status":{"Failure":"out of gas"}}},{"outcome":{"status":{"Failure":"later"}}}]})"),
       {ownHash, false, R"("out of gas")", false}},
      {"malformed: string", JSON("done"), {ownHash, false, std::nullopt, true}},
      {"malformed: null", JSON(nullptr), {ownHash, false, std::nullopt, true}},
      {"malformed: no status",
       JSON::parse(R"({"transaction":{"hash":"H2"}})"),
       {"H2", false, std::nullopt, true}},
      {"malformed: odd status", JSON::parse(R"({"status":"ok"})"), {ownHash, false, std::nullopt, true}},
  };
  for (const auto& c : cases) {
    node.push(FakeNode::result(c.result));
    EXPECT_EQ(client.send(signed_), c.outcome) << c.name;
    EXPECT_EQ(node.requests().back()["method"], "send_tx");
    EXPECT_EQ(lastParams(),
              JSON({{"signed_tx_base64", signed_.base64()}, {"wait_until", "EXECUTED_OPTIMISTIC"}}));
  }

  // A rejected transaction is the chain's error, with its name and text.
  node.push(raw(
      R"({"error":{"name":"HANDLER_ERROR","cause":{"name":"INVALID_TRANSACTION"},"data":"nonce too small"}})"));
  try {
    (void)client.send(signed_);
    FAIL();
  } catch (const VeskClient::RPCError& error) {
    EXPECT_EQ(error.cause(), "INVALID_TRANSACTION");
    EXPECT_EQ(error.message(), "nonce too small");
  }
}

// A transport that keeps the program's own HTTP path but waits only briefly, so that a node that never
// answers shows the time-out.
class ShortTimeout : public RpcTransport {
 public:
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    RpcRequest copy = request;
    copy.timeout = std::chrono::milliseconds(300);
    return inner_->post(copy, stop);
  }

 private:
  std::shared_ptr<RpcTransport> inner_ = test::testTransport();
};

TEST(VeskClientTimeout, ABroadcastWithoutAnswerPassesTheTimeOutThrough) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  auto server = brisel::test::LocalServer::plain([&](httplib::Server& server) {
    server.Post("/rpc", [&](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
      response.set_content(R"({"result":{"status":{"SuccessValue":""}}})", "application/json");
    });
  });
  const VeskClient client(server->url("/rpc"), std::make_shared<ShortTimeout>());
  try {
    (void)client.send(signedTransfer());
    ADD_FAILURE() << "no time-out";
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.kind(), platform::HttpError::Kind::timedOut);
  }
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  server->stop();
}

}  // namespace
}  // namespace brisel::wallet
