#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of it
#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityLedger.h"
#include "app/appmodel/AppLinks.h"
#include "app/appmodel/AppModel.h"
#include "app/assistant/AgentFactory.h"
#include "app/assistant/AutomationRuntime.h"
#include "app/host/ConsentPrompt.h"
#include "app/automations/AutomationsViewModel.h"
#include "app/browser/BrowserPageState.h"
#include "app/browser/DappBrowser.h"
#include "app/explore/ExploreState.h"
#include "app/stores/SavedSites.h"
#include "app/earn/EarnViewModel.h"
#include "app/funding/FundingViewModel.h"
#include "app/host/PasswordPrompt.h"
#include "app/host/QtWakeups.h"
#include "app/shell/SidebarWidth.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/CloudStatus.h"
#include "app/stores/HyperliquidStore.h"
#include "app/stores/ConnectorStore.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/ExploreStore.h"
#include "app/stores/HomeSettings.h"
#include "app/stores/MarketFeed.h"
#include "app/stores/MemoryStore.h"
#include "app/stores/YieldsFeed.h"
#include "app/trade/TradeViewModel.h"
#include "app/spot/JupiterTokens.h"
#include "app/spot/SolanaHoldings.h"
#include "app/spot/SolanaSwapState.h"
#include "app/spot/SpotHoldingsState.h"
#include "app/spot/SpotBook.h"
#include "app/spot/TradeBuy.h"
#include "app/stores/PaymentsStore.h"
#include "app/stores/NetworkWatch.h"
#include "app/cards/BatchStore.h"
#include "app/home/HomeMarketsState.h"
#include "app/home/HomeState.h"
#include "app/settings/ConnectedSitesModel.h"
#include "app/settings/SafetySettingsState.h"
#include "app/stores/FilesStore.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/SwapClients.h"
#include "app/wallets/OneWalletState.h"
#include "app/wallets/PartnerKeyCardState.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/service/PendingSends.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brisel::cloud {
class CloudSettings;
}
namespace brisel::model {
class ModelStore;
}

