#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brisel::platform {

// Thrown when a file cannot be read or written; what() names the file and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces `path` with `contents` so that readers see either the old file or the whole new one:
// the bytes go to a temporary file in the same folder, are flushed to disk, and are renamed over the
// target. Missing parent folders are created. `mode` is applied to the new file.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0644);

// Reads a whole file. A missing file gives no value; any other failure throws FileError.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Moves an unreadable file aside as its name plus ".corrupt-" plus the current Unix time, so that
// nothing is lost when a fresh file takes its place. Returns the new path.
std::filesystem::path moveAsideCorrupt(const std::filesystem::path& path);

}  // namespace brisel::platform
