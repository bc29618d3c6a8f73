/*
 * Writes files through a temporary sibling and a rename, reads them back whole or not at all, and
 * sets damaged ones aside under a free name. A refused system call ends in one helper that turns
 * the error number into a FileError. Copying aside reuses the atomic writer and leaves the
 * original in place, while moving aside is a single rename.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace brisel::platform {

namespace {
// The error number is a parameter because cleanup calls such as close and unlink may overwrite
// errno before the message is built.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int err) {
  throw FileError(what + " " + path.string() + ": " + std::strerror(err), std::strerror(err),
                  FileError::Kind::system, err);
}

// A name beside `path` that is not taken yet: its name plus ".corrupt-" plus the Unix time.
std::filesystem::path asideName(const std::filesystem::path& path) {
  const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
  auto target = path;
  target += ".corrupt-" + stamp;
  // symlink_status does not follow links, so a dangling link also counts as taken. A second file
  // set aside at time 100 gets ".corrupt-100-1", a third ".corrupt-100-2".
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target)); ++n) {
    target = path;
    target += ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  return target;
}
}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode) {
  // A bare file name has no parent path; "." keeps the temporary file in the target's folder, and
  // rename cannot cross file systems.
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) fail("Couldn't create the folder for", path, ec.value());

  // For "/x/a.json" the template is "/x/.a.json.XXXXXX". mkstemp fills in the last six characters
  // in place, so tmpl then holds the real name for the later rename or unlink.
  std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) fail("Couldn't write", path, errno);
  // Callers pass errno by value, so it is read before close and unlink run. This never returns,
  // because fail throws.
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    fail("Couldn't write", path, err);
  };
  // mkstemp creates the file for its owner only. fchmod sets the exact mode, unaffected by the
  // umask, before the file appears under its final name.
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0) abandon(errno);
  std::size_t written = 0;
  // write may accept fewer bytes than offered, so each round continues from what has been taken so
  // far.
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete contents.
  if (::fsync(fd) != 0) abandon(errno);
  // The descriptor is not to be closed a second time after a failed close, so this branch only
  // unlinks and does not use abandon.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    fail("Couldn't write", path, err);
  }
  if (std::rename(tmpl.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    fail("Couldn't write", path, err);
  }
  // Make the rename itself durable.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  // Plain system calls rather than a stream: a stream reports a read error as an early end of file,
  // and a truncated file must never pass for the whole one.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("Couldn't read", path, errno);
  }
  std::string out;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail("Couldn't read", path, err);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::optional<std::string> readOwnFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  int fd = -1;
  do {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("Couldn't read", path, errno);
  }
  // Closes the descriptor on every way out, exceptions included. The fail calls below read errno
  // into their argument before this destructor runs.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail("Couldn't read", path, errno);
  // fstat looks at the descriptor already open, so the check holds for the very file that is read,
  // whatever happens to the path meanwhile.
  if (!S_ISREG(info.st_mode)) {
    throw FileError("Couldn't read " + path.string() + ": it is not a regular file", "Not a regular file",
                    FileError::Kind::notRegular);
  }
  const auto tooLarge = [&] {
    return FileError(
        "Couldn't read " + path.string() + ": it is larger than " + std::to_string(maxBytes) + " bytes",
        "The file is too large", FileError::Kind::tooLarge);
  };
  // With maxBytes 10, a file of 10 bytes passes and one of 11 is refused. Checking first also
  // bounds the reserve below.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) throw tooLarge();
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Couldn't read", path, errno);
    }
    if (n == 0) break;
    // The file may grow while it is read: the bound holds for what is read, not only for fstat.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) throw tooLarge();
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::filesystem::path copyAsideCorrupt(const std::filesystem::path& path, std::string_view bytes) {
  const auto target = asideName(path);
  // Mode 0600 keeps the copy readable by its owner alone, whatever mode the original has.
  writeFileAtomically(target, bytes, 0600);
  return target;
}

std::filesystem::path moveAsideCorrupt(const std::filesystem::path& path) {
  const auto target = asideName(path);
  std::error_code ec;
  std::filesystem::rename(path, target, ec);
  if (ec) fail("Couldn't move aside", path, ec.value());
  return target;
}

}  // namespace brisel::platform
