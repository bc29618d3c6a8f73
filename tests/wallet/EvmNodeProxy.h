#pragma once

// Sending on the local EVM node (LocalEvmNode.h): a small JSON-RPC proxy in front of it that can
// misbehave on purpose when a transaction is broadcast, and a fixture that holds the node, with a
// funded wallet of its own and a wallet service over it.

#include "LocalEvmNode.h"
#include "RpcTestSupport.h"
#include "ServiceHarness.h"

#include "platform/Hex.h"
#include "platform/Random.h"
#include "support/LocalServer.h"
#include "support/RefusingDefaults.h"
#include "support/ScriptedAuthenticator.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "wallet/Bytes.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

namespace brisel::wallet {

using test::contractCode;
using test::kFunder;
using test::NodeLock;
using test::nodeURL;

// What the proxy does to "eth_sendRawTransaction".
// `swallowed`: the broadcast never reaches the node, and its sender gets a gateway error.
// `lostAfterTake`: the node takes it, and its sender gets a gateway error (HTTP 502) all the same;
// `unavailableAfterTake` the same with HTTP 503, `resetAfterTake` with the connection cut mid-answer,
// and `errorAfterTake` with the JSON-RPC error set by errorAnswer().
// `takenThenRepeated`: the node takes it, and its sender hears the node's refusal of a second delivery
// of the same bytes (FaultProxy::repeatRefusal), as through a gateway that delivered them twice.
enum class Fault {
  none,
  rateLimited,
  otherHash,
  answerLost,
  refused,
  swallowed,
  lostAfterTake,
  unavailableAfterTake,
  resetAfterTake,
  errorAfterTake,
  takenThenRepeated,
  // The broadcast never reaches the node, and its sender gets the JSON-RPC error set by errorAnswer().
  errorUntaken
};

// Forwards JSON-RPC to the node and applies the fault of the moment to broadcasts. Counts the
// broadcasts that reached the node.
class FaultProxy {
 public:
  explicit FaultProxy(std::string node) : node_(std::move(node)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    });
  }
  std::string url() const { return server_->origin() + "/"; }
  // The fault applies to every broadcast from now on, or with `only` to the only-th one alone.
  void set(Fault fault, int only = 0) {
    arrived_ = 0;
    only_ = only;
    fault_ = fault;
  }
  // Answers every request of `method` with `body` itself instead of forwarding it (empty: forward).
  void answer(std::string method, std::string body) {
    std::lock_guard guard(rawLock_);
    answers_[std::move(method)] = std::move(body);
  }
  // The JSON-RPC error of `errorAfterTake` and `errorUntaken`.
  void errorAnswer(std::int64_t code, std::string message) {
    std::lock_guard guard(rawLock_);
    errorCode_ = code;
    errorMessage_ = std::move(message);
  }
  // What a node says to bytes it has already (by default geth's words), for `takenThenRepeated`.
  void repeatRefusal(std::string message) {
    std::lock_guard guard(rawLock_);
    repeat_ = std::move(message);
  }
  int forwardedBroadcasts() const { return forwarded_; }
  // The raw transactions broadcast through the proxy (hex, as sent), in order.
  std::vector<std::string> broadcasts() const {
    std::lock_guard guard(rawLock_);
    return raws_;
  }
  int rateLimitedAnswers() const { return limited_; }
  // Called on the proxy's thread with the count of broadcasts forwarded so far, after the node took
  // one and before its sender hears back. Set it before the proxy is used.
  void afterBroadcast(std::function<void(int)> hook) { afterBroadcast_ = std::move(hook); }
  // Called on the proxy's thread with the count of broadcasts that arrived so far, as one arrives and
  // before anything is done with it. Set it before the proxy is used.
  void beforeBroadcast(std::function<void(int)> hook) { beforeBroadcast_ = std::move(hook); }

 private:
  void handle(const httplib::Request& req, httplib::Response& res) {
    const nlohmann::json request = nlohmann::json::parse(req.body);
    const bool broadcast = request.value("method", "") == "eth_sendRawTransaction";
    {
      std::lock_guard guard(rawLock_);
      const auto own = answers_.find(request.value("method", ""));
      if (own != answers_.end() && !own->second.empty()) {
        res.set_content(own->second, "application/json");
        return;
      }
    }
    const int arrival = broadcast ? ++arrived_ : 0;
    if (broadcast) {
      std::lock_guard guard(rawLock_);
      raws_.push_back(request["params"][0].get<std::string>());
    }
    if (broadcast && beforeBroadcast_) beforeBroadcast_(arrival);
    // With a chosen broadcast, the others pass untouched.
    const bool faulty = broadcast && (only_ == 0 || arrival == only_);
    if (faulty && fault_ == Fault::swallowed) {
      res.status = 502;
      return;
    }
    if (faulty && fault_ == Fault::rateLimited && limited_ < 2) {
      ++limited_;
      res.status = 429;
      res.set_header("Retry-After", "0");
      res.set_content("{}", "application/json");
      return;
    }
    const auto rpcError = [&] {
      std::lock_guard guard(rawLock_);
      res.set_content(test::rpcErrorBody(request["id"], errorCode_, errorMessage_), "application/json");
    };
    if (faulty && fault_ == Fault::errorUntaken) {
      rpcError();
      return;
    }
    if (faulty && fault_ == Fault::refused) {
      res.set_content(
          nlohmann::json{
              {"jsonrpc", "2.0"},
              {"id", 1},
              {"error", {{"code", -32000}, {"message", "insufficient funds for gas * price + value"}}}}
              .dump(),
          "application/json");
      return;
    }
    httplib::Client node(node_);
    auto answer = node.Post("/", req.body, "application/json");
    if (!answer) {
      res.status = 502;
      return;
    }
    if (broadcast) {
      const int forwarded = ++forwarded_;
      if (afterBroadcast_) afterBroadcast_(forwarded);
    }
    if (faulty && fault_ == Fault::answerLost) {
      res.set_content("{\"jsonrpc\":\"2.0\",", "application/json");  // cut off mid-answer
      return;
    }
    if (faulty && fault_ == Fault::lostAfterTake) {
      res.status = 502;
      return;
    }
    if (faulty && fault_ == Fault::unavailableAfterTake) {
      res.status = 503;
      return;
    }
    if (faulty && fault_ == Fault::resetAfterTake) {
      // Headers promise a body that never comes: the connection closes mid-answer.
      res.set_content_provider(64, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (faulty && fault_ == Fault::errorAfterTake) {
      rpcError();
      return;
    }
    if (faulty && fault_ == Fault::takenThenRepeated) {
      std::lock_guard guard(rawLock_);
      res.set_content(
          nlohmann::json{
              {"jsonrpc", "2.0"}, {"id", request["id"]}, {"error", {{"code", -32000}, {"message", repeat_}}}}
              .dump(),
          "application/json");
      return;
    }
    if (faulty && fault_ == Fault::otherHash) {
      nlohmann::json body = nlohmann::json::parse(answer->body);
      body["result"] = "0x" + std::string(64, 'a');
      res.set_content(body.dump(), "application/json");
      return;
    }
    res.status = answer->status;
    res.set_content(answer->body, "application/json");
  }

  std::string node_;
  std::atomic<Fault> fault_{Fault::none};
  std::atomic<int> forwarded_{0};
  std::atomic<int> limited_{0};
  std::atomic<int> arrived_{0};
  std::atomic<int> only_{0};
  std::function<void(int)> afterBroadcast_;
  std::function<void(int)> beforeBroadcast_;
  mutable std::mutex rawLock_;
  std::vector<std::string> raws_;
  std::map<std::string, std::string> answers_;
  std::string repeat_ = "already known";
  std::int64_t errorCode_ = -32603;
  std::string errorMessage_ = "Internal error";
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// Holds back the answer to one broadcast the node took (the `at`-th the proxy forwards, counted over
// its life) until `quit()`, and lets it go a moment after: its sender hears back only once the test
// has asked the workers to stop, as when the app quits during a broadcast. `wake` hears when the
// broadcast was taken, so a test pumping it sees that at once. Made before the proxy is used.
class HeldAnswer {
 public:
  HeldAnswer(FaultProxy& proxy, support::ManualExecutor& wake) : wake_(wake) {
    proxy.afterBroadcast([this](int forwarded) {
      std::unique_lock lock(lock_);
      if (forwarded != at_) return;
      taken_ = true;
      wake_.post([] {});
      changed_.wait_for(lock, std::chrono::seconds(20), [&] { return quitting_; });
      lock.unlock();
      // The node's answer comes a moment after the stop.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
  }
  ~HeldAnswer() { quit(); }
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;

  void holdAt(int at) {
    std::lock_guard lock(lock_);
    at_ = at;
    taken_ = quitting_ = false;
  }
  bool taken() {
    std::lock_guard lock(lock_);
    return taken_;
  }
  // The test is about to stop the workers: the answer goes a moment later.
  void quit() {
    {
      std::lock_guard lock(lock_);
      quitting_ = true;
    }
    changed_.notify_all();
  }

 private:
  support::ManualExecutor& wake_;
  std::mutex lock_;
  std::condition_variable_any changed_;
  int at_ = 0;
  bool taken_ = false;
  bool quitting_ = false;
};

inline constexpr const char* kPassword = "correct horse";
inline constexpr std::uint64_t kChainId = 1337;
// A token whose transfer answers false while its balanceOf answers 2^64 to anyone.
inline constexpr const char* kFalseTokenCode =
    "0x6017600c60003960176000f33660241468010000000000000000026000526020"
    "6000f3";

// A wallet of its own with one ether, a service over it, and the node behind a fault proxy.
class EvmNodeTest : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    ASSERT_FALSE(nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    lock_.emplace(nodeURL());
    ASSERT_TRUE(lock_->held());
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    node_.emplace(nodeURL(), test::testTransport());
    proxy_ = std::make_unique<FaultProxy>(nodeURL());
    chain = test::localChain(proxy_->url());

    auth = std::make_shared<support::ScriptedAuthenticator>();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    book = std::make_shared<AddressBook>(defaults);
    limit = std::make_shared<SpendLimit>(defaults);
    log = std::make_shared<SendLog>(defaults);
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    auth->willAnswer(kPassword);  // the first wallet chooses the wallet password
    wallet = vault->create("Sender", 12);
    service =
        std::make_unique<WalletService>(executor, vault, book, limit, log, defaults, test::testTransport());
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    sender = *EVMAddress::parse(wallet.evmAddress);
    fund(sender, ether(1));
  }

  void TearDown() override {
    if (node_) node().rpc().call("miner_start", {});  // a test that stopped the miner leaves it running again
  }

  static UInt128 ether(int n) { return UInt128(n) * 1000000000000000000ull; }
  const EVMClient& node() const { return *node_; }

  std::string nodeSend(const nlohmann::json& tx) { return test::sendFromNodeAccount(node(), tx); }
  void fund(const EVMAddress& to, UInt128 wei) {
    nodeSend({{"from", kFunder}, {"to", to.checksummed()}, {"value", quantityText(wei)}});
  }
  EVMAddress deploy(const std::string& code) {
    const std::string hash = nodeSend({{"from", kFunder}, {"data", code}, {"gas", "0x200000"}});
    const JSON raw = node().rpc().call("eth_getTransactionReceipt", {hash});
    return *EVMAddress::parse(raw.value("contractAddress", ""));
  }
  // The test ERC-20 with six decimals, listed under `symbol`, with `units` of it in the sender wallet.
  Token deployToken(const std::string& symbol, UInt128 units) {
    const EVMAddress contract =
        deploy("0x" + contractCode("TestToken") + platform::hexEncode(word256(UInt128(1) << 100)));
    if (units > 0) {
      nodeSend({{"from", kFunder},
                {"to", contract.checksummed()},
                {"data", platform::hexEncode0x(ERC20::transfer(sender, units))}});
    }
    return Token{chain.id, symbol, symbol, contract.checksummed(), 6};
  }
  static EVMAddress freshAddress() {
    Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    return EVMAddress(bytes);
  }
  // A fresh address whose checksummed form has at least `small` small letters and `capitals` capitals
  // (a test that types it in one case, or breaks its case, needs the letters to be there).
  static EVMAddress freshAddressWithLetters(std::ptrdiff_t small, std::ptrdiff_t capitals) {
    const auto count = [](const std::string& s, char from, char to) {
      return std::count_if(s.begin() + 2, s.end(), [&](char c) { return c >= from && c <= to; });
    };
    for (;;) {
      const EVMAddress address = freshAddress();
      const std::string text = address.checksummed();
      if (count(text, 'a', 'f') >= small && count(text, 'A', 'F') >= capitals) return address;
    }
  }

  PreparedSend prepare(const std::string& to, UInt128 value,
                       const std::optional<Token>& token = std::nullopt) {
    return await<PreparedSend>(
        [&](auto done) { service->prepareSend(wallet.id, chain, to, value, token, done); });
  }
  TxReceipt execute(const PreparedSend& send) {
    return await<TxReceipt>([&](auto done) { service->execute(send, done); });
  }
  void waitForRefresh() {
    runUntil([&] { return !service->refreshing().get(); });
  }
  // The next launch: settings, books and service built again from what is on disk. While `refuse`
  // holds, every write of the settings file fails as on a full disk.
  void restart(std::shared_ptr<std::atomic<bool>> refuse = nullptr) {
    service.reset();
    defaults = brisel::test::refusingDefaults(home.configHome() / "Brisel" / "defaults.json", refuse);
    book = std::make_shared<AddressBook>(defaults);
    limit = std::make_shared<SpendLimit>(defaults);
    log = std::make_shared<SendLog>(defaults);
    service =
        std::make_unique<WalletService>(executor, vault, book, limit, log, defaults, test::testTransport());
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
  }

  brisel::test::TempHome home;
  std::optional<NodeLock> lock_;
  std::optional<EVMClient> node_;
  std::unique_ptr<FaultProxy> proxy_;
  Chain chain;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SpendLimit> limit;
  std::shared_ptr<SendLog> log;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  EVMAddress sender{EVMAddress::Bytes20{}};
  std::unique_ptr<WalletService> service;
};

}  // namespace brisel::wallet
