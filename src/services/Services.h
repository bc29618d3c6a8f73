#pragma once

#include "cloud/client/CloudSettings.h"
#include "model/download/BackgroundDownloads.h"
#include "model/download/NetworkPath.h"
#include "model/download/PieceAssembler.h"
#include "model/runtime/ModelContainer.h"
#include "model/runtime/ThreadPool.h"
#include "model/store/ModelStore.h"
#include "platform/Http.h"
#include "platform/MainExecutor.h"
#include "platform/NetworkMonitor.h"
#include "platform/TaskGroup.h"
#include "platform/DeviceAuth.h"
#include "platform/UserDefaults.h"
#include "services/DataFolderLock.h"
#include "wallet/dapps/DappPermissions.h"
#include "wallet/market/EarnAPI.h"
#include "wallet/market/ExploreAPI.h"
#include "wallet/market/MarketDiskCache.h"
#include "wallet/market/MarketHTTP.h"
#include "wallet/market/TradeAPI.h"
#include "wallet/intents/Drovo.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/WalletService.h"
#include "wallet/tools/ToolMarkets.h"

#include <filesystem>
#include <memory>

namespace brisel::services {

// The program's services: the one owner of its settings, pools, stores and clients. The executable
// (and each test that needs them) builds one, and every other object is handed what it uses from
// here; nothing of this is reachable any other way.
//
// The members are built in the order below, each from those before it, and destroyed in reverse:
// the task group's streams and the model store's downloads stop and are joined first, the transfer
// session, network path and thread pool after them, and the data folder is released last.
class Services {
 public:
  // Where the program keeps its files.
  struct Folders {
    std::filesystem::path data;    // Application Support: the lock, models, wallets
    std::filesystem::path config;  // defaults.json
    std::filesystem::path cache;

    // $XDG_DATA_HOME/Brisel, $XDG_CONFIG_HOME/Brisel and $XDG_CACHE_HOME/Brisel.
    static Folders fromEnvironment();
  };

  // The hosts below are the defaults of settings of the same service, which win when they hold an
  // http(s) address: "brisel.market.prices", "brisel.market.hyperliquid", "brisel.market.predictions",
  // "brisel.market.yields", "brisel.market.yieldIcons", "brisel.market.tvl", "brisel.market.binance",
  // "brisel.market.binanceData"; VESK Intents' quote service is "brisel.market.intents" and each
  // network's JSON-RPC endpoint is "brisel.rpc.<chain id>". The exchange's REST host, which is sent
  // the user's keys, takes an https origin only. A value of another form is refused, and the service
  // it names is then not used at all (platform/EndpointSetting.h).
  struct Options {
    Folders folders = Folders::fromEnvironment();
    // Threads of the inference pool (ThreadPool::configuredThreadCount() for the program).
    int runtimeThreads = runtime::ThreadPool::configuredThreadCount();
    // The network state's source; the system's when none is given.
    std::unique_ptr<platform::NetworkMonitor> monitor;
    // Asks for the wallet password; without one, every request for it is refused, so nothing that
    // needs a key can go ahead.
    std::shared_ptr<platform::DeviceAuthenticator> authenticator;
    // The price service's base URL.
    std::string priceHost = wallet::PriceFeed::defaultHost;
    // The market reads' services: the Hyperliquid info endpoint, the prediction markets' API and the
    // builder dex read beside the main dex.
    wallet::TradeAPI::Endpoints market{};
    // The yields service's base URL (pools and pool charts) and the TVL service's (TVL figures and
    // the protocol list).
    std::string yieldsBase = std::string(wallet::EarnAPI::defaultBase);
    std::string yieldsIconBase = std::string(wallet::EarnAPI::defaultIconBase);
    std::string tvlBase = std::string(wallet::ExploreAPI::defaultBase);
    // How the trade pages name the builder dex's exchange.
    std::string builderDexName = "XYZ";
    // The assistant's spot-price fallback: Binance's REST host, then its market-data host.
    std::string binanceHost = wallet::ToolMarkets::Options{}.binance;
    std::string binanceDataHost = wallet::ToolMarkets::Options{}.binanceData;
  };

