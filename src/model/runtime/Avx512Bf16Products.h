#pragma once

// The bf16 products of the tiled attention loop (Avx512Attention.h) for processors with AVX-512 BF16:
// keys and values of the cache multiplied in bf16 dot products (vdpbf16ps), two products per 32-bit
// lane and instruction, summed in floats, the queries (times the scale) and the softmax weights
// rounded to bf16 for them. Only a region of a kernel file (IsaRegion.h) with AVX-512 BF16, after the
// standard headers below, may include this.

#include "model/runtime/Avx512Attention.h"
#include "model/runtime/Avx512Inline.h"
#include "model/runtime/Kernels.h"

// GCC 12's AVX-512 headers build some intrinsics on a deliberately undefined register, which its
// optimiser then reports as uninitialised; the values are fully defined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brisel::runtime::avx512 {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

// acc += the products of the bf16 pairs of a and b, lane by lane.
inline __m512 dot2(__m512 acc, __m512i a, __m512i b) {
  return _mm512_dpbf16_ps(acc, (__m512bh)a, (__m512bh)b);
}

// Sixteen 32-bit words, each the same: the bf16 pair at p.
inline __m512i pairAt(const std::uint16_t* p) {
  std::int32_t word;
  std::memcpy(&word, p, 4);
  return _mm512_set1_epi32(word);
}

struct Bf16Products {
  static_assert(kProductScratchFloats >= std::size_t(kPositionTile / 2) * kQueryColumns);

  // The queries as bf16 pairs of lanes: word p * kQueryColumns + i of qt holds scale times lanes 2p
  // and 2p + 1 of row i (0 past the last row), sixteen rows by sixteen pairs at a time through a
  // transpose.
  template <class Row>
  static void prepareQueries(Row row, int queries, int headDim, float scale, float* qt) {
    const __m512 factor = _mm512_set1_ps(scale);
    for (int i0 = 0; i0 < kQueryColumns; i0 += 16) {
      for (int d0 = 0; d0 < headDim; d0 += 32) {
        const __mmask16 low = __mmask16(headDim - d0 >= 16 ? 0xFFFF : (1u << (headDim - d0)) - 1u);
        const __mmask16 high = __mmask16(headDim - d0 >= 32   ? 0xFFFF
                                         : headDim - d0 <= 16 ? 0
                                                              : (1u << (headDim - d0 - 16)) - 1u);
        __m512 words[16];
        for (int r = 0; r < 16; ++r) {
          if (i0 + r >= queries) {
            words[r] = _mm512_setzero_ps();
            continue;
          }
          const float* q = row(i0 + r) + d0;
          const __m512 a = _mm512_mul_ps(_mm512_maskz_loadu_ps(low, q), factor);
          const __m512 b = _mm512_mul_ps(_mm512_maskz_loadu_ps(high, q + 16), factor);
          // Lanes 0-15 from a, 16-31 from b, in order: word w is the pair of lanes d0 + 2w, d0 + 2w + 1.
          words[r] = (__m512)_mm512_cvtne2ps_pbh(b, a);
        }
        transpose16(words);
        auto* to = reinterpret_cast<std::uint32_t*>(qt);
        for (int w = 0; w < 16 && d0 + 2 * w < headDim; ++w)
          _mm512_storeu_ps(reinterpret_cast<float*>(to + std::size_t(d0 / 2 + w) * kQueryColumns + i0),
                           words[w]);
      }
    }
  }

  // Scores of kScorePositions positions (keys `keyRows`) against V vectors of queries.
  template <int V>
  static void scorePass(const std::uint32_t* qt, const std::uint16_t* const* keyRows, int headDim,
                        float* tile) {
    __m512 acc[kScorePositions][V];
#pragma GCC unroll 12
    for (int t = 0; t < kScorePositions; ++t) {
      for (int v = 0; v < V; ++v) acc[t][v] = _mm512_setzero_ps();
    }
    for (int p = 0; p < headDim / 2; ++p) {
      __m512i query[V];
      for (int v = 0; v < V; ++v) query[v] = _mm512_loadu_si512(qt + std::size_t(p) * kQueryColumns + 16 * v);
#pragma GCC unroll 12
      for (int t = 0; t < kScorePositions; ++t) {
        const __m512i key = pairAt(keyRows[t] + 2 * p);
        for (int v = 0; v < V; ++v) acc[t][v] = dot2(acc[t][v], query[v], key);
      }
    }
#pragma GCC unroll 12
    for (int t = 0; t < kScorePositions; ++t) {
      for (int v = 0; v < V; ++v) _mm512_storeu_ps(tile + t * kQueryColumns + 16 * v, acc[t][v]);
    }
  }

