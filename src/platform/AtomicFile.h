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
  // What kind of failure: the system refused a call (errorNumber() says which error), or the path is
  // not a regular file, or the file is larger than the reader accepts. The last two never pass by
  // themselves; a system error (EIO, EMFILE, ...) may.
  enum class Kind { system, notRegular, tooLarge };

  explicit FileError(const std::string& message, std::string reason = {}, Kind kind = Kind::system,
                     int errorNumber = 0)
      : std::runtime_error(message), reason_(std::move(reason)), kind_(kind), errorNumber_(errorNumber) {}
  Kind kind() const { return kind_; }
  int errorNumber() const { return errorNumber_; }
  // The system's reason alone ("No space left on device"), for a sentence that should not show a
  // path; what() when there is none.
  std::string reason() const { return reason_.empty() ? std::string(what()) : reason_; }

 private:
  std::string reason_;
  Kind kind_ = Kind::system;
  int errorNumber_ = 0;
};

// Replaces `path` with `contents` so that readers see either the old file or the whole new one:
// the bytes go to a temporary file in the same folder, are flushed to disk, and are renamed over the
// target. Missing parent folders are created. `mode` is applied to the new file.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0644);

// Reads a whole file. Only a missing file gives no value: any other failure to open or to read it
// (EIO, EMFILE, EACCES, ...) throws FileError, and nothing partial is returned.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Reads one of the program's own files: only a regular file (a FIFO, a device or a link to one is
// refused without blocking: the file is opened with O_NONBLOCK and checked with fstat), and only up to
// `maxBytes` (a larger one is refused before anything is read). A missing file gives no value; every
// other failure throws FileError, whose kind() tells a refusal from a system error.
std::optional<std::string> readOwnFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// Keeps `bytes` (an unreadable file's content as it was read) beside `path` under its name plus
// ".corrupt-" plus the current Unix time, written durably, while `path` itself stays in place until a
// whole new file replaces it atomically. Returns the copy's path.
std::filesystem::path copyAsideCorrupt(const std::filesystem::path& path, std::string_view bytes);

// Moves an unreadable file aside as its name plus ".corrupt-" plus the current Unix time, so that
// nothing is lost when a fresh file takes its place. Returns the new path.
std::filesystem::path moveAsideCorrupt(const std::filesystem::path& path);

}  // namespace brisel::platform
