// Kernels for processors with AVX2, FMA and F16C: the 4-bit products multiply the codes with two
// 8-bit levels of the inputs in integer instructions, byte products (vpmaddubsw) for one token and
// word products (vpmaddwd) of the levels as one 16-bit word, a token per lane, for many. Only this
// file's region has those instructions (IsaRegion.h), and it is only entered after cpuid said so.
#include "model/runtime/IsaRegion.h"
#include "model/runtime/Kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

BRISEL_ISA_BEGIN("avx2,fma,f16c")

#include "model/runtime/Avx2Leveled.h"
#include "model/runtime/BlockedMatmul.h"

namespace brisel::runtime {

namespace {

using detail::scalarAt;

using avx2::hsum;

inline __m256 roundToInteger(__m256 v) {
  return _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

// The integer products of the AVX2 set.
//
// One token (avx2::quant4LevelsRow): vpmaddubsw multiplies the unsigned bytes of its first operand
// by the signed bytes of its second and adds each adjacent pair with signed saturation to 16 bits.
// The unsigned operand is a 4-bit code, 0 to 15, and the signed one a level, -127 to 127 (levels
// makes no -128, and the bound below holds for it too), so each 16-bit sum is at most 2 * 15 * 128 =
// 3840 in magnitude; a group adds the even and the odd products of at most two halves, at most
// 4 * 3840 = 15360 < 32767, so neither the saturating products nor the wrapping 16-bit adds can
// leave 16 bits and every sum is exact. vpmaddwd then widens each level's sums to 32 bits (the
// coarse ones times 254: at most 2 * 15360 * 254 < 2^23, exact as a float too).
//
// Many tokens (avx2::leveledTile): vpmaddwd multiplies a pair of codes with a pair of a token's
// words in 32-bit lanes, added to the lane's sum.
struct PairProducts {
  template <int H>
  static __m256 group(const __m256i low[H], const __m256i high[H], const __m256i coarseEven[H],
                      const __m256i coarseOdd[H], const __m256i fineEven[H], const __m256i fineOdd[H]) {
    __m256i coarse = _mm256_add_epi16(_mm256_maddubs_epi16(low[0], coarseEven[0]),
                                      _mm256_maddubs_epi16(high[0], coarseOdd[0]));
    __m256i fine = _mm256_add_epi16(_mm256_maddubs_epi16(low[0], fineEven[0]),
                                    _mm256_maddubs_epi16(high[0], fineOdd[0]));
    for (int h = 1; h < H; ++h) {
      coarse = _mm256_add_epi16(coarse, _mm256_add_epi16(_mm256_maddubs_epi16(low[h], coarseEven[h]),
                                                         _mm256_maddubs_epi16(high[h], coarseOdd[h])));
      fine = _mm256_add_epi16(fine, _mm256_add_epi16(_mm256_maddubs_epi16(low[h], fineEven[h]),
                                                     _mm256_maddubs_epi16(high[h], fineOdd[h])));
    }
    return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_madd_epi16(coarse, _mm256_set1_epi16(254)),
                                               _mm256_madd_epi16(fine, _mm256_set1_epi16(1))));
  }
  // Written out so that the compiler keeps each accumulator of a tile in its register rather than
  // copying it before every product.
  static __m256i pairs(__m256i acc, __m256i pair, __m256i words) {
    __m256i product;
    asm("vpmaddwd %3, %2, %1\n\tvpaddd %1, %0, %0" : "+x"(acc), "=&x"(product) : "x"(pair), "x"(words));
    return acc;
  }
};

inline __m256 bytesToFloats(__m128i eightBytes) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eightBytes));
}

// 64 4-bit codes (32 bytes; byte t holds codes 2t and 2t+1) as eight vectors in input order.
inline void codes4(const unsigned char* p, __m256 out[8]) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i mask = _mm256_set1_epi8(0x0F);
  __m256i lo = _mm256_and_si256(bytes, mask);
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), mask);
  __m256i n0 = _mm256_unpacklo_epi8(lo, hi);  // inputs 0..15 | 32..47
  __m256i n1 = _mm256_unpackhi_epi8(lo, hi);  // inputs 16..31 | 48..63
  __m128i a = _mm256_castsi256_si128(n0), b = _mm256_castsi256_si128(n1);
  __m128i c = _mm256_extracti128_si256(n0, 1), d = _mm256_extracti128_si256(n1, 1);
  out[0] = bytesToFloats(a);
  out[1] = bytesToFloats(_mm_srli_si128(a, 8));
  out[2] = bytesToFloats(b);
  out[3] = bytesToFloats(_mm_srli_si128(b, 8));
  out[4] = bytesToFloats(c);
  out[5] = bytesToFloats(_mm_srli_si128(c, 8));
  out[6] = bytesToFloats(d);
  out[7] = bytesToFloats(_mm_srli_si128(d, 8));
}

inline void codes8(const unsigned char* p, __m256 out[8]) {
  for (int i = 0; i < 8; ++i)
    out[i] = bytesToFloats(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * i)));
}

