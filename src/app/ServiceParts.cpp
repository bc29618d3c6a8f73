#include "app/ServiceParts.h"

#include "app/activity/history/ChainHistorySource.h"
#include "app/activity/history/EtherscanKey.h"
#include "app/assistant/ServiceAgents.h"
#include "app/earn/ServiceEarnWallet.h"
#include "app/funding/SolanaPush.h"
#include "app/connectors/BinanceReader.h"
#include "app/funding/FundRoutes.h"
#include "app/swap/ClientSwapRoutes.h"
#include "app/trade/PerpSheetTexts.h"
#include "app/wallets/WalletServiceSource.h"
#include "platform/EndpointSetting.h"
#include "platform/MainActor.h"
#include "platform/Uuid.h"
#include "services/Services.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/Chain.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/market/SolanaTokenReads.h"
#include "wallet/tools/WalletTools.h"

#include <future>
#include <mutex>

namespace brisel::app {

namespace {

// The add-funds deposit watch: a client of its own per endpoint for each watch, Base read through its
// pre-confirmation endpoint and Solana's changes pushed from a websocket endpoint, both settings.
DepositWatcher::Reads depositReads(const platform::UserDefaults& defaults) {
  return {
      .client =
          [](const std::string& url) {
            auto rpc = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>());
            return std::make_shared<const wallet::EVMClient>(url, rpc);
          },
      .basePreconf = platform::endpointSetting(defaults, "brisel.deposit.basePreconf",
                                               "https://mainnet-preconf.base.org"),
      .solanaSocket =
          defaults.string("brisel.deposit.solanaSocket").value_or("wss://api.mainnet-beta.solana.com"),
      .endpoint = [&defaults](const wallet::Chain& chain) { return chain.rpcEndpoint(defaults); },
  };
}

// The spot screens' swaps: the wallet service is opened on its executor at the first swap, and one
// swap executor over it carries every approved quote out from the worker that asks.
TradeBuy::Execute spotSwap(services::Services& services, std::string api) {
  struct Shared {
    std::mutex lock;
    std::unique_ptr<wallet::WalletSwaps> swaps;
  };
  auto shared = std::make_shared<Shared>();
  auto* s = &services;
  return [s, shared, api](const wallet::Jupiter::Quote& quote, const platform::Uuid& walletID,
                          const wallet::ReviewedSpend& spend, std::stop_token stop,
                          const wallet::SendRecorder::Alongside& record) {
    wallet::WalletSwaps* swaps = nullptr;
    {
      std::lock_guard guard(shared->lock);
      if (!shared->swaps) {
        auto opened = std::make_shared<std::promise<wallet::WalletService*>>();
        auto answer = opened->get_future();
        s->executor().post([s, opened = std::move(opened)] {
          try {
            opened->set_value(&s->walletService());
          } catch (...) {
            opened->set_exception(std::current_exception());
          }
        });
        shared->swaps = std::make_unique<wallet::WalletSwaps>(
            s->executor(), *platform::awaitMain(answer, stop),
            wallet::Jupiter::Client(api, std::make_shared<platform::HttpSession>()));
      }
      swaps = shared->swaps.get();
    }
    return swaps->executeJupiter(quote, walletID, spend, stop, record);
  };
}

}  // namespace

