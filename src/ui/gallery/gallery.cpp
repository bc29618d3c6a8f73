// Renders every view of the window in its named states, offscreen, into PNG files:
//   brisel_gallery OUT_DIR
// Exits non-zero when a view fails to load or any QML warning is printed.
//   BRISEL_GALLERY_ONLY=prefix  renders only the scenes whose names start with it
//   BRISEL_GALLERY_SHARD=i/n    renders every n-th scene from the i-th (counted from 0), so that n
//                               processes side by side render the whole gallery in an n-th of the time

#include "app/AppRoot.h"
#include "app/QmlTypes.h"
#include "app/assistant/ChatMode.h"
#include "app/host/QtMainExecutor.h"
#include "cloud/client/CloudSettings.h"
#include "ui/gallery/Scenes.h"
#include "model/store/ModelCatalog.h"
#include "platform/UserDefaults.h"
#include "ui/Fonts.h"
#include "ui/fixtures/Doubles.h"
#include "ui/fixtures/ScratchModels.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

int warnings = 0;

// Any warning from QML, JavaScript or Qt Quick counts; the platform's own notes (a missing runtime
// folder on a headless machine) do not.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  const bool fromViews = category == "qml" || category == "js" || category.startsWith("qt.qml") ||
                         category.startsWith("qt.quick") || message.contains(".qml") ||
                         message.contains("qrc:/");
  if (type != QtDebugMsg && type != QtInfoMsg && fromViews) ++warnings;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

