#pragma once

#include <unistd.h>

namespace brisel::platform {

// An open file descriptor, closed when the object goes. A negative value means "none" (a failed
// open), so `FileDescriptor fd(::open(...)); if (fd.get() < 0) ...` reads naturally.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace brisel::platform
