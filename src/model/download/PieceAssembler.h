#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace brisel::model {

// Turns landed pieces of a large file into the file. Each piece is checked against its size and
// digest, written at its offset into one partial file (dest.part), synced, and only then recorded in
// the done record (dest.pieces, {"pieces":[...]}), so an interrupted download resumes with only the
// missing pieces. All state is on disk. Operations run one at a time across all files; the program
// has one assembler for all its downloads.
class PieceAssembler {
 public:
  // Pieces already in the partial file. A record that cannot be read, or that has no partial file
  // beside it, counts as empty and is deleted.
  std::set<int> merged(const std::filesystem::path& dest);

  // Merges piece `index` (landed at FileDownload::pieceFile(dest, index)) at `offset`. Returns false,
  // deleting the landed piece, when it is not `length` bytes long or its digest is not exactly
  // `sha256` (lowercase hex); partial file and record are then untouched. `streamedSha256` is the
  // digest the transfer computed while the piece streamed in: when given, it is compared instead of
  // reading the piece a second time. Throws platform::FileError when the file system fails.
  bool merge(const std::filesystem::path& dest, int index, std::int64_t offset, std::int64_t length,
             const std::optional<std::string>& sha256,
             const std::optional<std::string>& streamedSha256 = std::nullopt);

  // Drops the done record and the pieces folder; never fails.
  void finish(const std::filesystem::path& dest);
  // finish, and the partial file too; never fails.
  void reset(const std::filesystem::path& dest);

 private:
  std::set<int> mergedLocked(const std::filesystem::path& dest);

  std::mutex lock_;
};

}  // namespace brisel::model
