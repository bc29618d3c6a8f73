#include "app/AppRoot.h"

#include "app/assistant/ToolAccountRead.h"
#include "app/assistant/ToolDesks.h"
#include "app/cards/BatchRuns.h"
#include "app/earn/EarnRules.h"
#include "app/earn/ServiceEarnWallet.h"
#include "app/wallets/AaveWithdrawal.h"
#include "app/swap/IntentsTimeline.h"
#include "platform/Paths.h"
#include "wallet/WalletError.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTimer>

namespace brisel::app {

namespace {

// The batch store keeps its list as one text value in the user defaults; none keeps nothing.
BatchStore::Storage batchStorage(std::shared_ptr<platform::UserDefaults> defaults) {
  if (!defaults) return {};
  return {.read = [defaults] { return defaults->string(BatchStore::key); },
          .write = [defaults](const std::string& text) { defaults->set(BatchStore::key, text); }};
}

// The market reads over the market door and the Hyperliquid API given (none: a door of its own).
std::unique_ptr<const wallet::TradeAPI> ownTradeAPI(std::shared_ptr<const wallet::MarketHTTP> http,
                                                    const std::string& api) {
  if (!http) http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{});
  return std::make_unique<const wallet::TradeAPI>(std::move(http), wallet::TradeAPI::Endpoints{.info = api});
}

}  // namespace

