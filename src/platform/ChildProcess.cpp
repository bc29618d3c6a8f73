/*
 * Forks a child to run the work under resource limits and collects its answer through a pipe. The
 * parent polls until the pipe ends or it decides to cut the child off, then kills if needed, reaps
 * the child, and lets the exit status decide whether the collected bytes count.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace brisel::platform {

namespace {

// Bytes of address space the process has mapped now (the first field of /proc/self/statm).
std::uint64_t mappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  // With 0 here the child's address-space limit is memoryBytes alone.
  if (!statm) return 0;
  unsigned long long pages = 0;
  if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
  std::fclose(statm);
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Exit status 0 means the whole answer was written, 2 that the work threw, 3 that the pipe failed;
// the parent treats every status but 0 as failed.
[[noreturn]] void childMain(int out, const std::function<std::string()>& work, const ChildLimits& limits) {
  const rlim_t cpu = static_cast<rlim_t>(limits.cpuTime.count());
  // The soft limit raises SIGXCPU and the hard one kills: 45 seconds gives 45 and 46.
  const rlimit cpuLimit{cpu, cpu + 1};
  ::setrlimit(RLIMIT_CPU, &cpuLimit);
  // The limit counts mappings inherited at the fork, so they are added to the allowance for the
  // work.
  const rlim_t space = static_cast<rlim_t>(mappedBytes() + limits.memoryBytes);
  const rlimit spaceLimit{space, space};
  ::setrlimit(RLIMIT_AS, &spaceLimit);
  std::string answer;
  try {
    answer = work();
  } catch (...) {
    ::_exit(2);
  }
  std::size_t written = 0;
  while (written < answer.size()) {
    const ssize_t n = ::write(out, answer.data() + written, answer.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::_exit(3);
    }
    written += static_cast<std::size_t>(n);
  }
  // No destructors, no exit handlers: they belong to the parent's state.
  ::_exit(0);
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string()>& work, const ChildLimits& limits,
                        std::stop_token stop) {
  // The outcome starts as failed, which is what the early returns report.
  ChildOutcome outcome;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return outcome;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return outcome;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    childMain(pipeFds[1], work, limits);
  }
  ::close(pipeFds[1]);
  // The parent must hold no write end itself, or read would never report the end of the pipe.
  const int in = pipeFds[0];
  const auto deadline = std::chrono::steady_clock::now() + limits.wallTime;
  // Stays empty when the child ends the pipe itself; a value means the parent gave up and must
  // kill.
  std::optional<ChildOutcome::End> cut;
  char buffer[65536];
  while (!cut) {
    if (stop.stop_requested()) {
      cut = ChildOutcome::End::stopped;
      break;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      cut = ChildOutcome::End::outOfTime;
      break;
    }
    // Short waits, so that a stop is seen within a tenth of a second.
    const auto wait =
        std::min<long long>(100, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1);
    pollfd p{in, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) {
      cut = ChildOutcome::End::failed;
      break;
    }
    // A timeout or an interrupted poll goes back to check the stop request and the deadline.
    if (ready <= 0) continue;
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      cut = ChildOutcome::End::failed;
      break;
    }
    if (n == 0) break;  // the child closed its end: it has answered, or died
    // Checked before appending, so the answer never grows past maxAnswerBytes.
    if (outcome.answer.size() + static_cast<std::size_t>(n) > limits.maxAnswerBytes) {
      cut = ChildOutcome::End::tooLong;
      break;
    }
    outcome.answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(in);
  if (cut) ::kill(pid, SIGKILL);
  int status = 0;
  // Reaps the child so that no zombie remains; a kill comes first, or this could wait on endless
  // work.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (cut) {
    outcome.end = *cut;
    outcome.answer.clear();
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.end = ChildOutcome::End::answered;
  } else {
    outcome.end = ChildOutcome::End::failed;
    // Bytes may have arrived before the child failed, and a partial answer must not be passed on.
    outcome.answer.clear();
  }
  return outcome;
}

}  // namespace brisel::platform
