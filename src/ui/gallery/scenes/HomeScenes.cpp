#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> homeScenes() {
  return {
      {"market-style-picker", "qrc:/gallery/MarketStyleScene.qml", 820, 280},
  };
}

}  // namespace brisel::gallery
