// Kernels for processors with AVX2, FMA and F16C; only this file's region has those instructions
// (IsaRegion.h), and it is only entered after cpuid said so.
#include "model/runtime/IsaRegion.h"
#include "model/runtime/Kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

BRISEL_ISA_BEGIN("avx2,fma,f16c")

#include "model/runtime/BlockedMatmul.h"

namespace brisel::runtime {

namespace {

using detail::scalarAt;

inline float hsum(__m256 v) {
  __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
  s = _mm_add_ps(s, _mm_movehl_ps(s, s));
  s = _mm_add_ss(s, _mm_movehdup_ps(s));
  return _mm_cvtss_f32(s);
}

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
  const std::size_t rowBytes = w.packedRowBytes();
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
        const unsigned char* p = w.packed + std::size_t(r + i) * rowBytes + std::size_t(k) * Bits / 8;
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
      std::size_t index = std::size_t(r + i) * std::size_t(groups) + std::size_t(g);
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
  const unsigned char* rowBytes = w.packed + std::size_t(row) * w.packedRowBytes();
  std::size_t groupBase = std::size_t(row) * std::size_t(w.groupsPerRow());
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

void attendQueries(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                   const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                   float* scratch) {
  detail::attendEachQuery(attend, q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo,
                          scratch);
}

void attendQueriesRange(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                        const std::uint16_t* values, int firstCount, int headDim, float scale, int begin,
                        int end, float* out, int ldo, float* stats, float* scratch) {
  detail::attendRangeByPositions(kRowOps, q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                                 begin, end, out, ldo, stats, scratch);
}

const KernelSet kAvx2{Isa::avx2,
                      matvec,
                      matmul,
                      decodeRow,
                      dot,
                      axpy,
                      attend,
                      nullptr,
                      attendQueries,
                      detail::genericSwiglu,
                      nullptr,
                      nullptr,
                      attendQueriesRange};

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

const KernelSet* detail::avx2Kernels() { return &kAvx2; }

}  // namespace brisel::runtime
