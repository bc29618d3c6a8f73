// The program's own files under damage: the settings file cut off, with a byte that is not UTF-8,
// empty, a list, a FIFO or a link to a device; reading own files as regular files only, bounded; and
// salvaging the readable members of a JSON object.

#include "platform/AtomicFile.h"
#include "platform/JsonSalvage.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace brisel::platform {
namespace {

using nlohmann::json;

// Matches by name alone, so a FIFO, a folder or a link that was moved aside counts just as a
// regular file does. The directory_iterator constructor used here throws when the folder does not
// exist, so the parent must be there before the call.
std::vector<std::filesystem::path> asideFiles(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    if (e.path().filename().string().starts_with(file.filename().string() + ".corrupt-"))
      out.push_back(e.path());
  }
  return out;
}

// A settings file as the program writes it: a name, a switch, a book and a ledger.
std::string soundSettings() {
  // nlohmann::json sorts object keys and dump() adds no spaces, so the text runs userName,
  // addressBook, spendLedger, whitelistOnly. The damage cases rely on that order: a cut inside the
  // ledger also loses whitelistOnly behind it.
  return json{
      {"brisel.userName", "Ada"},
      {"brisel.wallet.addressBook", json::array({json{{"address", "0xA"}}, json{{"address", "0xB"}}})},
      {"brisel.wallet.spendLedger", json::array({json{{"date", 1.0}, {"usd", 5}}})},
      {"brisel.wallet.whitelistOnly", true}}
      .dump();
}

struct SettingsCase {
  const char* name;
  std::function<std::string(std::string)> damage;
  std::set<std::string> intact;  // keys carried over whole
};

// The first cut keeps 20 characters counted from the s of spendLedger: 11 for the name, 5 for the
// punctuation up to the next quote, 4 for date. The text therefore stops inside a key whose quote
// is still open. Each damage searches for text that soundSettings() writes, so changing a name or
// an address there means changing it here.
std::vector<SettingsCase> settingsCases() {
  return {
      {"cut off inside the ledger",
       [](std::string t) { return t.substr(0, t.find("spendLedger") + 20); },
       {"brisel.userName", "brisel.wallet.addressBook"}},
      {"a byte that is not UTF-8 in the name",
       [](std::string t) {
         // 0xFE occurs in no valid UTF-8 text. The quotes around the name stay, so the damage is
         // confined to this one value and the members after it can still be read.
         t[t.find("Ada")] = '\xFE';
         return t;
       },
       {"brisel.wallet.addressBook", "brisel.wallet.spendLedger", "brisel.wallet.whitelistOnly"}},
      {"empty", [](std::string) { return std::string(); }, {}},
      {"a list at the top", [](std::string) { return std::string("[1,2,3]"); }, {}},
      {"one book entry damaged",
       [](std::string t) {
         // Overwrites the x of 0xB, inside the second entry. The book then counts as not intact
         // even though its first entry still reads.
         t[t.find("0xB") + 1] = '\xFF';
         return t;
       },
       {"brisel.userName", "brisel.wallet.spendLedger", "brisel.wallet.whitelistOnly"}},
  };
}