AppRoot::AppRoot(Parts parts, QObject* parent)
    : QObject(parent),
      passwords_(parts.passwords ? std::move(parts.passwords) : std::make_shared<PasswordPrompt>()),
      consent_(parts.consent ? std::move(parts.consent) : std::make_shared<ConsentPrompt>()),
      toasts_(std::move(parts.toastTimer)),
      files_(parts.persist
                 ? std::optional(parts.dataFolder ? *parts.dataFolder : platform::paths::applicationSupport())
                 : std::nullopt,
             toasts_, parts.main),
      memory_(std::move(parts.memoryFile), toasts_),
      cloud_({parts.main, parts.cloudSettings, toasts_, std::move(parts.cloudClient)}),
      sidebarWidth_(parts.persist ? parts.defaults : nullptr, &toasts_),
      homeSettings_(parts.persist ? parts.defaults : nullptr, &toasts_),
      hyperliquid_({.main = parts.main,
                    .http = parts.marketHTTP
                                ? parts.marketHTTP
                                : std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                    .api = parts.hyperliquidAPI,
                    .wallets = [this] { return wallets_.wallets(); },
                    .vault = std::move(parts.vault)}),
      ownTradeAPI_(parts.tradeAPI ? nullptr : ownTradeAPI(parts.marketHTTP, parts.hyperliquidAPI)),
      tradeAPI_(parts.tradeAPI ? *parts.tradeAPI : *ownTradeAPI_),
      main_(parts.main),
      // The feed's age checks wake on the root's timers, made further down; it asks them only from
      // a refresh's answer on the main loop, once the root is whole.
      market_({parts.main, tradeAPI_, platform::Date::now, &wakeups_}),
      spendLimit_(parts.defaults ? std::make_shared<wallet::SpendLimit>(parts.defaults) : nullptr),
      connectors_({.main = parts.main,
                   .files = files_,
                   .secrets = parts.connectorSecrets ? std::move(parts.connectorSecrets)
                              : parts.persist        ? std::shared_ptr<ConnectorSecrets>(
                                                    std::make_shared<KeyringSecrets>(parts.defaults))
                                              : std::make_shared<MemorySecrets>(),
                   .exchange = std::move(parts.exchange),
                   .http = std::move(parts.connectorsHttp)}),
      yields_({parts.main, std::move(parts.earn), parts.marketCache}),
      explore_({parts.main, std::move(parts.tvl), parts.marketCache}),
      wallets_({.source = std::move(parts.wallets),
                .hyperliquid = &hyperliquid_,
                .defaults = parts.defaults,
                .tools = std::move(parts.walletTools),
                .disconnectSites = parts.disconnectSites
                                       ? std::move(parts.disconnectSites)
                                       : std::function<void(const std::string&)>([](const std::string&) {}),
                .toasts = &toasts_}),
      payments_(files_, parts.calendarData ? *parts.calendarData : CalendarData::current(), &wallets_),
      calendar_({.files = files_,
                 .calendar = parts.calendarData ? *parts.calendarData : CalendarData::current(),
                 .payments = &payments_,
                 .device = std::move(parts.deviceCalendar),
                 .prompt = consent_.get(),
                 .defaults = parts.persist ? parts.defaults : nullptr,
                 .toasts = &toasts_}),
      library_({.json = files_,
                .toasts = toasts_,
                .main = parts.main,
                .openFile = std::move(parts.openFile),
                // A root that keeps nothing keeps its copies in its own folder too.
                .scratchFolder = parts.persist ? std::nullopt : parts.dataFolder}),
      network_(parts.main, parts.network),
      batches_(batchStorage(parts.persist ? parts.defaults : nullptr), toasts_, batchRunner(wallets_),
               batchAfter(wallets_)),
      activityLedger_(files_, parts.defaults),
      activity_({.main = parts.main,
                 .ledger = activityLedger_,
                 .wallets =
                     [this] {
                       std::vector<wallet::WalletRecord> records;
                       for (const auto& account : wallets_.wallets()) records.push_back(account.record);
                       return records;
                     },
                 .sendLog = [this] { return wallets_.source().sendLog(); },
                 .pendingHashes =
                     [this] {
                       std::vector<std::string> hashes;
                       for (const auto& entry : wallets_.source().pendingSends()) hashes.push_back(entry.hash);
                       return hashes;
                     },
                 .swaps = [this] { return wallets_.source().trackedSwaps(); },
                 .history = std::move(parts.history),
                 .liveStatus = parts.swapStates ? std::move(parts.swapStates)
                                                : ActivityFeed::LiveStatus([this](const std::string& address) {
                                                    return intents_.liveStatus(address);
                                                  }),
                 .etherscanKey = std::move(parts.etherscanKey),
                 .blockscoutHost = parts.blockscoutHost}),
      jupiterTokens_({.main = parts.main, .api = parts.jupiter, .cache = parts.marketCache}),
      withdrawal_(std::make_shared<const AaveWithdrawal>(
          wallets_, parts.main,
          [this](const platform::Uuid& walletID, const wallet::Chain& chain,
                 std::vector<wallet::ContractCall> calls, const platform::Uuid& review,
                 AaveWithdrawal::Sent done, wallet::HandedOver handed) {
            auto* wallet = earn_ ? earn_->wallet() : nullptr;
            if (!wallet) {
              return done(
                  {}, std::make_exception_ptr(wallet::WalletError::vault("The wallet couldn't be opened.")));
            }
            // A withdrawal pays the wallet itself: it counts nothing toward the daily limit.
            wallet->executeCalls(walletID, chain, std::move(calls), {review}, std::move(done),
                                 std::move(handed));
          },
          [this](const wallet::Chain& chain) -> std::optional<wallet::EVMAddress> {
            auto* wallet = earn_ ? earn_->wallet() : nullptr;
            return wallet ? wallet->aavePool(chain) : std::nullopt;
          })),
      agents_(std::move(parts.agents)),
      swaps_(std::move(parts.swapRoutes), wakeups_),
      intents_({.wakeups = wakeups_,
                .routes = swaps_.routes(),
                .defaults = parts.persist ? parts.defaults : nullptr,
                .wallets = &wallets_,
                .activity = &activityLedger_}),
      jupiterAPI_(parts.jupiter),
      spotQuote_(std::move(parts.spotQuote)),
      spotBook_(files_),
      spotHoldings_({.main = parts.main,
                     .wakeups = wakeups_,
                     .tokens = jupiterTokens_,
                     .book = spotBook_,
                     .wallets =
                         [this] {
                           std::vector<wallet::WalletRecord> records;
                           for (const auto& account : wallets_.wallets()) records.push_back(account.record);
                           return records;
                         },
                     .reads = std::move(parts.solanaReads),
                     .search = parts.jupiter,
                     .cache = parts.marketCache,
                     .landed = std::move(parts.spotLanded)}),
      spotExplorer_(std::move(parts.spotExplorer)) {
  connect(&wallets_, &WalletsViewModel::walletsChanged, &spotHoldings_, &SolanaHoldings::walletsChanged);
  connect(&wallets_, &WalletsViewModel::walletsChanged, &hyperliquid_, &HyperliquidStore::walletsChanged);
  activityLedger_.setRecorded([this] { activity_.rebuild(); }, &parts.main);
  // A transaction's row, put on record before its broadcast, reads its outcome once the pending book
  // has it: before the book lets the transaction go, so that no restart can lose it.
  if (parts.watchSettled) parts.watchSettled(activityLedger_.settledListener());
  // A send whose receipt came is off the pending book: its row reads as confirmed.
  connect(&wallets_, &WalletsViewModel::sendsSettled, &activity_, [this] { activity_.rebuild(); });
  swaps_.setToasts(&toasts_);
  // A deposit that went out opens its status sheet and is followed; the feed shows its live status.
  swaps_.setTracker([this](const std::string& address) { intents_.opened(address); });
  connect(&intents_, &IntentsActivity::statesChanged, &activity_, [this] { activity_.rebuild(); });
  // Automations: the scheduler's pauses run on Qt timers, and its notifications go to the desktop's
  // notification service. A due reminder makes the scheduler check at once; a click on a
  // notification opens its chat (or the automation) and brings the window to the front.
  if (parts.automations) {
    automations_.emplace(AutomationRuntime::Services{parts.main, wakeups_, toasts_,
                                                     [this] { return active_; }, [this] { raiseWindow(); }});
  }
  // The application's state comes from the GUI application, when there is one (QtGui is not ours to
  // link): asked by name, so a plain core application simply never reports one.
  if (auto* application = QCoreApplication::instance()) {
    const int signal =
        application->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)");
    const int slot = metaObject()->indexOfMethod("applicationStateChanged(Qt::ApplicationState)");
    if (signal >= 0 && slot >= 0)
      connect(application, application->metaObject()->method(signal), this, metaObject()->method(slot));
  }

  // The money tools read the wallets and the Hyperliquid account on the main loop; every agent made
  // from here on has them.
  agents_->setMoneyDesks(std::make_shared<AppSendDesk>(wallets_, parts.main),
                         std::make_shared<AppTradeDesk>(hyperliquid_, wallets_, parts.main));
  auto multisend = std::make_shared<AppMultisendDesk>(
      wallets_, parts.main, [this](const wallet::BatchPlan& plan) { batches_.add(plan); });
  agents_->setMultisendDesk(multisend);
  agents_->setYieldsDesk(std::make_shared<AppYieldsDesk>(
      yields_, parts.main,
      [](const wallet::EarnData::Pool& pool) { return EarnRoute::aave(pool).has_value(); }));
  agents_->setDepositDesk(std::make_shared<AppDepositDesk>(
      wallets_, parts.main,
      [this](const wallet::Chain& chain, const std::string& symbol,
             std::function<void(std::optional<wallet::EarnData::Pool>)> done) {
        if (!earn_) return done(std::nullopt);
        earn_->pool(chain, symbol, std::move(done));
      }));
  agents_->setWithdrawDesk(std::make_shared<AppWithdrawDesk>(wallets_, parts.main, withdrawal_));
  // Rows a run left sent are looked up by hash when their card or sheet shows and after every wallet
  // refresh, so a batch whose last rows landed later becomes done.
  batches_.setLookUp(batchLookUp(wallets_));
  connect(&wallets_, &WalletsViewModel::refreshingChanged, &batches_, [this] {
    if (!wallets_.refreshing()) batches_.lookUpAll();
  });
  // "batch:<plan id>" opens the stored plan's review.
  links_.add("batch:", [this](const std::string& link) {
    batches_.review(link.substr(std::string_view("batch:").size()));
    return true;
  });
  AppModel::Services services{parts.main,  agents_->make(std::nullopt), parts.defaults, memory_, toasts_,
                              parts.models};
  services.scheduler = automations_ ? &automations_->scheduler() : parts.scheduler;
  services.dataFolder = std::move(parts.dataFolder);
  services.persist = parts.persist;
  services.remindersWhileClosed = automations_ && automations_->remindersWhileClosed();
  services.modelCatalog = std::move(parts.modelCatalog);
  // Links that pages own reach them through this; the pages add their handlers as they are built.
  services.links = [this](const std::string& link) { return links_.follow(link); };
  // The status line names a batch's review as the review shows it.
  services.linkWords = [this](const std::string& link) -> std::optional<std::string> {
    constexpr std::string_view batch = "batch:";
    if (!link.starts_with(batch)) return std::nullopt;
    return batches_.reviewWords(link.substr(batch.size()));
  };
  // Delayed jobs on the main loop's timers rather than on threads of the model's own.
  services.after = [this](std::chrono::milliseconds delay, std::function<void()> job) {
    QTimer::singleShot(delay, this, std::move(job));
  };
  // Each automation run gets an agent of its own, so the open chat keeps its history and context.
  services.backgroundAgent = [this] { return agents_->make(model_->backgroundGeneration()); };
  services.reviewSwap = [this](const wallet::SwapIntent& swap) { wallets_.setPendingSwap(swap); };
  services.mirrorPicture = [this](bool picture) { agents_->setPictureInChat(picture); };
  services.library = &library_;
  services.calendarStore = &calendar_;
  // A recipients file dropped into the chat is planned by the same tool, as the user's own request.
  services.multisend = [multisend](const std::string& arguments, const std::string& source,
                                   bool fromPicture) {
    return wallet::prepareMultisendText(arguments, wallet::ActionOrigin::user, source, fromPicture,
                                        *multisend);
  };
  model_ = std::make_unique<AppModel>(std::move(services));
  // A batch plan that a newer one for the same payees replaced loses its buttons in every chat.
  connect(&batches_, &BatchStore::planRetired, this,
          [this](const QString& id) { model_->retireLink("batch:" + id.toStdString()); });
  agents_->setPresentSwap([this](const wallet::SwapIntent& swap, std::optional<long long> run) {
    if (run) return model_->presentSwap(swap, *run);
    model_->presentSwap(swap);
  });
  agents_->setHyperliquidAccount(hyperliquidAccountRead(hyperliquid_, parts.main));
  automationsPage_ = std::make_unique<AutomationsViewModel>(AutomationsViewModel::Services{*model_});
  // A deposit's or a withdrawal's calls are on the activity list as they go out.
  if (parts.earnWallet) parts.earnWallet->setSentRecord(ServiceEarnWallet::activityRecord(activityLedger_));
  earn_ = std::make_unique<EarnViewModel>(EarnViewModel::Services{.main = parts.main,
                                                                  .yields = yields_,
                                                                  .toasts = toasts_,
                                                                  .wallet = std::move(parts.earnWallet),
                                                                  .openSite = earnSites(std::move(parts.openSite)),
                                                                  .wallets = &wallets_,
                                                                  .hyperliquid = &hyperliquid_,
                                                                  .withdrawal = withdrawal_});
  earn_->setModel(model_.get());
  // "earn-deposit:<chain id>:<symbol>[:<amount>]" opens the deposit sheet of that pool.
  links_.add("earn-deposit:", [this](const std::string& link) {
    earn_->open(link);
    return true;
  });
  funding_ =
      std::make_unique<FundingViewModel>(FundingViewModel::Services{.main = parts.main,
                                                                    .wakeups = wakeups_,
                                                                    .wallets = wallets_,
                                                                    .hyperliquid = &hyperliquid_,
                                                                    .ledger = &activityLedger_,
                                                                    .reads = std::move(parts.depositReads),
                                                                    .push = std::move(parts.solanaPush),
                                                                    .routes = std::move(parts.fundRoutes),
                                                                    .anyChain = anyChainHooks()});
  funding_->setModel(model_.get());
  // The sheets over the window belong to the page they were opened on: leaving that page closes
  // them, as it closes the page's own sheets. They close as the old page is left, before the next
  // one is built, so a sheet the next page opens as it appears (Home's Receive: the Wallets page
  // opens Add funds) belongs to that page and stays.
  connect(model_.get(), &AppModel::routeLeaving, this, [this] {
    funding_->close();
    intents_.setFocus(std::nullopt);
  });
  connect(&intents_, &IntentsActivity::statesChanged, funding_.get(), &FundingViewModel::intentsChanged);
  connect(&intents_, &IntentsActivity::swapsChanged, funding_.get(), &FundingViewModel::intentsChanged);
  tradePage_ = std::make_unique<TradeViewModel>(
      TradeViewModel::Services{*model_,
                               {.main = parts.main,
                                .wakeups = wakeups_,
                                .feed = market_,
                                .account = hyperliquid_,
                                .api = tradeAPI_,
                                .defaults = parts.persist ? parts.defaults : nullptr,
                                .builderDexName = parts.builderDexName,
                                .explorerBase = parts.hyperliquidExplorer}});
  if (automations_) {
    connect(&automations_->scheduler(), &AutomationScheduler::runningChanged, automationsPage_.get(),
            [this] { automationsPage_->refreshRunning(); });
  }
  browser_ = std::make_unique<DappBrowser>(DappBrowser::Parts{.main = parts.main,
                                                               .service = std::move(parts.dappService),
                                                               .sites = parts.dappSites,
                                                               .toasts = toasts_,
                                                               .model = model_.get(),
                                                               .moved = std::move(parts.movedHosts),
                                                               .activity = &activityLedger_});
  spotTrades_ = std::make_unique<TradeBuy>(TradeBuy::Services{
      .main = parts.main,
      .toasts = toasts_,
      .tokens = jupiterTokens_,
      .holdings = spotHoldings_,
      .ledger = activityLedger_,
      .funds = [this]() -> std::optional<TradeBuy::Funds> {
        if (wallets_.wallets().empty()) return std::nullopt;
        const auto& first = wallets_.wallets().front();
        TradeBuy::Funds funds{first.record.id, first.record.solanaAddress};
        bool sol = false, usdc = false;  // the first holding of each counts
        for (const auto& h : wallets_.holdings()) {
          if (h.walletID != first.id() || h.chain.id != wallet::Chain::solana().id) continue;
          if (h.symbol == "SOL" && !std::exchange(sol, true)) funds.sol = h.amount;
          if (h.symbol == "USDC" && !std::exchange(usdc, true)) funds.usdc = h.amount;
        }
        return funds;
      },
      .walletSOLPrice = [this]() -> std::optional<double> {
        const auto found = wallets_.prices().find("SOL");
        if (found == wallets_.prices().end()) return std::nullopt;
        return found->second.usd;
      },
      .policy = [this] { return wallets_.policy(); },
      .approve = [this](core::Approval approval) { model_->setApproval(std::move(approval)); },
      .fund = [this](TradeBuy::FundGoal goal) { model_->setFundGoal(std::move(goal)); },
      .quote = spotQuote_,
      .execute = std::move(parts.spotSwap)});
  connectedSites_ = std::make_unique<ConnectedSitesModel>(parts.dappSites, [this] {
    std::vector<wallet::WalletRecord> records;
    for (const auto& account : wallets_.wallets()) records.push_back(account.record);
    return records;
  }, toasts_);
  connect(&wallets_, &WalletsViewModel::walletsChanged, connectedSites_.get(), [this] { connectedSites_->refresh(); });
  defaults_ = parts.defaults;
  savedSites_ = std::make_unique<SavedSites>(SavedSites::Parts{
      .defaults = parts.persist ? parts.defaults : nullptr,
      .directoryName = [this](const std::string& host) { return browser_->directoryName(host); },
      .toasts = &toasts_});
  // The shared allowance may run out with any reply: the key flag is read again after each one.
  connect(model_.get(), &AppModel::busyChanged, &cloud_, [this] {
    if (!model_->busy()) cloud_.refreshKey();
  });
}

