/*
 * Checks a library of imported files against a real folder: what lands on disk, in the index, in
 * the open tabs and in the toasts. An import copies each picked file into Files under a new id and
 * records it in files.json, which a later store over the same folder reads back. Copying and
 * reading run on a worker and answer on the main executor, so a test has to settle the store
 * before it looks at a result. The clock is fixed, and files handed to the system are only noted
 * down.
 */
#include "app/stores/FilesStore.h"

#include "../AppModelFixture.h"
#include "app/stores/LocalJSON.h"
#include "core/json/SafeJSON.h"

#include <QSignalSpy>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using test::readText;

class FilesStoreTest : public test::AppModelTest {
 protected:
  void SetUp() override {
    fs::create_directories(picks());
    fs::create_directories(folder());
  }
  fs::path picks() const { return home.root() / "picked"; }
  fs::path indexPath() const { return folder() / "files.json"; }
  // Writes in binary so the bytes reach the disk unchanged. The temporary stream closes at the end
  // of its statement, so the file is complete before its path is returned.
  fs::path pick(const std::string& name, const std::string& bytes) {
    std::ofstream(picks() / name, std::ios::binary) << bytes;
    return picks() / name;
  }
  // A store reads the index when it is made, so a test that needs a certain index writes it before
  // calling this. Several stores may be made over the same folder to check what persists.
  std::unique_ptr<FilesStore> makeStore() {
    return std::make_unique<FilesStore>(
        FilesStore::Parts{.json = json,
                          .toasts = toasts,
                          .main = main,
                          .clock = [] { return platform::Date{800000000.5}; },
                          .openFile = [this](const fs::path& p) { opened.push_back(p); }});
  }
  std::vector<fs::path> opened;
  // Runs the worker's jobs and the main thread's answers until both are quiet.
  void settle(FilesStore& store) {
    // An answer on the main thread may queue more work, so both sides are run in turn until a
    // drain finds nothing. Eight rounds bound the loop if work keeps coming.
    for (int i = 0; i < 8; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) return;
    }
  }
  FilesStore::Imported importNow(FilesStore& store, std::vector<fs::path> paths,
                                 std::optional<std::string> project = std::nullopt) {
    // A count of -1 cannot come from a finished import, so a callback that never ran is not
    // mistaken for an import of nothing.
    FilesStore::Imported result{-1, false};
    store.importFiles(std::move(paths), std::move(project), [&](FilesStore::Imported r) { result = r; });
    settle(store);
    return result;
  }
  std::optional<std::string> textNow(FilesStore& store, const HFile& file, std::int64_t limit = 400000) {
    // Starts as "unset" because an empty optional is a real answer, meaning the file has no
    // readable text.
    std::optional<std::string> out = "unset";
    store.text(file, limit, [&](std::optional<std::string> t) { out = std::move(t); });
    settle(store);
    return out;
  }
  core::Json index() const { return core::Json::parse(readText(indexPath())); }
  // Finds the copies kept of an index that could not be used as it was; they lie beside it with a
  // suffix after this prefix.
  std::vector<fs::path> asideIndexes() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder()))
      if (e.path().filename().string().starts_with("files.json.corrupt-")) out.push_back(e.path());
    return out;
  }

  LocalJSON json{folder(), toasts, main, [] { return std::int64_t{1'767'225'600}; }};
};

TEST_F(FilesStoreTest, ImportCopiesInPickedOrderAndSkipsWhatCannotBeCopied) {
  auto store = makeStore();
  ASSERT_EQ(importNow(*store, {pick("old.txt", "old")}).added, 1);
  QSignalSpy changed(store.get(), &FilesStore::filesChanged);
  // The missing file sits between two good ones, to show that it is skipped without stopping the
  // import or upsetting the order of the rest.
  const auto result =
      importNow(*store, {pick("Report.PDF", "%PDF"), picks() / "missing.txt", pick("notes", "n\n")}, "Taxes");
  EXPECT_EQ(result.added, 2);
  EXPECT_TRUE(result.saved);
  // One signal for the whole import, not one for each file.
  EXPECT_EQ(changed.count(), 1);
  // Newly imported files go in front of the older ones and keep their picked order among
  // themselves: Report.PDF, notes, old.txt.
  ASSERT_EQ(store->files().size(), 3u);
  const auto& pdf = store->files()[0];
  const auto& notes = store->files()[1];
  EXPECT_EQ(pdf.name, "Report.PDF");
  // The stored name is the id plus the picked file's extension in its original case; without an
  // extension it is the id alone.
  EXPECT_EQ(pdf.stored, pdf.id + ".PDF");
  EXPECT_EQ(notes.stored, notes.id);
  EXPECT_EQ(notes.bytes, 2);
  EXPECT_EQ(notes.project, "Taxes");
  EXPECT_EQ(notes.added.secondsSinceReferenceDate, 800000000.5);
  EXPECT_EQ(store->files()[2].name, "old.txt");
  EXPECT_EQ(readText(folder() / "Files" / pdf.stored), "%PDF");
  EXPECT_TRUE(platform::Uuid::parse(pdf.id));
  // The index holds the library in its order, without "project" for a file outside any project.
  const auto saved = index();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].at("id"), pdf.id);
  EXPECT_EQ(saved[0].at("project"), "Taxes");
  EXPECT_FALSE(saved[2].contains("project"));
  EXPECT_DOUBLE_EQ(saved[1].at("added").get<double>(), 800000000.5);
  // A second store reads the same library back.
  EXPECT_EQ(makeStore()->files(), store->files());
}

