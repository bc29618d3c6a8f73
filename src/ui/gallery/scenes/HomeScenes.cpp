#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> homeScenes() {
  std::vector<Scene> scenes{
      {"market-style-picker", "qrc:/gallery/MarketStyleScene.qml", 820, 280},
  };
  // Each look of the markets card on an up day, a down day and before any price.
  for (const char* look :
       {"holo", "stocks", "swipe", "heatmap", "spotlight", "headline", "rings", "moodBar", "dial"}) {
    Scene scene{"markets-card-" + std::string(look), "qrc:/gallery/MarketsCardScene.qml", 1420, 380};
    scene.takesState = true;
    scene.properties = {{"look", QString::fromUtf8(look)}};
    scenes.push_back(std::move(scene));
  }
  return scenes;
}

}  // namespace brisel::gallery
