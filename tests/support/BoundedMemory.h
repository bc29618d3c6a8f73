#pragma once

// Runs a piece of a test in a child process whose memory is held to a bound, so that reading a hostile
// file shows what it would take: the allocation a fault would make fails there ("out of memory"), a
// recursion without end overflows the child's stack, and the test process carries on either way. The
// bound is on the address space (RLIMIT_AS) past what the child already has when it starts; the
// user-mode emulator takes the call without applying it, so there only the outcome is checked.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <new>
#include <string>

namespace brisel::test {

// What `body` returned, run in the child under the bound; "out of memory" when an allocation was
// refused, "threw: " and the text of any other exception, or "died: " and how the child ended.
inline std::string inBoundedChild(std::size_t headroom, const std::function<std::string()>& body) {
  int pipeline[2];
  if (::pipe(pipeline) != 0) return "died: no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "died: no fork";
  if (child == 0) {
    ::close(pipeline[0]);
    std::string result;
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(headroom);
    const rlimit bound{limit, limit};
    if (pages <= 0 || ::setrlimit(RLIMIT_AS, &bound) != 0) {
      result = "died: no bound";
    } else {
      try {
        result = body();
      } catch (const std::bad_alloc&) {
        result = "out of memory";
      } catch (const std::exception& e) {
        result = std::string("threw: ") + e.what();
      }
    }
    for (std::size_t at = 0; at < result.size();) {
      const ssize_t n = ::write(pipeline[1], result.data() + at, result.size() - at);
      if (n <= 0) break;
      at += std::size_t(n);
    }
    ::_exit(0);
  }
  ::close(pipeline[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeline[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buffer, std::size_t(n));
  }
  ::close(pipeline[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (WIFSIGNALED(status)) return "died: signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "died: exit " + std::to_string(WEXITSTATUS(status));
  return out;
}

}  // namespace brisel::test
