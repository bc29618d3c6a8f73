#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> automationsScenes() {
  return {
      {.name = "typing-dots", .source = "qrc:/gallery/TypingDotsScene.qml", .width = 160, .height = 80},
      {.name = "automation-rows",
       .source = "qrc:/gallery/AutomationRowScene.qml",
       .width = 760,
       .height = 340,
       .takesState = true},
      {.name = "automation-rows-compact",
       .source = "qrc:/gallery/AutomationRowScene.qml",
       .width = 390,
       .height = 380,
       .takesState = true,
       .properties = {{"compact", true}}},
      {.name = "draft-cards",
       .source = "qrc:/gallery/DraftCardScene.qml",
       .width = 620,
       .height = 640,
       .takesState = true},
      {.name = "draft-cards-saved",
       .source = "qrc:/gallery/DraftCardScene.qml",
       .width = 620,
       .height = 640,
       .takesState = true,
       .properties = {{"saved", true}}},
      {.name = "run-entries", .source = "qrc:/gallery/RunEntryScene.qml", .width = 620, .height = 300},
      {.name = "list-buttons", .source = "qrc:/gallery/ListButtonScene.qml", .width = 560, .height = 260},
  };
}

}  // namespace brisel::gallery