// "i/n" with 0 <= i < n: the shard's index and count; none for anything else.
std::optional<std::pair<std::size_t, std::size_t>> shardOf(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::size_t index = 0;
  std::size_t count = 0;
  const auto readAll = [](std::string_view digits, std::size_t& out) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
  };
  if (!readAll(text.substr(0, slash), index) || !readAll(text.substr(slash + 1), count) || index >= count)
    return std::nullopt;
  return std::pair{index, count};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brisel;
  using namespace brisel::gallery;
  if (argc != 2) {
    std::fprintf(stderr, "usage: brisel_gallery OUT_DIR\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(onMessage);
  QGuiApplication application(argc, argv);
  ui::registerFonts();
  app::registerQmlTypes();
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);

  const auto temp = std::filesystem::temp_directory_path() / ("brisel-gallery-" + std::to_string(::getpid()));
  app::QtMainExecutor main(application);
  using Catalog = model::ModelCatalog;
  const QString root = rootView;
  std::vector<Scene> scenes;
  for (auto family : {shellScenes, kitScenes, settingsScenes, cloudScenes, chatScenes, approvalScenes,
                      ondeviceScenes, windowScenes, tradeKitScenes, walletsScenes, walletLifecycleScenes,
                      paymentsScenes, homeScenes,
                      automationsScenes, batchScenes,
                      connectorsScenes, earnScenes, tradeScenes, swapScenes, binanceScenes, calendarScenes,
                      filesScenes, fundingScenes, projectsScenes, exploreScenes}) {
    auto more = family();
    scenes.insert(scenes.end(), more.begin(), more.end());
  }
  if (const char* only = std::getenv("BRISEL_GALLERY_ONLY"); only && *only)
    std::erase_if(scenes, [only](const Scene& scene) { return !scene.name.starts_with(only); });
  if (const char* shard = std::getenv("BRISEL_GALLERY_SHARD"); shard && *shard) {
    const auto part = shardOf(shard);
    if (!part) {
      std::fprintf(stderr, "gallery: BRISEL_GALLERY_SHARD is \"%s\", not i/n with i below n\n", shard);
      return 2;
    }
    // Every n-th scene, so that each shard gets its share of the slow ones (the welcome's) that
    // stand together in the list.
    std::vector<Scene> mine;
    for (std::size_t i = part->first; i < scenes.size(); i += part->second) mine.push_back(std::move(scenes[i]));
    scenes = std::move(mine);
  }

  int failures = 0;
  for (const auto& scene : scenes) {
    std::filesystem::remove_all(temp);
    auto defaults = std::make_shared<brisel::platform::UserDefaults>(temp / "defaults.json");
    std::unique_ptr<fixtures::ScratchModels> models;
    if (scene.models) {
      Catalog::setPhysicalMemorySource([memory = scene.memory] { return memory; });
      models = std::make_unique<fixtures::ScratchModels>(main, temp);
      scene.models(*models->store);
    }
    auto walletSource = std::make_shared<app::FixedWalletSource>();
    if (scene.wallets) scene.wallets(*walletSource);
    // Without a fixture the list never loads: the sidebar's placeholder.
    std::shared_ptr<app::WalletsViewModel::Source> source = walletSource;
    if (!scene.wallets) source = std::make_shared<fixtures::NeverLoadingWallets>();
    if (scene.walletSource) source = scene.walletSource(main);
    // The cloud status never reaches out here: an unreachable host, and a presented state.
    cloud::CloudSettings cloudSettings(*defaults);
    if (scene.cloudState.ends_with("+cloud")) defaults->set(app::chat_mode::key, std::string("cloud"));
    auto parts = fixtures::rootParts(
        main, defaults, cloudSettings,
        [] {
          cloud::VeskAICloud::Options o;
          o.endpoints.apiHost = "127.0.0.1:1";
          return cloud::VeskAICloud(o);
        },
        std::make_shared<fixtures::SilentAgent>(), source, temp);
    parts.models = models ? models->store.get() : nullptr;
    fixtures::HeldScheduler scheduler;
    if (!scene.runningAutomation.empty()) {
      scheduler.runningName = scene.runningAutomation;
      parts.scheduler = &scheduler;
    }
    if (scene.parts) scene.parts(parts, temp);
    if (scene.swapRoutes) parts.swapRoutes = scene.swapRoutes(main);
    if (scene.exchange) parts.exchange = scene.exchange();
    if (scene.calendar) parts.calendarData = scene.calendar;
    app::AppRoot app(std::move(parts));
    app.automationsPage()->refreshRunning();
    auto& model = *app.model();
    auto& toasts = *app.toasts();
    auto& wallets = *app.wallets();
    auto& notes = *app.memory();
    auto& cloud = *app.cloud();
    if (scene.setUp) scene.setUp(model, toasts);
    if (scene.state) scene.state(app);
    if (scene.wallets) wallets.refresh();
    if (!scene.memoryText.empty()) notes.save(scene.memoryText);
    if (!scene.cloudState.empty()) presentCloud(cloud, scene.cloudState);

    QQuickView view;
    view.engine()->addImportPath("qrc:/qt/qml");
    installGalleryIcons(*view.engine(), temp / "logos");
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Every scene with state reaches it through the app root, as the window does.
    if (scene.source == root) {
      view.setInitialProperties({{"app", QVariant::fromValue(&app)}, {"forcePhone", scene.phone}});
    } else if (scene.source.endsWith("ApprovalScene.qml") || scene.models || scene.takesState) {
      QVariantMap properties = scene.properties;
      properties.insert("app", QVariant::fromValue(&app));
      view.setInitialProperties(properties);
    }
    view.resize(scene.width, scene.height);
    view.setSource(QUrl(scene.source));
    if (view.status() != QQuickView::Ready) {
      for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
      std::fprintf(stderr, "gallery: %s did not load\n", scene.name.c_str());
      ++failures;
      continue;
    }
    view.show();
    if (scene.afterLoad && view.rootObject()) scene.afterLoad(*view.rootObject());
    // The welcome's elements come in one after another over about 1.3 s.
    const bool welcome = scene.name.starts_with("welcome") || scene.name == "root-welcome";
    settle(welcome                                                                 ? 1800
           : scene.name.starts_with("toast") || scene.name.starts_with("approval") ? 700
                                                                                   : 450);
    const QImage image = view.grabWindow();
    const QString file = out + "/" + QString::fromStdString(scene.name) + ".png";
    if (image.isNull() || !image.save(file)) {
      std::fprintf(stderr, "gallery: couldn't save %s\n", qPrintable(file));
      ++failures;
    }
    if (scene.models) Catalog::setPhysicalMemorySource(nullptr);
    releaseHeldWork();
  }
  std::filesystem::remove_all(temp);
  if (warnings) std::fprintf(stderr, "gallery: %d QML warning(s)\n", warnings);
  return failures || warnings ? 1 : 0;
}
