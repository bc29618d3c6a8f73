// Kernels for processors with AVX-VNNI (the VEX-encoded byte and word dot products, on processors
// that have them without AVX-512): the AVX2 set's 4-bit products with each multiply and add in one
// instruction, vpdpbusd for one token (four code-level pairs per 32-bit lane) and vpdpwssd for many
// (two code-word pairs). Everything else is the AVX2 set's. This file alone has the
// AVX-VNNI instructions in its region (IsaRegion.h) and is only entered after cpuid said so.
#include "model/runtime/IsaRegion.h"
#include "model/runtime/Kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

BRISEL_ISA_BEGIN("avx2,fma,f16c,avxvnni")

#include "model/runtime/Avx2Leveled.h"

namespace brisel::runtime {

namespace {

// The integer products: a group's byte products summed straight into 32-bit lanes, each level in
// its own sums (at most 4 * 128 * 15 * 127 in magnitude), the coarse ones weighted by 254 as floats
// (exact: below 2^24); and a pair of codes times a pair of a token's words added to its lane.
struct DotProducts {
  template <int H>
  static __m256 group(const __m256i low[H], const __m256i high[H], const __m256i coarseEven[H],
                      const __m256i coarseOdd[H], const __m256i fineEven[H], const __m256i fineOdd[H]) {
    __m256i coarse = _mm256_setzero_si256(), fine = _mm256_setzero_si256();
    for (int h = 0; h < H; ++h) {
      coarse = _mm256_dpbusd_avx_epi32(_mm256_dpbusd_avx_epi32(coarse, low[h], coarseEven[h]), high[h],
                                       coarseOdd[h]);
      fine = _mm256_dpbusd_avx_epi32(_mm256_dpbusd_avx_epi32(fine, low[h], fineEven[h]), high[h], fineOdd[h]);
    }
    return _mm256_fmadd_ps(_mm256_cvtepi32_ps(coarse), _mm256_set1_ps(254.0f), _mm256_cvtepi32_ps(fine));
  }
  // Written out so that the compiler keeps each accumulator of a tile in its register rather than
  // copying it before every product.
  static __m256i pairs(__m256i acc, __m256i pair, __m256i words) {
    asm("%{vex%} vpdpwssd %2, %1, %0" : "+x"(acc) : "x"(pair), "x"(words));
    return acc;
  }
};

void matvec(const WeightMatrix& w, const VectorOperand& operand, float* y, int r0, int r1) {
  if (!avx2::quant4LevelsTake(w, operand)) return detail::avx2Kernels()->matvec(w, operand, y, r0, r1);
  avx2::quant4LevelsMatvec<DotProducts>(w, operand, y, r0, r1);
}

// Register tiles of four rows by two vectors of eight tokens, as the AVX2 set's.
void leveledMatmul(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                   int r1, float* scratch) {
  avx2::leveledMatmul<4, 2, DotProducts>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

KernelSet makeSet() {
  KernelSet set = *detail::avx2Kernels();
  set.isa = Isa::avxvnni;
  set.matvec = matvec;
  set.leveledMatmul = leveledMatmul;
  return set;
}

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

const KernelSet* detail::avxVnniKernels() {
  static const KernelSet set = makeSet();
  return &set;
}

}  // namespace brisel::runtime
