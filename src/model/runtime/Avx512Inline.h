#pragma once

// Small AVX-512 pieces shared by the AVX-512 kernel sets. Only the AVX-512 region of a kernel file
// (IsaRegion.h), after the standard headers below, may include this.

#include "model/runtime/Kernels.h"
#include "model/runtime/SlicePrefetch.h"

// GCC 12's AVX-512 headers build some intrinsics on a deliberately undefined register, which its
// optimiser then reports as uninitialised; the values are fully defined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <limits>

namespace brisel::runtime::avx512 {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

// Up to 16 consecutive per-group values (scales or biases) as floats; lanes past `mask` are 0.
inline __m512 groupValues(const unsigned char* base, DType type, std::size_t index, __mmask16 mask) {
  switch (type) {
    case DType::bf16: {
      __m256i bits = _mm256_maskz_loadu_epi16(mask, base + index * 2);
      return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(bits), 16));
    }
    case DType::f16:
      return _mm512_cvtph_ps(_mm256_maskz_loadu_epi16(mask, base + index * 2));
    default:
      return _mm512_maskz_loadu_ps(mask, base + index * 4);
  }
}

// The one-token product of `Rows` rows of 4-bit codes with the two 8-bit levels of x
// (VectorOperand), 64 bytes (128 inputs) of each row at a time: the low and high nibbles meet the
// even and odd inputs, Block::total gives the sixteen 32-bit lanes' sums (a lane holds 8 inputs of
// one group, the coarse level weighted by 254) as floats, and each lane is scaled by its group's
// weight scale times the input step. The rows go side by side, so that each block's four vectors of
// levels are loaded once for all of them and their sums are independent chains for the processor to
// overlap: one row alone spends most of its time waiting for the multiply-add before, and the
// loads of its levels take as many cycles as its products. Each row's arithmetic is that of the row
// alone, in the same order, so a result does not depend on the rows beside it. The slice's memory is
// fetched ahead as a stream (SliceStreams), kCodesAhead bytes of codes or rows and kValuesAhead of
// scales and biases; the rows side by side lie together in either layout, so they read as one
// stream.
constexpr int kCodesAhead = 4096;
constexpr int kValuesAhead = 512;

template <int Group, int Rows, class Block, class Fetch>
inline void quant4LevelsRows(const WeightMatrix& w, const VectorOperand& v, int r, float* y, Fetch& fetch) {
  static_assert(Group == 64 || Group == 128);
  const int groups = w.groupsPerRow();
  const unsigned char* rows[Rows];
  for (int i = 0; i < Rows; ++i) rows[i] = w.rowCodes(r + i);
  const __m512i lowNibble = _mm512_set1_epi8(0x0F);
  // Lane l of block j in a window covers inputs 8l..8l+7 of the block: group 2j + l / 8 for groups
  // of 64, group j for groups of 128.
  const __m512i firstLanes =
      Group == 64 ? _mm512_set_epi32(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0) : _mm512_setzero_si512();
  const __m512i laneStep = _mm512_set1_epi32(Group == 64 ? 2 : 1);
  // Each row's sum, its groups' biases times the inputs' group sums included.
  __m512 acc[Rows];
#pragma GCC unroll 8
  for (int i = 0; i < Rows; ++i) acc[i] = _mm512_setzero_ps();
  fetch.startRows(r, Rows);
  for (int g0 = 0; g0 < groups; g0 += 16) {
    const int count = std::min(16, groups - g0);
    const __mmask16 mask = count == 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1u);
    const __m512 steps = _mm512_maskz_loadu_ps(mask, v.steps + g0);
    const __m512 sums = _mm512_maskz_loadu_ps(mask, v.groupSums + g0);
    __m512 factor[Rows];
#pragma GCC unroll 8
    for (int i = 0; i < Rows; ++i) {
      const std::size_t index = w.groupIndex(r + i, g0);
      factor[i] = _mm512_mul_ps(groupValues(w.scales, w.scaleType, index, mask), steps);
      acc[i] = _mm512_fmadd_ps(groupValues(w.biases, w.biasType, index, mask), sums, acc[i]);
    }
    const int blocks = count * Group / 128;
    const std::size_t k0 = std::size_t(g0) * Group;
    const std::int8_t* coarse = v.coarse + k0;
    const std::int8_t* fine = v.fine + k0;
    __m512i lanes = firstLanes;
    for (int b = 0; b < blocks; ++b) {
      fetch.step();
      const __m512i c0 = _mm512_loadu_si512(coarse + 128 * b), c1 = _mm512_loadu_si512(coarse + 128 * b + 64);
      const __m512i f0 = _mm512_loadu_si512(fine + 128 * b), f1 = _mm512_loadu_si512(fine + 128 * b + 64);
#pragma GCC unroll 8
      for (int i = 0; i < Rows; ++i) {
        const __m512i bytes = _mm512_loadu_si512(rows[i] + k0 / 2 + 64 * std::size_t(b));
        const __m512i low = _mm512_and_si512(bytes, lowNibble);
        const __m512i high = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), lowNibble);
        acc[i] = _mm512_fmadd_ps(Block::total(low, high, c0, c1, f0, f1), _mm512_permutexvar_ps(lanes, factor[i]),
                                 acc[i]);
      }
      lanes = _mm512_add_epi32(lanes, laneStep);
    }
  }
