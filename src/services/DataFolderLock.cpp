#include "services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace brisel::services {

namespace {

std::string reason(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

DataFolderLock::Busy::Busy() : std::runtime_error("Brisel is already running with this data folder.") {}

DataFolderLock::DataFolderLock(std::filesystem::path folder) : folder_(std::move(folder)) {
  // A folder that exists already is left as it is: a second owner must not write anything, and the
  // first one made the folder and the lock file.
  std::error_code error;
  if (!std::filesystem::is_directory(folder_, error)) {
    std::filesystem::create_directories(folder_.parent_path(), error);
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
      throw Failure(reason("Cannot create", folder_));
  }
  const auto file = folder_ / fileName;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw Failure(reason("Cannot open", file));
  int locked;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int cause = errno;
    ::close(fd_);
    fd_ = -1;
    if (cause == EWOULDBLOCK) throw Busy();
    errno = cause;
    throw Failure(reason("Cannot lock", file));
  }
}

DataFolderLock::~DataFolderLock() {
  // Closing the only descriptor of the open file releases the lock. The file stays: removing it
  // would let a process that opened it before the removal lock a file nobody else can find.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brisel::services
