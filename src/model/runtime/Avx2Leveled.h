#pragma once

// The integer 4-bit products of the 256-bit kernel sets (AVX2, and AVX-VNNI on top of it), written
// once over the instructions that multiply: the set's Products supply them (vpmaddubsw/vpmaddwd for
// AVX2, vpdpbusd/vpdpwssd for AVX-VNNI). Only files built with AVX2 flags, and entered after cpuid
// said so, may include this.

#include "model/runtime/BlockedMatmul.h"
#include "model/runtime/Kernels.h"
#include "model/runtime/SlicePrefetch.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brisel::runtime::avx2 {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

using detail::scalarAt;

// Per-group values (scales or biases) [index, index + count) as floats, count <= 8; lanes past the
// count are 0.
inline __m256 groupValues(const unsigned char* base, DType type, std::size_t index, int count) {
  if (count == 8) {
    switch (type) {
      case DType::bf16: {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + index * 2));
        return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(bits), 16));
      }
      case DType::f16:
        return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + index * 2)));
      default:
        return _mm256_loadu_ps(reinterpret_cast<const float*>(base + index * 4));
    }
  }
  alignas(32) float values[8] = {};
  for (int i = 0; i < count; ++i) values[i] = scalarAt(base, type, index + std::size_t(i));
  return _mm256_load_ps(values);
}

// Floats [0, count) of p, count <= 8; lanes past the count are 0.
inline __m256 loadFirst(const float* p, int count) {
  if (count == 8) return _mm256_loadu_ps(p);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_maskload_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes));
}

inline float hsum(__m256 v) {
  __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
  s = _mm_add_ps(s, _mm_movehl_ps(s, s));
  s = _mm_add_ss(s, _mm_movehdup_ps(s));
  return _mm_cvtss_f32(s);
}

// The one-token product of `Rows` rows of 4-bit codes with the two 8-bit levels of x
// (VectorOperand), a group at a time. A group's codes are 32 bytes per 64 inputs ("halves": one for
// groups of 64, two for 128); in each, the low nibbles meet the even inputs and the high nibbles the
// odd ones, which the levels hold at run + t / 2 and run + 64 + t / 2 for the half that starts t
// inputs into its run of 128. Products::group gives the eight 32-bit lanes' sums of a group (lane l
// holds bytes 4l to 4l + 3 of each half, the coarse level weighted by 254) as floats, and each is
// scaled by the group's weight scale times its input step. The rows go side by side, so that a
// group's levels are loaded once for all of them and their sums are independent chains; each row's
// arithmetic is that of the row alone, so a result does not depend on the rows beside it. The
// slice's memory is fetched ahead as a stream (SliceStreams), kCodesAhead bytes of codes or rows and
// kValuesAhead of scales and biases.
constexpr int kCodesAhead = 2048;
constexpr int kValuesAhead = 512;

template <int Group, int Rows, class Products, class Fetch>
inline void quant4LevelsRows(const WeightMatrix& w, const VectorOperand& v, int r, float* y, Fetch& fetch) {
  static_assert(Group == 64 || Group == 128);
  constexpr int kHalves = Group / 64;
  const int groups = w.groupsPerRow();
  const unsigned char* rows[Rows];
  for (int i = 0; i < Rows; ++i) rows[i] = w.rowCodes(r + i);
  const __m256i lowNibble = _mm256_set1_epi8(0x0F);
  // Each row's sum, its groups' biases times the inputs' group sums included.
  __m256 acc[Rows];
  for (int i = 0; i < Rows; ++i) acc[i] = _mm256_setzero_ps();
  alignas(32) float factor[Rows][8];
  fetch.startRows(r, Rows);
  for (int g0 = 0; g0 < groups; g0 += 8) {
    const int count = std::min(8, groups - g0);
    const __m256 steps = loadFirst(v.steps + g0, count);
    const __m256 sums = loadFirst(v.groupSums + g0, count);
    for (int i = 0; i < Rows; ++i) {
      const std::size_t index = w.groupIndex(r + i, g0);
      _mm256_store_ps(factor[i], _mm256_mul_ps(groupValues(w.scales, w.scaleType, index, count), steps));
      acc[i] = _mm256_fmadd_ps(groupValues(w.biases, w.biasType, index, count), sums, acc[i]);
    }
    for (int g = 0; g < count; ++g) {
      const std::size_t k0 = std::size_t(g0 + g) * Group;
      if (k0 % 128 == 0) fetch.step();
      __m256i coarseEven[kHalves], coarseOdd[kHalves], fineEven[kHalves], fineOdd[kHalves];
      for (int h = 0; h < kHalves; ++h) {
        const std::size_t k = k0 + std::size_t(64 * h), run = k / 128 * 128, even = run + (k - run) / 2;
        coarseEven[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.coarse + even));
        coarseOdd[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.coarse + even + 64));
        fineEven[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.fine + even));
        fineOdd[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.fine + even + 64));
      }
