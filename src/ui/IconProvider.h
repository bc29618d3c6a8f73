#pragma once

// The logo pictures' image providers and the market logo's rules as the views reach them:
//
//   "image://icons/<list>"      loads a list of candidate addresses on the provider's workers
//                               (IconLoader::load); Qt cancels the load when the view lets go
//   "image://iconmemory/<url>"  one address's logo from memory, at once (IconLoader::cached)
//
// Both answer the logo cropped to a circle, so the views draw it as it comes. `install` puts both on
// an engine with the loader and the logo services' origins; the MarketLogos singleton of that
// engine reads them from there.

#ifndef Q_MOC_RUN
#include "app/trade/MarketLogo.h"
#include "ui/IconLoader.h"

#include <memory>
#include <stop_token>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QQuickImageProvider>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brisel::ui {

class IconProvider : public QQuickAsyncImageProvider {
 public:
  static constexpr const char* name = "icons";
  static constexpr const char* memoryName = "iconmemory";
  static constexpr int defaultWorkers = 6;

  IconProvider(std::shared_ptr<IconLoader> loader, app::LogoOrigins origins, int workers = defaultWorkers);
  // Stops the loads still running and waits for them.
  ~IconProvider() override;

  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

  const std::shared_ptr<IconLoader>& loader() const { return loader_; }
  const app::LogoOrigins& origins() const { return origins_; }

  // The id of a list of addresses in an image URL, and back.
  static QString idOf(const std::vector<std::string>& urls);
  static std::vector<std::string> urlsOf(const QString& id);
  // A logo as the views draw it: the centre square, cropped to a circle.
  static QImage round(const QImage& image);

  // Puts both providers on `engine`, which owns them from then on.
  static void install(QQmlEngine& engine, std::shared_ptr<IconLoader> loader, app::LogoOrigins origins);

 private:
  std::shared_ptr<IconLoader> loader_;
  app::LogoOrigins origins_;
  std::stop_source stop_;  // every load's, fired when the provider goes
  QThreadPool pool_;
};

class IconMemoryProvider : public QQuickImageProvider {
 public:
  explicit IconMemoryProvider(std::shared_ptr<IconLoader> loader);
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  std::shared_ptr<IconLoader> loader_;
};

// What a market logo draws, decided in C++ from its inputs (see app::MarketLogo), and the image
// sources of its network art. One per engine; without the providers on the engine no network art is
// drawn (every logo that would fetch shows its letter tile).
class MarketLogoHelpers : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(MarketLogos)
  QML_SINGLETON

 public:
  // Not default-constructible, so that the engine makes its instance through create().
  explicit MarketLogoHelpers(IconProvider* provider, QObject* parent = nullptr);
  static MarketLogoHelpers* create(QQmlEngine* engine, QJSEngine*);

  // {kind: "mark" | "resource" | "tile" | "network" | "letter", letter, and by kind: source (the
  // resource picture), flag, symbol and tint (the tile), urls (the network candidates)}. `key` and
  // `remote` empty stand for none.
  Q_INVOKABLE QVariantMap art(const QString& key, const QString& name, const QString& remote) const;
  // The "image://iconmemory/..." source of the first candidate with a logo in memory, or "".
  Q_INVOKABLE QString memorySource(const QStringList& urls) const;
  // The "image://icons/..." source that loads the candidates, or "" for none.
  Q_INVOKABLE QString loadSource(const QStringList& urls) const;

  // The base names of the app's "mk-" pictures (":/brisel/logos/mk-*.png"), listed once a run.
  static const std::vector<std::string>& bundledNames();

 private:
  IconProvider* provider_;
};

}  // namespace brisel::ui
