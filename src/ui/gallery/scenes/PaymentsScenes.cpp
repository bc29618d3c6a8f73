#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "platform/Uuid.h"

namespace brisel::gallery {

namespace {

// The payees the transfer scenes show as chips.
void payees(QQuickItem& root) {
  auto* app = root.property("app").value<app::AppRoot*>();
  if (!app) return;
  std::vector<core::Payee> list;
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

Scene withState(std::string name, QString source, int width, int height, QVariantMap properties,
                std::function<void(QQuickItem&)> afterLoad = {}) {
  Scene s{std::move(name), std::move(source), width, height};
  s.takesState = true;
  s.properties = std::move(properties);
  s.afterLoad = std::move(afterLoad);
  return s;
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
  return scenes;
}

}  // namespace brisel::gallery
