#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::platform {

// Runs a piece of work that may not end, or may take all memory, in a child process of its own
// (fork, no exec) and takes its answer back over a pipe. The child gets a CPU-time limit and an
// address-space limit of what the process had mapped when it was forked plus `memoryBytes`; the
// parent waits at most `wallTime`, stops at once when `stop` is requested, and kills the child with
// SIGKILL in either case. So a caller that joins this thread never waits longer than that.
//
// The work runs on the only thread of the child: it must not rely on other threads of the parent
// (a lock one of them held at the fork stays held; the wall-time limit then ends the wait).
struct ChildLimits {
  std::chrono::milliseconds wallTime{60'000};
  std::chrono::seconds cpuTime{45};
  std::uint64_t memoryBytes = 1ull << 30;
  std::size_t maxAnswerBytes = 16u << 20;
};

struct ChildOutcome {
  enum class End { answered, failed, outOfTime, stopped, tooLong };
  End end = End::failed;
  std::string answer;  // the work's answer, when it answered
};

// `work` returns the answer; an exception or a signal in the child (a failed allocation at the
// limit, SIGXCPU) ends as `failed`.
ChildOutcome runInChild(const std::function<std::string()>& work, const ChildLimits& limits,
                        std::stop_token stop = {});

}  // namespace brisel::platform
