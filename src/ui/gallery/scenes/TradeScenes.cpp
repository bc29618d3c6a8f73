#include "ui/gallery/Scenes.h"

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
      page("trade-page-markets", "markets"),
      page("trade-page-positions", "positions"),
  };
}

}  // namespace brisel::gallery
