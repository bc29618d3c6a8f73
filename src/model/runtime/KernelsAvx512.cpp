// Kernels for processors with AVX-512 (F, BW, VL, DQ); only this file's region has those
// instructions (IsaRegion.h), and it is only entered after cpuid said so.
#include "model/runtime/IsaRegion.h"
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
#include <limits>

// Implements the matrix, attention and activation kernels with 512-bit registers and gathers them
// in one table, which a getter hands out. The matrix entry points first test whether the weights'
// layout suits the vector loops and otherwise pass the call on unchanged to the generic kernels;
// attention does the same by head size, falling back to position-by-position routines. Quantised
// products work either on codes in place, on integer levels made by levels(), or on rows decoded
// to float panels. Apart from constant tables the kernels share no state: results and scratch
// space live in the caller's buffers.
BRISEL_ISA_BEGIN("avx512f,avx512bw,avx512vl,avx512dq,avx2,fma,f16c")

#include "model/runtime/Avx512Attention.h"
#include "model/runtime/Avx512Inline.h"
#include "model/runtime/BlockedMatmul.h"

namespace brisel::runtime {

namespace {

using avx512::groupValues;
using detail::scalarAt;

// 64 4-bit codes (32 bytes; byte t holds codes 2t and 2t+1) as four vectors in input order.
inline void codes4(const unsigned char* p, __m512 out[4]) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i mask = _mm256_set1_epi8(0x0F);
  __m256i lo = _mm256_and_si256(bytes, mask);
  // There is no 8-bit shift, so 16-bit words are shifted and the mask removes the bits that arrive
  // from the neighbouring byte. Bytes 0x21, 0x43 form the word 0x4321, which shifts to 0x0432;
  // masking its low byte 0x32 leaves 2, the high nibble of 0x21.
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), mask);
  __m256i n0 = _mm256_unpacklo_epi8(lo, hi);  // inputs 0..15 | 32..47
  __m256i n1 = _mm256_unpackhi_epi8(lo, hi);  // inputs 16..31 | 48..63
  // The unpacks work within each 128-bit half, so input order alternates between them: low half of
  // n0, low half of n1, then the two high halves.
  out[0] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_castsi256_si128(n0)));
  out[1] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_castsi256_si128(n1)));
  out[2] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_extracti128_si256(n0, 1)));
  out[3] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_extracti128_si256(n1, 1)));
}

// 64 8-bit codes as four vectors.
inline void codes8(const unsigned char* p, __m512 out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = _mm512_cvtepi32_ps(
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i))));
  }
}

// Reads sixteen stored values and widens them to float. The last branch takes whatever is neither
// f32 nor f16 as bf16.
template <DType T>
inline __m512 load16(const unsigned char* p) {
  if constexpr (T == DType::f32) {
    return _mm512_loadu_ps(reinterpret_cast<const float*>(p));
  } else if constexpr (T == DType::f16) {
    return _mm512_cvtph_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  } else {
    __m512i wide = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    // A bf16 is the upper half of a float, so the shift converts it exactly: 0x3F80 becomes
    // 0x3F800000, which is 1.0.
    return _mm512_castsi512_ps(_mm512_slli_epi32(wide, 16));
  }
}

