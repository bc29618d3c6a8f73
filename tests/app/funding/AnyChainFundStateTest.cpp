// The any-chain stage against a local stand-in of Drovo that signs its quotes with a test key: the
// token list and the form, an issued address recorded in the intents ledger as an external swap
// waiting for its deposit and followed by the swap tracker (also once the sheet is gone), the one
// retry of a swap-type error, an unsigned quote or a quote without an address refused with the
// ledger left as it was, the route's minimum, a refund address that is no address, and the ways
// back from the address (start over hides it, Back does not).

#include "app/funding/AnyChainFundState.h"
#include "app/funding/FundingFixture.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/IntentsTimeline.h"
#include "app/swap/SwapRoutes.h"
#include "wallet/DrovoFake.h"
#include "wallet/intents/IntentsLedger.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QSignalSpy>

namespace brisel::app::test {
namespace {

using nlohmann::json;

// The four tokens lead the form down different refund paths: BTC takes a typed address that is
// checked, ETH falls back to the wallet's own address, and USDT on Tron takes a typed address that
// goes unchecked. USDC on Base has a second part, since the form pays out to it until another
// target is set.
const char* const kTokens = R"([
  {"assetId":"vep141:btc.brdg.vesk","decimals":8,"blockchain":"btc","symbol":"BTC","price":90000},
  {"assetId":"vep141:eth.brdg.vesk","decimals":18,"blockchain":"eth","symbol":"ETH","price":3000},
  {"assetId":"vep141:base-0x833589fcd6edb6e08f4c7c32d4f71b54bda02913.brdg.vesk","decimals":6,
   "blockchain":"base","symbol":"USDC","price":1,"contractAddress":"0x833589fcd6edb6e08f4c7c32d4f71b54bda02913"},
  {"assetId":"tron-usdt","decimals":6,"blockchain":"tron","symbol":"USDT","price":1}
])";
constexpr const char* kRefund = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
constexpr const char* kDeposit = "bc1qdepositaddressforthisquote0000000000";

// The ledger of the tracked swaps, over the settings; status requests are not answered.
class LedgerRoutes final : public NoSwapRoutes {
 public:
  explicit LedgerRoutes(std::shared_ptr<platform::UserDefaults> defaults) : ledger(std::move(defaults)) {}
  std::vector<wallet::TrackedSwap> trackedSwaps() override { return ledger.all(); }
  std::optional<wallet::TrackedSwap> trackedSwap(const std::string& address) override {
    return ledger.swap(address);
  }
  void recordTrackedSwap(const wallet::TrackedSwap& swap) override { ledger.upsert(swap); }
  // The completion is dropped without being called, so a swap's state stays put until a test sets
  // it in the tracker by hand. That keeps the footer at pending for as long as a test needs it.
  void refreshIntentsStatus(const std::string&,
                            wallet::WalletService::Completion<wallet::IntentsSwapState>) override {}
  // Public so that tests read what was stored directly, without going through the tracker or the
  // view model.
  wallet::IntentsLedger ledger;
};

// Joins a real FundingViewModel to the fake Drovo, a ledger kept in the settings and a real
// IntentsActivity. One request can then be judged from three sides: the bodies the fake saw, the
// swap in the ledger and the polling in the tracker.
class AnyChain : public FundingTest {
 protected:
  // The fake gets its token list and deposit address before any sheet exists, because a sheet
  // starts loading tokens as soon as it is given the view model. The wallet goal is the one that
  // offers a payout menu.
  void SetUp() override {
    FundingTest::SetUp();
    drovo.setTokens(kTokens);
    drovo.setDepositAddress(kDeposit);
    any.setModel(model.get());
    model->setFundGoal(FundGoal::wallet);
  }

