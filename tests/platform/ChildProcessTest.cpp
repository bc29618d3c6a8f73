// Work that may not end, or may take all memory, run in a child process: its answer comes back; a
// child past its time or memory, or a stop, ends the wait promptly, and the child is gone.

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

namespace brisel::platform {
namespace {

using namespace std::chrono_literals;
using End = ChildOutcome::End;

TEST(ChildProcess, TheAnswerComesBackWhole) {
  const std::string big(3u << 20, 'x');
  const auto outcome = runInChild([&] { return big + "end"; }, ChildLimits{});
  EXPECT_EQ(outcome.end, End::answered);
  EXPECT_EQ(outcome.answer, big + "end");
}

TEST(ChildProcess, EveryWayAChildEndsBadlyEndsTheWait) {
  struct Row {
    const char* name;
    std::function<std::string()> work;
    ChildLimits limits;
    End end;
  };
  ChildLimits short_;
  short_.wallTime = 500ms;
  ChildLimits small;
  small.memoryBytes = 64u << 20;
  ChildLimits tight;
  tight.maxAnswerBytes = 10;
  const std::vector<Row> rows = {
      {"a loop without end",
       [] {
         std::atomic<unsigned long> spins{0};
         for (;;) spins.fetch_add(1, std::memory_order_relaxed);
         return std::string();
       },
       short_, End::outOfTime},
      {"a wait without end",
       [] {
         for (;;) std::this_thread::sleep_for(1s);
         return std::string();
       },
       short_, End::outOfTime},
      {"more memory than the budget",
       [] {
         std::vector<std::vector<char>> blocks;
         for (int i = 0; i < 64; ++i) blocks.emplace_back(16u << 20, 'a');  // a GiB, touched
         return std::string("all of it");
       },
       small, End::failed},
      {"an exception", []() -> std::string { throw std::runtime_error("no"); }, ChildLimits{}, End::failed},
      {"a crash",
       []() -> std::string {
         // Ended by the signal itself, as the system ends a crashing process: a sanitizer's own
         // handler would otherwise catch it and report the crash the test means as a finding.
         ::signal(SIGSEGV, SIG_DFL);
         ::raise(SIGSEGV);
         return {};
       },
       ChildLimits{}, End::failed},
      {"an answer past its bound", [] { return std::string(1000, 'x'); }, tight, End::tooLong},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator maps its whole heap up front, so an address-space limit set later
    // does not bound it; the time limit still does.
    if (row.end == End::failed && std::string_view(row.name) == "more memory than the budget") continue;
#endif
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = runInChild(row.work, row.limits);
    EXPECT_EQ(outcome.end, row.end);
    EXPECT_TRUE(outcome.answer.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  }
}

TEST(ChildProcess, AStopEndsTheWaitAtOnce) {
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = runInChild(
      [] {
        for (;;) std::this_thread::sleep_for(1s);
        return std::string();
      },
      ChildLimits{}, stop.get_token());
  stopper.join();
  EXPECT_EQ(outcome.end, End::stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace brisel::platform
