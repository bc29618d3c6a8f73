// The exchange account sheet's state over the connector store and the exchange's client against a
// local TLS stand-in: the balances by value, the open orders, a cancel and its reload, disconnecting,
// and orders through the spending policy, the approval sheet and the wallet password.

#include "app/AppModelFixture.h"
#include "app/connectors/BinanceAccountState.h"
#include "app/connectors/BinanceReader.h"
#include "app/kit/ApprovalHost.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/stores/ConnectorStore.h"
#include "app/stores/LocalJSON.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/FixedWalletSource.h"
#include "core/exchange/BinanceFake.h"
#include "core/tools/Secrets.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/service/SpendRule.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

// The same pair goes into the secret store and into the fake exchange, which is what lets
// keyMatched and signatureMatched judge each request the client sends.
constexpr const char* kKey = "vmPUZE6mv9SD5VNHk4HlWFsOr6aKE2zv";
constexpr const char* kSecret = "NhfZunoJUYpUiKSzY0VWn8Cmq1C0LYmK";

// The length comes from the view, so no terminating zero ends up in the secret.
platform::SecretBytes bytes(std::string_view text) {
  return platform::SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Joins real parts, from the store and the spending rule to the approval, to a fake exchange, and
// gives the tests steps to drive them: loaded(), then reviewed(), then approved(). Work finishes
// on the main queue and the Qt event loop, so nothing moves on unless runUntil() pumps both.
class BinanceAccount : public test::AppModelTest {
 protected:
  void SetUp() override {
    // The temporary lives until the end of the statement, so the pointer handed to set() is good
    // for that call and no longer.
    secrets_->set(std::make_unique<platform::SecretBytes>(bytes(kKey)).get(), core::Secrets::binanceKey);
    secrets_->set(std::make_unique<platform::SecretBytes>(bytes(kSecret)).get(),
                  core::Secrets::binanceSecret);
    store_ = std::make_unique<ConnectorStore>(
        ConnectorStore::Services{.main = main,
                                 .files = files_,
                                 .secrets = secrets_,
                                 .exchange = std::make_shared<BinanceReader>(fake_.options()),
                                 .http = {}});
    // One limit object is shared by the wallet source's spending data and by the rule, and spent()
    // reads it too. A limit changed in the middle of a test therefore applies to reviews and
    // approvals alike.
    limit_ = std::make_shared<wallet::SpendLimit>(defaults);
    source_->spending.emplace(limit_, std::make_shared<wallet::AddressBook>(defaults), defaults);
    source_->rule = std::make_shared<wallet::SpendRule>(limit_, nullptr);
    // Stands in for the wallet password prompt. It reads answer_ at each call, so a test can
    // change the outcome after SetUp, and it records the reason it was given.
    source_->owner = [this](std::string_view reason) {
      reasons_.emplace_back(reason);
      return answer_;
    };
    wallets_ = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source_});
    model_ = make(false);
    host_.setModel(model_.get());
    state_.setLocale("en_US");
    state_.setStore(store_.get());
    state_.setWallets(wallets_.get());
    state_.setHost(&host_);
    state_.setModel(model_.get());

    // Starting answers for the three reads that make up a load. A test changes one by calling
    // answer() again with the same method and path, before the step that makes the request.
    fake_.answer("GET /api/v3/account", {200, account(true)});
    fake_.answer("GET /api/v3/ticker/price",
                 {200, R"([{"symbol":"BTCUSDT","price":"60000"},{"symbol":"ETHUSDT","price":"3000"},)"
                       R"({"symbol":"SOLUSDT","price":"150"},{"symbol":"DOGEUSDT","price":"0.5"},)"
                       R"({"symbol":"XRPUSDT","price":"2"},{"symbol":"BNBUSDT","price":"600"},)"
                       R"({"symbol":"ADAUSDT","price":"1"}])"});
    fake_.answer("GET /api/v3/openOrders",
                 {200, R"([{"symbol":"BTCUSDT","orderId":7,"side":"BUY","type":"LIMIT","price":"50000",)"
                       R"("origQty":"0.01","executedQty":"0"}])"});
  }
  // Detaches the state from the store while both still exist.
  void TearDown() override { state_.setStore(nullptr); }

  // Nine balances, the first in the account's order worth the least.
  static std::string account(bool canTrade) {
    // PEPE comes first and has no price, so taking the first eight rows unsorted would show it and
    // drop BTC. BTC and USDT have locked parts, which count towards the balance shown: 0.01 + 0.01
    // BTC and 250 + 50 USDT.
    return std::string(R"({"canTrade":)") + (canTrade ? "true" : "false") +
           R"(,"balances":[{"asset":"PEPE","free":"1000","locked":"0"},)"
           R"({"asset":"ADA","free":"3","locked":"0"},{"asset":"DOGE","free":"10","locked":"0"},)"
           R"({"asset":"XRP","free":"4","locked":"0"},{"asset":"BNB","free":"0.1","locked":"0"},)"
           R"({"asset":"SOL","free":"1","locked":"0"},{"asset":"USDT","free":"250","locked":"50"},)"
           R"({"asset":"ETH","free":"0.5","locked":"0"},{"asset":"BTC","free":"0.01","locked":"0.01"}]})";
  }
  // The condition is tested before any work is pumped, so one that already holds returns at once;
  // callers must wait for something that isn't true yet. On a timeout the ASSERT leaves this
  // function only, and the caller carries on with the failure recorded.
  void runUntil(const std::function<bool()>& finished) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!finished()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
      // Waits at most 10 ms for a job, so that Qt events and the deadline still get their turn
      // when the queue stays empty.
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
      QCoreApplication::processEvents();
    }
  }
  // Both halves are needed: loading also ends when a read has failed, and hasAccount() tells that
  // an account did arrive. Answers meant for the first load must be set before this call.
  void loaded() {
    state_.setActive(true);
    runUntil([&] { return !state_.loading() && state_.hasAccount(); });
  }
  // Reviews the ticket and waits for the approval or the sheet's error.
  void reviewed(const QString& side, const QString& asset, const QString& amount) {
    // The amount is in USDT for a buy and in the coin for a sell: "100" with buy BTC spends 100
    // USDT, while "0.1" with sell ETH sells a tenth of an ETH.
    state_.setSide(side);
    state_.setAsset(asset);
    state_.setAmount(amount);
    ASSERT_TRUE(state_.canReview());
    state_.review();
    EXPECT_TRUE(state_.busy());
    // Two waits, since the end of the review's work and the arrival of its result are separate
    // steps with the host's finishWait() between them. An ASSERT here doesn't stop the calling
    // test, so callers check hasApproval() themselves.
    runUntil([&] { return !state_.busy(); });
    host_.finishWait();
    runUntil([&] { return model_->hasApproval() || state_.error(); });
  }
  // Approves in the approval sheet; its failure text, if any.
  std::string approved() {
    ApprovalReview review;
    review.setApp(model_.get());
    review.scan();
    // Approving has to wait until the sheet allows it, which takes some pumping after scan().
    runUntil([&] { return review.canApprove(); });
    review.approve();
    // Success shows as the approval leaving the model. A failure leaves it there with a text, so
    // either one ends the wait.
    runUntil([&] { return !model_->hasApproval() || !review.failure().isEmpty(); });
    const auto failure = review.failure().toStdString();
    // Left in place, the old approval would satisfy the hasApproval() wait of the next reviewed()
    // before its own result came.
    if (!failure.empty()) model_->setApproval(std::nullopt);  // the user closes the approval sheet
    return failure;
  }
  // Cancels use the same path with DELETE, so the method is compared as well. The result is a
  // copy, and a list taken earlier doesn't grow with later requests.
  std::vector<core::test::BinanceFake::Seen> orders() const {
    std::vector<core::test::BinanceFake::Seen> out;
    for (const auto& seen : fake_.seen()) {
      if (seen.method == "POST" && seen.path == "/api/v3/order") out.push_back(seen);
    }
    return out;
  }
  double spent() const {
    // A total that can't be read becomes -1, so that it can't pass for "nothing spent" where a
    // test expects 0.
    return limit_->spentLast24h(platform::Date::now()).value_or(wallet::Decimal(-1)).toDouble();
  }

  // Members are destroyed in reverse order, so state_ goes first, then host_, and only after them
  // the model, wallets and store they were given plain pointers to. Keep the two below those.
  std::shared_ptr<ConnectorSecrets> secrets_ = std::make_shared<MemorySecrets>();
  LocalJSON files_{home.dataHome() / "Brisel", toasts, main};
  core::test::BinanceFake fake_{kKey, kSecret};
  std::unique_ptr<ConnectorStore> store_;
  std::shared_ptr<wallet::SpendLimit> limit_;
  std::shared_ptr<FixedWalletSource> source_ = std::make_shared<FixedWalletSource>();
  std::unique_ptr<WalletsViewModel> wallets_;
  std::unique_ptr<AppModel> model_;
  ApprovalHost host_;
  BinanceAccountState state_;
  wallet::OwnerCheck answer_ = wallet::OwnerCheck::passed;
  std::vector<std::string> reasons_;
};

