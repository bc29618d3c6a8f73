#include "ui/gallery/Scenes.h"

#include "app/funding/FundRoutes.h"
#include "app/wallets/FixedWalletSource.h"
#include "ui/fixtures/SampleSwaps.h"

namespace brisel::gallery {

namespace {

using wallet::Chain;
using wallet::UInt128;

const QString scene = "qrc:/gallery/FundingScene.qml";

// Main holds USDC on Arbitrum and Base, ETH on Ethereum and a little on a test network; a second
// wallet's SOL is never offered. `vesk`: Main has a VESK account.
void fundingWallets(app::FixedWalletSource& source, bool vesk, bool holdings) {
  wallet::WalletRecord main;
  main.id = *platform::Uuid::parse("6B29FC40-CA47-1067-B31D-00DD010662DA");
  main.name = "Main";
  main.evmAddress = "0xa11ce00000000000000000000000000000000001";
  main.solanaAddress = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";
  if (vesk) main.veskAccount = "ada-main.vesk";
  wallet::WalletRecord other = main;
  other.id = *platform::Uuid::parse("6B29FC40-CA47-1067-B31D-00DD010662DB");
  other.name = "Savings";
  source.records = {main, other};
  source.prices["ETH"] = {3000, std::nullopt};
  source.prices["USDC"] = {1, std::nullopt};
  source.prices["SOL"] = {150, std::nullopt};
  if (!holdings) return;
  const auto usdc = [](const Chain& chain) { return chain.token("USDC"); };
  auto& mine = source.balances[main.id.uuidString()];
  mine[Chain::arbitrum().id] = {{Chain::arbitrum(), usdc(Chain::arbitrum()), UInt128(42'500'000)}};
  mine[Chain::base().id] = {{Chain::base(), usdc(Chain::base()), UInt128(3'200'000)}};
  mine[Chain::ethereum().id] = {{Chain::ethereum(), std::nullopt, UInt128(250'000'000'000'000'000ULL)}};
  mine[Chain::sepolia().id] = {{Chain::sepolia(), std::nullopt, UInt128(1'000'000'000'000'000'000ULL)}};
  source.balances[other.id.uuidString()][Chain::solana().id] = {
      {Chain::solana(), std::nullopt, UInt128(12'000'000'000ULL)}};
}

Scene fund(std::string name, app::AppModel::FundGoal goal, QString family = {}, bool vesk = true,
           bool holdings = true) {
  Scene s{.name = "funding-" + std::move(name),
          .source = scene,
          .width = 508,
          .height = 900,
          .setUp = [goal](app::AppModel& model, app::ToastCenter&) { model.setFundGoal(goal); },
          .takesState = true,
          .properties = {{"family", family}}};
  s.wallets = [vesk, holdings](app::FixedWalletSource& source) { fundingWallets(source, vesk, holdings); };
  s.afterLoad = [](QQuickItem&) { settle(400); };
  return s;
}

// Relay moves into Hyperliquid for 1.25 dollars, 1.20 of it the new-account charge, elsewhere for 18
// cents (0.1 ETH gives 296.40), and arrives in about 2 min; the
// wallet has Arbitrum ETH for the bridge unless `gas` is false.
class SceneFundRoutes final : public app::FundRoutes {
 public:
  explicit SceneFundRoutes(bool gas) : gas_(gas) {}
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place& to, const std::optional<wallet::Token>&,
                                  wallet::UInt128 amount, const std::string&, const std::string&,
                                  std::stop_token) override {
    wallet::Relay::Quote quote;
    quote.amountOut = to.isHyperliquid() ? wallet::Units::format(amount * 98 / 100, 6, 2) : "296.40";
    quote.feeUSD = to.isHyperliquid() ? 1.25 : 0.18;
    quote.setupUSD = to.isHyperliquid() ? 1.20 : 0;
    quote.seconds = 130;
    return quote;
  }
  wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress&, std::stop_token) override {
    return {.have = gas_ ? 1'000'000'000'000'000u : 0u, .need = 4'000'000'000'000u};
  }
  // Main's deposit stopped halfway, and what of it landed.
  std::optional<wallet::PendingHyperliquidDeposit> pendingDeposit(const platform::Uuid&) override {
    return pending;
  }
  std::optional<wallet::UInt128> hyperliquidLanded(const platform::Uuid&, std::stop_token) override {
    return landed;
  }

  std::optional<wallet::PendingHyperliquidDeposit> pending;
  std::optional<wallet::UInt128> landed;

 private:
  bool gas_;
};

// The Hyperliquid goal's source list with a deposit stopped halfway 20 minutes ago: the clock note
// while its USDC travels, the card once `landed` base units arrived.
Scene unfinished(std::string name, std::optional<wallet::UInt128> landed) {
  Scene s = fund("unfinished-" + std::move(name), app::AppModel::FundGoal::hyperliquid);
  s.parts = [landed](app::AppRoot::Parts& parts, const std::filesystem::path&) {
    auto routes = std::make_shared<SceneFundRoutes>(true);
    routes->pending =
        wallet::PendingHyperliquidDeposit{*platform::Uuid::parse("6B29FC40-CA47-1067-B31D-00DD010662DA"),
                                          "25000000", "0", "24500000", platform::Date::now().adding(-1200)};
    routes->landed = landed;
    parts.fundRoutes = std::move(routes);
  };
  s.afterLoad = [](QQuickItem&) { settle(800); };
  return s;
}

// The amount stage of the goal with the first source picked and `amount` typed.
Scene amount(std::string name, app::AppModel::FundGoal goal, QString typed, bool gas = true) {
  Scene s = fund("amount-" + std::move(name), std::move(goal));
  s.height = 760;
  s.properties = {{"pick", 0}, {"amount", typed}};
  s.parts = [gas](app::AppRoot::Parts& parts, const std::filesystem::path&) {
    parts.fundRoutes = std::make_shared<SceneFundRoutes>(gas);
  };
  s.afterLoad = [](QQuickItem&) { settle(1200); };
  return s;
}

// The any-chain stage of the goal over the sample VESK Intents answers (signed quotes), with
// `typed` Bitcoin and a Bitcoin refund address; `request` asks for the deposit address, whose swap
// the tracker then reads at `status`.
Scene anyChain(std::string name, app::AppModel::FundGoal goal, fixtures::SampleSwaps::Answers answers,
               QString typed = {}, bool request = false,
               std::optional<wallet::IntentsStatus> status = std::nullopt) {
  Scene s = fund("anychain-" + std::move(name), std::move(goal));
  s.height = request ? 1040 : 760;
  s.properties = {{"anyChain", true}, {"anyAmount", typed}, {"anyRequest", request}};
  answers.signedQuotes = true;
  s.swapRoutes = [answers, status](platform::MainExecutor& main) {
    auto routes = std::make_shared<fixtures::SampleSwaps>(main);
    routes->setAnswers(answers);
    routes->status = status;
    return routes;
  };
  s.afterLoad = [](QQuickItem&) { settle(900); };
  return s;
}

}  // namespace

std::vector<Scene> fundingScenes() {
  using Goal = app::AppModel::FundGoal;
  std::vector<Scene> scenes{
      fund("sources-hyperliquid", Goal::hyperliquid),
      fund("sources-token", Goal::token("base", "USDC")),
      fund("sources-empty", Goal::token("base", "USDC"), {}, true, false),
      fund("receive-evm", Goal::wallet),
      fund("receive-solana", Goal::wallet, "Solana"),
      fund("receive-vesk", Goal::wallet, "VESK"),
      fund("receive-no-vesk-account", Goal::wallet, "VESK", false),
      amount("bridge", Goal::hyperliquid, "10"),
      amount("gas-note", Goal::hyperliquid, "10", false),
      amount("relay", Goal::token("base", "USDC"), "0.1"),
      amount("over-balance", Goal::hyperliquid, "50"),
      unfinished("note", std::nullopt),
      unfinished("card", wallet::UInt128(24'500'000)),
      anyChain("loading", Goal::wallet, {.holdTokens = true}),
      anyChain("form-wallet", Goal::wallet, {}, "0.05"),
      anyChain("form-hyperliquid", Goal::hyperliquid, {}),
      anyChain("form-token", Goal::token("base", "USDC"), {}, "0.05"),
      anyChain("address", Goal::wallet, {}, "0.05", true),
      anyChain("address-memo", Goal::wallet, {.memo = "4821"}, "0.05", true),
      anyChain("processing", Goal::wallet, {}, "0.05", true, wallet::IntentsStatus::processing),
  };
  Scene arrived{.name = "funding-arrived",
                .source = scene,
                .width = 508,
                .height = 560,
                .takesState = true,
                .properties = {{"arrived", true}}};
  arrived.afterLoad = [](QQuickItem&) { settle(1500); };
  scenes.push_back(std::move(arrived));
  return scenes;
}

}  // namespace brisel::gallery
