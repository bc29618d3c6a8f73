// A Relay bridge through the swap sheet against a local stand-in of Relay's API, with a real wallet
// service and the app model's approval: a quote exactly 20 s old is used as it is, one a moment older
// is asked for again over the wire, the card is approved on the approval sheet's state, and Relay's
// status endpoint then settles the move with the toast of each final status. The chain transactions
// of an approved quote are the wallet's (tested on the local node in RelayOnNode); here they stand
// in, answering a hash.

#include "SwapTestSupport.h"

#include "app/AppModelFixture.h"
#include "app/kit/ApprovalHost.h"
#include "app/shell/Toasts.h"
#include "app/swap/ClientSwapRoutes.h"
#include "app/swap/SwapClients.h"
#include "app/swap/SwapSheetState.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "support/ScriptedAuthenticator.h"
#include "wallet/ApiFake.h"
#include "wallet/DrovoFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>

namespace brisel::app::test {
namespace {

using nlohmann::json;
using wallet::Chain;
using wallet::test::ApiFake;
// Drives a bridge from the typed amount to the final toast. The sheet's quote passes through
// RelayThrough to the real routes and over HTTP to relay_, whose answers the test changes with
// setOut and setStatus. Approval goes through the app model and ApprovalReview, and the settled
// status ends as a toast in toasts_. The test moves time itself: clock_ is the sheet's time,
// wakeups_ holds pauses until they are run, and runUntil keeps the executor and Qt's events going.
// A round must leave no open approval and an inactive sheet for the next.
constexpr const char* kPassword = "correct horse";

// Only amountFormatted follows the argument. The dollar amounts stay put, so a second quote
// differs from the first in just that figure. The requestId is the one the status query has to
// carry at the end.
json relayQuoteAnswer(const std::string& out) {
  return {{"steps",
           {{{"id", "deposit"},
             {"requestId", "0xreq"},
             {"items",
              {{{"data",
                 {{"to", "0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB"},
                  {"data", "0x12345678"},
                  {"value", "0"},
                  {"chainId", 8453}}}}}}}}},
          {"fees", {{"gas", {{"amountUsd", "0.25"}}}, {"relayer", {{"amountUsd", "0.5"}}}}},
          {"details",
           {{"timeEstimate", 12},
            {"currencyIn", {{"amountUsd", "1.0"}}},
            {"currencyOut",
             {{"amountFormatted", out}, {"amountUsd", "0.98"}, {"currency", {{"decimals", 6}}}}}}}};
}

// The program's routes, with an approved quote's transactions standing in.
class RelayThrough final : public SwapRoutes {
 public:
  explicit RelayThrough(std::shared_ptr<ClientSwapRoutes> real) : real_(std::move(real)) {}
  std::vector<wallet::IntentsToken> tokens(std::stop_token stop) override { return real_->tokens(stop); }
  wallet::IntentsQuote intentsQuote(const wallet::IntentsQuoteRequest& request,
                                    std::stop_token stop) override {
    return real_->intentsQuote(request, stop);
  }
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                  const std::optional<wallet::Token>& fromToken,
                                  const wallet::Relay::Place& to, const std::optional<wallet::Token>& toToken,
                                  wallet::UInt128 amount, const std::string& user,
                                  const std::string& recipient, std::stop_token stop) override {
    return real_->relayQuote(from, fromToken, to, toToken, amount, user, recipient, stop);
  }
  wallet::IntentsQuoteRequest intentsRequest(const platform::Uuid& walletID, const Chain& from,
                                             const std::optional<wallet::Token>& fromToken,
                                             const wallet::IntentsPlace& to, const std::string& toSymbol,
                                             wallet::UInt128 amount,
                                             const std::optional<std::string>& recipient, bool dry,
                                             std::int64_t slippageBps, bool confidential,
                                             const std::vector<wallet::IntentsToken>& tokens) override {
    return real_->intentsRequest(walletID, from, fromToken, to, toSymbol, amount, recipient, dry, slippageBps,
                                 confidential, tokens);
  }
  // Fixed at false and not passed on to the real routes.
  bool partnerKey() override { return false; }
  void addVeskAccount(const platform::Uuid& walletID, Done done) override {
    real_->addVeskAccount(walletID, std::move(done));
  }
  // Carries out an approved quote by noting its output and answering a fixed hash. The output
  // tells the test which quote was approved, the first at 0.98 or the newer at 0.9702.
  std::string executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid&,
                           std::stop_token) override {
    std::lock_guard guard(lock);
    carried.push_back(quote.amountOut);
    return "0xrelayhash";
  }
  std::optional<std::string> settleRelay(const std::string& requestID, double every, double timeout,
                                         std::stop_token stop) override {
    return real_->settleRelay(requestID, every, timeout, stop);
  }