template <DType T>
inline __m256 load8(const unsigned char* p) {
  if constexpr (T == DType::f32) {
    return _mm256_loadu_ps(reinterpret_cast<const float*>(p));
  } else if constexpr (T == DType::f16) {
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  } else {
    __m256i wide = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm256_castsi256_ps(_mm256_slli_epi32(wide, 16));
  }
}

template <int Bits, int R>
inline void quantRows(const WeightMatrix& w, const float* x, const float* sums, float* y, int r) {
  const int groups = w.groupsPerRow();
  const int chunks = w.groupSize / 64;
  __m256 acc[R];
  float biasAcc[R];
  for (int i = 0; i < R; ++i) {
    acc[i] = _mm256_setzero_ps();
    biasAcc[i] = 0.0f;
  }
  for (int g = 0; g < groups; ++g) {
    __m256 partial[R];
    for (int i = 0; i < R; ++i) partial[i] = _mm256_setzero_ps();
    for (int c = 0; c < chunks; ++c) {
      int k = g * w.groupSize + c * 64;
#pragma GCC unroll 2
      for (int i = 0; i < R; ++i) {
        const unsigned char* p = w.rowCodes(r + i) + std::size_t(k) * Bits / 8;
        __m256 q[8];
        if constexpr (Bits == 4)
          codes4(p, q);
        else
          codes8(p, q);
        __m256 s0 = _mm256_mul_ps(q[0], _mm256_loadu_ps(x + k));
        __m256 s1 = _mm256_mul_ps(q[1], _mm256_loadu_ps(x + k + 8));
        s0 = _mm256_fmadd_ps(q[2], _mm256_loadu_ps(x + k + 16), s0);
        s1 = _mm256_fmadd_ps(q[3], _mm256_loadu_ps(x + k + 24), s1);
        s0 = _mm256_fmadd_ps(q[4], _mm256_loadu_ps(x + k + 32), s0);
        s1 = _mm256_fmadd_ps(q[5], _mm256_loadu_ps(x + k + 40), s1);
        s0 = _mm256_fmadd_ps(q[6], _mm256_loadu_ps(x + k + 48), s0);
        s1 = _mm256_fmadd_ps(q[7], _mm256_loadu_ps(x + k + 56), s1);
        partial[i] = _mm256_add_ps(partial[i], _mm256_add_ps(s0, s1));
      }
    }
    for (int i = 0; i < R; ++i) {
      std::size_t index = w.groupIndex(r + i, g);
      acc[i] = _mm256_fmadd_ps(partial[i], _mm256_set1_ps(scalarAt(w.scales, w.scaleType, index)), acc[i]);
      biasAcc[i] += scalarAt(w.biases, w.biasType, index) * sums[g];
    }
  }
  for (int i = 0; i < R; ++i) y[i] = hsum(acc[i]) + biasAcc[i];
}

template <DType T>
void denseMatvec(const WeightMatrix& w, const float* x, float* y, int r0, int r1) {
  const std::size_t rowBytes = std::size_t(w.cols) * dtypeSize(T);
  for (int r = r0; r < r1; ++r) {
    const unsigned char* row = w.dense + std::size_t(r) * rowBytes;
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    for (int k = 0; k < w.cols; k += 16) {
      a0 = _mm256_fmadd_ps(load8<T>(row + std::size_t(k) * dtypeSize(T)), _mm256_loadu_ps(x + k), a0);
      a1 = _mm256_fmadd_ps(load8<T>(row + std::size_t(k + 8) * dtypeSize(T)), _mm256_loadu_ps(x + k + 8), a1);
    }
    y[r - r0] = hsum(_mm256_add_ps(a0, a1));
  }
}

void matvec(const WeightMatrix& w, const VectorOperand& operand, float* y, int r0, int r1) {
  if (avx2::quant4LevelsTake(w, operand))
    return avx2::quant4LevelsMatvec<PairProducts>(w, operand, y, r0, r1);
  if (!fastKernelsHandle(w)) return detail::genericKernels().matvec(w, operand, y, r0, r1);
  const float* x = operand.x;
  const float* sums = operand.groupSums;
  if (!w.quantized()) {
    switch (w.denseType) {
      case DType::f16:
        return denseMatvec<DType::f16>(w, x, y, r0, r1);
      case DType::bf16:
        return denseMatvec<DType::bf16>(w, x, y, r0, r1);
      default:
        return denseMatvec<DType::f32>(w, x, y, r0, r1);
    }
  }
  int r = r0;
  if (w.bits == 4) {
    for (; r + 2 <= r1; r += 2) quantRows<4, 2>(w, x, sums, y + (r - r0), r);
    for (; r < r1; ++r) quantRows<4, 1>(w, x, sums, y + (r - r0), r);
  } else {
    for (; r + 2 <= r1; r += 2) quantRows<8, 2>(w, x, sums, y + (r - r0), r);
    for (; r < r1; ++r) quantRows<8, 1>(w, x, sums, y + (r - r0), r);
  }
}

