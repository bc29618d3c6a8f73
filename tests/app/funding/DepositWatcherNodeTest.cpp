// The deposit watcher against the local EVM node (ganache, started by scripts/with-services) with a
// test token listed as USDC, the watched wallet being one of the node's unlocked accounts: cycle 0
// only records; a transfer during the watch is reported with its amount and dollar value; a fall
// becomes the reference; a chain behind a failing proxy is skipped for 1, 3, 7 and 15 cycles; a kick
// ends the pause; a cancel reports nothing; and a Base balance that only the pre-confirmation
// endpoint shows is reported unconfirmed until the settled state has it.

#include "wallet/LocalEvmNode.h"

#include "app/funding/DepositWatcher.h"
#include "platform/Hex.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "wallet/evm/ERC20.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <mutex>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::EVMAddress;
using wallet::UInt128;

// The node's third account: unlocked, so the test can spend from the watched wallet too.
constexpr const char* kWatched = "0x3C44CdDdB6a900fa2b585dd299e03d12FA4293BC";
constexpr const char* kOther = "0x90F79bf6EB2c4f870365E785982E1f101E93b906";

// The test contracts are the wallet tests' (tests/wallet/data).
std::string code(const std::string& name) {
  std::ifstream in(std::string(BRISEL_TEST_DATA_DIR) + "/../../wallet/data/" + name + ".bin");
  std::stringstream text;
  text << in.rdbuf();
  std::string hex = text.str();
  while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.back()))) hex.pop_back();
  return hex;
}

platform::Bytes word(UInt128 value) {
  platform::Bytes out(32, 0);
  for (int i = 31; i >= 16 && value > 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = value & 0xff;
  return out;
}

// Passes JSON-RPC requests on to the node, or answers every one with an error while `failing`; counts
// the requests it gets and notes the cycle each one came in.
class FaultProxy {
 public:
  FaultProxy(const std::string& node, const std::atomic<int>& cycle) : cycle_(cycle) {
    server_ = brisel::test::LocalServer::plain([this, node](httplib::Server& s) {
      s.Post("/", [this, node](const httplib::Request& req, httplib::Response& res) {
        {
          std::lock_guard lock(mutex_);
          cycles_.push_back(cycle_.load());
        }
        if (failing) {
          res.status = 500;
          return;
        }
        httplib::Client client(node);
        auto answer = client.Post("/", req.body, "application/json");
        if (!answer) {
          res.status = 502;
          return;
        }
        res.set_content(answer->body, "application/json");
      });
    });
  }
  std::string url() const { return server_->origin(); }
  // How many requests came while the cycle count was `cycle`.
  int requests(int cycle) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(cycles_.begin(), cycles_.end(), cycle));
  }
  // The cycles in which requests came, once each.
  std::vector<int> cycles() const {
    std::lock_guard lock(mutex_);
    std::vector<int> out;
    for (int c : cycles_)
      if (out.empty() || out.back() != c) out.push_back(c);
    return out;
  }
  std::atomic<bool> failing = false;

 private:
  const std::atomic<int>& cycle_;
  mutable std::mutex mutex_;
  std::vector<int> cycles_;
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// Wakeups whose pauses the test runs by hand, counting the cycles (one pause after each).
class CycleWakeups final : public Wakeups {
 public:
  Id after(double, std::function<void()> job) override {
    ++cycles;
    jobs[next] = std::move(job);
    return next++;
  }
  void cancel(Id id) override { jobs.erase(id); }
  bool runNext() {
    if (jobs.empty()) return false;
    auto job = std::move(jobs.begin()->second);
    jobs.erase(jobs.begin());
    job();
    return true;
  }
  std::atomic<int> cycles = 0;
  std::map<Id, std::function<void()>> jobs;
  Id next = 1;
};