// Quantised matvec over R rows at once, sharing the loads of x. Per row, sum_g scale_g * (q_g . x_g)
// + sum_g bias_g * sum(x_g): the scales and biases of 16 groups are loaded as one vector, the bias
// term is one product with the group sums, and each group's scale is picked out of its vector.
// 4-bit codes are widened straight from memory, 16 bytes (32 inputs) at a time: the low nibbles
// meet the even inputs and the high nibbles the odd ones (VectorOperand::pairs).
template <int Bits, int R>
inline void quantRows(const WeightMatrix& w, const VectorOperand& v, float* y, int r) {
  const int groups = w.groupsPerRow();
  const __m512i lowNibble = _mm512_set1_epi32(0x0F);
  const unsigned char* rows[R];
  __m512 acc[R], biasAcc[R];
  for (int i = 0; i < R; ++i) {
    rows[i] = w.rowCodes(r + i);
    acc[i] = _mm512_setzero_ps();
    biasAcc[i] = _mm512_setzero_ps();
  }
  // With 20 groups the second pass has g0 = 16 and count = 4, hence mask 0x000F. The masked load
  // of the sums neither reads past the last group nor lets the unused lanes add to the bias term.
  for (int g0 = 0; g0 < groups; g0 += 16) {
    const int count = std::min(16, groups - g0);
    const __mmask16 mask = count == 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1u);
    const __m512 sums = _mm512_maskz_loadu_ps(mask, v.groupSums + g0);
    __m512 scale[R];
    for (int i = 0; i < R; ++i) {
      std::size_t index = w.groupIndex(r + i, g0);
      scale[i] = groupValues(w.scales, w.scaleType, index, mask);
      biasAcc[i] = _mm512_fmadd_ps(groupValues(w.biases, w.biasType, index, mask), sums, biasAcc[i]);
    }
    for (int g = 0; g < count; ++g) {
      // Index of the group's first input. The loops below step by 32 or 16 inputs without a
      // remainder, so groupSize must be a multiple of that step, or a group would run into the
      // next one's codes.
      const int k0 = (g0 + g) * w.groupSize;
      __m512 part[R];
      for (int i = 0; i < R; ++i) part[i] = _mm512_setzero_ps();
      if constexpr (Bits == 4) {
        for (int k = k0; k < k0 + w.groupSize; k += 32) {
          // Each run of 32 in pairs holds its sixteen even-indexed inputs first and its sixteen
          // odd-indexed ones after them, matching the nibble order within the code bytes.
          const __m512 even = _mm512_loadu_ps(v.pairs + k), odd = _mm512_loadu_ps(v.pairs + k + 16);
#pragma GCC unroll 4
          for (int i = 0; i < R; ++i) {
            __m512i bytes =
                _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k / 2)));
            part[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_and_si512(bytes, lowNibble)), even, part[i]);
            // Each byte was zero-extended to 32 bits, so the shift alone isolates the high nibble
            // and no mask is needed.
            part[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(bytes, 4)), odd, part[i]);
          }
        }
      } else {
        for (int k = k0; k < k0 + w.groupSize; k += 16) {
          const __m512 x = _mm512_loadu_ps(v.x + k);
#pragma GCC unroll 4
          for (int i = 0; i < R; ++i) {
            __m512i bytes =
                _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k)));
            part[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(bytes), x, part[i]);
          }
        }
      }
      // An index vector filled with g copies lane g of the scales to every lane. The scale is
      // applied once to the group's finished sums instead of to each code.
      const __m512i lane = _mm512_set1_epi32(g);
      for (int i = 0; i < R; ++i)
        acc[i] = _mm512_fmadd_ps(part[i], _mm512_permutexvar_ps(lane, scale[i]), acc[i]);
    }
  }
  for (int i = 0; i < R; ++i) y[i] = _mm512_reduce_add_ps(_mm512_add_ps(acc[i], biasAcc[i]));
}

// A block's lane sums for avx512::quant4LevelsRow from byte products (vpmaddubsw): the coarse
// level's pair sums are weighted by 254 while widening to 32 bits.
struct PairProducts {
  // Returns coarse * 254 + fine, in units of the fine step, since levels() makes one coarse step
  // 254 fine ones. The first operand of vpmaddubsw is read as unsigned and the second as signed,
  // so codes and levels must not be swapped. With codes 0..15 and levels -127..127 a pair sum
  // reaches 2 * 15 * 127 = 3810 and two of them 7620, within 16 bits.
  static __m512 total(__m512i low, __m512i high, __m512i c0, __m512i c1, __m512i f0, __m512i f1) {
    const __m512i coarseSum = _mm512_add_epi16(_mm512_maddubs_epi16(low, c0), _mm512_maddubs_epi16(high, c1));
    const __m512i fineSum = _mm512_add_epi16(_mm512_maddubs_epi16(low, f0), _mm512_maddubs_epi16(high, f1));
    // A 32-bit lane reaches at most 2 * 7620 * 254 + 2 * 7620 = 3886200 with those ranges, below
    // 2^24, so the conversion to float is exact.
    return _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_madd_epi16(coarseSum, _mm512_set1_epi16(254)),
                                               _mm512_madd_epi16(fineSum, _mm512_set1_epi16(1))));
  }
};

