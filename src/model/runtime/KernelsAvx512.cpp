// Kernels for processors with AVX-512 (F, BW, VL); this file alone is built with those flags and
// is only entered after cpuid said so.
#include "model/runtime/Kernels.h"

// GCC 12's AVX-512 headers build some intrinsics on a deliberately undefined register, which its
// optimiser then reports as uninitialised; the values are fully defined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace brisel::model {

namespace {

inline float scalarAt(const unsigned char* base, DType type, std::size_t index) {
  switch (type) {
    case DType::bf16: {
      std::uint16_t bits;
      std::memcpy(&bits, base + index * 2, 2);
      return bf16ToFloat(bits);
    }
    case DType::f16: {
      std::uint16_t bits;
      std::memcpy(&bits, base + index * 2, 2);
      return _cvtsh_ss(bits);
    }
    default: {
      float value;
      std::memcpy(&value, base + index * 4, 4);
      return value;
    }
  }
}

// 64 4-bit codes (32 bytes; byte t holds codes 2t and 2t+1) as four vectors in input order.
inline void codes4(const unsigned char* p, __m512 out[4]) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i mask = _mm256_set1_epi8(0x0F);
  __m256i lo = _mm256_and_si256(bytes, mask);
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), mask);
  __m256i n0 = _mm256_unpacklo_epi8(lo, hi);  // inputs 0..15 | 32..47
  __m256i n1 = _mm256_unpackhi_epi8(lo, hi);  // inputs 16..31 | 48..63
  out[0] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_castsi256_si128(n0)));
  out[1] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_castsi256_si128(n1)));
  out[2] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_extracti128_si256(n0, 1)));
  out[3] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm256_extracti128_si256(n1, 1)));
}

// 64 8-bit codes as four vectors.
inline void codes8(const unsigned char* p, __m512 out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i))));
  }
}

template <DType T>
inline __m512 load16(const unsigned char* p) {
  if constexpr (T == DType::f32) {
    return _mm512_loadu_ps(reinterpret_cast<const float*>(p));
  } else if constexpr (T == DType::f16) {
    return _mm512_cvtph_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  } else {
    __m512i wide = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    return _mm512_castsi512_ps(_mm512_slli_epi32(wide, 16));
  }
}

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

// Quantised matvec over R rows at once, sharing the loads of x. Per row, sum_g scale_g * (q_g . x_g)
// + sum_g bias_g * sum(x_g): the scales and biases of 16 groups are loaded as one vector, the bias
// term is one product with the group sums, and each group's scale is picked out of its vector.
// 4-bit codes are widened straight from memory, 16 bytes (32 inputs) at a time: the low nibbles
// meet the even inputs and the high nibbles the odd ones (VectorOperand::pairs).
template <int Bits, int R>
inline void quantRows(const WeightMatrix& w, const VectorOperand& v, float* y, int r) {
  const std::size_t rowBytes = w.packedRowBytes();
  const int groups = w.groupsPerRow();
  const __m512i lowNibble = _mm512_set1_epi32(0x0F);
  const unsigned char* rows[R];
  __m512 acc[R], biasAcc[R];
  for (int i = 0; i < R; ++i) {
    rows[i] = w.packed + std::size_t(r + i) * rowBytes;
    acc[i] = _mm512_setzero_ps();
    biasAcc[i] = _mm512_setzero_ps();
  }
  for (int g0 = 0; g0 < groups; g0 += 16) {
    const int count = std::min(16, groups - g0);
    const __mmask16 mask = count == 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1u);
    const __m512 sums = _mm512_maskz_loadu_ps(mask, v.groupSums + g0);
    __m512 scale[R];
    for (int i = 0; i < R; ++i) {
      std::size_t index = std::size_t(r + i) * std::size_t(groups) + std::size_t(g0);
      scale[i] = groupValues(w.scales, w.scaleType, index, mask);
      biasAcc[i] = _mm512_fmadd_ps(groupValues(w.biases, w.biasType, index, mask), sums, biasAcc[i]);
    }
    for (int g = 0; g < count; ++g) {
      const int k0 = (g0 + g) * w.groupSize;
      __m512 part[R];
      for (int i = 0; i < R; ++i) part[i] = _mm512_setzero_ps();
      if constexpr (Bits == 4) {
        for (int k = k0; k < k0 + w.groupSize; k += 32) {
          const __m512 even = _mm512_loadu_ps(v.pairs + k), odd = _mm512_loadu_ps(v.pairs + k + 16);
#pragma GCC unroll 4
          for (int i = 0; i < R; ++i) {
            __m512i bytes = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k / 2)));
            part[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_and_si512(bytes, lowNibble)), even, part[i]);
            part[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(bytes, 4)), odd, part[i]);
          }
        }
      } else {
        for (int k = k0; k < k0 + w.groupSize; k += 16) {
          const __m512 x = _mm512_loadu_ps(v.x + k);
#pragma GCC unroll 4
          for (int i = 0; i < R; ++i) {
            __m512i bytes = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k)));
            part[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(bytes), x, part[i]);
          }
        }
      }
      const __m512i lane = _mm512_set1_epi32(g);
      for (int i = 0; i < R; ++i) acc[i] = _mm512_fmadd_ps(part[i], _mm512_permutexvar_ps(lane, scale[i]), acc[i]);
    }
  }
  for (int i = 0; i < R; ++i) y[i] = _mm512_reduce_add_ps(_mm512_add_ps(acc[i], biasAcc[i]));
}

