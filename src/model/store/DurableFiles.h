#pragma once

// The file operations that decide what a model folder holds after a power cut. A model counts as
// complete only while its ready marker exists, so every byte and every name the marker vouches for
// must reach the disk before the marker does: a placed file's data is synced, then it is renamed
// into place, then its folder is synced, and only then is the marker written (itself atomically).
// The operations are virtual so that tests can record their order; a plain DurableFiles is the real
// file system (the model store keeps one).

#include <filesystem>
#include <string_view>

namespace brisel::model {

class DurableFiles {
 public:
  virtual ~DurableFiles() = default;

  // Flushes the file's data to the disk. Throws platform::FileError.
  virtual void syncFile(const std::filesystem::path& path);
  // Renames `from` over `to` (same folder). Throws std::filesystem::filesystem_error.
  virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Makes the folder's entries (a rename into it) durable. Throws platform::FileError.
  virtual void syncFolder(const std::filesystem::path& folder);
  // Replaces `path` with `contents` atomically and durably (platform::writeFileAtomically).
  virtual void writeAtomically(const std::filesystem::path& path, std::string_view contents);

  // Moves a finished file into place durably: syncFile(from), rename(from, to), syncFolder(to's folder).
  void place(const std::filesystem::path& from, const std::filesystem::path& to);
};

}  // namespace brisel::model
