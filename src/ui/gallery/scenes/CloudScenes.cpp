/*
 * Builds the scenes for proof chips, the proof sheet and the cloud prompt, mode menu and settings,
 * and turns a preset word into a cloud status. The proof scenes carry their sample data in
 * properties, while the cloud scenes carry a view name and a cloudState text. Those texts begin
 * with the words presentCloud tests for, so a new state needs a branch there as well as a scene
 * here.
 */
#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

// Matches by prefix, so "verified" and "verified+cloud" present the same status and the suffix has
// no effect here. The tests are separate ifs, but no prefix begins another: "evidence-failed" does
// not start with "failed". A preset that matches none leaves the status untouched.
void presentCloud(app::CloudStatus& status, const std::string& preset) {
  using State = app::CloudStatus::State;
  const std::vector<cloud::VeskAICloud::Model> models{{"Qwen/Qwen3.8-27B", "Qwen 3.8 27B"},
                                                      {"zai-org/GLM-5-FP8", "GLM 5"}};
  if (preset.starts_with("checking")) status.present(State::checking, std::nullopt, true, false);
  if (preset.starts_with("no-key")) status.present(State::done, samplePreflight(true), false, false);
  if (preset.starts_with("verified"))
    status.present(State::done, samplePreflight(true), true, true, {}, models);
  if (preset.starts_with("failed")) {
    status.present(State::failed, std::nullopt, true, false, "VESK AI Cloud is busy. Try again in a moment.");
  }
  // Still State::done, as in the verified case: what differs is the preflight made with false and
  // the model list, which is not passed.
  if (preset.starts_with("evidence-failed")) status.present(State::done, samplePreflight(false), true, true);
}

std::vector<Scene> cloudScenes() {
  // The proof chips' scene, large enough for the proof sheet.
  const auto proofSheet = [](std::string name, QVariantMap properties) {
    return Scene{.name = std::move(name),
                 .source = "qrc:/gallery/ProofScene.qml",
                 .width = 760,
                 .height = 760,
                 .takesState = true,
                 .properties = std::move(properties)};
  };
  std::vector<Scene> scenes{
      {.name = "proof-chips",
       .source = "qrc:/gallery/ProofScene.qml",
       .width = 520,
       .height = 220,
       .takesState = true,
       .properties = {{"proofs", sampleProofs({"verified", "preflight", "unsigned", "failed"})}}},
      proofSheet("proof-sheet-verified", {{"proofs", sampleProofs({"verified"})}, {"openSheet", 0}}),
      proofSheet("proof-sheet-failed", {{"proofs", sampleProofs({"failed"})}, {"openSheet", 0}}),
      proofSheet("proof-sheet-preflight-measurements",
                 {{"proofs", sampleProofs({"preflight"})}, {"openSheet", 0}, {"measurementsOpen", true}}),
  };
  // Only the size, view and state vary between these scenes. The two mode-menu scenes, for
  // instance, differ in nothing but their name and the "+cloud" suffix.
  const auto cloudScene = [](std::string name, int width, int height, std::string view, std::string state) {
    return Scene{.name = std::move(name),
                 .source = "qrc:/gallery/CloudScene.qml",
                 .width = width,
                 .height = height,
                 .takesState = true,
                 .properties = QVariantMap{{"view", QString::fromStdString(view)}},
                 .cloudState = std::move(state)};
  };
  scenes.push_back(cloudScene("cloud-prompt-checking", 680, 170, "prompt", "checking+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-no-key", 680, 170, "prompt", "no-key+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-verified", 680, 170, "prompt", "verified+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-failed", 680, 170, "prompt", "failed+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-evidence-failed", 680, 170, "prompt", "evidence-failed+cloud"));
  scenes.push_back(cloudScene("mode-menu-device-open", 420, 300, "menu", "verified"));
  scenes.push_back(cloudScene("mode-menu-cloud-open", 420, 300, "menu", "verified+cloud"));
  scenes.push_back(cloudScene("cloud-settings-no-key", 720, 680, "settings", "no-key"));
  scenes.push_back(cloudScene("cloud-settings-saved", 720, 680, "settings", "verified+cloud"));
  scenes.push_back(cloudScene("cloud-settings-evidence-failed", 720, 680, "settings", "evidence-failed"));

  return scenes;
}

}  // namespace brisel::gallery