// Multiplies unquantised rows, using two accumulators so that successive multiply-adds need not
// wait for each other. There is no tail loop: w.cols must be a multiple of 32, or the last step
// would read past the row and past x.
template <DType T>
void denseMatvec(const WeightMatrix& w, const float* x, float* y, int r0, int r1) {
  const std::size_t rowBytes = std::size_t(w.cols) * dtypeSize(T);
  for (int r = r0; r < r1; ++r) {
    const unsigned char* row = w.dense + std::size_t(r) * rowBytes;
    __m512 a0 = _mm512_setzero_ps(), a1 = _mm512_setzero_ps();
    for (int k = 0; k < w.cols; k += 32) {
      a0 = _mm512_fmadd_ps(load16<T>(row + std::size_t(k) * dtypeSize(T)), _mm512_loadu_ps(x + k), a0);
      a1 = _mm512_fmadd_ps(load16<T>(row + std::size_t(k + 16) * dtypeSize(T)), _mm512_loadu_ps(x + k + 16),
                           a1);
    }
    // Results are stored relative to r0, so y needs r1 - r0 entries and its first one belongs to
    // row r0.
    y[r - r0] = _mm512_reduce_add_ps(_mm512_add_ps(a0, a1));
  }
}

// Picks the product routine from the weight format and from the forms of the input that the
// operand carries.
void matvec(const WeightMatrix& w, const VectorOperand& operand, float* y, int r0, int r1) {
  const bool leveled = avx512::quant4LevelsTake(w, operand);
  // The 4-bit row loop reads operand.pairs, so without that array, and without the levels route,
  // the call has to go to the generic kernel.
  if (!fastKernelsHandle(w) || (w.quantized() && w.bits == 4 && !operand.pairs && !leveled)) {
    return detail::genericKernels().matvec(w, operand, y, r0, r1);
  }
  if (!w.quantized()) {
    switch (w.denseType) {
      case DType::f16:
        return denseMatvec<DType::f16>(w, operand.x, y, r0, r1);
      case DType::bf16:
        return denseMatvec<DType::bf16>(w, operand.x, y, r0, r1);
      default:
        return denseMatvec<DType::f32>(w, operand.x, y, r0, r1);
    }
  }
  int r = r0;
  if (w.bits == 4) {
    if (leveled) return avx512::quant4LevelsMatvec<PairProducts>(w, operand, y, r0, r1);
    // Four rows share each load of the input, and the leftover rows go one by one: r0 = 0 and r1 =
    // 10 gives two calls of four rows and two of one.
    for (; r + 4 <= r1; r += 4) quantRows<4, 4>(w, operand, y + (r - r0), r);
    for (; r < r1; ++r) quantRows<4, 1>(w, operand, y + (r - r0), r);
  } else {
    // The 8-bit version reads operand.x in plain input order and does not need pairs.
    for (; r + 4 <= r1; r += 4) quantRows<8, 4>(w, operand, y + (r - r0), r);
    for (; r < r1; ++r) quantRows<8, 1>(w, operand, y + (r - r0), r);
  }
}

// Decodes inputs [k0, k1) of a row; k0 and k1 - k0 are multiples of 64 (k1 may be cols).
void decodeRowFast(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!w.quantized()) {
    const std::size_t size = dtypeSize(w.denseType);
    const unsigned char* base = w.dense + (std::size_t(row) * std::size_t(w.cols)) * size;
    // Whole vectors of 16 are read and written, so the range length must be a multiple of 16 on
    // this path.
    for (int k = k0; k < k1; k += 16) {
      __m512 v;
      switch (w.denseType) {
        case DType::f16:
          v = load16<DType::f16>(base + std::size_t(k) * size);
          break;
        case DType::bf16:
          v = load16<DType::bf16>(base + std::size_t(k) * size);
          break;
        default:
          v = load16<DType::f32>(base + std::size_t(k) * size);
          break;
      }
      _mm512_storeu_ps(out + (k - k0), v);
    }
    return;
  }
  const unsigned char* rowBytes = w.rowCodes(row);
  std::size_t groupBase = w.groupIndex(row, 0);
  // One scale and one bias serve all 64 codes of a step, so a group boundary may fall only on a
  // multiple of 64. With groupSize 64, k = 128 takes the row's third group, and its 4-bit codes
  // start at byte 64.
  for (int k = k0; k < k1; k += 64) {
    std::size_t group = groupBase + std::size_t(k / w.groupSize);
    __m512 scale = _mm512_set1_ps(scalarAt(w.scales, w.scaleType, group));
    __m512 bias = _mm512_set1_ps(scalarAt(w.biases, w.biasType, group));
    __m512 q[4];
    if (w.bits == 4)
      codes4(rowBytes + std::size_t(k) / 2, q);
    else
      codes8(rowBytes + std::size_t(k), q);
    for (int i = 0; i < 4; ++i) _mm512_storeu_ps(out + (k - k0) + 16 * i, _mm512_fmadd_ps(q[i], scale, bias));
  }
}