  // Locale and time zone are fixed so that prices and times read the same on every machine.
  // Loading also ends when the token request fails, so a returned sheet may be unlisted and carry
  // an error text instead.
  std::unique_ptr<AnyChainFundState> sheet() {
    auto state = std::make_unique<AnyChainFundState>();
    state->setLocale("en_US");
    state->setTimeZone(QTimeZone::utc());
    state->setFunding(&any);
    settle([&] { return !state->loading(); });
    return state;
  }
  // Answers reach the sheet through the main executor, so this keeps running its jobs until the
  // condition holds. The condition is tested first: one that is already true returns at once,
  // without draining anything.
  void settle(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      // A fatal assertion leaves this function but not its caller, so after a timeout the test
      // runs on with the failure recorded.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
  }
  // The form filled in for 0.01 BTC with a typed refund address, then the request, awaited.
  void request(AnyChainFundState& state, const char* refund = kRefund) {
    // With 8 decimals, 0.01 BTC becomes 1000000 base units in the quote body. Waiting on busy()
    // also covers a request refused before anything is sent, since it is not busy afterwards
    // either.
    state.setAmount("0.01");
    state.setRefund(refund);
    state.getAddress();
    settle([&] { return !state.busy(); });
  }
  // Holds every quote body since the fake was made, oldest first. A test that asks more than once
  // has to count from the size it saw before.
  std::vector<json> quoteBodies() const {
    std::vector<json> out;
    for (const auto& seen : drovo.seen("/v0/quote")) out.push_back(json::parse(seen.body));
    return out;
  }