#pragma GCC unroll 4
      for (int i = 0; i < Rows; ++i) {
        __m256i low[kHalves], high[kHalves];
        for (int h = 0; h < kHalves; ++h) {
          const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[i] + k0 / 2 + 32 * h));
          low[h] = _mm256_and_si256(bytes, lowNibble);
          high[h] = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowNibble);
        }
        acc[i] = _mm256_fmadd_ps(
            Products::template group<kHalves>(low, high, coarseEven, coarseOdd, fineEven, fineOdd),
            _mm256_broadcast_ss(factor[i] + g), acc[i]);
      }
    }
  }
  for (int i = 0; i < Rows; ++i) y[i] = hsum(acc[i]);
}

// Rows [r0, r1) four at a time, then the last ones in two and one, their memory one run or three.
// Four rows keep more values than sixteen registers hold, but the loads that this costs come from
// the first-level cache, and the rows' independent sums still go faster (one core, rows of 1536
// inputs from the second-level cache: 27 GB/s of weights where one row at a time reads 23).
template <int Group, int Runs, class Products>
inline void quant4LevelsSlice(const WeightMatrix& w, const VectorOperand& v, float* y, int r0, int r1) {
  SliceStreams<Runs> fetch(w, r0, r1, kCodesAhead, kValuesAhead);
  int r = r0;
  for (; r + 4 <= r1; r += 4) quant4LevelsRows<Group, 4, Products>(w, v, r, y + (r - r0), fetch);
  if (r + 2 <= r1) {
    quant4LevelsRows<Group, 2, Products>(w, v, r, y + (r - r0), fetch);
    r += 2;
  }
  if (r < r1) quant4LevelsRows<Group, 1, Products>(w, v, r, y + (r - r0), fetch);
}

// Whether quant4LevelsMatvec takes this product: x has levels, and w has 4-bit codes in groups of 64
// or 128 and whole runs of 128 inputs.
inline bool quant4LevelsTake(const WeightMatrix& w, const VectorOperand& v) {
  return v.coarse && w.bits == 4 && w.cols % 128 == 0 && (w.groupSize == 64 || w.groupSize == 128);
}

// Rows [r0, r1) of a 4-bit matrix in groups of 64 or 128 against the levels of x.
template <class Products>
inline void quant4LevelsMatvec(const WeightMatrix& w, const VectorOperand& v, float* y, int r0, int r1) {
  const bool together = rowsTogether(w);
  if (w.groupSize == 64) {
    if (together)
      quant4LevelsSlice<64, 1, Products>(w, v, y, r0, r1);
    else
      quant4LevelsSlice<64, 3, Products>(w, v, y, r0, r1);
  } else {
    if (together)
      quant4LevelsSlice<128, 1, Products>(w, v, y, r0, r1);
    else
      quant4LevelsSlice<128, 3, Products>(w, v, y, r0, r1);
  }
}

// Codes of one row of the code panel: a block of the product's inputs, one 16-bit word per code.
constexpr int kPanelCodes = kMatmulBlockCols;
// Floats of the results of one call: rows of its tokens and a vector of padding.
constexpr std::size_t kAccFloats = std::size_t(kMatmulMaxRows) * (kMatmulMaxTokens + 8);
// Most groups of one block of inputs, and the floats of one row's scales and biases of a block as
// leveledBlocks prepares them: its groups' scales, then their biases.
constexpr int kBlockGroups = kMatmulBlockCols / 64;
constexpr int kFactorStride = 2 * kBlockGroups;
// The acc rows, the code panel and the scales and biases of every row fit the scratch every product
// gets.
static_assert(kAccFloats + std::size_t(kMatmulMaxRows) * (kPanelCodes / 2 + kFactorStride) <=
              kMatmulScratchFloats);

