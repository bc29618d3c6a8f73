#include "app/AppRoot.h"
#include "app/swap/SwapSheetState.h"
#include "ui/fixtures/SampleSwaps.h"
#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

namespace {

using wallet::Chain;
using wallet::IntentsPlace;
using Answers = fixtures::SampleSwaps::Answers;

constexpr wallet::UInt128 kUSDC = 1'000'000;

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
  s.wallets = [funded](app::FixedWalletSource& source) {
    auto record = walletRecord("Main", 1);
    if (funded) record.veskAccount = std::string(64, 'a');  // without funds, the VESK prompt shows
    source.records = {record};
    if (funded) {
      source.balances[record.id.uuidString()][Chain::base().id] = {
          {Chain::base(), Chain::base().token("USDC"), 250 * kUSDC},
          {Chain::base(), std::nullopt, wallet::UInt128(500'000'000'000'000'000ULL)}};
    }
    source.prices["ETH"] = {3000, std::nullopt};
  };
  s.swapRoutes = [answers](platform::MainExecutor& main) {
    auto routes = std::make_shared<fixtures::SampleSwaps>(main);
    routes->setAnswers(answers);
    return routes;
  };
  s.afterLoad = [open](QQuickItem& root) {
    settle(100);
    auto* state = root.findChild<app::SwapSheetState*>();
    if (!state || !state->wallets()) return;
    const auto& vm = *state->wallets();
    const std::string id = vm.wallets().empty() ? "" : vm.wallets().front().id();
    state->start(app::SwapSheetState::opening(vm, id, open.bridge, open.token, open.chain, open.preview,
                                              std::nullopt));
    if (open.to) state->setTo(*open.to);
    if (!open.amount.empty()) state->setAmount(open.amount);
    if (!open.btcAddress.empty()) state->setBtcAddress(open.btcAddress);
    settle(900);  // the quote race's pause, then the answers
  };
  return s;
}

}  // namespace

std::vector<Scene> swapScenes() {
  const Opening baseUSDC{.bridge = true, .token = "USDC", .chain = Chain::base(), .amount = "10"};
  Answers held;
  held.holdQuotes = true;
  Answers relayBetter;
  relayBetter.relayOut = "9.91";
  Answers noRoute;
  noRoute.intentsOut = std::nullopt;
  noRoute.relayOut = std::nullopt;
  noRoute.intentsError = "The minimum for this route is 150 USDC.";
  Opening robinhood = baseUSDC;
  robinhood.to = IntentsPlace::chain(Chain::robinhood());
  Opening bitcoin = baseUSDC;
  bitcoin.to = IntentsPlace::bitcoin();
  bitcoin.btcAddress = "bc1qnotquiteanaddress";
  Opening hyperliquid = baseUSDC;
  hyperliquid.to = IntentsPlace::hyperliquid();
  const Opening preview{.bridge = true, .preview = true};
  return {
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
}

}  // namespace brisel::gallery
