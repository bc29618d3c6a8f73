/*
 * Builds the gallery scenes for the settings pages: the memory pane, the rows, the page on four of
 * its tabs, a changed safety limit and a filled list of connected sites. A scene is plain data
 * plus optional functions, which are stored here and run later by whoever shows the scene.
 * Anything those functions need must therefore be captured by value or shared, not referenced.
 */
#include "ui/gallery/Scenes.h"

#include "app/settings/SafetySettingsState.h"
#include "platform/Date.h"
#include "ui/fixtures/Doubles.h"
#include "wallet/dapps/DappPermissions.h"

#include <memory>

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
    // The values are positional: name, source, width, height. The other fields are set by name
    // below.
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
  // Runs on the loaded page because the state is looked up among the root item's children. If it
  // isn't found, the scene keeps its opening limit.
  lowered.afterLoad = [](QQuickItem& root) {
    if (auto* state = root.findChild<app::SafetySettingsState*>()) state->choose(250);
  };
  scenes.push_back(std::move(lowered));
  // Sites: two connected sites of the Main wallet, one on Base with a Solana key too, and one whose
  // wallet was deleted.
  Scene sites{"settings-sites-connected", "qrc:/gallery/SettingsTabScene.qml", 820, 640};
  sites.takesState = true;
  sites.properties = {{"tab", "sites"}};
  sites.wallets = [](app::FixedWalletSource& source) {
    source.records.push_back(fixtures::walletRecord("Main", 1));
  };
  // parts.dappSites takes a plain pointer, so something must own the permissions after the
  // function below returns. The lambda holds this store, and copies of the scene share it.
  auto store = std::make_shared<std::unique_ptr<wallet::DappPermissions>>();
  sites.parts = [store](app::AppRoot::Parts& parts, const std::filesystem::path&) {
    // Drops the permissions of an earlier run before new ones are built.
    store->reset();
    const auto main = fixtures::walletRecord("Main", 1);
    const platform::Date now = platform::Date::now();
    // The clock given to the permissions reads this shared value at the time of the call, so
    // changing it between connects backdates them: three days, one day, then two hours. It stays
    // at two hours afterwards.
    auto ago = std::make_shared<double>(3 * 86400);
    *store = std::make_unique<wallet::DappPermissions>(parts.defaults, parts.main,
                                                       [ago, now] { return now.adding(-*ago); });
    auto& permissions = **store;
    // A random wallet id matches no record in the source, which is what makes this wallet a
    // deleted one.
    permissions.connect(*wallet::DappOrigin::fromURL("https://old.example.org"), platform::Uuid::random(),
                        "0x52908400098527886E0F7030069857D2E4169EE7", 1);
    *ago = 86400;
    // main.id must equal the id of the record put in sites.wallets, so both come from walletRecord
    // with the same arguments.
    permissions.connect(*wallet::DappOrigin::fromURL("https://app.uniswap.org"), main.id,
                        "0x8ba1f109551bD432803012645Ac136ddd64DBA72", 8453);
    permissions.connectSolana(*wallet::DappOrigin::fromURL("https://app.uniswap.org"), main.id,
                              "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin");
    *ago = 7200;
    permissions.connect(*wallet::DappOrigin::fromURL("https://app.aave.com"), main.id,
                        "0x8ba1f109551bD432803012645Ac136ddd64DBA72", 1);
    parts.dappSites = &permissions;
  };
  scenes.push_back(std::move(sites));
  return scenes;
}

}  // namespace brisel::gallery
