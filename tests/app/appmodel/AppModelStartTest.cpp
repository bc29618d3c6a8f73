// Start-up: the user's name, restoring and migrating the chats file, damaged files, a second
// window, and the flush at quit.

#include "app/AppModelFixture.h"
#include "app/host/QuitSignals.h"
#include "model/download/BackgroundDownloads.h"
#include "model/download/NetworkPath.h"
#include "model/download/PieceAssembler.h"
#include "model/store/ModelStore.h"
#include "platform/Http.h"
#include "platform/NetworkMonitor.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

namespace brisel::app::test {
namespace {

// What a model store works with besides the user defaults, as the program's services build it.
struct StoreParts {
  model::NetworkPath network{std::make_unique<platform::SystemNetworkMonitor>()};
  platform::HttpSession http;
  model::BackgroundDownloads session{model::BackgroundDownloads::Options{}};
  model::PieceAssembler assembler;
  model::ModelStore::Dependencies with(platform::UserDefaults& defaults) {
    return {defaults, network, session, assembler, http};
  }
};

using nlohmann::json;

std::vector<std::string> titles(const std::vector<core::Conversation>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.title);
  return out;
}

TEST_F(AppModelTest, FirstLaunchRecordsTheVersionWritesAFreshFileAndPushesAnEmptyName) {
  memory.notes = {"Prefers short answers"};
  auto model = make();
  EXPECT_EQ(model->user(), "");
  EXPECT_EQ(defaults->string("brisel.userName"), "");
  EXPECT_EQ(defaults->integer("brisel.dataVersion"), 2);
  EXPECT_EQ(memory.drops, 1);
  const auto saved = savedChats(*model);
  EXPECT_EQ(
      saved,
      json::parse(
          R"({"conversations":[],"projects":[],"projectMD":{},"automations":[],"todos":[],"costsOff":[]})"));
  ASSERT_FALSE(agent->contexts.empty());
  EXPECT_EQ(agent->contexts.back(), (RecordingAgent::Context{"", {"Prefers short answers"}}));
  EXPECT_EQ(scheduler.attached, model.get());
}

TEST_F(AppModelTest, TheNameIsReadBackAndTheContextPushedTwiceAtLaunch) {
  defaults->set("brisel.userName", "Ada");
  setDataVersion(2);
  auto model = make();
  EXPECT_EQ(model->user(), "Ada");
  ASSERT_EQ(agent->contexts.size(), 2u);  // once for the name, once after loading
  EXPECT_EQ(agent->contexts[0].name, "Ada");
}

TEST_F(AppModelTest, ACurrentFileIsRestoredAndRepaired) {
  setDataVersion(2);
  writeChats(fixture("current.json"));
  auto model = make();

  // A non-UUID id survives at the current version; the chat of a project that is gone leaves it.
  EXPECT_EQ(titles(model->conversations()),
            (std::vector<std::string>{"Plan the week", "Sample chat", "Old shop idea", "Quick question"}));
  EXPECT_EQ(model->conversations()[0].project, "Ops");
  EXPECT_EQ(model->conversations()[2].project, std::nullopt);
  ASSERT_EQ(model->projectList().size(), 2u);
  EXPECT_EQ(model->projectList()[1].forecast->updatedHoursAgo, 5);
  EXPECT_EQ(model->projectMD().at("Ops"), "# Ops\n\nReply briefly.");
  EXPECT_EQ(model->costsOff(), (std::set<std::string>{"Ops/Hosting", "Shop/Sales"}));
  ASSERT_EQ(model->todos().size(), 2u);
  EXPECT_EQ(model->todos()[0].route, Route::wallets);

  // An automation that is on without a start date starts now; the others are untouched.
  const auto& automations = model->automations();
  ASSERT_EQ(automations.size(), 3u);
  EXPECT_EQ(automations[0].since, platform::Date{launchTime});
  EXPECT_EQ(automations[1].since, std::nullopt);
  EXPECT_EQ(automations[1].lastRun, platform::Date{787000000.5});
  EXPECT_EQ(automations[2].since, platform::Date{786000000});

  // Nothing was migrated, so nothing was written, and nothing is kept aside.
  EXPECT_EQ(readText(chatsPath()), fixture("current.json"));
  EXPECT_TRUE(asideFiles().empty());
  // The scheduler is attached after loading, so restoring did not ask it to reschedule.
  EXPECT_EQ(scheduler.reschedules, 0);
}

TEST_F(AppModelTest, AVersionOneFileKeepsOnlyItsUUIDChatsAndIsRewritten) {
  setDataVersion(1);
  writeChats(fixture("version1.json"));
  auto model = make();
  EXPECT_EQ(titles(model->conversations()), (std::vector<std::string>{"Quick question", "Plan the week"}));
  EXPECT_EQ(defaults->integer("brisel.dataVersion"), 2);
  EXPECT_EQ(memory.drops, 1);
  const auto saved = savedChats(*model);
  ASSERT_EQ(saved["conversations"].size(), 2u);
  EXPECT_EQ(saved["conversations"][1]["id"], "5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11");
  EXPECT_EQ(saved["conversations"][1]["project"], "Ops");
  EXPECT_EQ(saved["todos"], json::array());  // missing keys are written back as empty
}

TEST_F(AppModelTest, WithoutAProjectsKeyTheListIsEmptyAndEveryChatLeavesItsProject) {
  setDataVersion(2);
  writeChats(
      R"({"conversations":[{"id":"5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11","title":"A","project":"Ops","when":"Today","messages":[]}]})");
  auto model = make();
  EXPECT_TRUE(model->projectList().empty());
  EXPECT_EQ(model->conversations()[0].project, std::nullopt);
}

TEST_F(AppModelTest, ACutOffFileIsCopiedAsideBeforeAnythingIsSaved) {
  setDataVersion(2);
  writeChats(fixture("truncated.json"));
  platform::Log::Capture capture;
  auto model = make();
  EXPECT_TRUE(model->conversations().empty());
  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readText(aside[0]), fixture("truncated.json"));
  EXPECT_NE(capture.text().find("not valid JSON as a whole"), std::string::npos);

