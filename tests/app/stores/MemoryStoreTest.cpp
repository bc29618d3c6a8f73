#include "app/stores/MemoryStore.h"
#include "app/shell/Toasts.h"
#include "platform/AtomicFile.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;

class Toasted : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override { shown.emplace_back(text, kind); }
  std::vector<std::pair<std::string, std::optional<Kind>>> shown;
};

class MemoryStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) / ("memory-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    file = folder / "Brisel" / "brisel.md";
  }
  void TearDown() override { fs::remove_all(folder); }
  void write(const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string onDisk() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder, file;
  Toasted toasts;
};

TEST_F(MemoryStoreTest, ReadsNotesLineByLine) {
  struct Case {
    std::string text;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases{
      {"- Keep answers short\n\n* I live in Berlin\n   \t \n", {"Keep answers short", "I live in Berlin"}},
      {"-  word", {" word"}},
      {"-\n- \n-", {"-", "-", "-"}},
      {"  plain note\t\nsecond", {"plain note", "second"}},
      {"\xC2\xA0- spaced\xE2\x80\x83", {"spaced"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    write(c.text);
    MemoryStore store(file, toasts);
    EXPECT_EQ(store.text(), c.text);
    EXPECT_EQ(store.items(), c.notes) << c.text;
    EXPECT_EQ(MemoryStore::lines(c.text), static_cast<int>(c.notes.size())) << c.text;
  }
}

TEST_F(MemoryStoreTest, AMissingFileReadsAsNoNotes) {
  MemoryStore missing(file, toasts);
  EXPECT_EQ(missing.text(), "");
  EXPECT_TRUE(toasts.shown.empty());
}

// Notes that cannot be read as notes are moved aside before anything is written: the next note
// starts a new file, and the old one is still there, byte for byte.
TEST_F(MemoryStoreTest, NotesThatAreNotNotesAreMovedAsideBeforeTheNextNote) {
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"over the size limit",
       [&] {
         write("- big");
         fs::resize_file(file, 64u * 1024 * 1024 + 1);  // sparse: no disk used
       }},
      {"a FIFO",
       [&] {
         fs::create_directories(file.parent_path());
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       }},
      {"a link to a device",
       [&] {
         fs::create_directories(file.parent_path());
         fs::create_symlink("/dev/zero", file);
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(folder);
    make();
    MemoryStore store(file, toasts);
    EXPECT_EQ(store.text(), "");
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
      if (e.path().filename().string().starts_with("brisel.md.corrupt-")) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(store.append("New"));
    EXPECT_EQ(onDisk(), "- New");
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside[0])));
  }
  EXPECT_TRUE(toasts.shown.empty());
}

// A notes file damaged in places keeps every note that reads, as the chats do: the bytes as they were
// are kept aside once, and the readable notes are the file from then on.
TEST_F(MemoryStoreTest, ADamagedNotesFileKeepsEveryReadableNote) {
  std::string notes;
  std::vector<std::string> expected;
  for (int i = 0; i < 49; ++i) {
    // About 5 MB in all: each note is long.
    const std::string note = "note " + std::to_string(i) + " " + std::string(100'000, 'a' + i % 26);
    expected.push_back(note);
    notes += "- " + note + "\n";
  }
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {"one bad byte in its own line", "- one\n\xFF\n- two"},
      {"one bad byte inside a note", "- one\n- b\xC3" "ad\n- two"},
      {"a cut-off character at the end", "- one\n- two\n\xE2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    write(c.bytes);
    {
      MemoryStore store(file, toasts);
      EXPECT_EQ(store.items(), (std::vector<std::string>{"one", "two"}));
    }
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
      if (e.path().filename().string().starts_with("brisel.md.corrupt-")) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(platform::readFile(aside[0]), c.bytes);
    EXPECT_EQ(onDisk(), "- one\n- two");
    // The next start reads a clean file: nothing more is kept aside.
    MemoryStore again(file, toasts);
    EXPECT_EQ(again.items(), (std::vector<std::string>{"one", "two"}));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
  }
  fs::remove_all(folder);
  write(notes + "\xFF");
  MemoryStore large(file, toasts);
  EXPECT_EQ(large.items(), expected);
  fs::remove_all(folder);
  write(notes);
  MemoryStore clean(file, toasts);
  EXPECT_EQ(clean.items(), expected);
  EXPECT_TRUE(toasts.shown.empty());
}

// A file the system cannot read now (here a link that loops: ELOOP, as EIO or EACCES would) may read
// at the next start: nothing is written over it this run, and each save says so.
TEST_F(MemoryStoreTest, NotesThatCannotBeReadNowAreNeverWrittenOver) {
  fs::create_directories(file.parent_path());
  fs::create_symlink(file.filename(), file);
  MemoryStore store(file, toasts);
  EXPECT_EQ(store.text(), "");
  EXPECT_FALSE(store.append("New"));
  EXPECT_EQ(store.text(), "- New");  // kept for this run
  EXPECT_TRUE(fs::is_symlink(file));
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, MemoryStore::unreadableText);
  EXPECT_EQ(toasts.shown[0].second, Toasts::Kind::error);
}

