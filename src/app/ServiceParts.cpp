#include "app/ServiceParts.h"

#include "app/activity/history/ChainHistory.h"
#include "app/activity/history/EtherscanKey.h"
#include "app/assistant/ServiceAgents.h"
#include "app/wallets/WalletServiceSource.h"
#include "platform/Uuid.h"
#include "services/Services.h"
#include "wallet/tools/WalletTools.h"

namespace brisel::app {

AppRoot::Parts serviceParts(platform::MainExecutor& main, services::Services& services,
                            std::shared_ptr<PasswordPrompt> passwords, std::unique_ptr<AgentFactory> agents) {
  auto* s = &services;
  return {
      .main = main,
      // The services own the user defaults and outlive the root; the root only borrows them.
      .defaults = std::shared_ptr<platform::UserDefaults>(std::shared_ptr<void>(), &services.defaults()),
      .cloudSettings = services.cloudSettings(),
      .cloudClient = [s] { return s->cloudClient(); },
      .wallets = std::make_shared<WalletServiceSource>(
          main, [s]() -> wallet::WalletService& { return s->walletService(); }, services.priceFeed()),
      .marketHTTP = services.marketHTTP(),
      .hyperliquidAPI = services.tradeAPI().endpoints().info,
      .vault = [s]() -> wallet::KeyVault* {
        try {
          return &s->walletService().vault();
        } catch (const std::exception&) {
          return nullptr;  // an unreadable wallet list: no trader, and the next use tries again
        }
      },
      .walletTools =
          [s, &main] {
            return std::make_shared<wallet::WalletTools>(s->walletService(), main, s->intents());
          },
      // Removing a wallet disconnects every site connected to it.
      .disconnectSites =
          [s](const std::string& walletID) {
            if (const auto id = platform::Uuid::parse(walletID)) s->dappSites().disconnect(*id);
          },
      .agents = std::move(agents),
      .passwords = std::move(passwords),
      .memoryFile = services.folders().data / "brisel.md",
      .models = &services.modelStore(),
      .earn = services.earnAPI(),
      .tvl = services.exploreAPI(),
      .marketCache = services.marketDiskCache(),
      .network = &services.networkPath(),
      .history = std::make_shared<ChainHistory>(
          ChainHistory::Options{.rpc = services.rpcTransport(),
                                .cache = services.marketDiskCache(),
                                .endpoints = ChainHistory::Endpoints::fromSettings(services.defaults())}),
      .etherscanKey = EtherscanKey(
          std::shared_ptr<platform::UserDefaults>(std::shared_ptr<void>(), &services.defaults())),
      // The host of Jupiter's token API is a setting.
      .jupiter = std::make_shared<const wallet::JupiterTokenAPI>(
          services.marketHTTP(),
          services.defaults().string("brisel.jupiter.api").value_or(wallet::JupiterTokenAPI::defaultBase))};
}

std::unique_ptr<AgentFactory> serviceAgents(services::Services& services, platform::MainExecutor& main) {
  return std::make_unique<ServiceAgents>(services, main);
}

}  // namespace brisel::app
