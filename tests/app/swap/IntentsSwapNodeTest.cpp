// A VESK Intents swap end to end on the local EVM node (ganache, started by scripts/with-services),
// playing Base, with a local stand-in of Drovo: the swap sheet quotes 0.01 ETH to a typed Bitcoin
// address, the review re-quotes it live and hands its card to the app model, the approval sheet's
// state approves it with the scripted wallet password, the deposit lands at the quote's one-time
// address and is submitted, and a moment later the tracker opens its sheet and follows it to
// success, reading the balances once more.

#include "SwapTestSupport.h"

#include "wallet/LocalEvmNode.h"

#include "app/AppModelFixture.h"
#include "app/NodeWallets.h"
#include "app/kit/ApprovalHost.h"
#include "app/swap/ClientSwapRoutes.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/SwapClients.h"
#include "app/swap/SwapSheetState.h"
#include "app/wallets/ApprovalReview.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "wallet/DrovoFake.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/intents/IntentsAssets.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace brisel::app::test {
namespace {

using nlohmann::json;
using wallet::IntentsPlace;
using wallet::IntentsStatus;
constexpr const char* kPassword = NodeWallets::password;
constexpr const char* kTyped = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
constexpr wallet::UInt128 kEther = 1'000'000'000'000'000'000ULL;

const char* const kTokens = R"([
  {"assetId":"nep141:base-eth","decimals":18,"blockchain":"base","symbol":"ETH","price":3000},
  {"assetId":"vep141:btc.brdg.vesk","decimals":8,"blockchain":"btc","symbol":"BTC","price":90000}
])";

class IntentsSwapNode : public AppModelTest {
 protected:
  void SetUp() override {
    // The node plays Base: a main network, so VESK Intents knows its coin.
    auto base = wallet::Chain::base();
    base.chainId = 1337;
    base.rpc = wallet::test::nodeURL();
    nodes_.open(main, defaults, {"Sender"}, base);
    if (HasFatalFailure()) return;
    base_ = nodes_.chain;
    sender_ = nodes_.records[0];
    vm_ = nodes_.vm.get();
    nodes_.fund(sender_.evmAddress, kEther);
    wallet::Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    deposit_ = platform::asciiLowercased(wallet::EVMAddress(bytes).checksummed());
    drovo_.setTokens(kTokens);
    drovo_.setDepositAddress(deposit_);
    routes_ = std::make_shared<ClientSwapRoutes>(ClientSwapRoutes::Parts{
        .drovo = [this] { return drovo_.client(); },
        .relay = wallet::Relay::Client("http://127.0.0.1:1/", std::make_shared<platform::HttpSession>()),
        .service = [this]() -> wallet::WalletService& { return *nodes_.service; }});
    clients_ = std::make_unique<SwapClients>(routes_, wakeups_);
    tracker_ = std::make_unique<IntentsActivity>(
        IntentsActivity::Services{.wakeups = wakeups_, .routes = routes_, .wallets = vm_});
    clients_->setTracker([this](const std::string& address) { tracker_->opened(address); });
    model_ = make(false);
    host_.setModel(model_.get());
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
    QObject::connect(vm_, &WalletsViewModel::refreshingChanged, [this] {
      if (vm_->refreshing()) ++refreshes_;
    });
  }
  void TearDown() override {
    review_.reset();
    sheet_.setActive(false);
  }

  void runUntil(const std::function<bool()>& finished) { runLoopsUntil(main, finished); }

  NodeWallets nodes_;
  wallet::Chain base_;
  wallet::WalletRecord sender_;
  WalletsViewModel* vm_ = nullptr;
  std::string deposit_;
  wallet::test::DrovoFake drovo_;
  std::shared_ptr<ClientSwapRoutes> routes_;
  SwapWakeups wakeups_;
  std::unique_ptr<SwapClients> clients_;
  std::unique_ptr<IntentsActivity> tracker_;
  std::unique_ptr<AppModel> model_;
  ApprovalHost host_;
  std::unique_ptr<ApprovalReview> review_;
  SwapSheetState sheet_;
  int refreshes_ = 0;
};

