#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> automationsScenes() {
  return {
      {.name = "typing-dots", .source = "qrc:/gallery/TypingDotsScene.qml", .width = 160, .height = 80},
      {.name = "list-buttons", .source = "qrc:/gallery/ListButtonScene.qml", .width = 560, .height = 260},
  };
}

}  // namespace brisel::gallery
