#pragma once

#include <filesystem>

namespace brisel::test {

// A folder that takes no more bytes once filled: a small tmpfs is mounted on it and, on fill(), taken
// up to its last page, so that a write there fails with ENOSPC as on a full disk. Where mounting is
// not allowed (an unprivileged run) the folder is made read-only on fill() instead, and writes fail
// with EACCES; ready() is false when neither can make it refuse a write (then the test skips).
class FullFolder {
 public:
  // Creates `path` (with its parents) and mounts the small file system on it when allowed.
  explicit FullFolder(std::filesystem::path path);
  ~FullFolder();
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Whether fill() makes writes fail here.
  bool ready() const { return mounted_ || readOnlyWorks_; }
  // Whether the folder is a full disk (ENOSPC) rather than a read-only folder (EACCES).
  bool mounted() const { return mounted_; }
  // From now on no write in the folder succeeds.
  void fill();
  // Writes work again.
  void drain();

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  bool readOnlyWorks_ = false;
  bool full_ = false;
};

}  // namespace brisel::test
