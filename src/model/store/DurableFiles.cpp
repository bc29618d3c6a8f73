#include "model/store/DurableFiles.h"

#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace brisel::model {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
  throw platform::FileError(what + " " + path.string() + ": " + std::strerror(error));
}

// fsync through a descriptor of its own: the writer's descriptor may be closed already, and the data
// of a file is flushed whichever descriptor asks.
void syncPath(const fs::path& path, int flags, const char* what) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) fail(what, path, errno);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0) fail(what, path, error);
}

}  // namespace

void DurableFiles::syncFile(const fs::path& path) { syncPath(path, O_RDONLY, "Cannot sync"); }

void DurableFiles::rename(const fs::path& from, const fs::path& to) { fs::rename(from, to); }

void DurableFiles::syncFolder(const fs::path& folder) {
  syncPath(folder, O_RDONLY | O_DIRECTORY, "Cannot sync the folder");
}

void DurableFiles::writeAtomically(const fs::path& path, std::string_view contents) {
  platform::writeFileAtomically(path, contents);
}

void DurableFiles::place(const fs::path& from, const fs::path& to) {
  syncFile(from);
  rename(from, to);
  syncFolder(to.has_parent_path() ? to.parent_path() : fs::path("."));
}

}  // namespace brisel::model