TEST_F(BinanceAccount, TheEightLargestBalancesTheOrdersAndACancelThatReloads) {
  // Before the sheet is active nothing has been read: the list is empty, yet noBalances() is
  // false, because an account not read yet isn't an empty one.
  EXPECT_EQ(state_.subtitle(), "Loading");
  EXPECT_EQ(state_.totalText(), "$0.00");
  EXPECT_TRUE(state_.balances().isEmpty());
  EXPECT_FALSE(state_.noBalances());
  loaded();
  EXPECT_EQ(state_.subtitle(), "Spot trading on");
  const auto rows = state_.balances();
  ASSERT_EQ(rows.size(), 8);
  std::vector<std::string> shown;
  for (const auto& row : rows) shown.push_back(row.toMap()["asset"].toString().toStdString());
  // Sorted by dollar value: ETH 0.5 × 3000 = 1500, BTC 0.02 × 60000 = 1200, USDT 300, SOL 150, BNB
  // 60, XRP 8, DOGE 5 and ADA 3, which add up to 3226. USDT has no row in the price list and
  // counts as one dollar each.
  EXPECT_EQ(shown, (std::vector<std::string>{"ETH", "BTC", "USDT", "SOL", "BNB", "XRP", "DOGE", "ADA"}));
  EXPECT_EQ(rows[1].toMap()["amount"].toString(), "0.02");
  EXPECT_EQ(rows[1].toMap()["usd"].toString(), "$1,200.00");
  EXPECT_EQ(rows[1].toMap()["logo"].toString(), "BTC");
  // The total counts the ninth, unpriced one too (at zero), and every one shown.
  EXPECT_EQ(state_.totalText(), "$3,226.00");
  ASSERT_EQ(state_.orderList().size(), 1);
  EXPECT_EQ(state_.orderList()[0].toMap()["text"].toString(), "Buy 0.01 BTCUSDT");
  for (const auto& seen : fake_.seen()) {
    if (seen.path == "/api/v3/ticker/price") continue;  // unsigned
    EXPECT_TRUE(seen.keyMatched) << seen.path;
    EXPECT_TRUE(seen.signatureMatched) << seen.path;
  }

  // Cancelled on the exchange: the reload no longer lists it.
  fake_.answer("DELETE /api/v3/order", {200, R"({"orderId":7,"status":"CANCELED"})"});
  fake_.answer("GET /api/v3/openOrders", {200, "[]"});
  // The cancel and the reload's three reads make four requests. Waiting for loading() alone could
  // end before the cancel had even gone out.
  const auto before = fake_.seen().size();
  state_.cancel("BTCUSDT", 7);
  runUntil([&] { return fake_.seen().size() >= before + 4 && !state_.loading(); });
  EXPECT_TRUE(state_.orderList().isEmpty());
  // Without this flag the loop would pass when no DELETE was sent at all.
  bool cancelled = false;
  for (const auto& seen : fake_.seen()) {
    if (seen.method == "DELETE") {
      cancelled = true;
      EXPECT_NE(seen.query.find("orderId=7"), std::string::npos);
      EXPECT_NE(seen.query.find("symbol=BTCUSDT"), std::string::npos);
      EXPECT_TRUE(seen.signatureMatched);
    }
  }
  EXPECT_TRUE(cancelled);

  // A refused cancel says nothing; the order stays listed after the reload.
  fake_.answer("DELETE /api/v3/order", {400, R"({"code":-2011,"msg":"Unknown order sent."})"});
  fake_.answer("GET /api/v3/openOrders",
               {200, R"([{"symbol":"ETHUSDT","orderId":8,"side":"SELL","origQty":"1"}])"});
  state_.cancel("ETHUSDT", 8);
  // The list was empty after the first cancel, so an order in it proves that a reload followed the
  // refused one too.
  runUntil([&] { return state_.orderList().size() == 1 && !state_.loading(); });
  EXPECT_FALSE(state_.error());
}