AppRoot::~AppRoot() {
  // The model goes first: it stops its replies, whose agents and tools use what is built before it.
  // The pages' state that reads it goes before it.
  savedSites_.reset();
  connectedSites_.reset();
  spotTrades_.reset();
  browser_.reset();
  earn_.reset();
  automationsPage_.reset();
  tradePage_.reset();
  model_.reset();
}

void AppRoot::applicationStateChanged(Qt::ApplicationState state) {
  active_ = state == Qt::ApplicationActive;
  if (active_ && automations_) automations_->appBecameActive();
}

void AppRoot::raiseWindow(const std::string& startupId) {
  if (bringForward_) bringForward_(startupId);
}

HomeMarketsState* AppRoot::homeMarkets(QObject* owner) {
  // The sparklines: the closes of the last day's 48 half-hour candles.
  auto closes = [api = &tradeAPI_](const std::string& symbol, std::stop_token stop) {
    std::vector<double> out;
    for (const auto& candle : api->perpCandles(symbol, "30m", 1800, 48, std::move(stop)))
      out.push_back(candle.c);
    return out;
  };
  return new HomeMarketsState({main_, wakeups_, market_, std::move(closes)}, owner);
}

HomeState* AppRoot::homePage(QObject* owner) {
  return new HomeState({*model_, wallets_, calendar_, homeSettings_, wakeups_}, owner);
}