TEST_F(MemoryStoreTest, AppendWritesADashLineAfterTheLastText) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "- Note"},
      {" \n\n  \n", "- Note"},
      {"- One\n\n\n", "- One\n- Note"},
      {"\n\n- One", "- One\n- Note"},
  };
  for (const auto& [before, after] : cases) {
    write(before);
    MemoryStore store(file, toasts);
    EXPECT_TRUE(store.append("Note"));
    EXPECT_EQ(store.text(), after);
    EXPECT_EQ(onDisk(), after);
    MemoryStore again(file, toasts);
    EXPECT_EQ(again.text(), after);
  }
}

TEST_F(MemoryStoreTest, DropDemoSeedRemovesOnlyExactSampleNotes) {
  write(
      "- Keep it short\n- Never use more than 5x leverage\n* Keep replies short, numbers first\n"
      "never use more than 5x leverage\n  Prefer audited protocols for stablecoin yield  \nLast");
  MemoryStore store(file, toasts);
  store.dropDemoSeed();
  EXPECT_EQ(store.text(), "- Keep it short\nnever use more than 5x leverage\nLast");
  EXPECT_EQ(onDisk(), store.text());

  // Nothing to drop and nothing to trim: nothing is written.
  write("- Mine");
  MemoryStore clean(file, toasts);
  fs::remove(file);
  clean.dropDemoSeed();
  EXPECT_FALSE(fs::exists(file));
  // Nothing to drop but blank ends: the trimmed text is saved.
  write("\n- Mine\n\n");
  MemoryStore padded(file, toasts);
  padded.dropDemoSeed();
  EXPECT_EQ(onDisk(), "- Mine");
}

TEST_F(MemoryStoreTest, SaveNotifiesOnlyOnChangeAndCreatesTheFolder) {
  MemoryStore store(file, toasts);
  QSignalSpy changed(&store, &MemoryStore::textChanged);
  EXPECT_TRUE(store.save("- A"));
  EXPECT_TRUE(store.save("- A"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(onDisk(), "- A");
  EXPECT_EQ(store.textString(), QString("- A"));
}

TEST_F(MemoryStoreTest, AFailedWriteKeepsTheTextAndSaysSo) {
  MemoryStore store(file, toasts);
  // A folder where the file should go, made after the start: the write fails, even for root.
  fs::create_directories(file / "kept");
  EXPECT_EQ(store.text(), "");
  EXPECT_FALSE(store.save("- New"));
  EXPECT_EQ(store.text(), "- New");  // kept for this run
  EXPECT_TRUE(fs::is_directory(file / "kept"));
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "Couldn't save your changes. Check free space on this device.");
  EXPECT_EQ(toasts.shown[0].second, Toasts::Kind::error);
  EXPECT_FALSE(store.append("More"));
}

TEST_F(MemoryStoreTest, WithoutAFileOnlyTheTextChanges) {
  MemoryStore store(std::nullopt, toasts);
  EXPECT_TRUE(store.append("Note"));
  EXPECT_EQ(store.items(), std::vector<std::string>{"Note"});
  EXPECT_TRUE(toasts.shown.empty());
}

}  // namespace
}  // namespace brisel::app