// Codes [kb, kb + kc) of a 4-bit row as one 16-bit word each, in input order (kc a multiple of 64):
// byte p holds inputs 2p (low nibble) and 2p + 1 (high nibble), so widened to 32 bits it becomes the
// pair of words (low, high) once the high nibble is moved up by 12 bits and the rest masked away.
inline void unpackCodes(const unsigned char* row, int kb, int kc, std::int16_t* out) {
  const __m256i nibbles = _mm256_set1_epi32(0x000F000F);
  for (int k = 0; k < kc; k += 16) {
    const __m256i bytes =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (kb + k) / 2)));
    // The two never overlap, a byte being 8 bits wide.
    const __m256i pairs = _mm256_and_si256(_mm256_or_si256(bytes, _mm256_slli_epi32(bytes, 12)), nibbles);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), pairs);
  }
}

// TR rows by TV vectors of eight tokens over one block of inputs: per group, the products of the
// codes with the tokens' words in 32-bit lanes (a token per lane, a pair of inputs per lane and
// Products::pairs; a group's sums stay far inside 32 bits: |code| <= 15 and |word| <= 127 * 254 +
// 127, so 128 inputs sum to at most 128 * 15 * 32385 < 2^26), then scaled into the float results by
// the row's scale times the token's step, with the row's bias times the token's group sum. `out`
// holds the results so far (row i, vector v at out[i * ld + 8 * v]), zero before the first block.
template <int Group, int TR, int TV, class Products>
inline void leveledTile(const TokenLevels& x, const std::int16_t* panel, const float* factors, int kb, int kc,
                        int tile, int lane, float* out, int ld) {
  const auto* pairs = reinterpret_cast<const std::int32_t*>(x.words) +
                      (std::size_t(tile) * std::size_t(x.cols / 2) + std::size_t(kb / 2)) * kTokenAlignment +
                      std::size_t(lane);
  for (int g = 0; g < kc / Group; ++g) {
    __m256i acc[TR][TV];
    for (int i = 0; i < TR; ++i) {
      for (int v = 0; v < TV; ++v) acc[i][v] = _mm256_setzero_si256();
    }
    for (int p = g * Group / 2; p < (g + 1) * Group / 2; ++p) {
      __m256i words[TV];
      for (int v = 0; v < TV; ++v)
        words[v] = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(pairs + std::size_t(p) * kTokenAlignment + 8 * v));
#pragma GCC unroll 8
      for (int i = 0; i < TR; ++i) {
        std::int32_t codes;
        std::memcpy(&codes, panel + std::size_t(i) * kPanelCodes + 2 * p, 4);
        const __m256i pair = _mm256_set1_epi32(codes);
        for (int v = 0; v < TV; ++v) acc[i][v] = Products::pairs(acc[i][v], pair, words[v]);
      }
    }
    const int group = kb / Group + g;
    const std::size_t slot =
        (std::size_t(tile) * std::size_t(x.cols / Group) + std::size_t(group)) * kTokenAlignment +
        std::size_t(lane);
    __m256 step[TV], sum[TV];
    for (int v = 0; v < TV; ++v) {
      step[v] = _mm256_loadu_ps(x.steps + slot + 8 * v);
      sum[v] = _mm256_loadu_ps(x.sums + slot + 8 * v);
    }
#pragma GCC unroll 8
    for (int i = 0; i < TR; ++i) {
      const __m256 scale = _mm256_set1_ps(factors[i * kFactorStride + g]);
      const __m256 bias = _mm256_set1_ps(factors[i * kFactorStride + kBlockGroups + g]);
      for (int v = 0; v < TV; ++v) {
        float* at = out + std::size_t(i) * std::size_t(ld) + std::size_t(8 * v);
        const __m256 scaled = _mm256_fmadd_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(acc[i][v]), step[v]), scale,
                                              _mm256_loadu_ps(at));
        _mm256_storeu_ps(at, _mm256_fmadd_ps(sum[v], bias, scaled));
      }
    }
  }
}

