/*
 * Builds the payments scenes, from single controls to whole pages and sheets. Sample data gets in
 * by two routes: the transfer scenes set payees on the loaded QML root through its app property,
 * while the page and sheet scenes carry a state function that fills the payments store from the
 * AppRoot. Properties such as the tab, category or query choose what one QML file shows, so many
 * scenes share a file.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/stores/PaymentsStore.h"
#include "platform/Uuid.h"

namespace brisel::gallery {

namespace {

// The payees the transfer scenes show as chips.
void payees(QQuickItem& root) {
  // A root without an app property, or with one of another type, gives null here; the scene then
  // stays without payees and does not wait.
  auto* app = root.property("app").value<app::AppRoot*>();
  if (!app) return;
  std::vector<core::Payee> list;
  // The addresses mix hex, base58 and name forms, so the chips are seen with each. The ids are
  // random, which is fine because nothing refers to these payees by id.
  for (const auto& [name, addr] : std::vector<std::pair<std::string, std::string>>{
           {"Landlord", "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"},
           {"Mom", "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v"},
           {"My Trading", "0x8ba1f109551bD432803012645Ac136ddd64DBA72"},
           {"Ana Lopez", "ana.vesk"},
           {"Studio rent", "studio.eth"}})
    list.push_back({platform::Uuid::random(), name, addr});
  app->payments()->setPayees(std::move(list));
  settle(400);
}

// Sets takesState along with the properties, so callers can't give one and forget the other. An
// empty afterLoad means that nothing runs once the scene has loaded.
Scene withState(std::string name, QString source, int width, int height, QVariantMap properties,
                std::function<void(QQuickItem&)> afterLoad = {}) {
  Scene s{std::move(name), std::move(source), width, height};
  s.takesState = true;
  s.properties = std::move(properties);
  s.afterLoad = std::move(afterLoad);
  return s;
}

// Gives the same id on every run, so that a payment can point at its payee. Only the lowest byte
// of `n` is kept: 257 would give the same id as 1.
platform::Uuid fixedID(int n) {
  platform::Uuid::Bytes b{};
  b[0] = 0x9a;
  b[15] = static_cast<std::uint8_t>(n);
  return platform::Uuid(b);
}

// The page's payees and schedule: `paused` pauses the gym, `due` makes the rent overdue; `empty`
// leaves the schedule empty. The landlord's address has just entered the wallet's saved addresses,
// so its row shows the hours it still waits.
// With `longNames` the landlord's name is longer than any row has room for.
std::function<void(app::AppRoot&)> paymentsState(bool empty, bool paused = false, bool due = false,
                                                 bool longNames = false) {
  // The flags are captured by value because the function is called after paymentsState has
  // returned.
  return [=](app::AppRoot& app) {
    auto& store = *app.payments();
    const auto& cal = store.calendar();
    const std::string landlord = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    const std::string mom = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";
    const std::string landlordName =
        longNames ? "Landlord of the flat on the third floor, by the harbour, with the blue door" : "Landlord";
    // Payees take ids 1 to 3 and payments 11 to 14 (10 + n), so the two ranges don't meet. A new
    // payee must stay below 11.
    store.setPayees({{fixedID(1), landlordName, landlord},
                     {fixedID(2), "Mom", mom},
                     {fixedID(3), "Studio", "studio.eth"}});
    // The saved address keeps the short name even with `longNames`; it is the address that ties it
    // to the payee.
    app.wallets()->addAddress("Landlord", landlord, wallet::ChainKind::evm);
    // Returns only after the payees are set, so an empty schedule still comes with three payees.
    if (empty) return store.setSchedule({});
    // `link` is the number of the payee the payment belongs to, and 0 leaves payeeID unset, as for
    // the gym, which is not among the payees.
    const auto payment = [&](int n, std::string payee, std::string addr, double amount, std::string token,
                             std::string note, platform::Date next, core::PayRepeat repeats, int link) {
      core::ScheduledPayment p;
      p.id = fixedID(10 + n);
      p.payee = std::move(payee);
      p.addr = std::move(addr);
      p.amount = amount;
      p.token = std::move(token);
      p.note = std::move(note);
      p.next = next;
      p.repeats = repeats;
      if (link) p.payeeID = fixedID(link);
      return p;
    };
    // When due, the rent's date is one hour (3600 seconds) before the calendar's own now;
    // otherwise it is day 3. Both come from the store's calendar, so the scene follows its clock
    // and not the system's.
    auto rent = payment(1, landlordName, landlord, 1200, "USDC", "Rent",
                        due ? cal.now().adding(-3600) : cal.day(3), core::PayRepeat::monthly, 1);
    auto gym = payment(2, "Gym", "0x8ba1f109551bD432803012645Ac136ddd64DBA72", 40, "USDT", "", cal.day(1),
                       core::PayRepeat::weekly, 0);
    gym.paused = paused;
    auto allowance = payment(3, "Mom", mom, 2.5, "SOL", "Allowance", cal.day(5), core::PayRepeat::monthly, 2);
    auto studio = payment(4, "Studio", "studio.eth", 12.5, "USDC", "Mixing", cal.day(0).adding(20 * 3600),
                          core::PayRepeat::once, 3);
    store.setSchedule({rent, gym, allowance, studio});
  };
}

// Compact pages are narrower but taller, 600 by 1250 against 1100 by 900. `tab` goes to the QML as
// text and must be a name the page knows.
Scene pageScene(std::string name, const char* tab, bool compact, std::function<void(app::AppRoot&)> state) {
  Scene s = withState(std::move(name), "qrc:/gallery/PayPageScene.qml", compact ? 600 : 1100,
                      compact ? 1250 : 900, {{"tab", QString::fromLatin1(tab)}});
  s.state = std::move(state);
  s.wallets = [](app::FixedWalletSource&) {};  // a wallet whose address book takes the payees
  return s;
}

// The sheets' scenes fill their forms once the store holds the payees and payments.
void ready(QQuickItem& root) {
  // The forms wait for this property, so it must be set after the store is filled; the pause then
  // lets them show their values.
  root.setProperty("ready", true);
  settle(400);
}

}  // namespace

std::vector<Scene> paymentsScenes() {
  std::vector<Scene> scenes{
      {"paykit-controls", "qrc:/gallery/PayControlsScene.qml", 1000, 940},
      {"paykit-form", "qrc:/gallery/PayFormScene.qml", 960, 760},
      withState("payments-transfer-wide", "qrc:/gallery/PayTransferScene.qml", 1740, 900,
                {{"compact", false}}, payees),
      withState("payments-transfer-compact", "qrc:/gallery/PayTransferScene.qml", 760, 1300,
                {{"compact", true}}, payees),
  };
  for (const char* cat : {"All", "AI", "Search", "Data", "Crypto"})
    scenes.push_back(withState(std::string("payments-services-") + cat, "qrc:/gallery/PayServicesScene.qml",
                               760, 820, {{"cat", QString::fromLatin1(cat)}}));
  scenes.push_back(
      withState("payments-explore-all", "qrc:/gallery/PayExploreScene.qml", 580, 640, {{"query", ""}}));
  scenes.push_back(withState("payments-explore-crypto", "qrc:/gallery/PayExploreScene.qml", 580, 640,
                             {{"query", "CRYPTO"}}));
  scenes.push_back(withState("payments-explore-none", "qrc:/gallery/PayExploreScene.qml", 580, 640,
                             {{"query", "no such thing"}}));
  // Four tabs at two widths make eight scenes, named like payments-page-payees-compact, all with
  // the full schedule.
  for (const char* tab : {"schedule", "payees", "transfer", "apis"}) {
    for (const bool compact : {false, true})
      scenes.push_back(pageScene(std::string("payments-page-") + tab + (compact ? "-compact" : "-wide"), tab,
                                 compact, paymentsState(false)));
  }
  scenes.push_back(pageScene("payments-schedule-empty", "schedule", false, paymentsState(true)));
  scenes.push_back(pageScene("payments-schedule-paused", "schedule", false, paymentsState(false, true)));
  scenes.push_back(pageScene("payments-schedule-due", "schedule", false, paymentsState(false, false, true)));
  scenes.push_back(
      pageScene("payments-schedule-long-names", "schedule", true, paymentsState(false, false, false, true)));
  scenes.push_back(
      pageScene("payments-payees-long-names", "payees", true, paymentsState(false, false, false, true)));
  // paymentsState sets payees even when the schedule is empty, so this scene clears both lists
  // itself.
  scenes.push_back(pageScene("payments-payees-empty", "payees", false, [](app::AppRoot& app) {
    app.payments()->setPayees({});
    app.payments()->setSchedule({});
  }));
  scenes.push_back({"payments-cards", "qrc:/gallery/PayCardsScene.qml", 1100, 760});
  for (const char* sheets : {"schedule", "payee"}) {
    Scene s = withState(std::string("payments-sheets-") + sheets, "qrc:/gallery/PaySheetsScene.qml", 1440,
                        1500, {{"kind", QString::fromLatin1(sheets)}}, ready);
    // Fills the store with the payees and payments that the sheets' forms read when `ready` runs.
    s.state = paymentsState(false);
    scenes.push_back(std::move(s));
  }
  return scenes;
}

}  // namespace brisel::gallery