  // Takes the data folder first: throws DataFolderLock::Busy when another process (or another
  // Services object) has it, before anything is read or written. Then makes the settings and cache
  // folders where they are missing. Throws FolderFailure (DataFolderLock::Failure for the data
  // folder) when one of the three can't be made, read or written, and UserDefaults::Unreadable when
  // the settings file is there but can't be read. `executor` is the main executor, which must
  // outlive the services.
  Services(platform::MainExecutor& executor, Options options);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  const Folders& folders() const { return folders_; }
  platform::MainExecutor& executor() const { return executor_; }
  platform::UserDefaults& defaults() { return defaults_; }
  runtime::ThreadPool& threadPool() { return pool_; }
  runtime::ModelFactory& modelFactory() { return factory_; }
  model::NetworkPath& networkPath() { return network_; }
  model::BackgroundDownloads& downloads() { return downloads_; }
  model::PieceAssembler& pieceAssembler() { return assembler_; }
  model::ModelStore& modelStore() { return *store_; }
  cloud::CloudSettings& cloudSettings() { return cloud_; }
  // A cloud client on the endpoints of the settings as they are now.
  cloud::VeskAICloud cloudClient() const;
  const std::shared_ptr<wallet::HttpRpcTransport>& rpcTransport() const { return rpc_; }
  // The wallet: built on first use (this opens the key vault and reads its list), on the main
  // executor. Throws the vault's WalletError when the wallet list exists but cannot be read; the next
  // call tries again.
  wallet::WalletService& walletService();
  // The wallet service's pending-book poll runs from the service's first use; quitting stops it
  // (and joins its worker) once the waiting prompts were cancelled. Nothing when it never opened.
  void stopPendingPoll();
  // Who hears the outcomes of the wallet service's pending transactions (PendingSends::setSettled),
  // for a service opened later as for one already open. On the main executor.
  void setPendingSettled(wallet::PendingSends::Settled settled);
  const std::shared_ptr<wallet::PriceFeed>& priceFeed() const { return prices_; }
  // The sites connected to the wallet, read from the settings on first use (on the main executor).
  wallet::DappPermissions& dappSites();
  // The market stores' HTTP door (its cache of GET answers in the cache folder's "market-http"), the
  // market reads on it, and the stores' disk cache of their last data in the cache folder.
  const std::shared_ptr<const wallet::MarketHTTP>& marketHTTP() const { return marketHTTP_; }
  const wallet::TradeAPI& tradeAPI() const { return tradeAPI_; }
  const wallet::MarketDiskCache& marketDiskCache() const { return diskCache_; }
  // The yield pools and the Explore directory's TVL figures, on the same HTTP door.
  const std::shared_ptr<const wallet::EarnAPI>& earnAPI() const { return earnAPI_; }
  const std::shared_ptr<const wallet::ExploreAPI>& exploreAPI() const { return exploreAPI_; }
  const std::string& builderDexName() const { return builderDexName_; }
  // The assistant's live market reads (both agents share them and their 5-second cache).
  const std::shared_ptr<wallet::ToolMarkets>& toolMarkets() const { return toolMarkets_; }
  // The quote service of VESK Intents, with the partner key configured at start-up and the token
  // list cached under the cache folder.
  const wallet::Drovo& intents() const { return intents_; }
  // Threads of the program's own streams (agent replies the app consumes).
  platform::TaskGroup& tasks() { return tasks_; }

 private:
  platform::MainExecutor& executor_;
  Folders folders_;
  DataFolderLock lock_;  // first: held before anything else is touched, released last
  // The settings and cache folders, made (or found usable) right after the data folder is taken.
  struct PreparedFolders {
    explicit PreparedFolders(const Folders& folders);
  } prepared_;
  platform::UserDefaults defaults_;
  runtime::ThreadPool pool_;
  runtime::ModelFactory factory_;
  model::NetworkPath network_;
  platform::HttpSession lists_;  // model file lists and manifests
  model::BackgroundDownloads downloads_;
  model::PieceAssembler assembler_;
  std::unique_ptr<model::ModelStore> store_;
  cloud::CloudSettings cloud_;
  std::shared_ptr<wallet::HttpRpcTransport> rpc_;
  std::shared_ptr<platform::DeviceAuthenticator> authenticator_;
  std::shared_ptr<wallet::PriceFeed> prices_;
  std::shared_ptr<const wallet::MarketHTTP> marketHTTP_;
  wallet::TradeAPI tradeAPI_;
  wallet::MarketDiskCache diskCache_;
  std::shared_ptr<const wallet::EarnAPI> earnAPI_;
  std::shared_ptr<const wallet::ExploreAPI> exploreAPI_;
  std::string builderDexName_;
  std::shared_ptr<wallet::ToolMarkets> toolMarkets_;
  wallet::Drovo intents_;
  wallet::PendingSends::Settled pendingSettled_;
  std::unique_ptr<wallet::WalletService> wallet_;  // its workers end before the pools below it go
  std::unique_ptr<wallet::DappPermissions> dappSites_;
  platform::TaskGroup tasks_;  // last: its streams end before anything they use
};

}  // namespace brisel::services
