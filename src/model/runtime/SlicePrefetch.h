#pragma once

// The memory a one-token product's slice of rows reads, fetched ahead, shared by the vector kernel
// sets. A task reads one slice of consecutive rows, and the next slice is another thread's: its
// kernel fetches ahead within the slice only, and fetches the slice's first stretch itself, which no
// earlier block of the same thread fetched ahead. Only the vector regions of
// kernel files include this, after the standard headers.

#include "model/runtime/DType.h"
#include "model/runtime/WeightMatrix.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace brisel::runtime {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

// Whether each row of w holds its scales, biases and codes together, rows one after another (the
// runtime's own layout, RowStreams.h), so that a slice of rows is one run of memory.
inline bool rowsTogether(const WeightMatrix& w) {
  const std::size_t stride = w.codeRowStride();
  return w.codeStride != 0 && w.groupRowStride() * dtypeSize(w.scaleType) == stride &&
         w.groupRowStride() * dtypeSize(w.biasType) == stride && w.scales < w.packed &&
         std::size_t(w.packed - w.scales) < stride && w.scales <= w.biases && w.biases < w.packed;
}

// A slice's memory as runs read front to back at the pace of its rows: one run of whole rows in the
// runtime's own layout (Runs = 1, rowsTogether), else the rows' codes, scales and biases, each a run
// of its own (Runs = 3). A product that walks the slice a few rows at a time (all of them from the
// first block to the last) says where it starts each stretch of rows and calls step() once per block
// of 128 inputs of them: the rows (or codes) are then fetched `ahead` bytes past the point the
// product has reached in them, a line at a time, as a plain read's stream would be, and the far
// slower scales and biases `ahead` bytes past the stretch's rows, never past the slice's end.
// Fetching a fixed distance ahead in each row instead leaves gaps at the rows' ends, where the
// stream then stalls: on 8 threads it streamed at 53-69 % of a plain read where this did at 79-83 %.
// Everything is fetched into the first-level cache: the lines of a stream in flight at a time stay
// within what it can track. Fetching the codes into the second level only decoded 1-6 % slower with
// the AVX-512 sets on an AMD processor of family 26 (no different with `avx2`). There, a line asked
// for that way and read ten microseconds later still took most of a read from memory, and one asked
// into the first level did not.
template <int Runs>
class SliceStreams {
  static_assert(Runs == 1 || Runs == 3);

 public:
  SliceStreams(const WeightMatrix& w, int r0, int r1, std::size_t codesAhead, std::size_t valuesAhead)
      : r0_(r0), steps_(std::size_t(std::max(1, w.cols / 128))) {
    const std::size_t rows = std::size_t(std::max(0, r1 - r0));
    if constexpr (Runs == 1) {
      start(0, reinterpret_cast<const char*>(w.scales) + std::size_t(r0) * w.codeRowStride(), w.codeRowStride(),
            rows, codesAhead);
    } else {
      const std::size_t scaleBytes = w.groupRowStride() * dtypeSize(w.scaleType);
      const std::size_t biasBytes = w.groupRowStride() * dtypeSize(w.biasType);
      start(0, reinterpret_cast<const char*>(w.rowCodes(r0)), w.codeRowStride(), rows, codesAhead);
      start(1, reinterpret_cast<const char*>(w.scales) + std::size_t(r0) * scaleBytes, scaleBytes, rows,
            valuesAhead);
      start(2, reinterpret_cast<const char*>(w.biases) + std::size_t(r0) * biasBytes, biasBytes, rows,
            valuesAhead);
    }
  }

  // The product starts `rows` rows (1, 2 or 4) from row r, block by block: the rows' fronts move
  // together, so the run is fetched `ahead` bytes past the last row's. The scales and biases of a
  // model file's layout, a few bytes a row, are fetched here for all of these rows at once.
  void startRows(int r, int rows) {
    target_[0] = begin_[0] + std::size_t(r - r0_ + rows - 1) * perRow_[0] + ahead_[0];
    perStep_ = stepsOf_[rows == 4 ? 2 : rows - 1];
    for (int i = 1; i < Runs; ++i)
      fetchTo(i, std::min(begin_[i] + std::size_t(r - r0_ + rows) * perRow_[i] + ahead_[i], end_[i]));
  }

  // One more block of the current rows.
  void step() {
    target_[0] += perStep_;
    fetchTo(0, std::min(target_[0], end_[0]));
  }

 private:
  void fetchTo(int i, const char* until) {
    for (; next_[i] < until; next_[i] += 64) _mm_prefetch(next_[i], _MM_HINT_T0);
  }

  // Run i: `rows` rows of `perRow` bytes from `begin`, its first `ahead` bytes fetched at once, from
  // the first line it touches, which may start before it.
  void start(int i, const char* begin, std::size_t perRow, std::size_t rows, std::size_t ahead) {
    begin_[i] = begin;
    end_[i] = begin + rows * perRow;
    perRow_[i] = perRow;
    ahead_[i] = ahead;
    if (i == 0) {
      // Bytes per block of 1, 2 and 4 rows side by side, rounded up, so that the run never falls behind.
      for (int which = 0; which < 3; ++which) {
        const std::size_t rows = which == 2 ? 4 : std::size_t(which + 1);
        stepsOf_[which] = (rows * perRow + steps_ - 1) / steps_;
      }
    }
    next_[i] = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(begin) & ~std::uintptr_t(63));
    target_[i] = begin + ahead;
    fetchTo(i, std::min(target_[i], end_[i]));
  }

  const char* begin_[Runs];
  const char* end_[Runs];
  const char* next_[Runs];
  const char* target_[Runs];
  std::size_t perRow_[Runs], ahead_[Runs], perStep_ = 0, stepsOf_[3] = {};
  int r0_;
  std::size_t steps_;
};

}  // namespace
}  // namespace brisel::runtime
