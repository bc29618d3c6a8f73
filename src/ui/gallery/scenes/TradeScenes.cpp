#include "ui/gallery/Scenes.h"

#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/MarketDiskCache.h"

namespace brisel::gallery {

namespace {

const QString scene = "qrc:/gallery/TradeTerminalScene.qml";

Scene of(std::string name, int width, int height, QVariantMap properties) {
  return {.name = std::move(name),
          .source = scene,
          .width = width,
          .height = height,
          .takesState = true,
          .properties = std::move(properties)};
}

// The Trade route in the window, on `tab`.
Scene page(std::string name, QString tab) {
  return {.name = std::move(name),
          .source = rootView,
          .width = 1280,
          .height = 900,
          .setUp = [tab](app::AppModel& model, app::ToastCenter& toasts) {
            namedAda(model, toasts);
            model.openPage("trade", tab);
          }};
}

const QString spot = "qrc:/gallery/SpotScene.qml";

Scene spotList(std::string name, int height, QString listCase, bool memes = false) {
  return {.name = std::move(name),
          .source = spot,
          .width = 560,
          .height = height,
          .takesState = true,
          .properties = {{"view", "list"}, {"listCase", listCase}, {"memes", memes}}};
}

// The whole screen over a root whose verified list is the cached copy of a few tokens (nothing else
// loads: searches fail and the holdings stay empty).
Scene spotScreen(std::string name, int width, bool memes) {
  return {.name = std::move(name),
          .source = spot,
          .width = width,
          .height = 700,
          .takesState = true,
          .properties = {{"view", "screen"}, {"memes", memes}},
          .parts = [](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
            const auto caches = folder / "spot-cache";
            std::filesystem::create_directories(caches);
            const auto row = [](std::string id, std::string symbol, double price, double volume,
                                std::vector<std::string> tags) {
              wallet::JupiterTokenRow r;
              r.id = std::move(id);
              r.symbol = symbol;
              r.name = symbol == "JUP"    ? "Jupiter"
                       : symbol == "BONK" ? "Bonk"
                       : symbol == "WIF"  ? "dogwifhat"
                                          : "Raydium";
              r.decimals = 6;
              r.price = price;
              r.change24h = volume > 700 ? 2.4 : -1.3;
              r.liquidity = volume * 60000;
              r.volume24h = volume;
              r.tags = std::move(tags);
              return r;
            };
            const std::vector<wallet::JupiterTokenRow> rows = {
                row("JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "JUP", 0.9012, 900, {"verified"}),
                row("4k3Dyjzvzp8eMZWUXbBCjEvwSkkk59S5iCNLY3QrkX6R", "RAY", 2.31, 700, {"verified"}),
                row("DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "BONK", 0.0000212, 800, {"meme"}),
                row("EKpQGSJtjMFqKZ9KQanSqYXRcF8fBopzLHYxdM65zcjm", "WIF", 1.82, 600, {"meme"})};
            const wallet::MarketDiskCache cache(caches);
            cache.save("jupiter-verified", rows);
            parts.marketCache = cache;
          }};
}

}  // namespace

std::vector<Scene> tradeScenes() {
  return {
      // The terminal at 760 points and just below (the scene's margins are 20 on each side).
      of("trade-terminal-wide", 800, 1000, {{"view", "terminal"}}),
      of("trade-terminal-narrow", 799, 1500, {{"view", "terminal"}}),
      of("trade-chart-loading", 720, 360, {{"view", "chart"}, {"chartState", "loading"}}),
      of("trade-chart-failed", 720, 360, {{"view", "chart"}, {"chartState", "failed"}}),
      of("trade-chart-ready", 720, 360, {{"view", "chart"}}),
      of("trade-book-loading", 560, 200, {{"view", "book"}, {"bookCase", "loading"}}),
      of("trade-book-failed", 560, 200, {{"view", "book"}, {"bookCase", "failed"}}),
      of("trade-book-live", 560, 480, {{"view", "book"}}),
      of("trade-book-stale", 560, 480, {{"view", "book"}, {"bookCase", "stale"}}),
      of("trade-trades-empty", 560, 200, {{"view", "book"}, {"panel", "trades"}, {"noTrades", true}}),
      of("trade-trades-filled", 560, 480, {{"view", "book"}, {"panel", "trades"}}),
      of("trade-header-wide", 800, 110, {{"view", "header"}}),
      of("trade-header-narrow", 799, 200, {{"view", "header"}}),
      of("trade-menu-featured", 420, 380, {{"view", "menu"}}),
      of("trade-menu-search", 420, 300, {{"view", "menu"}, {"menuCase", "search"}}),
      of("trade-menu-no-match", 420, 200, {{"view", "menu"}, {"menuCase", "none"}}),
      of("trade-menu-loading", 420, 200, {{"view", "menu"}, {"menuCase", "loading"}}),
      of("trade-menu-failed", 420, 200, {{"view", "menu"}, {"menuCase", "failed"}}),
      of("trade-bar-range-on", 560, 90, {{"view", "bar"}}),
      of("trade-bar-range-off", 560, 90, {{"view", "bar"}, {"rangeOn", false}}),
      of("trade-bar-disabled", 560, 90, {{"view", "bar"}, {"rangeOn", false}, {"disabled", true}}),
      of("trade-done", 360, 80, {{"view", "done"}}),
      of("trade-done-note", 360, 100,
         {{"view", "done"}, {"note", "Filled 0.0075 at $64,012. Take profit and Stop loss set"}}),
      of("trade-spot-tags", 520, 60, {{"view", "tags"}}),
      of("trade-ticket-market", 340, 620, {{"view", "ticket"}}),
      of("trade-ticket-limit", 340, 700, {{"view", "ticket"}, {"ticketCase", "limit"}}),
      of("trade-ticket-notice", 340, 660, {{"view", "ticket"}, {"ticketCase", "notice"}}),
      of("trade-ticket-warning", 340, 700, {{"view", "ticket"}, {"ticketCase", "warning"}}),
      of("trade-submit-no-wallet", 340, 90, {{"view", "submit"}, {"face", "wallet"}}),
      of("trade-submit-checking", 340, 90, {{"view", "submit"}, {"face", "checking"}}),
      of("trade-submit-unreachable", 340, 130, {{"view", "submit"}, {"face", "unreachable"}}),
      of("trade-submit-deposit-held", 340, 150,
         {{"view", "submit"}, {"face", "deposit"}, {"noteCase", "held"}}),
      of("trade-submit-deposit-some", 340, 130,
         {{"view", "submit"}, {"face", "deposit"}, {"noteCase", "some"}}),
      of("trade-submit-deposit-none", 340, 130, {{"view", "submit"}, {"face", "deposit"}}),
      of("trade-submit-ready", 340, 110, {{"view", "submit"}}),
      of("trade-submit-placing", 340, 110, {{"view", "submit"}, {"placing", true}}),
      of("trade-submit-error", 340, 140,
         {{"view", "submit"}, {"orderError", "The stop loss has to be below the price for a long."}}),
      of("trade-submit-done", 340, 110, {{"view", "submit"}, {"face", "done"}}),
      of("trade-card-long", 340, 400, {{"view", "card"}}),
      of("trade-card-short", 340, 380, {{"view", "card"}, {"cardCase", "short"}}),
      of("trade-card-bare", 340, 360, {{"view", "card"}, {"cardCase", "bare"}}),
      of("trade-card-busy", 340, 400, {{"view", "card"}, {"cardCase", "busy"}}),
      of("trade-order-rows", 420, 210, {{"view", "rows"}}),
      of("trade-position-panel", 340, 560, {{"view", "panel"}}),
      spotList("spot-list-loading", 200, "loading"),
      spotList("spot-list-failed", 200, "failed"),
      spotList("spot-list-ready", 420, "ready"),
      spotList("memes-list-ready", 420, "ready", true),
      spotList("spot-search-loading", 220, "search-loading"),
      spotList("spot-search-none", 220, "search-none"),
      spotList("spot-search-failed", 300, "search-failed"),
      spotList("spot-search-failed-empty", 220, "search-failed-empty"),
      spotList("spot-search-ready", 360, "search-ready"),
      {.name = "spot-pick-prompt",
       .source = spot,
       .width = 360,
       .height = 80,
       .takesState = true,
       .properties = {{"view", "pick"}}},
      spotScreen("spot-screen-wide", 720, false),
      spotScreen("spot-screen-narrow", 719, false),
      spotScreen("memes-screen-wide", 900, true),
      page("trade-page-markets", "markets"),
      page("trade-page-positions", "positions"),
  };
}

}  // namespace brisel::gallery
