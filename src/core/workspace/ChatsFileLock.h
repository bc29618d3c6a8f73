#pragma once

#include <filesystem>

namespace brisel::core {

// The claim of one app model on the chats file, so that a second window's model never writes over
// the first one's state: an advisory lock on a file beside it, held for the life of the object. Each
// claim opens the lock file anew, so a second claim fails inside one process as well as across two.
class ChatsFileLock {
 public:
  explicit ChatsFileLock(const std::filesystem::path& lockFile);
  ~ChatsFileLock();
  ChatsFileLock(const ChatsFileLock&) = delete;
  ChatsFileLock& operator=(const ChatsFileLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace brisel::core
