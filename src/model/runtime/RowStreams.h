#pragma once

#include "model/runtime/SafeTensors.h"
#include "model/runtime/WeightMatrix.h"
#include "platform/crypto/Digest.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace brisel::runtime {

class ThreadPool;

// The runtime's own layout of a quantised matrix: row after row, each row's group scales, then its
// group biases, then its codes, so that a slice of rows is one stream from memory rather than three
// (the codes, and the far slower scales and biases, which the processor's prefetchers follow
// poorly beside it). Rows are rowStreamStride() bytes apart, every row starting on a multiple of 64
// bytes: the gap at a row's end is what its header and codes leave of its last cache line.

// Whether a matrix can be laid out so: quantised, with scales and biases of one type, codes of whole
// 32-bit words.
bool rowStreamsTake(const WeightMatrix& w);

// Bytes from one row to the next in the layout.
std::size_t rowStreamStride(const WeightMatrix& w);

// Writes rows [r0, r1) of w in the layout to out (rowStreamStride(w) bytes a row; the gaps zero).
void writeRowStreams(const WeightMatrix& w, int r0, int r1, unsigned char* out);

// w's shape and types over its rows in the layout at `rows`.
WeightMatrix rowStreamMatrix(const WeightMatrix& w, const unsigned char* rows);

// A matrix of a model by its tensors' name ("model.layers.0.mlp.up_proj").
struct NamedMatrix {
  std::string name;
  WeightMatrix* matrix;
};

// Where a model folder keeps its weights in the layout: the file kRowStreamsFile in its cache
// folder kModelCacheFolder. A safetensors file of one tensor of bytes per matrix ("<name>.rows",
// [rows, rowStreamStride]); its metadata names the layout and, for each of the folder's weight files,
// its size and SHA-256 digest, and what the file system said of it (size, modification time, inode,
// device) when the digest was last taken. Beside it, kRowStreamsDigestFile holds the digest of its
// data section (everything after its header, which holds no weights and whose fingerprints are
// rewritten in place), taken as the copy was written: SHA-256 over the SHA-256 digests of the data in
// pieces of kRowStreamsDigestPiece bytes, the last one shorter, so that a load checks the pieces side
// by side.
inline constexpr const char* kModelCacheFolder = ".brisel-cache";
inline constexpr const char* kRowStreamsFile = "row-streams.safetensors";
inline constexpr const char* kRowStreamsDigestFile = "row-streams.digest";
inline constexpr std::size_t kRowStreamsDigestPiece = std::size_t(16) << 20;

// The digest of a copy's data section as kRowStreamsDigestFile holds it: "sha256-of-pieces", the
// piece size and the hex digest, then a line feed. Taken from the bytes as they are written, in any
// run of pieces; or of data in memory, its pieces side by side.
class RowStreamsDigest {
 public:
  void update(std::span<const unsigned char> bytes);
  std::string finish();  // the digest may not be updated afterwards
  static std::string of(std::span<const unsigned char> data, ThreadPool& pool);

 private:
  void endPiece();
  platform::Sha256 piece_;
  std::size_t filled_ = 0;
  std::vector<platform::Digest32> pieces_;
};

// Points the matrices that can take it (rowStreamsTake) at their rows in the layout, from the model
// folder's copy, and returns its mapping, which must outlive them. The copy is used only when its
// data matches the digest beside it (checked on `pool`, which reads the whole copy into memory ahead
// of the first token); it is written when it is missing, unreadable, cut short, of another layout or
// shape, unlike its digest or without one, or made from other files: a weight file whose size
// differs, or whose digest differs once the file system says it changed (the digest is taken again
// only then). Writing it reads every weight file once and leaves their pages to be dropped; the copy
// is written beside and renamed into place after its digest, so a reader sees the old copy or the
// whole new one, and a copy that does not match the digest it finds is never used. Where no copy can
// be had (the folder cannot be written, the disk is full), the matrices keep the files' layout and
// the return is null. One line is logged: a warning then, or when a copy was there but damaged (and
// was made again); else a line of the copy made, or (at debug level) of the copy read.
std::unique_ptr<SafeTensorsFile> useRowStreams(const std::filesystem::path& directory,
                                               const WeightFiles& sources,
                                               const std::vector<NamedMatrix>& matrices, ThreadPool& pool);

// Removes a model folder's copy in the layout (and its cache folder, once empty), which a model that
// reads its files has no use for: a copy as large as the weights that earlier loads left there. One
// line is logged when one was removed; a copy that cannot be removed is left with a warning.
void discardRowStreams(const std::filesystem::path& directory);

}  // namespace brisel::runtime
