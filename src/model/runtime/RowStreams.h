#pragma once

#include "model/runtime/SafeTensors.h"
#include "model/runtime/WeightMatrix.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brisel::runtime {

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
// device) when the digest was last taken.
inline constexpr const char* kModelCacheFolder = ".brisel-cache";
inline constexpr const char* kRowStreamsFile = "row-streams.safetensors";

// Points the matrices that can take it (rowStreamsTake) at their rows in the layout, from the model
// folder's copy, and returns its mapping, which must outlive them. The copy is written when it is
// missing, unreadable, of another layout or shape, or made from other files: a weight file whose
// size differs, or whose digest differs once the file system says it changed (the digest is taken
// again only then). Writing it reads every weight file once and leaves their pages to be dropped;
// the copy is written beside and renamed into place, so a reader sees the old copy or the whole new
// one. Where no copy can be had (the folder cannot be written, the disk is full), the matrices keep
// the files' layout and the return is null. One line is logged: a warning then, else a line of the copy
// made, or (at debug level) of the copy read.
std::unique_ptr<SafeTensorsFile> useRowStreams(const std::filesystem::path& directory, const WeightFiles& sources,
                                               const std::vector<NamedMatrix>& matrices);

// Removes a model folder's copy in the layout (and its cache folder, once empty), which a model that
// reads its files has no use for: a copy as large as the weights that earlier loads left there. One
// line is logged when one was removed; a copy that cannot be removed is left with a warning.
void discardRowStreams(const std::filesystem::path& directory);

}  // namespace brisel::runtime
