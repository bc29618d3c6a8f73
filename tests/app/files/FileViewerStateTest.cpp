/*
 * Follows what the viewer shows as the store's open tabs change: the file, the Ask button, the
 * zoom, the body and the properties. The tests act on the store and read the viewer, which updates
 * itself after setStore. Imports and the reading of text run on the store's worker and answer
 * through main's queue, so both must settle before a text, code or table body can be checked.
 * Images and PDFs show their body at once.
 */
#include "app/files/FileViewerState.h"

#include "../AppModelFixture.h"
#include "app/stores/FilesStore.h"
#include "app/stores/LocalJSON.h"
#include "core/documents/AttachmentReader.h"

#include <QSignalSpy>
#include <QUrl>
#include <QVariantMap>

#include <fstream>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;

class FileViewerStateTest : public test::AppModelTest {
 protected:
  void SetUp() override {
    fs::create_directories(home.root() / "picked");
    std::vector<fs::path> paths;
    for (const std::string name : {"notes.md", "report.pdf", "photo.png"}) {
      paths.push_back(home.root() / "picked" / name);
      std::ofstream(paths.back()) << name;
    }
    // Imported in one batch, so the library keeps this order and the accessors below can go by
    // index. The project name is what the properties test expects to find.
    store.importFiles(paths, "Work");
    for (int i = 0; i < 4; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) break;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the accessors never index a
    // short list.
    ASSERT_EQ(store.files().size(), 3u);
    viewer.setCalendar(core::UserCalendar("UTC", "en_US"));
    viewer.setStore(&store);
  }
  // These go by position and return references into the library, so they hold until another
  // import. New files go to the front: after one more, photo() would give the PDF. Tests that
  // import first copy the files they need.
  const HFile& notes() const { return store.files()[0]; }
  const HFile& pdf() const { return store.files()[1]; }
  const HFile& photo() const { return store.files()[2]; }

