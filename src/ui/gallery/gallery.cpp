// Renders every view of the window in its named states, offscreen, into PNG files:
//   brisel_gallery OUT_DIR
// Exits non-zero when a view fails to load or any QML warning is printed.

#include "app/AppModel.h"
#include "app/FixedWalletSource.h"
#include "app/ChatMode.h"
#include "app/CloudStatus.h"
#include "cloud/client/CloudSettings.h"
#include "app/ApprovalReview.h"
#include "app/ComposerState.h"
#include "app/MemoryNotes.h"
#include "app/MemoryStore.h"
#include "app/ProofDisplay.h"
#include "app/QmlTypes.h"
#include "app/QtMainExecutor.h"
#include "app/ToastCenter.h"
#include "model/download/BackgroundDownloads.h"
#include "model/download/NetworkPath.h"
#include "model/download/PieceAssembler.h"
#include "model/store/ModelStore.h"
#include "platform/Http.h"
#include "platform/NetworkMonitor.h"
#include "app/WalletsViewModel.h"
#include "core/records/Card.h"
#include "platform/UserDefaults.h"
#include "wallet/WalletError.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

int warnings = 0;

// Any warning from QML, JavaScript or Qt Quick counts; the platform's own notes (a missing runtime
// folder on a headless machine) do not.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  const bool fromViews = category == "qml" || category == "js" || category.startsWith("qt.qml") ||
                         category.startsWith("qt.quick") || message.contains(".qml") ||
                         message.contains("qrc:/");
  if (type != QtDebugMsg && type != QtInfoMsg && fromViews) ++warnings;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

class SilentAgent final : public brisel::core::Agent {
 public:
  void reply(const std::string&, const brisel::core::AgentEventSink&, std::stop_token) override {}
  void reset() override {}
  void setContext(const std::string&, const std::vector<std::string>&) override {}
};

class NoMemory final : public brisel::app::MemoryNotes {
 public:
  std::vector<std::string> items() const override { return {}; }
  void dropDemoSeed() override {}
  bool append(const std::string&) override { return true; }
  bool save(const std::string&) override { return true; }
};

// A network monitor that never reports: the gallery's model store downloads nothing.
class SilentMonitor final : public brisel::platform::NetworkMonitor {
 public:
  void start(Handler) override {}
};