template <DType T>
void denseMatvec(const WeightMatrix& w, const float* x, float* y, int r0, int r1) {
  const std::size_t rowBytes = std::size_t(w.cols) * dtypeSize(T);
  for (int r = r0; r < r1; ++r) {
    const unsigned char* row = w.dense + std::size_t(r) * rowBytes;
    __m512 a0 = _mm512_setzero_ps(), a1 = _mm512_setzero_ps();
    for (int k = 0; k < w.cols; k += 32) {
      a0 = _mm512_fmadd_ps(load16<T>(row + std::size_t(k) * dtypeSize(T)), _mm512_loadu_ps(x + k), a0);
      a1 = _mm512_fmadd_ps(load16<T>(row + std::size_t(k + 16) * dtypeSize(T)), _mm512_loadu_ps(x + k + 16), a1);
    }
    y[r - r0] = _mm512_reduce_add_ps(_mm512_add_ps(a0, a1));
  }
}

void matvec(const WeightMatrix& w, const VectorOperand& operand, float* y, int r0, int r1) {
  if (!fastKernelsHandle(w) || (w.quantized() && w.bits == 4 && !operand.pairs)) {
    return detail::genericKernels().matvec(w, operand, y, r0, r1);
  }
  if (!w.quantized()) {
    switch (w.denseType) {
      case DType::f16: return denseMatvec<DType::f16>(w, operand.x, y, r0, r1);
      case DType::bf16: return denseMatvec<DType::bf16>(w, operand.x, y, r0, r1);
      default: return denseMatvec<DType::f32>(w, operand.x, y, r0, r1);
    }
  }
  int r = r0;
  if (w.bits == 4) {
    for (; r + 4 <= r1; r += 4) quantRows<4, 4>(w, operand, y + (r - r0), r);
    for (; r < r1; ++r) quantRows<4, 1>(w, operand, y + (r - r0), r);
  } else {
    for (; r + 4 <= r1; r += 4) quantRows<8, 4>(w, operand, y + (r - r0), r);
    for (; r < r1; ++r) quantRows<8, 1>(w, operand, y + (r - r0), r);
  }
}

// Decodes inputs [k0, k1) of a row; k0 and k1 - k0 are multiples of 64 (k1 may be cols).
void decodeRowFast(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!w.quantized()) {
    const std::size_t size = dtypeSize(w.denseType);
    const unsigned char* base = w.dense + (std::size_t(row) * std::size_t(w.cols)) * size;
    for (int k = k0; k < k1; k += 16) {
      __m512 v;
      switch (w.denseType) {
        case DType::f16: v = load16<DType::f16>(base + std::size_t(k) * size); break;
        case DType::bf16: v = load16<DType::bf16>(base + std::size_t(k) * size); break;
        default: v = load16<DType::f32>(base + std::size_t(k) * size); break;
      }
      _mm512_storeu_ps(out + (k - k0), v);
    }
    return;
  }
  const unsigned char* rowBytes = w.packed + std::size_t(row) * w.packedRowBytes();
  std::size_t groupBase = std::size_t(row) * std::size_t(w.groupsPerRow());
  for (int k = k0; k < k1; k += 64) {
    std::size_t group = groupBase + std::size_t(k / w.groupSize);
    __m512 scale = _mm512_set1_ps(scalarAt(w.scales, w.scaleType, group));
    __m512 bias = _mm512_set1_ps(scalarAt(w.biases, w.biasType, group));
    __m512 q[4];
    if (w.bits == 4) codes4(rowBytes + std::size_t(k) / 2, q); else codes8(rowBytes + std::size_t(k), q);
    for (int i = 0; i < 4; ++i) _mm512_storeu_ps(out + (k - k0) + 16 * i, _mm512_fmadd_ps(q[i], scale, bias));
  }
}

void decodeRow(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!fastKernelsHandle(w) || k0 % 64 != 0 || ((k1 - k0) % 64 != 0 && k1 != w.cols)) {
    return detail::genericKernels().decodeRow(w, row, k0, k1, out);
  }
  decodeRowFast(w, row, k0, k1, out);
}

constexpr int kTileRows = 12;
// Panel rows are padded so that rows a power of two apart do not share cache sets.
constexpr int kPanelStride = kMatmulBlockCols + 16;
constexpr int kTileTokens = 32;