TEST_F(FilesStoreTest, ImportingNothingLeavesTheIndexAlone) {
  auto store = makeStore();
  // A folder can be picked too, and is skipped like a missing file.
  fs::create_directory(picks() / "a folder");
  const auto result = importNow(*store, {picks() / "gone.txt", picks() / "a folder"});
  EXPECT_EQ(result.added, 0);
  // When nothing was added the index is not even created.
  EXPECT_FALSE(fs::exists(indexPath()));
  // The same file twice gives two records and two copies.
  const auto twice = importNow(*store, {pick("a.txt", "x"), picks() / "a.txt"});
  EXPECT_EQ(twice.added, 2);
  EXPECT_NE(store->files()[0].id, store->files()[1].id);
  EXPECT_NE(store->files()[0].stored, store->files()[1].stored);
}

TEST_F(FilesStoreTest, AnImportWhoseIndexCannotBeWrittenSaysSo) {
  auto store = makeStore();
  fs::create_directory(indexPath());  // a folder where the index should go: the write fails
  const auto result = importNow(*store, {pick("a.txt", "x")});
  // The copy and its record stay in the running store although the index could not be saved. The
  // two results are reported apart, so added is 1 while saved is false.
  EXPECT_EQ(result.added, 1);
  EXPECT_FALSE(result.saved);
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, LocalJSON::saveFailedText);
}

TEST_F(FilesStoreTest, TabsOpenCloseAndFollowTheFront) {
  auto store = makeStore();
  importNow(*store, {pick("a.txt", "a"), pick("b.txt", "b"), pick("c.txt", "c")});
  // Copies of the records, taken now because the tests below change and compare them on their own.
  const auto a = store->files()[0], b = store->files()[1], c = store->files()[2];
  QSignalSpy active(store.get(), &FilesStore::activeChanged);
  store->open(a);
  store->open(b);
  store->open(c);
  store->open(a);  // already open: only comes to the front
  EXPECT_EQ(store->openFiles(), (std::vector<HFile>{a, b, c}));
  EXPECT_EQ(store->active(), a.id);
  // Four opens, four changes of the front; the last one only moves it from c back to a.
  EXPECT_EQ(active.count(), 4);
  store->close(b);  // not in front: the front stays
  EXPECT_EQ(store->active(), a.id);
  // The tabs left are a and c, so closing a brings c forward.
  store->close(a);  // in front: the last tab comes forward
  EXPECT_EQ(store->active(), c.id);
  store->close(c);
  EXPECT_EQ(store->active(), std::nullopt);
  EXPECT_TRUE(store->openFiles().empty());
  store->open(a);
  store->open(b);
  store->closeAll();
  EXPECT_TRUE(store->openFiles().empty());
  EXPECT_EQ(store->activeText(), "");
  // A tab keeps the record it was opened with; only an equal record closes it.
  store->open(a);
  HFile renamed = a;
  renamed.project = "Other";
  // The id is the same but the project differs, so this is not an equal record and the tab stays.
  store->close(renamed);
  EXPECT_EQ(store->openFiles().size(), 1u);
}