TEST_F(IntentsSwapNode, ASwapToBitcoinIsApprovedPaidSubmittedAndFollowedToItsEnd) {
  sheet_.setWallets(vm_);
  sheet_.setClients(clients_.get());
  sheet_.setHost(&host_);
  sheet_.start(
      SwapSheetState::opening(*vm_, sender_.id.uuidString(), false, "ETH", base_, false, std::nullopt));
  sheet_.setActive(true);
  runUntil([&] { return !sheet_.tokens().empty() || sheet_.intentsError(); });
  sheet_.setTo(IntentsPlace::bitcoin());
  sheet_.setBtcAddress(kTyped);
  sheet_.setAmount("0.01");
  runUntil([&] { return wakeups_.waiting() == 1; });
  EXPECT_EQ(wakeups_.runAll(), std::vector<double>{0.45});  // the quote race's pause
  runUntil([&] { return !sheet_.quoting(); });
  ASSERT_TRUE(sheet_.intents()) << sheet_.intentsError().value_or("");

  sheet_.review();
  runUntil([&] { return model_->hasApproval() || sheet_.error(); });
  ASSERT_FALSE(sheet_.error()) << *sheet_.error();
  EXPECT_EQ(model_->approval()->kind, "Bridge via VESK Intents");  // to another chain
  EXPECT_TRUE(tracker_->swaps().empty());

  // On the wire: the live request pays out to the typed address, and no request ever carried the
  // placeholder that prices previews.
  const auto quotes = drovo_.seen("/v0/quote");
  ASSERT_EQ(quotes.size(), 2u);
  const auto live = json::parse(quotes[1].body);
  EXPECT_EQ(live["dry"], false);
  EXPECT_EQ(live["recipient"], kTyped);
  for (const auto& seen : quotes)
    EXPECT_EQ(seen.body.find(wallet::IntentsAssets::dryQuoteBitcoinRecipient), std::string::npos);

  drovo_.setStatuses({R"({"status":"PENDING_DEPOSIT"})",
                      R"({"status":"SUCCESS","swapDetails":{"amountOutFormatted":"0.00032"}})"});
  review_ = std::make_unique<ApprovalReview>();
  review_->setApp(model_.get());
  review_->scan();
  ASSERT_TRUE(review_->canApprove());
  nodes_.auth->willAnswer(kPassword);
  review_->approve();
  runUntil([&] { return !model_->hasApproval() || !review_->failure().isEmpty(); });
  ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();

  // Paid into the one-time address and told to Drovo.
  const auto paid = nodes_.node->balance(*wallet::EVMAddress::parse(deposit_));
  EXPECT_EQ(paid, wallet::UInt128(10'000'000'000'000'000ULL));
  const auto tracked = nodes_.service->intentsLedger().swap(deposit_);
  ASSERT_TRUE(tracked);
  ASSERT_EQ(drovo_.seen("/v0/deposit/submit").size(), 1u);
  EXPECT_EQ(json::parse(drovo_.seen("/v0/deposit/submit")[0].body)["txHash"], *tracked->txHash);

  // 0.55 s later the tracker opens the swap's sheet and asks for its status.
  EXPECT_FALSE(tracker_->focus());
  runUntil([&] { return wakeups_.waiting() == 1; });
  EXPECT_EQ(wakeups_.runAll(), std::vector<double>{0.55});
  EXPECT_EQ(tracker_->focus(), deposit_);
  ASSERT_EQ(tracker_->swaps().size(), 1u);
  runUntil([&] { return tracker_->state(deposit_).has_value() && !vm_->refreshing(); });
  EXPECT_EQ(tracker_->state(deposit_)->status, IntentsStatus::pendingDeposit);

  // Followed to success: the balances are read once more, and nothing is asked after it.
  const int before = refreshes_;
  runUntil([&] { return wakeups_.waiting() == 1; });
  EXPECT_EQ(wakeups_.runAll(), std::vector<double>{5});
  runUntil([&] { return !tracker_->polling(deposit_); });
  EXPECT_EQ(tracker_->state(deposit_)->status, IntentsStatus::success);
  EXPECT_EQ(nodes_.service->intentsLedger().swap(deposit_)->status, IntentsStatus::success);
  runUntil([&] { return !vm_->refreshing(); });
  EXPECT_EQ(refreshes_, before + 1);
  EXPECT_EQ(drovo_.seen("/v0/status").size(), 2u);
  EXPECT_EQ(wakeups_.waiting(), 0u);
}

}  // namespace
}  // namespace brisel::app::test
