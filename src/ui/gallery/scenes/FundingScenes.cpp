#include "ui/gallery/Scenes.h"

#include "app/wallets/FixedWalletSource.h"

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
