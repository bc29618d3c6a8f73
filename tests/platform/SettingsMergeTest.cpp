// The settings file is the user's as well as the program's: what they write into it while the program
// runs stays there after the program's next write, which puts only the keys it changes into the file
// as it then is.

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace brisel::platform {
namespace {

using nlohmann::json;

// Reads the file anew on each call, so it shows what is on disk and not what a UserDefaults holds.
// A file that is missing or is not JSON throws, which fails the test instead of passing for an
// empty object.
json onDisk(const std::filesystem::path& file) { return json::parse(readFile(file).value()); }

// Lists what was set aside next to `file`, by name prefix: for defaults.json that is
// "defaults.json.corrupt-". Directory order is unspecified, so the callers check that there is
// exactly one entry before they use the first.
std::vector<std::filesystem::path> asideFiles(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-"))
      out.push_back(entry.path());
  }
  return out;
}

TEST(SettingsMerge, AnEditMadeWhileTheProgramRunsSurvivesItsNextWrite) {
  struct Case {
    const char* name;
    json edited;                                // the whole file as the user leaves it
    std::function<void(UserDefaults&)> change;  // the program's next write
    json expected;                              // the file afterwards, and what the program reads
  };
  // The program started on {"brisel.userName":"Ada","brisel.rpc.base":"http://127.0.0.1:1"}.
  const std::vector<Case> cases = {
      {"a key added, another set",
       {{"brisel.userName", "Ada"},
        {"brisel.rpc.base", "http://127.0.0.1:1"},
        {"brisel.rpc.ethereum", "http://127.0.0.1:8545"}},
       [](UserDefaults& d) { d.set("brisel.sidebarWidth", 240); },
       {{"brisel.userName", "Ada"},
        {"brisel.rpc.base", "http://127.0.0.1:1"},
        {"brisel.rpc.ethereum", "http://127.0.0.1:8545"},
        {"brisel.sidebarWidth", 240}}},
      {"a key changed, another set",
       {{"brisel.userName", "Ada"}, {"brisel.rpc.base", "http://127.0.0.1:2"}},
       [](UserDefaults& d) { d.set("brisel.userName", "Grace"); },
       {{"brisel.userName", "Grace"}, {"brisel.rpc.base", "http://127.0.0.1:2"}}},
      {"a key removed, another set",
       {{"brisel.userName", "Ada"}},
       [](UserDefaults& d) { d.set("brisel.sidebarWidth", 240); },
       {{"brisel.userName", "Ada"}, {"brisel.sidebarWidth", 240}}},
      {"the same key: the program's write wins",
       {{"brisel.userName", "Lin"}, {"brisel.rpc.base", "http://127.0.0.1:1"}},
       [](UserDefaults& d) { d.set("brisel.userName", "Grace"); },
       {{"brisel.userName", "Grace"}, {"brisel.rpc.base", "http://127.0.0.1:1"}}},
      {"several keys in one write",
       {{"brisel.userName", "Ada"}, {"brisel.rpc.base", "http://127.0.0.1:3"}},
       [](UserDefaults& d) {
         // One set() call with two keys: both must land beside the edited endpoint, which now ends
         // in port 3.
         d.set({{"a", 1}, {"b", 2}});
       },
       {{"brisel.userName", "Ada"}, {"brisel.rpc.base", "http://127.0.0.1:3"}, {"a", 1}, {"b", 2}}},
      {"a removal",
       {{"brisel.userName", "Ada"},
        {"brisel.rpc.base", "http://127.0.0.1:1"},
        {"brisel.rpc.bnb", "http://h"}},
       [](UserDefaults& d) { d.remove("brisel.userName"); },
       {{"brisel.rpc.base", "http://127.0.0.1:1"}, {"brisel.rpc.bnb", "http://h"}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A new home for each row, made before the configuration path is asked for, so that no row
    // starts from another row's file.
    test::TempHome home;
    const auto file = paths::configuration() / "defaults.json";
    writeFileAtomically(file, R"({"brisel.userName":"Ada","brisel.rpc.base":"http://127.0.0.1:1"})");
    // Made between the two file writes: it reads the starting values, and the edit then happens
    // without its knowledge. Made any later, it would simply load the edit and no merge would be
    // tested.
    UserDefaults defaults(file);
    writeFileAtomically(file, row.edited.dump(2));
    row.change(defaults);
    EXPECT_EQ(onDisk(file), row.expected);
    // The held values must have taken in the edit as well, not just the file. This loop asks only
    // for expected keys, so a key that should be gone is checked by the comparison of the file
    // above.
    for (const auto& [key, value] : row.expected.items()) EXPECT_EQ(defaults.value(key), value) << key;
    // An edit that is valid JSON is merged and not treated as damage, so nothing is moved aside.
    EXPECT_TRUE(asideFiles(file).empty());
  }
}

// An editor that saves the copy it opened before the program wrote: the program's own books stay
// as the program wrote them this run, the edit to the endpoint stays too.
TEST(SettingsMerge, KeysThisRunWroteKeepTheirValuesOverAnOlderCopy) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  writeFileAtomically(file, R"({"brisel.wallet.spendLedger":[],"brisel.wallet.pendingSends":[]})");
  const std::string opened = *readFile(file);  // what the editor holds
  UserDefaults defaults(file);
  defaults.set("brisel.wallet.spendLedger", json::array({{{"usd", "900"}}}));
  // Set, removed and set again within one run: the last step decides, so ["0xdef"] must survive,
  // and neither the removal nor "0xabc" may win later.
  defaults.set("brisel.wallet.pendingSends", json::array({"0xabc"}));
  defaults.remove("brisel.wallet.pendingSends");
  defaults.set("brisel.wallet.pendingSends", json::array({"0xdef"}));
  // Built from the text read before the program's writes, so it still has both lists empty, plus
  // one new endpoint.
  auto edited = json::parse(opened);
  edited["brisel.rpc.ethereum"] = "http://127.0.0.1:8545";
  writeFileAtomically(file, edited.dump());
  // This sets an unrelated key, yet it is the write that meets the older copy. The two lists were
  // written in this run and keep their held values; the endpoint was not, so it comes from the
  // file.
  defaults.set("brisel.sidebarWidth", 200);
  EXPECT_EQ(onDisk(file), (json{{"brisel.wallet.spendLedger", json::array({{{"usd", "900"}}})},
                                {"brisel.wallet.pendingSends", json::array({"0xdef"})},
                                {"brisel.rpc.ethereum", "http://127.0.0.1:8545"},
                                {"brisel.sidebarWidth", 200}}));
  // A key this run removed stays removed, whatever the older copy holds.
  defaults.remove("brisel.wallet.pendingSends");
  // The older copy still holds an empty pendingSends list, so taking over the file's keys without
  // regard to this run's removals would bring the key back.
  writeFileAtomically(file, edited.dump());
  defaults.set("brisel.sidebarWidth", 210);
  EXPECT_FALSE(onDisk(file).contains("brisel.wallet.pendingSends"));
  EXPECT_EQ(onDisk(file)["brisel.rpc.ethereum"], "http://127.0.0.1:8545");
}

TEST(SettingsMerge, SomethingThatIsNoFileInItsPlaceIsMovedAside) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  UserDefaults defaults(file);
  defaults.set("brisel.userName", "Ada");
  std::filesystem::remove(file);
  // mkfifo fails when the path exists, hence the removal first. Opening a FIFO for plain reading
  // waits for a writer, and none ever comes here, so an attempt to read it like a file would hang
  // the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  defaults.set("brisel.sidebarWidth", 200);  // never blocks on the FIFO
  // Nothing could be read from the FIFO, so the user name in the new file comes from the values
  // held in memory.
  EXPECT_EQ(onDisk(file), (json{{"brisel.userName", "Ada"}, {"brisel.sidebarWidth", 200}}));
  const auto aside = asideFiles(file);
  ASSERT_EQ(aside.size(), 1u);
  // What was moved aside is the FIFO itself, not a regular file made in its place.
  EXPECT_TRUE(std::filesystem::is_fifo(aside[0]));
}

TEST(SettingsMerge, AnEditInPlaceIsSeenToo) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  UserDefaults defaults(file);
  defaults.set("brisel.userName", "Ada");
  {
    // An editor that writes over the file where it is, keeping its inode.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The enclosing block closes the stream, so these bytes have reached the file before the next
    // set() looks at it.
    out << R"({"brisel.userName":"Ada","brisel.market.prices":"http://127.0.0.1:7"})";
  }
  // Watching for a new inode alone would miss this edit, and the write would then drop the prices
  // endpoint.
  defaults.set("brisel.sidebarWidth", 200);
  EXPECT_EQ(onDisk(file), (json{{"brisel.userName", "Ada"},
                                {"brisel.market.prices", "http://127.0.0.1:7"},
                                {"brisel.sidebarWidth", 200}}));
}

TEST(SettingsMerge, WritesOfItsOwnAreNotReadBack) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  int writes = 0;
  std::string last;
  // A writer that keeps the bytes elsewhere: the file on disk never changes, so nothing is read from it.
  writeFileAtomically(file, R"({"kept":true})");
  // The lambda refers to `writes` and `last`, which are declared earlier and so outlive
  // `defaults`.
  UserDefaults defaults(file, [&](const std::filesystem::path&, std::string_view bytes) {
    ++writes;
    last = bytes;
  });
  defaults.set("a", 1);
  defaults.set("b", 2);
  // One write for each set(); a write made by the constructor would raise the count to 3.
  EXPECT_EQ(writes, 2);
  // The second write carries everything: "kept" from the file as first read, "a" from the first
  // set() although the disk never received it, and "b".
  EXPECT_EQ(json::parse(last), (json{{"kept", true}, {"a", 1}, {"b", 2}}));
}