TEST(DamagedSettings, EveryMemberThatReadsIsCarriedOverAndTheRestIsInDoubt) {
  for (const auto& c : settingsCases()) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    const auto file = paths::configuration() / "defaults.json";
    const std::string damaged = c.damage(soundSettings());
    writeFileAtomically(file, damaged);
    {
      // The inner scope ends this instance before the second one opens the same path, so what the
      // second knows has to come from the disk.
      UserDefaults defaults(file);
      EXPECT_TRUE(defaults.damagedAtStart());
      const auto damage = defaults.damage();
      ASSERT_TRUE(damage);
      EXPECT_EQ(damage->intact, c.intact);
      EXPECT_LT(Date::now().secondsSince(damage->date), 60);
      for (const char* key : {"brisel.userName", "brisel.wallet.addressBook", "brisel.wallet.spendLedger",
                              "brisel.wallet.whitelistOnly"}) {
        // Checked in both directions: for the cut-off file, userName and addressBook must be
        // known, while spendLedger and whitelistOnly must not be.
        EXPECT_EQ(defaults.known(key), c.intact.contains(key)) << key;
      }
      if (c.intact.contains("brisel.userName")) {
        EXPECT_EQ(defaults.string("brisel.userName"), "Ada");
      }
      // The original, byte for byte, beside the file; the file itself is sound JSON again.
      const auto aside = asideFiles(file);
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(readFile(aside[0]), damaged);
      // The record holds the bare file name of the copy, without its folder.
      EXPECT_EQ(damage->aside, aside[0].filename().string());
      EXPECT_TRUE(json::parse(*readFile(file)).is_object());
      // A key set after the damage is known again.
      defaults.set("brisel.wallet.whitelistOnly", false);
      EXPECT_TRUE(defaults.known("brisel.wallet.whitelistOnly"));
    }
    // The next start finds a sound file, still with its record of the damage.
    UserDefaults again(file);
    EXPECT_FALSE(again.damagedAtStart());
    ASSERT_TRUE(again.damage());
    EXPECT_TRUE(again.known("brisel.wallet.whitelistOnly"));
    // Setting whitelistOnly settled the doubt about that key alone. The ledger was not set, so its
    // doubt has to survive the restart.
    EXPECT_EQ(again.known("brisel.wallet.spendLedger"), c.intact.contains("brisel.wallet.spendLedger"));
    EXPECT_EQ(asideFiles(file).size(), 1u);
  }
}

TEST(DamagedSettings, AnEntryOfABookThatReadsIsKeptWhenItsNeighbourIsDamaged) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  std::string text = soundSettings();
  text[text.find("0xB") + 1] = '\xFF';
  writeFileAtomically(file, text);
  UserDefaults defaults(file);
  // value() hands out what was salvaged, here a list of one, although the key is not among the
  // intact ones. A caller that needs the complete list has to ask known() as well.
  EXPECT_EQ(defaults.value("brisel.wallet.addressBook"), json::array({json{{"address", "0xA"}}}));
}

TEST(DamagedSettings, ASecondDamageKeepsEarlierDoubts) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  std::string text = soundSettings();
  writeFileAtomically(file, text.substr(0, text.find("spendLedger") + 20));
  { UserDefaults first(file); }
  // Damaged again, now after everything: the ledger that was lost the first time is not trusted.
  std::string next = *readFile(file);
  // Dropping the last byte leaves every member readable and still makes the file unsound.
  writeFileAtomically(file, next.substr(0, next.size() - 1));
  // This damage does not touch the ledger, so the doubt about it can come only from the record of
  // the first damage. userName was intact both times and stays known.
  UserDefaults second(file);
  EXPECT_TRUE(second.damagedAtStart());
  EXPECT_FALSE(second.known("brisel.wallet.spendLedger"));
  EXPECT_TRUE(second.known("brisel.userName"));
}

TEST(DamagedSettings, SomethingThatIsNotAFileIsMovedAsideWithoutBlocking) {
  for (const char* kind : {"fifo", "device link", "folder"}) {
    SCOPED_TRACE(kind);
    test::TempHome home;
    const auto file = paths::configuration() / "defaults.json";
    std::filesystem::create_directories(file.parent_path());
    const std::string k = kind;
    if (k == "fifo") {
      // Nobody opens the other end of this FIFO, so a plain blocking open for reading would hang
      // the test instead of failing it.
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else if (k == "device link") {
      // /dev/zero never reports an end, so reading through the link until end of file would not
      // finish.
      std::filesystem::create_symlink("/dev/zero", file);
    } else {
      std::filesystem::create_directories(file);
    }
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.damagedAtStart());
    EXPECT_FALSE(defaults.known("brisel.wallet.spendLedger"));
    EXPECT_EQ(asideFiles(file).size(), 1u);
    // symlink_status looks at the path itself. Following links would also accept a link to a
    // regular file, and the replacement must be a real file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
  }
}

