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

// The one-token product of one row of 4-bit codes with the two 8-bit levels of x (VectorOperand),
// 64 bytes (128 inputs) at a time: the low and high nibbles meet the even and odd inputs,
// Block::total gives the sixteen 32-bit lanes' sums (a lane holds 8 inputs of one group, the coarse
// level weighted by 254) as floats, and each lane is scaled by its group's weight scale times the
// input step. Rows lie one after another and go one at a time, so a task's codes are read as one
// sequential stream (several rows side by side, sharing the loads of the levels, read more slowly
// from memory when many threads stream at once); each block prefetches the block kCodesAhead bytes
// ahead into the second-level cache, which keeps about twice as many lines in flight per thread as
// the first level can. The groups' scales and biases are two more streams, far slower than the
// codes' (a few bytes per group), which the processor's own prefetcher leaves to miss: each window
// fetches theirs kValuesAhead bytes ahead into the first-level cache, within the task's slice
// (SlicePrefetch.h).
constexpr int kCodesAhead = 4096;
constexpr int kValuesAhead = 512;

template <int Group, class Block>
inline float quant4LevelsRow(const WeightMatrix& w, const VectorOperand& v, int r, const SliceEnd& end) {
  static_assert(Group == 64 || Group == 128);
  const int groups = w.groupsPerRow();
  const unsigned char* row = w.rowCodes(r);
  const __m512i lowNibble = _mm512_set1_epi8(0x0F);
  // Lane l of block j in a window covers inputs 8l..8l+7 of the block: group 2j + l / 8 for groups
  // of 64, group j for groups of 128.
  const __m512i firstLanes =
      Group == 64 ? _mm512_set_epi32(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0) : _mm512_setzero_si512();
  const __m512i laneStep = _mm512_set1_epi32(Group == 64 ? 2 : 1);
  __m512 acc = _mm512_setzero_ps(), biasAcc = _mm512_setzero_ps();
  for (int g0 = 0; g0 < groups; g0 += 16) {
    const int count = std::min(16, groups - g0);
    const __mmask16 mask = count == 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1u);
    const std::size_t index = w.groupIndex(r, g0);
    const char* scalesAhead =
        reinterpret_cast<const char*>(w.scales + index * dtypeSize(w.scaleType)) + kValuesAhead;
    const char* biasesAhead =
        reinterpret_cast<const char*>(w.biases + index * dtypeSize(w.biasType)) + kValuesAhead;
    if (scalesAhead < end.scales) _mm_prefetch(scalesAhead, _MM_HINT_T0);
    if (biasesAhead < end.biases) _mm_prefetch(biasesAhead, _MM_HINT_T0);
    const __m512 factor = _mm512_mul_ps(groupValues(w.scales, w.scaleType, index, mask),
                                        _mm512_maskz_loadu_ps(mask, v.steps + g0));
    biasAcc = _mm512_fmadd_ps(groupValues(w.biases, w.biasType, index, mask),
                              _mm512_maskz_loadu_ps(mask, v.groupSums + g0), biasAcc);
    const int blocks = count * Group / 128;
    const std::size_t k0 = std::size_t(g0) * Group;
    const unsigned char* codes = row + k0 / 2;
    const std::int8_t* coarse = v.coarse + k0;
    const std::int8_t* fine = v.fine + k0;
    __m512i lanes = firstLanes;
    for (int b = 0; b < blocks; ++b) {
      const __m512i c0 = _mm512_loadu_si512(coarse + 128 * b), c1 = _mm512_loadu_si512(coarse + 128 * b + 64);
      const __m512i f0 = _mm512_loadu_si512(fine + 128 * b), f1 = _mm512_loadu_si512(fine + 128 * b + 64);
      const unsigned char* p = codes + 64 * b;
      const char* codesAhead = reinterpret_cast<const char*>(p) + kCodesAhead;
      if (codesAhead < end.codes) _mm_prefetch(codesAhead, _MM_HINT_T1);
      const __m512i bytes = _mm512_loadu_si512(p);
      const __m512i low = _mm512_and_si512(bytes, lowNibble);
      const __m512i high = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), lowNibble);
      acc =
          _mm512_fmadd_ps(Block::total(low, high, c0, c1, f0, f1), _mm512_permutexvar_ps(lanes, factor), acc);
      lanes = _mm512_add_epi32(lanes, laneStep);
    }
  }
  return _mm512_reduce_add_ps(_mm512_add_ps(acc, biasAcc));
}

// Whether quant4LevelsMatvec takes this product: x has levels, and w has 4-bit codes in groups of 64
// or 128 and whole runs of 128 inputs.
inline bool quant4LevelsTake(const WeightMatrix& w, const VectorOperand& v) {
  return v.coarse && w.bits == 4 && w.cols % 128 == 0 && (w.groupSize == 64 || w.groupSize == 128);
}

// Rows [r0, r1) of a 4-bit matrix in groups of 64 or 128 against the levels of x.
template <class Block>
inline void quant4LevelsMatvec(const WeightMatrix& w, const VectorOperand& v, float* y, int r0, int r1) {
  const SliceEnd end = startSlice(w, r0, r1, kCodesAhead, kValuesAhead);
  if (w.groupSize == 64) {
    for (int r = r0; r < r1; ++r) y[r - r0] = quant4LevelsRow<64, Block>(w, v, r, end);
  } else {
    for (int r = r0; r < r1; ++r) y[r - r0] = quant4LevelsRow<128, Block>(w, v, r, end);
  }
}

// The two 8-bit levels of the inputs [k0, k1) (one group) of sixteen tokens, the tokens in the
// lanes (at(k) points at input k of the sixteen): each token's step from the group's largest
// magnitude, as in the one-token levels (VectorOperand), stored with the group's sum at steps and
// sums; then emit(k, coarse, fine) for every input in turn, its levels as whole floats in
// [-127, 127]. False, before anything is emitted, when an input is not finite or a token's group is
// tiny (kSmallestLeveledInput).
template <class At, class Emit>
inline bool tokenGroupLevels(At at, int k0, int k1, float* steps, float* sums, Emit&& emit) {
  const __m512 infinity = _mm512_set1_ps(std::numeric_limits<float>::infinity());
  const __m512 tiny = _mm512_set1_ps(kSmallestLeveledInput);
  const __m512 low = _mm512_set1_ps(-127.0f), high = _mm512_set1_ps(127.0f);
  __m512 largest = _mm512_setzero_ps(), sum = _mm512_setzero_ps();
  __mmask16 unbounded = 0;
  for (int k = k0; k < k1; ++k) {
    const __m512 value = _mm512_loadu_ps(at(k));
    sum = _mm512_add_ps(sum, value);
    const __m512 magnitude = _mm512_abs_ps(value);
    unbounded |= _mm512_cmp_ps_mask(magnitude, infinity, _CMP_NLT_UQ);
    largest = _mm512_max_ps(largest, magnitude);
  }
  const __mmask16 nonzero = _mm512_cmp_ps_mask(largest, _mm512_setzero_ps(), _CMP_NEQ_OQ);
  if (unbounded || (nonzero & _mm512_cmp_ps_mask(largest, tiny, _CMP_LT_OQ))) return false;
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