TEST(SettingsMerge, AFileThatNoLongerReadsIsKeptAsideAndTheHeldValuesWritten) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  UserDefaults defaults(file);
  defaults.set("brisel.userName", "Ada");
  // Cut off inside a string, so it cannot parse, although the user name before the cut is intact.
  const std::string broken = R"({"brisel.userName":"Ada","brisel.rpc.base":"http://127)";
  writeFileAtomically(file, broken);
  // Made just before the set() that meets the broken file, so the lines it holds come from that
  // call.
  Log::Capture capture;
  defaults.set("brisel.sidebarWidth", 200);
  // Nothing is salvaged from the broken text: the file is rebuilt from the held values and the new
  // key, and the half endpoint is left out.
  EXPECT_EQ(onDisk(file), (json{{"brisel.userName", "Ada"}, {"brisel.sidebarWidth", 200}}));
  const auto aside = asideFiles(file);
  ASSERT_EQ(aside.size(), 1u);
  // The copy keeps the broken text byte for byte, so the user can still recover an edit from it.
  EXPECT_EQ(readFile(aside[0]), broken);
  EXPECT_FALSE(capture.lines().empty());
}

TEST(SettingsMerge, AFileRemovedWhileRunningLosesNothingHeld) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  UserDefaults defaults(file);
  defaults.set("brisel.wallet.dailyLimitUSD", 500);
  // A key missing from an edited file counts as removed, as in the table above, but a missing file
  // does not mean that every key was removed.
  std::filesystem::remove(file);
  defaults.set("brisel.userName", "Ada");
  EXPECT_EQ(onDisk(file), (json{{"brisel.wallet.dailyLimitUSD", 500}, {"brisel.userName", "Ada"}}));
}

TEST(SettingsMerge, AFailedWriteKeepsWhatWasReadBefore) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  bool fail = false;
  UserDefaults defaults(file, [&](const std::filesystem::path& path, std::string_view bytes) {
    // Throws before anything touches the disk, so the user's edit is still there after the failed
    // write.
    if (fail) throw FileError("No space left on device");
    writeFileAtomically(path, bytes);
  });
  defaults.set("a", 1);
  writeFileAtomically(file, R"({"a":1,"edited":true})");
  fail = true;
  EXPECT_THROW(defaults.set("b", 2), FileError);
  // The failed value is taken back: a caller that saw the exception must not then read "b" as if
  // it were stored.
  EXPECT_FALSE(defaults.value("b"));
  EXPECT_EQ(onDisk(file), (json{{"a", 1}, {"edited", true}}));
  fail = false;
  // The failed attempt came after the edit. Had it marked the edit as read without keeping it,
  // this write would erase "edited" from the file.
  defaults.set("b", 2);
  EXPECT_EQ(onDisk(file), (json{{"a", 1}, {"edited", true}, {"b", 2}}));
  EXPECT_EQ(defaults.boolean("edited"), true);
}

}  // namespace
}  // namespace brisel::platform
