#pragma once

// Attention of several queries over the bf16 key-value cache for the AVX-512 kernel sets: the tiled
// loop with its online softmax, and the float products of the AVX-512 set. A set with other
// products (bf16 dot products) gives the loop its own. Only the AVX-512 region of a kernel file
// (IsaRegion.h), after the standard headers below, may include this.

#include "model/runtime/Kernels.h"

// GCC 12's AVX-512 headers build some intrinsics on a deliberately undefined register, which its
// optimiser then reports as uninitialised; the values are fully defined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace brisel::runtime::avx512 {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

// e^x for sixteen lanes, x <= 0 (scores less their largest): x = n ln 2 + r with |r| <= ln 2 / 2,
// e^r by its Taylor polynomial to the seventh power (relative error below 2e-7 on that range), and
// 2^n applied exactly; lanes below about -104 come out as 0, as they do in single precision.
inline __m512 expNonPositive(__m512 x) {
  const __m512 lowest = _mm512_set1_ps(-104.0f);
  x = _mm512_max_ps(x, lowest);
  const __m512 n = _mm512_roundscale_ps(_mm512_mul_ps(x, _mm512_set1_ps(1.44269504088896341f)),
                                        _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  // r = x - n ln 2, with ln 2 split in two so that the product is exact.
  __m512 r = _mm512_fnmadd_ps(n, _mm512_set1_ps(0.693359375f), x);
  r = _mm512_fnmadd_ps(n, _mm512_set1_ps(-2.12194440e-4f), r);
  __m512 p = _mm512_set1_ps(1.0f / 5040.0f);
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.0f / 720.0f));
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.0f / 120.0f));
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.0f / 24.0f));
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.0f / 6.0f));
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(0.5f));
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.0f));
  p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.0f));
  return _mm512_scalef_ps(p, n);
}

// Sixteen bf16 as floats.
inline __m512 bf16x16(const std::uint16_t* p) {
  const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(bits), 16));
}

// Sixteen entries of a pair of cached value positions (valueIndex): each 32-bit word holds both
// positions' bf16, the first in the low half. Shifted up it is the first position's float; with the
// low half cleared, the second's.
inline __m512 firstOfPairs(__m512i words) { return _mm512_castsi512_ps(_mm512_slli_epi32(words, 16)); }
inline __m512 secondOfPairs(__m512i words) {
  return _mm512_castsi512_ps(_mm512_and_si512(words, _mm512_set1_epi32(int(0xFFFF0000u))));
}

// The tiled attention loop keeps the queries transposed (one row per lane of the head, or per pair of
// lanes, one column per query row, pre-multiplied by the scale), so each position's scores against
// sixteen query rows are one vector, and the query heads of one group and position read each key
// and value once between them. A tile of positions is scored at once, the softmax runs online (a
// running largest score and total per query, the earlier output rescaled when the largest grows),
// and the weighted values are added to rows of scratch four queries by up to four vectors of the
// head at a time. The output rows themselves lie a multiple of 4 KiB apart in a model's
// activations, too many of them for one set of the cache.
constexpr int kQueryColumns = kAttendMaxQueries;    // columns of the transposed queries
constexpr int kScorePositions = 12;                 // positions of one pass of the score kernel
constexpr int kPositionTile = 2 * kScorePositions;  // positions per softmax step
// Every tile starts on an even position, the first of a pair of cached values.
static_assert(kAttendRangeAlignment % 2 == 0 && kPositionTile % 2 == 0);
// Floats of the tiled loop's own work area, after which a set's products have the rest of
// kAttendScratchFloats.
constexpr std::size_t kTiledScratchFloats = std::size_t(256 + kPositionTile + 3 + 272) * kQueryColumns;
constexpr std::size_t kProductScratchFloats = kAttendScratchFloats - kTiledScratchFloats;

// The AVX-512 set's products: float multiply-adds, the queries transposed lane by lane, each tile's
// keys made floats once, and the values of two positions read from one load.
struct FloatProducts {
  static_assert(kProductScratchFloats >= std::size_t(kPositionTile) * 256);

  // qt[d * kQueryColumns + i] = scale * row i's lane d (0 past the last row).
  template <class Row>
  static void prepareQueries(Row row, int queries, int headDim, float scale, float* qt) {
    for (int i = 0; i < kQueryColumns; ++i) {
      const float* q = i < queries ? row(i) : nullptr;
      for (int d = 0; d < headDim; ++d)
        qt[std::size_t(d) * kQueryColumns + std::size_t(i)] = q ? q[d] * scale : 0.0f;
    }
  }

