/*
 * Serves round logos to QML image items through two image providers, and tells a view what kind of
 * picture suits a title. art() picks the kind and, for network logos, the candidate addresses;
 * memorySource() and loadSource() pack addresses into an image id with idOf(), and the providers
 * unpack it with urlsOf(). IconProvider runs the load in an IconJob on its own pool, and the
 * result reaches the IconResponse as a signal. IconMemoryProvider answers within the call, from
 * memory or disk. install() gives both the same loader, so what one keeps in memory the other can
 * find.
 */
#include "ui/IconProvider.h"

#include <QColor>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QRunnable>

#include <algorithm>
#include <mutex>
#include <stop_token>

namespace brisel::ui {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QStringList textList(const std::vector<std::string>& values) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(values.size()));
  for (const auto& each : values) out.append(text(each));
  return out;
}

std::vector<std::string> stdList(const QStringList& values) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(values.size()));
  for (const auto& each : values) out.push_back(each.toStdString());
  return out;
}

// One load on a worker of the provider's pool; says when it is done through its signal, which Qt
// drops when the response has gone in the meantime.
class IconJob : public QObject, public QRunnable {
  Q_OBJECT
 public:
  IconJob(std::shared_ptr<IconLoader> loader, std::vector<std::string> urls, std::stop_token response,
          std::stop_token provider)
      : loader_(std::move(loader)), urls_(std::move(urls)), response_(response), provider_(provider) {}

  void run() override {
    // load() takes one token, so either source, the response or the provider, is passed on to this
    // one. It is declared before the callbacks so that it outlives them. A stop requested before
    // the job began fires while they are constructed, and load() then returns at its first check.
    std::stop_source stop;
    const std::stop_callback onResponse(response_, [&stop] { stop.request_stop(); });
    const std::stop_callback onProvider(provider_, [&stop] { stop.request_stop(); });
    QImage image;
    if (const auto found = loader_->load(urls_, stop.get_token())) image = IconProvider::round(found->image);
    // Emitted on a stop or a miss as well, with a null image, because Qt waits for `finished` even
    // after a cancel.
    Q_EMIT done(image);
  }

 Q_SIGNALS:
  void done(const QImage& image);

 private:
  std::shared_ptr<IconLoader> loader_;
  std::vector<std::string> urls_;
  std::stop_token response_;
  std::stop_token provider_;
};

class IconResponse : public QQuickImageResponse {
  Q_OBJECT
 public:
  ~IconResponse() override { stop_.request_stop(); }

  std::stop_token token() const { return stop_.get_token(); }
  QQuickTextureFactory* textureFactory() const override {
    return image_.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(image_);
  }
  QString errorString() const override { return {}; }
  // Only asks the load to stop; `finished` still comes by way of the job's signal.
  void cancel() override { stop_.request_stop(); }

 public Q_SLOTS:
  // No logo is no error: an image item warns of every error, and a logo that no candidate yields
  // is an ordinary outcome. It finishes without a picture (an empty texture), which the view
  // tells apart by its size.
  void finish(const QImage& image) {
    image_ = image;
    Q_EMIT finished();
  }

 private:
  std::stop_source stop_;
  QImage image_;
};

}  // namespace

IconProvider::IconProvider(std::shared_ptr<IconLoader> loader, app::LogoOrigins origins, int workers)
    : loader_(std::move(loader)), origins_(std::move(origins)) {
  pool_.setMaxThreadCount(std::max(workers, 1));
}

IconProvider::~IconProvider() {
  // The stop comes first, or the wait would last as long as the running loads. Jobs still queued
  // run too, find the stop already requested and deliver an empty image.
  stop_.request_stop();
  pool_.waitForDone();
}

