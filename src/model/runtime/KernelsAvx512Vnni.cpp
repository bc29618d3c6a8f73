// Kernels for processors with AVX-512 VNNI: the 4-bit products of one token multiply the codes with
// two 8-bit levels of the inputs in byte dot products (vpdpbusd), four code-input pairs per 32-bit
// lane and instruction; those of many tokens multiply them with the two levels as one 16-bit word in
// word dot products (vpdpwssd), two pairs per lane, a token per lane. Everything else is the AVX-512
// set's. Only this file's region has the VNNI instructions (IsaRegion.h), and it is only entered
// after cpuid said so.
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

BRISEL_ISA_BEGIN("avx512f,avx512bw,avx512vl,avx512dq,avx2,fma,f16c,avx512vnni")

#include "model/runtime/Avx512Inline.h"
#include "model/runtime/BlockedMatmul.h"

namespace brisel::runtime {

namespace {

using avx512::groupValues;
using detail::scalarAt;

// A block's lane sums for avx512::quant4LevelsRow from byte dot products (vpdpbusd), each level in
// its own 32-bit sums, the coarse ones weighted by 254 once per block.
struct DotProducts {
  static __m512 total(__m512i low, __m512i high, __m512i c0, __m512i c1, __m512i f0, __m512i f1) {
    const __m512i coarseSum =
        _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_setzero_si512(), low, c0), high, c1);
    const __m512i fineSum =
        _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_setzero_si512(), low, f0), high, f1);
    return _mm512_fmadd_ps(_mm512_cvtepi32_ps(coarseSum), _mm512_set1_ps(254.0f),
                           _mm512_cvtepi32_ps(fineSum));
  }
};

void matvec(const WeightMatrix& w, const VectorOperand& operand, float* y, int r0, int r1) {
  const bool leveled = avx512::quant4LevelsTake(w, operand);
  if (!leveled) return detail::avx512Kernels()->matvec(w, operand, y, r0, r1);
  avx512::quant4LevelsMatvec<DotProducts>(w, operand, y, r0, r1);
}

// The words of sixteen tokens (one vector) of one group: each input's two levels made into one
// word, 254 * coarse + fine, and each pair of inputs packed into each token's 32-bit lane.
bool tokenLevels(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1, std::int16_t* words,
                 float* steps, float* sums) {
  const int groups = cols / groupSize;
  for (int tile = t0; tile < t1; ++tile) {
    for (int g = g0; g < g1; ++g) {
      for (int half = 0; half < 2; ++half) {
        const int lane = 16 * half;
        auto at = [&](int k) { return x + tiledActivationIndex(cols, k, tile * kTokenAlignment) + lane; };
        const std::size_t slot = (std::size_t(tile) * std::size_t(groups) + std::size_t(g)) * kTokenAlignment;
        __m512i even = _mm512_setzero_si512();
        auto emit = [&](int k, __m512 coarse, __m512 fine) {
          const __m512i word = _mm512_cvtps_epi32(_mm512_fmadd_ps(coarse, _mm512_set1_ps(254.0f), fine));
          if (k % 2 == 0) {
            even = word;
            return;
          }
          const __m512i pair =
              _mm512_or_si512(_mm512_and_si512(even, _mm512_set1_epi32(0xFFFF)), _mm512_slli_epi32(word, 16));
          const std::size_t at2 =
              ((std::size_t(tile) * std::size_t(cols / 2) + std::size_t(k / 2)) * kTokenAlignment + lane) * 2;
          _mm512_storeu_si512(words + at2, pair);
        };
        if (!avx512::tokenGroupLevels(at, g * groupSize, (g + 1) * groupSize, steps + slot + lane,
                                      sums + slot + lane, emit))
          return false;
      }
    }
  }
  return true;
}

// Codes of one row of the code panel: a block of the product's inputs, one 16-bit word per code.
constexpr int kPanelCodes = kMatmulBlockCols;
// Floats of the results of one call: rows of its tokens and a vector of padding.
constexpr std::size_t kAccFloats = std::size_t(kMatmulMaxRows) * (kMatmulMaxTokens + 16);

