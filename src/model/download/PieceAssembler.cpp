/*
 * Merges downloaded pieces into a partial file and keeps a JSON record of the indexes already in
 * it. A merge checks the piece, copies it to its offset, syncs, rewrites the record and only then
 * deletes the piece. Public operations take the one mutex, while mergedLocked expects it to be
 * held already. The record is trusted only while the partial file exists.
 */
#include "model/download/PieceAssembler.h"
#include "platform/FileDescriptor.h"

#include "core/json/JsonCoding.h"
#include "model/download/FileDownload.h"
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace brisel::model {

namespace {

namespace fs = std::filesystem;
constexpr std::size_t chunkSize = 8 * 1024 * 1024;

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw platform::FileError(what + " " + path.string() + ": " + std::strerror(errno));
}

void removeQuietly(const fs::path& path) {
  std::error_code error;
  fs::remove(path, error);
}

}  // namespace

std::set<int> PieceAssembler::merged(const fs::path& dest) {
  std::lock_guard lock(lock_);
  return mergedLocked(dest);
}

std::set<int> PieceAssembler::mergedLocked(const fs::path& dest) {
  const fs::path record = FileDownload::withExtension(dest, "pieces");
  std::vector<int> pieces;
  try {
    const auto text = platform::readFile(record);
    // No text means nothing is merged yet; text that does not parse, or lacks the list, throws
    // into the handler below and is deleted.
    if (!text) return {};
    pieces = core::ObjectReader(core::Json::parse(*text)).required<std::vector<int>>("pieces");
  } catch (const std::exception&) {
    removeQuietly(record);
    return {};
  }
  std::error_code error;
  if (!fs::exists(FileDownload::withExtension(dest, "part"), error)) {
    removeQuietly(record);
    return {};
  }
  return {pieces.begin(), pieces.end()};
}

bool PieceAssembler::merge(const fs::path& dest, int index, std::int64_t offset, std::int64_t length,
                           const std::optional<std::string>& sha256,
                           const std::optional<std::string>& streamedSha256) {
  std::lock_guard lock(lock_);
  const fs::path piece = FileDownload::pieceFile(dest, index);
  const fs::path part = FileDownload::withExtension(dest, "part");

  // The size comparison comes first because it spares hashing a piece that is already the wrong
  // length.
  if (FileDownload::size(piece) != length) {
    removeQuietly(piece);
    return false;
  }
  if (offset < 0)
    throw platform::FileError("Negative offset for piece " + std::to_string(index) + " of " + dest.string());

  if (sha256) {
    // Hashed while it streamed in when the transfer could; otherwise read once for the digest.
    const std::string landed =
        streamedSha256 ? *streamedSha256 : FileDownload::sha256(piece, 0, std::nullopt);
    if (landed != *sha256) {
      removeQuietly(piece);
      return false;
    }
  }

  const platform::FileDescriptor in(::open(piece.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail("Cannot open", piece);
  // Opened without O_TRUNC, since the file already holds other pieces. Pieces may come in any
  // order, as each is written at its own offset.
  const platform::FileDescriptor out(::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (out.get() < 0) fail("Cannot open", part);

  std::vector<std::uint8_t> buffer(chunkSize);
  std::int64_t at = offset;
  while (true) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Cannot read", piece);
    }
    if (got == 0) break;
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(got)) {
      // pwrite may store less than asked. If 5 of 8 bytes go in at offset 100, the next call sends
      // the last 3 to offset 105.
      const ssize_t put =
          ::pwrite(out.get(), buffer.data() + written, static_cast<std::size_t>(got) - written, at);
      if (put < 0) {
        if (errno == EINTR) continue;
        fail("Cannot write", part);
      }
      written += static_cast<std::size_t>(put);
      at += put;
    }
  }
  // The bytes are durable before the record names them: a crash in between only costs a refetch.
  if (::fsync(out.get()) != 0) fail("Cannot sync", part);

  // Reads the record again and adds to it: {0, 2} with index 1 becomes {0, 1, 2}. Being a set, it
  // is unchanged when the same piece is merged twice.
  std::set<int> done = mergedLocked(dest);
  done.insert(index);
  const core::Json record = {{"pieces", std::vector<int>(done.begin(), done.end())}};
  platform::writeFileAtomically(FileDownload::withExtension(dest, "pieces"), record.dump());

  removeQuietly(piece);
  return true;
}

void PieceAssembler::finish(const fs::path& dest) {
  std::lock_guard lock(lock_);
  std::error_code error;
  fs::remove(FileDownload::withExtension(dest, "pieces"), error);
  fs::remove_all(FileDownload::withExtension(dest, "parts"), error);
}

void PieceAssembler::reset(const fs::path& dest) {
  // finish takes the mutex itself, so it must run before the lock below. Removing the record first
  // means a stop in between leaves a partial file that counts as having no pieces.
  finish(dest);
  std::lock_guard lock(lock_);
  removeQuietly(FileDownload::withExtension(dest, "part"));
}

}  // namespace brisel::model