QQuickImageResponse* IconProvider::requestImageResponse(const QString& id, const QSize&) {
  auto* response = new IconResponse;
  auto urls = urlsOf(id);
  if (urls.empty() || !loader_) {
    // Queued, because a direct call would emit `finished` before the caller holds the response and
    // can listen to it.
    QMetaObject::invokeMethod(response, "finish", Qt::QueuedConnection, Q_ARG(QImage, QImage()));
    return response;
  }
  auto* job = new IconJob(loader_, std::move(urls), response->token(), stop_.get_token());
  job->setAutoDelete(true);
  // Connected before the start, or a quick job could emit with nobody listening. The signal is
  // raised on a worker and so is queued to the response's thread.
  QObject::connect(job, &IconJob::done, response, &IconResponse::finish);
  // The pool deletes the job after run(), so `job` must not be touched from here on.
  pool_.start(job);
  return response;
}

QString IconProvider::idOf(const std::vector<std::string>& urls) {
  QByteArray joined;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    // A newline parts the addresses, so none may contain one. For example, "a" and "b" are joined
    // and encoded as "YQpi". The URL alphabet without padding keeps '/', '+' and '=' out of the
    // image address.
    if (i) joined.append('\n');
    joined.append(urls[i].data(), static_cast<qsizetype>(urls[i].size()));
  }
  return QString::fromLatin1(joined.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::vector<std::string> IconProvider::urlsOf(const QString& id) {
  // Any character outside the alphabet makes the whole id yield an empty list instead of garbled
  // addresses, and the providers answer that with no picture.
  const auto decoded = QByteArray::fromBase64Encoding(
      id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  std::vector<std::string> out;
  if (!decoded || decoded.decoded.isEmpty()) return out;
  for (const auto& line : decoded.decoded.split('\n'))
    if (!line.isEmpty()) out.emplace_back(line.constData(), static_cast<std::size_t>(line.size()));
  return out;
}

QImage IconProvider::round(const QImage& image) {
  if (image.isNull()) return {};
  // The shorter side sets the circle, and the middle of the longer one is kept: a 128 × 64 logo
  // gives a 64-pixel circle and is drawn from x = -32.
  const int side = std::min(image.width(), image.height());
  QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  painter.drawImage(QPoint(-(image.width() - side) / 2, -(image.height() - side) / 2), image);
  painter.end();
  return out;
}

void IconProvider::install(QQmlEngine& engine, std::shared_ptr<IconLoader> loader, app::LogoOrigins origins) {
  // Takes a copy of the pointer; the next line moves it away, so swapping the two would leave this
  // provider with a null loader. The engine owns both providers.
  engine.addImageProvider(QString::fromLatin1(memoryName), new IconMemoryProvider(loader));
  engine.addImageProvider(QString::fromLatin1(name), new IconProvider(std::move(loader), std::move(origins)));
}

IconMemoryProvider::IconMemoryProvider(std::shared_ptr<IconLoader> loader)
    : QQuickImageProvider(QQuickImageProvider::Image), loader_(std::move(loader)) {}

QImage IconMemoryProvider::requestImage(const QString& id, QSize* size, const QSize&) {
  // The view found the logo in memory just before asking; a load on a worker may have evicted it
  // since, and then it is still on disk.
  QImage image;
  const auto urls = IconProvider::urlsOf(id);
  // memorySource() puts exactly one address in the id; any other count gives a null image.
  if (loader_ && urls.size() == 1)
    if (const auto found = loader_->kept(urls.front())) image = IconProvider::round(*found);
  if (size) *size = image.size();
  return image;
}

MarketLogoHelpers::MarketLogoHelpers(IconProvider* provider, QObject* parent)
    : QObject(parent), provider_(provider) {}

MarketLogoHelpers* MarketLogoHelpers::create(QQmlEngine* engine, QJSEngine*) {
  // Null when install() has not yet run on this engine. The helpers then still work, but with no
  // network logos and with empty image sources.
  auto* provider =
      engine ? dynamic_cast<IconProvider*>(engine->imageProvider(QString::fromLatin1(IconProvider::name)))
             : nullptr;
  return new MarketLogoHelpers(provider);
}

const std::vector<std::string>& MarketLogoHelpers::bundledNames() {
  // The folder is listed once, on the first call, and the list is shared afterwards.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    const QDir folder(QStringLiteral(":/brisel/logos"));
    // Drops the ".png" of each name, so mk-abc.png is listed as "mk-abc".
    for (const QString& file : folder.entryList({QStringLiteral("mk-*.png")}, QDir::Files, QDir::Name))
      out.push_back(file.chopped(4).toStdString());
    // art() searches this list by binary search on std::string, which needs plain byte order; the
    // order QDir gives may differ.
    std::sort(out.begin(), out.end());
    return out;
  }();
  return names;
}

QVariantMap MarketLogoHelpers::art(const QString& key, const QString& name, const QString& remote) const {
  using app::MarketLogo;
  const std::string title = name.toStdString();
  QVariantMap out{{"letter", text(MarketLogo::letter(title))}};
  // A key settles the matter, whatever the name or remote address. The letter is already in the
  // map, so every kind of answer carries it.
  if (!key.isEmpty()) {
    out.insert("kind", QStringLiteral("mark"));
    return out;
  }
  const app::LogoOrigins origins = provider_ ? provider_->origins() : app::LogoOrigins{};
  // Local art is looked up only without a remote address: first a bundled picture, then a tile. A
  // given address goes straight to the network candidates.
  if (remote.isEmpty()) {
    std::string resource = "mk-" + MarketLogo::symbol(title);
    // Lowered because the search is case-sensitive: a symbol "ABC" matches only the listed name
    // "mk-abc".
    resource = QString::fromStdString(resource).toLower().toStdString();
    const auto& names = bundledNames();
    if (std::binary_search(names.begin(), names.end(), resource)) {
      out.insert("kind", QStringLiteral("resource"));
      out.insert("source", QStringLiteral("qrc:/brisel/logos/") + text(resource) + QStringLiteral(".png"));
      return out;
    }
    if (const auto asset = MarketLogo::asset(title)) {
      out.insert("kind", QStringLiteral("tile"));
      out.insert("flag", text(asset->flag.value_or("")));
      out.insert("symbol", text(asset->symbol));
      out.insert("tint", QColor(asset->tint[0], asset->tint[1], asset->tint[2]));
      return out;
    }
  }
  // Without a provider nothing could load an address, so the list stays empty and the answer falls
  // back to the letter.
  const auto urls = provider_ ? (remote.isEmpty() ? MarketLogo::iconCandidates(title, origins)
                                                  : MarketLogo::withFallbacks(remote.toStdString(), origins))
                              : std::vector<std::string>{};
  if (urls.empty()) {
    out.insert("kind", QStringLiteral("letter"));
    return out;
  }
  out.insert("kind", QStringLiteral("network"));
  out.insert("urls", textList(urls));
  return out;
}

QString MarketLogoHelpers::memorySource(const QStringList& urls) const {
  if (!provider_ || !provider_->loader() || urls.isEmpty()) return {};
  // Packs just the address that was found, not the whole list. If that logo is evicted before the
  // image is requested, kept() turns to the disk.
  const auto found = provider_->loader()->cached(stdList(urls));
  if (!found) return {};
  return QStringLiteral("image://") + QString::fromLatin1(IconProvider::memoryName) + "/" +
         IconProvider::idOf({found->url});
}

// Packs all the candidates in their order, since load() on the worker decides which one answers.
QString MarketLogoHelpers::loadSource(const QStringList& urls) const {
  if (!provider_ || urls.isEmpty()) return {};
  return QStringLiteral("image://") + QString::fromLatin1(IconProvider::name) + "/" +
         IconProvider::idOf(stdList(urls));
}

}  // namespace brisel::ui

#include "IconProvider.moc"
