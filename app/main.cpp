// The brisel executable: builds the services and the app root, and shows the window.

#include "TestHook.h"
#include "app/AppRoot.h"
#include "app/QmlTypes.h"
#include "app/assistant/ServiceAgents.h"
#include "app/host/QtMainExecutor.h"
#include "app/host/QuitSignals.h"
#include "app/host/UserTimers.h"
#include "app/wallets/WalletServiceSource.h"
#include "wallet/tools/WalletTools.h"
#include "services/DataFolderLock.h"
#include "services/Services.h"
#include "ui/Fonts.h"
#include "ui/IconProvider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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
  using namespace brisel;
  QElapsedTimer sinceStart;
  sinceStart.start();
  // A reminder timer of the user manager, while the app is closed: post the reminder; a click starts
  // the app on the automation.
  if (argc >= 2 && std::strcmp(argv[1], app::UserTimers::reminderFlag) == 0) {
    if (argc != 4) {
      std::fprintf(stderr, "brisel: %s takes the name (hex) and the time\n", app::UserTimers::reminderFlag);
      return 2;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return app::postReminderAndWait(argv[2], argv[3], error ? std::filesystem::path(argv[0]) : self);
  }
  std::optional<std::string> openAutomation;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--offscreen") == 0) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (std::strcmp(argv[i], "--open-automation") == 0 && i + 1 < argc) {
      openAutomation = app::UserTimers::decodeName(argv[++i]);
    }
  }
  if (!hasDisplay()) {
    std::fprintf(stderr,
                 "brisel: there is no display to open the window on (start it with --offscreen to run "
                 "without one).\n");
    return 1;
  }

  // The desktop's own file chooser, through its portal, where one runs; without one the portal theme
  // falls back to the usual one and Qt draws its own dialog. A theme the user chose stays.
  if (qgetenv("QT_QPA_PLATFORM") != "offscreen" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");

  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName("Brisel");
  QGuiApplication::setOrganizationDomain("brisel.app");
  ui::registerFonts();
  app::registerQmlTypes();

  app::QtMainExecutor main(application);
  app::QuitSignals quitSignals;
  // The wallet-password dialog: device-owner authentication (the wallet service's key vault) asks
  // through it, so an approved send asks for the password in the window.
  const auto passwords = std::make_shared<app::PasswordPrompt>();
  std::unique_ptr<services::Services> services;
  try {
    services::Services::Options options;
    options.authenticator = passwords;
    services = std::make_unique<services::Services>(main, std::move(options));
  } catch (const services::DataFolderLock::Busy& busy) {
    std::fprintf(stderr, "brisel: %s\n", busy.what());
    return 1;
  } catch (const brisel::platform::UserDefaults::Unreadable& unreadable) {
    // Nothing was written over the settings file; the sentence says what to do.
    std::fprintf(stderr, "brisel: %s\n", unreadable.what());
    return 1;
  }
  app::AppRoot root(
      {.main = main,
       // The services own the user defaults and outlive the root; the root only borrows them.
       .defaults = std::shared_ptr<platform::UserDefaults>(std::shared_ptr<void>(), &services->defaults()),
       .cloudSettings = services->cloudSettings(),
       .cloudClient = [&services] { return services->cloudClient(); },
       .wallets = std::make_shared<app::WalletServiceSource>(
           main, [&services]() -> wallet::WalletService& { return services->walletService(); },
           services->priceFeed()),
       .marketHTTP = services->marketHTTP(),
       .hyperliquidAPI = services->tradeAPI().endpoints().info,
       .vault = [&services]() -> wallet::KeyVault* {
         try {
           return &services->walletService().vault();
         } catch (const std::exception&) {
           return nullptr;  // an unreadable wallet list: no trader, and the next use tries again
         }
       },
       .walletTools =
           [&services, &main] {
             return std::make_shared<wallet::WalletTools>(services->walletService(), main,
                                                          services->intents());
           },
       // A scripted assistant stands in for the real one when the live-window tests ask for it.
       .agents = [&]() -> std::unique_ptr<app::AgentFactory> {
         if (auto scripted = TestHook::scriptedAssistantFromEnvironment())
           return std::make_unique<app::FixedAgentFactory>(std::move(scripted));
         return std::make_unique<app::ServiceAgents>(*services, main);
       }(),
       .passwords = passwords,
       .memoryFile = services->folders().data / "brisel.md",
       .models = &services->modelStore(),
       .earn = services->earnAPI(),
       .tvl = services->exploreAPI(),
       .marketCache = services->marketDiskCache()});

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // The market logos' pictures: one session of their own, the answers kept in the cache folder.
  ui::IconProvider::install(engine,
                            std::make_shared<ui::IconLoader>(
                                ui::IconLoader::Options{.session = std::make_shared<platform::HttpSession>(),
                                                        .cacheFolder = services->folders().cache / "logos"}),
                            app::LogoOrigins::fromSettings(services->defaults()));
  engine.setInitialProperties({{"app", QVariant::fromValue(&root)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Brisel/qml/shell/MainWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  root.setWindow(engine.rootObjects().front());
  const auto hook = TestHook::fromEnvironment();
  if (auto* quick = qobject_cast<QQuickWindow*>(engine.rootObjects().front()); hook && quick)
    hook->watch(*quick, *root.model());
  // Once the window shows it: what a damaged settings file cost is said, not left to be found out.
  if (services->defaults().damagedAtStart()) {
    root.toasts()->show(platform::UserDefaults::damagedText, app::Toasts::Kind::error);
  }
  // Started from a clicked reminder: the automation opens as a tap on its notification would.
  if (openAutomation && root.automations()) {
    main.post(
        [&root, name = *openAutomation] { root.automations()->scheduler().tapped(name, std::nullopt); });
  }

  // For the start-up benchmark: the time from process start to the first frame, then quit.
  if (std::getenv("BRISEL_EXIT_AFTER_FIRST_FRAME")) {
    if (auto* quick = qobject_cast<QQuickWindow*>(engine.rootObjects().front())) {
      // Read where the frame is swapped (the render thread, maybe): what the main thread does next,
      // such as starting the welcome's film, comes after the frame and is not counted.
      QObject::connect(
          quick, &QQuickWindow::frameSwapped, quick,
          [&sinceStart, &application] {
            const double ms = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
            QMetaObject::invokeMethod(&application, [ms] {
              std::printf("first frame %.1f ms\n", ms);
              std::fflush(stdout);
              QCoreApplication::quit();
            });
          },
          static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    }
  }
  const int status = QGuiApplication::exec();
  // The dialog is gone with the loop: a worker still waiting for a password is cancelled before the
  // model and the services stop and join their threads.
  passwords->close();
  return status;
}