AppRoot::Parts serviceParts(platform::MainExecutor& main, services::Services& services,
                            std::shared_ptr<PasswordPrompt> passwords, std::unique_ptr<AgentFactory> agents) {
  auto* s = &services;
  const auto historyHosts = wallet::ChainHistory::Endpoints::fromSettings(services.defaults());
  // Jupiter's API carries the spot screens' token list, prices, quotes and swaps; Relay's the swap
  // sheet's and the add-funds sheet's cross-network quotes.
  const std::string jupiterAPI =
      platform::endpointSetting(services.defaults(), "brisel.jupiter.api", wallet::Jupiter::defaultAPI);
  const std::string relayAPI =
      platform::endpointSetting(services.defaults(), "brisel.market.relay", wallet::Relay::defaultAPI);
  return {
      .main = main,
      // The services own the user defaults and outlive the root; the root only borrows them.
      .defaults = std::shared_ptr<platform::UserDefaults>(std::shared_ptr<void>(), &services.defaults()),
      .cloudSettings = services.cloudSettings(),
      .cloudClient = [s] { return s->cloudClient(); },
      .wallets = std::make_shared<WalletServiceSource>(
          main, [s]() -> wallet::WalletService& { return s->walletService(); }, services.priceFeed()),
      .watchSettled =
          [s](wallet::PendingSends::Settled settled) { s->setPendingSettled(std::move(settled)); },
      .marketHTTP = services.marketHTTP(),
      .hyperliquidAPI = services.tradeAPI().endpoints().info,
      .tradeAPI = &services.tradeAPI(),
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
      // The user's exchange account, on the same API origin as the assistant's exchange reads.
      .exchange = std::make_shared<BinanceReader>(
          core::Binance::Options{.host = services.toolMarkets()->binanceHost()}),
      .earn = services.earnAPI(),
      .tvl = services.exploreAPI(),
      .marketCache = services.marketDiskCache(),
      .network = &services.networkPath(),
      .history = std::make_shared<ChainHistorySource>(std::make_shared<const wallet::ChainHistory>(
          wallet::ChainHistory::Options{.rpc = services.rpcTransport(),
                                        .cache = services.marketDiskCache(),
                                        .endpoints = historyHosts})),
      .etherscanKey = EtherscanKey(
          std::shared_ptr<platform::UserDefaults>(std::shared_ptr<void>(), &services.defaults())),
      .blockscoutHost = historyHosts.blockscout,
      .earnWallet = std::make_shared<ServiceEarnWallet>(
          main, [s]() -> wallet::WalletService& { return s->walletService(); }),
      .builderDexName = services.builderDexName(),
      // The explorer links' host is a setting; the links are built only on an https origin.
      .hyperliquidExplorer = services.defaults()
                                 .string("brisel.hyperliquid.explorer")
                                 .value_or(std::string(PerpSheetTexts::explorerBase)),
      // A fresh Drovo client for each request, with the partner token in force then.
      .swapRoutes = std::make_shared<ClientSwapRoutes>(ClientSwapRoutes::Parts{
          .drovo = [s] { return s->intents().withJWT(wallet::Drovo::configuredJWT(s->defaults())); },
          .relay = wallet::Relay::Client(relayAPI, std::make_shared<platform::HttpSession>()),
          .service = [s]() -> wallet::WalletService& { return s->walletService(); },
          .main = &s->executor(),
          .jupiter = jupiterAPI}),
      // The host of Jupiter's token API is a setting.
      .jupiter = std::make_shared<const wallet::JupiterTokenAPI>(services.marketHTTP(), jupiterAPI),
      // The spot screens read Solana mainnet and Jupiter's price API on the same host setting.
      .solanaReads = std::make_shared<const wallet::SolanaTokenReads>(wallet::SolanaTokenReads::Options{
          .rpc = wallet::Chain::solana().rpcEndpoint(services.defaults()),
          .transport = services.rpcTransport(),
          .http = services.marketHTTP(),
          .priceBase = jupiterAPI}),
      .spotQuote = [client = std::make_shared<const wallet::Jupiter::Client>(
                        jupiterAPI, std::make_shared<platform::HttpSession>())](
                       const wallet::Jupiter::Token& from, const wallet::Jupiter::Token& to,
                       std::uint64_t amount, int slippageBps,
                       std::stop_token stop) { return client->quote(from, to, amount, slippageBps, stop); },
      .spotSwap = spotSwap(services, jupiterAPI),
      // A sent spot swap is looked up in the chain's history too: it may be minutes old.
      .spotLanded = [client = std::make_shared<const wallet::SolanaClient>(wallet::Chain::solana().rpcEndpoint(services.defaults()),
                                                                           services.rpcTransport())](
                        const std::string& signature, std::stop_token stop) -> std::optional<bool> {
        const auto status = client->signatureStatus(signature, stop, true);
        if (!status) return std::nullopt;
        return status->success;
      },
      .depositReads = depositReads(services.defaults()),
      .solanaPush =
          [](std::vector<wallet::SolanaPublicKey> accounts, std::string url, std::function<void()> changed) {
            // Released later, never from inside the push's own signal that may have led here.
            std::shared_ptr<SolanaPush> push(new SolanaPush(std::move(accounts), url, std::move(changed)),
                                             [](SolanaPush* p) {
                                               p->stop();
                                               p->deleteLater();
                                             });
            return std::function<void()>([push] { push->stop(); });
          },
      .dappService = [s]() -> wallet::WalletService* {
        try {
          return &s->walletService();
        } catch (const std::exception&) {
          return nullptr;  // an unreadable wallet list: no page opens, and the next open tries again
        }
      },
      .dappSites = &services.dappSites(),
      // The hosts of the two directory dapps that moved are settings.
      .movedHosts =
          {.kamino =
               services.defaults().string("brisel.browser.kaminoHost").value_or(browser::MovedHosts{}.kamino),
           .plasma = services.defaults()
                         .string("brisel.browser.plasmaHost")
                         .value_or(browser::MovedHosts{}.plasma)},
      .fundRoutes = std::make_shared<ClientFundRoutes>(
          wallet::Relay::Client(relayAPI, std::make_shared<platform::HttpSession>()),
          std::make_shared<const wallet::EVMClient>(wallet::Chain::arbitrum().rpcEndpoint(services.defaults()),
                                                    services.rpcTransport()),
          ClientFundRoutes::Moves{.service = [s]() -> wallet::WalletService& { return s->walletService(); },
                                  .main = &s->executor(),
                                  .defaults = std::shared_ptr<platform::UserDefaults>(
                                      std::shared_ptr<void>(), &services.defaults()),
                                  .jupiter = jupiterAPI})};
}

std::unique_ptr<AgentFactory> serviceAgents(services::Services& services, platform::MainExecutor& main) {
  return std::make_unique<ServiceAgents>(services, main);
}

}  // namespace brisel::app