// Checks the range before using the fast decoder. A start off the 64 grid, such as k0 = 32, goes
// to the generic decoder, as does a length off the grid unless the range ends at the row's end.
void decodeRow(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!fastKernelsHandle(w) || k0 % 64 != 0 || ((k1 - k0) % 64 != 0 && k1 != w.cols)) {
    return detail::genericKernels().decodeRow(w, row, k0, k1, out);
  }
  decodeRowFast(w, row, k0, k1, out);
}

// The register operations with which blockedMatmul is instantiated. Loads and stores are the
// unaligned forms, so the pointers need only float alignment.
struct Vector {
  using Register = __m512;
  static constexpr int kLanes = 16;
  static Register zero() { return _mm512_setzero_ps(); }
  static Register load(const float* p) { return _mm512_loadu_ps(p); }
  static void store(float* p, Register v) { _mm512_storeu_ps(p, v); }
  static Register broadcast(const float* p) { return _mm512_set1_ps(*p); }
  static Register fmadd(Register a, Register b, Register c) { return _mm512_fmadd_ps(a, b, c); }
};

// Product panels: 4-bit rows decode each run of 32 inputs as its even-indexed then its odd-indexed
// inputs, looking every code up in its group's sixteen values (code * scale + bias, as decodeRow
// computes them) with one permute per sixteen; other rows decode in input order.
struct Panel {
  // Decides the order in which decode writes a row. The inputs multiplied with the panel must be
  // arranged by the same rule, or weights would meet the wrong inputs.
  static bool paired(const WeightMatrix& w) { return w.quantized() && w.bits == 4; }
  static void decode(const WeightMatrix& w, int row, int k0, int k1, float* out) {
    if (!paired(w)) return decodeRowFast(w, row, k0, k1, out);
    // The arguments run from the highest lane to the lowest, so lane i holds the value i and the
    // table below can be indexed directly by a code.
    const __m512 codes = _mm512_set_ps(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const unsigned char* rowBytes = w.rowCodes(row);
    const std::size_t groupBase = w.groupIndex(row, 0);
    for (int k = k0; k < k1; k += 64) {
      const std::size_t group = groupBase + std::size_t(k / w.groupSize);
      // Tabulates the group's sixteen possible weights: with scale 0.5 and bias -4, code 10 finds
      // 1.0 in lane 10.
      const __m512 values = _mm512_fmadd_ps(codes, _mm512_set1_ps(scalarAt(w.scales, w.scaleType, group)),
                                            _mm512_set1_ps(scalarAt(w.biases, w.biasType, group)));
      for (int half = 0; half < 64; half += 32) {
        // Byte j of the run holds inputs 2j (low nibble) and 2j + 1; the permute reads the low four
        // bits of each lane.
        const __m512i bytes = _mm512_cvtepu8_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowBytes + std::size_t(k + half) / 2)));
        // With k0 = 64, k = 128 and half = 32, the codes come from byte 80, the even inputs go to
        // out + 96 and the odd ones to out + 112.
        float* to = out + (k - k0) + half;
        _mm512_storeu_ps(to, _mm512_permutexvar_ps(bytes, values));
        _mm512_storeu_ps(to + 16, _mm512_permutexvar_ps(_mm512_srli_epi32(bytes, 4), values));
      }
    }
  }
};

void matmul(const WeightMatrix& w, const float* x, int m0, int m1, float* y, int ldy, int r0, int r1,
            float* scratch) {
  // Unlike matvec, only the weights are tested here: x is plain floats, with no prepared operand
  // that could be absent.
  if (!fastKernelsHandle(w)) return detail::genericKernels().matmul(w, x, m0, m1, y, ldy, r0, r1, scratch);
  detail::blockedMatmul<Vector, 12, Panel, avx512::storeTransposed>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

float dot(const float* a, const float* b, int n) {
  __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    s0 = _mm512_fmadd_ps(_mm512_loadu_ps(a + i), _mm512_loadu_ps(b + i), s0);
    s1 = _mm512_fmadd_ps(_mm512_loadu_ps(a + i + 16), _mm512_loadu_ps(b + i + 16), s1);
  }
  // Handles the up to 31 elements left over, without reading past n. For n = 55, 23 remain: one
  // full vector, then seven lanes under mask 0x7F. With n = 0 neither loop runs and the result is
  // 0.
  for (; i < n; i += 16) {
    __mmask16 mask = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1u);
    s0 = _mm512_fmadd_ps(_mm512_maskz_loadu_ps(mask, a + i), _mm512_maskz_loadu_ps(mask, b + i), s0);
  }
  return _mm512_reduce_add_ps(_mm512_add_ps(s0, s1));
}

