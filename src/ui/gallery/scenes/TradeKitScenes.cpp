/*
 * Lists the scenes for the shared trading pieces, then three of the explore page: as loaded, with
 * a search text meant to match nothing, and with a short search.
 */
#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> tradeKitScenes() {
  std::vector<Scene> scenes{
      {"trade-controls", "qrc:/gallery/TradeControlsScene.qml", 860, 470},
      {"trade-status", "qrc:/gallery/TradeStatusScene.qml", 560, 400},
      {"trade-chart", "qrc:/gallery/TradeChartScene.qml", 680, 560},
      {"trade-empty", "qrc:/gallery/TradeEmptyScene.qml", 560, 420},
      {"trade-layout-wide", "qrc:/gallery/TradeLayoutScene.qml", 720, 820},
      {"trade-layout-narrow", "qrc:/gallery/TradeLayoutScene.qml", 400, 1000},
      {"market-logos", "qrc:/gallery/MarketLogoScene.qml", 1520, 500},
  };
  Scene filled{"trade-explore-filled", "qrc:/gallery/TradeExploreScene.qml", 1060, 640};
  filled.takesState = true;
  // Copied, not moved, because filled is the pattern for the two scenes below.
  scenes.push_back(filled);
  Scene empty = filled;
  empty.name = "trade-explore-empty";
  empty.afterLoad = [](QQuickItem& root) {
    // The text goes into each item with this name, and if there is none the page stays as loaded.
    for (auto* field : itemsNamed(&root, "exploreSearch"))
      field->setProperty("text", QStringLiteral("dogwifhat on mars"));
  };
  scenes.push_back(empty);
  Scene searched = filled;
  searched.name = "trade-explore-searched";
  searched.afterLoad = [](QQuickItem& root) {
    for (auto* field : itemsNamed(&root, "exploreSearch")) field->setProperty("text", QStringLiteral("xyz"));
  };
  scenes.push_back(searched);
  return scenes;
}

}  // namespace brisel::gallery