TEST_F(BinanceAccount, ReadOnlyKeysEmptyAccountsAndFailedReads) {
  // Must come before loaded(), which makes the first account request.
  fake_.answer("GET /api/v3/account", {200, account(false)});
  loaded();
  EXPECT_EQ(state_.subtitle(), "Read-only key");
  EXPECT_FALSE(state_.canTrade());
  EXPECT_EQ(state_.totalText(), "$3,226.00");

  // A failed refresh keeps the account read before and shows the store's sentence; failed prices
  // keep the prices; failed orders empty the list.
  fake_.answer("GET /api/v3/account", {500, "{}"});
  fake_.answer("GET /api/v3/ticker/price", {500, "{}"});
  fake_.answer("GET /api/v3/openOrders", {500, "{}"});
  state_.load();
  // Relies on load() having set loading() by the time it returns; otherwise the wait would end at
  // once and the checks would see the old state.
  runUntil([&] { return !state_.loading(); });
  EXPECT_FALSE(state_.storeError().isEmpty());
  EXPECT_EQ(state_.balances().size(), 8);
  EXPECT_EQ(state_.totalText(), "$3,226.00");
  EXPECT_TRUE(state_.orderList().isEmpty());

  fake_.answer("GET /api/v3/account", {200, R"({"canTrade":true,"balances":[]})"});
  state_.load();
  runUntil([&] { return !state_.loading(); });
  // Here the account was read and holds nothing, unlike the state before the first load.
  EXPECT_TRUE(state_.noBalances());
  EXPECT_EQ(state_.totalText(), "$0.00");
}