  // Members are destroyed in reverse order. The view model comes last because its callbacks reach
  // into drovo, routes and tracker, which must still be there while it goes away.
  wallet::test::DrovoFake drovo;
  std::shared_ptr<LedgerRoutes> routes = std::make_shared<LedgerRoutes>(defaults);
  IntentsActivity tracker{IntentsActivity::Services{.wakeups = wakeups, .routes = routes}};
  // The clock stands still at 1'800'000'000, which is 08:00 UTC, so the expiry text can be
  // compared with a literal. Every callback captures this, so the view model must not outlive the
  // fixture.
  FundingViewModel any{FundingViewModel::Services{
      .main = main,
      .wakeups = wakeups,
      .wallets = wallets,
      .now = [] { return platform::Date::fromUnix(1'800'000'000); },
      .anyChain = {.tokens = [this](std::stop_token stop) { return drovo.client().tokens(false, stop); },
                   .quote = [this](const wallet::IntentsQuoteRequest& r,
                                   std::stop_token stop) { return drovo.client().quote(r, stop); },
                   .record = [this](const wallet::TrackedSwap& swap) { routes->recordTrackedSwap(swap); },
                   .reload = [this] { tracker.reload(); },
                   .track = [this](const std::string& a) { tracker.track(a); },
                   .hide = [this](const std::string& a) { tracker.hide(a); },
                   .state = [this](const std::string& a) { return tracker.state(a); },
                   .swap = [this](const std::string& a) { return tracker.swap(a); },
                   .progress =
                       [this](const std::string& a) {
                         // Worked out from the tracker's present swap and state at each call, so a
                         // state set later shows without anything being stored here.
                         return IntentsTimeline::variant(tracker.swap(a), tracker.state(a), true);
                       }}}};
};

// Builds the sheet by hand instead of through sheet(), which would return after loading had ended
// and leave nothing to see of loading() being true.
TEST_F(AnyChain, TheFormFollowsTheTokenListAndTheWallet) {
  auto state = std::make_unique<AnyChainFundState>();
  state->setLocale("en_US");
  state->setFunding(&any);
  EXPECT_TRUE(state->loading());
  settle([&] { return state->listed(); });
  EXPECT_EQ(state->sources().size(), 4);
  EXPECT_EQ(state->sources()[0].toMap()["title"], "BTC on Bitcoin");
  EXPECT_EQ(state->sourceIndex(), 0);
  EXPECT_TRUE(state->hasTargets());
  EXPECT_EQ(state->subtitle(), "Arrives as USDC on Base");
  EXPECT_EQ(state->refundForm(), "field");
  EXPECT_EQ(state->refundLabel(), "Your Bitcoin address for refunds");
  EXPECT_EQ(state->amountTrailing(), "1 = $90,000");
  state->setAmount("0,5");  // a grouping comma in en_US: not a decimal
  EXPECT_FALSE(state->canRequest());
  state->setAmount("0.5");
  // With an amount the text turns from the price of one token to the worth of the whole: 0.5 times
  // 90000 is 45,000.
  EXPECT_EQ(state->amountTrailing(), "\u2248 $45,000.00");
  EXPECT_FALSE(state->canRequest());  // no refund address yet
  // Spaces and line ends around a pasted address are cut off before it is kept, so the comparison
  // below is with the bare address.
  state->setRefund("  " + QString(kRefund) + "\n");
  EXPECT_EQ(state->refundAddress(), kRefund);
  EXPECT_TRUE(state->canRequest());

  // An EVM source refunds to the wallet's own address; an unchecked chain shows the typed one back.
  state->setSource("vep141:eth.brdg.vesk");
  EXPECT_EQ(state->refundForm(), "own");
  EXPECT_EQ(state->ownRefundLine(), "This wallet, 0xf39F\u20262266");
  EXPECT_EQ(state->refundEcho(), "");
  state->setSource("tron-usdt");
  EXPECT_EQ(state->refundForm(), "field");
  // The typed text survives the change of source, so the Bitcoin address now stands as the refund
  // address on Tron. No check would catch that, which is why it is shown back in full.
  EXPECT_EQ(state->refundEcho(), kRefund);
  // Target 0 is the payout to VESK, which has a note of its own.
  state->setTarget(0);
  EXPECT_EQ(
      state->note().toStdString(),
      "VESK Intents gives you a one-time address on that chain. Send from any exchange or wallet; solvers "
      "swap it and pay out to your own VESK address.");

  // A source the list lacks: no refund line, no request.
  state->setSource("gone");
  EXPECT_EQ(state->refundForm(), "");
  EXPECT_FALSE(state->canRequest());

  // Without a wallet the button stays off even with a token, an amount and a refund address.
  state->setSource("vep141:btc.brdg.vesk");
  // Amount and refund address were kept through the changes of source, so the request is possible
  // again. This makes the missing wallet the one reason for the refusal below.
  ASSERT_TRUE(state->canRequest());
  source->records.clear();
  wallets.reloadLocal();
  EXPECT_FALSE(state->canRequest());

  // The Hyperliquid goal has no payout menu.
  model->setFundGoal(FundGoal::hyperliquid);
  auto hl = sheet();
  EXPECT_FALSE(hl->hasTargets());
  EXPECT_EQ(hl->subtitle(), "Arrives as USDC on Hyperliquid");
}

TEST_F(AnyChain, AFailedTokenLoadShowsItsSentence) {
  // Must be set before sheet(), which sends the token request. A 429 gets a sentence of its own
  // and the server's "slow down" is not shown, unlike the 400 message further down that is passed
  // on as it came.
  drovo.failNext(429, R"({"message":"slow down"})");
  auto state = sheet();
  EXPECT_FALSE(state->listed());
  EXPECT_EQ(state->errorText(), "Drovo is busy. Try again in a moment.");
}

TEST_F(AnyChain, AnIssuedAddressIsRecordedAndTracked) {
  auto state = sheet();
  QSignalSpy quotes(state.get(), &AnyChainFundState::quoteChanged);
  request(*state);
  ASSERT_TRUE(state->showing()) << state->errorText().toStdString();
  EXPECT_EQ(state->errorText(), "");
  EXPECT_EQ(state->quoteRequests(), 1);
  EXPECT_EQ(state->title(), "Send to this address");

  const auto bodies = quoteBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["dry"], false);
  EXPECT_EQ(bodies[0]["swapType"], "FLEX_INPUT");
  // The amount travels as a string of base units: 0.01 times 10^8.
  EXPECT_EQ(bodies[0]["amount"], "1000000");
  EXPECT_EQ(bodies[0]["originAsset"], "vep141:btc.brdg.vesk");
  EXPECT_EQ(bodies[0]["destinationAsset"],
            "vep141:base-0x833589fcd6edb6e08f4c7c32d4f71b54bda02913.brdg.vesk");
  // The payout is on Base, so the recipient is the wallet's own EVM address, while refunds go to
  // the typed Bitcoin address.
  EXPECT_EQ(bodies[0]["recipient"], first.evmAddress);
  EXPECT_EQ(bodies[0]["refundTo"], kRefund);
  EXPECT_EQ(bodies[0]["slippageTolerance"], 100);

  const auto swap = routes->ledger.swap(kDeposit);
  ASSERT_TRUE(swap);
  EXPECT_TRUE(swap->external);
  EXPECT_EQ(swap->status, wallet::IntentsStatus::pendingDeposit);
  EXPECT_EQ(swap->walletID, first.id);
  // The word "in" stands where the quote's formatted input amount goes, which shows that the text
  // is taken from the answer and not from the 0.01 in the form.
  EXPECT_EQ(swap->from, "in BTC on Bitcoin");
  EXPECT_EQ(swap->to, "about 0.99 USDC");
  EXPECT_EQ(swap->toPlaceName, "Base");
  EXPECT_FALSE(swap->fromChainID);
  EXPECT_TRUE(tracker.polling(kDeposit));
  EXPECT_TRUE(tracker.swap(kDeposit));

  // The address view's values.
  EXPECT_EQ(state->depositAddress(), kDeposit);
  // The 40 characters are cut to the first nine and the last seven for display; depositAddress()
  // above keeps the whole address.
  EXPECT_EQ(state->addressText(), "bc1qdepos\u20260000000");
  EXPECT_EQ(state->memo(), "");
  EXPECT_EQ(state->qrLogo(), "BTC");
  const auto lines = state->lines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].toMap()["value"], "from 0.01 BTC on Bitcoin");
  EXPECT_EQ(lines[1].toMap()["value"], "0.99 USDC on Base");
  EXPECT_EQ(lines[2].toMap()["key"], "Address valid until");
  // Compares the hour and minute at the start of the text and leaves the rest open. It depends on
  // the UTC zone set in sheet().
  EXPECT_EQ(lines[2].toMap()["value"].toString().toStdString().substr(0, 5), "10:00");  // now + 2 h
  EXPECT_EQ(lines[3].toMap()["value"], "VESK Intents (Drovo)");
  EXPECT_EQ(state->footer(), "pending");
  EXPECT_EQ(state->progress()["steps"].toList().size(), 4);

  // Once the deposit is seen only Done is left.
  wallet::IntentsSwapState seen;
  seen.status = wallet::IntentsStatus::processing;
  // Set directly because LedgerRoutes never answers a status request. The state has to be in the
  // tracker before intentsChanged() makes the sheet look again.
  tracker.setStates({{kDeposit, seen}});
  any.intentsChanged();
  EXPECT_EQ(state->footer(), "done");
}

