/*
 * Drives LocalJSON through real files: the tests save and load values, then check the bytes on
 * disk, the captured log lines and the toasts. The store takes its folder, toast sink, main-thread
 * executor and, where a test needs it, its clock from outside, so a test can fix the time and
 * choose a folder that cannot be used. Toasts reach the recorder only when the manual executor is
 * drained, so the number of drained jobs also tells how many were posted. Most tests share a
 * fixture with a temporary home; those that need an unusual folder build their own store.
 */
#include "app/stores/LocalJSON.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
// Fixed so that the name of a moved file is predictable: calendar.json becomes
// calendar.json.corrupt-1767225600.
constexpr std::int64_t kNow = 1'767'225'600;  // the clock the files are moved aside by

// Keeps each toast in the order it was shown, so tests can check both the count and the text.
class RecordingToasts : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override { shown.push_back({text, kind}); }
  std::vector<std::pair<std::string, std::optional<Kind>>> shown;
};

// A file that cannot be opened gives an empty string, just as an empty file does. Where that
// difference matters, check that the file exists first.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. It does not create the parent folder, so callers make that
// first; the temporary stream closes at the end of the statement, so the bytes can be read back at
// once.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Member order matters here: the temporary home must be in place before folder asks for the
// application support path, and the store is built from the folder, toasts and executor declared
// above it.
class LocalJSONFiles : public testing::Test {
 protected:
  test::TempHome home;
  support::ManualExecutor main;
  RecordingToasts toasts;
  fs::path folder = platform::paths::applicationSupport();
  LocalJSON store{folder, toasts, main, [] { return kNow; }};
  platform::Log::Capture log;

  // Every line of the store's own category.
  std::vector<std::string> lines() const {
    // Each entry is the level's name, a space and the message, as in "error Could not read
    // files.json: ...".
    std::vector<std::string> out;
    for (const auto& line : log.lines())
      if (line.category == "LocalJSON")
        out.push_back(std::string(platform::Log::name(line.level)) + " " + line.message);
    return out;
  }
};

TEST_F(LocalJSONFiles, AMissingFileLoadsAsNothingAndMakesOnlyTheFolder) {
  EXPECT_EQ(folder, home.dataHome() / "Brisel");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(store.load<List>("calendar.json"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder));
  // Loading may create the folder, but it must not leave an empty or default file behind.
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(store.dir(), folder);
}

TEST_F(LocalJSONFiles, SavesAndLoadsWholeFiles) {
  EXPECT_TRUE(store.save(List{}, "activity.json"));
  EXPECT_EQ(contents(folder / "activity.json"), "[]");  // an empty list is a file, not an absence
  EXPECT_EQ(store.load<List>("activity.json"), List{});
  // Listed with b first on purpose: std::map orders its keys, so the file holds a before b.
  const std::map<std::string, int> payments{{"b", 2}, {"a", 1}};
  EXPECT_TRUE(store.save(payments, "payments.json"));
  EXPECT_EQ(contents(folder / "payments.json"), R"({"a":1,"b":2})");
  EXPECT_EQ((store.load<std::map<std::string, int>>("payments.json")), payments);
  // Saves over the earlier "[]" and takes a non-ASCII character through the round trip.
  EXPECT_TRUE(store.save(List{"x", "y\u00E9"}, "activity.json"));
  EXPECT_EQ(store.load<List>("activity.json"), (List{"x", "y\u00E9"}));
  // Only the owner may read or write the file: mode 0600, with no bits for group or others.
  EXPECT_EQ(fs::status(folder / "activity.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(main.drain(), 0u);
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(LocalJSONFiles, DamagedFilesAreMovedAsideAndLogged) {
  // 200 opening and 200 closing brackets: they balance, so this case is not just another truncated
  // file.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += '[';
  for (int i = 0; i < 200; ++i) deep += ']';
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {"empty", ""},
      {"cut off after its opening bracket", "["},
      {"truncated", R"(["one","tw)"},
      {"not JSON", "hello, world"},
      {"wrong shape: an object where a list is expected", R"({"a":1})"},
      {"wrong element type", R"(["a",2])"},
      {"nested too deep", deep},
  };
  const std::string aside = "calendar.json.corrupt-" + std::to_string(kNow);
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(folder / "calendar.json", c.bytes);
    // The capture lives for the whole test and gathers lines from all the cases, so each case
    // checks for one more line than before.
    const std::size_t before = lines().size();
    EXPECT_EQ(store.load<List>("calendar.json"), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "calendar.json"));
    // Must come before the contents check: for the empty case, a missing copy would also read as
    // "".
    ASSERT_TRUE(fs::exists(folder / aside));
    EXPECT_EQ(contents(folder / aside), c.bytes);  // the broken bytes are kept
    const auto logged = lines();
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_TRUE(logged.back().starts_with("error Could not read calendar.json: ")) << logged.back();
    EXPECT_TRUE(logged.back().ends_with(". Kept a copy: true")) << logged.back();
    // Frees the plain name for the next case; with a copy still there, the next one would be kept
    // under a name ending in "-1".
    fs::remove(folder / aside);
  }
  EXPECT_EQ(main.drain(), 0u);
  EXPECT_TRUE(toasts.shown.empty());  // a damaged file is not the user's doing: no toast
}

TEST_F(LocalJSONFiles, AnUnreadableFileIsMovedAsideToo) {
  fs::create_directories(folder / "files.json");  // reading it fails: it is a folder
  // A file inside shows that the folder is moved whole, with what it holds.
  write(folder / "files.json" / "inside", "kept");
  EXPECT_EQ(store.load<List>("files.json"), std::nullopt);
  const auto aside = folder / ("files.json.corrupt-" + std::to_string(kNow));
  EXPECT_EQ(contents(aside / "inside"), "kept");
  const auto logged = lines();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "error Could not read files.json: Not a regular file. Kept a copy: true");
}

