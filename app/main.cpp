// The brisel executable: builds what the window needs and shows it.

#include "app/AppLinks.h"
#include "app/AppModel.h"
#include "app/AutomationRuntime.h"
#include "app/CloudStatus.h"
#include "app/MemoryStore.h"
#include "app/ModeAgent.h"
#include "app/PasswordPrompt.h"
#include "app/QmlTypes.h"
#include "app/QtMainExecutor.h"
#include "app/QtWakeups.h"
#include "app/QuitSignals.h"
#include "app/StoppableToolbox.h"
#include "app/ToastCenter.h"
#include "app/WalletServiceSource.h"
#include "app/WalletsViewModel.h"
#include "services/DataFolderLock.h"
#include "services/Services.h"
#include "ui/Fonts.h"
#include "wallet/intents/Drovo.h"
#include "wallet/intents/IntentsTokenCache.h"
#include "wallet/tools/WalletToolbox.h"
#include "wallet/tools/WalletTools.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && *platform;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  bool offscreen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--offscreen") == 0) offscreen = true;
  }
  if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!hasDisplay()) {
    std::fprintf(stderr,
                 "brisel: there is no display to open the window on (start it with --offscreen to run "
                 "without one).\n");
    return 1;
  }

  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName("Brisel");
  QGuiApplication::setOrganizationDomain("brisel.app");
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();

  brisel::app::QtMainExecutor main(application);
  brisel::app::QuitSignals quitSignals;
  // The wallet-password dialog: device-owner authentication (the wallet service's key vault) asks
  // through it, so an approved send asks for the password in the window.
  const auto passwords = std::make_shared<brisel::app::PasswordPrompt>();
  std::unique_ptr<brisel::services::Services> services;
  try {
    brisel::services::Services::Options options;
    options.authenticator = passwords;
    services = std::make_unique<brisel::services::Services>(main, std::move(options));
  } catch (const brisel::services::DataFolderLock::Busy& busy) {
    std::fprintf(stderr, "brisel: %s\n", busy.what());
    return 1;
  } catch (const brisel::platform::UserDefaults::Unreadable& unreadable) {
    // Nothing was written over the settings file; the sentence says what to do.
    std::fprintf(stderr, "brisel: %s\n", unreadable.what());
    return 1;
  }
  // The services own the user defaults and outlive the model; the model only borrows them.
  std::shared_ptr<brisel::platform::UserDefaults> defaults(std::shared_ptr<void>(), &services->defaults());
  brisel::app::ToastCenter toasts;
  // The assistant's wallet tools (balances, dry quotes and swaps prepared for the user's review), one
  // set per agent so that a swap is known to come from the chat or from one background run. A wallet
  // list that cannot be read leaves that agent without them; the wallet pages say why.
  brisel::app::AppModel* appModel = nullptr;  // set once the model exists, before any reply
  const brisel::wallet::Drovo drovo(
      brisel::wallet::Drovo::defaultBase, brisel::wallet::Drovo::configuredJWT(services->defaults()),
      brisel::wallet::Drovo::urlSession(std::make_shared<brisel::platform::HttpSession>()),
      std::make_shared<brisel::wallet::IntentsTokenCache>(services->folders().cache /
                                                          brisel::wallet::IntentsTokenCache::fileName));
  const auto walletToolbox =
      [&](std::optional<long long> backgroundRun) -> std::shared_ptr<brisel::core::AgentToolbox> {
    try {
      auto tools = std::make_shared<brisel::wallet::WalletTools>(services->walletService(), main, drovo);
      tools->setPresentSwap([&appModel, backgroundRun](const brisel::wallet::SwapIntent& swap) {
        if (!appModel) return;
        if (backgroundRun) return appModel->presentSwap(swap, *backgroundRun);
        appModel->presentSwap(swap);
      });
      // They wait for the main thread, which joins a reply's thread when it stops the reply.
      return std::make_shared<brisel::app::StoppableToolbox>(
          std::make_shared<brisel::wallet::WalletToolbox>(std::move(tools)));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "brisel: the assistant has no wallet tools: %s\n", error.what());
      return nullptr;
    }
  };
  // Every reply goes to the device or the confidential cloud by the chat mode stored at that moment.
  const auto makeAgent = [&services, &walletToolbox](std::optional<long long> backgroundRun) {
    auto toolbox = walletToolbox(backgroundRun);
    return brisel::app::ModeAgent::make(
        services->modelStore(), services->modelFactory(), services->cloudClient(), services->cloudSettings(),
        services->defaults(), [toolbox](const std::string&) { return toolbox; });
  };
  auto agent = makeAgent(std::nullopt);
  brisel::app::CloudStatus cloud(
      {main, services->cloudSettings(), toasts, [&services] { return services->cloudClient(); }});
  brisel::app::MemoryStore memory(services->folders().data / "brisel.md", toasts);

  // Automations: the scheduler's pauses run on Qt timers, and its notifications go to the desktop's
  // notification service. A due reminder makes the scheduler check at once; a click on a
  // notification opens its chat (or the automation) and brings the window to the front.
  QPointer<QWindow> window;  // set once the window is loaded
  brisel::app::QtWakeups wakeups;
  brisel::app::AutomationRuntime automations(
      {main, wakeups, toasts,
       [&application] { return application.applicationState() == Qt::ApplicationActive; },
       [&window] {
         if (!window) return;
         window->show();
         window->raise();
         window->requestActivate();
       }});
  QObject::connect(&application, &QGuiApplication::applicationStateChanged, &automations.scheduler(),
                   [&automations](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) automations.appBecameActive();
                   });

  // Links that pages own reach them through this; the pages add their handlers as they are built.
  brisel::app::AppLinks links;
  brisel::app::AppModel::Services modelServices{main,   agent,  defaults,
                                                memory, toasts, &services->modelStore()};
  modelServices.scheduler = &automations.scheduler();
  modelServices.links = [&links](const std::string& link) { return links.follow(link); };
  // Delayed jobs on the main loop's timers rather than on threads of the model's own.
  modelServices.after = [&application](std::chrono::milliseconds delay, std::function<void()> job) {
    QTimer::singleShot(delay, &application, std::move(job));
  };
  // Each automation run gets an agent of its own, so the open chat keeps its history and context.
  modelServices.backgroundAgent = [&makeAgent, &appModel]() -> std::shared_ptr<brisel::core::Agent> {
    return makeAgent(appModel->backgroundGeneration());
  };
  brisel::app::WalletsViewModel wallets(std::make_shared<brisel::app::WalletServiceSource>(
      main, [&services]() -> brisel::wallet::WalletService& { return services->walletService(); },
      services->priceFeed()));
  modelServices.reviewSwap = [&wallets](const brisel::wallet::SwapIntent& swap) {
    wallets.setPendingSwap(swap);
  };
  brisel::app::AppModel model(std::move(modelServices));
  appModel = &model;
  // The shared allowance may run out with any reply: the key flag is read again after each one.
  QObject::connect(&model, &brisel::app::AppModel::busyChanged, &cloud, [&model, &cloud] {
    if (!model.busy()) cloud.refreshKey();
  });

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{"model", QVariant::fromValue(&model)},
                               {"toasts", QVariant::fromValue(&toasts)},
                               {"wallets", QVariant::fromValue(&wallets)},
                               {"memory", QVariant::fromValue(&memory)},
                               {"cloud", QVariant::fromValue(&cloud)},
                               {"passwords", QVariant::fromValue(passwords.get())}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Brisel/qml/shell/MainWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  window = qobject_cast<QWindow*>(engine.rootObjects().front());
  // Once the window shows it: what a damaged settings file cost is said, not left to be found out.
  if (services->defaults().damagedAtStart()) {
    toasts.show(brisel::platform::UserDefaults::damagedText, brisel::app::Toasts::Kind::error);
  }

  // For the start-up benchmark: the time from process start to the first frame, then quit.
  if (std::getenv("BRISEL_EXIT_AFTER_FIRST_FRAME")) {
    if (auto* quick = qobject_cast<QQuickWindow*>(engine.rootObjects().front())) {
      QObject::connect(
          quick, &QQuickWindow::frameSwapped, &application,
          [&] {
            std::printf("first frame %.1f ms\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
          },
          Qt::SingleShotConnection);
    }
  }
  const int status = QGuiApplication::exec();
  // The dialog is gone with the loop: a worker still waiting for a password is cancelled before the
  // model and the services stop and join their threads.
  passwords->close();
  return status;
}