EarnViewModel::OpenSite AppRoot::earnSites(EarnViewModel::OpenSite given) {
  if (given) return given;
  // A project's site opens in the in-app browser, where the page meets the wallet's providers; the
  // browser is made after Earn, so it is looked up when a site is opened.
  return [this](const std::string& url, const std::optional<ExploreDapp>&) {
    if (browser_) browser_->open(QString::fromStdString(url));
  };
}

ExploreState* AppRoot::explorePage(QObject* owner) {
  return new ExploreState(
      {.model = *model_,
       .store = explore_,
       .saved = *savedSites_,
       .toasts = toasts_,
       .open = [this](const std::string& url,
                      const std::optional<std::string>&) { browser_->open(QString::fromStdString(url)); },
       .searchHost =
           [defaults = defaults_] {
             const auto host = defaults ? defaults->string(ExploreData::searchHostSetting) : std::nullopt;
             return host && !host->empty() ? *host : std::string(ExploreData::defaultSearchHost);
           }},
      owner);
}

BrowserPageState* AppRoot::browserPage(QObject* owner) {
  return new BrowserPageState({.browser = *browser_,
                               .saved = *savedSites_,
                               .model = *model_,
                               .toasts = toasts_,
                               .showTestnets =
                                   [this] {
                                     const auto* service = browser_->service();
                                     return service ? service->showTestnets().get() : true;
                                   }},
                              owner);
}

