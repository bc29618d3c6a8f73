#pragma once

#include "services/ProgramFolder.h"

#include <filesystem>
#include <stdexcept>

namespace brisel::services {

// The claim of one process on a data folder: an advisory lock (flock) on a lock file inside it,
// held for the object's life and released by the kernel when the process ends in any way. A second
// claim on the same folder, from another process or from this one, fails at construction.
class DataFolderLock {
 public:
  // Another owner holds the folder. what() is the sentence the user sees.
  class Busy : public std::runtime_error {
   public:
    Busy();
  };
  // The folder or its lock file could not be made, opened or locked. what() names the folder and
  // the reason.
  class Failure : public FolderFailure {
   public:
    using FolderFailure::FolderFailure;
  };

  static constexpr const char* fileName = ".lock";

  // Creates the folder (0700) when it is missing and takes the lock without waiting. Throws Busy
  // when the folder is taken, having written nothing; Failure when the folder cannot be made, read
  // or written, or its lock file cannot be opened or locked.
  explicit DataFolderLock(std::filesystem::path folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace brisel::services