  model->setTodos({Todo{1, "New", 0, {}, {}, {}, {}, false, false}});
  EXPECT_EQ(savedChats(*model)["todos"][0]["title"], "New");
  EXPECT_EQ(readText(aside[0]), fixture("truncated.json"));
}

TEST_F(AppModelTest, ADamagedFileKeepsEveryGoodRecordAndTheOriginalAside) {
  setDataVersion(2);
  writeChats(fixture("records.json"));
  platform::Log::Capture capture;
  auto model = make();

  EXPECT_EQ(titles(model->conversations()),
            (std::vector<std::string>{"Plan the week", "Shop plans", "Old shop idea"}));
  // The chat of the project that failed to decode keeps its project; the one of a project that is
  // not in the file at all leaves it.
  EXPECT_EQ(model->conversations()[1].project, "Broken shop");
  EXPECT_EQ(model->conversations()[2].project, std::nullopt);
  EXPECT_EQ(model->projectList().size(), 1u);
  EXPECT_EQ(model->automations().size(), 2u);
  EXPECT_EQ(model->todos().size(), 2u);  // a page name that names no page only loses the route
  EXPECT_EQ(model->costsOff(), std::set<std::string>{"Ops/Hosting"});

  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readText(aside[0]), fixture("records.json"));
  // The file under its own name now holds the good records.
  const auto saved = savedChats(*model);
  EXPECT_EQ(saved["conversations"].size(), 3u);
  EXPECT_EQ(saved["automations"].size(), 2u);
  // Every record left out is in the log, with where it was.
  const auto log = capture.text();
  for (const char* where :
       {"conversations[1]", "projects[1]", "automations[1]", "projectMD[Shop]", "costsOff[1]"}) {
    EXPECT_NE(log.find(where), std::string::npos) << where;
  }
}

TEST_F(AppModelTest, ProjectsOfTheWrongTypeLeaveEveryChatItsProject) {
  setDataVersion(2);
  writeChats(fixture("projects-type.json"));
  auto model = make();
  EXPECT_TRUE(model->projectList().empty());
  EXPECT_EQ(model->conversations()[0].project, "Ops");
  EXPECT_EQ(model->conversations()[1].project, "Gone");
  EXPECT_EQ(model->todos().size(), 1u);
  EXPECT_EQ(asideFiles().size(), 1u);
}

TEST_F(AppModelTest, AFileLargerThanTheLimitIsKeptAsideUnread) {
  setDataVersion(2);
  writeChats("{}");
  std::filesystem::resize_file(chatsPath(), SavedChats::maxFileBytes + 1);  // sparse: no disk used
  auto model = make();
  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(aside[0]), SavedChats::maxFileBytes + 1);
  EXPECT_TRUE(model->conversations().empty());
}

TEST_F(AppModelTest, AFileThatCannotBeReadIsKeptAsideBeforeTheFirstSave) {
  std::filesystem::create_directories(chatsPath() / "not-a-file");  // reading a folder fails
  auto model = make();                                              // first launch: the migration saves
  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(aside[0] / "not-a-file"));
  EXPECT_EQ(savedChats(*model)["conversations"], json::array());
}

