/*
 * Builds the program's long-lived objects in one constructor, makes two more on demand and takes
 * everything down in a fixed order. Construction claims the data folder, readies the other folders
 * and opens the settings, and only then wires up the pool, downloads, model store and market
 * clients, whose endpoints come from the settings with the caller's options as defaults. The
 * wallet and the connected sites wait for their first use and borrow that same settings object.
 * Their null checks take no lock, so the calls that build or change them belong on the main
 * executor.
 */
#include "services/Services.h"

#include "platform/EndpointSetting.h"
#include "platform/Paths.h"
#include "platform/SecretStore.h"
#include "services/ProgramFolder.h"
#include "wallet/intents/IntentsTokenCache.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/SendLog.h"
#include "wallet/service/SpendLimit.h"

namespace brisel::services {

Services::Folders Services::Folders::fromEnvironment() {
  // Filled by position, so the order must match the struct's: data, config, cache. Swapping two
  // would still compile and put files in the wrong folder.
  return {platform::paths::applicationSupport(), platform::paths::configuration(), platform::paths::caches()};
}

namespace {

// Never returns null: a given monitor is moved through, and an empty pointer becomes the system's.
std::unique_ptr<platform::NetworkMonitor> monitorOrSystem(std::unique_ptr<platform::NetworkMonitor> monitor) {
  return monitor ? std::move(monitor) : std::make_unique<platform::SystemNetworkMonitor>();
}

// Stands in while the app has no way to ask for the wallet password: it refuses, and a refusal is
// never taken as permission.
class NoPasswordPrompt final : public platform::DeviceAuthenticator {
 public:
  Answer requestPassword(std::string_view) override { return refuse(); }
  Answer choosePassword(std::string_view) override { return refuse(); }

 private:
  // Both requests end here at once, with a failed status and a sentence to show, so a caller gets
  // an answer rather than a wait.
  static Answer refuse() {
    Answer answer;
    answer.status = Status::failed;
    answer.message = "Brisel can't ask for your wallet password here.";
    return answer;
  }
};

// The market reads' services: each base is a setting, the caller's the default.
wallet::TradeAPI::Endpoints marketEndpoints(wallet::TradeAPI::Endpoints endpoints,
                                            const platform::UserDefaults& defaults) {
  // Only these two fields can be overridden; the rest of `endpoints` passes through as given. The
  // settings are read once, during construction, so a later change waits for the next Services
  // object.
  endpoints.info = platform::endpointSetting(defaults, "brisel.market.hyperliquid", endpoints.info);
  endpoints.markets = platform::endpointSetting(defaults, "brisel.market.predictions", endpoints.markets);
  return endpoints;
}

}  // namespace

// Initializers run in the order the header declares the members, whatever the order here. `lists_`
// and `assembler_` are default-built and not listed, yet must be declared before `store_`, which
// is handed both. `toolMarkets_` takes its info address from `tradeAPI_`, so a setting that
// overrides it reaches both. If a step throws, the members already built are destroyed, which
// releases the data folder again.
Services::Services(platform::MainExecutor& executor, Options options)
    : executor_(executor),
      folders_(std::move(options.folders)),
      lock_(folders_.data),
      prepared_(folders_),
      defaults_(folders_.config / "defaults.json"),
      pool_(options.runtimeThreads),
      factory_(pool_),
      network_(monitorOrSystem(std::move(options.monitor))),
      downloads_(model::BackgroundDownloads::Options{
          .root = folders_.data / "Models",
          .maxConnectionsPerHost = model::BackgroundDownloads::concurrency()}),
      store_(std::make_unique<model::ModelStore>(
          executor, model::ModelStore::Dependencies{defaults_, network_, downloads_, assembler_, lists_},
          folders_.data / "Models")),
      cloud_(defaults_),
      rpc_(std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>())),
      authenticator_(options.authenticator ? std::move(options.authenticator)
                                           : std::make_shared<NoPasswordPrompt>()),
      prices_(std::make_shared<wallet::PriceFeed>(std::make_shared<platform::HttpSession>(),
                                                  platform::endpointSetting(defaults_, "brisel.market.prices", options.priceHost))),
      marketHTTP_(std::make_shared<const wallet::MarketHTTP>(
          wallet::MarketHTTP::Options{.cacheFolder = folders_.cache / "market-http"})),
      tradeAPI_(marketHTTP_, marketEndpoints(std::move(options.market), defaults_)),
      diskCache_(folders_.cache),
      earnAPI_(std::make_shared<const wallet::EarnAPI>(
          marketHTTP_, platform::endpointSetting(defaults_, "brisel.market.yields", options.yieldsBase),
          platform::endpointSetting(defaults_, "brisel.market.yieldIcons", options.yieldsIconBase))),
      exploreAPI_(std::make_shared<const wallet::ExploreAPI>(
          marketHTTP_, platform::endpointSetting(defaults_, "brisel.market.tvl", options.tvlBase))),
      builderDexName_(std::move(options.builderDexName)),
      toolMarkets_(std::make_shared<wallet::ToolMarkets>(
          wallet::ToolMarkets::Options{.info = tradeAPI_.endpoints().info,
                                       // Sent the user's keys: an https origin only.
                                       .binance = platform::endpointSetting(defaults_, "brisel.market.binance",
                                                                            options.binanceHost,
                                                                            platform::EndpointForm::httpsOrigin),
                                       .binanceData = platform::endpointSetting(
                                           defaults_, "brisel.market.binanceData", options.binanceDataHost),
                                       .builderDexName = builderDexName_})),
      intents_(
          platform::endpointSetting(defaults_, "brisel.market.intents", wallet::Drovo::defaultBase),
          wallet::Drovo::configuredJWT(defaults_),
          wallet::Drovo::urlSession(std::make_shared<platform::HttpSession>()),
          std::make_shared<wallet::IntentsTokenCache>(folders_.cache / wallet::IntentsTokenCache::fileName)) {}