// A model store on a scratch folder, for the scenes of the model views; each scene puts the store
// into the state it shows through the store's own setters.
struct ModelParts {
  ModelParts(brisel::platform::MainExecutor& executor, const std::filesystem::path& folder)
      : defaults(folder / "models-defaults.json"),
        network(std::make_unique<SilentMonitor>()),
        session(brisel::model::BackgroundDownloads::Options{.root = folder / "Models"}),
        store(std::make_unique<brisel::model::ModelStore>(
            executor, brisel::model::ModelStore::Dependencies{defaults, network, session, assembler, http},
            folder / "Models")) {
    // Nowhere to download from, and never a network to start on.
    for (const char* host : {"briselModelMirrorHost", "briselHuggingFaceHost", "briselModelScopeHost"})
      defaults.set(host, std::string("http://127.0.0.1:9"));
    brisel::model::ModelStore::DownloadEnvironment environment;
    environment.networkSatisfied = [] { return false; };
    environment.networkExpensive = [] { return true; };
    environment.networkKnown = [] { return true; };
    store->setDownloadEnvironment(environment);
  }
  brisel::platform::UserDefaults defaults;
  brisel::model::NetworkPath network;
  brisel::platform::HttpSession http;
  brisel::model::BackgroundDownloads session;
  brisel::model::PieceAssembler assembler;
  std::unique_ptr<brisel::model::ModelStore> store;
};
// Sample proofs of cloud replies: fully verified, enclave only (a pre-flight), a reply whose
// signature is missing, and a failed one.
brisel::core::CloudProof sampleProof(const std::string& kind) {
  using brisel::core::CloudProof;
  using S = CloudProof::Status;
  using Src = CloudProof::Source;
  const std::string model(CloudProof::modelGroup), gateway(CloudProof::gatewayGroup),
      reply(CloudProof::replyGroup);
  CloudProof p;
  p.model = "Qwen/Qwen3.8-27B";
  p.tee = "Intel TDX + NVIDIA H100 (confidential computing)";
  p.nonce = "9f2c4e1a7b3d5f60818293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8";
  p.fetchedAt = brisel::platform::Date::fromUnix(1766051234);
  p.modelSigner = "0x7e5f4552091a69125d5dfcb7b8c2659029395bdf";
  p.gatewaySigner = "0x2b5ad5c4795c026514f8317c7a215e218dccd6cf";
  p.measurements = {
      {"MRTD", "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f607182"},
      {"RTMR0", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff0011223344556677"},
      {"RTMR3", "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100ffeeddccbbaa9988"}};
  p.checks = {
      {"gateway.quote", gateway, "TDX quote signed by Intel", "Chain ends at the Intel SGX root", S::pass,
       Src::device},
      {"gateway.nonce", gateway, "Fresh nonce in the report", "", S::pass, Src::device},
      {"gateway.tls", gateway, "TLS key bound to the enclave", "", S::pass, Src::device},
      {"model.quote", model, "TDX quote signed by Intel", "", S::pass, Src::device},
      {"model.compose", model, "Workload matches its measurement", "RTMR3 replays the event log", S::pass,
       Src::device},
      {"model.nras", model, "GPUs in confidential mode", "8 of 8 GPUs attested", S::pass, Src::remote},
      {"model.tcb", model, "Platform security level", "Needs Intel's collateral", S::skipped, Src::none},
  };
  if (kind == "preflight") {
    p.modelSigner.reset();
    return p;
  }
  p.repliedAt = p.fetchedAt.adding(3);
  p.completions = 2;
  p.signedCompletions = 2;
  p.signatureKind = "provider_tee";
  p.checks.push_back(
      {"reply.sig", reply, "Reply signed by the model enclave", "2 of 2 completions", S::pass, Src::device});
  if (kind == "unsigned") {
    p.signedCompletions = 1;
    p.checks.back() = {
        "reply.sig", reply,    "Reply signed by the model enclave", "No signature for chatcmpl-1",
        S::skipped,  Src::none};
  }
  if (kind == "failed") {
    p.checks[2] = {"gateway.tls", gateway,    "TLS key bound to the enclave", "The server showed another key",
                   S::fail,       Src::device};
  }
  return p;
}

// A kept enclave check of one model report, passed or with a failed check.
brisel::cloud::Preflight samplePreflight(bool passed) {
  const auto report = [](const char* address) {
    return nlohmann::json{{"signing_address", address}, {"signing_algo", "ecdsa"}, {"intel_quote", "00"}};
  };
  const std::string body =
      nlohmann::json{{"gateway_attestation", report("0x2b5ad5c4795c026514f8317c7a215e218dccd6cf")},
                     {"model_attestations", {report("0x7e5f4552091a69125d5dfcb7b8c2659029395bdf")}}}
          .dump();
  brisel::cloud::Preflight p{"Qwen/Qwen3.8-27B",
                             "9f2c4e1a7b3d5f60818293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8",
                             brisel::platform::Date::fromUnix(1766051234),
                             brisel::cloud::AttestationBundle::parse(
                                 std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())),
                             {},
                             nullptr,
                             std::nullopt,
                             0};
  p.checks = sampleProof("preflight").checks;
  if (!passed) {
    p.checks[2].status = brisel::core::CloudProof::Status::fail;
    p.checks[4].status = brisel::core::CloudProof::Status::fail;
    p.checks[4].detail = "RTMR3 does not replay the event log";
  }
  return p;
}

void presentCloud(brisel::app::CloudStatus& status, const std::string& preset) {
  using State = brisel::app::CloudStatus::State;
  const std::vector<brisel::cloud::VeskAICloud::Model> models{{"Qwen/Qwen3.8-27B", "Qwen 3.8 27B"},
                                                              {"zai-org/GLM-5-FP8", "GLM 5"}};
  if (preset.starts_with("checking")) status.present(State::checking, std::nullopt, true, false);
  if (preset.starts_with("no-key")) status.present(State::done, samplePreflight(true), false, false);
  if (preset.starts_with("verified"))
    status.present(State::done, samplePreflight(true), true, true, {}, models);
  if (preset.starts_with("failed")) {
    status.present(State::failed, std::nullopt, true, false, "VESK AI Cloud is busy. Try again in a moment.");
  }
  if (preset.starts_with("evidence-failed")) status.present(State::done, samplePreflight(false), true, true);
}

QVariantList sampleProofs(const std::vector<std::string>& kinds) {
  QVariantList list;
  for (const auto& kind : kinds) {
    list.push_back(brisel::app::ProofDisplay::map(sampleProof(kind),
                                                  "https://verify.vesk.ai/verify?model=Qwen%2FQwen3.8-27B"));
  }
  return list;
}

// Lets the views' animations play out before a picture is taken.
void settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Scene {
  std::string name;
  QString source;
  int width;
  int height;
  std::function<void(brisel::app::AppModel&, brisel::app::ToastCenter&)> setUp = {};
  // The wallets the sidebar shows; none: a wallet list that never loads.
  std::function<void(brisel::app::FixedWalletSource&)> wallets = {};
  bool phone = false;
  // Runs on the loaded view, before its picture.
  std::function<void(QQuickItem&)> afterLoad = {};
  // Scenes of the model views get a model store, set up by this.
  std::function<void(brisel::model::ModelStore&)> models = {};
  std::uint64_t memory = 16ULL << 30;  // the computer's memory for those scenes
  // The scene's root takes the model, the toasts and the memory notes as properties, plus these.
  bool takesState = false;
  QVariantMap properties = {};
  std::string memoryText = {};
  // The Private Cloud state the scene shows: "checking", "no-key", "verified", "failed" or
  // "evidence-failed"; with "+cloud" the chat mode is Private Cloud.
  std::string cloudState = {};
};