TEST_F(AppModelTest, AnAsideNameThatIsTakenGetsACounter) {
  setDataVersion(2);
  writeChats(fixture("truncated.json"));
  // Take the aside names of this second and the next few, as an earlier damaged start would have.
  const auto now = static_cast<long long>(std::time(nullptr));
  for (long long t = now; t <= now + 3; ++t) {
    platform::writeFileAtomically(folder() / ("chats.json.corrupt-" + std::to_string(t)), "earlier");
  }
  auto model = make();
  const auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 5u);
  int withOriginal = 0;
  for (const auto& path : aside) {
    const auto text = readText(path);
    if (text == fixture("truncated.json"))
      ++withOriginal;
    else
      EXPECT_EQ(text, "earlier");
  }
  EXPECT_EQ(withOriginal, 1);
}

TEST_F(AppModelTest, ASecondWindowReadsTheFileButNeverWritesIt) {
  setDataVersion(2);
  writeChats(fixture("current.json"));
  auto first = make();
  auto second = make();
  EXPECT_TRUE(first->ownsChatsFile());
  EXPECT_FALSE(second->ownsChatsFile());
  EXPECT_EQ(second->conversations().size(), 4u);

  second->deleteConversation("5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11");
  second->flushAtQuit();
  EXPECT_EQ(readText(chatsPath()), fixture("current.json"));

  first->deleteConversation("demo-1");
  EXPECT_EQ(savedChats(*first)["conversations"].size(), 3u);
  // The scheduler serves the first model only.
  EXPECT_EQ(scheduler.attached, first.get());
}

TEST_F(AppModelTest, AModelThatDoesNotPersistTouchesNoData) {
  defaults->set("brisel.userName", "Ada");
  auto model = make(/*persist=*/false);
  EXPECT_EQ(model->user(), "");
  model->setTodos({Todo{}});
  model->flushAtQuit();
  EXPECT_FALSE(std::filesystem::exists(chatsPath()));
  EXPECT_EQ(defaults->integer("brisel.dataVersion"), std::nullopt);
  EXPECT_EQ(scheduler.attaches, 0);
  EXPECT_EQ(agent->contexts.size(), 1u);
}

TEST_F(AppModelTest, TheOwningModelLetsTheModelStoreStartItsFirstDownload) {
  // A download marked as running keeps the store from starting one, but the start is still recorded.
  defaults->set("brisel.model.downloading", "owner/model");
  StoreParts parts;
  model::ModelStore store(main, parts.with(*defaults), home.dataHome() / "Brisel" / "Models");
  auto withStore = services();
  withStore.models = &store;
  AppModel model(std::move(withStore));
  EXPECT_EQ(defaults->boolean("brisel.model.autoStarted"), true);
  model.flushAtQuit();  // tells the store too; with nothing running it has nothing to keep
}

TEST_F(AppModelTest, AModelThatDoesNotPersistStartsNoDownload) {
  StoreParts parts;
  model::ModelStore store(main, parts.with(*defaults), home.dataHome() / "Brisel" / "Models");
  auto withStore = services(/*persist=*/false);
  withStore.models = &store;
  AppModel model(std::move(withStore));
  EXPECT_EQ(defaults->boolean("brisel.model.autoStarted"), std::nullopt);
}

// MARK: - Quitting

// Opens the last chat of the current fixture and adds a message that only a commit saves.
void addUnsavedMessage(AppModel& model) {
  model.openConversation("9F8E7D6C-5B4A-4321-8765-43210FEDCBA9");
  auto thread = model.messages();
  thread.push_back(userMessage("One more thing"));
  thread.back().status = "Thinking…";
  thread.back().done = false;
  model.setMessages(thread);
}

void expectUnsavedMessageOnDisk(const std::filesystem::path& file) {
  const auto saved = json::parse(readText(file));
  const auto& messages = saved["conversations"][3]["messages"];
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1]["text"], "One more thing");
  EXPECT_EQ(messages[1]["done"], true);
  EXPECT_FALSE(messages[1].contains("status"));
}

TEST_F(AppModelTest, TheApplicationsQuitCommitsTheOpenChatAndWaitsForTheFile) {
  setDataVersion(2);
  writeChats(fixture("current.json"));
  auto model = make();
  addUnsavedMessage(*model);

  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();

  expectUnsavedMessageOnDisk(chatsPath());
}

TEST_F(AppModelTest, SIGTERMQuitsThroughTheSameFlush) {
  setDataVersion(2);
  writeChats(fixture("current.json"));
  auto model = make();
  QuitSignals quitSignals;
  int received = 0;
  QObject::connect(&quitSignals, &QuitSignals::received, [&](int signal) { received = signal; });
  addUnsavedMessage(*model);

  std::raise(SIGTERM);
  QCoreApplication::exec();

  EXPECT_EQ(received, SIGTERM);
  expectUnsavedMessageOnDisk(chatsPath());
}

}  // namespace
}  // namespace brisel::app::test