  // Scores of kScorePositions positions (rows `keyRows`) against V vectors of queries, as
  // tile[t * kQueryColumns + query].
  template <int V>
  static void scorePass(const float* qt, const float* const* keyRows, int headDim, float* tile) {
    __m512 acc[kScorePositions][V];
#pragma GCC unroll 12
    for (int t = 0; t < kScorePositions; ++t) {
      for (int v = 0; v < V; ++v) acc[t][v] = _mm512_setzero_ps();
    }
    for (int d = 0; d < headDim; ++d) {
      __m512 query[V];
      for (int v = 0; v < V; ++v) query[v] = _mm512_loadu_ps(qt + std::size_t(d) * kQueryColumns + 16 * v);
#pragma GCC unroll 12
      for (int t = 0; t < kScorePositions; ++t) {
        const __m512 key = _mm512_set1_ps(keyRows[t][d]);
        for (int v = 0; v < V; ++v) acc[t][v] = _mm512_fmadd_ps(key, query[v], acc[t][v]);
      }
    }
#pragma GCC unroll 12
    for (int t = 0; t < kScorePositions; ++t) {
      for (int v = 0; v < V; ++v) _mm512_storeu_ps(tile + t * kQueryColumns + 16 * v, acc[t][v]);
    }
  }

  // The scores of positions [j0, j0 + count) as tile[t * kQueryColumns + query] (a pass's positions
  // past the count score the last one again).
  template <int V>
  static void score(const float* qt, const std::uint16_t* keys, int j0, int count, int headDim, float* tile,
                    float* work) {
    for (int t = 0; t < count; ++t) {
      const std::uint16_t* key = keys + keyIndex(j0 + t, 0, headDim);
      for (int d = 0; d < headDim; d += 16)
        _mm512_storeu_ps(work + std::size_t(t) * std::size_t(headDim) + std::size_t(d), bf16x16(key + d));
    }
    for (int pass = 0; pass < count; pass += kScorePositions) {
      const float* keyRows[kScorePositions];
      for (int t = 0; t < kScorePositions; ++t)
        keyRows[t] = work + std::size_t(std::min(pass + t, count - 1)) * std::size_t(headDim);
      scorePass<V>(qt, keyRows, headDim, tile + std::size_t(pass) * kQueryColumns);
    }
  }

  // Nothing to prepare: the values are weighted by the tile's float weights.
  static void weigh(const float*, int, int, float*) {}

  // rows[r] = rows[r] * alpha[r] + sum_t tile[t][first + r] * value_t for four output rows and C
  // vectors of the head starting at lane `lane`, over the tile's `count` positions from j0 (even).
  template <int C>
  static void addValues(float* const rows[4], const float* alpha, const float* tile, const float*, int first,
                        const std::uint16_t* values, int j0, int count, int headDim, int lane) {
    __m512 acc[4][C];
    for (int r = 0; r < 4; ++r) {
      const __m512 factor = _mm512_set1_ps(alpha[r]);
      for (int c = 0; c < C; ++c) acc[r][c] = _mm512_mul_ps(_mm512_loadu_ps(rows[r] + lane + 16 * c), factor);
    }
    const float* weights = tile + first;
    for (int t = 0; t < count; t += 2) {
      const std::uint16_t* pair = values + valueIndex(j0 + t, lane, headDim);
      const bool both = t + 1 < count;
      __m512 even[C], odd[C];
      for (int c = 0; c < C; ++c) {
        const __m512i words = _mm512_loadu_si512(pair + 32 * c);
        even[c] = firstOfPairs(words);
        odd[c] = both ? secondOfPairs(words) : _mm512_setzero_ps();
      }
      for (int r = 0; r < 4; ++r) {
        const __m512 p = _mm512_set1_ps(weights[r]);
        const __m512 pNext = both ? _mm512_set1_ps(weights[kQueryColumns + r]) : _mm512_setzero_ps();
        for (int c = 0; c < C; ++c)
          acc[r][c] = _mm512_fmadd_ps(pNext, odd[c], _mm512_fmadd_ps(p, even[c], acc[r][c]));
      }
      weights += 2 * kQueryColumns;
    }
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < C; ++c) _mm512_storeu_ps(rows[r] + lane + 16 * c, acc[r][c]);
    }
  }
};