void decodeRowFast(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!w.quantized()) {
    const std::size_t size = dtypeSize(w.denseType);
    const unsigned char* base = w.dense + (std::size_t(row) * std::size_t(w.cols)) * size;
    for (int k = k0; k < k1; k += 8) {
      __m256 v;
      switch (w.denseType) {
        case DType::f16:
          v = load8<DType::f16>(base + std::size_t(k) * size);
          break;
        case DType::bf16:
          v = load8<DType::bf16>(base + std::size_t(k) * size);
          break;
        default:
          v = load8<DType::f32>(base + std::size_t(k) * size);
          break;
      }
      _mm256_storeu_ps(out + (k - k0), v);
    }
    return;
  }
  const unsigned char* rowBytes = w.rowCodes(row);
  std::size_t groupBase = w.groupIndex(row, 0);
  for (int k = k0; k < k1; k += 64) {
    std::size_t group = groupBase + std::size_t(k / w.groupSize);
    __m256 scale = _mm256_set1_ps(scalarAt(w.scales, w.scaleType, group));
    __m256 bias = _mm256_set1_ps(scalarAt(w.biases, w.biasType, group));
    __m256 q[8];
    if (w.bits == 4)
      codes4(rowBytes + std::size_t(k) / 2, q);
    else
      codes8(rowBytes + std::size_t(k), q);
    for (int i = 0; i < 8; ++i) _mm256_storeu_ps(out + (k - k0) + 8 * i, _mm256_fmadd_ps(q[i], scale, bias));
  }
}

void decodeRow(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!fastKernelsHandle(w) || k0 % 64 != 0 || (k1 - k0) % 64 != 0)
    return detail::genericKernels().decodeRow(w, row, k0, k1, out);
  decodeRowFast(w, row, k0, k1, out);
}

struct Vector {
  using Register = __m256;
  static constexpr int kLanes = 8;
  static Register zero() { return _mm256_setzero_ps(); }
  static Register load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, Register v) { _mm256_storeu_ps(p, v); }
  static Register broadcast(const float* p) { return _mm256_broadcast_ss(p); }
  static Register fmadd(Register a, Register b, Register c) { return _mm256_fmadd_ps(a, b, c); }
};

// Product panels in input order.
struct Panel {
  static void decode(const WeightMatrix& w, int row, int k0, int k1, float* out) {
    decodeRowFast(w, row, k0, k1, out);
  }
  static bool paired(const WeightMatrix&) { return false; }
};

void matmul(const WeightMatrix& w, const float* x, int m0, int m1, float* y, int ldy, int r0, int r1,
            float* scratch) {
  if (!fastKernelsHandle(w)) return detail::genericKernels().matmul(w, x, m0, m1, y, ldy, r0, r1, scratch);
  detail::blockedMatmul<Vector, 6, Panel, detail::storeTransposed>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

float dot(const float* a, const float* b, int n) {
  __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
    s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
  }
  float sum = hsum(_mm256_add_ps(s0, s1));
  for (; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

void axpy(float a, const float* x, float* y, int n) {
  __m256 va = _mm256_set1_ps(a);
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(y + i, _mm256_fmadd_ps(va, _mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i)));
  for (; i < n; ++i) y[i] += a * x[i];
}

// Eight bf16 entries as floats.
inline __m256 bf16x8(const std::uint16_t* p) {
  const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(bits), 16));
}

float keyDot(const float* q, const std::uint16_t* key, int n) {
  __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    s0 = _mm256_fmadd_ps(_mm256_loadu_ps(q + i), bf16x8(key + i), s0);
    s1 = _mm256_fmadd_ps(_mm256_loadu_ps(q + i + 8), bf16x8(key + i + 8), s1);
  }
  float sum = hsum(_mm256_add_ps(s0, s1));
  for (; i < n; ++i) sum += q[i] * bf16ToFloat(key[i]);
  return sum;
}

// Eight entries of a pair of positions hold both positions' bf16 in each 32-bit word, the first in
// the low half: shifted up it is a float, and the second is one with the low half cleared.
void valueAxpy(float a, const std::uint16_t* values, int position, float* y, int n) {
  const std::uint16_t* pair = values + valueIndex(position & ~1, 0, n);
  const bool second = position % 2 != 0;
  const __m256 va = _mm256_set1_ps(a);
  const __m256i high = _mm256_set1_epi32(int(0xFFFF0000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair + 2 * i));
    const __m256 value =
        _mm256_castsi256_ps(second ? _mm256_and_si256(words, high) : _mm256_slli_epi32(words, 16));
    _mm256_storeu_ps(y + i, _mm256_fmadd_ps(va, value, _mm256_loadu_ps(y + i)));
  }
  for (; i < n; ++i) y[i] += a * bf16ToFloat(pair[2 * i + (second ? 1 : 0)]);
}

constexpr detail::CachedRowOps kRowOps{keyDot, valueAxpy};