  // Guards carried, since executeRelay may run on another thread than the test that reads it.
  std::mutex lock;
  std::vector<std::string> carried;

 private:
  std::shared_ptr<ClientSwapRoutes> real_;
};

class SeenToasts final : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override { shown.emplace_back(text, kind); }
  std::vector<std::pair<std::string, std::optional<Kind>>> shown;
};

class RelaySwapFlow : public AppModelTest {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auto store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth_);
    auto vault = std::make_shared<wallet::KeyVault>(store);
    // Scripted before the wallet is created, because the vault's store was built with this
    // authenticator and may ask it.
    auth_->willAnswer(kPassword);
    sender_ = vault->create("Sender", 12);
    service_ = std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()));
    // The service is looked up through the fixture at each call, so service_ has to outlive its
    // callers. It is declared ahead of vm_ and routes_ and is therefore destroyed after them.
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service_; }, nullptr);
    // The chain list is empty here and in the view model's services, so neither is handed a chain
    // to read.
    source->setAaveChains({});
    vm_ = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {}});
    // Runs for each request and reads out_ and status_ at that moment, so a change counts from the
    // next request on. Any path other than the status one is answered with a quote.
    relay_.respondWith([this](const ApiFake::Request& request) {
      std::lock_guard guard(answerLock_);
      if (request.path.find("intents/status") != std::string::npos)
        return ApiFake::Answer{200, json{{"status", status_}}.dump()};
      return ApiFake::Answer{200, relayQuoteAnswer(out_).dump()};
    });
    // VESK Intents lists only bitcoin, so for ETH on Base Relay is the route.
    drovo_.setTokens(
        R"([{"assetId":"vep141:btc.brdg.vesk","decimals":8,"blockchain":"btc","symbol":"BTC","price":90000}])");
    routes_ = std::make_shared<RelayThrough>(std::make_shared<ClientSwapRoutes>(ClientSwapRoutes::Parts{
        .drovo = [this] { return drovo_.client(); },
        .relay = wallet::Relay::Client(relay_.api("/"), std::make_shared<platform::HttpSession>()),
        .service = [this]() -> wallet::WalletService& { return *service_; }}));
    clients_ = std::make_unique<SwapClients>(routes_, wakeups_);
    clients_->setToasts(&toasts_);
    model_ = make(false);
    host_.setModel(model_.get());
    vm_->refresh();
    // The sheet opens from the view model's wallets, so the first load has to be over before a
    // test begins.
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
  }
  // A failed ASSERT leaves the test in the middle of a round, so the review and the sheet are let
  // go here as well, while the model and clients they use still exist.
  void TearDown() override {
    review_.reset();
    sheet_.setActive(false);
  }
  // Results come back both as jobs on the executor and as Qt events, so each turn serves both. The
  // condition is checked before the deadline, so one that already holds returns at once. The
  // return type has to stay void for ASSERT_LT, which on a timeout leaves this function and not
  // its caller.
  void runUntil(const std::function<bool()>& finished) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!finished()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
      main.waitForJob(std::chrono::milliseconds(5));
      main.drain();
      QCoreApplication::processEvents();
    }
  }
  // The approval sheet closed without carrying the card out.
  void sheetKitDismiss() {
    model_->setApproval(std::nullopt);
    // Later steps take hasApproval() as the sign of a new card, so the old one has to be gone
    // first.
    runUntil([&] { return !model_->hasApproval(); });
  }
  // Counts over all rounds since the fixture was set up, so a test compares with an earlier count.
  // Status requests have no "quote" in their path and are left out.
  std::size_t quotesAsked() const {
    std::size_t n = 0;
    for (const auto& r : relay_.requests())
      if (r.path.find("quote") != std::string::npos) ++n;
    return n;
  }
  void setOut(std::string out) {
    std::lock_guard guard(answerLock_);
    out_ = std::move(out);
  }
  void setStatus(std::string status) {
    std::lock_guard guard(answerLock_);
    status_ = std::move(status);
  }

  std::shared_ptr<support::ScriptedAuthenticator> auth_ = std::make_shared<support::ScriptedAuthenticator>();
  wallet::WalletRecord sender_;
  std::unique_ptr<wallet::WalletService> service_;
  std::unique_ptr<WalletsViewModel> vm_;
  ApiFake relay_;
  wallet::test::DrovoFake drovo_;
  // Guards out_ and status_, which the test changes while relay_ may be answering.
  std::mutex answerLock_;
  std::string out_ = "0.98";
  std::string status_ = "waiting";
  std::shared_ptr<RelayThrough> routes_;
  SwapWakeups wakeups_;
  SeenToasts toasts_;
  std::unique_ptr<SwapClients> clients_;
  std::unique_ptr<AppModel> model_;
  ApprovalHost host_;
  std::unique_ptr<ApprovalReview> review_;
  // The sheet reads this through a lambda, so adding to it ages a quote without any waiting.
  platform::Date clock_ = platform::Date::now();
  // Declared last and so destroyed first, ahead of the clients, view model and host it is given
  // pointers to.
  SwapSheetState sheet_;
};