// A settings file grown past the bound (here 100 MB: the settings, then a value that never ends) is
// not read whole, yet every setting within the bound carries over, and the file is kept aside once.
TEST(DamagedSettings, AFileLargerThanTheBoundKeepsTheSettingsWithinIt) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  std::filesystem::create_directories(file.parent_path());
  std::string text = soundSettings();
  // Reopens the object by removing its closing brace, so that the huge member lands last. Adding
  // it through json would sort brisel.notes ahead of brisel.userName and push every other setting
  // past the bound.
  text.pop_back();
  text += R"(,"brisel.notes":")";
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
    const std::string block(1 << 20, 'x');
    // 100 blocks of 1 MiB make 104,857,600 bytes. The closing quote and brace follow, so size is
    // all that is wrong with the file.
    for (int i = 0; i < 100; ++i) out << block;
    out << "\"}";
  }
  // Guards the fixture: if the bound were raised above this size, the test would no longer
  // exercise it.
  ASSERT_GT(std::filesystem::file_size(file), UserDefaults::maxFileBytes);
  {
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.damagedAtStart());
    EXPECT_EQ(defaults.string("brisel.userName"), "Ada");
    EXPECT_EQ(defaults.boolean("brisel.wallet.whitelistOnly"), true);
    EXPECT_EQ(defaults.value("brisel.wallet.addressBook")->size(), 2u);
    EXPECT_TRUE(defaults.known("brisel.wallet.spendLedger"));
    // The bound falls inside this string, so no shortened value may turn up in its place.
    EXPECT_FALSE(defaults.value("brisel.notes"));
  }
  ASSERT_EQ(asideFiles(file).size(), 1u);
  // The copy kept aside is itself larger than the bound, so it was not trimmed to the part that
  // was read.
  EXPECT_GT(std::filesystem::file_size(asideFiles(file)[0]), UserDefaults::maxFileBytes);
  // The next start reads a sound file: nothing more is kept aside.
  UserDefaults again(file);
  EXPECT_FALSE(again.damagedAtStart());
  EXPECT_EQ(again.string("brisel.userName"), "Ada");
  EXPECT_EQ(asideFiles(file).size(), 1u);
}

TEST(DamagedSettings, AFailedWriteOfTheRecoveryLeavesTheDamagedFileForTheNextStart) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  writeFileAtomically(file, "{\"brisel.userName\":\"Ada\",");
  {
    // The injected writer fails on every call. The constructor must absorb that error and still
    // serve what it salvaged from memory.
    UserDefaults defaults(file, [](const std::filesystem::path&, std::string_view) {
      throw FileError("No space left on device");
    });
    EXPECT_EQ(defaults.string("brisel.userName"), "Ada");
    EXPECT_FALSE(defaults.known("brisel.wallet.spendLedger"));
  }
  // With no replacement written, the damaged bytes must stay under the original name. Otherwise
  // the next start would find no file and take the settings for new ones.
  EXPECT_EQ(readFile(file), "{\"brisel.userName\":\"Ada\",");
  UserDefaults again(file);
  EXPECT_TRUE(again.damagedAtStart());
}

TEST(DamagedSettings, ASoundFileHasNoDamage) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  writeFileAtomically(file, soundSettings());
  UserDefaults defaults(file);
  EXPECT_FALSE(defaults.damagedAtStart());
  EXPECT_FALSE(defaults.damage());
  // known() means not in doubt rather than present: a key that was never set is known while the
  // file is sound.
  EXPECT_TRUE(defaults.known("anything"));
  EXPECT_TRUE(asideFiles(file).empty());
}

TEST(DamagedSettings, SeveralKeysGoInOneWriteOrNotAtAll) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  int writes = 0;
  bool fail = false;
  // Counts attempts, including those that fail. The count of 1 after the first set also shows that
  // opening a missing file writes nothing.
  UserDefaults defaults(file, [&](const std::filesystem::path& path, std::string_view bytes) {
    ++writes;
    if (fail) throw FileError("No space left on device");
    writeFileAtomically(path, bytes);
  });
  defaults.set({{"a", 1}, {"b", 2}});
  EXPECT_EQ(writes, 1);
  fail = true;
  // The failed write must leave memory as it was, so a keeps 1 rather than 3 and c does not
  // appear.
  EXPECT_THROW(defaults.set({{"a", 3}, {"c", 4}}), FileError);
  EXPECT_EQ(defaults.integer("a"), 1);
  EXPECT_FALSE(defaults.value("c"));
}

// MARK: - Own files

