// The swap sheet's quote race against local stand-ins of Drovo and Relay, with a real wallet service
// and key vault behind the VESK Intents request: a burst of typing costs one request pair, every
// guard sends nothing, Relay is asked only where it goes, a minimum error shows the minimum, one
// route's failure leaves the other's quote, and a dismissed sheet applies nothing.

#include "SwapTestSupport.h"

#include "app/swap/ClientSwapRoutes.h"
#include "app/swap/SwapClients.h"
#include "app/swap/SwapSheetState.h"
#include "app/wallets/SendSheetSource.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/ApiFake.h"
#include "wallet/DrovoFake.h"
#include "wallet/intents/IntentsAssets.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace brisel::app::test {
namespace {

using nlohmann::json;
using wallet::Chain;
using wallet::IntentsPlace;
using wallet::test::ApiFake;
using wallet::test::DrovoFake;
constexpr const char* kPassword = "Pw-swap-5c1e-harbour";

// The intents list the stand-in serves: native coins and table tokens of the main networks, Bitcoin,
// Hyperliquid USDC and one token no app table knows ("PEPE" on Base).
std::string tokenList() {
  json list = json::array();
  for (const auto& chain : SwapSheetState::chains()) {
    const auto blockchain = *IntentsPlace::chain(chain).blockchain();
    if (chain.kind == wallet::ChainKind::vesk) {
      list.push_back({{"assetId", wallet::IntentsAssets::wrappedVesk},
                      {"decimals", 24},
                      {"blockchain", blockchain},
                      {"symbol", "wVESK"},
                      {"price", 3.0},
                      {"contractAddress", "wrap.vesk"}});
    } else {
      list.push_back({{"assetId", blockchain + ":native"},
                      {"decimals", chain.nativeDecimals},
                      {"blockchain", blockchain},
                      {"symbol", chain.nativeSymbol},
                      {"price", 100.0}});
    }
    for (const auto& token : chain.tokens()) {
      list.push_back({{"assetId", blockchain + ":" + token.address},
                      {"decimals", token.decimals},
                      {"blockchain", blockchain},
                      {"symbol", token.symbol},
                      {"price", 1.0},
                      {"contractAddress", token.address}});
    }
  }
  list.push_back({{"assetId", "base:pepe"},
                  {"decimals", 18},
                  {"blockchain", "base"},
                  {"symbol", "PEPE"},
                  {"price", 0.01},
                  {"contractAddress", "0x6982508145454ce325ddbe47a25d4ec3d2311933"}});
  list.push_back({{"assetId", wallet::IntentsAssets::bitcoin},
                  {"decimals", 8},
                  {"blockchain", "btc"},
                  {"symbol", "BTC"},
                  {"price", 90000.0}});
  list.push_back({{"assetId", wallet::IntentsAssets::hyperliquidUSDC},
                  {"decimals", 8},
                  {"blockchain", "hypercore"},
                  {"symbol", "USDC"},
                  {"price", 1.0}});
  return list.dump();
}

// A Relay answer with one deposit step on Base that moves nothing itself.
json relayAnswer(const std::string& out) {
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
             {{"amountFormatted", out}, {"amountUsd", "0.98"}, {"currency", {{"decimals", 18}}}}}}}};
}