TEST_F(FilesStoreTest, DeleteRemovesCopyRecordAndTabButKeepsTheFront) {
  auto store = makeStore();
  importNow(*store, {pick("a.txt", "a"), pick("b.txt", "b")});
  const auto a = store->files()[0];
  store->open(a);
  store->remove(a);
  EXPECT_FALSE(fs::exists(folder() / "Files" / a.stored));
  EXPECT_EQ(store->files().size(), 1u);
  EXPECT_TRUE(store->openFiles().empty());
  // Unlike close, remove takes the tab away without choosing a new front, so the active id still
  // names the deleted file.
  EXPECT_EQ(store->active(), a.id);
  EXPECT_EQ(index().size(), 1u);
  // A copy already gone does not stop a delete.
  const auto b = store->files()[0];
  // Takes the copy away behind the store's back, so that remove finds only the record.
  fs::remove(folder() / "Files" / b.stored);
  store->remove(b);
  EXPECT_TRUE(store->files().empty());
}

TEST_F(FilesStoreTest, ProjectsRenameAndDeleteTheirFiles) {
  auto store = makeStore();
  importNow(*store, {pick("a.txt", "a")});
  importNow(*store, {pick("b.txt", "b"), pick("c.txt", "c")}, "Taxes");
  const auto before = readText(indexPath());
  // A project without files changes no record.
  store->moveProject("Nothing", "Else");
  EXPECT_EQ(readText(indexPath()), before);  // rewritten, the same
  // The Taxes files were imported last, so they hold positions 0 and 1 and a.txt comes after them.
  store->moveProject("Taxes", "Taxes 2026");
  EXPECT_EQ(store->files()[0].project, "Taxes 2026");
  EXPECT_EQ(store->files()[1].project, "Taxes 2026");
  EXPECT_EQ(index()[0].at("project"), "Taxes 2026");
  const auto c = store->files()[1];
  // Deleting a project removes its records and their copies; the file outside any project stays.
  store->deleteProject("Taxes 2026");
  ASSERT_EQ(store->files().size(), 1u);
  EXPECT_EQ(store->files()[0].name, "a.txt");
  EXPECT_FALSE(fs::exists(folder() / "Files" / c.stored));
}

TEST_F(FilesStoreTest, TextOfTheCopy) {
  auto store = makeStore();
  importNow(*store, {pick("empty.txt", ""), pick("menu.md", "a\xC3\xA9"), pick("photo.png", "png")});
  // An empty file has a text, the empty string. That differs from a picture or a missing copy,
  // which give no text at all.
  EXPECT_EQ(textNow(*store, store->files()[0]), "");
  // The limit counts bytes. The file is three bytes long with a two-byte é at the end, so a limit
  // of 2 would cut through that letter; it is dropped whole and "a" remains.
  EXPECT_EQ(textNow(*store, store->files()[1], 2), "a");
  EXPECT_EQ(textNow(*store, store->files()[2]), std::nullopt);
  fs::remove(folder() / "Files" / store->files()[1].stored);
  EXPECT_EQ(textNow(*store, store->files()[1]), std::nullopt);
}

TEST_F(FilesStoreTest, HostileIndexRowsReachNothingOutsideTheFolder) {
  const fs::path outside = home.root() / "outside.txt";
  std::ofstream(outside) << "keep me";
  // A well-formed id for the row that puts a folder in front of its stored name, so the folder
  // part is what makes that name unacceptable.
  const std::string id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  const std::string linked = "11111111-2222-4333-8444-555555555555";
  fs::create_directories(folder() / "Files");
  // The name is in the library's own form, so the row passes the check on names; that it points
  // elsewhere only shows when the copy is used.
  fs::create_symlink(outside, folder() / "Files" / (linked + ".txt"));
  const auto row = [](const std::string& idText, const std::string& stored) {
    return R"({"id":")" + idText + R"(","name":"x.txt","stored":")" + stored + R"(","added":1,"bytes":1})";
  };
  // Four rows try a parent path, an absolute path, a bare ".." and a subfolder. The fifth has an
  // acceptable name but is the link made above.
  platform::writeFileAtomically(indexPath(), "[" + row("A", "../../outside.txt") + "," +
                                                 row("B", outside.string()) + "," + row("C", "..") + "," +
                                                 row("D", "Files/" + id + ".txt") + "," +
                                                 row(linked, linked + ".txt") + "]");
  auto store = makeStore();
  // Only the record whose stored name is the library's own form is kept; the file as it was is kept aside.
  ASSERT_EQ(store->files().size(), 1u);
  EXPECT_EQ(store->files()[0].id, linked);
  EXPECT_EQ(asideIndexes().size(), 1u);
  // The index is written again with just the kept row, so the rejected ones do not come back at
  // the next start.
  EXPECT_EQ(index().size(), 1u);
  // The kept one is a link out of the folder: never read, and its delete removes only the link.
  EXPECT_EQ(store->copyOf(store->files()[0]), std::nullopt);
  EXPECT_EQ(textNow(*store, store->files()[0]), std::nullopt);
  store->remove(store->files()[0]);
  EXPECT_EQ(readText(outside), "keep me");
  // symlink_status looks at the link itself. A plain exists() would follow it and say nothing
  // about whether the link was removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "Files" / (linked + ".txt"))));
  // A record taken from elsewhere with a hostile stored name reaches nothing either.
  HFile hostile;
  hostile.id = "E";
  hostile.name = "x.txt";
  hostile.stored = "../../outside.txt";
  // This record never went through the index, so the stored name has to be checked again at the
  // point of use.
  store->remove(hostile);
  EXPECT_EQ(textNow(*store, hostile), std::nullopt);
  EXPECT_EQ(readText(outside), "keep me");
}

