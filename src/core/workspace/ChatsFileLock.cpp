/*
 * Takes an exclusive flock without waiting, and leaves fd_ at -1 when opening or locking fails.
 */
#include "core/workspace/ChatsFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brisel::core {

ChatsFileLock::ChatsFileLock(const std::filesystem::path& lockFile) {
  // The error is dropped because a missing directory makes open fail below.
  std::error_code ec;
  std::filesystem::create_directories(lockFile.parent_path(), ec);
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

ChatsFileLock::~ChatsFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace brisel::core
