#include "ui/gallery/Scenes.h"

#include "core/records/Message.h"
#include "platform/EndpointSetting.h"
#include "ui/fixtures/EarnFixtures.h"
#include "wallet/market/EarnAPI.h"
#include "wallet/market/MarketHTTP.h"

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

// A piece of the Explore or Your deposits tab (EarnTabsScene.qml) over `pools`, the two wallets (unless
// `wallets` is false) and `deposits`; `hold` keeps the deposits reading.
Scene tabPiece(std::string name, int width, int height, QVariantMap properties,
               std::vector<wallet::EarnData::Pool> pools, bool wallets = true,
               wallet::AavePositions deposits = {}, bool hold = false) {
  Scene s{.name = std::move(name),
          .source = "qrc:/gallery/EarnTabsScene.qml",
          .width = width,
          .height = height,
          .takesState = true,
          .properties = std::move(properties)};
  if (wallets)
    s.wallets = fixtures::earnWallets;
  else
    s.wallets = [](app::FixedWalletSource&) {};
  s.parts = [pools, deposits, hold](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
    fixtures::earnParts(parts, folder, pools, deposits)->setHold(hold);
  };
  return s;
}

// The scene with Base's endpoint setting in a form that is refused.
Scene refusedBase(Scene s) {
  s.parts = [parts = std::move(s.parts)](app::AppRoot::Parts& root, const std::filesystem::path& folder) {
    parts(root, folder);
    root.defaults->set(wallet::Chain::rpcSettingKey("base"), std::string("localhost 8545"));
  };
  return s;
}

// The scene with the yields service's endpoint setting refused: its rates are those kept from before.
Scene refusedYields(Scene s) {
  s.parts = [parts = std::move(s.parts)](app::AppRoot::Parts& root, const std::filesystem::path& folder) {
    parts(root, folder);
    root.earn = std::make_shared<const wallet::EarnAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        platform::refusedEndpoint("brisel.market.yields"), platform::refusedEndpoint("brisel.market.yieldIcons"));
  };
  return s;
}

// The window on the Earn page's tab `tab`.
Scene tabPage(std::string name, std::string tab, bool phone = false) {
  auto s = page(std::move(name), fixtures::earnPools(), true, {}, phone);
  s.setUp = [tab](app::AppModel& model, app::ToastCenter& toasts) {
    namedAda(model, toasts);
    model.open(app::Route::earn, tab);
  };
  s.parts = [](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
    fixtures::earnParts(parts, folder, fixtures::earnPools(), fixtures::earnDeposits());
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
      // Rates kept from before, the yields setting refused: the refusal over the rows, the note marks them.
      refusedYields(page("earn-savings-kept", pools)),
      page("earn-savings-empty", unlisted),
      page("earn-deposit", pools, true, "earn-deposit:base:USDC:25"),
      page("earn-deposit-over", pools, true, "earn-deposit:base:USDC:500"),
      page("earn-deposit-none", pools, false, "earn-deposit:base:USDC"),
      row("earn-row", "base-usdc", false, 90),
      row("earn-row-open-deposit", "base-usdc", true, 400),
      row("earn-row-open-site", "kamino-usdc", true, 400),
      row("earn-row-open-ask", "lido-steth", true, 400),
      // The DeFi pools list: its first 30 of 40, filtered, nothing matching, before any feed, failed.
      tabPiece("earn-defi-all", 860, 1960, {{"view", "defi"}}, fixtures::manyPools()),
      tabPiece("earn-defi-stable-base", 860, 400,
               {{"view", "defi"}, {"filter", "Stablecoins"}, {"chain", "Base"}}, fixtures::manyPools()),
      tabPiece("earn-defi-none", 860, 200, {{"view", "defi"}, {"filter", "BTC"}, {"chain", "Solana"}},
               fixtures::manyPools()),
      tabPiece("earn-defi-loading", 860, 160, {{"view", "defi"}, {"noFeed", true}}, fixtures::manyPools()),
      tabPiece("earn-defi-failed", 860, 160, {{"view", "defi"}}, {}),
      refusedYields(tabPiece("earn-defi-kept", 860, 1960, {{"view", "defi"}}, fixtures::manyPools())),
      // Your deposits: two rows with a network unreachable and an account value; nothing yet; no
      // wallet; reading; nothing but an unreachable network.
      tabPiece("earn-positions", 860, 460, {{"view", "positions"}, {"accountValue", 1234.5}}, pools, true,
               fixtures::earnDeposits()),
      tabPiece("earn-positions-nothing", 860, 460, {{"view", "positions"}}, pools, true, {}),
      tabPiece("earn-positions-no-wallet", 860, 460, {{"view", "positions"}}, pools, false, {}),
      tabPiece("earn-positions-reading", 860, 300, {{"view", "positions"}}, pools, true, {}, true),
      tabPiece("earn-positions-unreachable", 860, 300, {{"view", "positions"}, {"accountValue", 0}}, pools,
               true, wallet::AavePositions{{}, {wallet::Chain::base(), wallet::Chain::arbitrum()}}),
      refusedBase(tabPiece("earn-positions-refused", 860, 300, {{"view", "positions"}, {"accountValue", 0}},
                           pools, true,
                           wallet::AavePositions{{}, {wallet::Chain::base(), wallet::Chain::arbitrum()}})),
      // Funding carry: the top eight (the builder dex and a thin market left out), compact, loading, failed.
      tabPiece("earn-carry", 860, 680, {{"view", "carry"}}, {}),
      tabPiece("earn-carry-compact", 420, 720, {{"view", "carry"}, {"compact", true}}, {}),
      tabPiece("earn-carry-loading", 860, 200, {{"view", "carry"}, {"perpsCase", "loading"}}, {}),
      tabPiece("earn-carry-failed", 860, 200, {{"view", "carry"}, {"perpsCase", "failed"}}, {}),
      // The vault explainer, empty (Analyze disabled) and with an address.
      tabPiece("earn-vault", 860, 160, {{"view", "vault"}}, {}),
      tabPiece("earn-vault-filled", 860, 160,
               {{"view", "vault"}, {"address", "0x7BfEe91193d9Df2Ac0bFe90191D40F23c773C060"}}, {}),
      // The tabs in the window.
      tabPage("earn-explore", "explore"),
      tabPage("earn-explore-phone", "explore", true),
      tabPage("earn-positions-page", "positions"),
  };
}

}  // namespace brisel::gallery
