#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> settingsScenes() {
  return {
      {.name = "memory-empty",
       .source = "qrc:/gallery/MemoryScene.qml",
       .width = 700,
       .height = 480,
       .takesState = true},
      {.name = "memory-saved",
       .source = "qrc:/gallery/MemoryScene.qml",
       .width = 700,
       .height = 480,
       .takesState = true,
       .memoryText =
           "- Keep replies short, numbers first\n- I live in Berlin, show prices in euros\n- Never use "
           "more than 3x leverage"},
      {.name = "memory-editing",
       .source = "qrc:/gallery/MemoryScene.qml",
       .width = 700,
       .height = 480,
       .takesState = true,
       .properties = {{"draft",
                       "- Keep replies short, numbers first\n- Prices in euros\n- Ask before any swap over "
                       "$500"}},
       .memoryText = "- Keep replies short, numbers first\n- Prices in euros"},
  };
}

}  // namespace brisel::gallery