// The online softmax of one tile of `count` positions from j0, for V vectors of query rows: on entry
// tile[t * kQueryColumns + i] holds row i's score of position j0 + t (rowPosition[i] the row's
// position counted from the first row's, so that it sees j0 + t when rowPosition[i] > j0 + t -
// firstCount); on return it holds the row's weight e^(score - largest[i]), 0 where the row does not
// see the position or is past `queries`, largest and total are updated, and alpha[i] is the factor
// of the row's earlier sums.
template <int V>
inline void softmaxTile(float* tile, int count, int j0, int firstCount, int queries,
                        const std::int32_t* rowPosition, float* largest, float* total, float* alpha) {
  const __m512i laneIndex = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int v = 0; v < V; ++v) {
    const __m512i row = _mm512_add_epi32(laneIndex, _mm512_set1_epi32(16 * v));
    const __mmask16 active = _mm512_cmplt_epi32_mask(row, _mm512_set1_epi32(queries));
    const __m512i query = _mm512_load_si512(rowPosition + 16 * v);
    const __m512 previous = _mm512_loadu_ps(largest + 16 * v);
    __m512 best = previous;
    for (int t = 0; t < count; ++t) {
      const __mmask16 sees = active & _mm512_cmpgt_epi32_mask(query, _mm512_set1_epi32(j0 + t - firstCount));
      best = _mm512_mask_max_ps(best, sees, best, _mm512_loadu_ps(tile + t * kQueryColumns + 16 * v));
    }
    __m512 sum = _mm512_setzero_ps();
    for (int t = 0; t < count; ++t) {
      const __mmask16 sees = active & _mm512_cmpgt_epi32_mask(query, _mm512_set1_epi32(j0 + t - firstCount));
      float* scores = tile + t * kQueryColumns + 16 * v;
      const __m512 weight =
          _mm512_maskz_mov_ps(sees, expNonPositive(_mm512_sub_ps(_mm512_loadu_ps(scores), best)));
      _mm512_storeu_ps(scores, weight);
      sum = _mm512_add_ps(sum, weight);
    }
    const __m512 factor = _mm512_maskz_mov_ps(active, expNonPositive(_mm512_sub_ps(previous, best)));
    _mm512_storeu_ps(alpha + 16 * v, factor);
    _mm512_storeu_ps(total + 16 * v, _mm512_fmadd_ps(_mm512_loadu_ps(total + 16 * v), factor, sum));
    _mm512_storeu_ps(largest + 16 * v, best);
  }
}

// The query rows' results from their weighted sums (row i at sums + i * sumStride): divided by the
// total weight into out, or, with `stats`, left unnormalised there beside each row's largest score
// and total weight (KernelSet::attendQueriesRange).
inline void finishRows(const float* sums, std::size_t sumStride, const float* largest, const float* total,
                       int queries, int heads, int headDim, float* out, int ldo, float* stats) {
  for (int i = 0; i < queries; ++i) {
    if (stats) {
      stats[2 * i] = largest[i];
      stats[2 * i + 1] = total[i];
    }
    const __m512 inverse = _mm512_set1_ps(stats ? 1.0f : 1.0f / total[i]);
    const float* sum = sums + std::size_t(i) * sumStride;
    float* row = out + std::size_t(i / heads) * std::size_t(ldo) + std::size_t(i % heads) * std::size_t(headDim);
    for (int lane = 0; lane < headDim; lane += 16)
      _mm512_storeu_ps(row + lane, _mm512_mul_ps(_mm512_loadu_ps(sum + lane), inverse));
  }
}

