/*
 * Builds the swap sheet scenes and, after them, the scenes for swaps already under way. A swap
 * scene fills a wallet source, gives the app sample routes with prepared answers, and drives the
 * loaded sheet through its own state, so the quotes arrive the way the sheet asks for them. The
 * scenes for swaps under way skip the quotes: they place a tracked swap and an answer for a chosen
 * status in the app's state, or hand the finished timeline to QML as properties. The deposit
 * address ties a tracked swap to its answer.
 */
#include "app/AppRoot.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/IntentsTimeline.h"
#include "app/swap/SwapSheetState.h"
#include "platform/Text.h"
#include "ui/fixtures/SampleSwaps.h"
#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

namespace {

using wallet::Chain;
using wallet::IntentsPlace;
using Answers = fixtures::SampleSwaps::Answers;

// One whole USDC in its smallest unit, as the token has six decimals: 250 * kUSDC is 250,000,000.
constexpr wallet::UInt128 kUSDC = 1'000'000;

// What a swap scene does to the sheet once it is loaded. The first four fields go into the sheet's
// opening. The last three are applied by setters afterwards, and an empty one skips its setter, so
// the sheet keeps its own value.
struct Opening {
  bool bridge = false;
  std::optional<std::string> token = {};
  std::optional<Chain> chain = {};
  bool preview = false;
  std::optional<IntentsPlace> to = {};
  std::string amount = {};
  std::string btcAddress = {};
};

// A swap sheet over a wallet holding 250 USDC and 0.5 ETH on Base (none when `funded` is false),
// opened on `open`, with the routes answering `answers`.
Scene swap(std::string name, int height, Answers answers, Opening open, bool funded = true) {
  Scene s{.name = std::move(name), .source = "qrc:/gallery/SwapScene.qml", .width = 500, .height = height};
  s.takesState = true;
  s.setUp = [](app::AppModel&, app::ToastCenter&) {};
  // Captures funded by value because the scene outlives this call. An unfunded wallet still gets
  // its record and the ETH price, but no balances.
  s.wallets = [funded](app::FixedWalletSource& source) {
    auto record = walletRecord("Main", 1);
    if (funded) record.veskAccount = std::string(64, 'a');  // without funds, the VESK prompt shows
    source.records = {record};
    if (funded) {
      // 250 USDC, then 0.5 ETH written with 18 decimals, where the empty token means Base's own
      // coin.
      source.balances[record.id.uuidString()][Chain::base().id] = {
          {Chain::base(), Chain::base().token("USDC"), 250 * kUSDC},
          {Chain::base(), std::nullopt, wallet::UInt128(500'000'000'000'000'000ULL)}};
    }
    source.prices["ETH"] = {3000, std::nullopt};
  };
  // The routes are made when the app supplies its executor, and the answers are set before the app
  // gets them, so a first request already finds them.
  s.swapRoutes = [answers](platform::MainExecutor& main) {
    auto routes = std::make_shared<fixtures::SampleSwaps>(main);
    routes->setAnswers(answers);
    return routes;
  };
  s.afterLoad = [open](QQuickItem& root) {
    // Gives the loaded page time to run before its state and wallets are looked up. If either is
    // still missing, the next check leaves the sheet as it is.
    settle(100);
    auto* state = root.findChild<app::SwapSheetState*>();
    if (!state || !state->wallets()) return;
    const auto& vm = *state->wallets();
    // front() on an empty list is undefined, so an empty list gives an empty id instead.
    const std::string id = vm.wallets().empty() ? "" : vm.wallets().front().id();
    // start comes before the setters below, because they change the sheet that it opens.
    state->start(app::SwapSheetState::opening(vm, id, open.bridge, open.token, open.chain, open.preview,
                                              std::nullopt));
    if (open.to) state->setTo(*open.to);
    if (!open.amount.empty()) state->setAmount(open.amount);
    if (!open.btcAddress.empty()) state->setBtcAddress(open.btcAddress);
    settle(900);  // the quote race's pause, then the answers
  };
  return s;
}

// Used both as the tracked swap's address and as the key of its answer in setStates. If the two
// differed, the answer would belong to no swap.
constexpr const char* kDeposit = "0x7a3c9e2f41d8b6a05c1e93f27d4b8a6e0c5f1d29";

// A swap of 25 USDC on Base to ETH on Arbitrum, paid from the wallet.
wallet::TrackedSwap trackedSwap() {
  wallet::TrackedSwap s;
  s.depositAddress = kDeposit;
  s.from = "25 USDC";
  s.to = "about 0.0081 ETH";
  s.fromChainID = "base";
  s.toPlaceName = "Arbitrum";
  // The swap is 240 seconds old with 1800 seconds from creation to deadline, so 1560 seconds, or
  // 26 minutes, are left. The clock is read on each call, which keeps the scene the same age
  // whenever it is built.
  s.created = platform::Date::now().adding(-240);
  s.deadline = s.created.adding(1800);
  s.txHash = "0x5f2e8c1d9a7b3e6f4c0d2a8b1e9f7c3d5a6b8e0f2c4d6a8b0e1f3c5d7a9b1e3f";
  return s;
}

// Drovo's answer for the swap in `status`, with what that status would carry.
wallet::IntentsSwapState answer(wallet::IntentsStatus status) {
  using S = wallet::IntentsStatus;
  // The fields add up as the swap gets further. For success the answer has the origin transaction,
  // the VESK transactions, the amount out and the destination transaction. For incompleteDeposit
  // it has the origin transaction and 12 of the 25 USDC.
  wallet::IntentsSwapState a;
  a.status = status;
  a.knownStatus = true;
  a.updatedAt = platform::Date::now().adding(-30);
  a.refundTo = "0x4b20993bc481177ec7e8f571cecae8a9e22c02db";
  // A swap still waiting for its deposit has no transaction to show. The other statuses repeat the
  // tracked swap's own hash, so sheet and answer agree.
  if (status != S::pendingDeposit) {
    a.originTxs = {{trackedSwap().txHash.value_or(""), "https://basescan.org/tx/0x5f2e8c1d"}};
  }
  if (status == S::processing || status == S::success || status == S::refunded || status == S::failed)
    a.veskTxs = {"8VnJ2kq", "3TzQw1p"};
  if (status == S::success) {
    a.amountOutFormatted = "0.008127";
    a.destinationTxs = {{"0x91c4e7a2b5d8f0c3e6a9b2d5f8c1e4a7b0d3f6c9e2a5b8d1f4c7e0a3b6d9f2c5",
                         "https://arbiscan.io/tx/0x91c4e7a2"}};
  }
  if (status == S::refunded) {
    // Slightly under the 25 USDC paid in: 0.04 is missing from the refund.
    a.refundedFormatted = "24.96";
    a.refundReason = "DEADLINE_EXCEEDED";
  }
  if (status == S::incompleteDeposit) a.depositedFormatted = "12";
  return a;
}

// The timeline of the swap in `status`.
Scene timeline(wallet::IntentsStatus status) {
  std::string name(status.rawValue());
  // Turns the raw status into the style of the other scene names: a value of the form A_B becomes
  // a-b.
  for (auto& c : name) c = c == '_' ? '-' : platform::asciiLower(c);
  Scene s{.name = "intents-timeline-" + name,
          .source = "qrc:/gallery/IntentsScene.qml",
          .width = 460,
          .height = 360};
  s.takesState = true;
  s.setUp = [](app::AppModel&, app::ToastCenter&) {};
  // The steps are worked out here by the app's own code, while the list is being built, and QML
  // receives finished values.
  const auto values = app::IntentsTimeline::variant(trackedSwap(), answer(status), false);
  s.properties = {{"part", "timeline"}, {"steps", values.value("steps")}, {"note", values.value("note")}};
  return s;
}

// The status sheet of the swap with `status` (none: no answer yet), for its foot.
Scene statusSheet(std::string name, std::optional<wallet::IntentsStatus> status) {
  Scene s{.name = std::move(name), .source = "qrc:/gallery/IntentsScene.qml", .width = 500, .height = 760};
  s.takesState = true;
  s.setUp = [](app::AppModel&, app::ToastCenter&) {};
  s.properties = {{"part", "sheet"}, {"address", kDeposit}};
  // The swap is placed first, then its answer. Without a status no answer is placed, which is the
  // waiting case.
  s.state = [status](app::AppRoot& root) {
    root.intents()->setSwaps({trackedSwap()});
    if (status) root.intents()->setStates({{kDeposit, answer(*status)}});
  };
  return s;
}

// A wallet's page with two swaps in progress under its VESK account card: one still waiting for its
// deposit, one whose last answer says solvers are at work.
Scene activeSwaps() {
  Scene s{.name = "intents-active-list",
          .source = "qrc:/gallery/OneWalletScene.qml",
          .width = 760,
          .height = 760};
  s.takesState = true;
  s.properties = {{"part", "page"}, {"wide", true}};
  s.wallets = [](app::FixedWalletSource& source) { source.records = {walletRecord("Main", 1)}; };
  s.state = [](app::AppRoot& root) {
    auto waiting = trackedSwap();
    // A different address makes this a second swap, and one that the answer under kDeposit doesn't
    // reach. The fields not replaced here, such as the times, stay those of trackedSwap.
    waiting.depositAddress = "0x1c4f7a2e9b3d6c8f0a5e2b7d4c9f1a6e3b8d5c20";
    waiting.from = "0.05 ETH";
    waiting.to = "about 170.2 USDC";
    waiting.toPlaceName = "Solana";
    root.intents()->setSwaps({trackedSwap(), waiting});
    root.intents()->setStates({{kDeposit, answer(wallet::IntentsStatus::processing)}});
  };
  s.afterLoad = [](QQuickItem&) { settle(400); };
  return s;
}

std::vector<Scene> intentsScenes() {
  std::vector<Scene> out;
  out.push_back(activeSwaps());
  // Follows allCases, so a status added there gets its timeline scene without a change here.
  for (const auto status : wallet::IntentsStatus::allCases) out.push_back(timeline(status));
  out.push_back(statusSheet("intents-status-waiting", std::nullopt));
  out.push_back(statusSheet("intents-status-processing", wallet::IntentsStatus::processing));
  out.push_back(statusSheet("intents-status-delivered", wallet::IntentsStatus::success));
  out.push_back(statusSheet("intents-status-refunded", wallet::IntentsStatus::refunded));
  return out;
}

}  // namespace

std::vector<Scene> swapScenes() {
  const Opening baseUSDC{.bridge = true, .token = "USDC", .chain = Chain::base(), .amount = "10"};
  Answers held;
  // Keeps the quotes back, so the sheet is still quoting when the scene has settled.
  held.holdQuotes = true;
  Answers relayBetter;
  // Replaces the relay's amount alone. The other route keeps its default answer.
  relayBetter.relayOut = "9.91";
  Answers noRoute;
  // Neither route has an amount, and one of them gives a reason that the sheet can show.
  noRoute.intentsOut = std::nullopt;
  noRoute.relayOut = std::nullopt;
  noRoute.intentsError = "The minimum for this route is 150 USDC.";
  // This and the next two start as copies of baseUSDC, so the destination, not the token or
  // amount, makes the difference.
  Opening robinhood = baseUSDC;
  robinhood.to = IntentsPlace::chain(Chain::robinhood());
  Opening bitcoin = baseUSDC;
  bitcoin.to = IntentsPlace::bitcoin();
  // Has the right prefix, but letters such as o and i are not in the bech32 alphabet, so it can't
  // be a valid address.
  bitcoin.btcAddress = "bc1qnotquiteanaddress";
  Opening hyperliquid = baseUSDC;
  hyperliquid.to = IntentsPlace::hyperliquid();
  // With no token, chain or amount, the preview scenes show what the sheet picks by itself.
  const Opening preview{.bridge = true, .preview = true};
  std::vector<Scene> scenes{
      swap("swap-quoting", 640, held, baseUSDC),
      swap("swap-intents-route", 720, {}, baseUSDC),
      swap("swap-relay-route", 720, relayBetter, baseUSDC),
      swap("swap-one-route", 720, {}, robinhood),
      swap("swap-no-route", 640, noRoute, baseUSDC),
      swap("swap-bitcoin-warning", 780, {}, bitcoin),
      swap("swap-hyperliquid", 760, {}, hyperliquid),
      swap("swap-preview-funded", 680, {}, preview),
      swap("swap-preview-unfunded", 680, {}, preview, false),
  };
  for (auto& scene : intentsScenes()) scenes.push_back(std::move(scene));
  return scenes;
}

}  // namespace brisel::gallery