SafetySettingsState* AppRoot::safetySettings(QObject* owner) {
  return new SafetySettingsState({spendLimit_, wallets_, toasts_}, owner);
}

OneWalletState* AppRoot::oneWallet(QObject* owner) { return new OneWalletState(wallets_, wakeups_, owner); }

PartnerKeyCardState* AppRoot::partnerKey(QObject* owner) {
  return new PartnerKeyCardState(connectors_.secrets(), toasts_, owner);
}

void AppRoot::started(bool settingsDamaged, const std::optional<std::string>& openAutomation) {
  if (settingsDamaged) toasts_.show(platform::UserDefaults::damagedText, Toasts::Kind::error);
  if (openAutomation) {
    QMetaObject::invokeMethod(this, [this, name = *openAutomation] { this->openAutomation(name); },
                              Qt::QueuedConnection);
  }
}

void AppRoot::openAutomation(const std::string& name, const std::string& startupId) {
  if (automations_) automations_->scheduler().tapped(name, std::nullopt);
  raiseWindow(startupId);
}

SolanaSwapState* AppRoot::spotScreen(QObject* owner, bool memes) {
  SolanaSwapState::Search search;
  if (jupiterAPI_) {
    search = [api = jupiterAPI_](const std::string& text, std::stop_token stop) {
      return api->search(text, stop);
    };
  }
  auto* state = new SolanaSwapState(memes,
                                    {.main = main_,
                                     .wakeups = wakeups_,
                                     .tokens = jupiterTokens_,
                                     .holdings = spotHoldings_,
                                     .toasts = toasts_,
                                     .wallets = &wallets_,
                                     .search = std::move(search),
                                     .quote = spotQuote_,
                                     .trade = spotTrades_.get(),
                                     .fund =
                                         [this](TradeBuy::FundGoal goal) {
                                           model_->setFundGoal(std::move(goal));
                                         }},
                                    owner);
  // A result that finished during a review shows once the review closes.
  state->setReviewing(model_->hasApproval());
  connect(model_.get(), &AppModel::approvalChanged, state,
          [this, state] { state->setReviewing(model_->hasApproval()); });
  return state;
}

