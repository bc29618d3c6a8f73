// The brisel executable: builds the services and the app root, and shows the window.

#include "TestHook.h"
#include "app/AppRoot.h"
#include "app/QmlTypes.h"
#include "app/ServiceParts.h"
#include "app/host/CommandLine.h"
#include "app/host/DesktopActivation.h"
#include "app/host/DesktopEntry.h"
#include "app/host/QtMainExecutor.h"
#include "app/host/QuitSignals.h"
#include "app/host/UserTimers.h"
#include "platform/Log.h"
#include "platform/SecretStore.h"
#include "platform/eds/EdsCalendar.h"
#include "services/DataFolderLock.h"
#include "services/ProgramFolder.h"
#include "services/Services.h"
#include "ui/Fonts.h"
#include "ui/HoloFoilPaint.h"
#include "ui/IconProvider.h"
#include "ui/WindowFonts.h"
#include "ui/WindowGraphics.h"
#include "ui/WindowForward.h"
#include "ui/WindowModules.h"
#include "ui/browser/BrowserScripts.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QPointer>
#include <QQuickWindow>
#include <QWindow>
#include <QScopeGuard>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

// How long a second start waits for the running Brisel to take its request, and for one that has
// just taken the data folder to be reachable.
constexpr std::chrono::milliseconds kHandOverWait{10000};
constexpr std::chrono::milliseconds kOwnerWait{5000};

}  // namespace