  template <int V>
  static void score(const float* qt, const std::uint16_t* keys, int j0, int count, int headDim, float* tile,
                    float*) {
    for (int pass = 0; pass < count; pass += kScorePositions) {
      const std::uint16_t* keyRows[kScorePositions];
      for (int t = 0; t < kScorePositions; ++t)
        keyRows[t] = keys + keyIndex(j0 + std::min(pass + t, count - 1), 0, headDim);
      scorePass<V>(reinterpret_cast<const std::uint32_t*>(qt), keyRows, headDim,
                   tile + std::size_t(pass) * kQueryColumns);
    }
  }

  // The tile's float weights as bf16 pairs of positions: word u * kQueryColumns + i of `work` holds
  // query i's weights of positions 2u and 2u + 1 (0 past the count).
  static void weigh(const float* tile, int count, int vectors, float* work) {
    alignas(64) static constexpr std::uint16_t kInterleave[32] = {0,  16, 1,  17, 2,  18, 3,  19, 4,  20, 5,
                                                                  21, 6,  22, 7,  23, 8,  24, 9,  25, 10, 26,
                                                                  11, 27, 12, 28, 13, 29, 14, 30, 15, 31};
    const __m512i order = _mm512_load_si512(kInterleave);
    auto* to = reinterpret_cast<std::uint32_t*>(work);
    for (int t = 0; t < count; t += 2) {
      for (int v = 0; v < vectors; ++v) {
        const __m512 first = _mm512_loadu_ps(tile + t * kQueryColumns + 16 * v);
        const __m512 second =
            t + 1 < count ? _mm512_loadu_ps(tile + (t + 1) * kQueryColumns + 16 * v) : _mm512_setzero_ps();
        const __m512i halves = (__m512i)_mm512_cvtne2ps_pbh(second, first);
        _mm512_storeu_si512(to + std::size_t(t / 2) * kQueryColumns + 16 * v,
                            _mm512_permutexvar_epi16(order, halves));
      }
    }
  }

  template <int C>
  static void addValues(float* const rows[4], const float* alpha, const float*, const float* work, int first,
                        const std::uint16_t* values, int j0, int count, int headDim, int lane) {
    __m512 acc[4][C];
    for (int r = 0; r < 4; ++r) {
      const __m512 factor = _mm512_set1_ps(alpha[r]);
      for (int c = 0; c < C; ++c) acc[r][c] = _mm512_mul_ps(_mm512_loadu_ps(rows[r] + lane + 16 * c), factor);
    }
    const auto* weights = reinterpret_cast<const std::uint32_t*>(work) + first;
    for (int t = 0; t < count; t += 2) {
      const std::uint16_t* pair = values + valueIndex(j0 + t, lane, headDim);
      // Past the count the pair's second half may be anything: keep it out of the products.
      const __m512i keep = _mm512_set1_epi32(t + 1 < count ? -1 : 0xFFFF);
      __m512i value[C];
      for (int c = 0; c < C; ++c) value[c] = _mm512_and_si512(_mm512_loadu_si512(pair + 32 * c), keep);
      for (int r = 0; r < 4; ++r) {
        const __m512i w = _mm512_set1_epi32(std::int32_t(weights[r]));
        for (int c = 0; c < C; ++c) acc[r][c] = dot2(acc[r][c], value[c], w);
      }
      weights += kQueryColumns;
    }
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < C; ++c) _mm512_storeu_ps(rows[r] + lane + 16 * c, acc[r][c]);
    }
  }
};

}  // namespace
}  // namespace brisel::runtime::avx512