// Codes [kb, kb + kc) of a 4-bit row as one 16-bit word each, in input order (kc a multiple of 64):
// byte p holds inputs 2p (low nibble) and 2p + 1 (high nibble), so widened to 32 bits it becomes the
// pair of words (low, high) once the high nibble is moved up by 12 bits and the rest masked away.
inline void unpackCodes(const unsigned char* row, int kb, int kc, std::int16_t* out) {
  const __m512i nibbles = _mm512_set1_epi32(0x000F000F);
  for (int k = 0; k < kc; k += 32) {
    const __m512i bytes =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (kb + k) / 2)));
    // (bytes | bytes << 12) & nibbles; the two never overlap, a byte being 8 bits wide.
    const __m512i pairs = _mm512_ternarylogic_epi32(bytes, _mm512_slli_epi32(bytes, 12), nibbles, 0xA8);
    _mm512_storeu_si512(out + k, pairs);
  }
}

// A group's 32-bit sums of one row and sixteen tokens added to their float results at `out`: times
// the row's scale and the tokens' steps, with the row's bias times the tokens' sums of the group.
inline void addGroup(float* out, __m512i sums, __m512 step, __m512 scale, __m512 groupSum, __m512 bias) {
  const __m512 scaled =
      _mm512_fmadd_ps(_mm512_cvtepi32_ps(sums), _mm512_mul_ps(step, scale), _mm512_loadu_ps(out));
  _mm512_storeu_ps(out, _mm512_fmadd_ps(groupSum, bias, scaled));
}

// acc += the products of the pairs of words in each lane, updated in its register: the compiler
// would otherwise copy each accumulator of a tile before every product.
inline __m512i dotPairs(__m512i acc, __m512i a, __m512i b) {
  asm("vpdpwssd %2, %1, %0" : "+v"(acc) : "v"(a), "v"(b));
  return acc;
}

// Most groups of one block of inputs, and the floats of one row's scales and biases of a block as
// leveledBlocks prepares them: its groups' scales, then their biases.
constexpr int kBlockGroups = kMatmulBlockCols / 64;
constexpr int kFactorStride = 2 * kBlockGroups;

// TR rows by TV vectors of sixteen tokens over one block of inputs: per group, the products of the
// codes with the words in 32-bit lanes (a token per lane; vpdpwssd takes a pair of inputs per lane,
// and a group's sums stay far inside 32 bits), then scaled into the float results by the row's scale
// times the token's step, with the row's bias times the token's group sum. `out` holds the results
// so far (row i, vector v at out[i * ld + 16 * v]), zero before the first block.
template <int Group, int TR, int TV>
inline void leveledTile(const TokenLevels& x, const std::int16_t* panel, const float* factors, int kb, int kc,
                        int tile, int half, float* out, int ld) {
  const auto* pairs = reinterpret_cast<const std::int32_t*>(x.words) +
                      (std::size_t(tile) * std::size_t(x.cols / 2) + std::size_t(kb / 2)) * kTokenAlignment +
                      std::size_t(16 * half);
  for (int g = 0; g < kc / Group; ++g) {
    __m512i acc[TR][TV];
    for (int i = 0; i < TR; ++i) {
      for (int v = 0; v < TV; ++v) acc[i][v] = _mm512_setzero_si512();
    }
    for (int p = g * Group / 2; p < (g + 1) * Group / 2; ++p) {
      __m512i words[TV];
      for (int v = 0; v < TV; ++v)
        words[v] = _mm512_loadu_si512(pairs + std::size_t(p) * kTokenAlignment + 16 * v);
#pragma GCC unroll 16
      for (int i = 0; i < TR; ++i) {
        std::int32_t codes;
        std::memcpy(&codes, panel + std::size_t(i) * kPanelCodes + 2 * p, 4);
        const __m512i pair = _mm512_set1_epi32(codes);
        for (int v = 0; v < TV; ++v) acc[i][v] = dotPairs(acc[i][v], pair, words[v]);
      }
    }
    const int group = kb / Group + g;
    const std::size_t slot =
        (std::size_t(tile) * std::size_t(x.cols / Group) + std::size_t(group)) * kTokenAlignment + 16 * half;
    __m512 step[TV], sum[TV];
    for (int v = 0; v < TV; ++v) {
      step[v] = _mm512_loadu_ps(x.steps + slot + 16 * v);
      sum[v] = _mm512_loadu_ps(x.sums + slot + 16 * v);
    }
#pragma GCC unroll 16
    for (int i = 0; i < TR; ++i) {
      const __m512 scale = _mm512_set1_ps(factors[i * kFactorStride + g]);
      const __m512 bias = _mm512_set1_ps(factors[i * kFactorStride + kBlockGroups + g]);
      for (int v = 0; v < TV; ++v)
        addGroup(out + std::size_t(i) * ld + 16 * v, acc[i][v], step[v], scale, sum[v], bias);
    }
  }
}