void attend(const float* q, const std::uint16_t* keys, const std::uint16_t* values, int n, int headDim,
            float scale, float* out, float* scores) {
  detail::attendByPositions(kRowOps, q, keys, values, n, headDim, scale, out, scores);
}

// e^x for eight lanes, x <= 0 (scores less their largest): x = n ln 2 + r with |r| <= ln 2 / 2,
// e^r by its Taylor polynomial to the seventh power (relative error below 2e-7 on that range), and
// 2^n put into the exponent; lanes below -87 (where 2^n would leave the normal floats) come out as
// 0, and a NaN lane (the difference of two infinite scores of a query that sees nothing yet) as
// nearly 0.
inline __m256 expNonPositive(__m256 x) {
  const __m256 lowest = _mm256_set1_ps(-87.0f);
  const __m256 underflow = _mm256_cmp_ps(x, lowest, _CMP_LT_OQ);
  x = _mm256_max_ps(_mm256_min_ps(x, _mm256_setzero_ps()), lowest);
  const __m256 n = roundToInteger(_mm256_mul_ps(x, _mm256_set1_ps(1.44269504088896341f)));
  // r = x - n ln 2, with ln 2 split in two so that the product is exact.
  __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
  r = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), r);
  __m256 p = _mm256_set1_ps(1.0f / 5040.0f);
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.0f / 720.0f));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.0f / 120.0f));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.0f / 24.0f));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.0f / 6.0f));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(0.5f));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.0f));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.0f));
  const __m256i exponent =
      _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
  return _mm256_andnot_ps(underflow, _mm256_mul_ps(p, _mm256_castsi256_ps(exponent)));
}

// Attention of several queries over the cache in tiles of positions. The queries are kept
// transposed (one row per lane of the head, one column per query row, times the scale), so that
// each position's scores against eight query rows are one vector and the query heads of one group
// and position read each key and value once between them; a tile's keys are made floats once, its
// softmax runs online (a running largest score and total per query, the earlier sums rescaled when
// the largest grows), and its values are made floats once too and added to rows of scratch four
// queries by three vectors of the head at a time.
constexpr int kQueryColumns = kAttendMaxQueries;
constexpr int kPositionTile = 24;
static_assert(kAttendRangeAlignment % kPositionTile == 0 && kPositionTile % 2 == 0);
// The transposed queries, the tile's scores, the running statistics and the rows of sums (a head
// and 16 floats apiece); the tile's keys as floats after them, then its values.
constexpr std::size_t kTiledScratchFloats = std::size_t(256 + kPositionTile + 3 + 272) * kQueryColumns;
static_assert(kTiledScratchFloats + std::size_t(2 * kPositionTile) * 256 <= kAttendScratchFloats);

inline bool tiledAttentionTakes(int headDim) { return headDim % 8 == 0 && headDim <= 256; }

// Where scoreTile puts lane d of a key among its floats: unpacking sixteen entries in the halves of
// a register gives lanes 0-3 and 8-11, then 4-7 and 12-15; a last run of eight stays in order. The
// transposed queries follow the same order, which a dot product does not see.
inline int widenedLane(int d, int headDim) {
  if (d >= headDim / 16 * 16) return d;
  const int within = d % 16;
  return d - within + (within < 4 || within >= 12 ? within : within < 8 ? within + 4 : within - 4);
}

// Scores of P positions (rows `keyRows` of floats) against VV vectors of query columns from `qt`,
// as tile[t * kQueryColumns + column].
template <int P, int VV>
inline void scorePass(const float* qt, const float* const* keyRows, int headDim, float* tile) {
  __m256 acc[P][VV];
  for (int t = 0; t < P; ++t) {
    for (int v = 0; v < VV; ++v) acc[t][v] = _mm256_setzero_ps();
  }
  for (int d = 0; d < headDim; ++d) {
    __m256 query[VV];
    for (int v = 0; v < VV; ++v) query[v] = _mm256_loadu_ps(qt + std::size_t(d) * kQueryColumns + 8 * v);
#pragma GCC unroll 12
    for (int t = 0; t < P; ++t) {
      const __m256 key = _mm256_broadcast_ss(keyRows[t] + d);
      for (int v = 0; v < VV; ++v) acc[t][v] = _mm256_fmadd_ps(key, query[v], acc[t][v]);
    }
  }
  for (int t = 0; t < P; ++t) {
    for (int v = 0; v < VV; ++v) _mm256_storeu_ps(tile + t * kQueryColumns + 8 * v, acc[t][v]);
  }
}