class SwapQuoteRace : public testing::Test {
 protected:
  SwapQuoteRace() {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth);
    service = std::make_unique<wallet::WalletService>(
        main, std::make_shared<wallet::KeyVault>(store), std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()));
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    source->setAaveChains({});
    vm = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source, .chains = {}});
    auth->willAnswer(kPassword);
    bool made = false;
    vm->createWallet("Main", [&](auto&) { made = true; });
    EXPECT_TRUE(spinUntil([&] { return made && vm->walletCount() == 1; }, &main));
    walletID = vm->wallets().front().id();

    drovo.setTokens(tokenList());
    relay.respondWith([this](const ApiFake::Request&) {
      return ApiFake::Answer{200, relayAnswer(relayOut).dump()};
    });
    routes = std::make_shared<ClientSwapRoutes>(ClientSwapRoutes::Parts{
        .drovo =
            [this] {
              return drovo.client(partner ? std::optional<std::string>("partner-jwt") : std::nullopt);
            },
        .relay = wallet::Relay::Client(relay.api("/"), std::make_shared<platform::HttpSession>()),
        .service = [this]() -> wallet::WalletService& { return *service; }});
    clients = std::make_unique<SwapClients>(routes, wakeups);
    state.setWallets(vm.get());
  }
  ~SwapQuoteRace() override { state.setActive(false); }

  // Opens the sheet as a swap or bridge and waits for the token list.
  void open(bool bridge, std::optional<std::string> token, std::optional<Chain> chain) {
    state.setClients(clients.get());
    state.start(SwapSheetState::opening(*vm, walletID, bridge, token, chain, false, std::nullopt));
    state.setActive(true);
    ASSERT_TRUE(spinUntil([&] { return !state.tokens().empty() || state.intentsError(); }, &main));
  }
  void settle() {
    wakeups.runAll();
    ASSERT_TRUE(spinUntil([&] { return !state.quoting(); }, &main));
  }
  std::size_t quotesAsked() const { return drovo.seen("/v0/quote").size(); }
  std::size_t relayAsked() const { return relay.requests().size(); }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::SecureEnclaveFileStore> store;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<WalletsViewModel> vm;
  std::string walletID;
  DrovoFake drovo;
  ApiFake relay;
  std::string relayOut = "0.98";
  bool partner = false;
  std::shared_ptr<ClientSwapRoutes> routes;
  SwapWakeups wakeups;
  std::unique_ptr<SwapClients> clients;
  SwapSheetState state;
};

TEST_F(SwapQuoteRace, ABurstOfTypingCostsOneRequestPair) {
  open(true, "USDC", Chain::base());  // USDC on Base to USDC on Arbitrum
  for (const char* typed : {"1", "1.", "1.5", "1.52"}) {
    state.setAmount(typed);
    EXPECT_FALSE(state.quoting());
    EXPECT_EQ(wakeups.waiting(), 1u);  // each keystroke cancels the waiting run
  }
  EXPECT_EQ(wakeups.runAll(), std::vector<double>{0.45});
  EXPECT_TRUE(state.quoting());
  ASSERT_TRUE(spinUntil([&] { return !state.quoting(); }, &main));
  ASSERT_EQ(quotesAsked(), 1u);
  ASSERT_EQ(relayAsked(), 1u);
  const auto asked = json::parse(drovo.seen("/v0/quote")[0].body);
  EXPECT_EQ(asked["amount"], "1520000");
  EXPECT_EQ(asked["dry"], true);
  EXPECT_EQ(asked["slippageTolerance"], 100);
  const auto relayBody = json::parse(relay.requests()[0].body);
  EXPECT_EQ(relayBody["amount"], "1520000");
  EXPECT_EQ(relayBody["destinationChainId"], 42161);
  // Both answers are on screen together; VESK Intents pays 0.99 against Relay's 0.98.
  ASSERT_TRUE(state.intents());
  ASSERT_TRUE(state.relay());
  ASSERT_TRUE(state.relayAsk());
  EXPECT_EQ(state.relayAsk()->amount, 1'520'000u);
  EXPECT_EQ(state.best(), SwapSheetState::Route::intents);
  EXPECT_EQ(state.outText(), "0.99");
  // A change clears both at once.
  state.setAmount("2");
  EXPECT_FALSE(state.intents());
  EXPECT_FALSE(state.relay());
  EXPECT_FALSE(state.relayAsk());
}