// leveledTile over TR rows and one tile of tokens (`pair`) or its one vector.
template <int Group, int TR>
inline void leveledRows(bool pair, const TokenLevels& x, const std::int16_t* codes, const float* factors,
                        int kb, int kc, int tile, int half, float* out, int ld) {
  if (pair)
    leveledTile<Group, TR, 2>(x, codes, factors, kb, kc, tile, half, out, ld);
  else
    leveledTile<Group, TR, 1>(x, codes, factors, kb, kc, tile, half, out, ld);
}

// Every vector of tokens of `height` rows whose codes are unpacked in `panel` (row i at
// panel + i * kPanelCodes): the two vectors of a tile of the activations go through every tile of
// eight rows in turn, so that their words, read from the second-level cache for the first tile of
// rows, come from the first level for the others; the last rows go one at a time, and a last odd
// vector alone.
template <int Group>
inline void leveledVectors(const TokenLevels& x, const std::int16_t* panel, const float* factors, int height,
                           int m0, int vectors, int kb, int kc, float* out, int ld) {
  for (int v = 0; v < vectors;) {
    const int token = m0 + 16 * v;
    const int tile = token / kTokenAlignment, half = token % kTokenAlignment / 16;
    const bool pair = vectors - v >= 2 && half == 0;
    for (int i = 0; i < height;) {
      const std::int16_t* codes = panel + std::size_t(i) * kPanelCodes;
      float* at = out + std::size_t(i) * std::size_t(ld) + 16 * v;
      const int left = height - i;
      if (left >= 12) {
        leveledRows<Group, 12>(pair, x, codes, factors + i * kFactorStride, kb, kc, tile, half, at, ld);
        i += 12;
      } else if (left >= 8) {
        leveledRows<Group, 8>(pair, x, codes, factors + i * kFactorStride, kb, kc, tile, half, at, ld);
        i += 8;
      } else if (left >= 4) {
        leveledRows<Group, 4>(pair, x, codes, factors + i * kFactorStride, kb, kc, tile, half, at, ld);
        i += 4;
      } else {
        leveledRows<Group, 1>(pair, x, codes, factors + i * kFactorStride, kb, kc, tile, half, at, ld);
        i += 1;
      }
    }
    v += pair ? 2 : 1;
  }
}