brisel::wallet::WalletRecord walletRecord(const char* name, unsigned char tag) {
  brisel::platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  brisel::wallet::WalletRecord record;
  record.id = brisel::platform::Uuid(bytes);
  record.name = name;
  return record;
}

// A wallet whose balances never arrive: the list stays unloaded, as during a first load.
struct NeverLoads final : brisel::app::WalletsViewModel::Source {
  std::vector<brisel::wallet::WalletRecord> wallets() override { return {walletRecord("Main", 1)}; }
  void fetchBalances(const brisel::wallet::WalletRecord&, const std::vector<brisel::wallet::Chain>&,
                     std::function<void(brisel::wallet::WalletService::FetchedBalances)>) override {}
  void quotes(std::function<void(std::map<std::string, brisel::wallet::PriceQuote>)>) override {}
};

// Two wallets worth $12,600 between them.
void twoWallets(brisel::app::FixedWalletSource& source) {
  using brisel::wallet::Chain;
  const auto main = walletRecord("Main", 1);
  const auto savings = walletRecord("Savings", 2);
  source.records = {main, savings};
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, brisel::wallet::UInt128(3) * 1'000'000'000'000'000'000ULL}};
  source.balances[savings.id.uuidString()][Chain::base().id] = {
      {Chain::base(), std::nullopt, brisel::wallet::UInt128(1'200'000'000'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
}
void noWallets(brisel::app::FixedWalletSource&) {}
// A wallet on a network that cannot be reached: loaded, but no total.
void unreachableWallets(brisel::app::FixedWalletSource& source) {
  twoWallets(source);
  source.failing.insert(brisel::wallet::Chain::ethereum().id);
}

// Chats and projects for the sidebar's lists.
void workspace(brisel::app::AppModel& model, bool longNames) {
  using brisel::core::Conversation;
  model.setUser(longNames ? "Maximiliana Wolkenstein-Oberhausen" : "ada");
  std::vector<brisel::app::Project> projects(2);
  projects[0].name = longNames ? "Quarterly treasury rebalancing across every chain" : "Treasury";
  projects[0].hex = 0x2563EB;
  projects[1].name = "Airdrops";
  projects[1].hex = 0xC2410C;
  model.setProjectList(projects);
  std::vector<Conversation> chats;
  const auto chat = [&](std::string id, std::string title, std::optional<std::string> project) {
    Conversation c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.project = std::move(project);
    c.when = "Today";
    chats.push_back(std::move(c));
  };
  chat("c1",
       longNames ? "Compare the staking yields of every liquid staking token on Ethereum and Base"
                 : "Staking yields",
       std::nullopt);
  chat("c2", "Send 25 USDC to Sam", std::nullopt);
  chat("c3", "Gas on Base this week", std::nullopt);
  chat("c4", "Rebalance plan", projects[0].name);
  chat("c5", "Monthly costs", projects[0].name);
  model.setConversations(chats);
}

void expandFirstProject(QQuickItem& root) {
  if (auto* sidebar = root.findChild<QObject*>("sidebar")) {
    if (auto* state = sidebar->property("sideState").value<QObject*>()) {
      QMetaObject::invokeMethod(state, "toggleProject", Q_ARG(QString, QString::fromStdString("Treasury")));
    }
  }
}

// ---- chat fixtures ----
namespace core = brisel::core;

core::Message message(core::Message::Role role, std::string text) {
  core::Message m;
  m.id = brisel::platform::Uuid::random();
  m.role = role;
  m.text = std::move(text);
  m.done = true;
  return m;
}

core::Attachment attachment(std::string name, std::string size, std::string detail) {
  core::Attachment file(std::move(name), std::nullopt, std::move(size), "Device", "text");
  file.detail = std::move(detail);
  return file;
}

core::Approval sendApproval(core::Approval::Operation perform) {
  core::Approval approval("Send on Base", "Send 25 USDC",
                          {{"From", "Main wallet"},
                           {"To", "0x8ba1f109551bD432803012645Ac136ddd64DBA72"},
                           {"Amount", "25 USDC"},
                           {"Network fee", "< $0.01"}},
                          {"Simulation matches summary", "Exact-amount token approval", "Within daily limit"},
                          "Sent 25 USDC", std::nullopt, std::nullopt,
                          {"First payment to this address: Not in your past payments. Double-check it."},
                          std::move(perform));
  return approval;
}

// A conversation that shows every form of message: the user's bubble with a file, a finished reply
// with steps, styled text, a card, blocks and buttons, a note, an automation run and a cloud proof.
std::vector<core::Message> fullThread() {
  using Role = core::Message::Role;
  std::vector<core::Message> thread;
  auto user = message(Role::user, "What do I owe in this invoice, and can you pay it from my Base wallet?");
  user.attachment = attachment("invoice-0425.pdf", "182 KB", "2 pages, text layer");
  thread.push_back(user);
  auto reply =
      message(Role::assistant,
              "The invoice asks for **25 USDC** by *30 April*. It is addressed to `Northwind Ltd`, "
              "and the payee's address is on page 2.\nI prepared the payment; nothing moves until you "
              "approve it.");
  reply.steps = 2;
  reply.tools = {"Read invoice-0425.pdf", "Prepared a send on Base"};
  reply.card =
      core::Card::receipt("Payment", {{"To", "Northwind Ltd"}, {"Amount", "25 USDC"}, {"Network", "Base"}});
  reply.blocks = {core::Block(std::in_place_type<core::TextBlock>,
                              core::TextBlock{"Anything else? ~~Nothing~~ else is due this month."}),
                  core::Block(std::in_place_type<core::ActionsBlock>,
                              core::ActionsBlock{{core::Action("Show the invoice", std::nullopt, std::nullopt,
                                                               "Show me the invoice")}})};
  reply.actions = {core::Action("Review send", sendApproval(nullptr)),
                   core::Action("Not now", std::nullopt, "Okay, I'll leave it.", std::nullopt, std::nullopt,
                                false, "xmark")};
  thread.push_back(reply);
  auto note = message(Role::assistant, "Sent 25 USDC. Tx 0x5c50…0a6b2e");
  note.note = true;
  thread.push_back(note);
  auto run =
      message(Role::assistant, "Your balances are unchanged since yesterday: 1,240 USDC on Base, 0.42 ETH.");
  run.run = "Morning balances, 08:00";
  thread.push_back(run);
  thread.push_back(message(Role::user, "Thanks. Which model answered that?"));
  auto cloud =
      message(Role::assistant, "A model in the private cloud, checked before the prompt left this computer.");
  cloud.proof = sampleProof("verified");
  thread.push_back(cloud);
  return thread;
}

std::vector<core::Message> streamingThread() {
  using Role = core::Message::Role;
  std::vector<core::Message> thread;
  thread.push_back(message(Role::user, "Compare the yields on Base and Arbitrum for USDC."));
  auto reply =
      message(Role::assistant, "On Base, the best USDC yield right now is **4.8%** on Aave; on Arbitrum");
  reply.done = false;
  reply.status = "Checking yields on Arbitrum…";
  reply.steps = 1;
  reply.tools = {"Read yields on Base"};
  thread.push_back(reply);
  return thread;
}

// Work a scene holds up until its picture is taken (a read or a signing that is still running),
// let go right after it.
std::vector<std::function<void()>> afterPicture;

// A blocking call that lasts until the picture of its scene is taken.
std::function<void()> heldUntilPicture() {
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  afterPicture.push_back([release] { release->set_value(); });
  return [released] { released.wait(); };
}

// A scene that does something once its view is up.
Scene acting(std::string name, QString source, int width, int height,
             std::function<void(brisel::app::AppModel&, brisel::app::ToastCenter&)> setUp,
             std::function<void(QQuickItem&)> afterLoad) {
  Scene scene{std::move(name), std::move(source), width, height, std::move(setUp)};
  scene.afterLoad = std::move(afterLoad);
  return scene;
}

// The items of that name in the visual tree (list delegates are not the list's QObject children).
std::vector<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name) {
  std::vector<QQuickItem*> found;
  if (!item) return found;
  if (item->objectName() == name) found.push_back(item);
  for (auto* child : item->childItems()) {
    auto more = itemsNamed(child, name);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

template <class T>
T* find(QQuickItem& root) {
  return root.findChild<T*>();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brisel_gallery OUT_DIR\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(onMessage);
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);

  const auto temp = std::filesystem::temp_directory_path() / ("brisel-gallery-" + std::to_string(::getpid()));
  brisel::app::QtMainExecutor main(application);
  NoMemory memory;
  using Kind = brisel::app::Toasts::Kind;
  using brisel::app::Route;

  const QString root = "qrc:/qt/qml/Brisel/qml/shell/RootView.qml";
  const auto user = [](brisel::app::AppModel& model, brisel::app::ToastCenter&) { model.setUser("Ada"); };
  const auto thread = [](brisel::app::AppModel& model, brisel::app::ToastCenter&) {
    model.setUser("Ada");
    model.setMessages(fullThread());
  };
  // Ada's approval of a send, approved once the view is up; `perform` is how the send ends.
  const auto approved = [&root](std::string name, core::Approval::Operation perform) {
    return acting(
        std::move(name), root, 1320, 822,
        [perform](brisel::app::AppModel& model, brisel::app::ToastCenter&) {
          model.setUser("Ada");
          model.setApproval(sendApproval(perform));
        },
        [](QQuickItem& view) {
          if (auto* review = find<brisel::app::ApprovalReview>(view)) review->approve();
        });
  };
  // The proof chips' scene, large enough for the proof sheet.
  const auto proofSheet = [](std::string name, QVariantMap properties) {
    return Scene{.name = std::move(name),
                 .source = "qrc:/gallery/ProofScene.qml",
                 .width = 760,
                 .height = 760,
                 .takesState = true,
                 .properties = std::move(properties)};
  };
  const auto toast = [](std::string text, std::optional<Kind> kind) {
    return [text, kind](brisel::app::AppModel& model, brisel::app::ToastCenter& toasts) {
      model.setUser("Ada");
      toasts.show(text, kind);
    };
  };
  std::vector<Scene> scenes{
      {"root-wide-home", root, 1320, 822, user},
      {"root-compact-home", root, 820, 560, user},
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
         toasts.setSheetsOpen(1);
         toasts.show("Copied", std::nullopt);
       }},
      {"tabs-gap22", "qrc:/gallery/TabsScene.qml", 720, 80},
      {"tabs-gap16", "qrc:/gallery/TabsScene.qml", 560, 80},
      {"tabs-scrolling", "qrc:/gallery/TabsScene.qml", 380, 80},
      {"page-kit-wide", "qrc:/gallery/KitScene.qml", 1320, 822},
      {"page-kit-compact", "qrc:/gallery/KitScene.qml", 820, 760},
      {"thin-scroll", "qrc:/gallery/ScrollScene.qml", 400, 400},
      {"menus", "qrc:/gallery/MenusScene.qml", 860, 400},
      {"sheet-scaffold", "qrc:/gallery/SheetScene.qml", 1220, 640},
      {"chat-button-styles", "qrc:/gallery/ButtonStylesScene.qml", 560, 300},
      {"holo-kit", "qrc:/gallery/HoloScene.qml", 820, 520},
      {"model-ring", "qrc:/gallery/ModelRingScene.qml", 560, 200},
      {"logo-marks", "qrc:/gallery/LogoScene.qml", 700, 360},
      {"welcome-narrow", root, 860, 640},
      {"welcome-name-typed",
       root,
       1320,
       822,
       {},
       {},
       false,
       [](QQuickItem& root) {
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
      {"sidebar-empty", root, 1320, 822, user, twoWallets},
      {"compact-home", root, 420, 820, [](auto& model, auto&) { workspace(model, false); }, twoWallets, true},
      {"compact-trade", root, 420, 820,
       [](auto& model, auto&) {
         workspace(model, false);
         model.setRoute(Route::trade);
       },
       twoWallets, true},
      {"compact-drawer-open", root, 420, 820,
       [](auto& model, auto&) {
         workspace(model, false);
         model.setDrawerOpen(true);
       },
       twoWallets, true},
      {.name = "memory-empty",
       .source = "qrc:/gallery/MemoryScene.qml",
       .width = 700,
       .height = 480,
       .takesState = true},
      {.name = "memory-saved",
       .source = "qrc:/gallery/MemoryScene.qml",
       .width = 700,
       .height = 480,
       .takesState = true,
       .memoryText =
           "- Keep replies short, numbers first\n- I live in Berlin, show prices in euros\n- Never use "
           "more than 3x leverage"},
      {.name = "memory-editing",
       .source = "qrc:/gallery/MemoryScene.qml",
       .width = 700,
       .height = 480,
       .takesState = true,
       .properties = {{"draft",
                       "- Keep replies short, numbers first\n- Prices in euros\n- Ask before any swap over "
                       "$500"}},
       .memoryText = "- Keep replies short, numbers first\n- Prices in euros"},
      {.name = "proof-chips",
       .source = "qrc:/gallery/ProofScene.qml",
       .width = 520,
       .height = 220,
       .takesState = true,
       .properties = {{"proofs", sampleProofs({"verified", "preflight", "unsigned", "failed"})}}},
      proofSheet("proof-sheet-verified", {{"proofs", sampleProofs({"verified"})}, {"openSheet", 0}}),
      proofSheet("proof-sheet-failed", {{"proofs", sampleProofs({"failed"})}, {"openSheet", 0}}),
      proofSheet("proof-sheet-preflight-measurements",
                 {{"proofs", sampleProofs({"preflight"})}, {"openSheet", 0}, {"measurementsOpen", true}}),
      {"chat-thread-wide", root, 1320, 822, thread},
      {"chat-thread-compact", root, 820, 560, thread},
      {"chat-streaming", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setMessages(streamingThread());
         model.setBusy(true);
       }},
      {"chat-project-crumb", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         brisel::app::Project project;
         project.name = "Northwind office move";
         project.hex = 0x2563EB;
         model.setProjectList({project});
         model.setChatProject(project.name);
         model.setMessages({message(core::Message::Role::user, "How much did this project spend in March?")});
       }},
      acting("chat-steps-open", root, 1320, 822, thread,
             [](QQuickItem& view) {
               settle(60);  // lists make their rows on the first frames
               for (auto* steps : itemsNamed(&view, "stepsLine"))
                 if (auto* message = steps->parentItem() ? steps->parentItem()->parentItem() : nullptr)
                   message->setProperty("showTools", true);
             }),
      acting("composer-slash", root, 1320, 822, user,
             [](QQuickItem& view) {
               if (auto* state = find<brisel::app::ComposerState>(view)) state->setText("/");
             }),
      acting(
          "composer-file-and-text", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            brisel::app::Project project;
            project.name = "Northwind office move";
            project.hex = 0x2563EB;
            model.setProjectList({project});
            model.setChatProject(project.name);
          },
          [](QQuickItem& view) {
            auto* state = find<brisel::app::ComposerState>(view);
            if (!state) return;
            state->setReader([](const std::filesystem::path&) {
              return attachment("payees-april.csv", "4 KB", "38 rows");
            });
            state->attachPath("payees-april.csv");
            state->waitForReads();
            state->setText("Pay everyone in this file on Base");
          }),
      acting("composer-reading", root, 1320, 822, user,
             [](QQuickItem& view) {
               auto* state = find<brisel::app::ComposerState>(view);
               if (!state) return;
               state->setReader([wait = heldUntilPicture()](const std::filesystem::path&) {
                 wait();
                 return attachment("statement.pdf", "1.2 MB", "");
               });
               state->attachPath("statement.pdf");
             }),
      acting(
          "composer-stop", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            model.setMessages(streamingThread());
            model.setBusy(true);
          },
          [](QQuickItem& view) {
            if (auto* state = find<brisel::app::ComposerState>(view)) state->setText("And on Optimism?");
          }),
      {"approval-scanning", "qrc:/gallery/ApprovalScene.qml", 520, 640,
       [](auto& model, auto&) { model.setApproval(sendApproval([] { return std::string("0x1"); })); }},
      {"approval-ready", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(sendApproval([] { return std::string("0x1"); }));
       }},
      acting(
          "approval-signing", root, 1320, 822,
          [](auto& model, auto&) {
            model.setUser("Ada");
            model.setApproval(sendApproval([wait = heldUntilPicture()] {
              wait();
              return std::string("0x1");
            }));
          },
          [](QQuickItem& view) {
            if (auto* review = find<brisel::app::ApprovalReview>(view)) review->approve();
          }),
      approved(
          "approval-done",
          [] { return std::string("0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060"); }),
      approved("approval-pending",
               []() -> std::string {
                 throw brisel::wallet::WalletError::pending(
                     "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060", std::nullopt);
               }),
      approved("approval-failed",
               []() -> std::string {
                 throw brisel::wallet::WalletError::insufficientFunds(
                     "Not enough USDC on Base for this send.");
               }),
      {"approval-expired", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         auto approval = sendApproval(nullptr);
         approval.restored = true;
         approval.warnings.clear();
         model.setApproval(approval);
       }},
      {"approval-plain", root, 1320, 822,
       [](auto& model, auto&) {
         model.setUser("Ada");
         model.setApproval(core::Approval("Connect a site", "Connect app.example", {}, {}, "Connected"));
       }},
  };
  // The model views: the prompt in each state of the selected model, and the sheet.
  using State = brisel::model::ModelStore::State;
  using Catalog = brisel::model::ModelCatalog;
  const auto selectedIs = [](State state, std::int64_t received = 0, std::int64_t total = 0) {
    return [=](brisel::model::ModelStore& store) {
      const auto id = store.selectedID().get();
      if (total) store.setTotal(id, total);
      if (received) store.setReceived(id, received);
      store.setState(id, state);
    };
  };
  const auto selectedIsNotDownloaded = selectedIs(State::notDownloaded());
  const QString prompt = "qrc:/gallery/ModelPromptScene.qml";
  const QString sheet = "qrc:/gallery/ModelSheetScene.qml";
  const auto modelScene = [](std::string name, QString source, int width, int height,
                             std::function<void(brisel::model::ModelStore&)> models,
                             std::uint64_t memory = 16ULL << 30) {
    Scene scene{std::move(name), std::move(source), width, height};
    scene.models = std::move(models);
    scene.memory = memory;
    return scene;
  };
  const std::vector<Scene> modelScenes{
      modelScene("model-prompt-fly-offline", prompt, 720, 260, selectedIs(State::notDownloaded())),
      modelScene("model-prompt-paused", prompt, 720, 260,
                 selectedIs(State::notDownloaded(), 851'000'000, 2'270'000'000)),
      modelScene("model-prompt-wifi", prompt, 720, 260,
                 [](brisel::model::ModelStore& store) {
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
      modelScene("model-sheet-fresh", sheet, 1100, 560, [](brisel::model::ModelStore&) {}),
      modelScene("model-sheet-downloading", sheet, 1100, 560,
                 [](brisel::model::ModelStore& store) {
                   store.setTotal(Catalog::fullID(), 2'270'000'000);
                   store.setReceived(Catalog::fullID(), 1'021'500'000);
                   store.setState(Catalog::fullID(), State::downloading(0.45));
                   store.setReceived(Catalog::liteID(), 312'000'000);
                 }),
      modelScene("model-sheet-ready", sheet, 1100, 560,
                 [](brisel::model::ModelStore& store) {
                   store.setState(Catalog::fullID(), State::ready());
                   store.setState(Catalog::liteID(), State::ready());
                 }),
      modelScene("model-sheet-verifying-failed", sheet, 1100, 560,
                 [](brisel::model::ModelStore& store) {
                   store.setState(Catalog::fullID(), State::verifying());
                   store.setState(Catalog::liteID(),
                                  State::failed("The server answered 404. Try again in a little while."));
                 }),
      modelScene(
          "model-sheet-too-little-memory", sheet, 1100, 560,
          [](brisel::model::ModelStore& store) { store.setState(Catalog::liteID(), State::ready()); },
          6ULL << 30),
  };

  scenes.insert(scenes.end(), modelScenes.begin(), modelScenes.end());

  const auto cloudScene = [](std::string name, int width, int height, std::string view, std::string state) {
    return Scene{.name = std::move(name),
                 .source = "qrc:/gallery/CloudScene.qml",
                 .width = width,
                 .height = height,
                 .takesState = true,
                 .properties = QVariantMap{{"view", QString::fromStdString(view)}},
                 .cloudState = std::move(state)};
  };
  scenes.push_back(cloudScene("cloud-prompt-checking", 680, 170, "prompt", "checking+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-no-key", 680, 170, "prompt", "no-key+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-verified", 680, 170, "prompt", "verified+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-failed", 680, 170, "prompt", "failed+cloud"));
  scenes.push_back(cloudScene("cloud-prompt-evidence-failed", 680, 170, "prompt", "evidence-failed+cloud"));
  scenes.push_back(cloudScene("mode-menu-device-open", 420, 300, "menu", "verified"));
  scenes.push_back(cloudScene("mode-menu-cloud-open", 420, 300, "menu", "verified+cloud"));
  scenes.push_back(cloudScene("cloud-settings-no-key", 720, 680, "settings", "no-key"));
  scenes.push_back(cloudScene("cloud-settings-saved", 720, 680, "settings", "verified+cloud"));
  scenes.push_back(cloudScene("cloud-settings-evidence-failed", 720, 680, "settings", "evidence-failed"));

  // The window with the views joined: a cloud reply with its chip, the prompts above an empty
  // chat, the composer's mode menu open and the settings route's three tabs.
  const auto windowScene = [&root, &selectedIsNotDownloaded](
                               std::string name, std::string cloudState,
                               std::function<void(brisel::app::AppModel&, brisel::app::ToastCenter&)> setUp) {
    Scene scene{std::move(name), root, 1320, 822, std::move(setUp)};
    scene.cloudState = std::move(cloudState);
    scene.models = selectedIsNotDownloaded;
    return scene;
  };
  const auto named = [](auto& model, auto&) { model.setUser("Ada"); };
  const auto onSettings = [](std::string tab) {
    return [tab](brisel::app::AppModel& model, brisel::app::ToastCenter&) {
      model.setUser("Ada");
      model.open(brisel::app::Route::settings, tab);
    };
  };
  scenes.push_back(windowScene("window-cloud-reply", "verified+cloud", [](auto& model, auto&) {
    using Role = core::Message::Role;
    model.setUser("Ada");
    auto reply = message(Role::assistant,
                         "ETH trades at **$3,412** right now, up 1.8% since yesterday. Your 0.42 ETH is "
                         "worth about $1,433.");
    reply.proof = sampleProof("verified");
    model.setMessages({message(Role::user, "What is the ETH price?"), reply});
  }));
  scenes.push_back(windowScene("window-empty-chat-on-device", "verified", named));
  scenes.push_back(windowScene("window-empty-chat-cloud", "verified+cloud", named));
  {
    auto menuOpen = windowScene("window-mode-menu-open", "verified", named);
    menuOpen.afterLoad = [](QQuickItem& item) {
      if (auto* menu = item.findChild<QObject*>("modeMenu"))
        if (auto* popup = menu->property("popup").value<QObject*>()) QMetaObject::invokeMethod(popup, "open");
    };
    scenes.push_back(std::move(menuOpen));
  }
  scenes.push_back(windowScene("window-settings-models", "verified", onSettings("models")));
  {
    auto memoryTab = windowScene("window-settings-memory", "verified", onSettings("memory"));
    memoryTab.memoryText = "- Keep replies short, numbers first\n- Prices in euros";
    scenes.push_back(std::move(memoryTab));
  }
  scenes.push_back(windowScene("window-settings-cloud", "verified+cloud", onSettings("cloud")));

  int failures = 0;
  for (const auto& scene : scenes) {
    std::filesystem::remove_all(temp);
    auto defaults = std::make_shared<brisel::platform::UserDefaults>(temp / "defaults.json");
    // Never fires: a toast stays on screen for its picture.
    brisel::app::ToastCenter toasts([](auto, auto) {});
    std::unique_ptr<ModelParts> models;
    if (scene.models) {
      Catalog::setPhysicalMemorySource([memory = scene.memory] { return memory; });
      models = std::make_unique<ModelParts>(main, temp);
      scene.models(*models->store);
    }
    brisel::app::AppModel model(brisel::app::AppModel::Services{main,
                                                                std::make_shared<SilentAgent>(),
                                                                defaults,
                                                                memory,
                                                                toasts,
                                                                models ? models->store.get() : nullptr,
                                                                nullptr,
                                                                {},
                                                                temp,
                                                                false,
                                                                {}});
    if (scene.setUp) scene.setUp(model, toasts);
    auto walletSource = std::make_shared<brisel::app::FixedWalletSource>();
    if (scene.wallets) scene.wallets(*walletSource);
    // Without a fixture the list never loads: the sidebar's placeholder.
    std::shared_ptr<brisel::app::WalletsViewModel::Source> source = walletSource;
    if (!scene.wallets) source = std::make_shared<NeverLoads>();
    brisel::app::WalletsViewModel wallets(source);
    if (scene.wallets) wallets.refresh();
    brisel::app::MemoryStore notes(std::nullopt, toasts);
    if (!scene.memoryText.empty()) notes.save(scene.memoryText);
    // The cloud status never reaches out here: an unreachable host, and a presented state.
    brisel::cloud::CloudSettings cloudSettings(*defaults);
    if (scene.cloudState.ends_with("+cloud"))
      defaults->set(brisel::app::chat_mode::key, std::string("cloud"));
    brisel::app::CloudStatus cloud({main, cloudSettings, toasts, [] {
                                      brisel::cloud::VeskAICloud::Options o;
                                      o.endpoints.apiHost = "127.0.0.1:1";
                                      return brisel::cloud::VeskAICloud(o);
                                    }});
    if (!scene.cloudState.empty()) presentCloud(cloud, scene.cloudState);

    QQuickView view;
    view.engine()->addImportPath("qrc:/qt/qml");
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    if (scene.source == root) {
      view.setInitialProperties({{"model", QVariant::fromValue(&model)},
                                 {"toasts", QVariant::fromValue(&toasts)},
                                 {"wallets", QVariant::fromValue(&wallets)},
                                 {"memory", QVariant::fromValue(&notes)},
                                 {"cloud", QVariant::fromValue(&cloud)},
                                 {"forcePhone", scene.phone}});
    } else if (scene.source.endsWith("ApprovalScene.qml")) {
      view.setInitialProperties(
          {{"model", QVariant::fromValue(&model)}, {"toasts", QVariant::fromValue(&toasts)}});
    } else if (scene.models) {
      view.setInitialProperties(
          {{"model", QVariant::fromValue(&model)}, {"toasts", QVariant::fromValue(&toasts)}});
    } else if (scene.takesState) {
      QVariantMap properties = scene.properties;
      properties.insert("model", QVariant::fromValue(&model));
      properties.insert("toasts", QVariant::fromValue(&toasts));
      properties.insert("memory", QVariant::fromValue(&notes));
      if (!scene.cloudState.empty()) properties.insert("cloud", QVariant::fromValue(&cloud));
      view.setInitialProperties(properties);
    }
    view.resize(scene.width, scene.height);
    view.setSource(QUrl(scene.source));
    if (view.status() != QQuickView::Ready) {
      for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
      std::fprintf(stderr, "gallery: %s did not load\n", scene.name.c_str());
      ++failures;
      continue;
    }
    view.show();
    if (scene.afterLoad && view.rootObject()) scene.afterLoad(*view.rootObject());
    // The welcome's elements come in one after another over about 1.3 s.
    const bool welcome = scene.name.starts_with("welcome") || scene.name == "root-welcome";
    settle(welcome                                                                 ? 1800
           : scene.name.starts_with("toast") || scene.name.starts_with("approval") ? 700
                                                                                   : 450);
    const QImage image = view.grabWindow();
    const QString file = out + "/" + QString::fromStdString(scene.name) + ".png";
    if (image.isNull() || !image.save(file)) {
      std::fprintf(stderr, "gallery: couldn't save %s\n", qPrintable(file));
      ++failures;
    }
    if (scene.models) Catalog::setPhysicalMemorySource(nullptr);
    for (auto& release : afterPicture) release();
    afterPicture.clear();
  }
  std::filesystem::remove_all(temp);
  if (warnings) std::fprintf(stderr, "gallery: %d QML warning(s)\n", warnings);
  return failures || warnings ? 1 : 0;
}