void matmul(const WeightMatrix& w, const float* xt, int ldxt, int m0, int m1, float* y, int ldy, int r0, int r1,
            float* scratch) {
  if (!fastKernelsHandle(w)) return detail::genericKernels().matmul(w, xt, ldxt, m0, m1, y, ldy, r0, r1, scratch);
  const int rows = r1 - r0;
  const int paddedRows = (rows + kTileRows - 1) / kTileRows * kTileRows;
  const int tokens = m1 - m0;
  const int paddedTokens = (tokens + kTileTokens - 1) / kTileTokens * kTileTokens;
  float* panel = scratch;
  float* acc = scratch + std::size_t(kMatmulMaxRows) * kPanelStride;
  // Rows past the end of the slice are zero weights, so whole tiles can run.
  for (int r = rows; r < paddedRows; ++r) std::memset(panel + std::size_t(r) * kPanelStride, 0, sizeof(float) * kPanelStride);
  for (int kb = 0; kb < w.cols; kb += kMatmulBlockCols) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    for (int r = 0; r < rows; ++r) decodeRowFast(w, r0 + r, kb, kb + kc, panel + std::size_t(r) * kPanelStride);
    for (int t = 0; t < paddedTokens; t += kTileTokens) {
      for (int rt = 0; rt < paddedRows; rt += kTileRows) {
        __m512 c0[kTileRows], c1[kTileRows];
        float* out = acc + std::size_t(rt) * std::size_t(paddedTokens) + std::size_t(t);
        if (kb == 0) {
#pragma GCC unroll 12
          for (int i = 0; i < kTileRows; ++i) c0[i] = c1[i] = _mm512_setzero_ps();
        } else {
#pragma GCC unroll 12
          for (int i = 0; i < kTileRows; ++i) {
            c0[i] = _mm512_loadu_ps(out + std::size_t(i) * std::size_t(paddedTokens));
            c1[i] = _mm512_loadu_ps(out + std::size_t(i) * std::size_t(paddedTokens) + 16);
          }
        }
        const float* weights = panel + std::size_t(rt) * kPanelStride;
        const float* column = xt + std::size_t(kb) * std::size_t(ldxt) + std::size_t(m0 + t);
        for (int k = 0; k < kc; ++k) {
          __m512 x0 = _mm512_loadu_ps(column);
          __m512 x1 = _mm512_loadu_ps(column + 16);
          column += ldxt;
#pragma GCC unroll 12
          for (int i = 0; i < kTileRows; ++i) {
            __m512 weight = _mm512_set1_ps(weights[std::size_t(i) * kPanelStride + std::size_t(k)]);
            c0[i] = _mm512_fmadd_ps(weight, x0, c0[i]);
            c1[i] = _mm512_fmadd_ps(weight, x1, c1[i]);
          }
        }
#pragma GCC unroll 12
        for (int i = 0; i < kTileRows; ++i) {
          _mm512_storeu_ps(out + std::size_t(i) * std::size_t(paddedTokens), c0[i]);
          _mm512_storeu_ps(out + std::size_t(i) * std::size_t(paddedTokens) + 16, c1[i]);
        }
      }
    }
  }
  for (int m = 0; m < tokens; ++m) {
    float* target = y + std::size_t(m0 + m) * std::size_t(ldy) + std::size_t(r0);
    for (int r = 0; r < rows; ++r) target[r] = acc[std::size_t(r) * std::size_t(paddedTokens) + std::size_t(m)];
  }
}

float dot(const float* a, const float* b, int n) {
  __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    s0 = _mm512_fmadd_ps(_mm512_loadu_ps(a + i), _mm512_loadu_ps(b + i), s0);
    s1 = _mm512_fmadd_ps(_mm512_loadu_ps(a + i + 16), _mm512_loadu_ps(b + i + 16), s1);
  }
  for (; i < n; i += 16) {
    __mmask16 mask = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1u);
    s0 = _mm512_fmadd_ps(_mm512_maskz_loadu_ps(mask, a + i), _mm512_maskz_loadu_ps(mask, b + i), s0);
  }
  return _mm512_reduce_add_ps(_mm512_add_ps(s0, s1));
}

void axpy(float a, const float* x, float* y, int n) {
  __m512 va = _mm512_set1_ps(a);
  int i = 0;
  for (; i + 16 <= n; i += 16) _mm512_storeu_ps(y + i, _mm512_fmadd_ps(va, _mm512_loadu_ps(x + i), _mm512_loadu_ps(y + i)));
  if (i < n) {
    __mmask16 mask = __mmask16((1u << (n - i)) - 1u);
    _mm512_mask_storeu_ps(y + i, mask, _mm512_fmadd_ps(va, _mm512_maskz_loadu_ps(mask, x + i), _mm512_maskz_loadu_ps(mask, y + i)));
  }
}

const KernelSet kAvx512{Isa::avx512, matvec, matmul, decodeRow, dot, axpy};

}  // namespace

const KernelSet* detail::avx512Kernels() { return &kAvx512; }

}  // namespace brisel::model
