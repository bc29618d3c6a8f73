// The Projects page's state: tiles and their chat counts, the face the open project chooses, the
// detail's chats and tab requests, the instructions as shown and saved, and a project's files.

#include "app/AppModelFixture.h"
#include "app/files/FileListModel.h"
#include "app/kit/RecordListModel.h"
#include "app/projects/ProjectsPageState.h"
#include "app/stores/FilesStore.h"
#include "app/stores/LocalJSON.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QUrl>

#include <cmath>
#include <fstream>

namespace brisel::app::test {
namespace {

namespace fs = std::filesystem;

// Gives a project the fields a tile shows; the default description serves the tests that don't
// look at it.
Project named(std::string name, std::string desc = "Notes") {
  Project p;
  p.name = std::move(name);
  p.symbol = "folder";
  p.desc = std::move(desc);
  return p;
}

// Declaration order carries the lifetimes: the library is built on json, and the state is given
// raw pointers to the model and the library. Destruction runs in reverse, so the state goes first
// and json last.
class ProjectsPageStateTest : public AppModelTest {
 protected:
  void SetUp() override {
    json = std::make_unique<LocalJSON>(folder(), toasts, main, [] { return std::int64_t{1'767'225'600}; });
    library = std::make_unique<FilesStore>(FilesStore::Parts{.json = *json, .toasts = toasts, .main = main});
    auto s = services(false);
    // The library must be in the services before the model is built, since they are moved into it
    // on the next line.
    s.library = library.get();
    model = std::make_unique<AppModel>(std::move(s));
    // This order fixes the tile rows used below: Research is row 0 and Ladder row 1.
    model->setProjectList({named("Research"), named("Ladder", "Stables only")});
    state.setModel(model.get());
    state.setLibrary(library.get());
  }
  // Reads a tile as a view would, by role name, so counts are checked as the finished text, such
  // as "12 chats". The cast relies on tiles() being a RecordListModel.
  QString tileValue(int row, const char* role) const {
    return static_cast<RecordListModel*>(state.tiles())->get(row).value(role).toString();
  }

  std::unique_ptr<LocalJSON> json;
  std::unique_ptr<FilesStore> library;
  std::unique_ptr<AppModel> model;
  ProjectsPageState state;
};

TEST_F(ProjectsPageStateTest, EachProjectHasATileCountingItsChatsAndFollowingChanges) {
  // Attached before the changes, the tester checks the model's signals and indexes at every step
  // and aborts the run on the first broken rule.
  QAbstractItemModelTester tester(static_cast<RecordListModel*>(state.tiles()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto* tiles = static_cast<RecordListModel*>(state.tiles());
  ASSERT_EQ(tiles->count(), 2);
  EXPECT_EQ(tileValue(0, "name"), "Research");
  EXPECT_EQ(tileValue(1, "desc"), "Stables only");
  EXPECT_EQ(tileValue(0, "chats"), "0 chats");

  // Fifteen chats: one for Ladder, twelve for Research, one in no project and one under
  // "research". The last two must appear in neither tile, as names are compared in exact case.
  std::vector<core::Conversation> chats{conversation("one", "One", std::string("Ladder"))};
  for (int i = 0; i < 12; ++i)
    chats.push_back(conversation("r" + std::to_string(i), "R", std::string("Research")));
  chats.push_back(conversation("loose", "Loose"));
  chats.push_back(conversation("case", "Case", std::string("research")));  // another name
  model->setConversations(chats);
  EXPECT_EQ(tileValue(0, "chats"), "12 chats");
  EXPECT_EQ(tileValue(1, "chats"), "1 chat");

  // The spy starts after the earlier changes, so the single signal expected below belongs to
  // emptying the list.
  QSignalSpy empty(&state, &ProjectsPageState::tilesChanged);
  EXPECT_FALSE(state.empty());
  model->setProjectList({});
  EXPECT_TRUE(state.empty());
  EXPECT_EQ(empty.count(), 1);
  EXPECT_EQ(tiles->count(), 0);
}

TEST_F(ProjectsPageStateTest, TheOpenProjectChoosesTheDetailAndAStaleNameTheList) {
  model->setConversations({conversation("a", "First", std::string("Research")), conversation("b", "Other"),
                           conversation("c", "Second", std::string("Research"))});
  // An open drawer and another route are set first, so that closing the one and changing the other
  // can be seen as effects of openProject.
  model->setDrawerOpen(true);
  model->setRoute(Route::home);
  state.openProject("Research");
  EXPECT_EQ(model->projectOpen(), std::optional<std::string>("Research"));
  EXPECT_EQ(model->route(), Route::projects);
  EXPECT_FALSE(model->drawerOpen());
  EXPECT_EQ(state.openText(), "Research");
  auto* chats = static_cast<RecordListModel*>(state.chats());
  ASSERT_EQ(chats->count(), 2);
  // The detail keeps the model's order: "a" then "c", with the unfiled "b" between them skipped.
  EXPECT_EQ(chats->get(0).value("title").toString(), "First");
  EXPECT_EQ(chats->get(1).value("id").toString(), "c");
  EXPECT_EQ(state.chatsTitle(), "Chats 2");

  // A name no project has (any longer) shows the list; nothing clears the stale name.
  model->deleteProject(std::string("Research"));
  EXPECT_EQ(state.openText(), "");
  // chats was fetched before the deletion: the same list object empties in place, so a view bound
  // to it need not fetch it again.
  EXPECT_EQ(chats->count(), 0);
  EXPECT_EQ(state.chatsTitle(), "Chats 0");
  model->setProjectOpen(std::string("Nobody"));
  EXPECT_EQ(state.openText(), "");
  state.openProject("Ladder");
  state.back();
  // Unlike a deletion, going back does clear the open name.
  EXPECT_EQ(model->projectOpen(), std::nullopt);
  EXPECT_EQ(state.openText(), "");
}

TEST_F(ProjectsPageStateTest, OnlyTheDetailsOwnTabRequestsAreTaken) {
  struct Case {
    const char* request;
    const char* tab;
    bool cleared;
  };
  // takeTab gets the current tab and returns the requested one if the detail owns it, clearing the
  // request. Otherwise the current tab stays, and a request such as "cloud" is left for whoever it
  // is meant for. "Files" fails because case counts.
  const Case cases[] = {
      {"files", "files", true},  {"instructions", "instructions", true},
      {"chats", "chats", true},  {"cloud", "chats", false},
      {"Files", "chats", false}, {"", "chats", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    // The empty string in the table stands for no request at all, which is why that row ends with
    // none left.
    model->setTabRequest(*c.request ? std::optional<std::string>(c.request) : std::nullopt);
    EXPECT_EQ(state.takeTab("chats"), c.tab);
    EXPECT_EQ(!model->tabRequest().has_value(), c.cleared);
  }
}

TEST_F(ProjectsPageStateTest, InstructionsShowWithoutHeadingsAndSaveExactlyAsTyped) {
  state.openProject("Research");
  EXPECT_FALSE(state.hasInstructions());
  EXPECT_EQ(state.currentInstructions(),
            "# Research\n\nWhat Brisel should know in every chat of this project: the goal, rules to follow, "
            "how to reply.");

  model->setProjectMD({{"Research", "# Research\n\nCite sources.\n## Style\nShort.\n#nospace\n# Last"}});
  EXPECT_TRUE(state.hasInstructions());
  // The "# Research" line, the blank line after it and "## Style" are gone. "#nospace" stays
  // because no space follows its mark, and "# Last" stays as the final line, with no newline after
  // it.
  EXPECT_EQ(state.shownInstructions(), "Cite sources.\nShort.\n#nospace\n# Last");

  QSignalSpy changed(&state, &ProjectsPageState::instructionsChanged);
  state.saveInstructions("  Keep it brief.\n");
  // Nothing is trimmed, unlike names and descriptions: the leading spaces and the final newline
  // are part of what the user saved.
  EXPECT_EQ(model->projectMD().at("Research"), "  Keep it brief.\n");
  EXPECT_EQ(state.currentInstructions(), "  Keep it brief.\n");
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "Instructions saved");
  EXPECT_EQ(toasts.shown[0].second, std::nullopt);
  EXPECT_GE(changed.count(), 1);

  // An emptied editor stores an empty entry: nothing shows, not the placeholder.
  state.saveInstructions("");
  // Having an entry is what counts, not whether it holds text; this tells a cleared project from
  // one that never had instructions.
  EXPECT_TRUE(state.hasInstructions());
  EXPECT_EQ(state.shownInstructions(), "");
  EXPECT_EQ(state.currentInstructions(), "");
  // Saving wrote under the open project's name and created no entry for the other one.
  EXPECT_FALSE(model->projectMD().contains("Ladder"));
}

TEST_F(ProjectsPageStateTest, AProjectsFilesAreItsOwnAndAddingThemCountsWhatWasCopied) {
  FileListModel files;
  files.setStore(library.get());
  files.setProject("Research");
  QAbstractItemModelTester tester(&files, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Both files land in the library but not in Research, so the list must stay empty although the
  // store does not.
  library->importFiles({pick("other.txt")}, std::string("Ladder"));
  library->importFiles({pick("loose.txt")}, std::nullopt);
  settle(*library);
  EXPECT_EQ(files.count(), 0);
  EXPECT_EQ(ProjectsPageState::filesHeader(files.count()), "Files you add here stay on this device.");
  // Drops the toasts of the two imports above, so the counts below start from zero.
  toasts.shown.clear();

  state.openProject("Research");
  // No project is passed here: the file goes to the one opened on the line before.
  state.importFiles({QUrl::fromLocalFile(QString::fromStdString(pick("a.txt").string()))});
  settle(*library);
  EXPECT_EQ(files.count(), 1);
  EXPECT_EQ(ProjectsPageState::filesHeader(files.count()), "1 file");
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "File added");
  EXPECT_EQ(toasts.shown[0].second, std::nullopt);

  // Four picked, one of them gone before the copy: three are added and counted.
  QList<QUrl> four;
  for (const char* name : {"b.txt", "c.txt", "d.txt"})
    four << QUrl::fromLocalFile(QString::fromStdString(pick(name).string()));
  four << QUrl::fromLocalFile(QString::fromStdString((home.root() / "picks" / "missing.txt").string()));
  state.importFiles(four);
  settle(*library);
  // One file from before plus three new ones. The header counts the whole project, while the toast
  // counts this batch alone.
  EXPECT_EQ(files.count(), 4);
  EXPECT_EQ(ProjectsPageState::filesHeader(files.count()), "4 files");
  ASSERT_EQ(toasts.shown.size(), 2u);
  EXPECT_EQ(toasts.shown[1].first, "3 files added");
  for (const auto& f : files.shown()) EXPECT_EQ(f.project, std::optional<std::string>("Research"));

  // Nothing copied says nothing.
  state.importFiles({QUrl::fromLocalFile("/nonexistent/x.txt")});
  settle(*library);
  EXPECT_EQ(toasts.shown.size(), 2u);
  files.setProject("");
  // An empty project name lifts the filter: four files of Research, one of Ladder and the loose
  // one.
  EXPECT_EQ(files.count(), 6);
}

TEST(ProjectGrid, TilesOfTheMinimumWidthFitARowWithTheirGaps) {
  struct Case {
    double width, minimum;
    int columns;
  };
  // With a gap of 14, n tiles need n times the minimum plus n - 1 gaps. Four of 230 need 920 + 42
  // = 962, so 962 fits four and 961 three; five need 1150 + 56 = 1206. Below one tile's width, and
  // at zero or less, the answer is still one column.
  const Case cases[] = {
      {1040, 230, 4}, {962, 230, 4}, {961, 230, 3}, {1040, 280, 3}, {1206, 230, 5},
      {358, 280, 1},  {100, 280, 1}, {0, 230, 1},   {-5, 230, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(ProjectsPageState::columns(c.width, c.minimum, 14), c.columns);
  }
  // Neither NaN nor 1e12 / 244 fits an int, and converting such a double is undefined, so the
  // result has to be bounded to 1 to 64 beforehand.
  EXPECT_EQ(ProjectsPageState::columns(std::nan(""), 230, 14), 1);
  EXPECT_EQ(ProjectsPageState::columns(1e12, 230, 14), 64);
}

TEST_F(ProjectsPageStateTest, AChatFiledUnderADecomposedNameBelongsToTheProject) {
  model->setProjectList({named("Caf\u00e9")});
  // The same visible name in two encodings: one code point for the accented letter, or a plain e
  // followed by a combining accent. A byte comparison would lose the first chat.
  model->setConversations({conversation("d", "Decomposed", std::string("Cafe\u0301")),
                           conversation("p", "Precomposed", std::string("Caf\u00e9"))});
  EXPECT_EQ(tileValue(0, "chats"), "2 chats");
  model->setProjectOpen(std::string("Cafe\u0301"));
  // The detail shows the project's own spelling, not the one it was opened with.
  EXPECT_EQ(state.openText(), "Caf\u00e9");
  EXPECT_EQ(state.chatsTitle(), "Chats 2");
}

TEST_F(ProjectsPageStateTest, TheChatDeletionMessageQuotesTheTitleAsWritten) {
  // Quotes inside the title are neither escaped nor replaced, so they stand next to the message's
  // own.
  EXPECT_EQ(ProjectsPageState::deleteMessage("Plan \"B\""),
            "\"Plan \"B\"\" and its messages are removed from this device.");
  EXPECT_EQ(ProjectsPageState::chatCount(0), "0 chats");
  EXPECT_EQ(ProjectsPageState::chatCount(1), "1 chat");
  EXPECT_EQ(ProjectsPageState::chatCount(2), "2 chats");
}

}  // namespace
}  // namespace brisel::app::test