TEST_F(SwapQuoteRace, EachGuardSendsNothing) {
  open(true, "USDC", Chain::base());
  struct Case {
    const char* name;
    std::function<void()> set;
  };
  const std::vector<Case> cases{
      {"no amount", [&] { state.setAmount(""); }},
      {"zero", [&] { state.setAmount("0"); }},
      {"not a number", [&] { state.setAmount("1,2,3x"); }},
      {"more decimals than the token has", [&] { state.setAmount("0.0000001"); }},
      {"a token into itself",
       [&] {
         state.setAmount("1");
         state.setTo(IntentsPlace::chain(Chain::base()));
         state.setToSym("USDC");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    EXPECT_EQ(wakeups.waiting(), 0u);
    settle();
  }
  EXPECT_EQ(quotesAsked(), 0u);
  EXPECT_EQ(relayAsked(), 0u);
  EXPECT_FALSE(state.intentsError());
  EXPECT_FALSE(state.relayError());
}

TEST_F(SwapQuoteRace, NoVeskAccountAndNoTokenListSendNothing) {
  // A wallet from before VESK accounts, on the VESK chain: the prompt stands instead.
  auto fixed = std::make_shared<SendSheetSource>([] { return platform::Date::now(); });
  wallet::WalletRecord old = vm->wallets().front().record;
  old.veskAccount.reset();
  fixed->records = {old};
  WalletsViewModel oldModel(WalletsViewModel::Services{.source = fixed, .chains = {}});
  bool loaded = false;
  oldModel.refresh([&] { loaded = true; });
  ASSERT_TRUE(spinUntil([&] { return loaded; }, &main));
  SwapSheetState sheet;
  sheet.setWallets(&oldModel);
  sheet.setClients(clients.get());
  sheet.start(SwapSheetState::opening(oldModel, walletID, false, "USDC", Chain::base(), false, std::nullopt));
  sheet.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return !sheet.tokens().empty(); }, &main));
  sheet.setTo(IntentsPlace::chain(Chain::vesk()));
  sheet.setAmount("1");
  EXPECT_TRUE(sheet.needsVesk());
  EXPECT_EQ(wakeups.waiting(), 0u);
  EXPECT_EQ(sheet.note(), std::nullopt);  // the prompt speaks instead
  sheet.setActive(false);

  // A token list that can't be had: its sentence shows, and nothing is quoted.
  drovo.failNext(503, R"({"message":"Service unavailable"})");
  SwapSheetState late;
  late.setWallets(vm.get());
  late.setClients(clients.get());
  late.start(SwapSheetState::opening(*vm, walletID, true, {}, {}, true, std::nullopt));
  late.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return late.intentsError().has_value(); }, &main));
  EXPECT_FALSE(late.intentsError()->empty());
  EXPECT_EQ(late.note(), late.intentsError());  // shown while the preview's amount is set
  late.setAmount("11");                         // the next change clears it, and stops without a list
  EXPECT_FALSE(late.intentsError());
  EXPECT_EQ(wakeups.waiting(), 0u);
  late.setActive(false);
  EXPECT_EQ(quotesAsked(), 0u);
  EXPECT_EQ(relayAsked(), 0u);
}

