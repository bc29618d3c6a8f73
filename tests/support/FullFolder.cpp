#include "support/FullFolder.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace brisel::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* ballastName = ".ballast";

// Writes until the file system has no room left.
void takeEverything(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(64 * 1024, 'x');
  for (;;) {
    const ssize_t wrote = ::write(fd, block.data(), block.size());
    if (wrote <= 0) break;
  }
  // The last partial page, byte by byte.
  while (::write(fd, "x", 1) == 1) {
  }
  ::close(fd);
}

}  // namespace

FullFolder::FullFolder(fs::path path) : path_(std::move(path)) {
  fs::create_directories(path_);
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") == 0;
  // Without the mount, a read-only folder refuses writes only to someone who is not the superuser.
  readOnlyWorks_ = !mounted_ && ::geteuid() != 0;
}

FullFolder::~FullFolder() {
  drain();
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void FullFolder::fill() {
  if (full_) return;
  full_ = true;
  if (mounted_) {
    takeEverything(path_ / ballastName);
  } else if (readOnlyWorks_) {
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
  }
}

void FullFolder::drain() {
  if (!full_) return;
  full_ = false;
  std::error_code ignored;
  if (mounted_) {
    fs::remove(path_ / ballastName, ignored);
  } else if (readOnlyWorks_) {
    fs::permissions(path_, fs::perms::owner_all, ignored);
  }
}

}  // namespace brisel::test