// Over the positions [begin, end) (begin even) that the queries see; with `stats`, the sums are left
// unnormalised and each query's largest score and total weight go to stats (see
// KernelSet::attendQueriesRange).
template <class Products, int V>
void attendQueriesTiled(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                        const std::uint16_t* values, int firstCount, int headDim, float scale, float* out,
                        int ldo, float* scratch, int begin, int end, float* stats) {
  const std::size_t stride = std::size_t(headDim);
  float* qt = scratch;
  float* tile = qt + std::size_t(256) * kQueryColumns;
  float* largest = tile + std::size_t(kPositionTile) * kQueryColumns;
  float* total = largest + kQueryColumns;
  float* alpha = total + kQueryColumns;
  // Rows of the weighted values, a little longer than the head so that they do not share cache sets.
  float* sums = alpha + kQueryColumns;
  const std::size_t sumStride = stride + 16;
  float* work = scratch + kTiledScratchFloats;
  // Where query row i lies in q and out.
  auto rowOffset = [&](int i, int ld) {
    return std::size_t(i / heads) * std::size_t(ld) + std::size_t(i % heads) * stride;
  };
  Products::prepareQueries([&](int i) { return q + rowOffset(i, ldq); }, queries, headDim, scale, qt);
  for (int i = 0; i < kQueryColumns; ++i) {
    largest[i] = -std::numeric_limits<float>::infinity();
    total[i] = 0.0f;
  }
  std::fill(sums, sums + std::size_t(16 * V) * sumStride, 0.0f);

  const int positions = std::min(end, firstCount + (queries - 1) / heads);
  // The position (counted from the first query's) of each query row.
  alignas(64) std::int32_t rowPosition[kQueryColumns];
  for (int i = 0; i < kQueryColumns; ++i) rowPosition[i] = i / heads;
  // The keys and values two tiles ahead are fetched into the second-level cache while this tile is
  // worked: a long cache comes from memory, in rows too short for the processor to follow by itself
  // (eight threads over 16,384 positions each: about a quarter faster; no change from cache).
  const std::size_t tileBytes = std::size_t(kPositionTile) * stride * sizeof(std::uint16_t);
  for (int j0 = begin; j0 < positions; j0 += kPositionTile) {
    const int count = std::min(kPositionTile, positions - j0);
    if (j0 + 2 * kPositionTile < positions) {
      const auto* nextKeys =
          reinterpret_cast<const char*>(keys + keyIndex(j0 + 2 * kPositionTile, 0, headDim));
      const auto* nextValues =
          reinterpret_cast<const char*>(values + valueIndex(j0 + 2 * kPositionTile, 0, headDim));
      for (std::size_t at = 0; at < tileBytes; at += 64) {
        _mm_prefetch(nextKeys + at, _MM_HINT_T1);
        _mm_prefetch(nextValues + at, _MM_HINT_T1);
      }
    }
    Products::template score<V>(qt, keys, j0, count, headDim, tile, work);
    softmaxTile<V>(tile, count, j0, firstCount, queries, rowPosition, largest, total, alpha);
    Products::weigh(tile, count, V, work);
    // Queries before the first that sees position j0 gain nothing from this tile.
    const int first = std::max(0, j0 - firstCount + 1) * heads / 4 * 4;
    for (int i = first; i < queries; i += 4) {
      // Rows past the last query stay zero: their weights and rescaling factors are.
      float* rows[4];
      for (int r = 0; r < 4; ++r) rows[r] = sums + std::size_t(i + r) * sumStride;
      int lane = 0;
      for (; lane + 64 <= headDim; lane += 64)
        Products::template addValues<4>(rows, alpha + i, tile, work, i, values, j0, count, headDim, lane);
      switch ((headDim - lane) / 16) {
        case 3:
          Products::template addValues<3>(rows, alpha + i, tile, work, i, values, j0, count, headDim, lane);
          break;
        case 2:
          Products::template addValues<2>(rows, alpha + i, tile, work, i, values, j0, count, headDim, lane);
          break;
        case 1:
          Products::template addValues<1>(rows, alpha + i, tile, work, i, values, j0, count, headDim, lane);
          break;
        default:
          break;
      }
    }
  }
  finishRows(sums, sumStride, largest, total, queries, heads, headDim, out, ldo, stats);
}

// attendQueriesTiled with one vector of query columns for up to sixteen query rows, two for more.
template <class Products>
void attendTiled(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                 const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                 float* scratch, int begin, int end, float* stats) {
  if (queries <= 16)
    return attendQueriesTiled<Products, 1>(q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                                           out, ldo, scratch, begin, end, stats);
  attendQueriesTiled<Products, 2>(q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo,
                                  scratch, begin, end, stats);
}

// Whether the tiled loop takes a head of this size.
inline bool tiledAttentionTakes(int headDim) { return headDim % 16 == 0 && headDim <= 256; }

}  // namespace
}  // namespace brisel::runtime::avx512
