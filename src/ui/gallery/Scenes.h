#pragma once

// The gallery's scenes: a view in one named state, built on an app root over fixtures. Each family
// of views has its scene list in scenes/<Family>Scenes.cpp.

#include "app/appmodel/AppModel.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/CalendarData.h"
#include "app/stores/CloudStatus.h"
#include "app/wallets/FixedWalletSource.h"
#include "model/store/ModelStore.h"
#include "ui/fixtures/Doubles.h"
#include "ui/fixtures/SampleThreads.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
class AppRoot;
}

namespace brisel::gallery {

namespace core = brisel::core;
using fixtures::attachment;
using fixtures::fullThread;
using fixtures::message;
using fixtures::samplePreflight;
using fixtures::sampleProof;
using fixtures::sampleProofs;
using fixtures::sendApproval;
using fixtures::streamingThread;
using fixtures::walletRecord;
using fixtures::workspace;

// The window's content, the view most scenes show.
inline const QString rootView = "qrc:/qt/qml/Brisel/qml/shell/RootView.qml";

struct Scene {
  std::string name;
  QString source;
  int width;
  int height;
  std::function<void(app::AppModel&, app::ToastCenter&)> setUp = {};
  // The wallets the sidebar shows; none: a wallet list that never loads.
  std::function<void(app::FixedWalletSource&)> wallets = {};
  bool phone = false;
  // Runs on the loaded view, before its picture.
  std::function<void(QQuickItem&)> afterLoad = {};
  // Scenes of the model views get a model store, set up by this.
  std::function<void(model::ModelStore&)> models = {};
  std::uint64_t memory = 16ULL << 30;  // the computer's memory for those scenes
  // The scene's root takes the app root as its property "app", plus these.
  bool takesState = false;
  QVariantMap properties = {};
  std::string memoryText = {};
  // The Private Cloud state the scene shows: "checking", "no-key", "verified", "failed" or
  // "evidence-failed"; with "+cloud" the chat mode is Private Cloud.
  std::string cloudState = {};
  // The automation that the scene's scheduler runs in the background; empty: none.
  std::string runningAutomation = {};
  // A wallet source of the scene's own, in place of the fixed one (the lifecycle sheets').
  std::function<std::shared_ptr<app::WalletsViewModel::Source>(platform::MainExecutor&)> walletSource = {};
  // Changes the root's parts before it is built (the Earn pages' feed and wallet).
  std::function<void(app::AppRoot::Parts&, const std::filesystem::path& folder)> parts = {};
  // The swap sheet's routes of the scene's own (none: they answer nothing).
  std::function<std::shared_ptr<app::SwapRoutes>(platform::MainExecutor&)> swapRoutes = {};
  // The exchange's account read of the scene's own (none: connecting is unavailable).
  std::function<std::shared_ptr<app::ExchangeAccountReader>()> exchange = {};
  // The calendar of the scene's root (its zone and clock), and what its stores hold before the view loads.
  std::optional<app::CalendarData> calendar = {};
  std::function<void(app::AppRoot&)> state = {};
};

// Puts the app model and the toasts into a scene's state.
using SetUp = std::function<void(app::AppModel&, app::ToastCenter&)>;

// Lets the views' animations play out before a picture is taken.
void settle(int milliseconds);
// A blocking call that lasts until the picture of its scene is taken.
std::function<void()> heldUntilPicture();
// Lets go of the work the scene held up; after each picture.
void releaseHeldWork();
// A scene that does something once its view is up.
Scene acting(std::string name, QString source, int width, int height, SetUp setUp,
             std::function<void(QQuickItem&)> afterLoad);
// The scene with the endpoint settings of the networks `chainIDs` in a refused form, whose balance
// reads then fail, as they do in the app; with `prices`, the price service's setting too.
Scene refusingNetworks(Scene s, std::vector<std::string> chainIDs, bool prices = false);
// The items of that name in the visual tree (list delegates are not the list's QObject children).
std::vector<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name);
template <class T>
T* find(QQuickItem& root) {
  return root.findChild<T*>();
}
// Ada, signed in on an empty chat.
void namedAda(app::AppModel& model, app::ToastCenter&);
// The selected model in `state`, with `received` of `total` bytes.
std::function<void(model::ModelStore&)> selectedIs(model::ModelStore::State state, std::int64_t received = 0,
                                                   std::int64_t total = 0);
// Puts the Private Cloud state named by a scene's `cloudState` on screen.
void presentCloud(app::CloudStatus& status, const std::string& preset);
// The market logos' providers on a scene's engine: the logo services are a closed port of this
// computer, and the answers kept in `cacheFolder` hold pictures drawn here for a few coins
// ("pepe", "wif", "bonk") and for the token address galleryTokenLogo, so those show network art
// and every other network logo its letter tile.
void installGalleryIcons(QQmlEngine& engine, const std::filesystem::path& cacheFolder);
inline constexpr const char* galleryLogoOrigin = "http://127.0.0.1:1";
inline constexpr const char* galleryTokenLogo = "https://tokens.gallery.test/logos/gallery-token.png";

// Each family's scenes.
std::vector<Scene> shellScenes();     // the root view, the welcome, the sidebar, toasts, the compact shell
std::vector<Scene> kitScenes();       // tabs, page kit, scrolling, sheets, buttons, logos
std::vector<Scene> chatScenes();      // the thread and the composer
std::vector<Scene> approvalScenes();  // the approval sheet in each of its states
std::vector<Scene> ondeviceScenes();  // the model prompt, the model sheet, the holo kit and the ring
std::vector<Scene> cloudScenes();     // the proof chips and sheet, the cloud prompt, mode menu and settings
std::vector<Scene> settingsScenes();  // the memory notes
std::vector<Scene> windowScenes();    // the window with the views joined
std::vector<Scene>
tradeKitScenes();  // the trade kit's controls, status rows, chart, empty block, layouts, logos, catalogue
std::vector<Scene> walletsScenes();   // the Wallets page in its states, the picker open, a sheet
std::vector<Scene> walletLifecycleScenes();  // the add-wallet and recovery phrase sheets, the badge
std::vector<Scene> paymentsScenes();  // the payments kit, the transfer and services tabs, the explore sheet
std::vector<Scene> homeScenes();     // the home markets card in each look, its style picker
std::vector<Scene> automationsScenes();  // the pieces of an automation's thread, the list rows
std::vector<Scene> batchScenes();            // the batch send card and review in each state
std::vector<Scene> connectorsScenes();  // the Connectors page, its apps tab, catalogues and sheets
std::vector<Scene> earnScenes();        // the Earn page's Savings, its pool row and detail, the deposit sheet
std::vector<Scene> tradeScenes();       // the perp terminal, its panels, header, menu and bar; the Trade page
std::vector<Scene> swapScenes();        // the swap sheet quoting, on each route, without one, as a preview
std::vector<Scene> binanceScenes();     // the exchange's connect and account sheets, the order review
std::vector<Scene> calendarScenes();    // the week, the month and the board, wide and compact
std::vector<Scene> filesScenes();       // the Files page empty, filled and without a match; the viewer
std::vector<Scene> exploreScenes();     // the Explore page, its rows, cards and sheet; the browser page
std::vector<Scene> fundingScenes();     // the add-funds sheet: sources per goal, each family, the arrival
std::vector<Scene> projectsScenes();    // the Projects page: the list, a project's chats, instructions and files

}  // namespace brisel::gallery