template <int Group>
void leveledBlocks(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                   int r1, float* scratch) {
  const int rows = r1 - r0;
  const int vectors = (m1 - m0 + 15) / 16;
  // A row of results more than its tokens apart, so that the rows read down a column at the end do
  // not all fall in a few cache sets.
  const int ld = 16 * vectors + 16;
  float* acc = scratch;
  auto* panel = reinterpret_cast<std::int16_t*>(scratch + kAccFloats);
  float* factors = scratch + kAccFloats + std::size_t(kMatmulMaxRows) * kPanelCodes / 2;
  // A block's codes, scales and biases, fetched a block ahead.
  auto fetch = [&](int kb) {
    detail::fetchBlock(w, r0, rows, kb, std::min(kMatmulBlockCols, w.cols - kb), Group);
  };
  // The first block's misses all at once, rather than one row after another as its codes are
  // unpacked; each later block is on its way while the one before it is multiplied.
  fetch(0);
  for (int r = 0; r < rows; ++r)
    std::fill(acc + std::size_t(r) * ld, acc + std::size_t(r) * ld + 16 * vectors, 0.0f);
  for (int kb = 0; kb < w.cols; kb += kMatmulBlockCols) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    if (kb + kMatmulBlockCols < w.cols) fetch(kb + kMatmulBlockCols);
    // Every row's codes of the block, unpacked once (they stay in the first-level cache beside one
    // tile's words), then multiplied with each tile of tokens.
    for (int i = 0; i < rows; ++i) {
      unpackCodes(w.rowCodes(r0 + i), kb, kc, panel + std::size_t(i) * kPanelCodes);
      detail::groupFactors(w, r0 + i, kb / Group, kc / Group, factors + i * kFactorStride, kBlockGroups);
    }
    leveledVectors<Group>(x, panel, factors, rows, m0, vectors, kb, kc, acc, ld);
  }
  if (ldy == kTiledOutput)
    detail::storeTiled(acc, std::size_t(ld), rows, m1 - m0, y, w.rows, r0, m0);
  else
    avx512::storeTransposed(acc, std::size_t(ld), rows, m1 - m0,
                            y + std::size_t(m0) * std::size_t(ldy) + std::size_t(r0), std::size_t(ldy));
}

void leveledMatmul(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                   int r1, float* scratch) {
  if (w.groupSize == 64) return leveledBlocks<64>(w, x, m0, m1, y, ldy, r0, r1, scratch);
  leveledBlocks<128>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

// The acc rows, the code panel and the scales and biases of every row fit the scratch every product
// gets.
static_assert(kAccFloats + std::size_t(kMatmulMaxRows) * (kPanelCodes / 2 + kFactorStride) <=
              kMatmulScratchFloats);

// The one-level byte (TokenBytes) form of the levels of sixteen tokens of one group: each input's
// level as a signed byte in its token's lane, four inputs a lane, input 4p in the low byte, and the
// group's offset from the levels' exact sum.
bool tokenBytes(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1, std::uint8_t* bytes,
                float* steps, float* sums, float* offsets) {
  const int groups = cols / groupSize;
  const __m512i low = _mm512_set1_epi32(-127), high = _mm512_set1_epi32(127), byte = _mm512_set1_epi32(0xFF);
  constexpr int kRound = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  for (int tile = t0; tile < t1; ++tile) {
    for (int g = g0; g < g1; ++g) {
      const int k0 = g * groupSize, k1 = k0 + groupSize;
      for (int half = 0; half < 2; ++half) {
        auto at = [&](int k) {
          return _mm512_loadu_ps(x + tiledActivationIndex(cols, k, tile * kTokenAlignment) + 16 * half);
        };
        __m512 largest, sum;
        __mmask16 nonzero;
        if (!avx512::tokenGroupRange(at, k0, k1, largest, sum, nonzero)) return false;
        const __m512 step = _mm512_mul_ps(largest, _mm512_set1_ps(1.0f / 127.0f));
        const __m512 inverse = _mm512_maskz_div_ps(nonzero, _mm512_set1_ps(1.0f), step);
        const std::size_t slot =
            (std::size_t(tile) * std::size_t(groups) + std::size_t(g)) * kTokenAlignment +
            std::size_t(16 * half);
        __m512i levels = _mm512_setzero_si512();
        auto level = [&](int k) {
          const __m512i q = _mm512_min_epi32(
              high, _mm512_max_epi32(low, _mm512_cvt_roundps_epi32(_mm512_mul_ps(at(k), inverse), kRound)));
          levels = _mm512_add_epi32(levels, q);
          return _mm512_and_si512(q, byte);
        };
        for (int k = k0; k < k1; k += 4) {
          const __m512i quad = _mm512_or_si512(
              _mm512_or_si512(level(k), _mm512_slli_epi32(level(k + 1), 8)),
              _mm512_or_si512(_mm512_slli_epi32(level(k + 2), 16), _mm512_slli_epi32(level(k + 3), 24)));
          _mm512_storeu_si512(bytes + tokenByteIndex(cols, k, tile * kTokenAlignment + 16 * half), quad);
        }
        _mm512_storeu_ps(steps + slot, step);
        _mm512_storeu_ps(sums + slot, sum);
        _mm512_storeu_ps(offsets + slot,
                         _mm512_mul_ps(_mm512_set1_ps(float(kByteCodeCentre)),
                                       _mm512_fnmadd_ps(step, _mm512_cvtepi32_ps(levels), sum)));
      }
    }
  }
  return true;
}

// Bytes from one row of the byte panel to the next: a block's codes and a cache line more, so that
// the rows of a tile do not share the first-level cache's sets.
constexpr int kBytePanelStride = kMatmulBlockCols + 64;
// Rows of a tile of the byte product: eight rows by two vectors of tokens keep sixteen sums, the two
// vectors' bytes and a row's broadcast codes in registers.
constexpr int kByteTileRows = 8;

// The byte product multiplies each code (an unsigned byte in [0, 15]) with its input's level (a
// signed byte); each group's offset from the bytes takes the codes' centre out, so the sums are the
// centred codes' (KernelSet::byteMatmul).

// Codes [kb, kb + kc) of a 4-bit row as bytes, in input order (kc a multiple of 64): byte p of the
// row holds inputs 2p (low nibble) and 2p + 1 (high nibble), so widened to 16 bits it becomes the two
// codes once the high nibble is moved up by 4 bits and the rest masked away.
inline void unpackByteCodes(const unsigned char* row, int kb, int kc, std::uint8_t* out) {
  const __m512i nibbles = _mm512_set1_epi16(0x0F0F);
  for (int k = 0; k < kc; k += 64) {
    const __m512i bytes =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + (kb + k) / 2)));
    // (bytes | bytes << 4) & nibbles: the low nibble stays, the high one moves to the next byte.
    _mm512_storeu_si512(out + k,
                        _mm512_ternarylogic_epi32(bytes, _mm512_slli_epi16(bytes, 4), nibbles, 0xA8));
  }
}

