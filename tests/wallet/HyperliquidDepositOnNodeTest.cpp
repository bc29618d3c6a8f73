// Hyperliquid deposits carried out on a local node with Arbitrum's chain id (ganache,
// BRISEL_TEST_ARBITRUM_RPC), which stands in for Arbitrum (a test token listed as its USDC; the
// bridge address only receives the transfer) and, for a Relay leg, for the source chain too: the direct bridge, a two-leg deposit through the Relay
// stand-in with its arrival awaited on an injected pause, other USDC landing meanwhile left in the
// wallet, the earlier-record rules at 899 and 900 s, a first leg cancelled or failing, the finish of
// a deposit stopped halfway, and the Arbitrum gas check at its boundary. The node's fee suggestion
// comes through a small proxy that can pin it.

#include "ApiFake.h"
#include "LocalEvmNode.h"
#include "RpcTestSupport.h"

#include "platform/Hex.h"
#include "platform/Random.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/defi/HyperliquidDeposits.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <thread>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using test::ApiFake;
using test::kFunder;

constexpr const char* kPassword = "correct horse";

// Forwards JSON-RPC to the node; answers "eth_feeHistory" itself while fees are pinned.
class FeeProxy {
 public:
  explicit FeeProxy(std::string node) : node_(std::move(node)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
        const json request = json::parse(req.body);
        {
          std::lock_guard hold(lock_);
          if (pinned_ && request.value("method", "") == "eth_feeHistory") {
            res.set_content(json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", *pinned_}}.dump(),
                            "application/json");
            return;
          }
        }
        httplib::Client node(node_);
        auto forwarded = node.Post("/", req.body, "application/json");
        if (!forwarded) {
          res.status = 502;
          return;
        }
        res.status = forwarded->status;
        res.set_content(forwarded->body, "application/json");
      });
    });
  }
  std::string url() const { return server_->origin() + "/"; }
  // A fee history of a base fee and a tip, in wei.
  void pin(std::uint64_t base, std::uint64_t tip) {
    std::lock_guard hold(lock_);
    pinned_ = json{{"oldestBlock", "0x1"},
                   {"baseFeePerGas", json::array({quantityText(base), quantityText(base)})},
                   {"reward", json::array({json::array({quantityText(tip)})})}};
  }

 private:
  std::string node_;
  std::mutex lock_;
  std::optional<json> pinned_;
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// The test's chain nodes are local: a request for any other host fails at once, so a balance
// refresh of a real network never leaves the machine.
class LocalOnlyTransport final : public RpcTransport {
 public:
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    if (request.url.rfind("http://127.0.0.1", 0) != 0) throw std::runtime_error("offline");
    return inner_->post(request, stop);
  }

 private:
  std::shared_ptr<RpcTransport> inner_ = test::testTransport();
};

// The node with Arbitrum's chain id, or "" outside scripts/with-services.
std::string arbitrumURL() {
  const char* url = std::getenv("BRISEL_TEST_ARBITRUM_RPC");
  return url ? url : "";
}

EVMAddress freshAddress() {
  platform::Bytes bytes(20);
  platform::secureRandomBytes(bytes);
  return EVMAddress(bytes);
}

