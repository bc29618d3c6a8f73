#include "app/AppRoot.h"
#include "ui/gallery/Scenes.h"

namespace brisel::gallery {

namespace {

// Wednesday 17 June 2026, 10:30 in Berlin.
constexpr double june15 = 1781474400;  // Monday 15 June 2026, midnight in Berlin
const platform::Date homeNow = platform::Date::fromUnix(june15 + 2 * 86400 + 10.5 * 3600);

// Two wallets worth $12,600 between them.
void twoWallets(app::FixedWalletSource& source) {
  using wallet::Chain;
  const auto main = walletRecord("Main", 1);
  const auto savings = walletRecord("Savings", 2);
  source.records = {main, savings};
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(3) * 1'000'000'000'000'000'000ULL}};
  source.balances[savings.id.uuidString()][Chain::base().id] = {
      {Chain::base(), std::nullopt, wallet::UInt128(1'200'000'000'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
}
void noWallets(app::FixedWalletSource&) {}

app::CalItem task(std::int64_t id, std::string title, int day, std::optional<int> time,
                  std::optional<std::string> project = {}, core::CalStatus status = core::CalStatus::todo) {
  app::CalItem i;
  i.id = id;
  i.t = std::move(title);
  i.date = platform::Date::fromUnix(june15 + day * 86400.0);
  i.time = time;
  i.project = std::move(project);
  i.status = status;
  return i;
}

// Today's three tasks (one done), and the garden project's next week.
void tasks(app::AppRoot& root) {
  root.calendar()->setLocal(
      {task(1, "Pay the electricity bill", 2, std::nullopt),
       task(2, "Review the staking rewards", 2, 545, std::nullopt, core::CalStatus::done),
       task(3, "Call the bank about the card", 2, 15 * 60 + 30),
       task(4, "Plant the tomatoes", 8, 9 * 60, "Garden"),
       task(5, "Order seeds", 9, std::nullopt, "Garden")});
}

void projects(app::AppModel& model) {
  std::vector<app::Project> list(3);
  list[0].name = "Garden";
  list[0].symbol = "leaf";
  list[0].desc = "Vegetable beds and the seed budget";
  list[0].hex = 0x15803D;
  list[0].money = 1500;
  list[0].gain = 120;
  list[0].gainLabel = "This Month";
  list[0].forecast = core::Project::Forecast{.monthly = 85, .basis = "last 30 days", .updatedHoursAgo = 2};
  list[0].burn = {{"Seeds", 40}, {"Water", 25}};
  list[1].name = "Treasury";
  list[1].symbol = "chart.bar.xaxis";
  list[1].desc = "Stablecoin reserve across Base and Ethereum";
  list[1].hex = 0x2563EB;
  list[2].name = "Airdrops";
  list[2].symbol = "gift";
  list[2].desc = "Eligibility checks and claims";
  list[2].hex = 0xC2410C;
  model.setProjectList(list);
}

void ada(app::AppModel& model, app::ToastCenter&) {
  model.setUser("Ada");
  projects(model);
}

Scene home(std::string name, bool phone, std::function<void(app::FixedWalletSource&)> wallets,
           std::function<void(app::AppRoot&)> state, SetUp setUp = ada) {
  return {.name = std::move(name),
          .source = rootView,
          .width = phone ? 390 : 1320,
          .height = phone ? 1100 : 900,
          .setUp = std::move(setUp),
          .wallets = std::move(wallets),
          .phone = phone,
          .calendar = app::CalendarData("Europe/Berlin", [] { return homeNow; }),
          .state = std::move(state)};
}

void balanceOn(app::AppRoot& root) {
  tasks(root);
  root.homeSettings()->setShowBalance(true);
}

}  // namespace

std::vector<Scene> homeScenes() {
  std::vector<Scene> scenes{
      {"market-style-picker", "qrc:/gallery/MarketStyleScene.qml", 820, 280},
      {"gradient-pill", "qrc:/gallery/GradientPillScene.qml", 620, 170},
      // The defaults (balance off, markets and today on), with and without tasks today.
      home("home-wide-defaults", false, twoWallets, tasks),
      home("home-wide-nothing-today", false, twoWallets, {}),
      home("home-compact-defaults", true, twoWallets, tasks),
      // Balance on: with wallets, before the first wallet, and while the first load runs.
      home("home-wide-balance", false, twoWallets, balanceOn),
      home("home-wide-balance-no-wallet", false, noWallets, balanceOn),
      home("home-wide-balance-loading", false, {}, balanceOn),
      // Balance on, three networks and the prices refused by their settings: each is named.
      refusingNetworks(home("home-wide-balance-refused", false, twoWallets, balanceOn),
                       {"ethereum", "base", "arbitrum"}, true),
      home("home-compact-balance", true, twoWallets, balanceOn),
      home(
          "home-compact-balance-long-names", true,
          [](app::FixedWalletSource& source) {
            twoWallets(source);
            fixtures::lengthenNames(source);
          },
          balanceOn),
      home(
          "home-compact-balance-huge-name", true,
          [](app::FixedWalletSource& source) {
            twoWallets(source);
            fixtures::hugeNames(source);
          },
          balanceOn),
      // A chat project of no known name keeps the balance card, which invites to a first wallet.
      home("home-wide-balance-invitation", false, noWallets, balanceOn,
           [](app::AppModel& model, app::ToastCenter& toasts) {
             ada(model, toasts);
             model.newChat(std::string("Somewhere"));
           }),
      // A new chat inside a project, balance on: its money card and its tasks.
      home("home-wide-in-project", false, twoWallets, balanceOn,
           [](app::AppModel& model, app::ToastCenter& toasts) {
             ada(model, toasts);
             model.newChat(std::string("Garden"));
           }),
  };
  // Each look of the markets card on an up day, a down day and before any price.
  for (const char* look :
       {"holo", "stocks", "swipe", "heatmap", "spotlight", "headline", "rings", "moodBar", "dial"}) {
    Scene scene{"markets-card-" + std::string(look), "qrc:/gallery/MarketsCardScene.qml", 1880, 420};
    scene.takesState = true;
    scene.properties = {{"look", QString::fromUtf8(look)}};
    scenes.push_back(std::move(scene));
  }
  return scenes;
}

}  // namespace brisel::gallery