// acc += the products of the four unsigned bytes of `codes` with the four signed bytes of `levels` in
// each lane, updated in its register (the compiler would otherwise copy each accumulator first).
inline __m512i dotBytes(__m512i acc, __m512i codes, __m512i levels) {
  asm("vpdpbusd %2, %1, %0" : "+v"(acc) : "v"(codes), "v"(levels));
  return acc;
}

// kByteTileRows rows by TV consecutive vectors of sixteen tokens from token `token` over one block of
// inputs: per group, the products of the codes with the levels in 32-bit lanes (a token per lane,
// four inputs per lane and instruction; its sums stay far inside 32 bits), then scaled into the
// float results by the token's step plus its offset, times the row's scale, with the row's bias
// times the token's group sum. `out` holds the results so far (row i, vector v at
// out[i * ld + 16 * v]), and gets its first ones from the first group of the first block.
template <int Group, int TV>
inline void byteTile(const TokenBytes& x, const std::uint8_t* panel, const float* factors, int kb, int kc,
                     int token, float* out, int ld) {
  constexpr int TR = kByteTileRows;
  // Each vector's levels and its steps, sums and offsets: the vectors of a tile of tokens lie side by
  // side, the next tile's a whole run of inputs further on.
  const std::int32_t* quads[TV];
  std::size_t slots[TV];
  for (int v = 0; v < TV; ++v) {
    const int tile = (token + 16 * v) / kTokenAlignment, lane = (token + 16 * v) % kTokenAlignment;
    quads[v] = reinterpret_cast<const std::int32_t*>(x.bytes) +
               (std::size_t(tile) * std::size_t(x.cols / 4) + std::size_t(kb / 4)) * kTokenAlignment +
               std::size_t(lane);
    slots[v] = std::size_t(tile) * std::size_t(x.cols / Group) * kTokenAlignment + std::size_t(lane);
  }
  for (int g = 0; g < kc / Group; ++g) {
    __m512i acc[TR][TV];
    for (int i = 0; i < TR; ++i) {
      for (int v = 0; v < TV; ++v) acc[i][v] = _mm512_setzero_si512();
    }
#pragma GCC unroll 4
    for (int p = g * Group / 4; p < (g + 1) * Group / 4; ++p) {
      __m512i levels[TV];
      for (int v = 0; v < TV; ++v)
        levels[v] = _mm512_loadu_si512(quads[v] + std::size_t(p) * kTokenAlignment);
#pragma GCC unroll 8
      for (int i = 0; i < TR; ++i) {
        std::int32_t codes;
        std::memcpy(&codes, panel + std::size_t(i) * kBytePanelStride + 4 * p, 4);
        const __m512i four = _mm512_set1_epi32(codes);
        for (int v = 0; v < TV; ++v) acc[i][v] = dotBytes(acc[i][v], four, levels[v]);
      }
    }
    const std::size_t group = std::size_t(kb / Group + g) * kTokenAlignment;
    __m512 step[TV], offset[TV], sum[TV];
    for (int v = 0; v < TV; ++v) {
      step[v] = _mm512_loadu_ps(x.steps + slots[v] + group);
      offset[v] = _mm512_loadu_ps(x.offsets + slots[v] + group);
      sum[v] = _mm512_loadu_ps(x.sums + slots[v] + group);
    }
    const bool first = kb == 0 && g == 0;
#pragma GCC unroll 8
    for (int i = 0; i < TR; ++i) {
      const __m512 scale = _mm512_set1_ps(factors[i * kFactorStride + g]);
      const __m512 bias = _mm512_set1_ps(factors[i * kFactorStride + kBlockGroups + g]);
      for (int v = 0; v < TV; ++v) {
        float* at = out + std::size_t(i) * ld + 16 * v;
        const __m512 before = first ? _mm512_setzero_ps() : _mm512_loadu_ps(at);
        const __m512 scaled = _mm512_fmadd_ps(
            _mm512_fmadd_ps(_mm512_cvtepi32_ps(acc[i][v]), step[v], offset[v]), scale, before);
        _mm512_storeu_ps(at, _mm512_fmadd_ps(sum[v], bias, scaled));
      }
    }
  }
}