// Every vector of tokens of `height` rows whose codes are unpacked in `panel` (row i at
// panel + i * kPanelCodes): runs of TV vectors go through every tile of TR rows in turn, so that
// their words, read from the second-level cache for the first tile, come from the first level for
// the others; the last rows go one at a time, and the last vectors too. A run stays within one tile
// of the activations' layout (TV divides its four vectors).
template <int Group, int TR, int TV, class Products>
inline void leveledVectors(const TokenLevels& x, const std::int16_t* panel, const float* factors, int height,
                           int m0, int vectors, int kb, int kc, float* out, int ld) {
  static_assert(kTokenAlignment % (8 * TV) == 0);
  for (int v = 0; v < vectors;) {
    const int token = m0 + 8 * v;
    const int tile = token / kTokenAlignment, lane = token % kTokenAlignment;
    const bool whole = vectors - v >= TV;
    for (int i = 0; i < height;) {
      const std::int16_t* codes = panel + std::size_t(i) * kPanelCodes;
      const float* rowFactors = factors + i * kFactorStride;
      float* at = out + std::size_t(i) * std::size_t(ld) + std::size_t(8 * v);
      const int tall = height - i >= TR ? TR : 1;
      if (tall == TR) {
        if (whole)
          leveledTile<Group, TR, TV, Products>(x, codes, rowFactors, kb, kc, tile, lane, at, ld);
        else
          leveledTile<Group, TR, 1, Products>(x, codes, rowFactors, kb, kc, tile, lane, at, ld);
      } else {
        if (whole)
          leveledTile<Group, 1, TV, Products>(x, codes, rowFactors, kb, kc, tile, lane, at, ld);
        else
          leveledTile<Group, 1, 1, Products>(x, codes, rowFactors, kb, kc, tile, lane, at, ld);
      }
      i += tall;
    }
    v += whole ? TV : 1;
  }
}

// KernelSet::leveledMatmul over register tiles of TR rows by TV vectors of eight tokens.
template <int Group, int TR, int TV, class Products>
void leveledBlocks(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                   int r1, float* scratch) {
  const int rows = r1 - r0;
  const int vectors = (m1 - m0 + 7) / 8;
  // A row of results more than its tokens apart, so that the rows read down a column at the end do
  // not all fall in a few cache sets.
  const int ld = 8 * vectors + 8;
  float* acc = scratch;
  auto* panel = reinterpret_cast<std::int16_t*>(scratch + kAccFloats);
  float* factors = scratch + kAccFloats + std::size_t(kMatmulMaxRows) * kPanelCodes / 2;
  // A block's codes, scales and biases, fetched a block ahead.
  auto fetch = [&](int kb) {
    detail::fetchBlock(w, r0, rows, kb, std::min(kMatmulBlockCols, w.cols - kb), Group);
  };
  fetch(0);
  for (int r = 0; r < rows; ++r)
    std::fill(acc + std::size_t(r) * std::size_t(ld), acc + std::size_t(r) * std::size_t(ld) + 8 * vectors,
              0.0f);
  for (int kb = 0; kb < w.cols; kb += kMatmulBlockCols) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    if (kb + kMatmulBlockCols < w.cols) fetch(kb + kMatmulBlockCols);
    // Every row's codes of the block, unpacked once (they stay in the first-level cache beside a
    // run's words), and its groups' scales and biases as floats, then multiplied with each run of
    // tokens.
    for (int i = 0; i < rows; ++i) {
      unpackCodes(w.rowCodes(r0 + i), kb, kc, panel + std::size_t(i) * kPanelCodes);
      detail::groupFactors(w, r0 + i, kb / Group, kc / Group, factors + i * kFactorStride, kBlockGroups);
    }
    leveledVectors<Group, TR, TV, Products>(x, panel, factors, rows, m0, vectors, kb, kc, acc, ld);
  }
  if (ldy == kTiledOutput)
    detail::storeTiled(acc, std::size_t(ld), rows, m1 - m0, y, w.rows, r0, m0);
  else
    detail::storeTransposed(acc, std::size_t(ld), rows, m1 - m0,
                            y + std::size_t(m0) * std::size_t(ldy) + std::size_t(r0), std::size_t(ldy));
}

template <int TR, int TV, class Products>
void leveledMatmul(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                   int r1, float* scratch) {
  if (w.groupSize == 64) return leveledBlocks<64, TR, TV, Products>(w, x, m0, m1, y, ldy, r0, r1, scratch);
  leveledBlocks<128, TR, TV, Products>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

}  // namespace
}  // namespace brisel::runtime::avx2