TEST_F(RelaySwapFlow, ABridgeIsAskedAgainPastTwentySecondsApprovedAndSettledWithItsToast) {
  using Kind = Toasts::Kind;
  struct Case {
    const char* status;
    std::pair<std::string, std::optional<Kind>> toast;
  };
  const Case cases[] = {
      {"success", {"Arrived on Arbitrum", Kind::success}},
      {"refunded", {"Relay refunded it to your wallet", Kind::info}},
      {"failure", {"Relay couldn't fill it. Check Activity.", Kind::error}},
  };
  sheet_.setWallets(vm_.get());
  sheet_.setClients(clients_.get());
  sheet_.setHost(&host_);
  sheet_.setClock([this] { return clock_; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Clears what the round before left: its toast, the lowered output of 0.9702 and its status.
    toasts_.shown.clear();
    setOut("0.98");
    setStatus(c.status);
    sheet_.start(SwapSheetState::opening(*vm_, sender_.id.uuidString(), true, std::nullopt, Chain::base(),
                                         false, std::nullopt));
    sheet_.setActive(true);
    sheet_.setAmount("1");
    // The amount is set right after the sheet opens, with no wait for the token list, so the
    // typing pause may not be there yet. The quote goes out only once that pause is run.
    runUntil([&] { return wakeups_.waiting() >= 1; });
    wakeups_.runAll();
    runUntil([&] { return !sheet_.quoting(); });
    ASSERT_TRUE(sheet_.relay());
    ASSERT_EQ(sheet_.best(), SwapSheetState::Route::relay);
    // The baseline for this round, taken when the first quote is in.
    const std::size_t asked = quotesAsked();

    // Exactly 20 s old: used as it is, nothing asked.
    clock_ = clock_.adding(20);
    sheet_.review();
    EXPECT_EQ(quotesAsked(), asked);
    runUntil([&] { return model_->hasApproval(); });
    // Without this the wait after the second review would be met at once by the first card, and
    // the new quote would never be looked at.
    sheetKitDismiss();

    // A moment older: asked again over the wire, 1 % lower still holds, and the card takes the new one.
    clock_ = clock_.adding(0.5);
    // 0.98 × 0.99 = 0.9702, the lowest output the price guard lets through. The quote is now 20 +
    // 0.5 = 20.5 s old.
    setOut("0.9702");
    sheet_.review();
    EXPECT_TRUE(sheet_.reviewing());
    // Also ends on an error, so a refused review fails on the next line with its own text and not
    // after the 30 s deadline.
    runUntil([&] { return model_->hasApproval() || sheet_.error(); });
    ASSERT_FALSE(sheet_.error()) << *sheet_.error();
    EXPECT_EQ(quotesAsked(), asked + 1);

    review_ = std::make_unique<ApprovalReview>();
    review_->setApp(model_.get());
    review_->scan();
    ASSERT_TRUE(review_->canApprove());
    review_->approve();
    // Ends on success or failure alike, so that a failed approval prints its reason.
    runUntil([&] { return !model_->hasApproval() || !review_->failure().isEmpty(); });
    ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();
    {
      // back() is this round's quote, as earlier rounds' entries stay in the list. The block lets
      // go of the lock before the waits that follow.
      std::lock_guard guard(routes_->lock);
      ASSERT_FALSE(routes_->carried.empty());
      EXPECT_EQ(routes_->carried.back(), "0.9702");
    }

    // 3 s later the balances are read again and Relay is asked until the move settles.
    runUntil([&] { return wakeups_.waiting() >= 1; });
    // A single entry also shows that no typing pause was left waiting beside it.
    EXPECT_EQ(wakeups_.runAll(), std::vector<double>{3.0});
    runUntil([&] { return !toasts_.shown.empty(); });
    // The list was emptied at the start of the round, so a second toast by now would fail here
    // too.
    EXPECT_EQ(toasts_.shown, (std::vector{c.toast}));
    bool statusAsked = false;
    // relay_ keeps the requests of all rounds. Each status request must carry the quote's
    // requestId and no other parameter.
    for (const auto& r : relay_.requests()) {
      if (r.path.find("intents/status") == std::string::npos) continue;
      statusAsked = true;
      EXPECT_EQ(r.query, (std::vector<std::pair<std::string, std::string>>{{"requestId", "0xreq"}}));
    }
    EXPECT_TRUE(statusAsked);
    // The review goes and the sheet is closed before start() opens it again for the next status.
    review_.reset();
    sheet_.setActive(false);
    clock_ = clock_.adding(60);
  }
}

}  // namespace
}  // namespace brisel::app::test
