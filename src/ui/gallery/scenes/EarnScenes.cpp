#include "ui/gallery/Scenes.h"

#include "core/records/Message.h"
#include "ui/fixtures/EarnFixtures.h"

namespace brisel::gallery {

namespace {

const QString scene = "qrc:/gallery/EarnScene.qml";

// The window on the Earn page over `pools`, with the two USDC wallets unless `wallets` is false, after
// `then` (a link the assistant's button follows, say).
Scene page(std::string name, std::vector<wallet::EarnData::Pool> pools, bool wallets = true,
           std::string link = {}, bool phone = false) {
  Scene s{.name = std::move(name),
          .source = rootView,
          .width = phone ? 420 : 1180,
          .height = phone ? 860 : 800,
          .setUp =
              [link](app::AppModel& model, app::ToastCenter& toasts) {
                namedAda(model, toasts);
                model.openPage("earn");
                if (!link.empty()) {
                  core::Action action("Review deposit");
                  action.open = link;
                  model.run(action);
                }
              },
          .phone = phone};
  if (wallets)
    s.wallets = fixtures::earnWallets;
  else
    s.wallets = [](app::FixedWalletSource&) {};
  s.parts = [pools](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
    fixtures::earnParts(parts, folder, pools);
  };
  return s;
}

Scene row(std::string name, std::string poolID, bool open, int height) {
  Scene s{.name = std::move(name),
          .source = scene,
          .width = 760,
          .height = height,
          .takesState = true,
          .properties = {{"poolID", QString::fromStdString(poolID)}, {"open", open}}};
  s.parts = [](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
    fixtures::earnParts(parts, folder, fixtures::earnPools());
  };
  return s;
}

}  // namespace

std::vector<Scene> earnScenes() {
  const auto pools = fixtures::earnPools();
  std::vector<wallet::EarnData::Pool> unlisted;
  for (const auto& pool : pools)
    if (pool.project == "lido") unlisted.push_back(pool);
  return {
      page("earn-savings", pools),
      page("earn-savings-phone", pools, true, {}, true),
      page("earn-savings-failed", {}),
      page("earn-savings-empty", unlisted),
      page("earn-deposit", pools, true, "earn-deposit:base:USDC:25"),
      page("earn-deposit-over", pools, true, "earn-deposit:base:USDC:500"),
      page("earn-deposit-none", pools, false, "earn-deposit:base:USDC"),
      row("earn-row", "base-usdc", false, 90),
      row("earn-row-open-deposit", "base-usdc", true, 400),
      row("earn-row-open-site", "kamino-usdc", true, 400),
      row("earn-row-open-ask", "lido-steth", true, 400),
  };
}

}  // namespace brisel::gallery