// The caches folder is there before the caches, as a system would give it to the program: they write
// into it and never make it themselves.
Services::PreparedFolders::PreparedFolders(const Folders& folders) {
  // Runs as a member's constructor to get its place between `lock_` and `defaults_`, which opens a
  // file in the settings folder. If the second call throws, a settings folder made by the first
  // one stays.
  prepareFolder(folders.config, "settings folder");
  prepareFolder(folders.cache, "cache folder");
}

Services::~Services() {
  // Streams first, then the store's downloads; the members' own order does the rest.
  tasks_.requestStop();
  // The stop above is only a request; after this wait no stream is left to use the wallet or the
  // store, so both can go.
  tasks_.wait();
  wallet_.reset();
  store_.reset();
}

wallet::WalletService& Services::walletService() {
  if (!wallet_) {
    // The services own the defaults and outlive everything handed them; the pointers only borrow.
    std::shared_ptr<platform::UserDefaults> defaults(std::shared_ptr<void>(), &defaults_);
    // `wallet_` is assigned only when the vault and the service are complete. An exception before
    // that leaves it null, which is what makes the next call start over.
    std::shared_ptr<wallet::KeyVault> vault = wallet::KeyVault::makeDefault(
        platform::SecretStore::appIdentifier(defaults_) + ".wallet", authenticator_);
    wallet_ = std::make_unique<wallet::WalletService>(
        executor_, std::move(vault), std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        rpc_);
    wallet_->setPriceFeed(prices_);
    // Set before the poll starts, so the first outcome already finds the handler.
    wallet_->pendingSends()->setSettled(pendingSettled_);
    // A transaction handed to the network settles by itself once its block comes.
    wallet_->startPendingPoll();
  }
  return *wallet_;
}

void Services::stopPendingPoll() {
  // Tests the pointer instead of calling walletService(), which would open the vault just to stop
  // it. The poll starts only where the wallet is built, so later walletService() calls don't
  // restart it.
  if (wallet_) wallet_->stopPendingPoll();
}

void Services::setPendingSettled(wallet::PendingSends::Settled settled) {
  // Kept here as well: set before the wallet exists, it waits in this member until walletService()
  // passes it on.
  pendingSettled_ = std::move(settled);
  if (wallet_) wallet_->pendingSends()->setSettled(pendingSettled_);
}

wallet::DappPermissions& Services::dappSites() {
  if (!dappSites_) {
    // An empty owner with a real address: copies of this pointer never delete `defaults_`, and
    // don't keep it alive either.
    std::shared_ptr<platform::UserDefaults> defaults(std::shared_ptr<void>(), &defaults_);
    dappSites_ = std::make_unique<wallet::DappPermissions>(std::move(defaults), executor_);
  }
  return *dappSites_;
}

cloud::VeskAICloud Services::cloudClient() const {
  cloud::VeskAICloud::Options options;
  options.endpoints = cloud_.endpoints();
  return cloud::VeskAICloud(std::move(options));
}

}  // namespace brisel::services