TEST_F(BinanceAccount, AMarketBuyOfOneHundredUSDTAfterTheWalletPassword) {
  loaded();
  fake_.answer(
      "POST /api/v3/order",
      {200, R"({"orderId":9,"status":"FILLED","executedQty":"0.00166","cummulativeQuoteQty":"99.6"})"});
  // The ticket's rule: exactly the free USDT is allowed, a cent more is not.
  state_.setAmount("250.01");
  EXPECT_FALSE(state_.canReview());
  // The other 50 USDT are locked in orders: they count in the balance shown but can't be spent.
  state_.setAmount("250");
  EXPECT_TRUE(state_.canReview());
  reviewed("buy", "BTC", "100");
  ASSERT_TRUE(model_->hasApproval()) << state_.error().value_or("");
  // Refers to the approval held by the model, which approved() clears, so it is used only before
  // that call.
  const auto& approval = *model_->approval();
  EXPECT_EQ(approval.title, "Buy BTC on Binance");
  EXPECT_EQ(approval.kind, "Binance");
  EXPECT_EQ(approval.lines.size(), 7u);
  EXPECT_EQ(approval.lines[2], (std::vector<std::string>{"You spend", "100 USDT"}));
  // 0.1% of 100 USDT is 0.10.
  EXPECT_EQ(approval.lines[5], (std::vector<std::string>{"Fee, up to 0.1%", "about $0.10"}));
  // rfind() from position 0 is a test for how the text starts; the rest of the line is left open.
  EXPECT_EQ(approval.checks.back().rfind("Within daily limit", 0), 0u);
  EXPECT_TRUE(orders().empty()) << "nothing is sent before the approval";

  EXPECT_EQ(approved(), "");
  EXPECT_EQ(reasons_, std::vector<std::string>{"Buy BTC on Binance"});
  const auto sent = orders();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].keyMatched);
  EXPECT_TRUE(sent[0].signatureMatched);
  // The "&" closes the value, so 1000 or 100.5 wouldn't match. A market buy names the USDT to
  // spend, hence no quantity further down.
  EXPECT_NE(sent[0].query.find("quoteOrderQty=100&"), std::string::npos) << sent[0].query;
  EXPECT_NE(sent[0].query.find("side=BUY"), std::string::npos);
  EXPECT_NE(sent[0].query.find("symbol=BTCUSDT"), std::string::npos);
  EXPECT_EQ(sent[0].query.find("quantity="), std::string::npos);
  // The review was for 100, but the exchange reports 99.6 as the cost, and that figure is what
  // stays booked.
  EXPECT_DOUBLE_EQ(spent(), 99.6) << "what the fill cost";
  // The order's result, and the approval sheet's own success notice.
  runUntil([&] { return toasts.shown.size() >= 2; });
  EXPECT_EQ(toasts.shown[0].first, "Bought 0.00166 BTC for 99.6 USDT");
  EXPECT_EQ(toasts.shown[1].first, "Order sent to Binance");
}