TEST(OwnFiles, OnlyRegularFilesAreReadAndOnlyUpToTheBound) {
  test::TempHome home;
  const auto folder = home.root() / "own";
  std::filesystem::create_directories(folder);
  writeFileAtomically(folder / "small", "12345");
  // The bound is inclusive: five bytes pass with a limit of 5 and are refused as tooLarge with 4.
  // A missing file gives an empty result, not an error.
  EXPECT_EQ(readOwnFile(folder / "small", 5), "12345");
  EXPECT_FALSE(readOwnFile(folder / "missing", 5));
  const auto kindOf = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const FileError& e) {
      return e.kind();
    }
    // ADD_FAILURE is used because googletest's fatal assertions need a function returning void.
    // The system kind returned next matches none of the expectations below, so they fail too.
    ADD_FAILURE() << "no error";
    return FileError::Kind::system;
  };
  EXPECT_EQ(kindOf([&] { readOwnFile(folder / "small", 4); }), FileError::Kind::tooLarge);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(kindOf([&] { readOwnFile(folder / "fifo", 100); }), FileError::Kind::notRegular);
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  EXPECT_EQ(kindOf([&] { readOwnFile(folder / "zero", 100); }), FileError::Kind::notRegular);
  std::filesystem::create_symlink(folder / "small", folder / "link");
  EXPECT_EQ(readOwnFile(folder / "link", 5), "12345");  // a link to a regular file is one
}

TEST(OwnFiles, ACopyAsideKeepsTheFileInPlace) {
  test::TempHome home;
  const auto file = home.root() / "chats.json";
  writeFileAtomically(file, "damaged");
  const auto copy = copyAsideCorrupt(file, "damaged");
  EXPECT_EQ(readFile(copy), "damaged");
  EXPECT_EQ(readFile(file), "damaged");
  EXPECT_NE(copyAsideCorrupt(file, "damaged"), copy);  // a taken name gets a counter
}

// MARK: - Salvage

struct SalvageCase {
  const char* name;
  const char* text;
  const char* object;  // what was read
  // Top-level keys whose value was read without loss. A list that lost an element appears in
  // object but not here.
  std::set<std::string> whole;
  // False when reading had to stop early, as at a cut or a missing comma. A bad value that could
  // be skipped leaves it true.
  bool reachedEnd;
};

// In the cut-off number, 12 is dropped because nothing follows it: it could be the start of 123.
// In the bad member, 0xC3 opens a two-byte sequence that the bracket cannot complete, so a is lost
// and reading resumes at b.
const SalvageCase salvageCases[] = {
    {"cut off in a list",
     R"({"a":1,"l":[{"x":1},{"x":2},{"x")",
     R"({"a":1,"l":[{"x":1},{"x":2}]})",
     {"a"},
     false},
    {"a bad element", "{\"l\":[1,\"\xFF\",3],\"b\":true}", R"({"l":[1,3],"b":true})", {"b"}, true},
    {"a bad member", "{\"a\":\"\xC3(\",\"b\":[]}", R"({"b":[]})", {"b"}, true},
    {"a missing comma", R"({"a":1 "b":2})", R"({"a":1})", {"a"}, false},
    {"a cut-off number", R"({"a":1,"b":12)", R"({"a":1})", {"a"}, false},
    {"strings with brackets and escapes",
     R"({"a":"}]\"[{","l":["]",{"k":"\\"}],"z)",
     R"({"a":"}]\"[{","l":["]",{"k":"\\"}]})",
     {"a", "l"},
     false},
    {"nesting past the limit",
     R"({"a":1,"d":[[[[[[[[[[1]]]]]]]]]],"b":2})",
     R"({"a":1,"d":[],"b":2})",
     {"a", "b"},
     true},
};

TEST(JsonSalvage, KeepsEveryPieceThatReads) {
  for (const auto& c : salvageCases) {
    SCOPED_TRACE(c.name);
    // All cases share the nesting limit of 4, which only the last one exceeds; there d survives as
    // an empty list and b is still reached.
    const auto salvage = JsonSalvage::read(c.text, 4);
    ASSERT_TRUE(salvage);
    EXPECT_EQ(salvage->object, json::parse(c.object));
    EXPECT_EQ(salvage->whole, c.whole);
    EXPECT_EQ(salvage->reachedEnd, c.reachedEnd);
    EXPECT_FALSE(salvage->problems.empty());
  }
  // Salvage needs an object at the top. A list or an empty text gives no result at all, rather
  // than an empty object.
  EXPECT_FALSE(JsonSalvage::read("[1]", 4));
  EXPECT_FALSE(JsonSalvage::read("", 4));
}

}  // namespace
}  // namespace brisel::platform