namespace brisel::app {

class AaveWithdrawal;

// The app's one composition object: it owns the app's state objects, builds them in the order of
// its members from the parts it is given, connects them, and is the one object the views reach
// (the engine's initial property "app", its members as constant properties). The executable builds
// one over the services; the gallery and the view tests build theirs over fixtures. Lives on the
// main thread.
class AppRoot : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The app root is made by the application.")
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts CONSTANT)
  Q_PROPERTY(brisel::app::MemoryStore* memory READ memory CONSTANT)
  Q_PROPERTY(brisel::app::CloudStatus* cloud READ cloud CONSTANT)
  Q_PROPERTY(brisel::app::HyperliquidStore* hyperliquid READ hyperliquid CONSTANT)
  Q_PROPERTY(brisel::app::ConnectorStore* connectors READ connectors CONSTANT)
  Q_PROPERTY(brisel::app::YieldsFeed* yields READ yields CONSTANT)
  Q_PROPERTY(brisel::app::ExploreStore* explore READ explore CONSTANT)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets CONSTANT)
  Q_PROPERTY(brisel::app::PaymentsStore* payments READ payments CONSTANT)
  Q_PROPERTY(brisel::app::CalendarStore* calendar READ calendar CONSTANT)
  Q_PROPERTY(brisel::app::FilesStore* library READ library CONSTANT)
  Q_PROPERTY(brisel::app::BatchStore* batches READ batches CONSTANT)
  Q_PROPERTY(brisel::app::AppModel* model READ model CONSTANT)
  Q_PROPERTY(brisel::app::PasswordPrompt* passwords READ passwords CONSTANT)
  Q_PROPERTY(brisel::app::ConsentPrompt* consent READ consent CONSTANT)
  Q_PROPERTY(brisel::app::SidebarWidth* sidebarWidth READ sidebarWidth CONSTANT)
  Q_PROPERTY(brisel::app::NetworkWatch* network READ network CONSTANT)
  Q_PROPERTY(brisel::app::HomeSettings* homeSettings READ homeSettings CONSTANT)
  Q_PROPERTY(brisel::app::MarketFeed* market READ market CONSTANT)
  Q_PROPERTY(brisel::app::AutomationsViewModel* automationsPage READ automationsPage CONSTANT)
  Q_PROPERTY(brisel::app::ActivityFeed* activity READ activity CONSTANT)
  Q_PROPERTY(brisel::app::EarnViewModel* earn READ earn CONSTANT)
  Q_PROPERTY(brisel::app::TradeViewModel* tradePage READ tradePage CONSTANT)
  Q_PROPERTY(brisel::app::SwapClients* swaps READ swaps CONSTANT)
  Q_PROPERTY(brisel::app::IntentsActivity* intents READ intents CONSTANT)
  Q_PROPERTY(brisel::app::JupiterTokens* jupiterTokens READ jupiterTokens CONSTANT)
  Q_PROPERTY(brisel::app::FundingViewModel* funding READ funding CONSTANT)
  Q_PROPERTY(brisel::app::SolanaHoldings* spotHoldings READ spotHoldings CONSTANT)
  Q_PROPERTY(brisel::app::DappBrowser* browser READ browser CONSTANT)
  Q_PROPERTY(brisel::app::ConnectedSitesModel* connectedSites READ connectedSites CONSTANT)
  Q_PROPERTY(brisel::app::SavedSites* savedSites READ savedSites CONSTANT)

 public:
  // What the root is built on; everything borrowed must outlive it.
  struct Parts {
    platform::MainExecutor& main;
    std::shared_ptr<platform::UserDefaults> defaults;
    cloud::CloudSettings& cloudSettings;
    // A cloud client on the endpoints as the settings give them now.
    std::function<cloud::VeskAICloud()> cloudClient;
    std::shared_ptr<WalletsViewModel::Source> wallets;
    // Hands over who hears the outcomes of the wallet service's pending transactions (its pending
    // book's PendingSends::Settled); none: nobody, and rows put on record before their broadcast
    // settle only through the flows that sent them.
    std::function<void(wallet::PendingSends::Settled)> watchSettled = {};
    // The Hyperliquid account reads: the market door and the API's base (empty: no endpoint, so
    // every read fails at once and nothing leaves the computer, as in pictures and view tests).
    std::shared_ptr<const wallet::MarketHTTP> marketHTTP = {};
    std::string hyperliquidAPI = {};
    // The market reads of the market feed and the home markets card (borrowed); none: the root's
    // own over the market door and the Hyperliquid API above.
    const wallet::TradeAPI* tradeAPI = nullptr;
    // The key vault that Hyperliquid orders are signed with, when there is one.
    std::function<wallet::KeyVault*()> vault = {};
    // Makes the assistant's wallet tools over the wallet service, when there is one.
    std::function<std::shared_ptr<wallet::WalletTools>()> walletTools = {};
    // Disconnects every site connected to a deleted wallet (its id text).
    std::function<void(const std::string&)> disconnectSites = {};
    std::unique_ptr<AgentFactory> agents;
    // The wallet-password dialog's state; a prompt of the root's own when none.
    std::shared_ptr<PasswordPrompt> passwords = {};
    // The desktop calendar; none leaves calendar access unknown.
    std::shared_ptr<platform::DeviceCalendar> deviceCalendar = {};
    // The access question's dialog state; a prompt of the root's own when none.
    std::shared_ptr<ConsentPrompt> consent = {};
    // The memory notes' file; none keeps them in memory only.
    std::optional<std::filesystem::path> memoryFile = {};
    model::ModelStore* models = nullptr;                   // the on-device model store, if any
    std::optional<std::filesystem::path> dataFolder = {};  // Application Support/Brisel when none
    bool persist = true;                 // reads and writes the user's data and starts background work
    bool automations = true;             // the scheduler and its desktop notifications
    ToastCenter::After toastTimer = {};  // the toasts' timer; Qt's when empty
    std::vector<model::ModelSpec> modelCatalog = {};  // the models the sheet offers; the catalog's when empty
    // Without automations: a scheduler of the caller's (a fixture's), which then tells the
    // automations page of its runs through automationsPage()->refreshRunning().
    AutomationScheduling* scheduler = nullptr;
    // The connectors' secrets: the keyring's connectors service when none (secrets in memory only
    // for a root that does not persist).
    std::shared_ptr<ConnectorSecrets> connectorSecrets = {};
    // The exchange's signed account read; none leaves connecting an exchange unavailable.
    std::shared_ptr<ExchangeAccountReader> exchange = {};
    // Carries the tool servers' requests; a session of the root's own when none.
    std::shared_ptr<platform::HttpSession> connectorsHttp = {};
    // The yields and TVL services and the stores' cache of their last data; without the services the
    // yields feed and the Explore store stay empty (their loads fail), without the cache they keep none.
    std::shared_ptr<const wallet::EarnAPI> earn = {};
    std::shared_ptr<const wallet::ExploreAPI> tvl = {};
    std::optional<wallet::MarketDiskCache> marketCache = {};
    // The services' network path, which the offline-keys badge follows; none: online for good.
    model::NetworkPath* network = nullptr;
    // The activity feed's chain histories (none reads none), the live states of tracked swaps and the
    // Etherscan-style key (none: no key).
    std::shared_ptr<HistorySource> history = {};
    ActivityFeed::LiveStatus swapStates = {};
    std::function<std::optional<std::string>()> etherscanKey = {};
    // Ethereum's Blockscout instance, read without an Etherscan-style key.
    std::string blockscoutHost = "eth.blockscout.com";
    // The Earn deposit's wallet (none: nothing is looked up on chain or deposited) and where a
    // project's site opens (none: in the in-app browser).
    std::shared_ptr<EarnWallet> earnWallet = {};
    EarnViewModel::OpenSite openSite = {};
    // How the trade pages name the builder dex's exchange.
    std::string builderDexName = "XYZ";
    // The Hyperliquid web app whose explorer pages the positions views link to (https only).
    std::string hyperliquidExplorer = std::string(PerpSheetTexts::explorerBase);
    // The swap sheet's quote services and wallet service; none answers nothing.
    std::shared_ptr<SwapRoutes> swapRoutes = {};
    // Jupiter's token API, for the verified token list; none: the list never loads.
    std::shared_ptr<const wallet::JupiterTokenAPI> jupiter = {};
    // The Solana token reads of the spot screens and the Jupiter quotes of their buy panel; none: the
    // holdings never load, and no quote comes.
    std::shared_ptr<const wallet::SolanaTokenReads> solanaReads = {};
    SolanaSwapState::Quoter spotQuote = {};
    // Carries an approved spot swap out from the wallet, and looks up what became of a sent one;
    // none: no spot trade is carried out, and a pending one is never looked up.
    TradeBuy::Execute spotSwap = {};
    SolanaHoldings::Landed spotLanded = {};
    // The Solana explorer whose token pages the holding sheet links to.
    std::string spotExplorer = std::string(SpotHoldingsText::explorerBase);
    // The calendar of the payments and the calendar (zone and clock); the device's when none.
    std::optional<CalendarData> calendarData = {};
    // Opens a library file's copy in the desktop's default application; none: nowhere.
    std::function<void(const std::filesystem::path&)> openFile = {};
    // The add-funds deposit watch's balance reads and its Solana account push; none reads nothing.
    DepositWatcher::Reads depositReads = {};
    DepositWatcher::Push solanaPush = {};
    // The in-app browser's wallet service and connected sites; without either no page opens.
    std::function<wallet::WalletService*()> dappService = {};
    wallet::DappPermissions* dappSites = nullptr;
    // The hosts of the two directory dapps that moved.
    browser::MovedHosts movedHosts = {};
    // The add-funds amount stage's Relay quotes and Arbitrum gas reads; none answers nothing.
    std::shared_ptr<FundRoutes> fundRoutes = {};
  };

  explicit AppRoot(Parts parts, QObject* parent = nullptr);
  ~AppRoot() override;
  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  ToastCenter* toasts() { return &toasts_; }
  AppLinks& links() { return links_; }
  MemoryStore* memory() { return &memory_; }
  CloudStatus* cloud() { return &cloud_; }
  HyperliquidStore* hyperliquid() { return &hyperliquid_; }
  ConnectorStore* connectors() { return &connectors_; }
  const LocalJSON& files() const { return files_; }
  YieldsFeed* yields() { return &yields_; }
  ExploreStore* explore() { return &explore_; }
  WalletsViewModel* wallets() { return &wallets_; }
  BatchStore* batches() { return &batches_; }
  PaymentsStore* payments() { return &payments_; }
  CalendarStore* calendar() { return &calendar_; }
  FilesStore* library() { return &library_; }
  AgentFactory& agents() { return *agents_; }
  // None when built without automations.
  AutomationRuntime* automations() { return automations_ ? &*automations_ : nullptr; }
  AppModel* model() { return model_.get(); }
  PasswordPrompt* passwords() { return passwords_.get(); }
  ConsentPrompt* consent() { return consent_.get(); }
  SidebarWidth* sidebarWidth() { return &sidebarWidth_; }
  NetworkWatch* network() { return &network_; }
  HomeSettings* homeSettings() { return &homeSettings_; }
  MarketFeed* market() { return &market_; }
  // A new state of the home markets card, a child of `owner` (the card), so it ends with it.
  Q_INVOKABLE brisel::app::HomeMarketsState* homeMarkets(QObject* owner);
  // A new state of the home page, a child of `owner` (the page).
  Q_INVOKABLE brisel::app::HomeState* homePage(QObject* owner);
  // A new state of the settings' safety pane, a child of `owner` (the pane).
  Q_INVOKABLE brisel::app::SafetySettingsState* safetySettings(QObject* owner);
  // A new state of a wallet's own page (its tab hand-off runs on the app's wakeups), and of its
  // partner-key card (over the connectors' secrets), each a child of `owner`.
  Q_INVOKABLE brisel::app::OneWalletState* oneWallet(QObject* owner);
  Q_INVOKABLE brisel::app::PartnerKeyCardState* partnerKey(QObject* owner);
  AutomationsViewModel* automationsPage() { return automationsPage_.get(); }
  EarnViewModel* earn() { return earn_.get(); }
  ActivityLedger& activityLedger() { return activityLedger_; }
  ActivityFeed* activity() { return &activity_; }
  TradeViewModel* tradePage() { return tradePage_.get(); }
  SwapClients* swaps() { return &swaps_; }
  IntentsActivity* intents() { return &intents_; }
  JupiterTokens* jupiterTokens() { return &jupiterTokens_; }
  FundingViewModel* funding() { return funding_.get(); }
  SpotBook& spotBook() { return spotBook_; }
  SolanaHoldings* spotHoldings() { return &spotHoldings_; }
  TradeBuy& spotTrades() { return *spotTrades_; }
  // A new state of the spot (or memes) screen, a child of `owner` (the screen).
  Q_INVOKABLE brisel::app::SolanaSwapState* spotScreen(QObject* owner, bool memes);
  // A new state of the Solana tokens section (and of its holding sheet), a child of `owner`.
  Q_INVOKABLE brisel::app::SpotHoldingsState* spotHoldingsSection(QObject* owner);
  DappBrowser* browser() { return browser_.get(); }
  ConnectedSitesModel* connectedSites() { return connectedSites_.get(); }
  SavedSites* savedSites() { return savedSites_.get(); }
  // A new state of the Explore page and of the browser page, each a child of `owner` (the page).
  Q_INVOKABLE brisel::app::ExploreState* explorePage(QObject* owner);
  Q_INVOKABLE brisel::app::BrowserPageState* browserPage(QObject* owner);

  // How the window comes to the front (restored when minimised, shown, raised, activated): after a
  // click on a notification, and when the desktop or a second start asks for it, with the launcher's
  // startup id when it gave one.
  using BringForward = std::function<void(const std::string& startupId)>;
  void setBringForward(BringForward bringForward) { bringForward_ = std::move(bringForward); }
  void raiseWindow(const std::string& startupId = {});

  // Once the window shows: says what a damaged settings file cost (`settingsDamaged`), and opens the
  // automation a clicked reminder started the app on, as a tap on its notification would.
  void started(bool settingsDamaged, const std::optional<std::string>& openAutomation);
  // Brings the window forward on the automation of that name, as a tap on its notification does.
  void openAutomation(const std::string& name, const std::string& startupId = {});

 private Q_SLOTS:
  void applicationStateChanged(Qt::ApplicationState state);

 private:
  std::shared_ptr<PasswordPrompt> passwords_;
  std::shared_ptr<ConsentPrompt> consent_;
  ToastCenter toasts_;
  // The stores' files in the data folder (none for a root that does not persist).
  LocalJSON files_;
  AppLinks links_;
  MemoryStore memory_;
  CloudStatus cloud_;
  SidebarWidth sidebarWidth_;
  HomeSettings homeSettings_;  // the markets card and the style picker read one choice
  // The shared stores go here, before the view models that read them. The Hyperliquid store reads
  // the wallet list of the wallets view model, which counts the store's account in its totals.
  HyperliquidStore hyperliquid_;
  std::unique_ptr<const wallet::TradeAPI> ownTradeAPI_;  // when the parts give none
  const wallet::TradeAPI& tradeAPI_;
  platform::MainExecutor& main_;
  MarketFeed market_;  // the public market data the pages and the home card read
  // The wallet's daily limit, over the settings the wallet service keeps it in (none without them).
  std::shared_ptr<wallet::SpendLimit> spendLimit_;
  ConnectorStore connectors_;
  YieldsFeed yields_;
  // The add-funds sheet's any-chain hooks over the swap routes and the swap tracker.
  FundingViewModel::AnyChain anyChainHooks();
  // Where Earn opens a project's site: `given`, else the in-app browser.
  EarnViewModel::OpenSite earnSites(EarnViewModel::OpenSite given);

  ExploreStore explore_;
  WalletsViewModel wallets_;
  PaymentsStore payments_;  // labels its payees' addresses in the wallets' address book
  CalendarStore calendar_;  // shows the payments among its items
  FilesStore library_;      // the user's own files, for the Files page and the projects
  NetworkWatch network_;
  BatchStore batches_;  // runs through the wallets view model's source

  // The app's own money actions, each record merging the feed again; the feed reads the wallets'
  // list, send log and tracked swaps.
  ActivityLedger activityLedger_;
  ActivityFeed activity_;
  JupiterTokens jupiterTokens_;  // the spot screen's tradable Solana tokens
  // The Aave withdrawal review of the assistant and of the Earn page's deposits; it sends through
  // the Earn page's wallet, looked up when it is used.
  std::shared_ptr<const AaveWithdrawal> withdrawal_;
  std::unique_ptr<AgentFactory> agents_;
  QtWakeups wakeups_;
  SwapClients swaps_;                                          // the swap sheets' pauses run on the wakeups
  IntentsActivity intents_;  // follows the swaps whose deposit went out, over the swap routes
  std::shared_ptr<const wallet::JupiterTokenAPI> jupiterAPI_;  // the spot screens' searches
  SolanaSwapState::Quoter spotQuote_;
  SpotBook spotBook_;            // the spot trades made in the app
  SolanaHoldings spotHoldings_;  // the first wallet's Solana tokens, after the book and the wakeups
  std::string spotExplorer_;
  std::optional<AutomationRuntime> automations_;
  std::unique_ptr<AppModel> model_;
  // The page families' view models go here.
  std::unique_ptr<AutomationsViewModel> automationsPage_;
  std::unique_ptr<EarnViewModel> earn_;
  std::unique_ptr<TradeViewModel> tradePage_;
  std::unique_ptr<FundingViewModel> funding_;
  std::unique_ptr<DappBrowser> browser_;  // its approvals go to the model
  std::unique_ptr<TradeBuy> spotTrades_;  // the spot screens' buys and sells; reviews go to the model
  std::unique_ptr<ConnectedSitesModel> connectedSites_;
  std::unique_ptr<SavedSites> savedSites_;  // names its sites' logos by the browser's directory
  std::shared_ptr<platform::UserDefaults> defaults_;
  bool active_ = false;  // whether the application is in front
  BringForward bringForward_;
};

}  // namespace brisel::app
