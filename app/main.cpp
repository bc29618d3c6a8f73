// The brisel executable: builds what the window needs and shows it.

#include "app/AppModel.h"
#include "app/MemoryStore.h"
#include "app/QmlTypes.h"
#include "app/QtMainExecutor.h"
#include "app/QuitSignals.h"
#include "app/ToastCenter.h"
#include "app/WalletServiceSource.h"
#include "app/WalletsViewModel.h"
#include "model/engine/LocalAgent.h"
#include "services/DataFolderLock.h"
#include "services/Services.h"
#include "ui/Fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

// The memory notes until their store is part of the app: none.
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
  std::unique_ptr<brisel::services::Services> services;
  try {
    services = std::make_unique<brisel::services::Services>(main, brisel::services::Services::Options{});
  } catch (const brisel::services::DataFolderLock::Busy& busy) {
    std::fprintf(stderr, "brisel: %s\n", busy.what());
    return 1;
  }
  // The services own the user defaults and outlive the model; the model only borrows them.
  std::shared_ptr<brisel::platform::UserDefaults> defaults(std::shared_ptr<void>(), &services->defaults());
  auto agent = std::make_shared<brisel::model::LocalAgent>(services->modelStore(), services->modelFactory());
  brisel::app::ToastCenter toasts;
  brisel::app::MemoryStore memory(services->folders().data / "brisel.md", toasts);
  brisel::app::AppModel model(
      brisel::app::AppModel::Services{main, agent, defaults, memory, toasts, &services->modelStore()});
  brisel::app::WalletsViewModel wallets(std::make_shared<brisel::app::WalletServiceSource>(
      main, [&services]() -> brisel::wallet::WalletService& { return services->walletService(); },
      services->priceFeed()));

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.setInitialProperties({{"model", QVariant::fromValue(&model)},
                               {"toasts", QVariant::fromValue(&toasts)},
                               {"wallets", QVariant::fromValue(&wallets)}});
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Brisel/qml/shell/MainWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;

  // For the start-up benchmark: the time from process start to the first frame, then quit.
  if (std::getenv("BRISEL_EXIT_AFTER_FIRST_FRAME")) {
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front())) {
      QObject::connect(
          window, &QQuickWindow::frameSwapped, &application,
          [&] {
            std::printf("first frame %.1f ms\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
          },
          Qt::SingleShotConnection);
    }
  }
  return QGuiApplication::exec();
}
