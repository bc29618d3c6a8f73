#pragma once

// Between the app and the local Solana node (LocalSvmNode.h): every request goes on to the node and
// its answer back, but a broadcast ("sendTransaction") can be refused as the node's preflight refuses
// one, or, once the node has taken it, its answer held back until the test quits the app (then it
// comes a moment later). `arriving` hears each broadcast as it arrives, before anything is done with
// it, so that a test can note what a process killed at that moment would leave on disk; `wake` (when
// given) hears when a held broadcast was taken, so a test pumping it sees that at once. A broadcast
// can also be answered with a JSON-RPC error of the test's choosing, after the node took it or
// without it ever reaching the node; and the block height the node reports can be moved ahead, as
// if its blockhashes had expired.

#include "RpcTestSupport.h"

#include "platform/MainExecutor.h"
#include "support/LocalServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace brisel::wallet::test {

class SvmNodeProxy {
 public:
  enum class Broadcast { passes, refused, heldUntilQuit, errorAfterTake, errorUntaken };
  static constexpr const char* refusalText = "Transaction simulation failed";

  explicit SvmNodeProxy(std::string node, platform::MainExecutor* wake = nullptr,
                        std::function<void()> arriving = {})
      : node_(std::move(node)), wake_(wake), arriving_(std::move(arriving)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/", [this](const httplib::Request& req, httplib::Response& res) { relay(req, res); });
    });
  }
  // A held answer goes first, so that the server's thread ends.
  ~SvmNodeProxy() {
    quit();
    server_.reset();
  }
  SvmNodeProxy(const SvmNodeProxy&) = delete;
  SvmNodeProxy& operator=(const SvmNodeProxy&) = delete;

  std::string origin() const { return server_->origin(); }
  // What broadcasts meet from now on.
  void set(Broadcast broadcast) { broadcast_ = broadcast; }
  // The JSON-RPC error of `errorAfterTake` and `errorUntaken`.
  void setError(std::int64_t code, std::string message) {
    std::lock_guard guard(lock_);
    errorCode_ = code;
    errorMessage_ = std::move(message);
  }
  // Blocks added to every block height the node reports from now on.
  void heightAhead(std::uint64_t blocks) { ahead_ = blocks; }
  // The broadcasts that arrived so far.
  int broadcasts() const { return broadcasts_; }
  // The node has taken a held broadcast.
  bool taken() {
    std::lock_guard guard(lock_);
    return taken_;
  }
  // Waits until the node has taken a held broadcast, at most `bound`; whether it has.
  bool waitTaken(std::chrono::seconds bound) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, bound, [&] { return taken_; });
  }
  // The app quits: a held answer goes a moment later, and none is held from then on.
  void quit() {
    {
      std::lock_guard guard(lock_);
      quitting_ = true;
    }
    changed_.notify_all();
  }

 private:
  void relay(const httplib::Request& req, httplib::Response& res) {
    const nlohmann::json request = nlohmann::json::parse(req.body);
    const bool sending = request.value("method", "") == "sendTransaction";
    const auto rpcError = [&] {
      std::lock_guard guard(lock_);
      res.set_content(rpcErrorBody(request["id"], errorCode_, errorMessage_), "application/json");
    };
    if (sending) {
      if (arriving_) arriving_();
      ++broadcasts_;
      if (broadcast_ == Broadcast::errorUntaken) return rpcError();
      if (broadcast_ == Broadcast::refused) {
        res.set_content(nlohmann::json{{"jsonrpc", "2.0"},
                                       {"id", request["id"]},
                                       {"error", {{"code", -32002}, {"message", refusalText}}}}
                            .dump(),
                        "application/json");
        return;
      }
    }
    httplib::Client node(node_);
    const auto answer = node.Post("/", req.body, "application/json");
    if (!answer) {
      res.status = 502;
      return;
    }
    if (sending && broadcast_ == Broadcast::heldUntilQuit) {
      std::unique_lock lock(lock_);
      taken_ = true;
      changed_.notify_all();
      if (wake_) wake_->post([] {});
      changed_.wait_for(lock, std::chrono::seconds(20), [&] { return quitting_; });
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the answer comes after the stop
    }
    if (sending && broadcast_ == Broadcast::errorAfterTake) return rpcError();
    if (request.value("method", "") == "getBlockHeight" && ahead_ > 0) {
      nlohmann::json body = nlohmann::json::parse(answer->body);
      body["result"] = body["result"].get<std::uint64_t>() + ahead_.load();
      res.set_content(body.dump(), "application/json");
      return;
    }
    res.status = answer->status;
    res.set_content(answer->body, "application/json");
  }

  std::string node_;
  platform::MainExecutor* wake_;
  std::function<void()> arriving_;
  std::atomic<Broadcast> broadcast_{Broadcast::passes};
  std::atomic<int> broadcasts_{0};
  std::mutex lock_;
  std::condition_variable_any changed_;
  bool taken_ = false;
  bool quitting_ = false;
  std::int64_t errorCode_ = -32603;
  std::string errorMessage_ = "Internal error";
  std::atomic<std::uint64_t> ahead_{0};
  std::unique_ptr<brisel::test::LocalServer> server_;
};

}  // namespace brisel::wallet::test
