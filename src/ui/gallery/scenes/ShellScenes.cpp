/*
 * Builds the scenes that show the whole window: home, welcome, toasts, the sidebar and the compact
 * layout. They load the same root view, so what sets them apart is the window size, the function
 * that prepares the model and toasts, the function that fills the wallet source, and the one that
 * acts on the loaded root item. The helpers at the top are those wallet and root item functions,
 * and the rows combine them. Most of the work on loaded items goes through object names and
 * property names, so renaming one in QML makes a step silently do nothing.
 */
#include "ui/gallery/Scenes.h"

#include <optional>

namespace brisel::gallery {

namespace {

// Two wallets worth $12,600 between them.
void twoWallets(app::FixedWalletSource& source) {
  using wallet::Chain;
  const auto main = walletRecord("Main", 1);
  const auto savings = walletRecord("Savings", 2);
  source.records = {main, savings};
  // Amounts are in the coin's smallest unit, 18 decimals for ETH, and an empty token means the
  // chain's own coin. Main holds 3 ETH and Savings 1.2, so at the price of 3000 below they are
  // worth 9,000 and 3,600.
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(3) * 1'000'000'000'000'000'000ULL}};
  source.balances[savings.id.uuidString()][Chain::base().id] = {
      {Chain::base(), std::nullopt, wallet::UInt128(1'200'000'000'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
}
// Not the same as giving no function: sidebar-without-wallets passes this one, while
// sidebar-loading leaves the place empty.
void noWallets(app::FixedWalletSource&) {}
// A wallet on a network that cannot be reached: loaded, but no total.
void unreachableWallets(app::FixedWalletSource& source) {
  twoWallets(source);
  // Ethereum alone is marked, which is Main's network. Savings on Base keeps the balance
  // twoWallets gave it.
  source.failing.insert(wallet::Chain::ethereum().id);
}

void expandFirstProject(QQuickItem& root) {
  // The state is reached through the sidebar's sideState property and called by method name, so
  // its C++ type isn't needed here. A missing sidebar or state leaves the project as it was.
  if (auto* sidebar = root.findChild<QObject*>("sidebar")) {
    if (auto* state = sidebar->property("sideState").value<QObject*>()) {
      QMetaObject::invokeMethod(state, "toggleProject", Q_ARG(QString, QString::fromStdString("Treasury")));
    }
  }
}

// The sidebar dragged to a width.
std::function<void(QQuickItem&)> sidebarAt(double width) {
  // The width is captured by value because the function runs after sidebarAt has returned.
  return [width](QQuickItem& root) {
    auto* app = root.property("app").value<QObject*>();
    // Both steps can come back null, and the test on app comes first so that its property isn't
    // read through a null pointer.
    if (auto* state = app ? app->property("sidebarWidth").value<QObject*>() : nullptr) {
      QMetaObject::invokeMethod(state, "drag", Q_ARG(double, width));
    }
  };
}

}  // namespace

std::vector<Scene> shellScenes() {
  const QString root = rootView;
  const auto user = namedAda;
  using Kind = app::Toasts::Kind;
  using app::Route;
  // Makes a set-up function for one toast. Text and kind are copied into it, since it runs after
  // shellScenes has returned.
  const auto toast = [](std::string text, std::optional<Kind> kind) {
    return [text, kind](app::AppModel& model, app::ToastCenter& toasts) {
      model.setUser("Ada");
      toasts.show(text, kind);
    };
  };
  // The rows are positional, so a place can be left out only at the end. A row that needs the last
  // function must also write out the flag before it, as in "twoWallets, false, sidebarAt(220)",
  // and welcome-name-typed passes {} for the two functions it doesn't use.
  return {
      {"root-wide-home", root, 1320, 822, user},
      {"root-compact-home", root, 820, 560, user},
      {"root-sidebar-220", root, 1320, 822, user, twoWallets, false, sidebarAt(220)},
      {"root-sidebar-300", root, 1320, 822, user, twoWallets, false, sidebarAt(300)},
      {"root-welcome", root, 1320, 822},
      {"root-wide-wallets", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setRoute(Route::wallets);
       }},
      {"toast-success", root, 1320, 822, toast("Saved to your projects", std::nullopt)},
      {"toast-info", root, 1320, 822, toast("Address copied", std::nullopt)},
      {"toast-error", root, 1320, 822,
       toast("Couldn't save your changes. Check free space on this device.", std::nullopt)},
      {"toast-progress", root, 1320, 822, toast("Preparing the swap…", std::nullopt)},
      {"toast-long-compact", root, 820, 560,
       toast("Sends on this network are switched off in this build. Pick another network, or ask again once "
             "the network is back on.",
             std::nullopt)},
      {"toast-in-sheet-page-empty", root, 1320, 822,
       [](auto& model, auto& toasts) {
         model.setUser("Ada");
         // The sheet count is raised first, so that the toast is shown while a sheet counts as
         // open.
         toasts.setSheetsOpen(1);
         toasts.show("Copied", std::nullopt);
       }},
      {"welcome-narrow", root, 860, 640},
      {"welcome-name-typed",
       root,
       1320,
       822,
       {},
       {},
       false,
       [](QQuickItem& root) {
         // The parameter hides the QString named root outside, so here root is the loaded item.
         if (auto* field = root.findChild<QObject*>("nameField")) {
           field->setProperty("text", QStringLiteral("Ada"));
           QMetaObject::invokeMethod(field, "forceActiveFocus");
         }
       }},
      {"sidebar-with-wallets", root, 1320, 822, [](auto& model, auto&) { workspace(model, false); },
       twoWallets, false, expandFirstProject},
      {"sidebar-without-wallets", root, 1320, 822, [](auto& model, auto&) { workspace(model, false); },
       noWallets},
      {"sidebar-loading", root, 1320, 822, [](auto& model, auto&) { workspace(model, false); }},
      {"sidebar-unavailable", root, 1320, 822, [](auto& model, auto&) { workspace(model, false); },
       unreachableWallets},
      {"sidebar-long-names", root, 1320, 822, [](auto& model, auto&) { workspace(model, true); }, twoWallets},
      {"sidebar-long-wallet-names", root, 1320, 822, [](auto& model, auto&) { workspace(model, true); },
       [](app::FixedWalletSource& source) {
         // The wallets must be in the source before their names can be changed.
         twoWallets(source);
         fixtures::lengthenNames(source);
       },
       false, expandFirstProject},
      {"sidebar-huge-wallet-name", root, 1320, 822, [](auto& model, auto&) { workspace(model, true); },
       [](app::FixedWalletSource& source) {
         twoWallets(source);
         fixtures::hugeNames(source);
       },
       false, expandFirstProject},
      {"sidebar-empty", root, 1320, 822, user, twoWallets},
      {"compact-home", root, 420, 820, [](auto& model, auto&) { workspace(model, false); }, twoWallets, true},
      {"compact-trade", root, 420, 820,
       [](auto& model, auto&) {
         workspace(model, false);
         // Set after workspace, so this route stands whatever workspace did to the model.
         model.setRoute(Route::trade);
       },
       twoWallets, true},
      {"compact-drawer-open", root, 420, 820,
       [](auto& model, auto&) {
         workspace(model, false);
         model.setDrawerOpen(true);
       },
       twoWallets, true},
  };
}

}  // namespace brisel::gallery