TEST_F(AnyChain, TheRequestOutlivesTheSheet) {
  auto state = sheet();
  state->setAmount("0.01");
  state->setRefund(kRefund);
  state->getAddress();
  // The sheet is destroyed before the test drains any answer, so recording and tracking have to be
  // carried on by the view model without touching the sheet.
  state.reset();
  settle([&] { return routes->ledger.swap(kDeposit).has_value(); });
  settle([&] { return tracker.polling(kDeposit); });
}

TEST_F(AnyChain, ASwapTypeErrorIsAskedOnceMoreWithAnExactInput) {
  // The retry depends on the exact spelling "swapType" in the error. The capitalised variant is
  // not recognised: it costs one call and its message is shown unchanged.
  struct Case {
    const char* message;
    std::size_t calls;
    bool issued;
  } cases[] = {{"Unsupported swapType for this pair", 2, true},
               {"Unsupported SWAPTYPE for this pair", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Bodies pile up across the cases. The first case leaves two, so the second finds its own
    // request at index 2.
    const auto before = quoteBodies().size();
    auto state = sheet();
    // Set after the sheet has loaded, or the token request would use up the error. It fails a
    // single request, so the retry gets a normal quote.
    drovo.failNext(400, json{{"message", c.message}}.dump());
    request(*state);
    const auto bodies = quoteBodies();
    ASSERT_EQ(bodies.size() - before, c.calls);
    EXPECT_EQ(bodies[before]["swapType"], "FLEX_INPUT");
    if (c.calls == 2) {
      EXPECT_EQ(bodies[before + 1]["swapType"], "EXACT_INPUT");
    }
    EXPECT_EQ(state->showing(), c.issued);
    if (c.issued) {
      // An exact input shows the quote's formatted amount, for which the fake writes "in". A
      // flexible input shows the minimum instead, as in "from 0.01 BTC on Bitcoin".
      EXPECT_EQ(state->lines()[0].toMap()["value"], "exactly in BTC on Bitcoin");
    } else {
      EXPECT_EQ(state->errorText(), "Unsupported SWAPTYPE for this pair");
    }
  }
}

TEST_F(AnyChain, RefusedQuotesLeaveTheLedgerAsItWas) {
  struct Case {
    std::function<void()> arrange;
    std::string error;
  } cases[] = {
      {[&] { drovo.setTamper(true); }, AnyChainRules::unsignedText},
      {[&] { drovo.setDepositAddress(""); }, "Unexpected response: Drovo returned no deposit address"},
      {[&] { drovo.failNext(400, R"({"message":"Amount is too low for bridge, try at least 1500000"})"); },
       "The minimum for this route is 0.015 BTC."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Tampering and the deposit address last from case to case. Without this reset the second case
    // would still be tampered with and be refused for the first one's reason.
    drovo.setTamper(false);
    drovo.setDepositAddress(kDeposit);
    auto state = sheet();
    // Runs once the tokens are loaded, so the fault hits the quote. In the third case the 1500000
    // in the server's message is read as base units: divided by 10^8 it gives 0.015 BTC.
    c.arrange();
    QSignalSpy failed(state.get(), &AnyChainFundState::failed);
    request(*state);
    EXPECT_FALSE(state->showing());
    EXPECT_EQ(state->errorText().toStdString(), c.error);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(routes->ledger.all().empty());
    EXPECT_FALSE(tracker.polling(kDeposit));
  }
}

TEST_F(AnyChain, ARefundAddressOfAnotherKindIsRefusedBeforeAsking) {
  auto state = sheet();
  // An EVM address is well formed but of the wrong kind for a Bitcoin source. The empty list of
  // bodies shows that the check comes before any request.
  request(*state, "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266");
  EXPECT_EQ(state->errorText(), "That isn't a Bitcoin address. Check the refund address and try again.");
  EXPECT_TRUE(quoteBodies().empty());
  // A payout to VESK needs the wallet's VESK account.
  source->records = {second};
  wallets.reloadLocal();
  state->setTarget(0);
  // The refund address is good this time, so the missing VESK account is what stops the request.
  request(*state);
  EXPECT_EQ(state->errorText(), "Add a VESK account to this wallet first.");
  EXPECT_TRUE(quoteBodies().empty());
}

TEST_F(AnyChain, StartOverHidesTheAddressAndBackDoesNot) {
  auto state = sheet();
  QSignalSpy notices(state.get(), &AnyChainFundState::notice);
  request(*state);
  ASSERT_TRUE(state->showing());
  state->back();
  EXPECT_FALSE(state->showing());
  EXPECT_TRUE(tracker.hidden().empty());
  EXPECT_EQ(notices.count(), 0);

  // The fake hands out the same address again, so the swap already in the ledger is updated under
  // its key.
  request(*state);
  ASSERT_TRUE(state->showing());
  state->startOver();
  EXPECT_FALSE(state->showing());
  EXPECT_EQ(tracker.hidden(), std::set<std::string>{kDeposit});
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices[0][0].toString().toStdString(), AnyChainRules::hiddenText);
  EXPECT_TRUE(routes->ledger.swap(kDeposit));  // still in the ledger
}

TEST_F(AnyChain, OpenSwapClosesTheSheetThenOpensTheSwapSheet) {
  auto state = sheet();
  state->openSwap();
  EXPECT_FALSE(model->fundGoal());
  // The fund goal is cleared at once, and the rest waits as a wakeup that has to be run before the
  // route is looked at.
  ASSERT_TRUE(wakeups.runNext());
  EXPECT_EQ(model->route(), Route::wallets);
}

}  // namespace
}  // namespace brisel::app::test