// The scores of positions [j0, j0 + count) for `vectors` vectors of query columns; a pass's positions
// past the count score the last one again.
inline void scoreTile(const float* qt, const std::uint16_t* keys, int j0, int count, int headDim, int vectors,
                      float* tile, float* work) {
  const __m256i zero = _mm256_setzero_si256();
  for (int t = 0; t < count; ++t) {
    const std::uint16_t* key = keys + keyIndex(j0 + t, 0, headDim);
    float* row = work + std::size_t(t) * std::size_t(headDim);
    int d = 0;
    for (; d + 16 <= headDim; d += 16) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + d));
      _mm256_storeu_ps(row + d, _mm256_castsi256_ps(_mm256_unpacklo_epi16(zero, words)));
      _mm256_storeu_ps(row + d + 8, _mm256_castsi256_ps(_mm256_unpackhi_epi16(zero, words)));
    }
    if (d < headDim) _mm256_storeu_ps(row + d, bf16x8(key + d));
  }
  auto rows = [&](int pass, int p, const float** keyRows) {
    for (int t = 0; t < p; ++t)
      keyRows[t] = work + std::size_t(std::min(pass + t, count - 1)) * std::size_t(headDim);
  };
  int v = 0;
  for (; v + 2 <= vectors; v += 2) {
    for (int pass = 0; pass < count; pass += 6) {
      const float* keyRows[6];
      rows(pass, 6, keyRows);
      scorePass<6, 2>(qt + 8 * v, keyRows, headDim, tile + std::size_t(pass) * kQueryColumns + 8 * v);
    }
  }
  if (v < vectors) {
    for (int pass = 0; pass < count; pass += 12) {
      const float* keyRows[12];
      rows(pass, 12, keyRows);
      scorePass<12, 1>(qt + 8 * v, keyRows, headDim, tile + std::size_t(pass) * kQueryColumns + 8 * v);
    }
  }
}

// The values of positions [j0, j0 + count) (j0 even) as floats, position after position; a last
// odd position's pair partner is made a float too, but never read.
inline void widenValues(const std::uint16_t* values, int j0, int count, int headDim, float* out) {
  const __m256i high = _mm256_set1_epi32(int(0xFFFF0000u));
  for (int t = 0; t < count; t += 2) {
    const std::uint16_t* pair = values + valueIndex(j0 + t, 0, headDim);
    float* even = out + std::size_t(t) * std::size_t(headDim);
    float* odd = even + headDim;
    for (int d = 0; d < headDim; d += 8) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair + 2 * d));
      _mm256_storeu_ps(even + d, _mm256_castsi256_ps(_mm256_slli_epi32(words, 16)));
      _mm256_storeu_ps(odd + d, _mm256_castsi256_ps(_mm256_and_si256(words, high)));
    }
  }
}

// rows[r] = rows[r] * alpha[r] + sum_t weights[t][r] * value_t for four output rows and C vectors of
// the head from lane `lane`, over `count` positions of `valueRows` (floats, headDim apiece);
// `weights` is the tile from the first of the four query columns. Each sum has a chain of its own.
template <int C>
inline void addValues(float* const rows[4], const float* alpha, const float* weights, const float* valueRows,
                      int count, int headDim, int lane) {
  __m256 acc[4][C];
  for (int r = 0; r < 4; ++r) {
    const __m256 factor = _mm256_broadcast_ss(alpha + r);
    for (int c = 0; c < C; ++c) acc[r][c] = _mm256_mul_ps(_mm256_loadu_ps(rows[r] + lane + 8 * c), factor);
  }
  const float* value = valueRows + lane;
  for (int t = 0; t < count; ++t) {
    __m256 v[C];
    for (int c = 0; c < C; ++c) v[c] = _mm256_loadu_ps(value + 8 * c);
    for (int r = 0; r < 4; ++r) {
      const __m256 p = _mm256_broadcast_ss(weights + r);
      for (int c = 0; c < C; ++c) acc[r][c] = _mm256_fmadd_ps(p, v[c], acc[r][c]);
    }
    weights += kQueryColumns;
    value += headDim;
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < C; ++c) _mm256_storeu_ps(rows[r] + lane + 8 * c, acc[r][c]);
  }
}

