#pragma once

// The start of a one-token product's slice of rows, shared by the vector kernel sets. A task reads
// one slice of consecutive rows, and the next slice is another thread's: its kernel fetches ahead
// within the slice only (to the ends given here), and fetches the slice's first stretch itself,
// which no earlier block of the same thread fetched ahead. Only the vector regions of kernel files
// include this, after the standard headers.

#include "model/runtime/WeightMatrix.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace brisel::runtime {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

// Where a slice's codes, scales and biases end.
struct SliceEnd {
  const char* codes;
  const char* scales;
  const char* biases;
};

// Fetches the first `codesAhead` bytes of rows [r0, r1)'s codes into the second-level cache and
// the first `valuesAhead` bytes of their scales and biases into the first; the slice's ends.
inline SliceEnd startSlice(const WeightMatrix& w, int r0, int r1, std::size_t codesAhead,
                           std::size_t valuesAhead) {
  const std::size_t groups = w.groupRowStride(), rows = std::size_t(std::max(0, r1 - r0));
  const std::size_t scaleBytes = groups * dtypeSize(w.scaleType), biasBytes = groups * dtypeSize(w.biasType);
  const char* codes = reinterpret_cast<const char*>(w.rowCodes(r0));
  const char* scales = reinterpret_cast<const char*>(w.scales) + std::size_t(r0) * scaleBytes;
  const char* biases = reinterpret_cast<const char*>(w.biases) + std::size_t(r0) * biasBytes;
  const SliceEnd end{codes + rows * w.codeRowStride(), scales + rows * scaleBytes, biases + rows * biasBytes};
  for (const char* at = codes; at < std::min(end.codes, codes + codesAhead); at += 64) _mm_prefetch(at, _MM_HINT_T1);
  for (const char* at = scales; at < std::min(end.scales, scales + valuesAhead); at += 64)
    _mm_prefetch(at, _MM_HINT_T0);
  for (const char* at = biases; at < std::min(end.biases, biases + valuesAhead); at += 64)
    _mm_prefetch(at, _MM_HINT_T0);
  return end;
}

}  // namespace
}  // namespace brisel::runtime