TEST_F(FilesStoreTest, PreviewAndSaveACopyReachOnlyTheLibrarysOwnCopies) {
  auto store = makeStore();
  ASSERT_EQ(importNow(*store, {pick("report.pdf", "%PDF-1.4 report")}).added, 1);
  const HFile file = store->files()[0];
  const fs::path copy = folder() / "Files" / file.stored;
  // The id is enough to find the record, and the address leads to the copy in the library, not to
  // the file that was picked.
  EXPECT_EQ(store->copyUrl(QString::fromStdString(file.id)),
            QUrl::fromLocalFile(QString::fromStdString(copy.string())));
  store->preview(file);
  EXPECT_EQ(opened, std::vector<fs::path>{copy});

  // A copy saved over an existing file replaces it whole; nothing is left beside it.
  const fs::path target = home.root() / "Saved.pdf";
  // Longer or shorter old content must not survive, so the target starts with text of its own.
  std::ofstream(target) << "old";
  std::optional<bool> saved;
  store->saveCopy(file, target, [&](bool ok) { saved = ok; });
  settle(*store);
  EXPECT_EQ(saved, true);
  EXPECT_EQ(readText(target), "%PDF-1.4 report");
  // The copy is built under a .part name first; none may remain once the target is in place.
  for (const auto& e : fs::directory_iterator(home.root()))
    EXPECT_FALSE(e.path().extension() == ".part") << e.path();

  // Into a folder that does not exist: refused, said in a toast, nothing made.
  store->saveCopyId(
      QString::fromStdString(file.id),
      QUrl::fromLocalFile(QString::fromStdString((home.root() / "nowhere" / "x.pdf").string())));
  settle(*store);
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, FilesStore::saveCopyFailedText);
  EXPECT_FALSE(fs::exists(home.root() / "nowhere"));

  // A record whose stored name is not the library's own, or whose copy is gone, has no URL, opens
  // nothing and saves nothing.
  HFile hostile = file;
  // The path would lead back to a file with the right name, but anything other than the plain
  // stored name is refused.
  hostile.stored = "../../" + file.stored;
  store->preview(hostile);
  saved.reset();
  store->saveCopy(hostile, home.root() / "hostile.pdf", [&](bool ok) { saved = ok; });
  settle(*store);
  EXPECT_EQ(saved, false);
  EXPECT_FALSE(fs::exists(home.root() / "hostile.pdf"));
  fs::remove(copy);
  EXPECT_TRUE(store->copyUrl(QString::fromStdString(file.id)).isEmpty());
  store->preview(file);
  // Still the one preview from the start: neither the altered record nor the missing copy reached
  // openFile.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(FilesStoreTest, WithoutADataFolderCopiesGoToTheScratchFolder) {
  // Without a data folder there is nowhere to keep an index, so the store has to place its copies
  // under the scratch folder it is given.
  LocalJSON nowhere{std::nullopt, toasts, main};
  FilesStore store(
      {.json = nowhere, .toasts = toasts, .main = main, .scratchFolder = home.root() / "scratch"});
  EXPECT_EQ(store.folder(), home.root() / "scratch" / "Files");
  EXPECT_TRUE(fs::is_directory(home.root() / "scratch" / "Files"));
  // An import there keeps no index, and says it went well.
  const auto result = importNow(store, {pick("a.txt", "a")});
  EXPECT_EQ(result.added, 1);
  // No index was due, so leaving it out does not count as a failed save.
  EXPECT_TRUE(result.saved);
  EXPECT_TRUE(fs::is_regular_file(home.root() / "scratch" / "Files" / store.files()[0].stored));
  EXPECT_EQ(FilesStore::folderIn(std::nullopt), fs::temp_directory_path() / "BriselSnapshot" / "Files");
}