// Over the positions [begin, end) (begin even) that the queries see; with `stats`, the sums are left
// unnormalised and each query's largest score and total weight go to stats (see
// KernelSet::attendQueriesRange).
void attendTiled(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                 const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                 float* scratch, int begin, int end, float* stats) {
  const std::size_t stride = std::size_t(headDim);
  float* qt = scratch;
  float* tile = qt + std::size_t(256) * kQueryColumns;
  float* largest = tile + std::size_t(kPositionTile) * kQueryColumns;
  float* total = largest + kQueryColumns;
  float* alpha = total + kQueryColumns;
  float* sums = alpha + kQueryColumns;
  const std::size_t sumStride = stride + 16;
  float* work = scratch + kTiledScratchFloats;
  float* valueRows = work + std::size_t(kPositionTile) * 256;
  const int vectors = (queries + 7) / 8;
  auto rowOffset = [&](int i, int ld) {
    return std::size_t(i / heads) * std::size_t(ld) + std::size_t(i % heads) * stride;
  };
  for (int i = 0; i < kQueryColumns; ++i) {
    const float* row = i < queries ? q + rowOffset(i, ldq) : nullptr;
    for (int d = 0; d < headDim; ++d)
      qt[std::size_t(widenedLane(d, headDim)) * kQueryColumns + std::size_t(i)] = row ? row[d] * scale : 0.0f;
    largest[i] = -std::numeric_limits<float>::infinity();
    total[i] = 0.0f;
  }
  std::fill(sums, sums + std::size_t(8 * vectors) * sumStride, 0.0f);

  const int positions = std::min(end, firstCount + (queries - 1) / heads);
  const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  alignas(32) std::int32_t rowPosition[kQueryColumns];
  for (int i = 0; i < kQueryColumns; ++i) rowPosition[i] = i / heads;
  // The keys and values two tiles ahead are fetched into the second-level cache while this tile is
  // worked: a long cache comes from memory, in rows too short for the processor to follow.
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
    scoreTile(qt, keys, j0, count, headDim, vectors, tile, work);
    widenValues(values, j0, count, headDim, valueRows);
    // Online softmax per query lane; position j0 + t is seen by the queries i > j0 + t - firstCount.
    for (int v = 0; v < vectors; ++v) {
      const __m256 active = _mm256_castsi256_ps(_mm256_cmpgt_epi32(
          _mm256_set1_epi32(queries), _mm256_add_epi32(laneIndex, _mm256_set1_epi32(8 * v))));
      const __m256i query = _mm256_load_si256(reinterpret_cast<const __m256i*>(rowPosition + 8 * v));
      auto sees = [&](int t) {
        return _mm256_and_ps(
            active, _mm256_castsi256_ps(_mm256_cmpgt_epi32(query, _mm256_set1_epi32(j0 + t - firstCount))));
      };
      const __m256 previous = _mm256_loadu_ps(largest + 8 * v);
      __m256 best = previous;
      for (int t = 0; t < count; ++t) {
        const __m256 score = _mm256_loadu_ps(tile + t * kQueryColumns + 8 * v);
        best = _mm256_blendv_ps(best, _mm256_max_ps(best, score), sees(t));
      }
      __m256 sum = _mm256_setzero_ps();
      for (int t = 0; t < count; ++t) {
        float* scores = tile + t * kQueryColumns + 8 * v;
        const __m256 weight =
            _mm256_and_ps(sees(t), expNonPositive(_mm256_sub_ps(_mm256_loadu_ps(scores), best)));
        _mm256_storeu_ps(scores, weight);
        sum = _mm256_add_ps(sum, weight);
      }
      const __m256 factor = _mm256_and_ps(active, expNonPositive(_mm256_sub_ps(previous, best)));
      _mm256_storeu_ps(alpha + 8 * v, factor);
      _mm256_storeu_ps(total + 8 * v, _mm256_fmadd_ps(_mm256_loadu_ps(total + 8 * v), factor, sum));
      _mm256_storeu_ps(largest + 8 * v, best);
    }
    // Queries before the first that sees position j0 gain nothing from this tile.
    const int first = std::max(0, j0 - firstCount + 1) * heads / 4 * 4;
    for (int i = first; i < queries; i += 4) {
      // Rows past the last query stay zero: their weights and rescaling factors are.
      float* rows[4];
      for (int r = 0; r < 4; ++r) rows[r] = sums + std::size_t(i + r) * sumStride;
      // Three vectors of the head a pass (twelve sums), two where four or two are left.
      for (int lane = 0; lane < headDim;) {
        const int left = (headDim - lane) / 8;
        if (left == 1) {
          addValues<1>(rows, alpha + i, tile + i, valueRows, count, headDim, lane);
          lane += 8;
        } else if (left == 2 || left == 4) {
          addValues<2>(rows, alpha + i, tile + i, valueRows, count, headDim, lane);
          lane += 16;
        } else {
          addValues<3>(rows, alpha + i, tile + i, valueRows, count, headDim, lane);
          lane += 24;
        }
      }
    }
  }
  for (int i = 0; i < queries; ++i) {
    if (stats) {
      stats[2 * i] = largest[i];
      stats[2 * i + 1] = total[i];
    }
    const __m256 inverse = _mm256_set1_ps(stats ? 1.0f : 1.0f / total[i]);
    const float* sum = sums + std::size_t(i) * sumStride;
    float* row = out + rowOffset(i, ldo);
    for (int lane = 0; lane < headDim; lane += 8)
      _mm256_storeu_ps(row + lane, _mm256_mul_ps(_mm256_loadu_ps(sum + lane), inverse));
  }
}

void attendQueries(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                   const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                   float* scratch) {
  if (!tiledAttentionTakes(headDim)) {
    return detail::attendEachQuery(attend, q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                                   out, ldo, scratch);
  }
  attendTiled(q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo, scratch, 0,
              firstCount + queries, nullptr);
}

void attendQueriesRange(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                        const std::uint16_t* values, int firstCount, int headDim, float scale, int begin,
                        int end, float* out, int ldo, float* stats, float* scratch) {
  if (!tiledAttentionTakes(headDim)) {
    return detail::attendRangeByPositions(kRowOps, q, ldq, queries, heads, keys, values, firstCount, headDim,
                                          scale, begin, end, out, ldo, stats, scratch);
  }
  attendTiled(q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo, scratch, begin, end,
              stats);
}