// A second broken file in the same second must not replace the first copy, nor be lost to the next
// save: it is kept under the next free number.
TEST_F(LocalJSONFiles, ASecondDamagedFileInOneSecondKeepsBothCopies) {
  const std::string aside = "spot-book.json.corrupt-" + std::to_string(kNow);
  fs::create_directories(folder);
  // Takes the name that the store would choose first, as if an earlier load in that second had
  // moved a file there.
  write(folder / aside, "first");
  write(folder / "spot-book.json", "second");
  EXPECT_EQ(store.load<List>("spot-book.json"), std::nullopt);
  EXPECT_EQ(contents(folder / aside), "first");
  EXPECT_EQ(contents(folder / (aside + "-1")), "second");
  EXPECT_FALSE(fs::exists(folder / "spot-book.json"));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_TRUE(lines()[0].ends_with("Kept a copy: true"));
}

// A broken file in a folder where nothing can be moved: it stays, and the log says no copy was kept.
TEST(LocalJSONStuck, ABrokenFileThatCannotBeMovedStays) {
  support::ManualExecutor main;
  RecordingToasts toasts;
  // Relies on Linux's /proc, where status is readable text but files cannot be renamed.
  const LocalJSON store{fs::path("/proc/self"), toasts, main, [] { return kNow; }};
  platform::Log::Capture log;
  EXPECT_EQ(store.load<List>("status"), std::nullopt);  // plain text, not JSON
  EXPECT_TRUE(fs::exists("/proc/self/status"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].message.starts_with("Could not read status: ")) << log.lines()[0].message;
  EXPECT_TRUE(log.lines()[0].message.ends_with(". Kept a copy: false")) << log.lines()[0].message;
  EXPECT_EQ(main.drain(), 0u);
}

TEST_F(LocalJSONFiles, AFailedSaveLeavesTheOldFileAndShowsOneToast) {
  ASSERT_TRUE(store.save(List{"old"}, "mcp-servers.json"));
  // A value with no JSON form cannot be encoded.
  EXPECT_FALSE(
      store.save(std::vector<double>{1, std::numeric_limits<double>::quiet_NaN()}, "mcp-servers.json"));
  // The failed encoding must not have truncated or replaced the earlier file.
  EXPECT_EQ(contents(folder / "mcp-servers.json"), R"(["old"])");
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_TRUE(lines()[0].starts_with("error Could not save mcp-servers.json: ")) << lines()[0];
  // The toast is posted to the main thread: save returned before it showed.
  EXPECT_TRUE(toasts.shown.empty());
  EXPECT_EQ(main.drain(), 1u);
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "Couldn't save your changes. Check free space on this device.");
  EXPECT_EQ(toasts.shown[0].second, Toasts::Kind::error);
}

TEST(LocalJSONStuck, AnUnwritableFolderFailsEverySaveWithAToast) {
  test::TempHome home;
  support::ManualExecutor main;
  RecordingToasts toasts;
  fs::create_directories(home.root());
  write(home.root() / "plain-file", "not a folder");
  // The parent of this folder is a plain file, so it can be neither created nor opened, and the
  // system answers ENOTDIR.
  const LocalJSON store{home.root() / "plain-file" / "Brisel", toasts, main};
  platform::Log::Capture log;
  EXPECT_FALSE(store.save(List{"a"}, "payments.json"));
  EXPECT_FALSE(store.save(List{"b"}, "payments.json"));
  EXPECT_EQ(store.load<List>("payments.json"), std::nullopt);
  ASSERT_EQ(log.lines().size(), 3u);
  // The system's own words, in whatever language the system speaks.
  const std::string notADirectory = std::generic_category().message(ENOTDIR);
  EXPECT_EQ(log.lines()[0].message, "Could not save payments.json: " + notADirectory);
  EXPECT_EQ(log.lines()[1].message, "Could not save payments.json: " + notADirectory);
  // The system refused the read: nothing is moved, and nothing is written over it this run.
  EXPECT_EQ(log.lines()[2].message, "Could not read payments.json: " + notADirectory +
                                        ". It stays where it is and is not written until the next start.");
  // Two failed saves and one refused read post one job each: 2 + 1 = 3.
  EXPECT_EQ(main.drain(), 3u);
  ASSERT_EQ(toasts.shown.size(), 3u);  // one per failed save, one for the read
  EXPECT_EQ(toasts.shown[0].first, LocalJSON::saveFailedText);
  EXPECT_EQ(toasts.shown[2].first, LocalJSON::unreadText);
}

TEST(LocalJSONStuck, WithoutAFolderNothingIsReadOrWritten) {
  support::ManualExecutor main;
  RecordingToasts toasts;
  const LocalJSON store{std::nullopt, toasts, main};
  platform::Log::Capture log;
  EXPECT_EQ(store.dir(), std::nullopt);
  EXPECT_EQ(store.load<List>("calendar.json"), std::nullopt);
  EXPECT_FALSE(store.save(List{}, "calendar.json"));
  // NaN fails to encode when there is a folder, and that is logged; without a folder even this
  // save fails silently.
  EXPECT_FALSE(store.save(std::vector<double>{std::numeric_limits<double>::quiet_NaN()}, "calendar.json"));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(main.drain(), 0u);
}

}  // namespace
}  // namespace brisel::app
