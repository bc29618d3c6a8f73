/*
 * Checks Log through captures: level names map to levels and back, a capture keeps the lines that
 * pass its threshold, and the newest living capture takes lines in place of older ones. Captures
 * serve the whole process, so lines from worker threads land in the one the test's thread made. A
 * capture has to exist before the code that logs runs, and be read while it lives. The last test
 * lets UserDefaults do the logging, over a damaged file.
 */
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace brisel::platform {
namespace {

using Level = Log::Level;

// Matching ignores case but wants the whole name: abbreviations, stray blanks and trailing bytes
// give nullopt, not a default level.
TEST(Log, LevelNamesOfTheEnvironmentSetting) {
  const struct {
    // A view with its own length, so that a row can hold a NUL: the six bytes of "debug\0" must
    // not pass as "debug".
    std::string_view text;
    std::optional<Level> level;
  } cases[] = {
      {"debug", Level::debug},
      {"info", Level::info},
      {"notice", Level::notice},
      {"warning", Level::warning},
      {"error", Level::error},
      {"fault", Level::fault},
      {"WARNING", Level::warning},
      {"Debug", Level::debug},
      {"", std::nullopt},
      {"warn", std::nullopt},
      {"verbose", std::nullopt},
      {" info", std::nullopt},
      {"info\n", std::nullopt},
      {std::string_view("debug\0", 6), std::nullopt},
      {"debugdebugdebugdebug", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Log::levelNamed(c.text), c.level) << c.text;
  for (const auto level :
       {Level::debug, Level::info, Level::notice, Level::warning, Level::error, Level::fault}) {
    EXPECT_EQ(Log::levelNamed(Log::name(level)), level);
  }
  // Levels are ordered by severity: the threshold keeps what is at or above it.
  EXPECT_LT(Level::debug, Level::info);
  EXPECT_LT(Level::info, Level::notice);
  EXPECT_LT(Level::notice, Level::warning);
  EXPECT_LT(Level::warning, Level::error);
  EXPECT_LT(Level::error, Level::fault);
}

TEST(Log, ACaptureReceivesEveryLineAtOrAboveItsThreshold) {
  const Log log("test-area");
  {
    // Of the six calls below, the first three fall under this threshold, so lines[0] is the
    // warning and lines[2] the fault.
    const Log::Capture capture(Level::warning);
    EXPECT_FALSE(Log::enabled(Level::notice));
    EXPECT_TRUE(Log::enabled(Level::warning));
    log.debug("d");
    log.info("i");
    log.notice("n");
    log.warning("w");
    log.error("e");
    log.fault("f");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, Level::warning);
    EXPECT_EQ(lines[0].category, "test-area");
    EXPECT_EQ(lines[0].message, "w");
    EXPECT_EQ(lines[2].level, Level::fault);
    EXPECT_EQ(capture.text(), "warning [test-area] w\nerror [test-area] e\nfault [test-area] f\n");
  }
  // By default a capture takes debug lines too, whatever the output's threshold is.
  const Log::Capture all;
  log.debug("details");
  EXPECT_EQ(all.text(), "debug [test-area] details\n");
}

TEST(Log, CapturesNestAndTakeLinesFromEveryThread) {
  const Log log("threads");
  const Log::Capture outer;
  {
    const Log::Capture inner;
    // The inner capture takes this line instead of the outer one; the loop at the end checks that
    // it never reached the outer.
    log.info("to the inner one");
    EXPECT_EQ(inner.lines().size(), 1u);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 250; ++i) log.info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // Joining first makes the count exact: 4 threads with 250 lines each give 1000, so a lost line
  // shows.
  for (auto& thread : threads) thread.join();
  const auto lines = outer.lines();
  ASSERT_EQ(lines.size(), 1000u);
  for (const auto& line : lines) EXPECT_EQ(line.message.find("inner"), std::string::npos);
}

TEST(Log, CapturesDestroyedOutOfOrderLeaveTheOthersInPlace) {
  const Log log("order");
  const Log::Capture base;
  auto first = std::make_unique<Log::Capture>();
  auto second = std::make_unique<Log::Capture>();
  first.reset();  // not the newest: the newest keeps receiving, and then hands back to the base
  log.info("one");
  EXPECT_EQ(second->lines().size(), 1u);
  second.reset();
  log.info("two");
  ASSERT_EQ(base.lines().size(), 1u);
  EXPECT_EQ(base.lines()[0].message, "two");
}

TEST(Log, TheCodesOwnLinesReachTheCapture) {
  test::TempHome home;
  const auto file = paths::configuration() / "defaults.json";
  writeFileAtomically(file, "{ not json");
  // Made before UserDefaults, whose constructor reads the damaged file and logs about it.
  const Log::Capture capture;
  const UserDefaults defaults(file);
  const auto lines = capture.lines();
  ASSERT_FALSE(lines.empty());
  const auto& last = lines.back();
  EXPECT_EQ(last.level, Level::error);
  EXPECT_EQ(last.category, "settings");
  EXPECT_TRUE(last.message.starts_with("The settings file was damaged; kept it as defaults.json.corrupt-"))
      << last.message;
}

}  // namespace
}  // namespace brisel::platform
