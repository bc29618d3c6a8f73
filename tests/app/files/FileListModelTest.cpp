/*
 * Checks the rows, filters, notes and toasts of the file list over a real store. Picked files are
 * written under the test's home folder and imported on the store's worker, and the results come
 * back through main's queue, so a test has to wait for the worker and drain main before it reads
 * the rows. The model follows the store by itself once setStore has joined them. The store's clock
 * is fixed, which makes the dates exact.
 */
#include "app/files/FileListModel.h"

#include "../AppModelFixture.h"
#include "app/stores/FilesStore.h"
#include "app/stores/LocalJSON.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <fstream>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;

class FileListModelTest : public test::AppModelTest {
 protected:
  void SetUp() override {
    fs::create_directories(home.root() / "picked");
    list.setStore(&store);
  }
  fs::path pick(const std::string& name) {
    // The content is the file's own name, which makes sizes predictable: "notes.md" holds 8 bytes.
    const auto path = home.root() / "picked" / name;
    std::ofstream(path) << name;
    return path;
  }
  void add(std::vector<std::string> names) {
    std::vector<fs::path> paths;
    for (const auto& n : names) paths.push_back(pick(n));
    store.importFiles(paths, std::nullopt);
    // A drained job may hand the worker more to do, so the two steps repeat until a drain finds
    // nothing to run, for at most four rounds.
    for (int i = 0; i < 4; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) break;
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int r = 0; r < list.rowCount(); ++r)
      out.push_back(list.data(list.index(r), FileListModel::NameRole).toString().toStdString());
    return out;
  }
  LocalJSON json{folder(), toasts, main, [] { return std::int64_t{1'767'225'600}; }};
  // The store refers to `json`, so it is declared after it. The list follows the store and the
  // tester watches the list; members are destroyed in reverse, so each goes before what it depends
  // on.
  FilesStore store{
      {.json = json, .toasts = toasts, .main = main, .clock = [] { return platform::Date{800000000}; }}};
  FileListModel list;
  // Checks the model's signals against its rows at each change and aborts the run on a mismatch,
  // so the tests need no checks of their own for this.
  QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FileListModelTest, SearchAndFilterKeepLibraryOrder) {
  EXPECT_TRUE(list.libraryEmpty());
  QSignalSpy empty(&list, &FileListModel::libraryEmptyChanged);
  add({"q3-report.csv", "notes.md", "report.PDF", "plan.docx", "photo.png"});
  // Five files arrive in one import, but the library stops being empty once, so there is one
  // signal.
  EXPECT_EQ(empty.count(), 1);
  EXPECT_FALSE(list.libraryEmpty());
  EXPECT_EQ(names(),
            (std::vector<std::string>{"q3-report.csv", "notes.md", "report.PDF", "plan.docx", "photo.png"}));
  struct Case {
    QString query;
    int group;
    std::vector<std::string> shown;
  };
  // The numbers index groupTitles, checked at the end: 0 is All, 1 Docs, 2 PDFs, 3 Tables, 4
  // Images. Case is ignored in the query and in the extension, so "REPORT" finds both reports and
  // report.PDF counts as a PDF. With "report" and group 2 both filters apply, and q3-report.csv
  // drops out.
  const std::vector<Case> cases = {
      {"Q3", 0, {"q3-report.csv"}},       {"REPORT", 0, {"q3-report.csv", "report.PDF"}},
      {"", 1, {"notes.md", "plan.docx"}}, {"", 2, {"report.PDF"}},
      {"", 3, {"q3-report.csv"}},         {"", 4, {"photo.png"}},
      {"report", 2, {"report.PDF"}},      {"zzz", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.toStdString() + " " + std::to_string(c.group));
    // Both are set for each case, since the model keeps the query and the group from the case
    // before.
    list.setQuery(c.query);
    list.setGroupIndex(c.group);
    EXPECT_EQ(names(), c.shown);
  }
  EXPECT_EQ(list.emptyNote(), "No files match \"zzz\".");
  list.setQuery("");
  list.setGroupIndex(4);
  store.remove(store.files().back());  // the only image
  EXPECT_EQ(list.count(), 0);
  // With no query, the note speaks of the type; with one, as after the last case above, it quotes
  // the query.
  EXPECT_EQ(list.emptyNote(), "No files of this type yet.");
  EXPECT_EQ(list.groupTitles(), (QStringList{"All", "Docs", "PDFs", "Tables", "Images"}));
}

TEST_F(FileListModelTest, RowsShowKindSizeProjectAndDate) {
  // "Now" is an hour after the import, so the row shows a time. Moving it three days on, further
  // down, turns the same row into a date without a new import.
  list.setCalendar([] { return platform::Date{800000000 + 3600}; }, core::UserCalendar("UTC", "en_US"));
  add({"notes.md", "photo.png"});
  const auto row = [&](int r, int role) { return list.data(list.index(r), role); };
  EXPECT_EQ(row(0, FileListModel::DetailsRole).toString(), "Text, 8 bytes");
  EXPECT_EQ(row(0, FileListModel::SymbolRole).toString(), "doc.text");
  EXPECT_TRUE(row(0, FileListModel::ReadableRole).toBool());
  EXPECT_FALSE(row(1, FileListModel::ReadableRole).toBool());
  EXPECT_EQ(row(1, FileListModel::SymbolRole).toString(), "photo");
  // The character before AM is a narrow no-break space, U+202F; an ordinary space would not
  // compare equal.
  EXPECT_EQ(row(0, FileListModel::WhenRole).toString(), QString::fromUtf8("6:13\u202FAM"));
  list.setCalendar([] { return platform::Date{800000000 + 86400 * 3}; }, core::UserCalendar("UTC", "en_US"));
  EXPECT_EQ(row(0, FileListModel::WhenRole).toString(), "May 9");
}

TEST_F(FileListModelTest, ThePagesToastsAndIntents) {
  EXPECT_EQ(FilesStore::importToast(0), "Couldn't add that file");
  EXPECT_EQ(FilesStore::importToast(1), "File added");
  EXPECT_EQ(FilesStore::importToast(3), "3 files added");
  // The third file does not exist. The toast counts the files that came in, so it says 2, not 3.
  QList<QUrl> urls{QUrl::fromLocalFile(QString::fromStdString(pick("a.txt").string())),
                   QUrl::fromLocalFile(QString::fromStdString(pick("b.txt").string())),
                   QUrl::fromLocalFile("/nonexistent/c.txt")};
  store.importPicked(urls);
  for (int i = 0; i < 4; ++i) {
    store.waitForWorker();
    if (main.drain() == 0) break;
  }
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, "2 files added");
  const QString id = QString::fromStdString(store.files()[0].id);
  store.openId(id);
  EXPECT_EQ(store.activeText(), id);
  // Deleting a file closes its tab as well, which the empty list of open files shows.
  store.removeId(id);
  EXPECT_EQ(toasts.shown.back().first, "a.txt deleted");
  EXPECT_TRUE(store.openFiles().empty());
  store.importPicked({QUrl::fromLocalFile("/nonexistent/d.txt")});
  for (int i = 0; i < 4; ++i) {
    store.waitForWorker();
    if (main.drain() == 0) break;
  }
  EXPECT_EQ(toasts.shown.back().first, "Couldn't add that file");
}

}  // namespace
}  // namespace brisel::app
