// The chats file under damage: records behind a byte that is not UTF-8 or a cut-off end, and starts
// killed with SIGKILL at random moments while a damaged file is being repaired.

#include "app/AppModelFixture.h"
#include "app/workspace/WorkspaceRecords.h"
#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

extern char** environ;

namespace brisel::app::test {
namespace {

const char* const ids[] = {"5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11", "6C1B9B63-2F8F-4D66-8D62-3C1E6F1D5B22",
                           "7D2CAC74-3F9F-4E77-9E73-4D2F7F2E6C33", "8E3DBD85-4FAF-4F88-8F84-5E3F8F3F7D44"};
const char* const titleOf[] = {"Plan the week", "Shop plans", "Old shop idea", "Quick question"};

// Four chats and a project, as the app writes them.
std::string goodFile() {
  SavedChats saved;
  for (int i = 0; i < 4; ++i) {
    saved.conversations.push_back(conversation(ids[i], titleOf[i], std::nullopt, {userMessage("Hello")}));
  }
  return saved.encodeText();
}

// The byte offset of the title of chat `i` in `text`.
std::size_t titleAt(const std::string& text, int i) { return text.find(titleOf[i]); }

std::vector<std::string> titles(const std::vector<core::Conversation>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.title);
  return out;
}

struct DamageCase {
  const char* name;
  std::function<std::string(std::string)> damage;
  std::vector<std::string> kept;
};

std::vector<DamageCase> damageCases() {
  return {
      {"a byte that is not UTF-8 in one title",
       [](std::string t) {
         t[titleAt(t, 1) + 2] = '\xFF';
         return t;
       },
       {"Plan the week", "Old shop idea", "Quick question"}},
      {"a lone continuation byte in the first chat",
       [](std::string t) {
         t[titleAt(t, 0)] = '\x80';
         return t;
       },
       {"Shop plans", "Old shop idea", "Quick question"}},
      {"cut off inside the last chat",
       [](std::string t) { return t.substr(0, titleAt(t, 3) + 3); },
       {"Plan the week", "Shop plans", "Old shop idea"}},
      {"cut off after the chat list",
       [](std::string t) { return t.substr(0, t.find(",\"projects\"") + 5); },
       {"Plan the week", "Shop plans", "Old shop idea", "Quick question"}},
      {"a bad byte and a cut-off end",
       [](std::string t) {
         t[titleAt(t, 0) + 1] = '\xC3';
         return t.substr(0, titleAt(t, 2) + 1);
       },
       {"Shop plans"}},
      {"two chats fused by a missing comma",
       [](std::string t) {
         const auto at = t.find("},{\"id\":\"" + std::string(ids[3]).substr(0, 4));
         return t.erase(at + 1, 1);
       },
       {"Plan the week", "Shop plans", "Old shop idea"}},
  };
}

TEST_F(AppModelTest, ADamagedFileKeepsEveryWholeChat) {
  for (const auto& c : damageCases()) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    setDataVersion(2);
    const std::string damaged = c.damage(goodFile());
    writeChats(damaged);
    {
      auto model = make();
      EXPECT_EQ(titles(model->conversations()), c.kept);
      // The file under its own name holds the good records; the original is beside it, byte for byte.
      const auto saved = savedChats(*model);
      EXPECT_EQ(saved["conversations"].size(), c.kept.size());
      const auto aside = asideFiles();
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(readText(aside[0]), damaged);
    }
    // The next start reads the repaired file whole and keeps no second copy.
    auto again = make();
    EXPECT_EQ(titles(again->conversations()), c.kept);
    EXPECT_EQ(asideFiles().size(), 1u);
  }
}

// Something that is not a chats file in its place (a FIFO, a link to a device) is moved aside without
// blocking the start or reading without end; a file the system cannot read now (here a link that
// loops: ELOOP, as EIO or EACCES would) is left as it is and not written this run.
TEST_F(AppModelTest, AChatsFileThatIsNotAFileNeverBlocksTheStart) {
  for (const std::string kind : {"fifo", "device link", "loop"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    setDataVersion(2);
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(chatsPath().c_str(), 0600), 0);
    } else if (kind == "device link") {
      std::filesystem::create_symlink("/dev/zero", chatsPath());
    } else {
      std::filesystem::create_symlink("chats.json", chatsPath());
    }
    auto model = make();
    EXPECT_TRUE(model->conversations().empty());
    model->setTodos({Todo{1, "New", 0, {}, {}, {}, {}, false, false}});
    model->flushAtQuit();
    if (kind == "loop") {
      EXPECT_TRUE(std::filesystem::is_symlink(chatsPath()));
      EXPECT_TRUE(asideFiles().empty());
    } else {
      EXPECT_EQ(asideFiles().size(), 1u);
      EXPECT_EQ(savedChats(*model)["todos"][0]["title"], "New");
    }
  }
}

TEST(SavedChatsSalvage, TextThatIsNotAnObjectStaysUnreadable) {
  for (const char* text : {"", "[1,2]", "\xFF{}", "  ", "null"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(SavedChats::decodeText(text), core::DecodingError);
  }
}

TEST(SavedChatsSalvage, ASalvagedFileTreatsProjectNamesAsUnknown) {
  std::string text = goodFile();
  text = text.substr(0, text.find("\"projects\"") + 4);
  const auto reading = SavedChats::decodeText(text);
  EXPECT_EQ(reading.chats.conversations.size(), 4u);
  EXPECT_TRUE(reading.projectNamesUnknown);
  EXPECT_TRUE(reading.damaged());
}

// MARK: - Kills during a start

// Runs the starter in the test's XDG folders; returns its process id.
pid_t startStarter() {
  const char* argv[] = {BRISEL_CHATS_STARTER, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc =
      posix_spawn(&pid, BRISEL_CHATS_STARTER, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return status;
}

TEST_F(AppModelTest, AStartKilledAtAnyMomentLosesNoGoodChat) {
  std::string damaged = goodFile();
  damaged[titleAt(damaged, 1) + 2] = '\xFF';  // one chat unreadable: the start repairs the file
  const std::vector<std::string> kept{"Plan the week", "Old shop idea", "Quick question"};

  // How long a whole start takes here, so that the kills fall anywhere inside one.
  std::filesystem::create_directories(folder());
  setDataVersion(2);
  writeChats(damaged);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t first = startStarter();
  ASSERT_GT(first, 0);
  const int status = waitFor(first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(0, whole.count() * 5 / 4);
  int intact = 0;
  const int runs = 50;
  for (int run = 0; run < runs; ++run) {
    for (const auto& aside : asideFiles()) std::filesystem::remove(aside);
    writeChats(damaged);
    const pid_t pid = startStarter();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    waitFor(pid);
    // The next start, in this process.
    auto model = make();
    if (titles(model->conversations()) == kept) ++intact;
  }
  EXPECT_EQ(intact, runs);
}

}  // namespace
}  // namespace brisel::app::test
