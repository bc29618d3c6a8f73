// Renaming and deleting a project over a workspace that uses its name everywhere: chats, to-dos,
// instructions, the open page, the composer's project, library files, calendar items and the
// switched-off cost lines, checked in memory and again after a restart from the three files.

#include "app/AppModelFixture.h"

#include "app/stores/CalendarStore.h"
#include "app/stores/FilesStore.h"
#include "app/stores/LocalJSON.h"
#include "app/workspace/ProjectNames.h"
#include "core/records/Equivalence.h"
#include "core/text/Names.h"

#include <fstream>

namespace brisel::app::test {
namespace {

namespace fs = std::filesystem;

// A precomposed and a decomposed "Café".
const std::string cafeNFC = "Caf\u00e9";
// Looks the same as cafeNFC but differs as bytes: e followed by U+0301 instead of the single
// U+00E9. A plain std::string comparison calls the two unequal, so rows that mix them pass only
// when names are matched after normalisation.
const std::string cafeNFD = "Cafe\u0301";

Project project(std::string name, std::vector<std::string> costs = {}) {
  Project p;
  p.name = std::move(name);
  p.symbol = "folder";
  // Each cost line gets the same amount, 5. Only its name matters here, because the switched-off
  // keys are built as project, slash, cost, such as "Alpha/Gas".
  for (auto& what : costs) p.burn.push_back({std::move(what), 5});
  return p;
}

// What every holder of a project name holds, in a form that compares across a restart.
struct Holders {
  std::vector<std::string> projects;
  std::vector<std::optional<std::string>> chats;  // by chat, in order
  std::vector<std::string> todos;                 // titles with their project
  std::map<std::string, std::string> md;          // NFC keys and texts
  // Compared only while the model is running. Both stay empty in a snapshot taken after a restart.
  std::optional<std::string> open, composing;
  std::vector<std::string> files;     // names with their project
  std::vector<std::string> calendar;  // titles with project and colour
  std::set<std::string> costsOff;
  // Member by member, so the vectors must also agree in order: a rename that moved a project
  // within the list would fail.
  bool operator==(const Holders&) const = default;
};

// A to-do "Mine" under Alpha reads "Mine@Alpha" and one without a project "Mine-", so a lost
// project shows up as clearly as a wrong one.
std::string tag(const std::optional<std::string>& project) {
  return project ? "@" + core::nfc(*project) : "-";
}

// Normalising hides which form is stored, so a match here says nothing about the bytes. The test
// looks at the exact project name separately.
std::optional<std::string> nfcOpt(const std::optional<std::string>& s) {
  return s ? std::optional(core::nfc(*s)) : std::nullopt;
}

class ProjectLifecycleTest : public AppModelTest {
 protected:
  // Member order matters. Destruction runs from the bottom up, so the model goes before the two
  // stores it has plain pointers to, and those go before the json they are built on. The
  // unique_ptrs also keep these addresses stable when a World is moved.
  struct World {
    std::unique_ptr<LocalJSON> json;
    std::unique_ptr<FilesStore> library;
    std::unique_ptr<CalendarStore> calendar;
    std::unique_ptr<AppModel> model;
  };

