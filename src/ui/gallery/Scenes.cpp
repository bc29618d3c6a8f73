/*
 * Builds and adjusts gallery scenes and supplies what the render loop needs around each picture:
 * time for events, work that stays blocked until the grab, and logos drawn locally. The functions
 * put into a scene run later, so they own what they captured. Blocking work registers its release
 * in one shared list, which has to be emptied after a picture and before the next scene registers
 * its own.
 */
#include "ui/gallery/Scenes.h"

#include "app/trade/MarketLogo.h"
#include "ui/IconProvider.h"
#include "wallet/market/MarketHTTPCache.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

#include <future>
#include <memory>

namespace brisel::gallery {

namespace {

// Work a scene holds up until its picture is taken (a read or a signing that is still running),
// let go right after it.
std::vector<std::function<void()>> afterPicture;

}  // namespace

void settle(int milliseconds) {
  // The nested event loop keeps timers and rendering going during the wait; a sleep on this thread
  // would freeze the animations.
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

std::function<void()> heldUntilPicture() {
  // The promise sits behind a shared_ptr because std::function needs a copyable callable and a
  // promise can only be moved. The shared future lets copies of the returned function wait too,
  // and a wait after the release returns at once.
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  afterPicture.push_back([release] { release->set_value(); });
  return [released] { released.wait(); };
}

void releaseHeldWork() {
  for (auto& release : afterPicture) release();
  // A second set_value on the same promise throws, so the releases are dropped once they have run.
  afterPicture.clear();
}

Scene acting(std::string name, QString source, int width, int height, SetUp setUp,
             std::function<void(QQuickItem&)> afterLoad) {
  Scene scene{std::move(name), std::move(source), width, height, std::move(setUp)};
  scene.afterLoad = std::move(afterLoad);
  return scene;
}

Scene refusingNetworks(Scene s, std::vector<std::string> chainIDs, bool prices) {
  // The earlier hook moves into the new one and runs first, so the failures come on top of its
  // wallets. A scene without a wallet hook now has one, which makes the render loop use the fixed
  // wallet source instead of the list that never loads.
  s.wallets = [wallets = std::move(s.wallets), chainIDs](app::FixedWalletSource& source) {
    if (wallets) wallets(source);
    source.failing.insert(chainIDs.begin(), chainIDs.end());
  };
  s.parts = [parts = std::move(s.parts), chainIDs, prices](app::AppRoot::Parts& root,
                                                             const std::filesystem::path& folder) {
    if (parts) parts(root, folder);
    for (const auto& id : chainIDs) root.defaults->set(wallet::Chain::rpcSettingKey(id), std::string("localhost 8545"));
    if (prices) root.defaults->set("brisel.market.prices", std::string("localhost 8545"));
  };
  return s;
}

std::vector<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name) {
  std::vector<QQuickItem*> found;
  if (!item) return found;
  if (item->objectName() == name) found.push_back(item);
  for (auto* child : item->childItems()) {
    auto more = itemsNamed(child, name);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

void namedAda(app::AppModel& model, app::ToastCenter&) { model.setUser("Ada"); }

namespace {

// A coin's picture as a logo service would send it: a square PNG, a glossy disc with its ticker.
std::string drawnLogo(const QColor& colour, const QString& text) {
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(colour.darker(130));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Beyond the 70 pixel radius the gradient keeps its last colour: the corner at (96, 96) is about
  // 92 pixels from (34, 28) and shows plain `colour`.
  QRadialGradient gloss(QPointF(34, 28), 70);
  gloss.setColorAt(0, colour.lighter(135));
  gloss.setColorAt(1, colour);
  painter.setBrush(gloss);
  painter.setPen(Qt::NoPen);
  painter.drawRect(0, 0, 96, 96);
  QFont font;
  font.setPixelSize(34);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, 96, 96), Qt::AlignCenter, text);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

void installGalleryIcons(QQmlEngine& engine, const std::filesystem::path& cacheFolder) {
  const app::LogoOrigins origins{.coinIcons = galleryLogoOrigin,
                                 .stockLogos = galleryLogoOrigin,
                                 .ipfsGateway = "",
                                 .ipfsGateway2 = "",
                                 .imageProxy = ""};
  // This cache and the loader below get the same folder, and the pictures are stored before the
  // provider is installed.
  wallet::MarketHTTPCache kept(cacheFolder, ui::IconLoader::defaultDiskBytes, platform::Date::now,
                               wallet::MarketHTTPCache::Policy::anyAge);
  platform::HttpResponseHead head;
  head.status = 200;
  const struct {
    const char* name;
    QColor colour;
    const char* text;
  } coins[] = {{"kPEPE", QColor(64, 150, 62), "PE"},
               {"WIF", QColor(196, 140, 90), "WIF"},
               {"kBONK", QColor(240, 150, 40), "BK"}};
  for (const auto& coin : coins) {
    if (const auto url = app::MarketLogo::coinIcon(coin.name, origins))
      kept.store(*url, head, drawnLogo(coin.colour, QString::fromLatin1(coin.text)));
  }
  kept.store(galleryTokenLogo, head, drawnLogo(QColor(78, 31, 150), QStringLiteral("TK")));
  ui::IconProvider::install(engine,
                            std::make_shared<ui::IconLoader>(ui::IconLoader::Options{
                                .cacheFolder = cacheFolder, .allowLoopbackHttp = true}),
                            origins);
}

std::function<void(model::ModelStore&)> selectedIs(model::ModelStore::State state, std::int64_t received,
                                                   std::int64_t total) {
  return [=](model::ModelStore& store) {
    const auto id = store.selectedID().get();
    // Zero leaves the store's own figure alone: with 5 received and a total of 0, only the
    // received bytes and the state are set.
    if (total) store.setTotal(id, total);
    if (received) store.setReceived(id, received);
    store.setState(id, state);
  };
}

}  // namespace brisel::gallery