class HyperliquidOnNode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(arbitrumURL().empty())
        << "BRISEL_TEST_ARBITRUM_RPC is not set: run the tests under scripts/with-services";
    lock_.emplace(arbitrumURL());
    ASSERT_TRUE(lock_->held());
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    node_.emplace(arbitrumURL(), test::testTransport());
    ASSERT_EQ(node_->rpc().call("eth_chainId", JSON::array()).get<std::string>(), "0xa4b1");
    proxy_ = std::make_unique<FeeProxy>(arbitrumURL());
    arbitrum = Chain::arbitrum();
    arbitrum.rpc = proxy_->url();

    auth = std::make_shared<support::ScriptedAuthenticator>();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    vault = std::make_shared<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth));
    auth->willAnswer(kPassword);
    wallet = vault->create("Margin", 12);
    owner = *EVMAddress::parse(wallet.evmAddress);
    service = std::make_unique<WalletService>(
        executor, vault, std::make_shared<AddressBook>(defaults), std::make_shared<SpendLimit>(defaults),
        std::make_shared<SendLog>(defaults), defaults, std::make_shared<LocalOnlyTransport>());
    service->setAllowMainnetSends(true);
    fund(owner, UInt128(1'000'000'000'000'000'000ULL));
    usdc = deployUSDC();

    // The Relay leg's calls go to the node, which stands in for the source chain.
    swaps = std::make_unique<WalletSwaps>(
        executor, *service, Jupiter::Client(jupiter.api(), std::make_shared<platform::HttpSession>()),
        [this](const Chain& chain, const std::optional<WalletRecord>& from, bool allow, const EVMClient&,
               KeyVault& keys, const std::vector<ContractCall>& calls, std::stop_token stop,
               const EvmSend::PendingRecorder& onRecord, const WalletSwaps::Hook& settled,
               const WalletSwaps::Hook& unsent) {
          Chain local = chain;
          local.chainId = 42161;
          return ContractCalls::execute(local, from, allow, node(), keys, calls,
                                        {std::chrono::seconds(30), std::chrono::milliseconds(50)}, stop,
                                        onRecord, settled, unsent);
        });
    leg = [this](const Relay::Quote& quote, const platform::Uuid& id, std::stop_token stop) {
      ++legs;
      return swaps->execute(quote, id, stop);
    };
    pending = std::make_unique<PendingHyperliquidDeposits>(defaults, [this] { return now; });
    deposits = std::make_unique<HyperliquidDeposits>(
        executor, *service,
        [this](const Relay::Quote& quote, const platform::Uuid& id, std::stop_token stop) {
          return leg(quote, id, stop);
        },
        *pending,
        HyperliquidDeposits::Setup{.arbitrum = arbitrum,
                                   .usdc = usdc,
                                   .bridge = bridge.checksummed(),
                                   .wait =
                                       [this](std::chrono::duration<double> seconds, std::stop_token) {
                                         EXPECT_EQ(seconds.count(), 1.0);
                                         ++pauses;
                                         now = now.adding(seconds.count());
                                         return onPause ? onPause(pauses) : true;
                                       },
                                   .now = [this] { return now; },
                                   .receipt = {std::chrono::seconds(30), std::chrono::milliseconds(50)}});
  }

  void TearDown() override {
    deposits.reset();
    swaps.reset();
    service.reset();
  }

  const EVMClient& node() const { return *node_; }
  void fund(const EVMAddress& to, UInt128 wei) {
    test::sendFromNodeAccount(node(),
                              {{"from", kFunder}, {"to", to.checksummed()}, {"value", quantityText(wei)}});
  }
  Token deployUSDC() {
    const std::string hash = test::sendFromNodeAccount(
        node(),
        {{"from", kFunder},
         {"data", "0x" + test::contractCode("TestToken") + platform::hexEncode(word256(UInt128(1) << 100))},
         {"gas", "0x300000"}});
    const JSON receipt = node().rpc().call("eth_getTransactionReceipt", {hash});
    return Token{"arbitrum", "USDC", "USD Coin", receipt.value("contractAddress", ""), 6};
  }
  // USDC from the node's funder to `to` (the Relay leg landing, or anyone else's transfer).
  void giveUSDC(const EVMAddress& to, UInt128 units) {
    test::sendFromNodeAccount(node(), {{"from", kFunder},
                                       {"to", usdc.address},
                                       {"data", platform::hexEncode0x(ERC20::transfer(to, units))}});
  }
  UInt128 usdcOf(const EVMAddress& who) { return node().tokenBalance(*EVMAddress::parse(usdc.address), who); }

  // The Relay stand-in's quote for the first leg: 0.01 ETH to a deposit address on Base, arriving as
  // `out` USDC on Arbitrum.
  Relay::Quote legQuote(const std::string& out) {
    relayAPI = std::make_unique<ApiFake>([this, out](const ApiFake::Request&) {
      return ApiFake::Answer{
          200, json{{"steps",
                     {{{"id", "deposit"},
                       {"requestId", "0xbeef"},
                       {"items", json::array({{{"data",
                                                {{"to", relayDeposit.checksummed()},
                                                 {"data", "0xbeef"},
                                                 {"value", decimalString(UInt128(10'000'000'000'000'000ULL))},
                                                 {"chainId", 8453}}}}})}}}},
                    {"details",
                     {{"currencyIn", {{"amountUsd", "25"}}},
                      {"currencyOut", {{"amountFormatted", out}, {"amountUsd", out}}},
                      {"timeEstimate", 30}}}}
                   .dump()};
    });
    const Relay::Client relay(relayAPI->api("/"), std::make_shared<platform::HttpSession>());
    return relay.quote(Relay::Place::chain(Chain::base()), std::nullopt,
                       Relay::Place::chain(Chain::arbitrum()), Chain::arbitrum().token("USDC"),
                       UInt128(10'000'000'000'000'000ULL), wallet.evmAddress, wallet.evmAddress);
  }
  HyperliquidRoute via(const std::string& out) {
    return HyperliquidRoute{HyperliquidRoute::Kind::viaArbitrum, legQuote(out), out, 0.06, 1.24};
  }

  // Runs `work` on a worker and the service's jobs here until it is done; its result, or the
  // sentence of its error.
  std::string run(std::function<std::string()> work) {
    std::packaged_task<std::string()> task(std::move(work));
    auto result = task.get_future();
    std::jthread worker([&] { task(); });
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (executor.waitForJob(std::chrono::milliseconds(50))) executor.drain();
    }
    executor.drain();
    try {
      return result.get();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
  std::string deposit(const HyperliquidRoute& route, UInt128 amount) {
    return run([&] { return deposits->execute(route, amount, wallet.id); });
  }
  std::string finish(UInt128 amount) {
    return run([&] { return deposits->finish(wallet.id, amount); });
  }
  std::optional<UInt128> landed() {
    std::optional<UInt128> out;
    run([&] {
      out = deposits->landed(wallet.id);
      return std::string();
    });
    return out;
  }
  // A record of the wallet as a deposit left it `age` seconds ago, on the balance of now.
  PendingHyperliquidDeposit earlier(UInt128 amount, double age, UInt128 floor = 24'500'000) {
    PendingHyperliquidDeposit r{wallet.id, decimalString(amount), decimalString(usdcOf(owner)),
                                decimalString(floor), now.adding(-age)};
    EXPECT_TRUE(pending->save(r));
    return r;
  }
  static std::string error(const char* text) { return std::string("error: ") + text; }

  brisel::test::TempHome home;
  std::optional<test::NodeLock> lock_;
  std::optional<EVMClient> node_;
  std::unique_ptr<FeeProxy> proxy_;
  Chain arbitrum;
  support::ManualExecutor executor;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  EVMAddress owner = freshAddress();
  Token usdc;
  const EVMAddress bridge = freshAddress();
  const EVMAddress relayDeposit = freshAddress();
  ApiFake jupiter;
  std::unique_ptr<ApiFake> relayAPI;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<WalletSwaps> swaps;
  std::unique_ptr<PendingHyperliquidDeposits> pending;
  std::unique_ptr<HyperliquidDeposits> deposits;
  HyperliquidDeposits::FirstLeg leg;
  int legs = 0;
  int pauses = 0;
  std::function<bool(int pause)> onPause;
  platform::Date now{800'000'000};
};

TEST_F(HyperliquidOnNode, TheBridgeRouteSendsOneTransferAndKeepsNoRecord) {
  giveUSDC(owner, 12'000'000);
  const HyperliquidRoute route{HyperliquidRoute::Kind::bridge, std::nullopt, "12", 0.01, 1.24};
  // Below Hyperliquid's minimum: refused, nothing sent.
  EXPECT_EQ(deposit(route, 4'999'999), error(HyperliquidDeposits::minimumText));
  EXPECT_EQ(usdcOf(bridge), 0u);

  auth->willAnswer(kPassword);
  const std::string hash = deposit(route, 12'000'000);
  ASSERT_EQ(hash.rfind("0x", 0), 0u) << hash;
  EXPECT_EQ(usdcOf(bridge), 12'000'000u);
  EXPECT_EQ(usdcOf(owner), 0u);
  EXPECT_EQ(auth->prompts().back(), HyperliquidDeposits::bridgeLabel);
  EXPECT_TRUE(pending->all().empty());
  EXPECT_EQ(legs, 0);
}

TEST_F(HyperliquidOnNode, ATwoLegDepositWaitsForItsUSDCAndLeavesOtherUSDCInTheWallet) {
  giveUSDC(owner, 3'000'000);  // already on Arbitrum before the deposit
  // The leg lands at the third pause, together with 7 USDC that someone else sent.
  onPause = [this](int pause) {
    if (pause == 3) {
      giveUSDC(owner, 25'000'000);
      giveUSDC(owner, 7'000'000);
    }
    return true;
  };
  auth->willAnswer(kPassword);  // the Relay leg
  auth->willAnswer(kPassword);  // the bridge transfer
  const std::string hash = deposit(via("25"), 25'000'000);
  ASSERT_EQ(hash.rfind("0x", 0), 0u) << hash;
  EXPECT_EQ(legs, 1);
  EXPECT_EQ(node().balance(relayDeposit), UInt128(10'000'000'000'000'000ULL));
  EXPECT_EQ(pauses, 3);
  // The quoted 25 went into the bridge; the 3 from before and the 7 from elsewhere stayed.
  EXPECT_EQ(usdcOf(bridge), 25'000'000u);
  EXPECT_EQ(usdcOf(owner), 10'000'000u);
  EXPECT_TRUE(pending->all().empty());
}

TEST_F(HyperliquidOnNode, AnArrivalBelowTheFloorIsNotSeenAndTheWaitEndsWithTheRecordKept) {
  // 25 quoted: the floor is 24.5. 24.499999 lands at once, then nothing more.
  onPause = [this](int pause) {
    if (pause == 1) giveUSDC(owner, 24'499'999);
    return true;
  };
  auth->willAnswer(kPassword);
  EXPECT_EQ(deposit(via("25"), 25'000'000), error(HyperliquidDeposits::onItsWayText));
  EXPECT_EQ(pauses, HyperliquidDeposits::arrivalReads);
  EXPECT_EQ(usdcOf(bridge), 0u);
  const auto kept = pending->load(wallet.id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->floor, "24500000");
  EXPECT_EQ(kept->baseline, "0");
  EXPECT_EQ(kept->amount, "25000000");
  // One unit more and the finish sees it.
  giveUSDC(owner, 1);
  EXPECT_EQ(landed(), UInt128(24'500'000));
}

TEST_F(HyperliquidOnNode, EarlierRecordsAreJoinedRefusedOrOverwritten) {
  // The same amount: nothing sent again, the wait starts on the earlier record at once.
  earlier(25'000'000, 100);
  onPause = [this](int pause) {
    if (pause == 1) giveUSDC(owner, 25'000'000);
    return true;
  };
  auth->willAnswer(kPassword);
  ASSERT_EQ(deposit(via("25"), 25'000'000).rfind("0x", 0), 0u);
  EXPECT_EQ(legs, 0);
  EXPECT_EQ(node().balance(relayDeposit), 0u);
  EXPECT_EQ(usdcOf(bridge), 25'000'000u);

  // Another amount while the earlier one is 899 s old and has not landed: refused, nothing sent.
  const auto old = earlier(30'000'000, 899);
  onPause = {};
  EXPECT_EQ(deposit(via("25"), 25'000'000), error(HyperliquidDeposits::earlierText));
  EXPECT_EQ(legs, 0);
  EXPECT_EQ(pending->load(wallet.id), old);

  // At 900 s it no longer counts: overwritten, and the new first leg goes out. A cancelled wait
  // ends the deposit with the new record kept.
  earlier(30'000'000, 900);
  onPause = [](int) { return false; };
  auth->willAnswer(kPassword);
  EXPECT_EQ(deposit(via("25"), 25'000'000), error(HyperliquidDeposits::onItsWayText));
  EXPECT_EQ(legs, 1);
  EXPECT_EQ(pauses, 2);  // one in the first deposit, one here
  const auto record = pending->load(wallet.id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->amount, "25000000");
  EXPECT_EQ(record->created, now.adding(-1));
}

TEST_F(HyperliquidOnNode, AFirstLegThatSentNothingRemovesTheRecordAndAnRpcErrorKeepsIt) {
  auth->willCancel();  // the Relay leg's password prompt
  EXPECT_EQ(deposit(via("25"), 25'000'000), error(WalletError::cancelled().what()));
  EXPECT_FALSE(pending->load(wallet.id));
  EXPECT_EQ(pauses, 0);

  leg = [](const Relay::Quote&, const platform::Uuid&, std::stop_token) -> std::string {
    throw WalletError::rpc(-32000, "connection reset");
  };
  EXPECT_EQ(deposit(via("25"), 25'000'000), error(WalletError::rpc(-32000, "connection reset").what()));
  EXPECT_TRUE(pending->load(wallet.id));
  EXPECT_EQ(pauses, 0);
}

TEST_F(HyperliquidOnNode, FinishingSendsTheAskedAmountOnceThatMuchArrived) {
  // Nothing recorded: nothing to finish.
  EXPECT_EQ(landed(), std::nullopt);
  EXPECT_EQ(finish(25'000'000), error(HyperliquidDeposits::unconfirmedText));

  // 30 arrived, 25 asked (what the card showed): 25 goes, the rest stays, the record goes.
  earlier(25'000'000, 4000, 0);
  giveUSDC(owner, 30'000'000);
  EXPECT_EQ(landed(), UInt128(30'000'000));
  auth->willAnswer(kPassword);
  ASSERT_EQ(finish(25'000'000).rfind("0x", 0), 0u);
  EXPECT_EQ(usdcOf(bridge), 25'000'000u);
  EXPECT_EQ(usdcOf(owner), 5'000'000u);
  EXPECT_FALSE(pending->load(wallet.id));

  // 24 arrived, 25 asked: refused, nothing sent, the record stays.
  const auto short24 = earlier(25'000'000, 4000, 0);
  giveUSDC(owner, 24'000'000);
  EXPECT_EQ(finish(25'000'000), error(HyperliquidDeposits::unconfirmedText));
  EXPECT_EQ(usdcOf(bridge), 25'000'000u);
  EXPECT_EQ(pending->load(wallet.id), short24);

  // 4 arrived: below the bridge's minimum, refused, and the record goes; the USDC stays.
  earlier(4'000'000, 4000, 0);
  giveUSDC(owner, 4'000'000);
  EXPECT_EQ(finish(4'000'000), error(HyperliquidDeposits::minimumText));
  EXPECT_FALSE(pending->load(wallet.id));
  EXPECT_EQ(usdcOf(owner), 33'000'000u);
  EXPECT_EQ(usdcOf(bridge), 25'000'000u);
}

TEST_F(HyperliquidOnNode, TheGasCheckRefusesOneWeiShortBeforeAnythingIsSent) {
  proxy_->pin(1'000'000'000, 1'000'000'000);
  // A wallet of its own, holding exactly the need less one wei.
  auth->willAnswer(kPassword);
  const WalletRecord thin = vault->create("Thin", 12);
  service->reload();
  executor.drain();
  const EVMAddress thinOwner = *EVMAddress::parse(thin.evmAddress);
  BridgeGas gas;
  run([&] {
    gas = deposits->bridgeGas(thinOwner);
    return std::string();
  });
  ASSERT_GT(gas.need, 0u);
  EXPECT_EQ(gas.need % bridgeGasLimit, 0u);
  fund(thinOwner, gas.need - 1);
  giveUSDC(thinOwner, 10'000'000);
  const HyperliquidRoute route{HyperliquidRoute::Kind::bridge, std::nullopt, "10", 0.01, 0};
  const std::string text = "Needs a little ETH on Arbitrum for the network fee (about " +
                           Units::format(gas.need, 18, 8) + " ETH). Nothing was sent.";
  EXPECT_EQ(run([&] { return deposits->execute(route, 10'000'000, thin.id); }), "error: " + text);
  EXPECT_EQ(node().nonce(thinOwner), 0u);
  EXPECT_EQ(usdcOf(bridge), 0u);
  // Exactly the need passes.
  fund(thinOwner, 1);
  auth->willAnswer(kPassword);
  ASSERT_EQ(run([&] { return deposits->execute(route, 10'000'000, thin.id); }).rfind("0x", 0), 0u);
  EXPECT_EQ(usdcOf(bridge), 10'000'000u);
}

}  // namespace
}  // namespace brisel::wallet
