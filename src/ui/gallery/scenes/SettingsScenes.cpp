#include "ui/gallery/Scenes.h"

#include "app/settings/SafetySettingsState.h"

namespace brisel::gallery {

std::vector<Scene> settingsScenes() {
  std::vector<Scene> scenes{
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
      {.name = "setting-rows", .source = "qrc:/gallery/SettingRowScene.qml", .width = 680, .height = 380},
  };
  // The page on each of its own tabs (the memory, models and cloud panes have scenes of their own).
  for (const char* tab : {"profile", "safety", "home", "sites"}) {
    Scene scene{"settings-" + std::string(tab), "qrc:/gallery/SettingsTabScene.qml", 820, 640};
    scene.setUp = namedAda;
    scene.takesState = true;
    scene.properties = {{"tab", QString::fromUtf8(tab)}};
    scenes.push_back(std::move(scene));
  }
  // The safety note for a second limit: lowered to $250, which needs no password.
  Scene lowered{"settings-safety-250", "qrc:/gallery/SettingsTabScene.qml", 820, 640};
  lowered.takesState = true;
  lowered.properties = {{"tab", "safety"}};
  lowered.afterLoad = [](QQuickItem& root) {
    if (auto* state = root.findChild<app::SafetySettingsState*>()) state->choose(250);
  };
  scenes.push_back(std::move(lowered));
  return scenes;
}

}  // namespace brisel::gallery