class DepositWatcherNode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(wallet::test::nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    lock_.emplace(wallet::test::nodeURL());
    ASSERT_TRUE(lock_->held());
    rpc_ = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>());
    node_.emplace(wallet::test::nodeURL(), rpc_);
    chain_ = wallet::test::localChain(wallet::test::nodeURL());
    const auto hash = wallet::test::sendFromNodeAccount(
        *node_, {{"from", wallet::test::kFunder},
                 {"data", "0x" + code("TestToken") + platform::hexEncode(word(UInt128(1) << 100))},
                 {"gas", "0x300000"}});
    token_ = EVMAddress::parse(
        node_->rpc().call("eth_getTransactionReceipt", {hash}).value("contractAddress", ""));
    usdc_ = wallet::Token{chain_.id, "USDC", "USD Coin", token_->checksummed(), 6};
    wallet_.id = platform::Uuid::random();
    wallet_.evmAddress = kWatched;
  }

  // A watcher over the given chains (the local node unless named), USDC listed on each.
  std::unique_ptr<DepositWatcher> watcher(std::vector<Chain> chains = {}, std::string preconf = {}) {
    if (chains.empty()) chains = {chain_};
    DepositWatcher::Reads reads{
        .client =
            [this](const std::string& url) { return std::make_shared<const wallet::EVMClient>(url, rpc_); },
        .basePreconf = std::move(preconf),
        .solanaSocket = {},
        .chains = [chains](FundFamily) { return chains; },
        .tokens =
            [this](const Chain& chain) {
              auto token = usdc_;
              token.chainID = chain.id;
              return std::vector<wallet::Token>{token};
            },
    };
    return std::make_unique<DepositWatcher>(DepositWatcher::Services{
        .main = main,
        .wakeups = wakeups,
        .reads = std::move(reads),
        .fetch = {},
        .price = [](const std::string& symbol) -> std::optional<double> {
          if (symbol == "USDC") return 1.0;
          return std::nullopt;
        },
    });
  }

  void sendUSDC(const char* from, const char* to, UInt128 amount) {
    wallet::test::sendFromNodeAccount(
        *node_, {{"from", from},
                 {"to", token_->checksummed()},
                 {"data", platform::hexEncode0x(wallet::ERC20::transfer(*EVMAddress::parse(to), amount))}});
  }
  UInt128 usdcOf(const char* owner) { return node_->tokenBalance(*token_, *EVMAddress::parse(owner)); }

  // Runs the main thread's jobs until the watcher pauses (a cycle finished) or it ends.
  void untilPause(const std::function<bool()>& ended) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wakeups.jobs.empty() && !ended() && std::chrono::steady_clock::now() < deadline) {
      main.waitForJob(std::chrono::milliseconds(50));
      main.drain();
    }
  }
  // One more cycle: ends the pause, then waits for the next.
  void nextCycle(const std::function<bool()>& ended) {
    wakeups.runNext();
    untilPause(ended);
  }

  support::ManualExecutor main;
  CycleWakeups wakeups;
  std::optional<wallet::test::NodeLock> lock_;
  std::shared_ptr<wallet::HttpRpcTransport> rpc_;
  std::optional<wallet::EVMClient> node_;
  Chain chain_;
  std::optional<EVMAddress> token_;
  wallet::Token usdc_;
  wallet::WalletRecord wallet_;
};

TEST_F(DepositWatcherNode, ATransferDuringTheWatchIsReportedAndCycleZeroOnlyRecords) {
  sendUSDC(wallet::test::kFunder, kWatched, 3'000'000);  // there before the sheet opened
  auto w = watcher();
  std::optional<std::optional<DepositArrival>> result;
  // The sheet showed nothing: cycle 0 does not compare with it.
  w->watch(wallet_, FundFamily::evm, {{chain_.id + ":USDC", 0}}, [&](auto arrival) { result = arrival; });
  const auto ended = [&] { return result.has_value(); };
  untilPause(ended);
  nextCycle(ended);
  ASSERT_FALSE(result) << "a balance there before the watch is no arrival";

  sendUSDC(wallet::test::kFunder, kWatched, 12'500'000);
  nextCycle(ended);
  ASSERT_TRUE(result && *result);
  const auto& arrival = **result;
  EXPECT_EQ(arrival.chain.id, chain_.id);
  EXPECT_EQ(arrival.symbol, "USDC");
  EXPECT_DOUBLE_EQ(arrival.amount, 12.5);
  EXPECT_EQ(arrival.usd, 12.5);
  EXPECT_TRUE(arrival.confirmed);
  EXPECT_FALSE(w->watching());
}

TEST_F(DepositWatcherNode, AFallBecomesTheReference) {
  sendUSDC(wallet::test::kFunder, kWatched, 20'000'000);
  auto w = watcher();
  std::optional<std::optional<DepositArrival>> result;
  w->watch(wallet_, FundFamily::evm, {}, [&](auto arrival) { result = arrival; });
  const auto ended = [&] { return result.has_value(); };
  untilPause(ended);
  sendUSDC(kWatched, kOther, usdcOf(kWatched) - 5'000'000);  // spent down to 5
  nextCycle(ended);
  ASSERT_FALSE(result);
  sendUSDC(wallet::test::kFunder, kWatched, 2'000'000);  // 7: a rise of 2 from the lower amount
  nextCycle(ended);
  ASSERT_TRUE(result && *result);
  EXPECT_DOUBLE_EQ((*result)->amount, 2.0);
}

