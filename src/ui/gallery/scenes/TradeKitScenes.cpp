#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> tradeKitScenes() {
  return {
      {"trade-controls", "qrc:/gallery/TradeControlsScene.qml", 860, 470},
      {"trade-status", "qrc:/gallery/TradeStatusScene.qml", 560, 400},
      {"trade-chart", "qrc:/gallery/TradeChartScene.qml", 680, 560},
      {"trade-empty", "qrc:/gallery/TradeEmptyScene.qml", 560, 420},
      {"trade-layout-wide", "qrc:/gallery/TradeLayoutScene.qml", 720, 820},
      {"trade-layout-narrow", "qrc:/gallery/TradeLayoutScene.qml", 400, 1000},
  };
}

}  // namespace brisel::gallery
