/*
 * Stateless helpers that work straight on the file system: naming, measuring and hashing files,
 * and asking a volume for its free space. Size and free space report failure through the return
 * value, while hashing throws. Nothing is cached, so each call sees the file as it is at that
 * moment.
 */
#include "model/download/FileDownload.h"

#include "model/download/DownloadError.h"
#include "platform/AtomicFile.h"
#include "platform/crypto/Digest.h"
#include "platform/Hex.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace brisel::model::FileDownload {

namespace {

constexpr std::size_t chunkSize = 8 * 1024 * 1024;

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw platform::FileError(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

std::filesystem::path pieceFile(const std::filesystem::path& dest, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d.bin", index);
  return withExtension(dest, "parts") / name;
}

// Appends instead of replacing what follows the last dot, so "a.bin" with "parts" becomes
// "a.bin.parts", and piece 7 of it lands in "a.bin.parts/007.bin".
std::filesystem::path withExtension(const std::filesystem::path& path, const std::string& extension) {
  std::filesystem::path result = path;
  result += "." + extension;
  return result;
}

std::int64_t size(const std::filesystem::path& path) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<std::int64_t>(bytes);
}

std::string sha256(const std::filesystem::path& path, std::int64_t offset, std::optional<std::int64_t> length,
                   std::stop_token stop) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("Cannot open", path);
  // Closes the descriptor on every way out, including the throws for a failed read or a stop.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (offset < 0 || ::lseek(fd, offset, SEEK_SET) < 0) fail("Cannot seek in", path);

  platform::Sha256 hasher;
  std::vector<std::uint8_t> buffer(chunkSize);
  // Without a length the count starts at the largest value, so the end of the file ends the loop.
  // With 20 MiB asked for, full reads take 8, 8 and 4 MiB.
  std::int64_t remaining = length.value_or(std::numeric_limits<std::int64_t>::max());
  while (remaining > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(remaining, chunkSize));
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Cannot read", path);
    }
    if (got == 0) break;
    if (stop.stop_requested()) throw DownloadCancelled();
    hasher.update({buffer.data(), static_cast<std::size_t>(got)});
    remaining -= got;
  }
  return platform::hexEncode(hasher.finish());
}

std::optional<std::int64_t> freeSpace(const std::filesystem::path& path) {
  std::filesystem::path existing = path;
  std::error_code error;
  // Climbs to the nearest existing folder, since the destination may not have been created yet.
  while (!std::filesystem::exists(existing, error)) {
    // Stops at a single component: the parent of "/" is "/" again, which would loop forever, and a
    // lone relative name has an empty parent.
    if (std::distance(existing.begin(), existing.end()) < 2) break;
    existing = existing.parent_path();
  }
  struct statvfs volume {};
  if (::statvfs(existing.c_str(), &volume) != 0) return std::nullopt;
  // The blocks available to this user, not counting the ones reserved for the system.
  return static_cast<std::int64_t>(volume.f_bavail) * static_cast<std::int64_t>(volume.f_frsize);
}

}  // namespace brisel::model::FileDownload
