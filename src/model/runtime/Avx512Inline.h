#pragma once

// Small AVX-512 pieces shared by the AVX-512 kernel sets. Only files built with AVX-512 flags, and
// entered after cpuid said so, may include this.

#include "model/runtime/DType.h"

// GCC 12's AVX-512 headers build some intrinsics on a deliberately undefined register, which its
// optimiser then reports as uninitialised; the values are fully defined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <cstddef>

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
inline void storeTransposed(const float* acc, std::size_t ld, int rows, int tokens, float* y, std::size_t ldy) {
  for (int r0 = 0; r0 < rows; r0 += 16) {
    const int height = rows - r0 < 16 ? rows - r0 : 16;
    const __mmask16 rowMask = __mmask16((1u << height) - 1u);
    for (int m0 = 0; m0 < tokens; m0 += 16) {
      const int width = tokens - m0 < 16 ? tokens - m0 : 16;
      const __mmask16 tokenMask = __mmask16((1u << width) - 1u);
      __m512 block[16];
      for (int i = 0; i < 16; ++i) {
        block[i] = i < height ? _mm512_maskz_loadu_ps(tokenMask, acc + std::size_t(r0 + i) * ld + std::size_t(m0))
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