TEST_F(BinanceAccount, ACancelledPasswordSendsAndRecordsNothing) {
  loaded();
  // Changed after loading, which works because the owner check reads it when asked.
  answer_ = wallet::OwnerCheck::cancelled;
  reviewed("sell", "ETH", "0.1");
  ASSERT_TRUE(model_->hasApproval());
  EXPECT_EQ(approved(), "Not confirmed, so no order was placed.");
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(spent(), 0);
}

TEST_F(BinanceAccount, TheSpendingPolicyBlocksInTheSheet) {
  loaded();
  // 100 is over the limit of 50, so the review itself ends in an error and no approval is made.
  limit_->setDailyLimitUSD(wallet::Decimal(50));
  reviewed("buy", "BTC", "100");
  EXPECT_FALSE(model_->hasApproval());
  ASSERT_TRUE(state_.error());
  EXPECT_FALSE(state_.error()->empty());
  EXPECT_FALSE(state_.busy());
  // A coin without a USDT pair: no approval either.
  limit_->setDailyLimitUSD(wallet::Decimal(500));
  // With the limit at 500 the amount of 100 fits, so the missing price is what stops the order.
  // The prices loaded earlier did include BTC, which shows that the review asks for them again.
  fake_.answer("GET /api/v3/ticker/price", {200, R"([{"symbol":"ETHUSDT","price":"3000"}])"});
  reviewed("buy", "BTC", "100");
  EXPECT_FALSE(model_->hasApproval());
  EXPECT_EQ(state_.error(), "Couldn't get the BTC price from Binance. Try again.");
}

TEST_F(BinanceAccount, AnOrderEndedUnfilledFailsAndAnUnreadableAnswerIsNoSuccess) {
  loaded();
  fake_.answer("POST /api/v3/order",
               {200, R"({"orderId":9,"status":"EXPIRED","executedQty":"0","cummulativeQuoteQty":"0"})"});
  reviewed("buy", "BTC", "100");
  ASSERT_TRUE(model_->hasApproval());
  EXPECT_EQ(approved(),
            "Binance ended the order without filling it (status expired), so nothing was traded.");
  // The exchange took the order but filled none of it, so the booked value went back.
  EXPECT_EQ(spent(), 0);

  // A 2xx answer that isn't JSON: the outcome is unknown, and the review's value counts.
  fake_.answer("POST /api/v3/order", {200, "<html>ok</html>"});
  reviewed("sell", "ETH", "0.1");
  ASSERT_TRUE(model_->hasApproval());
  EXPECT_EQ(model_->approval()->title, "Sell ETH on Binance");
  EXPECT_NE(approved().find("Check your orders on Binance"), std::string::npos);
  // 0.1 ETH × 3000 = 300. With no fill to read, the value from the review stays booked, in case
  // the order went through.
  EXPECT_DOUBLE_EQ(spent(), 300);

  // A refusal in the user's words, nothing booked.
  fake_.answer("POST /api/v3/order", {400, R"({"code":-1013,"msg":"Filter failure: LOT_SIZE"})"});
  reviewed("sell", "ETH", "0.05");
  ASSERT_TRUE(model_->hasApproval());
  EXPECT_EQ(approved(),
            "That amount is too small or has too many decimals for this coin. Try a round amount.");
  // The refused sale of 0.05 ETH was worth 150, and none of it is added to the 300 from before.
  EXPECT_DOUBLE_EQ(spent(), 300);
}

