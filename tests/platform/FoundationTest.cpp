/*
 * Checks the platform layer's small building blocks against fixed expectations: identifiers,
 * dates, digests, atomic file writes, application folders and stored defaults, and also the
 * suite's own manual executor. Tests that touch the disk first create a TempHome and then take
 * their paths from it or from `paths::`, so the TempHome has to stay alive until the last file
 * check. Results are mostly read back through a second route, such as a folder listing or a second
 * object on the same file, so that a write which only looked successful is noticed.
 */
#include "platform/AtomicFile.h"
#include "platform/Date.h"
#include "platform/crypto/Digest.h"
#include "support/ManualExecutor.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <set>

namespace brisel::platform {
namespace {

TEST(Uuid, RandomIsVersion4UpperCaseAndUnique) {
  std::set<std::string> seen;
  // One draw could hit the right variant digit by luck. With 200 draws a wrong bit mask is almost
  // sure to show.
  for (int i = 0; i < 200; ++i) {
    const auto u = Uuid::random();
    const auto text = u.uuidString();
    ASSERT_EQ(text.size(), 36u);
    // In the 8-4-4-4-12 layout the dashes sit at 8, 13, 18 and 23, so index 14 opens the third
    // group (the version) and index 19 the fourth (the variant, one of 8, 9, A or B).
    EXPECT_EQ(text[14], '4');
    EXPECT_TRUE(std::string("89AB").find(text[19]) != std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
    EXPECT_TRUE(seen.insert(text).second);
    EXPECT_EQ(Uuid::parse(text), u);
  }
}

TEST(Uuid, ParseAcceptsEitherCaseAndRejectsOtherLayouts) {
  const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  // In turn: empty, no dashes, a digit short, a digit too many, a letter outside hex, a wrong
  // separator, braces. The G and underscore entries have the full 36 characters, so a length check
  // alone can't catch them.
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                          "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                          "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"}) {
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  }
}

TEST(Date, ReferenceEpochIs2001) {
  // 978307200 is the Unix time of midnight UTC on 1 January 2001, so it maps to zero.
  EXPECT_EQ(Date::fromUnix(978307200.0).secondsSinceReferenceDate, 0.0);
  EXPECT_DOUBLE_EQ(Date{1.5}.unixSeconds(), 978307201.5);
  const auto now = Date::now();
  EXPECT_GT(now.secondsSinceReferenceDate, 8.0e8);  // after 2026
}

TEST(Digest, KnownAnswers) {
  struct Case {
    std::string input, sha256, keccak256;
  };
  // The last column holds original Keccak-256 answers. SHA3-256 pads its input differently and
  // gives other digests, so it can't stand in here.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::hexEncode(sha256(asBytes(c.input))), c.sha256);
    EXPECT_EQ(platform::hexEncode(keccak256(asBytes(c.input))), c.keccak256);
  }
  // RFC 4231 test case 2.
  EXPECT_EQ(platform::hexEncode(hmacSha256(asBytes("Jefe"), asBytes("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Digest, IncrementalMatchesOneShot) {
  std::string data(100000, '\0');
  // The cast keeps the low byte. As 7 is odd, the data runs through all 256 byte values before it
  // repeats.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Sha256 h;
  // 777 is no multiple of SHA-256's 64-byte block, so pieces end inside blocks and the hasher has
  // to carry the rest over. The last piece is shorter: 128 * 777 = 99456 leaves 544 bytes, and
  // substr cuts to that.
  for (std::size_t at = 0; at < data.size(); at += 777) {
    h.update(asBytes(std::string_view(data).substr(at, 777)));
  }
  EXPECT_EQ(h.finish(), sha256(asBytes(data)));
}

TEST(AtomicFile, WritesReplacesAndReportsMissing) {
  test::TempHome home;
  // Nothing here creates `a` or `b`, so the first write has to make both folders.
  const auto file = home.root() / "a" / "b" / "data.json";
  EXPECT_FALSE(readFile(file));
  writeFileAtomically(file, "one");
  writeFileAtomically(file, "two");
  EXPECT_EQ(readFile(file), "two");
  // No temporary files are left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(AtomicFile, FailedWritesThrowAndLeaveNoTemporaryFiles) {
  test::TempHome home;
  // A target that is a non-empty folder cannot be replaced: the rename fails after the bytes were
  // written, which must clean up the temporary file and keep the folder as it was.
  const auto folder = home.root() / "work";
  const auto target = folder / "target";
  writeFileAtomically(target / "inside", "keep");
  EXPECT_THROW(writeFileAtomically(target, "new"), FileError);
  EXPECT_EQ(readFile(target / "inside"), "keep");
  // The folder should hold `target` alone. A temporary file left beside it would make the count 2.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  // A parent that is a file cannot hold anything.
  writeFileAtomically(folder / "plain", "x");
  EXPECT_THROW(writeFileAtomically(folder / "plain" / "child", "y"), FileError);
}

TEST(AtomicFile, MoveAsideKeepsTheBytes) {
  test::TempHome home;
  const auto file = home.root() / "wallets.json";
  writeFileAtomically(file, "{broken");
  // This has to be a move, not a copy: the old name must be free afterwards and the returned path
  // must hold the same bytes.
  const auto aside = moveAsideCorrupt(file);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(aside.filename().string().find("wallets.json.corrupt-"), std::string::npos);
  EXPECT_EQ(readFile(aside), "{broken");
}

TEST(Paths, FollowXdgVariables) {
  test::TempHome home;
  EXPECT_EQ(paths::applicationSupport(), home.dataHome() / "Brisel");
  EXPECT_EQ(paths::caches(), home.cacheHome() / "Brisel");
  EXPECT_EQ(paths::configuration(), home.configHome() / "Brisel");
}

TEST(UserDefaults, PersistsAcrossInstancesAndTypesAreStrict) {
  test::TempHome home;
  UserDefaults defaults(paths::configuration() / "defaults.json");
  defaults.set("brisel.userName", "Ada");
  defaults.set("brisel.dataVersion", 3);
  defaults.set("flag", true);
  // `defaults` is still alive here, so its values can only be seen if set() has already written
  // them to the file.
  UserDefaults reread(paths::configuration() / "defaults.json");
  EXPECT_EQ(reread.string("brisel.userName"), "Ada");
  EXPECT_EQ(reread.integer("brisel.dataVersion"), 3);
  EXPECT_EQ(reread.boolean("flag"), true);
  // The value was stored as the number 3. Asking for a string gives nothing, rather than "3".
  EXPECT_FALSE(reread.string("brisel.dataVersion"));
  reread.remove("flag");
  EXPECT_FALSE(UserDefaults(paths::configuration() / "defaults.json").value("flag"));
}

TEST(UserDefaults, UnreadableFileIsKeptAsideNotOverwritten) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  writeFileAtomically(file, "not json");
  UserDefaults defaults(file);
  EXPECT_FALSE(defaults.value("anything"));
  bool keptAside = false;
  // The end of the new file's name isn't known here, so the folder is searched by prefix.
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    if (e.path().filename().string().starts_with("defaults.json.corrupt-"))
      keptAside = readFile(e.path()) == "not json";
  }
  EXPECT_TRUE(keptAside);
}

TEST(ManualExecutor, RunsJobsInOrderIncludingOnesTheyPost) {
  support::ManualExecutor executor;
  std::vector<int> order;
  executor.post([&] {
    order.push_back(1);
    // Posted while the first job runs, when job 2 is already queued, so it lands behind it. That
    // gives 1, 2, 3, and drain() counts the late job too.
    executor.post([&] { order.push_back(3); });
  });
  executor.post([&] { order.push_back(2); });
  EXPECT_EQ(executor.drain(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(executor.runOne());
}

}  // namespace
}  // namespace brisel::platform