TEST_F(SwapQuoteRace, RelayIsAskedOnlyWhereItGoes) {
  partner = true;
  open(true, "USDC", Chain::base());
  state.setAmount("1");
  struct Case {
    const char* name;
    std::function<void()> set;
    bool relayAsked;
  };
  const std::vector<Case> cases{
      {"to Arbitrum", [] {}, true},
      {"confidential", [&] { state.setConfidential(true); }, false},
      {"to Bitcoin", [&] { state.setConfidential(false), state.setTo(IntentsPlace::bitcoin()); }, false},
      {"to the VESK chain", [&] { state.setTo(IntentsPlace::chain(Chain::vesk())); }, false},
      {"to Robinhood Chain", [&] { state.setTo(IntentsPlace::chain(Chain::robinhood())); }, false},
      {"a token no table of Base knows",
       [&] {
         state.setTo(IntentsPlace::chain(Chain::base()));
         state.setToSym("PEPE");
       },
       false},
      {"to Hyperliquid", [&] { state.setTo(IntentsPlace::hyperliquid()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto quotes = quotesAsked(), relays = relayAsked();
    c.set();
    settle();
    EXPECT_EQ(quotesAsked(), quotes + 1);
    EXPECT_EQ(relayAsked(), relays + (c.relayAsked ? 1 : 0));
    if (!c.relayAsked) {
      EXPECT_FALSE(state.relay());
      EXPECT_FALSE(state.relayError());
    }
  }
  // A confidential request asks for it; Hyperliquid's Relay recipient is the wallet's EVM address.
  const auto confidential = json::parse(drovo.seen("/v0/quote")[1].body);
  EXPECT_EQ(confidential["confidentiality"], "basic");
  const auto toBitcoin = json::parse(drovo.seen("/v0/quote")[2].body);
  EXPECT_EQ(toBitcoin["recipient"], wallet::IntentsAssets::dryQuoteBitcoinRecipient);
  const auto hyper = json::parse(relay.requests().back().body);
  EXPECT_EQ(hyper["recipient"], vm->wallets().front().record.evmAddress);
}

TEST_F(SwapQuoteRace, FailuresStayWithTheirRoute) {
  open(true, "USDC", Chain::base());
  // A minimum named by Drovo, in the paid token's units; Relay's quote still arrives.
  drovo.failNext(400, R"({"message":"Amount is too low for bridge, try at least 1500000"})");
  state.setAmount("1");
  settle();
  EXPECT_EQ(state.intentsError(), "The minimum for this route is 1.5 USDC.");
  ASSERT_TRUE(state.relay());
  EXPECT_EQ(state.best(), SwapSheetState::Route::relay);
  // A request the wallet service can't build: no call to Drovo, and Relay answers.
  const auto quotes = quotesAsked();
  state.setTo(IntentsPlace::chain(Chain::arbitrum()));
  state.setToSym("NOPE");
  settle();
  EXPECT_EQ(quotesAsked(), quotes);
  EXPECT_EQ(
      state.intentsError(),
      "Brisel can't swap to NOPE on Arbitrum. VESK Intents doesn't list it, or it has no reliable price.");
  // Relay failing: its sentence, and the VESK Intents quote on screen.
  relay.respondWith([](const ApiFake::Request&) {
    return ApiFake::Answer{400, R"({"message":"no routes"})"};
  });
  state.setToSym("USDC");
  settle();
  ASSERT_TRUE(state.intents());
  EXPECT_TRUE(state.relayError());
  EXPECT_EQ(state.routeLines(SwapSheetState::Route::intents).back(),
            (SwapSheetState::Row{"Also checked", "Relay: no route"}));
}

TEST_F(SwapQuoteRace, ADismissedSheetAppliesNothing) {
  open(true, "USDC", Chain::base());
  state.setAmount("1");
  wakeups.runAll();  // the requests go out
  EXPECT_TRUE(state.quoting());
  state.setActive(false);
  EXPECT_FALSE(state.quoting());
  // The requests stop, and whatever comes back of them is dropped.
  for (int i = 0; i < 30; ++i) {
    main.drain();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_FALSE(state.intents());
  EXPECT_FALSE(state.relay());
  EXPECT_FALSE(state.intentsError());
  EXPECT_FALSE(state.quoting());
  // A pause that was waiting when the sheet closed never sends.
  state.setActive(true);
  state.setAmount("2");
  const auto asked = quotesAsked();
  state.setActive(false);
  EXPECT_EQ(wakeups.waiting(), 0u);
  EXPECT_EQ(quotesAsked(), asked);
}

}  // namespace
}  // namespace brisel::app::test

namespace brisel::app::test {
namespace {

// The review's live request, as Drovo sees it: a Bitcoin payout goes only to the address the person
// typed; an address that does not check out refuses the review before anything is asked live.
TEST_F(SwapQuoteRace, ALiveRequestCarriesOnlyTheTypedBitcoinAddress) {
  const std::string typed = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq";
  open(false, "USDC", Chain::base());
  state.setTo(IntentsPlace::bitcoin());
  state.setAmount("1");
  state.setBtcAddress(typed);
  settle();
  ASSERT_TRUE(state.intents());
  ASSERT_EQ(quotesAsked(), 1u);
  EXPECT_EQ(json::parse(drovo.seen("/v0/quote")[0].body)["recipient"], typed);

  state.review();
  EXPECT_TRUE(state.reviewing());
  ASSERT_TRUE(spinUntil([&] { return !state.reviewing(); }, &main));
  ASSERT_EQ(quotesAsked(), 2u);
  const auto live = json::parse(drovo.seen("/v0/quote")[1].body);
  EXPECT_EQ(live["dry"], false);
  EXPECT_EQ(live["recipient"], typed);
  for (const auto& seen : drovo.seen("/v0/quote")) {
    EXPECT_EQ(seen.body.find(wallet::IntentsAssets::dryQuoteBitcoinRecipient), std::string::npos);
  }

  // With a mistyped address the dry run prices with the placeholder, but the review refuses
  // with the address line and asks nothing live.
  state.setBtcAddress("bc1qnotanaddress");
  settle();
  ASSERT_TRUE(state.intents());
  const std::size_t before = quotesAsked();
  state.review();
  EXPECT_FALSE(state.reviewing());
  EXPECT_EQ(state.error(), std::optional<std::string>(SwapSheetState::bitcoinAddressText));
  EXPECT_EQ(quotesAsked(), before);
}

}  // namespace
}  // namespace brisel::app::test