// Floats of one of byteBlocks' two panels: a block's codes of every row as bytes, then the rows'
// scales and biases of the block's groups.
constexpr std::size_t kBytePanelFloats =
    std::size_t(kMatmulMaxRows) * kBytePanelStride / 4 + std::size_t(kMatmulMaxRows) * kFactorStride;

template <int Group>
void byteBlocks(const WeightMatrix& w, const TokenBytes& x, int m0, int m1, float* y, int ldy, int r0, int r1,
                float* scratch) {
  const int rows = r1 - r0;
  // Rows past the slice's end are zero codes with zero scales and biases, so whole tiles run.
  const int paddedRows = (rows + kByteTileRows - 1) / kByteTileRows * kByteTileRows;
  const int vectors = (m1 - m0 + 15) / 16;
  // A row of results more than its tokens apart, so that the rows read down a column at the end do
  // not all fall in a few cache sets.
  const int ld = 16 * vectors + 16;
  float* acc = scratch;
  // Two panels: one block is multiplied from one while the next block is unpacked into the other.
  auto panelAt = [&](int which) {
    return reinterpret_cast<std::uint8_t*>(scratch + kAccFloats + which * kBytePanelFloats);
  };
  auto factorsAt = [&](int which) {
    return scratch + kAccFloats + which * kBytePanelFloats +
           std::size_t(kMatmulMaxRows) * kBytePanelStride / 4;
  };
  for (int which = 0; which < 2; ++which) {
    for (int r = rows; r < paddedRows; ++r) {
      std::memset(panelAt(which) + std::size_t(r) * kBytePanelStride, 0, kBytePanelStride);
      std::fill(factorsAt(which) + r * kFactorStride, factorsAt(which) + (r + 1) * kFactorStride, 0.0f);
    }
  }
  // Row i of block kb unpacked into panel `which`: its codes as bytes, its scales and biases as floats.
  auto unpackRow = [&](int kb, int i, int which) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    unpackByteCodes(w.rowCodes(r0 + i), kb, kc, panelAt(which) + std::size_t(i) * kBytePanelStride);
    detail::groupFactors(w, r0 + i, kb / Group, kc / Group, factorsAt(which) + i * kFactorStride,
                         kBlockGroups);
  };
  detail::fetchBlock(w, r0, rows, 0, std::min(kMatmulBlockCols, w.cols), Group);
  for (int i = 0; i < rows; ++i) unpackRow(0, i, 0);
  const int tileCalls = std::max(1, vectors / 2) * (paddedRows / kByteTileRows);
  for (int kb = 0, current = 0; kb < w.cols; kb += kMatmulBlockCols, current ^= 1) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    const int next = kb + kMatmulBlockCols;
    // The next block is fetched now and unpacked a few rows after each tile below, so that its loads
    // wait beside the products rather than before them.
    if (next < w.cols)
      detail::fetchBlock(w, r0, rows, next, std::min(kMatmulBlockCols, w.cols - next), Group);
    const int rowsPerCall = (rows + tileCalls - 1) / tileCalls;
    int unpacked = next < w.cols ? 0 : rows;
    const std::uint8_t* panel = panelAt(current);
    const float* factors = factorsAt(current);
    // Two vectors of tokens (three for the last three) go through every tile of rows in turn, so that
    // their levels, read from the second-level cache for the first tile of rows, come from the first
    // for the others; each row's broadcast codes meet as many vectors as the registers hold, and a
    // single vector only when it is all there is.
    for (int v = 0; v < vectors;) {
      const int width = vectors - v == 3 ? 3 : vectors - v >= 2 ? 2 : 1;
      for (int i = 0; i < paddedRows; i += kByteTileRows) {
        const std::uint8_t* codes = panel + std::size_t(i) * kBytePanelStride;
        const float* rowFactors = factors + i * kFactorStride;
        float* at = acc + std::size_t(i) * std::size_t(ld) + 16 * v;
        if (width == 3)
          byteTile<Group, 3>(x, codes, rowFactors, kb, kc, m0 + 16 * v, at, ld);
        else if (width == 2)
          byteTile<Group, 2>(x, codes, rowFactors, kb, kc, m0 + 16 * v, at, ld);
        else
          byteTile<Group, 1>(x, codes, rowFactors, kb, kc, m0 + 16 * v, at, ld);
        for (const int end = std::min(rows, unpacked + rowsPerCall); unpacked < end; ++unpacked)
          unpackRow(next, unpacked, current ^ 1);
      }
      v += width;
    }
    for (; unpacked < rows; ++unpacked) unpackRow(next, unpacked, current ^ 1);
  }
  if (ldy == kTiledOutput)
    detail::storeTiled(acc, std::size_t(ld), rows, m1 - m0, y, w.rows, r0, m0);
  else
    avx512::storeTransposed(acc, std::size_t(ld), rows, m1 - m0,
                            y + std::size_t(m0) * std::size_t(ldy) + std::size_t(r0), std::size_t(ldy));
}

void byteMatmul(const WeightMatrix& w, const TokenBytes& x, int m0, int m1, float* y, int ldy, int r0, int r1,
                float* scratch) {
  if (w.groupSize == 64) return byteBlocks<64>(w, x, m0, m1, y, ldy, r0, r1, scratch);
  byteBlocks<128>(w, x, m0, m1, y, ldy, r0, r1, scratch);
}

static_assert(kMatmulMaxRows % kByteTileRows == 0);
static_assert(kAccFloats + 2 * kBytePanelFloats <= kMatmulScratchFloats);

KernelSet makeSet() {
  KernelSet set = *detail::avx512Kernels();
  set.isa = Isa::avx512vnni;
  set.matvec = matvec;
  set.tokenLevels = tokenLevels;
  set.leveledMatmul = leveledMatmul;
  set.tokenBytes = tokenBytes;
  set.byteMatmul = byteMatmul;
  return set;
}

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

const KernelSet* detail::avx512VnniKernels() {
  static const KernelSet set = makeSet();
  return &set;
}

}  // namespace brisel::runtime