// The largest lane of v.
inline float hmax(__m256 v) {
  __m128 s = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
  s = _mm_max_ps(s, _mm_movehl_ps(s, s));
  s = _mm_max_ss(s, _mm_movehdup_ps(s));
  return _mm_cvtss_f32(s);
}

// Four vectors of 32-bit integers in [-127, 127], inputs t to t + 31 of a run of 128, stored as
// bytes where VectorOperand keeps them: the even inputs at run + t / 2, the odd ones 64 further.
inline void storeEvenOdd(const __m256i v[4], std::int8_t* run, int t) {
  // Packing keeps the order within each 128-bit half: dwords of inputs 0-3, 8-11, 16-19, 24-27,
  // then 4-7, 12-15, 20-23, 28-31.
  const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
  const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  // Each half's eight evens, then its eight odds; then the halves' evens together and odds together.
  const __m256i split =
      _mm256_shuffle_epi8(ordered, _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                                    2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15));
  const __m256i grouped = _mm256_permute4x64_epi64(split, 0xD8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(run + t / 2), _mm256_castsi256_si128(grouped));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(run + 64 + t / 2), _mm256_extracti128_si256(grouped, 1));
}

bool levels(const float* x, int n, int groupSize, std::int8_t* coarse, std::int8_t* fine, float* steps,
            float* sums) {
  const __m256 signBit = _mm256_set1_ps(-0.0f);
  const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m256 low = _mm256_set1_ps(-127.0f), high = _mm256_set1_ps(127.0f);
  for (int g0 = 0; g0 < n; g0 += groupSize) {
    __m256 largestLanes = _mm256_setzero_ps(), sumLanes = _mm256_setzero_ps(),
           unbounded = _mm256_setzero_ps();
    for (int i = g0; i < g0 + groupSize; i += 8) {
      const __m256 value = _mm256_loadu_ps(x + i);
      sumLanes = _mm256_add_ps(sumLanes, value);
      const __m256 magnitude = _mm256_andnot_ps(signBit, value);
      // Not below infinity: infinite or NaN (which max would drop).
      unbounded = _mm256_or_ps(unbounded, _mm256_cmp_ps(magnitude, infinity, _CMP_NLT_UQ));
      largestLanes = _mm256_max_ps(largestLanes, magnitude);
    }
    if (_mm256_movemask_ps(unbounded)) return false;
    sums[g0 / groupSize] = hsum(sumLanes);
    const float largest = hmax(largestLanes);
    if (largest != 0.0f && largest < kSmallestLeveledInput) return false;
    const float fineStep = largest / (127.0f * 254.0f);
    const float coarseStep = 254.0f * fineStep;
    steps[g0 / groupSize] = fineStep;
    const __m256 coarseStepV = _mm256_set1_ps(coarseStep);
    const __m256 inverseCoarse = _mm256_set1_ps(largest == 0.0f ? 0.0f : 1.0f / coarseStep);
    const __m256 inverseFine = _mm256_set1_ps(largest == 0.0f ? 0.0f : 1.0f / fineStep);
    for (int i = g0; i < g0 + groupSize; i += 32) {
      __m256i c[4], f[4];
      for (int q = 0; q < 4; ++q) {
        const __m256 value = _mm256_loadu_ps(x + i + 8 * q);
        const __m256 cv =
            _mm256_min_ps(high, _mm256_max_ps(low, roundToInteger(_mm256_mul_ps(value, inverseCoarse))));
        const __m256 rest = _mm256_mul_ps(_mm256_sub_ps(value, _mm256_mul_ps(cv, coarseStepV)), inverseFine);
        const __m256 fv = _mm256_min_ps(high, _mm256_max_ps(low, roundToInteger(rest)));
        c[q] = _mm256_cvtps_epi32(cv);
        f[q] = _mm256_cvtps_epi32(fv);
      }
      const int run = i / 128 * 128;
      storeEvenOdd(c, coarse + run, i - run);
      storeEvenOdd(f, fine + run, i - run);
    }
  }
  return true;
}