TEST_F(FilesStoreTest, AnUndecodableIndexIsSetAsideAndTheLibraryStartsEmpty) {
  platform::writeFileAtomically(indexPath(), R"([{"id":"A","name":"a.txt","stored":"A.txt","added":1}])");
  auto store = makeStore();
  EXPECT_TRUE(store->files().empty());
  EXPECT_EQ(asideIndexes().size(), 1u);
  // Valid JSON of the wrong shape is handled like an unusable row: the library starts empty.
  platform::writeFileAtomically(indexPath(), R"({"not":"a list"})");
  EXPECT_TRUE(makeStore()->files().empty());
  // The rejected index has been moved away, and a new one is not written until there is something
  // to save.
  EXPECT_FALSE(fs::exists(indexPath()));
}

TEST_F(FilesStoreTest, AskStartsAChatWithTheAttachment) {
  auto model = make();
  auto store = makeStore();
  importNow(*store, {pick("notes.md", "# Plan\nShip it\n")}, "Work");
  const auto file = store->files()[0];
  store->open(file);
  store->ask(file, *model);
  // Set before any work is done, which is what lets the second call below be dropped.
  EXPECT_TRUE(store->asking());
  store->ask(file, *model);  // dropped while the first is prepared
  // The text is read on the worker and the chat starts in its answer on the main thread, so the
  // model has no message until this has run.
  settle(*store);
  EXPECT_FALSE(store->asking());
  // Asking closes the file's tab, since the chat takes its place.
  EXPECT_TRUE(store->openFiles().empty());
  ASSERT_FALSE(model->messages().empty());
  const auto& sent = model->messages().front();
  EXPECT_EQ(sent.text, "What's in notes.md? Give me the key points.");
  ASSERT_TRUE(sent.attachment);
  EXPECT_EQ(sent.attachment->name, "notes.md");
  EXPECT_EQ(sent.attachment->source, "Files");
  EXPECT_EQ(sent.attachment->text, "# Plan\nShip it\n");
  ASSERT_FALSE(model->conversations().empty());
  // The new conversation takes over the file's project.
  EXPECT_EQ(model->conversations().front().project, "Work");
  // Counts only the user's messages, because a reply may be in the list as well. One shows that
  // the second ask was not sent later either.
  EXPECT_EQ(std::count_if(model->messages().begin(), model->messages().end(),
                          [](const core::Message& m) { return m.role == core::Message::Role::user; }),
            1);
}

TEST_F(FilesStoreTest, AskAboutAFileWithoutTextShowsTheToast) {
  auto model = make();
  auto store = makeStore();
  // One file is readable but holds only white space, the other has no text form. Both count as
  // having nothing to ask about.
  importNow(*store, {pick("blank.txt", "  \n\n \n"), pick("photo.png", "\x89PNG")});
  for (const auto& file : store->files()) {
    // Cleared for each file, so exactly one toast must come from this ask.
    toasts.shown.clear();
    store->ask(file, *model);
    settle(*store);
    EXPECT_FALSE(store->asking());
    ASSERT_EQ(toasts.shown.size(), 1u) << file.name;
    EXPECT_EQ(toasts.shown[0].first, FilesStore::unreadableText);
  }
  // The check on the text comes before the chat is touched, so neither file leaves a message
  // behind.
  EXPECT_TRUE(model->messages().empty());
}

TEST_F(FilesStoreTest, AskAboutAnRtfSendsItsPlainText) {
  auto model = make();
  auto store = makeStore();
  importNow(*store, {pick("letter.rtf", "{\\rtf1\\ansi Dear \\b Ann\\b0 ,\\par Pay me.}")});
  store->ask(store->files()[0], *model);
  settle(*store);
  ASSERT_FALSE(model->messages().empty());
  const auto& attachment = model->messages().front().attachment;
  ASSERT_TRUE(attachment);
  // The control words are gone together with the single space that ends each of them, and \par has
  // become a line break. The space after "Dear" stays because it belongs to the text.
  EXPECT_EQ(attachment->text, "Dear Ann,\nPay me.");
  EXPECT_FALSE(attachment->truncated);
}

TEST(FilesFolder, FallsBackToTheTemporaryFolder) {
  const auto folder = FilesStore::folderIn(std::nullopt);
  EXPECT_EQ(folder, fs::temp_directory_path() / "BriselSnapshot" / "Files");
  // Asking for the folder also creates it, so callers can write there straight away.
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace brisel::app