SpotHoldingsState* AppRoot::spotHoldingsSection(QObject* owner) {
  return new SpotHoldingsState({.holdings = spotHoldings_,
                                .wakeups = wakeups_,
                                .sell =
                                    [this](const SolanaHoldings::Holding& holding, int percent, bool toUSDC) {
                                      spotTrades_->sellOnSolana(holding, percent, toUSDC);
                                    },
                                .explorerBase = spotExplorer_},
                               owner);
}

FundingViewModel::AnyChain AppRoot::anyChainHooks() {
  const auto routes = swaps_.routes();
  return {.tokens = [routes](std::stop_token stop) { return routes->tokens(stop); },
          .quote = [routes](const wallet::IntentsQuoteRequest& request,
                            std::stop_token stop) { return routes->intentsQuote(request, stop); },
          .record = [routes](const wallet::TrackedSwap& swap) { routes->recordTrackedSwap(swap); },
          .reload = [this] { intents_.reload(); },
          .track = [this](const std::string& address) { intents_.track(address); },
          .hide = [this](const std::string& address) { intents_.hide(address); },
          .state = [this](const std::string& address) { return intents_.state(address); },
          .swap = [this](const std::string& address) { return intents_.swap(address); },
          .progress =
              [this](const std::string& address) {
                return IntentsTimeline::variant(intents_.swap(address), intents_.state(address), true);
              }};
}

}  // namespace brisel::app
