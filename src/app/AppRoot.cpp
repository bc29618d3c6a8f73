#include "app/AppRoot.h"

#include "app/assistant/ToolAccountRead.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTimer>

namespace brisel::app {

AppRoot::AppRoot(Parts parts, QObject* parent)
    : QObject(parent),
      passwords_(parts.passwords ? std::move(parts.passwords) : std::make_shared<PasswordPrompt>()),
      toasts_(std::move(parts.toastTimer)),
      files_(parts.persist
                 ? std::optional(parts.dataFolder ? *parts.dataFolder : platform::paths::applicationSupport())
                 : std::nullopt,
             toasts_, parts.main),
      memory_(std::move(parts.memoryFile), toasts_),
      cloud_({parts.main, parts.cloudSettings, toasts_, std::move(parts.cloudClient)}),
      sidebarWidth_(parts.persist ? parts.defaults : nullptr),
      hyperliquid_({.main = parts.main,
                    .http = parts.marketHTTP
                                ? std::move(parts.marketHTTP)
                                : std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                    .api = std::move(parts.hyperliquidAPI),
                    .wallets = [this] { return wallets_.wallets(); },
                    .vault = std::move(parts.vault)}),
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
                                       : std::function<void(const std::string&)>([](const std::string&) {})}),
      payments_(files_, CalendarData::current(), &wallets_),
      calendar_({.files = files_, .calendar = CalendarData::current(), .payments = &payments_}),
      activityLedger_(files_, parts.defaults),
      activity_({.main = parts.main,
                 .ledger = activityLedger_,
                 .wallets =
                     [this] {
                       std::vector<wallet::WalletRecord> records;
                       for (const auto& account : wallets_.wallets()) records.push_back(account.record);
                       return records;
                     },
                 .sendLog = [this] { return wallets_.source()->sendLog(); },
                 .swaps = [this] { return wallets_.source()->trackedSwaps(); },
                 .history = std::move(parts.history),
                 .liveStatus = std::move(parts.swapStates),
                 .etherscanKey = std::move(parts.etherscanKey)}),
      agents_(std::move(parts.agents)) {
  activityLedger_.setRecorded([this] { activity_.rebuild(); });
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

  AppModel::Services services{parts.main,  agents_->make(std::nullopt), parts.defaults, memory_, toasts_,
                              parts.models};
  services.scheduler = automations_ ? &automations_->scheduler() : nullptr;
  services.dataFolder = std::move(parts.dataFolder);
  services.persist = parts.persist;
  services.remindersWhileClosed = automations_ && automations_->remindersWhileClosed();
  services.modelCatalog = std::move(parts.modelCatalog);
  // Links that pages own reach them through this; the pages add their handlers as they are built.
  services.links = [this](const std::string& link) { return links_.follow(link); };
  // Delayed jobs on the main loop's timers rather than on threads of the model's own.
  services.after = [this](std::chrono::milliseconds delay, std::function<void()> job) {
    QTimer::singleShot(delay, this, std::move(job));
  };
  // Each automation run gets an agent of its own, so the open chat keeps its history and context.
  services.backgroundAgent = [this] { return agents_->make(model_->backgroundGeneration()); };
  services.reviewSwap = [this](const wallet::SwapIntent& swap) { wallets_.setPendingSwap(swap); };
  model_ = std::make_unique<AppModel>(std::move(services));
  agents_->setPresentSwap([this](const wallet::SwapIntent& swap, std::optional<long long> run) {
    if (run) return model_->presentSwap(swap, *run);
    model_->presentSwap(swap);
  });
  agents_->setHyperliquidAccount(hyperliquidAccountRead(hyperliquid_, parts.main));
  // The shared allowance may run out with any reply: the key flag is read again after each one.
  connect(model_.get(), &AppModel::busyChanged, &cloud_, [this] {
    if (!model_->busy()) cloud_.refreshKey();
  });
}

AppRoot::~AppRoot() {
  // The model goes first: it stops its replies, whose agents and tools use what is built before it.
  model_.reset();
}

void AppRoot::applicationStateChanged(Qt::ApplicationState state) {
  active_ = state == Qt::ApplicationActive;
  if (active_ && automations_) automations_->appBecameActive();
}

void AppRoot::raiseWindow() {
  if (!window_) return;
  for (const char* method : {"show", "raise", "requestActivate"}) QMetaObject::invokeMethod(window_, method);
}

}  // namespace brisel::app