void axpy(float a, const float* x, float* y, int n) {
  __m512 va = _mm512_set1_ps(a);
  int i = 0;
  for (; i + 16 <= n; i += 16)
    _mm512_storeu_ps(y + i, _mm512_fmadd_ps(va, _mm512_loadu_ps(x + i), _mm512_loadu_ps(y + i)));
  // Between 1 and 15 elements remain here. The masked store leaves the memory after y[n - 1]
  // untouched.
  if (i < n) {
    __mmask16 mask = __mmask16((1u << (n - i)) - 1u);
    _mm512_mask_storeu_ps(
        y + i, mask,
        _mm512_fmadd_ps(va, _mm512_maskz_loadu_ps(mask, x + i), _mm512_maskz_loadu_ps(mask, y + i)));
  }
}

// Lane indices for sumAcross16: at step s every key's run of 16 >> s partial sums is halved, lanes
// 0-7 taking the first vector's keys and lanes 8-15 the second's (index 16 and up in the pair).
struct AcrossIndices {
  alignas(64) int low[4][16];
  alignas(64) int high[4][16];
};

// Fills low with the first half of every run and high with the lanes half a run further on, so
// that adding the two selections folds each run. At step 2 a run has four lanes: lane 5 gets low
// index 5 / 2 * 4 + 5 % 2 = 9 and high index 11.
constexpr AcrossIndices makeAcrossIndices() {
  AcrossIndices indices{};
  for (int step = 0, run = 16; step < 4; ++step, run /= 2) {
    const int half = run / 2;
    for (int lane = 0; lane < 16; ++lane) {
      const int source = lane < 8 ? 0 : 16, within = lane % 8;
      indices.low[step][lane] = source + (within / half) * run + within % half;
      indices.high[step][lane] = indices.low[step][lane] + half;
    }
  }
  return indices;
}

constexpr AcrossIndices kAcross = makeAcrossIndices();

// Sixteen vectors summed across their lanes at once: lane t of the result is the sum of v[t].
inline __m512 sumAcross16(__m512 v[16]) {
  for (int step = 0, count = 16; step < 4; ++step, count /= 2) {
    const __m512i lowIndex = _mm512_load_si512(kAcross.low[step]),
                  highIndex = _mm512_load_si512(kAcross.high[step]);
    for (int i = 0; i < count / 2; ++i) {
      // Writing in place works because v[i] is never an input still to be read: this iteration has
      // already read 2i and 2i + 1, and later ones start higher.
      v[i] = _mm512_add_ps(_mm512_permutex2var_ps(v[2 * i], lowIndex, v[2 * i + 1]),
                           _mm512_permutex2var_ps(v[2 * i], highIndex, v[2 * i + 1]));
    }
  }
  return v[0];
}

float keyDot(const float* q, const std::uint16_t* key, int n) {
  __m512 s0 = _mm512_setzero_ps();
  int i = 0;
  for (; i + 16 <= n; i += 16) s0 = _mm512_fmadd_ps(_mm512_loadu_ps(q + i), avx512::bf16x16(key + i), s0);
  float sum = _mm512_reduce_add_ps(s0);
  // The remaining elements, fewer than 16, are widened and added one at a time, so neither array
  // is read past n.
  for (; i < n; ++i) sum += q[i] * bf16ToFloat(key[i]);
  return sum;
}

// Adds a times one position's values to y. Values of two neighbouring positions are interleaved
// element by element, so the position is rounded down to its pair: position 5 uses the pair
// starting at 4 and takes the second word of each couple.
void valueAxpy(float a, const std::uint16_t* values, int position, float* y, int n) {
  const std::uint16_t* pair = values + valueIndex(position & ~1, 0, n);
  const bool second = position % 2 != 0;
  const __m512 va = _mm512_set1_ps(a);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    // 32 words are 16 elements of both positions; the half that belongs to the other position is
    // dropped.
    const __m512i words = _mm512_loadu_si512(pair + 2 * i);
    const __m512 value = second ? avx512::secondOfPairs(words) : avx512::firstOfPairs(words);
    _mm512_storeu_ps(y + i, _mm512_fmadd_ps(va, value, _mm512_loadu_ps(y + i)));
  }
  for (; i < n; ++i) y[i] += a * bf16ToFloat(pair[2 * i + (second ? 1 : 0)]);
}

