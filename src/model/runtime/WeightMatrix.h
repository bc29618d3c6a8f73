#pragma once

#include "model/runtime/DType.h"

#include <cstddef>
#include <cstdint>

namespace brisel::runtime {

// A weight matrix of `rows` outputs by `cols` inputs, read in place from the mapped model file.
//
// Dense: `dense` holds rows * cols floats of `denseType`, row-major.
// Quantised (bits 4 or 8): affine groups of `groupSize` consecutive inputs of one row. Row r's
// codes are packed little-endian into 32-bit words (element j of a word at bit j * bits), starting
// at rowCodes(r), and its group g has the scale and bias at entry groupIndex(r, g) of `scales` and
// `biases`, so w = scale * q + bias. As a model file keeps them, each of the three lies row after
// row in an array of its own (the strides below are 0); in the runtime's own layout (RowStreams.h)
// each row's scales, biases and codes lie together, rows `codeStride` bytes apart, so that a slice
// of rows is read as one stream.
struct WeightMatrix {
  int rows = 0;
  int cols = 0;
  int bits = 0;  // 0: dense
  int groupSize = 0;
  const unsigned char* packed = nullptr;
  const unsigned char* scales = nullptr;
  const unsigned char* biases = nullptr;
  DType scaleType = DType::f32;
  DType biasType = DType::f32;
  const unsigned char* dense = nullptr;
  DType denseType = DType::f32;
  std::size_t codeStride = 0;   // bytes from one row's codes to the next's; 0: packedRowBytes()
  std::size_t groupStride = 0;  // entries from one row's scales (and biases) to the next's; 0: groupsPerRow()

  bool quantized() const { return bits != 0; }
  int groupsPerRow() const { return quantized() ? cols / groupSize : 0; }
  std::size_t packedRowBytes() const { return std::size_t(cols) * std::size_t(bits) / 8; }
  std::size_t codeRowStride() const { return codeStride ? codeStride : packedRowBytes(); }
  std::size_t groupRowStride() const { return groupStride ? groupStride : std::size_t(groupsPerRow()); }
  const unsigned char* rowCodes(int row) const { return packed + std::size_t(row) * codeRowStride(); }
  std::size_t groupIndex(int row, int group) const {
    return std::size_t(row) * groupRowStride() + std::size_t(group);
  }
  // Bytes read from the matrix for one product with a vector.
  std::size_t byteCount() const;

  // Input `col` of row `row`, decoded; the plain definition that every kernel must agree with.
  float at(int row, int col) const;
};

inline std::size_t WeightMatrix::byteCount() const {
  if (!quantized()) return std::size_t(rows) * std::size_t(cols) * dtypeSize(denseType);
  std::size_t groups = std::size_t(rows) * std::size_t(groupsPerRow());
  return std::size_t(rows) * packedRowBytes() + groups * (dtypeSize(scaleType) + dtypeSize(biasType));
}

inline float WeightMatrix::at(int row, int col) const {
  if (!quantized())
    return loadFloat(dense, denseType, std::size_t(row) * std::size_t(cols) + std::size_t(col));
  std::size_t bitOffset = std::size_t(col) * std::size_t(bits);
  const unsigned char* rowBytes = rowCodes(row);
  unsigned code = (rowBytes[bitOffset / 8] >> (bitOffset % 8)) & ((1u << bits) - 1u);
  std::size_t group = groupIndex(row, col / groupSize);
  return loadFloat(scales, scaleType, group) * float(code) + loadFloat(biases, biasType, group);
}

}  // namespace brisel::runtime