  LocalJSON json{folder(), toasts, main, [] { return std::int64_t{1'767'225'600}; }};
  FilesStore store{
      {.json = json, .toasts = toasts, .main = main, .clock = [] { return platform::Date{800000000}; }}};
  FileViewerState viewer;
};

TEST_F(FileViewerStateTest, TheShownFileIsTheActiveTabElseTheFirst) {
  // With no tab open there is nothing to ask about, yet the zoom tools are there; a PDF is what
  // hides them.
  EXPECT_FALSE(viewer.hasFile());
  EXPECT_FALSE(viewer.canAsk());
  EXPECT_TRUE(viewer.zoomTools());
  QSignalSpy shown(&viewer, &FileViewerState::shownChanged);
  store.open(notes());
  store.open(pdf());
  EXPECT_GT(shown.count(), 0);
  EXPECT_EQ(viewer.shownName(), "report.pdf");
  EXPECT_TRUE(viewer.isPdf());
  EXPECT_FALSE(viewer.zoomTools());
  EXPECT_TRUE(viewer.canAsk());
  store.setActive("gone");  // names no open file: the first tab
  EXPECT_EQ(viewer.shownName(), "notes.md");
  store.setActive(std::nullopt);
  EXPECT_EQ(viewer.shownName(), "notes.md");
  store.open(photo());
  EXPECT_FALSE(viewer.canAsk());
  EXPECT_EQ(viewer.askTip(), "Brisel can't read this kind of file yet");
  store.open(notes());
  EXPECT_EQ(viewer.askTip(), "Ask Brisel about this file");
}

// A text over the reader's bound can't be asked about for its size, and Ask's tooltip says so.
TEST_F(FileViewerStateTest, AskSaysATextIsTooLargeRatherThanOfTheWrongKind) {
  const HFile picture = photo();  // before the new file comes to the front of the library
  const auto big = home.root() / "picked" / "server.log";
  std::ofstream(big) << "x";
  // Stretches the file to one byte over the bound without writing the content, so the limit is
  // tested at its edge.
  fs::resize_file(big, core::AttachmentReader::maxFileBytes + 1);
  store.importFiles({big}, std::nullopt);
  for (int i = 0; i < 4; ++i) {
    store.waitForWorker();
    if (main.drain() == 0) break;
  }
  const auto found = std::find_if(store.files().begin(), store.files().end(),
                                  [](const HFile& f) { return f.name == "server.log"; });
  ASSERT_NE(found, store.files().end());
  store.open(*found);
  EXPECT_FALSE(viewer.canAsk());
  EXPECT_EQ(viewer.askTip(), FileViewerState::tooLargeTip);
  // The tip must follow the file: a picture is refused for its kind, even straight after one
  // refused for its size.
  store.open(picture);
  EXPECT_EQ(viewer.askTip(), "Brisel can't read this kind of file yet");
}

TEST_F(FileViewerStateTest, ZoomIsSharedAndStepsInTenths) {
  QSignalSpy zoomed(&viewer, &FileViewerState::zoomChanged);
  for (int i = 0; i < 3; ++i) viewer.zoomOut();
  // Compared exactly on purpose. Taking 0.1 from 1.0 three times in doubles gives
  // 0.7000000000000001, so the zoom has to be rounded to tenths at each step for this to hold.
  EXPECT_EQ(viewer.zoom(), 0.7);
  EXPECT_EQ(viewer.zoomText(), "70%");
  viewer.resetZoom();
  EXPECT_EQ(viewer.zoomText(), "100%");
  // Ten steps go from 100% to the top at 200%. The other five change nothing and must send no
  // signal, or the count below would be 19.
  for (int i = 0; i < 15; ++i) viewer.zoomIn();
  EXPECT_EQ(viewer.zoomText(), "200%");
  EXPECT_EQ(zoomed.count(), 14);  // 0.9, 0.8, 0.7, back to 1.0, then ten steps up to 2.0
}

// The body of each kind, read when its file comes to the front; a read that answers after another
// file came to the front is dropped.
TEST_F(FileViewerStateTest, TheBodyFollowsTheShownFile) {
  const auto settle = [&] {
    // Reading a body can take several passes between the worker and main, so this goes on until a
    // drain runs nothing, with a bound of eight rounds.
    for (int i = 0; i < 8; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) return;
    }
  };
  // The fixture's three files, before the new ones come to the front of the library.
  const HFile text = notes(), paper = pdf(), picture = photo();
  fs::create_directories(home.root() / "more");
  std::vector<fs::path> paths;
  const auto add = [&](const std::string& name, const std::string& text) {
    paths.push_back(home.root() / "more" / name);
    std::ofstream(paths.back(), std::ios::binary) << text;
  };
  // One row of 120 cells: the first "h" and 119 more, each after a tab. That is 20 columns over
  // what the table shows.
  std::string wide = "h";
  for (int i = 1; i < 120; ++i) wide += "\th";
  add("main.py", "def f():\n\n    return 1\n");
  add("cells.tsv", "a\tb\n1\n" + wide + "\n");
  add("gone.txt", "x");
  store.importFiles(paths, std::nullopt);
  settle();
  ASSERT_EQ(store.files().size(), 6u);
  const HFile code = store.files()[0], table = store.files()[1], gone = store.files()[2];
  // Removes the store's copy, not the picked file. The library still lists it, so the tab opens
  // and the read is what fails.
  fs::remove(store.folder() / gone.stored);
  QSignalSpy body(&viewer, &FileViewerState::bodyChanged);

  EXPECT_EQ(viewer.body(), "");
  store.open(text);
  EXPECT_EQ(viewer.body(), "");  // being read
  settle();
  EXPECT_EQ(viewer.body(), "text");
  EXPECT_EQ(viewer.text(), "notes.md");
  EXPECT_EQ(viewer.textLines(), QStringList{"notes.md"});

  store.open(code);
  settle();
  EXPECT_EQ(viewer.body(), "code");
  // The final line break gives an empty last row, and the blank line in the middle is kept so that
  // the rows match the file. notes.md has no line break and gives a single row.
  EXPECT_EQ(viewer.codeLines(), (QStringList{"def f():", "", "    return 1", ""}));
  EXPECT_TRUE(viewer.textLines().isEmpty()) << "only a text body has text rows";

  store.open(table);
  settle();
  EXPECT_EQ(viewer.body(), "table");
  EXPECT_EQ(viewer.tableColumns(), 100);
  ASSERT_EQ(viewer.tableRows().size(), 3);
  // Short rows are filled with empty cells up to the shown width: the row with a single "1" gets
  // 99 more, so that each row has 100.
  EXPECT_EQ(viewer.tableRows()[1].toStringList(), QStringList({"1"}) + QStringList(99, QString()));
  EXPECT_EQ(viewer.tableFooter(), "Showing the first 100 of 120 columns.");

  store.open(picture);
  // No settling here: the kind alone decides this body. The address to copy is the store's own
  // copy under its stored name, not the file that was picked.
  EXPECT_EQ(viewer.body(), "image");
  EXPECT_EQ(viewer.copyUrl(),
            QUrl::fromLocalFile(QString::fromStdString((store.folder() / picture.stored).string())));
  store.open(paper);
  EXPECT_EQ(viewer.body(), "pdf");
  store.open(gone);
  settle();
  EXPECT_EQ(viewer.body(), "unreadable");
  EXPECT_TRUE(viewer.copyUrl().isEmpty());

  // The notes' read answers after the code file came to the front: the code is what shows.
  store.open(text);
  store.open(code);
  settle();
  EXPECT_EQ(viewer.body(), "code");
  // Switching back and forth between tabs of the same file reads nothing new.
  const int changes = body.count();
  store.open(code);
  EXPECT_EQ(body.count(), changes);
  store.closeAll();
  EXPECT_EQ(viewer.body(), "");
}

TEST_F(FileViewerStateTest, PropertiesListProjectOnlyInAProject) {
  store.open(notes());
  const auto rows = viewer.properties();
  // The fourth row is there because SetUp imported the files into a project. Checked with ASSERT,
  // as the rows are then read by index.
  ASSERT_EQ(rows.size(), 4);
  const auto at = [&](int i, const char* key) { return rows[i].toMap().value(key).toString(); };
  EXPECT_EQ(at(0, "label"), "Type");
  EXPECT_EQ(at(0, "value"), "Text");
  EXPECT_EQ(at(1, "value"), "8 bytes");
  EXPECT_EQ(at(2, "label"), "Added");
  // The store's fixed clock read in UTC, the calendar set in SetUp, so the text does not depend on
  // the machine's zone. The space before AM is U+202F here too.
  EXPECT_EQ(at(2, "value"), QString::fromUtf8("May 9, 2026, 6:13\u202FAM"));
  EXPECT_EQ(at(3, "label"), "Project");
  EXPECT_EQ(at(3, "value"), "Work");
}

}  // namespace
}  // namespace brisel::app