// Lets the shared position-by-position attention routines use these two loops when the head size
// does not suit the tiled path.
constexpr detail::CachedRowOps kRowOps{keyDot, valueAxpy};

// Sixteen positions' scores at a time, the query's products with them summed across lanes together;
// then the weighted values of two positions at a time with the output held in registers.
void attend(const float* q, const std::uint16_t* keys, const std::uint16_t* values, int n, int headDim,
            float scale, float* out, float* scores) {
  if (!avx512::tiledAttentionTakes(headDim))
    return detail::attendByPositions(kRowOps, q, keys, values, n, headDim, scale, out, scores);
  // The head is covered in whole chunks of 16 with no remainder, and the sixteen-register arrays
  // further down hold one register per chunk, so headDim must be a multiple of 16 and at most 256.
  const int chunks = headDim / 16;
  __m512 best = _mm512_set1_ps(-std::numeric_limits<float>::infinity());
  for (int j = 0; j < n; j += 16) {
    const int count = std::min(16, n - j);
    __m512 acc[16];
    // All sixteen are cleared even in a short last block, because sumAcross16 reads every one of
    // them.
    for (int t = 0; t < 16; ++t) acc[t] = _mm512_setzero_ps();
    for (int c = 0; c < chunks; ++c) {
      const __m512 query = _mm512_loadu_ps(q + 16 * c);
      const std::uint16_t* key = keys + keyIndex(j, 16 * c, headDim);
      for (int t = 0; t < count; ++t)
        acc[t] = _mm512_fmadd_ps(query, avx512::bf16x16(key + std::size_t(t) * std::size_t(headDim)), acc[t]);
    }
    const __mmask16 mask = count == 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1u);
    const __m512 block = _mm512_mul_ps(sumAcross16(acc), _mm512_set1_ps(scale));
    _mm512_mask_storeu_ps(scores + j, mask, block);
    // Lanes past count keep the old maximum. Their sums are 0, which would otherwise win if all
    // real scores were negative.
    best = _mm512_mask_max_ps(best, mask, best, block);
  }
  const __m512 largest = _mm512_set1_ps(_mm512_reduce_max_ps(best));
  __m512 totals = _mm512_setzero_ps();
  for (int j = 0; j < n; j += 16) {
    const __mmask16 mask = n - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - j)) - 1u);
    // Subtracting the largest score keeps every exponent at or below 0 and gives the best position
    // weight 1: scores 2 and 0 become 1 and e^-2. Lanes past n are zeroed after the exponential so
    // that they do not enter the total.
    const __m512 weights = _mm512_maskz_mov_ps(
        mask, avx512::expNonPositive(_mm512_sub_ps(_mm512_maskz_loadu_ps(mask, scores + j), largest)));
    // The scores buffer changes meaning here, from scaled products to weights not yet divided by
    // their total.
    _mm512_mask_storeu_ps(scores + j, mask, weights);
    totals = _mm512_add_ps(totals, weights);
  }
  const float total = _mm512_reduce_add_ps(totals);
  __m512 acc[16], other[16];
  // acc collects the first position of each pair and other the second, so the two multiply-adds do
  // not wait for each other; they are joined only when the output is written.
  for (int c = 0; c < chunks; ++c) acc[c] = other[c] = _mm512_setzero_ps();
  int j = 0;
  for (; j + 2 <= n; j += 2) {
    const __m512 p0 = _mm512_set1_ps(scores[j]), p1 = _mm512_set1_ps(scores[j + 1]);
    const std::uint16_t* pair = values + valueIndex(j, 0, headDim);
    for (int c = 0; c < chunks; ++c) {
      const __m512i words = _mm512_loadu_si512(pair + 32 * c);
      acc[c] = _mm512_fmadd_ps(p0, avx512::firstOfPairs(words), acc[c]);
      other[c] = _mm512_fmadd_ps(p1, avx512::secondOfPairs(words), other[c]);
    }
  }
  // An odd n leaves one position, the first of its pair. The load still spans both halves, so the
  // values buffer must have room for the complete pair.
  if (j < n) {
    const __m512 p0 = _mm512_set1_ps(scores[j]);
    const std::uint16_t* pair = values + valueIndex(j, 0, headDim);
    for (int c = 0; c < chunks; ++c)
      acc[c] = _mm512_fmadd_ps(p0, avx512::firstOfPairs(_mm512_loadu_si512(pair + 32 * c)), acc[c]);
  }
  // Normalising the finished sums once replaces dividing each weight, so the weights left in
  // scores do not add up to 1.
  const __m512 inverse = _mm512_set1_ps(1.0f / total);
  for (int c = 0; c < chunks; ++c)
    _mm512_storeu_ps(out + 16 * c, _mm512_mul_ps(_mm512_add_ps(acc[c], other[c]), inverse));
}