#pragma GCC unroll 8
  for (int i = 0; i < Rows; ++i) y[i] = _mm512_reduce_add_ps(acc[i]);
}

// Rows [r0, r1) four at a time, then the last ones in two and one, their memory one run or three.
template <int Group, int Runs, class Block>
inline void quant4LevelsSlice(const WeightMatrix& w, const VectorOperand& v, float* y, int r0, int r1) {
  SliceStreams<Runs> fetch(w, r0, r1, kCodesAhead, kValuesAhead);
  int r = r0;
  for (; r + 4 <= r1; r += 4) quant4LevelsRows<Group, 4, Block>(w, v, r, y + (r - r0), fetch);
  if (r + 2 <= r1) {
    quant4LevelsRows<Group, 2, Block>(w, v, r, y + (r - r0), fetch);
    r += 2;
  }
  if (r < r1) quant4LevelsRows<Group, 1, Block>(w, v, r, y + (r - r0), fetch);
}

// Whether quant4LevelsMatvec takes this product: x has levels, and w has 4-bit codes in groups of 64
// or 128 and whole runs of 128 inputs.
inline bool quant4LevelsTake(const WeightMatrix& w, const VectorOperand& v) {
  return v.coarse && w.bits == 4 && w.cols % 128 == 0 && (w.groupSize == 64 || w.groupSize == 128);
}

// Rows [r0, r1) of a 4-bit matrix in groups of 64 or 128 against the levels of x.
template <class Block>
inline void quant4LevelsMatvec(const WeightMatrix& w, const VectorOperand& v, float* y, int r0, int r1) {
  const bool together = rowsTogether(w);
  if (w.groupSize == 64) {
    if (together)
      quant4LevelsSlice<64, 1, Block>(w, v, y, r0, r1);
    else
      quant4LevelsSlice<64, 3, Block>(w, v, y, r0, r1);
  } else {
    if (together)
      quant4LevelsSlice<128, 1, Block>(w, v, y, r0, r1);
    else
      quant4LevelsSlice<128, 3, Block>(w, v, y, r0, r1);
  }
}

// The largest magnitude and the sum of the inputs [k0, k1) (one group) of sixteen tokens, the tokens
// in the lanes (value(k) loads input k of the sixteen), and the lanes whose largest is not zero;
// false when an input is not finite or a token's group is tiny (kSmallestLeveledInput).
template <class Value>
inline bool tokenGroupRange(Value value, int k0, int k1, __m512& largest, __m512& sum, __mmask16& nonzero) {
  const __m512 infinity = _mm512_set1_ps(std::numeric_limits<float>::infinity());
  const __m512 tiny = _mm512_set1_ps(kSmallestLeveledInput);
  largest = _mm512_setzero_ps();
  sum = _mm512_setzero_ps();
  __mmask16 unbounded = 0;
  for (int k = k0; k < k1; ++k) {
    const __m512 v = value(k);
    sum = _mm512_add_ps(sum, v);
    const __m512 magnitude = _mm512_abs_ps(v);
    unbounded |= _mm512_cmp_ps_mask(magnitude, infinity, _CMP_NLT_UQ);
    largest = _mm512_max_ps(largest, magnitude);
  }
  nonzero = _mm512_cmp_ps_mask(largest, _mm512_setzero_ps(), _CMP_NEQ_OQ);
  return !unbounded && !(nonzero & _mm512_cmp_ps_mask(largest, tiny, _CMP_LT_OQ));
}

