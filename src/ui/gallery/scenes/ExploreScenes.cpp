/*
 * Builds the scenes for the Explore page, its smaller pieces and the browser frame. Before the app
 * starts, the parts hook can write made-up TVL figures into a disk cache in the scene's folder and
 * hand that cache to the app, so the trending states come from stored data. Page scenes can also
 * add saved sites through the state hook. Both kinds of scene then settle for a fixed time after
 * loading, before the picture is taken.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/browser/EngineSandbox.h"
#include "app/stores/ExploreData.h"
#include "wallet/market/ExploreAPI.h"
#include "wallet/market/MarketDiskCache.h"

namespace brisel::gallery {

namespace {

enum class Figures { none, small, trending };

// The TVL figures the Explore store finds in its cache at launch: none (its load fails), only small
// ones (nothing trends), or a spread of large ones with their weekly changes.
void figures(app::AppRoot::Parts& parts, const std::filesystem::path& folder, Figures kind) {
  // Leaves parts.marketCache as it was and makes no folder, so a scene with no figures gets no
  // cache from here.
  if (kind == Figures::none) return;
  const auto cacheFolder = folder / "explore-cache";
  std::filesystem::create_directories(cacheFolder);
  wallet::MarketDiskCache cache(cacheFolder);
  std::map<std::string, wallet::ExploreTVL> tvl;
  // Counts only the dapps that have a llama key, and is raised before use, so the division below
  // starts at 1. Small figures run 2.5 million with +2.0, then 5 million with +1.0. Trending ones
  // run 9.8 billion with +10.8, then 4.9 billion with +8.9; every fourth has no change, and from
  // the seventh the change is negative, 12.7 - 13.3 = -0.6.
  int i = 0;
  for (const auto& dapp : app::ExploreData::dapps()) {
    if (!dapp.llama) continue;
    ++i;
    if (kind == Figures::small)
      tvl[*dapp.llama] = {.tvl = 2'500'000.0 * i, .change7d = 3.0 - i};
    else
      tvl[*dapp.llama] = {.tvl = 9.8e9 / i,
                          .change7d = (i % 4 == 0) ? std::nullopt : std::optional(12.7 - 1.9 * i)};
  }
  wallet::ExploreAPI::saveTVL(cache, tvl);
  // Handed over after saveTVL, so the figures are already stored when the app gets the cache.
  parts.marketCache = cache;
}

// Covers three shapes of address: one with a path and no title, one with a title of its own, and a
// local one with a port.
void yourSites(app::AppRoot& app) {
  app.savedSites()->add("https://app.uniswap.org/swap", "");
  app.savedSites()->add("https://www.blog.example/notes", "Reading list");
  app.savedSites()->add("http://localhost:8443/", "");
}

// Saved sites are added unless sites is false, which the failed and empty trending scenes pass to
// keep them out of the picture.
Scene page(std::string name, int width, QVariantMap properties, Figures kind, int height = 1000,
           bool sites = true) {
  Scene s{std::move(name), "qrc:/gallery/ExploreScene.qml", width, height};
  s.takesState = true;
  s.properties = std::move(properties);
  s.parts = [kind](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
    figures(parts, folder, kind);
  };
  if (sites) s.state = yourSites;
  // The wait gives the page time to load its figures and lay out its rows; a shorter one could
  // picture it half filled.
  s.afterLoad = [](QQuickItem&) { settle(500); };
  return s;
}

// Unlike page, it adds no saved sites, and its figures default to none, so the browser and
// add-site pieces run without a prepared cache.
Scene piece(std::string name, QString source, int width, int height, QVariantMap properties = {},
            Figures kind = Figures::none) {
  Scene s{std::move(name), std::move(source), width, height};
  s.takesState = true;
  s.properties = std::move(properties);
  s.parts = [kind](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
    figures(parts, folder, kind);
  };
  s.afterLoad = [](QQuickItem&) { settle(400); };
  return s;
}

}  // namespace

std::vector<Scene> exploreScenes() {
  const QString browser = "qrc:/gallery/BrowserScene.qml";
  // Some scenes sit on both sides of a width limit: 640 against 639 for the new tab, and a frame
  // of 559.5 against the plain 560 for the browser. Rounding those numbers would make a pair show
  // the same layout. The typed value of two spaces covers input that is blank but not empty.
  return {
      page("explore-new-wide", 640, {{"tab", "new"}}, Figures::trending),
      page("explore-new-compact", 639, {{"tab", "new"}}, Figures::trending, 1400),
      piece("explore-trending-loading", "qrc:/gallery/ExploreTrendingScene.qml", 900, 160),
      page("explore-trending-failed", 1000, {{"tab", "trending"}}, Figures::none, 560, false),
      page("explore-trending-empty", 1000, {{"tab", "trending"}}, Figures::small, 560, false),
      page("explore-trending-filled", 1000, {{"tab", "trending"}}, Figures::trending, 1000),
      page("explore-all-typed-site", 1000, {{"query", "app.example.com"}}, Figures::trending, 700),
      page("explore-all-typed-compact", 639, {{"query", "perps"}}, Figures::trending, 1000),
      page("explore-all-suggestions", 1000, {{"query", "pendel"}}, Figures::trending, 900),
      page("explore-all-empty", 1000, {{"query", "zzqx wvvk"}}, Figures::trending, 600),
      piece("explore-rows-cards", "qrc:/gallery/ExploreRowsScene.qml", 1000, 720, {}, Figures::trending),
      piece("explore-add-site-hint", "qrc:/gallery/AddSiteScene.qml", 480, 360),
      piece("explore-add-site-not-yet", "qrc:/gallery/AddSiteScene.qml", 480, 360, {{"typed", "  "}}),
      piece("explore-add-site-address", "qrc:/gallery/AddSiteScene.qml", 480, 360,
            {{"typed", "app.uniswap.org"}}),
      piece("browser-wide", browser, 560, 420),
      piece("browser-compact", browser, 560, 420, {{"frameWidth", 559.5}}),
      piece("browser-loading", browser, 900, 420, {{"loading", true}, {"progress", 0.4}}),
      piece("browser-http", browser, 900, 420, {{"url", "http://plain.example/"}}),
      piece("browser-warnings", browser, 900, 420,
            {{"warnings", QStringList{"This address looks like uniswap.org but isn't it.",
                                      "This site is new to Brisel's directory."}}}),
      piece("browser-failed", browser, 900, 420,
            {{"failure", "The server at app.example.com can't be found."}}),
      piece("browser-engine-blocked", browser, 900, 420,
            {{"engineBlock", QString::fromLatin1(app::browser::engineBlockedText)}}),
      piece("browser-menu-evm", browser, 900, 520,
            {{"connected", true},
             {"evm", true},
             {"chainName", "Ethereum"},
             {"header", "Connected: 0x5290\u20269EE7"},
             {"saved", true},
             {"menu", true}}),
      piece("browser-menu-solana", browser, 540, 520,
            {{"connected", true},
             {"chainName", "Solana"},
             {"frameWidth", 540},
             {"header", "Connected: 7xKX\u2026gAsU"},
             {"menu", true}}),
  };
}

}  // namespace brisel::gallery
