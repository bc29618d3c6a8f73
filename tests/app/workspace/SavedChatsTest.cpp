/*
 * Checks how saved chats are decoded from text, encoded back and handed to disk. The reading tests
 * go through SavedChats::decodeText, whose result holds the chats that survived beside the
 * problems met, so a test can compare what was kept with what was reported. The writer tests hand
 * snapshots to ChatsWriter and look at the outcome after flushNow or after the writer's
 * destruction, since a snapshot may still be waiting before that. GatedWriter takes the place of
 * the disk where a test has to act while a write is under way.
 */
#include "app/workspace/WorkspaceRecords.h"
#include "app/AppModelFixture.h"
#include "platform/Log.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brisel::app::test {
namespace {

using nlohmann::json;

// MARK: - Reading the file

struct ReadingCase {
  // Also becomes the test's name once its spaces are replaced, so two rows must not end up with
  // the same name.
  const char* name;
  const char* text;
  // Expected sizes of what is left after reading; an entry that was dropped is not counted here
  // but in problems.
  std::size_t conversations, projects, projectMD, automations, todos, costsOff;
  std::size_t problems;
  // Expected true where projects is no list, or where an entry gives no name to report.
  bool projectNamesUnknown;
};

// The seven numbers follow the field order, with problems last. For example, costsOff
// ["A/x",1,"B/y"] expects 2 switches and 1 problem: the number is dropped and its neighbours stay.
const ReadingCase readingCases[] = {
    {"only an empty chat list", R"({"conversations":[]})", 0, 0, 0, 0, 0, 0, 0, false},
    {"null workspace keys read as empty",
     R"({"conversations":[],"projects":null,"projectMD":null,"automations":null,"todos":null,"costsOff":null})",
     0, 0, 0, 0, 0, 0, 0, false},
    {"projects of the wrong type", R"({"conversations":[],"projects":"Ops","costsOff":["a/b"]})", 0, 0, 0, 0,
     0, 1, 1, true},
    {"a project that is not an object", R"({"conversations":[],"projects":[7]})", 0, 0, 0, 0, 0, 0, 1, true},
    {"an instruction text that is not text", R"({"conversations":[],"projectMD":{"A":"x","B":2}})", 0, 0, 1,
     0, 0, 0, 1, false},
    {"a cost switch that is not text", R"({"conversations":[],"costsOff":["A/x",1,"B/y"]})", 0, 0, 0, 0, 0, 2,
     1, false},
    {"keys of a newer version", R"({"conversations":[],"theme":"dark","projects":[]})", 0, 0, 0, 0, 0, 0, 0,
     false},
};

class SavedChatsReading : public testing::TestWithParam<ReadingCase> {};

// Checks each count apart with EXPECT, so one failing row shows every key that came out
// differently.
TEST_P(SavedChatsReading, EachKeyFallsBackOnItsOwn) {
  const auto& c = GetParam();
  const auto reading = SavedChats::decodeText(c.text);
  EXPECT_EQ(reading.chats.conversations.size(), c.conversations);
  EXPECT_EQ(reading.chats.projects.size(), c.projects);
  EXPECT_EQ(reading.chats.projectMD.size(), c.projectMD);
  EXPECT_EQ(reading.chats.automations.size(), c.automations);
  EXPECT_EQ(reading.chats.todos.size(), c.todos);
  EXPECT_EQ(reading.chats.costsOff.size(), c.costsOff);
  EXPECT_EQ(reading.problems.size(), c.problems);
  EXPECT_EQ(reading.projectNamesUnknown, c.projectNamesUnknown);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so "null workspace
// keys read as empty" becomes "null_workspace_keys_read_as_empty".
INSTANTIATE_TEST_SUITE_P(Cases, SavedChatsReading, testing::ValuesIn(readingCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
  return name;
});

TEST(SavedChats, ABadRecordLosesOnlyItself) {
  const auto reading = SavedChats::decodeText(fixture("records.json"));
  const auto& chats = reading.chats;
  // The sizes are asserted, not just expected, because the lines below index into the lists.
  ASSERT_EQ(chats.conversations.size(), 3u);  // the one with a broken message is left out
  EXPECT_EQ(chats.conversations[0].title, "Plan the week");
  EXPECT_EQ(chats.conversations[1].title, "Shop plans");
  EXPECT_EQ(chats.conversations[2].title, "Old shop idea");
  ASSERT_EQ(chats.projects.size(), 1u);
  EXPECT_EQ(chats.projects[0].name, "Ops");
  EXPECT_EQ(chats.projectMD, (std::map<std::string, std::string>{{"Ops", "Use USD."}}));
  ASSERT_EQ(chats.automations.size(), 2u);
  EXPECT_EQ(chats.automations[0].name, "Morning brief");
  EXPECT_EQ(chats.automations[1].name, "Weekly review");
  ASSERT_EQ(chats.todos.size(), 2u);
  EXPECT_EQ(chats.todos[0].route,
            std::nullopt);  // "Home" names no page (raw values are case-sensitive): no route
  EXPECT_EQ(chats.todos[1].route, Route::wallets);
  EXPECT_EQ(chats.costsOff, std::vector<std::string>{"Ops/Hosting"});
  EXPECT_EQ(reading.problems.size(), 5u);
  // The broken project still has a readable name, so it is reported by name and
  // projectNamesUnknown stays false. An entry such as 7 in the table above has no name, which
  // turns the flag on.
  EXPECT_EQ(reading.unreadableProjectNames, std::set<std::string>{"Broken shop"});
  EXPECT_FALSE(reading.projectNamesUnknown);
}

// The inputs cover a missing chat list, a null one, one of the wrong type, a root that is no
// object, cut-off text, empty text and text that is not JSON.
TEST(SavedChats, TheFileAsAWholeFailsOnlyWithoutItsChatList) {
  for (const char* text : {R"({"projects":[]})", R"({"conversations":null})", R"({"conversations":{}})", "[]",
                           "{", "", "not json"}) {
    EXPECT_THROW(SavedChats::decodeText(text), core::DecodingError) << text;
  }
}

TEST(SavedChats, NestingBeyondTheLimitIsRefusedBeforeDecoding) {
  // The brackets are balanced and sit under a key the reader otherwise ignores, so the depth is
  // the one thing left to refuse.
  const int depth = SavedChats::maxDepth + 10;
  const std::string text =
      R"({"conversations":[],"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  EXPECT_THROW(SavedChats::decodeText(text), core::DecodingError);
}

TEST(SavedChats, WritesAllSixKeysInOrderAndReadsItsOwnOutputBack) {
  const auto original = SavedChats::decodeText(fixture("current.json")).chats;
  const std::string text = original.encodeText();
  // The order shows in the text itself (a parsed object sorts its keys).
  std::vector<std::size_t> at;
  // The quotes and the colon belong to the search text, so that a plain word inside a title cannot
  // pass for a key.
  for (const char* key : {"\"conversations\":", "\"projects\":", "\"projectMD\":", "\"automations\":",
                          "\"todos\":", "\"costsOff\":"}) {
    at.push_back(text.find(key));
    EXPECT_NE(at.back(), std::string::npos) << key;
  }
  // npos is the largest size_t, so a missing last key would still look sorted; the check inside
  // the loop catches that.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(text.find('\n'), std::string::npos);  // compact
  EXPECT_EQ(SavedChats::decodeText(text).chats, original);
  // Empty collections are written out and not left off; projectMD is an object because it maps
  // names to texts.
  EXPECT_EQ(SavedChats{}.encodeText(),
            R"({"conversations":[],"projects":[],"projectMD":{},"automations":[],"todos":[],"costsOff":[]})");
}

// MARK: - The writer

// A file writer that holds its first write until released, and records every write.
class GatedWriter {
 public:
  // The returned function keeps a pointer to this gate, so the gate must outlive the ChatsWriter
  // that uses it. Tests declare the gate first for that reason.
  ChatsWriter::FileWriter function() {
    return [this](const std::filesystem::path&, std::string_view bytes) {
      std::unique_lock lock(mutex_);
      // Parsing makes a copy at once, so nothing here depends on the bytes after the call returns.
      writes_.push_back(json::parse(bytes));
      started_ = true;
      changed_.notify_all();
      // The wait gives up the mutex, which lets the test thread look at writes_ or call release.
      // released_ stays true afterwards, so later writes pass straight through.
      changed_.wait(lock, [&] { return released_; });
    };
  }
  // Returns at once if the first write has already begun, because started_ is never reset.
  void waitUntilStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<json> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool released_ = false;
  std::vector<json> writes_;
};

// The conversation id is the same every time, so snapshots can be told apart by title alone.
SavedChats chatsTitled(const std::string& title) {
  SavedChats saved;
  saved.conversations.push_back(conversation("5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11", title));
  return saved;
}

TEST(ChatsWriter, SnapshotsHandedOverDuringAWriteEndInOneMoreWriteOfTheNewest) {
  GatedWriter gate;
  ChatsWriter writer(gate.function());
  writer.write(chatsTitled("first"), "/unused/chats.json");
  // Without this wait "second" could replace "first" before any write began, and the count of
  // writes would depend on timing.
  gate.waitUntilStarted();
  writer.write(chatsTitled("second"), "/unused/chats.json");
  writer.write(chatsTitled("third"), "/unused/chats.json");
  // Must come before flushNow, or the held write could never finish while the test waits for it.
  gate.release();
  writer.flushNow();
  const auto writes = gate.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0]["conversations"][0]["title"], "first");
  // "second" was replaced by "third" while the first write was held, so it never reaches the file
  // writer.
  EXPECT_EQ(writes[1]["conversations"][0]["title"], "third");
}

