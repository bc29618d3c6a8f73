/*
 * Builds the gallery's scenes of the whole window. A shared helper fills in what they have in
 * common (root view, 1320 by 822 size, selected model not downloaded), and each scene adds its
 * name, cloud state and a set-up callback that puts the app model into the wanted state. The
 * callbacks are stored in the returned scenes, so they run against whatever model they are handed
 * and keep no reference to this function's locals.
 */
#include "ui/gallery/Scenes.h"

#include "app/workspace/WorkspaceRecords.h"

namespace brisel::gallery {

std::vector<Scene> windowScenes() {
  const QString root = rootView;
  const auto selectedIsNotDownloaded = selectedIs(model::ModelStore::State::notDownloaded());
  std::vector<Scene> scenes;
  // The window with the views joined: a cloud reply with its chip, the prompts above an empty
  // chat, the composer's mode menu open and the settings route's three tabs.
  const auto windowScene = [&root, selectedIsNotDownloaded](
                               std::string name, std::string cloudState,
                               std::function<void(app::AppModel&, app::ToastCenter&)> setUp) {
    Scene scene{std::move(name), root, 1320, 822, std::move(setUp)};
    scene.cloudState = std::move(cloudState);
    scene.models = selectedIsNotDownloaded;
    return scene;
  };
  const auto named = [](auto& model, auto&) { model.setUser("Ada"); };
  const auto onSettings = [](std::string tab) {
    // Captures the tab by value because the returned callback outlives this call and its
    // parameter.
    return [tab](app::AppModel& model, app::ToastCenter&) {
      model.setUser("Ada");
      model.open(app::Route::settings, tab);
    };
  };
  scenes.push_back(windowScene("window-cloud-reply", "verified+cloud", [](auto& model, auto&) {
    using Role = core::Message::Role;
    model.setUser("Ada");
    // The sample figures agree with each other: 0.42 × 3,412 = 1,433.04, shown as about $1,433.
    // Change them together.
    auto reply = message(Role::assistant,
                         "ETH trades at **$3,412** right now, up 1.8% since yesterday. Your 0.42 ETH is "
                         "worth about $1,433.");
    // Set before setMessages, since the braced list copies the reply as it stands.
    reply.proof = sampleProof("verified");
    model.setMessages({message(Role::user, "What is the ETH price?"), reply});
  }));
  scenes.push_back(windowScene("window-empty-chat-on-device", "verified", named));
  scenes.push_back(windowScene("window-empty-chat-cloud", "verified+cloud", named));
  {
    auto menuOpen = windowScene("window-mode-menu-open", "verified", named);
    menuOpen.afterLoad = [](QQuickItem& item) {
      // Both lookups go by name at run time, so renaming "modeMenu" or its "popup" property still
      // compiles, and the scene then shows the menu closed.
      if (auto* menu = item.findChild<QObject*>("modeMenu"))
        if (auto* popup = menu->property("popup").value<QObject*>()) QMetaObject::invokeMethod(popup, "open");
    };
    scenes.push_back(std::move(menuOpen));
  }
  scenes.push_back(windowScene("window-settings-models", "verified", onSettings("models")));
  {
    auto memoryTab = windowScene("window-settings-memory", "verified", onSettings("memory"));
    memoryTab.memoryText = "- Keep replies short, numbers first\n- Prices in euros";
    scenes.push_back(std::move(memoryTab));
  }
  scenes.push_back(windowScene("window-settings-cloud", "verified+cloud", onSettings("cloud")));
  return scenes;
}

}  // namespace brisel::gallery