TEST_F(DepositWatcherNode, AFailingChainIsSkippedForOneThreeSevenAndFifteenCycles) {
  FaultProxy proxy(wallet::test::nodeURL(), wakeups.cycles);
  proxy.failing = true;
  auto down = wallet::test::localChain(proxy.url());
  down.id = "down";
  auto w = watcher({down});
  std::optional<std::optional<DepositArrival>> result;
  w->watch(wallet_, FundFamily::evm, {}, [&](auto arrival) { result = arrival; });
  const auto ended = [&] { return result.has_value(); };
  untilPause(ended);
  while (wakeups.cycles < 40) nextCycle(ended);
  // Read in cycles 0, 2, 6, 14, 30: skipped for 1, 3, 7, 15 and again 15 cycles.
  EXPECT_EQ(proxy.cycles(), (std::vector<int>{0, 2, 6, 14, 30}));

  // Once it answers again, its count starts over.
  proxy.failing = false;
  while (wakeups.cycles < 49) nextCycle(ended);
  const auto after = proxy.cycles();
  EXPECT_EQ(std::vector<int>(after.begin() + 5, after.end()), (std::vector<int>{46, 47, 48}));
  w->cancel();
  EXPECT_TRUE(result && !*result);
}

TEST_F(DepositWatcherNode, AKickEndsThePauseAndACancelReportsNothing) {
  FaultProxy proxy(wallet::test::nodeURL(), wakeups.cycles);
  auto counted = wallet::test::localChain(proxy.url());
  auto w = watcher({counted});
  std::optional<std::optional<DepositArrival>> result;
  w->watch(wallet_, FundFamily::evm, {}, [&](auto arrival) { result = arrival; });
  const auto ended = [&] { return result.has_value(); };
  untilPause(ended);
  ASSERT_EQ(wakeups.cycles, 1);
  w->kick();  // the pause ends now: the next cycle reads without its timer
  EXPECT_TRUE(wakeups.jobs.empty());
  untilPause(ended);
  EXPECT_EQ(wakeups.cycles, 2);
  EXPECT_EQ(proxy.requests(1), 2);  // the coin and USDC
  // A kick while a cycle reads: the cycle after it follows at once, with no pause between.
  wakeups.runNext();
  w->kick();
  untilPause(ended);
  EXPECT_EQ(wakeups.cycles, 3);
  EXPECT_EQ(proxy.requests(2), 4);  // cycles 2 and 3

  w->cancel();
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_FALSE(w->watching());
  EXPECT_TRUE(wakeups.jobs.empty());
}

TEST_F(DepositWatcherNode, ABaseBalanceSeenOnlyBeforeItSettlesIsNotConfirmed) {
  // The pre-confirmation endpoint already shows 9 USDC more than the node has settled.
  std::atomic<UInt128*> extra = nullptr;
  UInt128 shown = 0;
  auto preconf = brisel::test::LocalServer::plain([&](httplib::Server& s) {
    s.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
      auto call = nlohmann::json::parse(req.body);
      auto forwarded = call;
      for (auto& p : forwarded["params"])
        if (p == "pending") p = "latest";
      httplib::Client client(wallet::test::nodeURL());
      auto answer = client.Post("/", forwarded.dump(), "application/json");
      auto body = nlohmann::json::parse(answer->body);
      if (extra.load() && call["method"] == "eth_call") {
        const std::string settled = body["result"];
        const auto amount = UInt128(std::stoull(settled.substr(settled.size() - 16), nullptr, 16));
        body["result"] = platform::hexEncode0x(word(amount + *extra.load()));
      }
      res.set_content(body.dump(), "application/json");
    });
  });
  auto base = wallet::test::localChain(wallet::test::nodeURL());
  base.id = "base";
  auto w = watcher({base}, preconf->origin());
  std::optional<std::optional<DepositArrival>> result;
  w->watch(wallet_, FundFamily::evm, {}, [&](auto arrival) { result = arrival; });
  const auto ended = [&] { return result.has_value(); };
  untilPause(ended);
  shown = 9'000'000;
  extra = &shown;
  nextCycle(ended);
  ASSERT_TRUE(result && *result);
  const auto arrival = **result;
  EXPECT_EQ(arrival.chain.id, "base");
  EXPECT_DOUBLE_EQ(arrival.amount, 9.0);
  EXPECT_FALSE(arrival.confirmed);

  const auto settled = [&] {
    std::optional<bool> answer;
    w->confirm(wallet_, arrival, [&](bool ok) { answer = ok; });
    while (!answer) {
      main.waitForJob(std::chrono::milliseconds(50));
      main.drain();
    }
    return *answer;
  };
  EXPECT_FALSE(settled());
  extra = nullptr;
  sendUSDC(wallet::test::kFunder, kWatched, 9'000'000);
  EXPECT_TRUE(settled());
}

}  // namespace
}  // namespace brisel::app::test
