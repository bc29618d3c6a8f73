#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::model {

// File helpers shared by the download steps. Stateless.
namespace FileDownload {

// Where piece `index` of the file at `dest` lands: dest + ".parts" / "%03d.bin".
std::filesystem::path pieceFile(const std::filesystem::path& dest, int index);
// `path` with `extension` appended to its last component ("model.safetensors" → "model.safetensors.part").
std::filesystem::path withExtension(const std::filesystem::path& path, const std::string& extension);
// A file's size in bytes, or -1 when it cannot be read (no such file).
std::int64_t size(const std::filesystem::path& path);

// Lowercase hex SHA-256 of `length` bytes (to the end when none) from `offset` on; a range past the
// end hashes the bytes that exist. Reads 8 MiB at a time; throws platform::FileError when the file
// cannot be read, DownloadCancelled when `stop` fires (checked after each read).
std::string sha256(const std::filesystem::path& path, std::int64_t offset, std::optional<std::int64_t> length,
                   std::stop_token stop = {});

// Free bytes for this user on the volume that holds `path` (or its nearest existing folder above);
// none when unknown.
std::optional<std::int64_t> freeSpace(const std::filesystem::path& path);

}  // namespace FileDownload

}  // namespace brisel::model
