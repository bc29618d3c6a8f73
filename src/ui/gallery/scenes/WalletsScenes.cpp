#include "ui/gallery/Scenes.h"

#include "app/appmodel/Route.h"

namespace brisel::gallery {

namespace {

void wallets(app::FixedWalletSource& source, int count) {
  using wallet::Chain;
  const auto main = walletRecord("Main", 1);
  const auto savings = walletRecord("Savings", 2);
  source.records = {main, savings};
  source.records.resize(static_cast<std::size_t>(count), main);
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(3) * 1'000'000'000'000'000'000ULL}};
  source.balances[savings.id.uuidString()][Chain::base().id] = {
      {Chain::base(), std::nullopt, wallet::UInt128(1'200'000'000'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
}

// Opens the toolbar picker's menu once the page is up.
void openPicker(QQuickItem& root) {
  settle(300);
  for (auto* picker : itemsNamed(&root, "walletPicker"))
    if (auto* state = picker->property("pickerState").value<QObject*>()) state->setProperty("open", true);
}

}  // namespace

std::vector<Scene> walletsScenes() {
  const QString root = rootView;
  using app::Route;
  const auto onWallets = [](std::optional<std::string> word) {
    return [word](app::AppModel& model, app::ToastCenter&) {
      model.setUser("Ada");
      model.open(Route::wallets, word);
    };
  };
  std::vector<Scene> scenes;
  const auto scene = [&](std::string name, int count, std::optional<std::string> word, bool open) {
    Scene s{std::move(name), root, 1320, 822, onWallets(word)};
    s.wallets = [count](app::FixedWalletSource& source) {
      if (count > 0) wallets(source, count);
    };
    if (open) s.afterLoad = openPicker;
    scenes.push_back(std::move(s));
  };
  scene("wallets-page-empty", 0, std::nullopt, false);
  scene("wallets-page-all", 2, std::nullopt, false);
  scene("wallets-page-all-gas", 2, std::string("gas"), false);
  scene("wallets-page-one", 1, std::nullopt, false);
  scene("wallets-picker-open-none", 0, std::nullopt, true);
  scene("wallets-picker-open-one", 1, std::nullopt, true);
  scene("wallets-picker-open-two", 2, std::nullopt, true);
  scene("wallets-sheet-history", 2, std::string("history"), false);
  scene("wallets-sheet-create", 0, std::string("send"), false);
  // The activity list in its looks, from plain values.
  for (const char* look : {"before", "loading", "empty", "filled", "filled-one", "failed", "filter-open"}) {
    scenes.push_back({.name = std::string("activity-") + look,
                      .source = "qrc:/gallery/ActivityScene.qml",
                      .width = 640,
                      .height = std::string(look) == "filter-open" ? 720 : 620,
                      .takesState = true,
                      .properties = {{"look", QString::fromLatin1(look)}}});
  }
  // The explorer links over two wallets.
  Scene links{.name = "explorer-links",
              .source = "qrc:/gallery/ExplorerLinksScene.qml",
              .width = 560,
              .height = 300,
              .takesState = true};
  links.wallets = [](app::FixedWalletSource& source) { wallets(source, 2); };
  scenes.push_back(std::move(links));
  // The gas list on the main and the test networks.
  Scene gas{.name = "gas-list",
            .source = "qrc:/gallery/GasListScene.qml",
            .width = 940,
            .height = 700,
            .takesState = true};
  gas.wallets = [](app::FixedWalletSource& source) { wallets(source, 2); };
  gas.afterLoad = [](QQuickItem&) { settle(300); };
  scenes.push_back(std::move(gas));
  scenes.push_back({"wallet-placeholders", "qrc:/gallery/PlaceholdersScene.qml", 940, 300});
  return scenes;
}

}  // namespace brisel::gallery
