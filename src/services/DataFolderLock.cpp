#include "services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace brisel::services {

namespace {

constexpr std::string_view role = "data folder";

}  // namespace

DataFolderLock::Busy::Busy() : std::runtime_error("Brisel is already running with this data folder.") {}

DataFolderLock::DataFolderLock(std::filesystem::path folder) : folder_(std::move(folder)) {
  // A folder that exists already is left as it is: a second owner must not write anything, and the
  // first one made the folder and the lock file.
  try {
    prepareFolder(folder_, role);
  } catch (const FolderFailure& failure) {
    throw Failure(failure.what());
  }
  const auto file = folder_ / fileName;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw Failure(folderFailure("lock", role, folder_, errno));
  int locked;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int cause = errno;
    ::close(fd_);
    fd_ = -1;
    if (cause == EWOULDBLOCK) throw Busy();
    throw Failure(folderFailure("lock", role, folder_, cause));
  }
}

DataFolderLock::~DataFolderLock() {
  // Closing the only descriptor of the open file releases the lock. The file stays: removing it
  // would let a process that opened it before the removal lock a file nobody else can find.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brisel::services