TEST(ChatsWriter, FlushWithNothingPendingWritesNothing) {
  // Atomic because the writer may call the function from a thread of its own.
  std::atomic<int> writes = 0;
  ChatsWriter writer([&](const std::filesystem::path&, std::string_view) { ++writes; });
  writer.flushNow();
  EXPECT_EQ(writes.load(), 0);
}

TEST(ChatsWriter, AFailedWriteIsLoggedAndTheNextSnapshotTriesAgain) {
  brisel::test::TempHome home;
  const auto file = home.dataHome() / "Brisel" / "chats.json";
  std::atomic<int> calls = 0;
  platform::Log::Capture capture;
  ChatsWriter writer([&](const std::filesystem::path& path, std::string_view bytes) {
    // Only the first call fails; the later ones really write the file, so the second half of the
    // test can read it.
    if (++calls == 1) throw platform::FileError("No space left on device");
    platform::writeFileAtomically(path, bytes);
  });
  writer.write(chatsTitled("lost"), file);
  writer.flushNow();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(capture.text().find("No space left on device"), std::string::npos);
  writer.write(chatsTitled("kept"), file);
  writer.flushNow();
  EXPECT_EQ(json::parse(readText(file))["conversations"][0]["title"], "kept");
}

TEST(ChatsWriter, ClosingWritesWhatIsStillPending) {
  brisel::test::TempHome home;
  const auto file = home.dataHome() / "Brisel" / "chats.json";
  {
    ChatsWriter writer;
    // No flush follows: the end of the scope destroys the writer, and the pending snapshot has to
    // be on disk by the time the file is read.
    writer.write(chatsTitled("last words"), file);
  }
  EXPECT_EQ(json::parse(readText(file))["conversations"][0]["title"], "last words");
}

}  // namespace
}  // namespace brisel::app::test
