/*
 * Defines open(), open64(), read(), write() and fsync() in the test binary, so calls that bind to
 * these names pass through here first. Each one checks a single process-wide plan, which holds one
 * fault at a time: arming another replaces it. A call that matches both the plan's kind and its
 * path fails or stops here; the rest go on to the next definition, found through dlsym.
 */
#include "wallet/isolated/FileFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brisel::test::fileFaults {
namespace {

enum class Mode { off, fail, stop };

struct Plan {
  std::atomic<Mode> mode{Mode::off};
  Call call = Call::open;
  char pathPart[256] = {};
  int error = 0;
  int notifyFd = -1;
};
Plan plan;

// RTLD_NEXT skips this binary's own definition; a plain call by name would come straight back here
// and recurse.
template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool matches(const char* path) { return path && std::strstr(path, plan.pathPart) != nullptr; }

// A descriptor carries no name, so the path is read from its /proc link. readlink adds no
// terminator, hence the byte kept free for it.
bool matchesFd(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return matches(path);
}

bool armedFor(Call call) { return plan.mode.load() != Mode::off && plan.call == call; }

// The mode goes off first and is set last, so a call that sees the new mode also finds its fields
// filled in. A piece longer than 255 bytes is cut.
void arm(Mode mode, Call call, std::string_view pathPart, int error, int notifyFd) {
  plan.mode.store(Mode::off);
  plan.call = call;
  const std::size_t n = std::min(pathPart.size(), sizeof plan.pathPart - 1);
  std::memcpy(plan.pathPart, pathPart.data(), n);
  plan.pathPart[n] = '\0';
  plan.error = error;
  plan.notifyFd = notifyFd;
  plan.mode.store(mode);
}

}  // namespace

void fail(Call call, std::string_view pathPart, int error) { arm(Mode::fail, call, pathPart, error, -1); }
void stopInsideWrite(std::string_view pathPart, int notifyFd) {
  arm(Mode::stop, Call::write, pathPart, 0, notifyFd);
}
void disarm() { plan.mode.store(Mode::off); }

}  // namespace brisel::test::fileFaults

using brisel::test::fileFaults::Call;
namespace faults = brisel::test::fileFaults;

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The third argument exists only when a file may be created; reading it otherwise is undefined.
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (faults::armedFor(Call::open) && faults::matches(path)) {
    errno = faults::plan.error;
    return -1;
  }
  static const auto next = faults::real<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

// Code built for 64-bit file offsets can call this name instead; Call::open covers both.
extern "C" int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (faults::armedFor(Call::open) && faults::matches(path)) {
    errno = faults::plan.error;
    return -1;
  }
  static const auto next = faults::real<int (*)(const char*, int, ...)>("open64");
  return next(path, flags, mode);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (faults::armedFor(Call::read) && faults::matchesFd(fd)) {
    errno = faults::plan.error;
    return -1;
  }
  static const auto next = faults::real<ssize_t (*)(int, void*, size_t)>("read");
  return next(fd, buffer, count);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = faults::real<ssize_t (*)(int, const void*, size_t)>("write");
  if (faults::armedFor(Call::write) && faults::matchesFd(fd)) {
    if (faults::plan.mode.load() == faults::Mode::stop) {
      // Disarmed first, so writes from other threads pass from here on.
      faults::plan.mode.store(faults::Mode::off);
      // Of 101 bytes, 50 are written. The notification follows, so whoever reads it knows the half
      // write has been made.
      next(fd, buffer, count / 2);
      const char signal = 1;
      next(faults::plan.notifyFd, &signal, 1);
      // pause() returns after a handled signal, hence the loop.
      for (;;) pause();
    }
    errno = faults::plan.error;
    return -1;
  }
  return next(fd, buffer, count);
}

extern "C" int fsync(int fd) {
  // Fails without flushing; bytes written earlier stay in the file.
  if (faults::armedFor(Call::fsync) && faults::matchesFd(fd)) {
    errno = faults::plan.error;
    return -1;
  }
  static const auto next = faults::real<int (*)(int)>("fsync");
  return next(fd);
}