  World open() {
    World w;
    // The clock is a constant, so a world and its reopened successor get the same time from it.
    w.json = std::make_unique<LocalJSON>(folder(), toasts, main, [] { return std::int64_t{1'767'225'600}; });
    w.library =
        std::make_unique<FilesStore>(FilesStore::Parts{.json = *w.json, .toasts = toasts, .main = main});
    w.calendar = std::make_unique<CalendarStore>(
        CalendarStore::Parts{.files = *w.json, .calendar = CalendarData("Europe/Berlin")});
    // The fixture's services are kept except for the library and the calendar store, which must be
    // the ones in this World because seed() and holders() reach them directly.
    auto s = services();
    s.library = w.library.get();
    s.calendarStore = w.calendar.get();
    w.model = std::make_unique<AppModel>(std::move(s));
    return w;
  }


  // The workspace: the projects given, and every holder naming `name` once and "Other" once.
  void seed(World& w, const std::vector<Project>& projects, const std::string& name,
            const std::set<std::string>& costsOff) {
    auto& m = *w.model;
    m.setProjectList(projects);
    // The third chat has no project and must stay that way through every row.
    m.setConversations({conversation("c1", "Plan", name),
                        conversation("c2", "Elsewhere", std::string("Other")), conversation("c3", "Loose")});
    Todo mine, theirs;
    mine.id = 1;
    mine.title = "Mine";
    mine.project = name;
    theirs.id = 2;
    theirs.title = "Theirs";
    theirs.project = "Other";
    m.setTodos({mine, theirs});
    // The first two headings hold the name as a whole word and follow a rename. The third runs on
    // with an "s" and must not: from Alpha to Beta the text becomes "# Beta", "## Beta notes" and
    // still "# Alphas and more".
    m.setProjectMD(
        {{name, "# " + name + "\n\n## " + name + " notes\n# " + name + "s and more\nKeep it short."},
         {"Other", "# Other"}});
    m.setProjectOpen(name);
    m.setChatProject(name);
    m.setCostsOff(costsOff);
    w.library->importFiles({pick("mine.txt")}, name);
    // Imported after mine.txt, which is why expected() puts it first.
    w.library->importFiles({pick("theirs.txt")}, std::string("Other"));
    settle(*w.library);
    CalItem item;
    item.t = "Review";
    item.date = platform::Date{800000000};
    item.project = name;
    item.hex = 0x2563EB;
    w.calendar->save(item);
    // The same item is saved again with a new title and project, so date and colour carry over and
    // both entries start out with the same hex.
    item.t = "Standup";
    item.project = "Other";
    w.calendar->save(item);
  }

  // Reads everything through the model and the stores, never from the files. Pass live as false
  // after a restart, when the open page and the composer's project are not compared.
  static Holders holders(const World& w, bool live) {
    Holders h;
    const auto& m = *w.model;
    for (const auto& p : m.projectList()) h.projects.push_back(core::nfc(p.name));
    for (const auto& c : m.conversations()) h.chats.push_back(nfcOpt(c.project));
    for (const auto& t : m.todos()) h.todos.push_back(t.title + tag(t.project));
    // Keys that differ only in their Unicode form fall together here, and the later one wins.
    for (const auto& [k, v] : m.projectMD()) h.md[core::nfc(k)] = core::nfc(v);
    if (live) {
      h.open = nfcOpt(m.projectOpen());
      h.composing = nfcOpt(m.chatProject());
    }
    for (const auto& f : w.library->files()) h.files.push_back(f.name + tag(f.project));
    // The colour is appended in decimal: 0x2563EB under Alpha gives "Review@Alpha#2450411". An
    // item without a colour gets no suffix.
    for (const auto& i : w.calendar->local())
      h.calendar.push_back(i.t + tag(i.project) + (i.hex ? "#" + std::to_string(*i.hex) : ""));
    for (const auto& k : m.costsOff()) h.costsOff.insert(core::nfc(k));
    return h;
  }

  // The holders when `name` became `to` (none: the project was deleted); unchanged is `to` == name.
  static Holders expected(const std::vector<std::string>& projects, const std::string& name,
                          const std::optional<std::string>& to, const std::set<std::string>& costsOff) {
    // A delete treats the holders differently: the chat and the calendar item stay but lose the
    // project, while the to-do, the instructions and the library file go with it.
    Holders h;
    h.projects = projects;
    const auto n = core::nfc(name);
    h.chats = {nfcOpt(to), "Other", std::nullopt};
    h.todos = to ? std::vector<std::string>{"Mine" + tag(to), "Theirs@Other"}
                 : std::vector<std::string>{"Theirs@Other"};
    h.md["Other"] = "# Other";
    if (to) {
      const auto t = core::nfc(*to);
      // The third heading keeps the old name n, even when t differs from it.
      h.md[t] = core::nfc("# " + t + "\n\n## " + t + " notes\n# " + n + "s and more\nKeep it short.");
    }
    h.open = nfcOpt(to);
    h.composing = nfcOpt(to);
    // The library lists the newest first.
    h.files = {"theirs.txt@Other"};
    if (to) h.files.push_back("mine.txt" + tag(to));
    // On delete the item loses its colour along with its project, leaving just "Review-".
    h.calendar = {"Review" + tag(to) + (to ? "#" + std::to_string(0x2563EB) : ""),
                  "Standup@Other#" + std::to_string(0x2563EB)};
    for (const auto& k : costsOff) h.costsOff.insert(core::nfc(k));
    return h;
  }
};

// One scenario, run from seeding to restart. The name appears in up to three forms, on the
// project, in the holders and in the call, so that a row can mix precomposed and decomposed
// spellings.
struct Row {
  const char* what;
  std::vector<Project> projects;
  std::string holderName;             // the form the holders carry
  std::optional<std::string> rename;  // the typed name; none deletes
  std::string acted;                  // the name the operation is called with
  std::vector<std::string> projectsAfter;
  // For a refused rename this equals holderName, which makes expected() describe an untouched
  // workspace.
  std::optional<std::string> nameAfter;  // what the holders carry afterwards; none: deleted
  std::set<std::string> costsOff, costsOffAfter;
  // None means that the operation must show no toast at all.
  std::optional<std::string> toast;
};

TEST_F(ProjectLifecycleTest, RenameAndDeleteCarryTheNameThroughEveryHolderAndEveryFile) {
  const auto alpha = project("Alpha", {"Gas", "Hosting"});
  const auto beta = project("Beta", {"Gas"});
  const auto other = project("Other");
  // The slash rows guard against matching cost keys by prefix alone. "Alpha/Gas/Fee" starts with
  // "Alpha/" but is the Fee line of the project "Alpha/Gas", so renaming Alpha to Beta turns
  // "Alpha/Gas" into "Beta/Gas" and leaves the longer key as it is.
  const std::vector<Row> rows = {
      {"padded name",
       {alpha, other},
       "Alpha",
       "  Beta\t ",
       "Alpha",
       {"Beta", "Other"},
       "Beta",
       {"Alpha/Gas", "Other/Gas"},
       {"Beta/Gas", "Other/Gas"},
       "Renamed to Beta"},
      // A name typed past the bound keeps its first characters; the toast names it short.
      {"a name past the bound",
       {alpha, other},
       "Alpha",
       std::string(10'000, 'g'),
       "Alpha",
       {std::string(core::names::maxLength, 'g'), "Other"},
       std::string(core::names::maxLength, 'g'),
       {"Alpha/Gas"},
       {std::string(core::names::maxLength, 'g') + "/Gas"},
       "Renamed to " + std::string(core::names::inSentenceLength - 1, 'g') + "\u2026"},
      {"the same name, padded",
       {alpha, other},
       "Alpha",
       "Alpha ",
       "Alpha",
       {"Alpha", "Other"},
       "Alpha",
       {"Alpha/Gas"},
       {"Alpha/Gas"},
       std::nullopt},
      {"an empty name",
       {alpha, other},
       "Alpha",
       " \t",
       "Alpha",
       {"Alpha", "Other"},
       "Alpha",
       {},
       {},
       std::nullopt},
      {"a taken name",
       {alpha, beta, other},
       "Alpha",
       "Beta",
       "Alpha",
       {"Alpha", "Beta", "Other"},
       "Alpha",
       {"Alpha/Gas", "Beta/Gas"},
       {"Alpha/Gas", "Beta/Gas"},
       std::nullopt},
      {"an unknown project", {other}, "Alpha", "Gamma", "Alpha", {"Other"}, "Alpha", {}, {}, std::nullopt},
      {"a difference in letter case only",
       {alpha, beta, other},
       "Alpha",
       "beta",
       "Alpha",
       {"beta", "Beta", "Other"},
       "beta",
       {"Alpha/Hosting", "Beta/Gas"},
       {"beta/Hosting", "Beta/Gas"},
       "Renamed to beta"},
      {"a trailing line break is kept",
       {alpha, other},
       "Alpha",
       "Beta\n",
       "Alpha",
       {"Beta\n", "Other"},
       "Beta\n",
       {},
       {},
       "Renamed to Beta\n"},
      {"two projects sharing a name: the first is renamed",
       {alpha, project("Alpha"), other},
       "Alpha",
       "Beta",
       "Alpha",
       {"Beta", "Alpha", "Other"},
       "Beta",
       {},
       {},
       "Renamed to Beta"},
      {"precomposed project, decomposed holders",
       {project(cafeNFC, {"Gas"}), other},
       cafeNFD,
       "Bar",
       cafeNFD,
       {"Bar", "Other"},
       "Bar",
       {cafeNFD + "/Gas"},
       {"Bar/Gas"},
       "Renamed to Bar"},
      {"a decomposed new name is stored precomposed",
       {alpha, other},
       "Alpha",
       cafeNFD,
       "Alpha",
       {cafeNFC, "Other"},
       cafeNFC,
       {"Alpha/Gas"},
       {cafeNFC + "/Gas"},
       "Renamed to " + cafeNFC},
      {"a project named with a slash keeps its own cost lines",
       {alpha, project("Alpha/Gas", {"Fee"}), other},
       "Alpha",
       "Beta",
       "Alpha",
       {"Beta", "Alpha/Gas", "Other"},
       "Beta",
       {"Alpha/Gas", "Alpha/Gas/Fee"},
       {"Beta/Gas", "Alpha/Gas/Fee"},
       "Renamed to Beta"},
      {"delete",
       {alpha, other},
       "Alpha",
       std::nullopt,
       "Alpha",
       {"Other"},
       std::nullopt,
       {"Alpha/Gas", "Alpha/Hosting", "Other/Gas"},
       {"Other/Gas"},
       "Project deleted"},
      {"delete two projects sharing a name",
       {alpha, other, project("Alpha")},
       "Alpha",
       std::nullopt,
       "Alpha",
       {"Other"},
       std::nullopt,
       {},
       {},
       "Project deleted"},
      {"delete by the decomposed name",
       {project(cafeNFC, {"Gas"}), other},
       cafeNFC,
       std::nullopt,
       cafeNFD,
       {"Other"},
       std::nullopt,
       {cafeNFC + "/Gas"},
       {},
       "Project deleted"},
      {"delete keeps a slash-named project's cost lines",
       {alpha, project("Alpha/Gas", {"Fee"}), other},
       "Alpha",
       std::nullopt,
       "Alpha",
       {"Alpha/Gas", "Other"},
       std::nullopt,
       {"Alpha/Gas", "Alpha/Gas/Fee"},
       {"Alpha/Gas/Fee"},
       "Project deleted"},
      {"delete an unknown name still cleans its holders",
       {other},
       "Alpha",
       std::nullopt,
       "Alpha",
       {"Other"},
       std::nullopt,
       {},
       {},
       "Project deleted"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Must come before open(), or the stores would start from the files of the previous row.
    fs::remove_all(folder());
    toasts.shown.clear();
    auto w = open();
    seed(w, row.projects, row.holderName, row.costsOff);
    // Cleared a second time so that toasts shown during seeding do not count towards the row's
    // own.
    toasts.shown.clear();
    if (row.rename)
      w.model->renameProject(row.acted, *row.rename);
    else
      w.model->deleteProject(row.acted);
    // Work queued on main has to run before the holders are read.
    main.drain();

    auto want = expected(row.projectsAfter, row.holderName, row.nameAfter, row.costsOffAfter);
    EXPECT_EQ(holders(w, true), want);
    // Skips deletes and the unknown project, whose list starts with "Other" and has no renamed
    // entry to find. The empty check protects the index.
    if (row.nameAfter && !row.projectsAfter.empty() && row.projectsAfter[0] != "Other") {
      // The stored name is exactly the new one, precomposed.
      const auto& list = w.model->projectList();
      // Compares raw bytes, which holders() cannot do after normalising: typing the decomposed
      // Café must store cafeNFC.
      EXPECT_TRUE(
          std::any_of(list.begin(), list.end(), [&](const Project& p) { return p.name == *row.nameAfter; }));
    }
    if (row.toast) {
      // An assertion rather than an expectation, since the next lines index the first toast. A
      // failure ends the whole test, including the rows still to come.
      ASSERT_EQ(toasts.shown.size(), 1u);
      EXPECT_EQ(toasts.shown[0].first, *row.toast);
      EXPECT_EQ(toasts.shown[0].second, std::nullopt);
    } else {
      EXPECT_TRUE(toasts.shown.empty());
    }

    // Everything reached the chats file, the library index and the calendar file.
    w.model->flushAtQuit();
    // The model goes first because it points to both stores.
    w.model.reset();
    w.library.reset();
    w.calendar.reset();
    // Opened over the same folder and not seeded, so whatever the holders show now was read back
    // from disk.
    auto again = open();
    want.open.reset();
    want.composing.reset();
    // Chats that name a project the file does not list leave it as the workspace is read.
    for (auto& chat : want.chats)
      if (chat && std::find(want.projects.begin(), want.projects.end(), *chat) == want.projects.end())
        chat.reset();
    // After renaming an unknown project the first chat comes back without one, while the to-do,
    // the instructions, the file and the calendar item still name Alpha.
    EXPECT_EQ(holders(again, false), want);
  }
}

TEST(ProjectNames, HeadingsFollowOnlyWhereTheOldNameEndsAWord) {
  struct Case {
    const char* text;
    const char* want;
  };
  // A letter or digit after the name blocks the match, and é counts as a letter, but an underscore
  // does not: "# A1 and # A_x" changes only in its second half. That case also shows that the mark
  // need not start the line. The space after # is required and case matters.
  const Case cases[] = {
      {"# A\n\n## A notes", "# B\n\n## B notes"},
      {"# Apples\n# A", "# Apples\n# B"},
      {"# A1 and # A_x", "# A1 and # B_x"},
      {"# A\r\n", "# B\r\n"},
      {"#A and # a", "#A and # a"},
      {"# A\u00e9t\u00e9", "# A\u00e9t\u00e9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(projects::renamedHeadings(c.text, "A", "B"), c.want);
  }
  // The decomposed heading is found by the precomposed name.
  EXPECT_EQ(projects::renamedHeadings("# Cafe\u0301 notes", cafeNFC, "Bar"), "# Bar notes");
}

TEST(ProjectNames, TypedNamesLoseSpacesAndTabsOnlyAndAreKeptPrecomposed) {
  // No-break, em and ideographic spaces are trimmed like plain ones.
  EXPECT_EQ(projects::typedName(" \t\u00a0\u2003Beta \u3000"), "Beta");
  // Trimming stops at a line break, so only the final space goes.
  EXPECT_EQ(projects::typedName("\nBeta\n "), "\nBeta\n");
  EXPECT_EQ(projects::typedName(cafeNFD), cafeNFC);
  // Nothing but blanks gives an empty name, which a rename takes as no change.
  EXPECT_EQ(projects::typedName(" \t "), "");
}

TEST(ProjectNames, ShownInstructionsDropHeadingLines) {
  struct Case {
    const char* text;
    const char* want;
  };
  // A heading leaves together with the blank line below it, so "Goal", "No leverage." and "Plain."
  // close up into three lines. A # without a space is ordinary text, and a heading that ends the
  // text with no line break after it stays.
  const Case cases[] = {
      {"# Alpha\n\nKeep it short.", "Keep it short."},
      {"Goal\n## Rules\n\nNo leverage.\n### Tone\nPlain.", "Goal\nNo leverage.\nPlain."},
      {"#nospace\nText", "#nospace\nText"},
      {"Text\n## Last heading", "Text\n## Last heading"},
      {"  \n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(projects::shownInstructions(c.text), c.want);
  }
}

}  // namespace
}  // namespace brisel::app::test