// Runs the same tiled routine as attendQueriesRange, with the range fixed to all positions and no
// stats. For firstCount = 10 and 4 queries the range is 0 to 14.
void attendQueries(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                   const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                   float* scratch) {
  // The fallback calls attend for its queries, and attend makes the same test on headDim, so it
  // too ends up in the position-by-position routine.
  if (!avx512::tiledAttentionTakes(headDim)) {
    return detail::attendEachQuery(attend, q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                                   out, ldo, scratch);
  }
  avx512::attendTiled<avx512::FloatProducts>(q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                                             out, ldo, scratch, 0, firstCount + queries, nullptr);
}

// Limits the work to positions begin to end and passes the caller's stats through. Both routes
// receive the same range, so the head size alone decides between them.
void attendQueriesRange(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                        const std::uint16_t* values, int firstCount, int headDim, float scale, int begin,
                        int end, float* out, int ldo, float* stats, float* scratch) {
  if (!avx512::tiledAttentionTakes(headDim)) {
    return detail::attendRangeByPositions(kRowOps, q, ldq, queries, heads, keys, values, firstCount, headDim,
                                          scale, begin, end, out, ldo, stats, scratch);
  }
  avx512::attendTiled<avx512::FloatProducts>(q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                                             out, ldo, scratch, begin, end, stats);
}

// The logistic function from e^-|g|, which cannot overflow: 1 / (1 + e) for g >= 0, e / (1 + e)
// below, the reciprocal of 1 + e (in [1, 2]) from its 14-bit estimate and one Newton step (within
// about an ulp; a division took 1 % more of a prompt's time). Lanes past n are neither read nor
// written.
void swiglu(float* gate, const float* up, int n) {
  const __m512 one = _mm512_set1_ps(1.0f);
  for (int i = 0; i < n; i += 16) {
    const __mmask16 mask = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1u);
    const __m512 g = _mm512_maskz_loadu_ps(mask, gate + i);
    const __m512 e = avx512::expNonPositive(_mm512_sub_ps(_mm512_setzero_ps(), _mm512_abs_ps(g)));
    // The logistic is e / (1 + e) in these lanes. For g = -2, e is about 0.1353 and the quotient
    // about 0.1192.
    const __mmask16 negative = _mm512_cmp_ps_mask(g, _mm512_setzero_ps(), _CMP_LT_OQ);
    const __m512 sum = _mm512_add_ps(one, e);
    const __m512 estimate = _mm512_rcp14_ps(sum);
    // The Newton step is r * (2 - s * r). For s = 2 an estimate of 0.5001 becomes 0.5001 * 0.9998
    // = 0.49999998.
    const __m512 reciprocal = _mm512_mul_ps(estimate, _mm512_fnmadd_ps(sum, estimate, _mm512_set1_ps(2.0f)));
    const __m512 logistic = _mm512_mul_ps(_mm512_mask_mov_ps(one, negative, e), reciprocal);
    // The result g * logistic(g) * up replaces gate, so the original gate values are gone
    // afterwards.
    _mm512_mask_storeu_ps(gate + i, mask,
                          _mm512_mul_ps(_mm512_mul_ps(g, logistic), _mm512_maskz_loadu_ps(mask, up + i)));
  }
}

