/*
 * Builds scenes that show the model prompt and the model sheet with the store already put into a
 * chosen state. Each row pairs a QML file and a size with a function that writes states and byte
 * counts into the ModelStore, so no row starts a download itself. Two scenes that need no store
 * are appended at the end.
 */
#include "ui/gallery/Scenes.h"

#include "model/store/ModelCatalog.h"

namespace brisel::gallery {

std::vector<Scene> ondeviceScenes() {
  // The model views: the prompt in each state of the selected model, and the sheet.
  using State = model::ModelStore::State;
  using Catalog = model::ModelCatalog;
  const QString prompt = "qrc:/gallery/ModelPromptScene.qml";
  const QString sheet = "qrc:/gallery/ModelSheetScene.qml";
  // Memory defaults to 16 GiB (16 << 30 = 17,179,869,184 bytes), so a row names it only when the
  // amount matters. The ULL suffix is needed because the shift would overflow a 32-bit int.
  const auto modelScene = [](std::string name, QString source, int width, int height,
                             std::function<void(model::ModelStore&)> models,
                             std::uint64_t memory = 16ULL << 30) {
    Scene scene{std::move(name), std::move(source), width, height};
    scene.models = std::move(models);
    scene.memory = memory;
    return scene;
  };
  std::vector<Scene> scenes{
      modelScene("model-prompt-fly-offline", prompt, 720, 260, selectedIs(State::notDownloaded())),
      modelScene("model-prompt-paused", prompt, 720, 260,
                 selectedIs(State::notDownloaded(), 851'000'000, 2'270'000'000)),
      modelScene("model-prompt-wifi", prompt, 720, 260,
                 [](model::ModelStore& store) {
                   // The question is raised for the selected model first and then answered with
                   // no, so the prompt is shown after a refusal, not while still asking.
                   store.setCellularAsk(store.selectedID().get());
                   store.answerCellular(false);
                 }),
      modelScene("model-prompt-in-flight", prompt, 720, 260,
                 selectedIs(State::downloading(0.42), 953'400'000, 2'270'000'000)),
      modelScene("model-prompt-landing", prompt, 720, 260,
                 selectedIs(State::verifying(), 2'270'000'000, 2'270'000'000)),
      modelScene(
          "model-prompt-failed", prompt, 720, 260,
          selectedIs(State::failed("The download kept failing: the server closed the connection. Check your "
                                   "connection and try again; what was already downloaded is kept."))),
      modelScene("model-prompt-ready", prompt, 720, 260, selectedIs(State::ready())),
      modelScene("model-sheet-fresh", sheet, 1100, 560, [](model::ModelStore&) {}),
      modelScene("model-sheet-downloading", sheet, 1100, 560,
                 [](model::ModelStore& store) {
                   // Total, received bytes and fraction are set separately and must be kept in
                   // agreement by hand: 1,021,500,000 of 2,270,000,000 is the 0.45 given to the
                   // state.
                   store.setTotal(Catalog::fullID(), 2'270'000'000);
                   store.setReceived(Catalog::fullID(), 1'021'500'000);
                   store.setState(Catalog::fullID(), State::downloading(0.45));
                   // The lite model gets received bytes but no state or total here, so the sheet
                   // shows it beside a running download with part of its bytes present.
                   store.setReceived(Catalog::liteID(), 312'000'000);
                 }),
      modelScene("model-sheet-ready", sheet, 1100, 560,
                 [](model::ModelStore& store) {
                   store.setState(Catalog::fullID(), State::ready());
                   store.setState(Catalog::liteID(), State::ready());
                 }),
      modelScene("model-sheet-verifying-failed", sheet, 1100, 560,
                 [](model::ModelStore& store) {
                   // One scene covers two states, since the sheet shows both models: the full one
                   // verifying and the lite one failed with a message.
                   store.setState(Catalog::fullID(), State::verifying());
                   store.setState(Catalog::liteID(),
                                  State::failed("The server answered 404. Try again in a little while."));
                 }),
      modelScene(
          "model-sheet-too-little-memory", sheet, 1100, 560,
          [](model::ModelStore& store) { store.setState(Catalog::liteID(), State::ready()); }, 6ULL << 30),
  };

  // These rows skip modelScene, so their models function and memory keep the defaults of Scene.
  scenes.insert(scenes.end(), {
                                  {"holo-kit", "qrc:/gallery/HoloScene.qml", 820, 520},
                                  {"model-ring", "qrc:/gallery/ModelRingScene.qml", 560, 200},
                              });
  return scenes;
}

}  // namespace brisel::gallery