// The words of eight tokens (one vector) of one group: the step from the group's largest magnitude
// per token, as in the one-token levels, each input made into its coarse and fine levels there and
// those into one word, 254 * coarse + fine, and each pair of inputs packed into each token's 32-bit
// lane.
bool tokenLevels(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1, std::int16_t* words,
                 float* steps, float* sums) {
  const __m256 signBit = _mm256_set1_ps(-0.0f);
  const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
  const __m256 tiny = _mm256_set1_ps(kSmallestLeveledInput);
  const __m256 low = _mm256_set1_ps(-127.0f), high = _mm256_set1_ps(127.0f);
  const __m256 one = _mm256_set1_ps(1.0f);
  const int groups = cols / groupSize;
  for (int tile = t0; tile < t1; ++tile) {
    for (int g = g0; g < g1; ++g) {
      for (int lane = 0; lane < kTokenAlignment; lane += 8) {
        auto at = [&](int k) { return x + tiledActivationIndex(cols, k, tile * kTokenAlignment) + lane; };
        __m256 largest = _mm256_setzero_ps(), sum = _mm256_setzero_ps(), unbounded = _mm256_setzero_ps();
        for (int k = g * groupSize; k < (g + 1) * groupSize; ++k) {
          const __m256 value = _mm256_loadu_ps(at(k));
          sum = _mm256_add_ps(sum, value);
          const __m256 magnitude = _mm256_andnot_ps(signBit, value);
          unbounded = _mm256_or_ps(unbounded, _mm256_cmp_ps(magnitude, infinity, _CMP_NLT_UQ));
          largest = _mm256_max_ps(largest, magnitude);
        }
        const __m256 nonzero = _mm256_cmp_ps(largest, _mm256_setzero_ps(), _CMP_NEQ_OQ);
        const __m256 small = _mm256_and_ps(nonzero, _mm256_cmp_ps(largest, tiny, _CMP_LT_OQ));
        if (_mm256_movemask_ps(_mm256_or_ps(unbounded, small))) return false;
        const std::size_t slot = (std::size_t(tile) * std::size_t(groups) + std::size_t(g)) * kTokenAlignment;
        const __m256 fineStep = _mm256_mul_ps(largest, _mm256_set1_ps(1.0f / (127.0f * 254.0f)));
        const __m256 coarseStep = _mm256_mul_ps(fineStep, _mm256_set1_ps(254.0f));
        _mm256_storeu_ps(steps + slot + lane, fineStep);
        _mm256_storeu_ps(sums + slot + lane, sum);
        // A zero group's inverses are 0 (its division by zero masked away), so its words are 0.
        const __m256 inverseCoarse = _mm256_and_ps(nonzero, _mm256_div_ps(one, coarseStep));
        const __m256 inverseFine = _mm256_and_ps(nonzero, _mm256_div_ps(one, fineStep));
        auto word = [&](int k) {
          const __m256 value = _mm256_loadu_ps(at(k));
          const __m256 c =
              _mm256_min_ps(high, _mm256_max_ps(low, roundToInteger(_mm256_mul_ps(value, inverseCoarse))));
          const __m256 rest = _mm256_mul_ps(_mm256_fnmadd_ps(c, coarseStep, value), inverseFine);
          const __m256 f = _mm256_min_ps(high, _mm256_max_ps(low, roundToInteger(rest)));
          return _mm256_cvtps_epi32(_mm256_fmadd_ps(c, _mm256_set1_ps(254.0f), f));
        };
        for (int k = g * groupSize; k < (g + 1) * groupSize; k += 2) {
          const __m256i pair = _mm256_or_si256(_mm256_and_si256(word(k), _mm256_set1_epi32(0xFFFF)),
                                               _mm256_slli_epi32(word(k + 1), 16));
          const std::size_t at2 =
              ((std::size_t(tile) * std::size_t(cols / 2) + std::size_t(k / 2)) * kTokenAlignment + lane) * 2;
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + at2), pair);
        }
      }
    }
  }
  return true;
}

// The logistic function from e^-|g|, which cannot overflow: 1 / (1 + e) for g >= 0, e / (1 + e)
// below. The last n % 8 entries go through the same arithmetic in masked lanes, so that an entry's
// result does not depend on where a slice of the caller's begins; lanes past n are neither read nor
// written.
void swiglu(float* gate, const float* up, int n) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 sign = _mm256_set1_ps(-0.0f);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int i = 0; i < n; i += 8) {
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
    const __m256 g = _mm256_maskload_ps(gate + i, mask);
    const __m256 e = expNonPositive(_mm256_or_ps(g, sign));
    const __m256 negative = _mm256_cmp_ps(g, _mm256_setzero_ps(), _CMP_LT_OQ);
    const __m256 logistic = _mm256_div_ps(_mm256_blendv_ps(one, e, negative), _mm256_add_ps(one, e));
    _mm256_maskstore_ps(gate + i, mask,
                        _mm256_mul_ps(_mm256_mul_ps(g, logistic), _mm256_maskload_ps(up + i, mask)));
  }
}

// Register tiles of four rows by two vectors of eight tokens: eight 32-bit sums, the two vectors of
// words, a broadcast pair of codes and a product in flight fill twelve of the sixteen registers.
void leveledMatmul(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                   int r1, float* scratch) {
  avx2::leveledMatmul<4, 2, PairProducts>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

const KernelSet kAvx2{Isa::avx2,
                      matvec,
                      matmul,
                      decodeRow,
                      dot,
                      axpy,
                      attend,
                      levels,
                      attendQueries,
                      swiglu,
                      tokenLevels,
                      leveledMatmul,
                      attendQueriesRange};

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

const KernelSet* detail::avx2Kernels() { return &kAvx2; }

}  // namespace brisel::runtime