// Writes each input as fineStep * (254 * coarse + fine), with both levels in -127..127, and stores
// each group's fine step and input sum. It returns false when a group cannot be represented;
// earlier groups have been written by then, so the outputs count only after true.
bool levels(const float* x, int n, int groupSize, std::int8_t* coarse, std::int8_t* fine, float* steps,
            float* sums) {
  const __m512i evenIndex = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  const __m512i oddIndex = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
  const __m512 infinity = _mm512_set1_ps(std::numeric_limits<float>::infinity());
  const __m512 low = _mm512_set1_ps(-127.0f), high = _mm512_set1_ps(127.0f);
  for (int g0 = 0; g0 < n; g0 += groupSize) {
    __m512 largestLanes = _mm512_setzero_ps(), sumLanes = _mm512_setzero_ps();
    __mmask16 unbounded = 0;
    for (int i = g0; i < g0 + groupSize; i += 16) {
      const __m512 value = _mm512_loadu_ps(x + i);
      sumLanes = _mm512_add_ps(sumLanes, value);
      __m512 magnitude = _mm512_abs_ps(value);
      // The comparison is "not less than infinity, or unordered", so it catches NaN as well as
      // both infinities. The maximum alone would not do, since a later ordinary value can replace
      // a NaN in it.
      unbounded |= _mm512_cmp_ps_mask(magnitude, infinity, _CMP_NLT_UQ);
      largestLanes = _mm512_max_ps(largestLanes, magnitude);
    }
    if (unbounded) return false;
    sums[g0 / groupSize] = _mm512_reduce_add_ps(sumLanes);
    const float largest = _mm512_reduce_max_ps(largestLanes);
    // A group of zeros is accepted, but a tiny nonzero maximum is refused: for a small enough one,
    // 1 / fineStep would overflow.
    if (largest != 0.0f && largest < kSmallestLeveledInput) return false;
    // The largest magnitude lands on coarse level 127. If it is 32258, the fine step is 1 and the
    // coarse step 254; the input 1000 then gets coarse 4 and fine -16, as 4 * 254 - 16 = 1000.
    const float fineStep = largest / (127.0f * 254.0f);
    const float coarseStep = 254.0f * fineStep;
    steps[g0 / groupSize] = fineStep;
    const __m512 coarseStepV = _mm512_set1_ps(coarseStep);
    // Zero inverses give an all-zero group zero levels; dividing by its step would produce
    // infinity and then NaN.
    const __m512 inverseCoarse = _mm512_set1_ps(largest == 0.0f ? 0.0f : 1.0f / coarseStep);
    const __m512 inverseFine = _mm512_set1_ps(largest == 0.0f ? 0.0f : 1.0f / fineStep);
    for (int i = g0; i < g0 + groupSize; i += 32) {
      const __m512 a = _mm512_loadu_ps(x + i), b = _mm512_loadu_ps(x + i + 16);
      // Levels are stored in runs of 128 inputs, 64 even-indexed then 64 odd-indexed. For i = 160,
      // run is 128 and t is 32, so the evens go to slot 144 and the odds to 208. The buffers must
      // hold whole runs even when n ends inside one.
      const int run = i / 128 * 128, t = i - run;
      for (int parity = 0; parity < 2; ++parity) {
        const __m512 values = _mm512_permutex2var_ps(a, parity ? oddIndex : evenIndex, b);
        const __m512 c = _mm512_min_ps(
            high, _mm512_max_ps(low, _mm512_roundscale_ps(_mm512_mul_ps(values, inverseCoarse),
                                                          _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
        // What the coarse level missed, in fine steps. Rounding to nearest leaves at most half a
        // coarse step, 127 fine ones, which is why it fits a signed byte.
        const __m512 rest = _mm512_mul_ps(_mm512_sub_ps(values, _mm512_mul_ps(c, coarseStepV)), inverseFine);
        const __m512 f = _mm512_min_ps(
            high,
            _mm512_max_ps(low, _mm512_roundscale_ps(rest, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
        const int slot = run + parity * 64 + t / 2;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coarse + slot),
                         _mm512_cvtsepi32_epi8(_mm512_cvtps_epi32(c)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(fine + slot),
                         _mm512_cvtsepi32_epi8(_mm512_cvtps_epi32(f)));
      }
    }
  }
  return true;
}

// Entries are matched by position, so they must follow the order of KernelSet's members; two slots
// stay null.
const KernelSet kAvx512{
    Isa::avx512, matvec,  matmul,  decodeRow,         dot, axpy, attend, levels, attendQueries,
    swiglu,      nullptr, nullptr, attendQueriesRange};

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

// Stands after the region's end because it only returns an address and does not test the processor
// itself; the caller must do that before using the table.
const KernelSet* detail::avx512Kernels() { return &kAvx512; }

}  // namespace brisel::runtime
