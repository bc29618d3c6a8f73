/*
 * Builds the gallery scenes that need only a name, a QML file, a width and a height; none of them
 * sets state, wallets or callbacks.
 */
#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

std::vector<Scene> kitScenes() {
  // Rows may share a QML file: the three tab scenes differ here only in name and width (720, 560
  // and 380), so a changed width changes what the scene is for.
  return {
      {"tabs-gap22", "qrc:/gallery/TabsScene.qml", 720, 80},
      {"tabs-gap16", "qrc:/gallery/TabsScene.qml", 560, 80},
      {"tabs-scrolling", "qrc:/gallery/TabsScene.qml", 380, 80},
      {"page-kit-wide", "qrc:/gallery/KitScene.qml", 1320, 822},
      {"page-kit-compact", "qrc:/gallery/KitScene.qml", 820, 760},
      {"thin-scroll", "qrc:/gallery/ScrollScene.qml", 400, 400},
      {"sheet-scaffold", "qrc:/gallery/SheetScene.qml", 1220, 640},
      {"chat-button-styles", "qrc:/gallery/ButtonStylesScene.qml", 560, 300},
      {"logo-marks", "qrc:/gallery/LogoScene.qml", 940, 400},
      {"address-text", "qrc:/gallery/AddressScene.qml", 380, 260},
      {"menus", "qrc:/gallery/MenusScene.qml", 860, 400},
      {"sheet-chrome", "qrc:/gallery/SheetChromeScene.qml", 1820, 820},
      {"sheet-form", "qrc:/gallery/SheetFormScene.qml", 1160, 560},
      {"sheet-display", "qrc:/gallery/SheetDisplayScene.qml", 1120, 620},
  };
}

}  // namespace brisel::gallery