// Two orders reviewed together, each within what was left when it was reviewed, can't pass the daily
// limit together: the second is checked against what is left once it is approved, and refused there
// with nothing sent.
TEST_F(BinanceAccount, TwoOrdersReviewedTogetherCantPassTheDailyLimitTogether) {
  loaded();
  // Each order of 100 fits into 150 while nothing is spent, so both reviews pass; together they
  // would make 200.
  limit_->setDailyLimitUSD(wallet::Decimal(150));
  fake_.answer(
      "POST /api/v3/order",
      {200, R"({"orderId":9,"status":"FILLED","executedQty":"0.00166","cummulativeQuoteQty":"100"})"});
  reviewed("buy", "BTC", "100");
  ASSERT_TRUE(model_->hasApproval()) << state_.error().value_or("");
  // A copy, because the approval is cleared from the model on the next line to let the second
  // review put up its own.
  const core::Approval first = *model_->approval();
  model_->setApproval(std::nullopt);
  reviewed("buy", "BTC", "100");
  ASSERT_TRUE(model_->hasApproval()) << state_.error().value_or("");
  EXPECT_EQ(approved(), "");
  model_->setApproval(first);
  // 150 - 100 = 50 is left once the second review has been approved, too little for the first
  // one's 100.
  EXPECT_EQ(approved(), "Only $50 of your $150 daily limit is left.");
  EXPECT_EQ(orders().size(), 1u);
  EXPECT_DOUBLE_EQ(spent(), 100);
}

// What the exchange answered decides whether the booked value goes back: only a refusal that proves
// nothing was placed gives it back. Any other failure keeps it, and approving the same review again
// places no second order while the first may stand.
TEST_F(BinanceAccount, TheValueGoesBackOnlyWhenTheExchangeCertainlyPlacedNothing) {
  // kept says whether the value stays booked after the failure.
  struct Row {
    const char* what;
    core::test::BinanceFake::Answer answer;
    bool kept;
  };
  // The 408 row shows that a 4xx status by itself doesn't give the value back: its code leaves
  // open whether the order was placed.
  const std::vector<Row> rows = {
      {"a refusal of the amount", {400, R"({"code":-1013,"msg":"Filter failure: LOT_SIZE"})"}, false},
      {"the region", {451, "restricted"}, false},
      {"the exchange can't tell", {408, R"({"code":-1007,"msg":"Timeout waiting for response."})"}, true},
      {"an internal error", {500, R"({"code":-1000,"msg":"An unknown error occurred."})"}, true},
  };
  loaded();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fake_.answer("POST /api/v3/order", row.answer);
    // Kept values add up over the rows, 20 after the third and 40 after the fourth, so each row is
    // measured as a difference.
    const double before = spent();
    const std::size_t sent = orders().size();
    reviewed("buy", "BTC", "20");
    ASSERT_TRUE(model_->hasApproval()) << state_.error().value_or("");
    // Copied so that the very same review can be put back after approved() has cleared it.
    const core::Approval card = *model_->approval();
    EXPECT_NE(approved(), "");
    EXPECT_EQ(orders().size(), sent + 1);
    EXPECT_DOUBLE_EQ(spent() - before, row.kept ? 20 : 0);
    model_->setApproval(card);
    // A kept value also marks the review as used: the second approval fails before any request,
    // and the count stays at one more than before. A returned value frees the review, so the
    // second try reaches the exchange again and makes it two.
    if (row.kept) {
      EXPECT_EQ(approved(), wallet::SpendRule::reviewUsedText);
      EXPECT_EQ(orders().size(), sent + 1) << "no second order while the first may stand";
    } else {
      // Nothing was placed: the same review may be approved again.
      EXPECT_NE(approved(), wallet::SpendRule::reviewUsedText);
      EXPECT_EQ(orders().size(), sent + 2);
    }
  }
}

TEST_F(BinanceAccount, DisconnectClosesTheSheetAndSaysSo) {
  loaded();
  bool dismissed = false;
  // Connected before disconnect(), and checked right after it without pumping, so the signal has
  // to be emitted during the call itself.
  QObject::connect(&state_, &BinanceAccountState::dismiss, [&] { dismissed = true; });
  state_.disconnect();
  EXPECT_TRUE(dismissed);
  EXPECT_FALSE(store_->binanceConnected());
  EXPECT_FALSE(store_->binancePair());
  // The notice may come later than the signal, so this one is waited for.
  runUntil([&] { return !toasts.shown.empty(); });
  EXPECT_EQ(toasts.shown.back().first, "Binance disconnected");
}

}  // namespace
}  // namespace brisel::app
