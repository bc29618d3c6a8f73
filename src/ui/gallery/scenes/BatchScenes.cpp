/*
 * Produces pictures of a batch plan as a card and as a sheet, in each of eight states. Every scene
 * gets its own fixture wallets, and its after-load hook adds a sample plan to the app, hands the
 * plan's id to the QML root and, for some states, starts or ends a run.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "ui/fixtures/BatchWallets.h"

namespace brisel::gallery {

std::vector<Scene> batchScenes() {
  std::vector<Scene> scenes;
  // The card or the sheet of a sample plan in `state`; "sending" is a run under way, "failed" a run
  // that stopped at row 3 with the wallet's sentence, "gone" a plan id the store doesn't have.
  const auto add = [&](const std::string& view, const std::string& state, int height) {
    // For example, `add("card", "failed", 500)` gives "batch-card-failed", 560 wide and 500 high.
    Scene s{.name = "batch-" + view + "-" + state,
            .source = "qrc:/gallery/BatchScene.qml",
            .width = view == "card" ? 560 : 500,
            .height = height};
    s.takesState = true;
    s.properties = {{"view", QString::fromStdString(view)}};
    // Both lambdas below share this one object, so `finish` in the hook acts on the same wallets
    // the app was given. They capture it by value, which keeps it alive after `add` returns.
    auto wallets = std::make_shared<fixtures::BatchWallets>();
    s.walletSource = [wallets](platform::MainExecutor&) { return wallets; };
    s.afterLoad = [wallets, state](QQuickItem& root) {
      auto* app = root.property("app").value<app::AppRoot*>();
      app->wallets()->reloadLocal();
      if (state == "gone") {
        // Returning before a plan is added leaves the store without this id, which is the state to
        // be shown.
        root.setProperty("planId", QStringLiteral("5D1C7B0E-0000-4000-8000-000000000000"));
        return;
      }
      // The plan is made for the fixture wallet's own record id, after the app has reloaded its
      // wallets.
      const auto plan = fixtures::batchPlan(state, wallets->record.id);
      app->batches()->add(plan);
      root.setProperty("planId", QString::fromStdString(plan.id));
      if (state == "sending") app->batches()->run(plan.id);
      if (state == "failed") {
        // The run has to be started before `finish` can end it with this sentence; "sending"
        // starts one and leaves it open.
        app->batches()->run(plan.id);
        wallets->finish(
            std::string("Row 3 didn't go out: insufficient funds for gas * price + value. The rest "
                        "weren't sent; Resume sends them."));
      }
      settle(100);
    };
    scenes.push_back(std::move(s));
  };
  // Each row holds a state, the card's height and the sheet's height, so eight rows give sixteen
  // scenes. The tuple type is spelled out because nested braces alone can't be deduced.
  for (const auto& [state, card, sheet] :
       std::vector<std::tuple<std::string, int, int>>{{"fresh", 520, 900},
                                                      {"sending", 480, 820},
                                                      {"stopped", 480, 820},
                                                      {"failed", 500, 860},
                                                      {"done", 460, 800},
                                                      {"gone", 140, 240},
                                                      {"blocked", 460, 900},
                                                      {"long", 620, 1100}}) {
    add("card", state, card);
    add("sheet", state, sheet);
  }
  return scenes;
}

}  // namespace brisel::gallery