int main(int argc, char** argv) {
  using namespace brisel;
  QElapsedTimer sinceStart;
  sinceStart.start();
  const auto line = app::CommandLine::parse(argc, argv);
  switch (line.action) {
    case app::CommandLine::Action::version:
      std::printf("%s\n", app::CommandLine::version().c_str());
      return 0;
    case app::CommandLine::Action::help:
      std::fputs(app::CommandLine::usage().c_str(), stdout);
      return 0;
    case app::CommandLine::Action::refused:
      std::fprintf(stderr, "brisel: %s\n\n%s", line.error.c_str(), app::CommandLine::usage().c_str());
      return app::CommandLine::usageStatus;
    case app::CommandLine::Action::reminder:
      // A reminder timer of the user manager, while the app is closed: post the reminder; a click
      // starts the app on the automation.
      return app::runReminder(line.reminderName, line.reminderTime, argv[0]);
    case app::CommandLine::Action::run:
      break;
  }
  if (line.offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::optional<std::string>& openAutomation = line.openAutomation;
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

  // The launcher's startup notice for this start, read before the toolkit takes it from the
  // environment: a running Brisel that takes this start's place completes it.
  const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
  // The in-app browser's engine shares the window's graphics context; this must come first.
  QtWebEngineQuick::initialize();
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName("Brisel");
  QGuiApplication::setOrganizationDomain("brisel.app");
  QGuiApplication::setDesktopFileName(QString::fromLatin1(app::desktopEntryId));
  // The window's icon, where the desktop reads it from the window rather than from the entry (X11).
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/brisel/app.brisel.Brisel.png")));
  // A Brisel already open on this data folder brings its window forward (on the automation asked
  // for), and this start ends there, before anything of its own is made.
  const auto folders = services::Services::Folders::fromEnvironment();
  const app::DesktopActivation::Request request{openAutomation, startupId};
  const QDBusConnection bus = QDBusConnection::sessionBus();
  const auto handedOver = app::DesktopActivation::handOver(bus, folders.data, request, kHandOverWait);
  if (handedOver == app::DesktopActivation::HandOver::handed) return 0;
  // A display whose OpenGL runs on the processor gets the window drawn by Qt Quick's software
  // renderer, which compiles no shaders before the first frame; chosen before any window is made.
  if (const auto graphics = ui::WindowGraphics::choose(); graphics.software)
    platform::Log("window").info("drawing with the software renderer: the display's OpenGL is " +
                                 graphics.renderer.toStdString());
  app::registerQmlTypes();
  // What only the window needs, on a thread of its own while this one imports the window's modules
  // and starts the services: the modules' plugins are loaded (the import below then finds them
  // loaded), the app's fonts go into the font database, the image readers' plugins are found (the
  // window's first picture lists the image formats, which loads every such plugin), and the holo
  // foil's tables are made. Joined before the window is made.
  std::jthread windowAhead([] {
    ui::WindowModules::loadPlugins();
    ui::registerFonts();
    QImageReader::supportedImageFormats();
    ui::HoloFoilPaint::prepare();
  });
  // The window's engine is made first, so that its loader thread reads the window's QML types while
  // this thread starts the services and the app root; the window is made from those types below.
  // Its modules are imported here first: a module's plugin sets itself up on this thread, and the
  // loader thread would otherwise wait for it until the services stood. The window's objects hold
  // the app root, so the engine goes before it (the guard after the root).
  auto engine = std::make_unique<QQmlApplicationEngine>();
  engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
  ui::WindowModules::import(*engine);
  const QUrl windowFile(QStringLiteral("qrc:/qt/qml/Brisel/qml/shell/MainWindow.qml"));
  auto typesAhead = std::make_unique<QQmlComponent>(engine.get());
  typesAhead->loadUrl(windowFile, QQmlComponent::Asynchronous);
  app::QtMainExecutor main(application);
  app::QuitSignals quitSignals;
  // The wallet-password dialog: the wallet service's key vault asks for the password through it.
  const auto passwords = std::make_shared<app::PasswordPrompt>();
  std::unique_ptr<services::Services> services;
  try {
    services::Services::Options options;
    options.folders = folders;
    options.authenticator = passwords;
    services = std::make_unique<services::Services>(main, std::move(options));
  } catch (const services::DataFolderLock::Busy& busy) {
    // The Brisel that has the folder may have taken it a moment ago: its name on the bus comes next.
    // One that didn't answer before isn't asked again.
    if (handedOver == app::DesktopActivation::HandOver::nobody &&
        app::DesktopActivation::waitForOwner(bus, folders.data, kOwnerWait) &&
        app::DesktopActivation::handOver(bus, folders.data, request, kHandOverWait) ==
            app::DesktopActivation::HandOver::handed)
      return 0;
    // It can't be reached: this start says so and ends.
    std::fprintf(stderr, "brisel: %s\n", busy.what());
    return 1;
  } catch (const services::FolderFailure& failure) {
    // The sentence names the folder and the system's reason.
    std::fprintf(stderr, "brisel: %s\n", failure.what());
    return 1;
  } catch (const brisel::platform::UserDefaults::Unreadable& unreadable) {
    // Nothing was written over the settings file; the sentence says what to do.
    std::fprintf(stderr, "brisel: %s\n", unreadable.what());
    return 1;
  } catch (const std::exception& failure) {
    // Whatever else stops the start is said, rather than ending in an abort.
    std::fprintf(stderr, "brisel: Brisel couldn't start: %s\n", failure.what());
    return 1;
  }
  // From here a second start on this data folder, or the desktop, brings this window forward: its
  // calls wait on the bus until the event loop runs, when the window stands.
  app::DesktopActivation activation(bus, services->folders().data);
  // A scripted assistant stands in for the real one when the live-window tests ask for it.
  auto scripted = TestHook::scriptedAssistantFromEnvironment();
  auto parts = app::serviceParts(main, *services, passwords,
                                 scripted ? std::make_unique<app::FixedAgentFactory>(std::move(scripted))
                                          : app::serviceAgents(*services, main));
  // The desktop calendar (Evolution Data Server), read in the device's time zone; the calendar store
  // asks the person before it reads anything.
  parts.deviceCalendar =
      std::make_shared<platform::EdsCalendar>(main, platform::EdsCalendar::Options{app::CalendarData::current().zone()});
  // A library file opens in the desktop's default application for its type.
  parts.openFile = [](const std::filesystem::path& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  };
  app::AppRoot root(std::move(parts));
  QObject::connect(&activation, &app::DesktopActivation::activated, &root,
                   [&root](const QString& startupId) { root.raiseWindow(startupId.toStdString()); });
  QObject::connect(&activation, &app::DesktopActivation::openAutomationAsked, &root,
                   [&root](const QString& name, const QString& startupId) {
                     root.openAutomation(name.toStdString(), startupId.toStdString());
                   });
  const auto windowFirst = qScopeGuard([&engine] { engine.reset(); });
  // The in-app browser's wallet announces itself under the app identifier.
  ui::browser::setAppIdentifier(
      QString::fromStdString(platform::SecretStore::appIdentifier(services->defaults())));

  // The market logos' pictures: one session of their own, the answers kept in the cache folder.
  ui::IconProvider::install(*engine,
                            std::make_shared<ui::IconLoader>(
                                ui::IconLoader::Options{.session = std::make_shared<platform::HttpSession>(),
                                                        .cacheFolder = services->folders().cache / "logos"}),
                            app::LogoOrigins::fromSettings(services->defaults()));
  windowAhead.join();
  // The fonts the last start's first frame used, made while the window's types may still load.
  const std::filesystem::path fontList = services->folders().cache / "window-fonts";
  const QByteArray knownFonts = ui::WindowFonts::read(fontList);
  ui::WindowFonts::prepare(knownFonts);
  engine->setInitialProperties({{"app", QVariant::fromValue(&root)}});
  engine->load(windowFile);
  typesAhead.reset();
  if (engine->rootObjects().isEmpty()) return 1;
  if (auto* window = qobject_cast<QWindow*>(engine->rootObjects().front())) {
    root.setBringForward([window = QPointer<QWindow>(window)](const std::string& startupId) {
      if (window) ui::bringForward(*window, QString::fromStdString(startupId));
    });
  }
  root.started(services->defaults().damagedAtStart(), openAutomation);
  const auto hook = TestHook::fromEnvironment();
  if (auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().front())) {
    if (hook) hook->watch(*window, *root.model());
    TestHook::quitAfterFirstFrameIfAsked(*window, sinceStart);
    TestHook::exitAfterFirstFrameIfAsked(*window, hook.get());
    // After the hook's own first-frame handlers, so that its time leaves this out.
    ui::WindowFonts::rememberAfterFirstFrame(*window, fontList, knownFonts);
  }
  // Quitting, in whichever way (the window closed, Ctrl+Q, SIGTERM, SIGINT), cancels the prompts
  // first: a worker still waiting for a password hears "cancelled" while the loop ends, and so
  // nothing is signed or sent; then the pending book's poll stops; the window's sheets then stop
  // their workers before joining them, and the model and the services stop and join theirs last.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, passwords.get(), [&passwords, &services] {
    passwords->close();
    services->stopPendingPoll();
  });
  const int status = QGuiApplication::exec();
  passwords->close();
  return status;
}
