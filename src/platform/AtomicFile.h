#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace brisel::platform {

// Thrown when a file cannot be read or written; what() names the file and the system's reason.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message, std::string reason = {})
      : std::runtime_error(message), reason_(std::move(reason)) {}
  // The system's reason alone ("No space left on device"), for a sentence that should not show a
  // path; what() when there is none.
  std::string reason() const { return reason_.empty() ? std::string(what()) : reason_; }

 private:
  std::string reason_;
};

// Replaces `path` with `contents` so that readers see either the old file or the whole new one:
// the bytes go to a temporary file in the same folder, are flushed to disk, and are renamed over the
// target. Missing parent folders are created. `mode` is applied to the new file.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0644);

// Reads a whole file. Only a missing file gives no value: any other failure to open or to read it
// (EIO, EMFILE, EACCES, ...) throws FileError, and nothing partial is returned.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Moves an unreadable file aside as its name plus ".corrupt-" plus the current Unix time, so that
// nothing is lost when a fresh file takes its place. Returns the new path.
std::filesystem::path moveAsideCorrupt(const std::filesystem::path& path);

}  // namespace brisel::platform