// The two 8-bit levels of the inputs [k0, k1) (one group) of sixteen tokens, the tokens in the
// lanes (at(k) points at input k of the sixteen): each token's step from the group's largest
// magnitude, as in the one-token levels (VectorOperand), stored with the group's sum at steps and
// sums; then emit(k, coarse, fine) for every input in turn, its levels as whole floats in
// [-127, 127]. False, before anything is emitted, when an input is not finite or a token's group is
// tiny (kSmallestLeveledInput).
template <class At, class Emit>
inline bool tokenGroupLevels(At at, int k0, int k1, float* steps, float* sums, Emit&& emit) {
  const __m512 low = _mm512_set1_ps(-127.0f), high = _mm512_set1_ps(127.0f);
  __m512 largest, sum;
  __mmask16 nonzero;
  if (!tokenGroupRange([&](int k) { return _mm512_loadu_ps(at(k)); }, k0, k1, largest, sum, nonzero))
    return false;
  const __m512 fineStep = _mm512_mul_ps(largest, _mm512_set1_ps(1.0f / (127.0f * 254.0f)));
  const __m512 coarseStep = _mm512_mul_ps(fineStep, _mm512_set1_ps(254.0f));
  _mm512_storeu_ps(steps, fineStep);
  _mm512_storeu_ps(sums, sum);
  const __m512 inverseCoarse = _mm512_maskz_div_ps(nonzero, _mm512_set1_ps(1.0f), coarseStep);
  const __m512 inverseFine = _mm512_maskz_div_ps(nonzero, _mm512_set1_ps(1.0f), fineStep);
  for (int k = k0; k < k1; ++k) {
    const __m512 value = _mm512_loadu_ps(at(k));
    const __m512 c = _mm512_min_ps(
        high, _mm512_max_ps(low, _mm512_roundscale_ps(_mm512_mul_ps(value, inverseCoarse),
                                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
    const __m512 rest = _mm512_mul_ps(_mm512_fnmadd_ps(c, coarseStep, value), inverseFine);
    const __m512 f = _mm512_min_ps(
        high, _mm512_max_ps(low, _mm512_roundscale_ps(rest, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
    emit(k, c, f);
  }
  return true;
}

// r[i] lane j becomes r[j] lane i.
inline void transpose16(__m512 r[16]) {
  __m512 t[16];
  for (int i = 0; i < 16; i += 2) {
    t[i] = _mm512_unpacklo_ps(r[i], r[i + 1]);
    t[i + 1] = _mm512_unpackhi_ps(r[i], r[i + 1]);
  }
  for (int i = 0; i < 16; i += 4) {
    r[i] = _mm512_shuffle_ps(t[i], t[i + 2], 0x44);
    r[i + 1] = _mm512_shuffle_ps(t[i], t[i + 2], 0xEE);
    r[i + 2] = _mm512_shuffle_ps(t[i + 1], t[i + 3], 0x44);
    r[i + 3] = _mm512_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
  }
  for (int i = 0; i < 4; ++i) {
    t[i] = _mm512_shuffle_f32x4(r[i], r[i + 4], 0x88);
    t[i + 4] = _mm512_shuffle_f32x4(r[i], r[i + 4], 0xDD);
    t[i + 8] = _mm512_shuffle_f32x4(r[i + 8], r[i + 12], 0x88);
    t[i + 12] = _mm512_shuffle_f32x4(r[i + 8], r[i + 12], 0xDD);
  }
  for (int i = 0; i < 8; ++i) {
    r[i] = _mm512_shuffle_f32x4(t[i], t[i + 8], 0x88);
    r[i + 8] = _mm512_shuffle_f32x4(t[i], t[i + 8], 0xDD);
  }
}

// y[m * ldy + r] = acc[r * ld + m] for r < rows and m < tokens: a product's results, held row
// after row, written token after token, sixteen by sixteen, so that every store fills a vector.
inline void storeTransposed(const float* acc, std::size_t ld, int rows, int tokens, float* y,
                            std::size_t ldy) {
  for (int r0 = 0; r0 < rows; r0 += 16) {
    const int height = rows - r0 < 16 ? rows - r0 : 16;
    const __mmask16 rowMask = __mmask16((1u << height) - 1u);
    for (int m0 = 0; m0 < tokens; m0 += 16) {
      const int width = tokens - m0 < 16 ? tokens - m0 : 16;
      const __mmask16 tokenMask = __mmask16((1u << width) - 1u);
      __m512 block[16];
      for (int i = 0; i < 16; ++i) {
        block[i] = i < height
                       ? _mm512_maskz_loadu_ps(tokenMask, acc + std::size_t(r0 + i) * ld + std::size_t(m0))
                       : _mm512_setzero_ps();
      }
      transpose16(block);
      for (int j = 0; j < width; ++j)
        _mm512_mask_storeu_ps(y + std::size_t(m0 + j) * ldy + std::size_t(r0), rowMask, block[j]);
    }
  }
}

}  // namespace
}  // namespace brisel::runtime::avx512
