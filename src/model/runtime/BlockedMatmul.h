#pragma once

// What the vector kernel sets share: the blocked matrix product, written once over the width of a
// register, and the small pieces around it. Each kernel set's source includes it inside its
// instruction-set region (IsaRegion.h), after the standard headers below, and instantiates the
// product with its own register type, so every body is compiled for that set's instructions only.
// The sets built here all have F16C.

#include "model/runtime/Kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brisel::runtime::detail {

// Each kernel set's file has its own copy of these, built for its instructions: a shared one could
// be the copy built for a set the processor lacks.
namespace {

// Entry `index` of an array of per-group values (scales or biases) of `type`, as a float.
inline float scalarAt(const unsigned char* base, DType type, std::size_t index) {
  std::uint16_t bits;
  switch (type) {
    case DType::bf16:
      std::memcpy(&bits, base + index * 2, 2);
      return bf16ToFloat(bits);
    case DType::f16:
      std::memcpy(&bits, base + index * 2, 2);
      return _cvtsh_ss(bits);
    default: {
      float value;
      std::memcpy(&value, base + index * 4, 4);
      return value;
    }
  }
}

// The scales and biases of groups [g0, g0 + count) of row `row` of a quantised matrix as floats, at
// out[0, count) and out[stride, stride + count); four groups at a time when there are four.
inline void groupFactors(const WeightMatrix& w, int row, int g0, int count, float* out, int stride) {
  const std::size_t index = w.groupIndex(row, g0);
  auto four = [&](const unsigned char* base, DType type, float* to) {
    switch (type) {
      case DType::bf16:
        _mm_storeu_ps(to, _mm_castsi128_ps(_mm_slli_epi32(
                              _mm_cvtepu16_epi32(_mm_loadl_epi64(
                                  reinterpret_cast<const __m128i*>(base + index * 2))),
                              16)));
        return;
      case DType::f16:
        _mm_storeu_ps(to, _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + index * 2))));
        return;
      default:
        std::memcpy(to, base + index * 4, 16);
    }
  };
  if (count == 4) {
    four(w.scales, w.scaleType, out);
    four(w.biases, w.biasType, out + stride);
    return;
  }
  for (int g = 0; g < count; ++g) {
    out[g] = scalarAt(w.scales, w.scaleType, index + std::size_t(g));
    out[stride + g] = scalarAt(w.biases, w.biasType, index + std::size_t(g));
  }
}

// Asks for every cache line of [begin, begin + bytes) at the level of `Hint` (_MM_HINT_T0 or
// _MM_HINT_T1): a run that does not start on a line touches one line more than its length in lines.
// Written as statements the compiler must keep: GCC 12 deletes a loop of nothing but _mm_prefetch
// calls as one without effects, and with it every fetch ahead of a product's blocks.
template <int Hint>
inline void fetchLines(const unsigned char* begin, std::size_t bytes) {
  static_assert(Hint == _MM_HINT_T0 || Hint == _MM_HINT_T1);
  const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~std::uintptr_t(63);
  for (std::uintptr_t at = first; at < reinterpret_cast<std::uintptr_t>(begin) + bytes; at += 64) {
    const auto* line = reinterpret_cast<const char*>(at);
    if constexpr (Hint == _MM_HINT_T0)
      asm volatile("prefetcht0 %0" : : "m"(*line));
    else
      asm volatile("prefetcht1 %0" : : "m"(*line));
  }
}

// Fetches ahead what a product of many tokens reads of one block of inputs [kb, kb + kc) of rows
// [r0, r0 + rows) of a 4-bit matrix in groups of `group`: the codes into the second-level cache (a
// slice has too many rows for the first level's misses in flight) and the groups' scales and biases
// into the first. Each row's lie apart from the others', where the processor would not look ahead
// by itself.
inline void fetchBlock(const WeightMatrix& w, int r0, int rows, int kb, int kc, int group) {
  const std::size_t groups = std::size_t(kc / group);
  for (int r = r0; r < r0 + rows; ++r) {
    fetchLines<_MM_HINT_T1>(w.rowCodes(r) + std::size_t(kb / 2), std::size_t(kc / 2));
    const std::size_t first = w.groupIndex(r, kb / group);
    fetchLines<_MM_HINT_T0>(w.scales + first * dtypeSize(w.scaleType), groups * dtypeSize(w.scaleType));
    fetchLines<_MM_HINT_T0>(w.biases + first * dtypeSize(w.biasType), groups * dtypeSize(w.biasType));
  }
}

// y[m * ldy + r] = acc[r * ld + m] for r < rows and m < tokens, one value at a time.
inline void storeTransposed(const float* acc, std::size_t ld, int rows, int tokens, float* y,
                            std::size_t ldy) {
  for (int m = 0; m < tokens; ++m) {
    for (int r = 0; r < rows; ++r)
      y[std::size_t(m) * ldy + std::size_t(r)] = acc[std::size_t(r) * ld + std::size_t(m)];
  }
}

// Results of rows [r0, r0 + rows) and tokens [m0, m0 + tokens), held row after row at acc (stride
// ld), written to the tiled activations y of `outputs` inputs.
inline void storeTiled(const float* acc, std::size_t ld, int rows, int tokens, float* y, int outputs, int r0,
                       int m0) {
  for (int r = 0; r < rows; ++r) {
    const float* from = acc + std::size_t(r) * ld;
    for (int m = 0; m < tokens;) {
      float* to = y + tiledActivationIndex(outputs, r0 + r, m0 + m);
      const int end = std::min(tokens, m + kTokenAlignment - (m0 + m) % kTokenAlignment);
      for (int i = m; i < end; ++i) to[i - m] = from[i];
      m = end;
    }
  }
}

// Reads a byte of each cache line of the codes of inputs [k0, k1) of rows [r0, r0 + rows) of a
// quantised matrix, in one tight loop: the rows lie apart, so the processor fetches none of them
// ahead, and decoding them a row at a time would wait for each row's lines in turn.
inline void touchCodes(const WeightMatrix& w, int r0, int rows, int k0, int k1) {
  if (!w.quantized()) return;
  const std::size_t first = std::size_t(k0) * std::size_t(w.bits) / 8,
                    last = std::size_t(k1) * std::size_t(w.bits) / 8;
  unsigned char touched = 0;
  for (int r = r0; r < r0 + rows; ++r) {
    const volatile unsigned char* codes = w.rowCodes(r);
    for (std::size_t at = first; at < last; at += 64) touched |= codes[at];
  }
  asm volatile("" : : "r"(touched));
}

}  // namespace

// One tile of the blocked product: rows [rt, rt + TileRows) of the panel by Registers registers of
// tokens from token t, over the block's kc inputs; `out` holds the tile's results so far (row i at
// out + i * ld) unless `first`. In a Paired panel each run of 32 inputs holds its 16 even-indexed
// inputs, then its 16 odd-indexed ones.
template <class Vector, int TileRows, int Registers, bool Paired>
inline void blockedTile(const float* weights, std::size_t panelStride, const float* column, int kc,
                        float* out, std::size_t ld, bool first) {
  using Register = typename Vector::Register;
  Register c[TileRows][Registers];
#pragma GCC unroll 16
  for (int i = 0; i < TileRows; ++i) {
    for (int v = 0; v < Registers; ++v)
      c[i][v] =
          first ? Vector::zero() : Vector::load(out + std::size_t(i) * ld + std::size_t(v * Vector::kLanes));
  }
  // Panel entry p against the tokens' input at `inputs`.
  auto step = [&](int p, const float* inputs) {
    Register x[Registers];
    for (int v = 0; v < Registers; ++v) x[v] = Vector::load(inputs + v * Vector::kLanes);
#pragma GCC unroll 16
    for (int i = 0; i < TileRows; ++i) {
      const Register weight = Vector::broadcast(weights + std::size_t(i) * panelStride + std::size_t(p));
      for (int v = 0; v < Registers; ++v) c[i][v] = Vector::fmadd(weight, x[v], c[i][v]);
    }
  };
  if constexpr (Paired) {
    for (int b = 0; b < kc; b += 32) {
      for (int parity = 0; parity < 2; ++parity) {
        const float* inputs = column + std::size_t(b + parity) * kTokenAlignment;
        for (int j = 0; j < 16; ++j, inputs += 2 * kTokenAlignment) step(b + 16 * parity + j, inputs);
      }
    }
  } else {
    for (int k = 0; k < kc; ++k) step(k, column + std::size_t(k) * kTokenAlignment);
  }
#pragma GCC unroll 16
  for (int i = 0; i < TileRows; ++i) {
    for (int v = 0; v < Registers; ++v)
      Vector::store(out + std::size_t(i) * ld + std::size_t(v * Vector::kLanes), c[i][v]);
  }
}

// Y[m * ldy + r] = sum_k W[r][k] * X[k][m] for m in [m0, m1) and r in [r0, r1), X being the tiled
// activations (Y tiled too when ldy is kTiledOutput). Weights are decoded a block of columns at a
// time into a panel of floats; tiles of TileRows rows by two registers of tokens then accumulate over
// the block in registers, and a last run of tokens that fits one register takes tiles of one, so
// that a short input (48 tokens, say) does not multiply a register of padding.
//
// Vector provides: Register, kLanes, zero(), load(const float*), store(float*, Register),
// broadcast(const float*) and fmadd(a, b, c) = a * b + c. Panel provides decode(w, row, k0, k1,
// out), which writes W[row][k0, k1) as floats, and paired(w), true when decode writes each run of 32
// inputs evens first (as blockedTile reads a Paired panel); k0 and k1 - k0 are multiples of 32.
// StoreOut writes the results, held row after row, token after token (as storeTransposed below).
template <class Vector, int TileRows, class Panel,
          void (*StoreOut)(const float*, std::size_t, int, int, float*, std::size_t)>
void blockedMatmul(const WeightMatrix& w, const float* x, int m0, int m1, float* y, int ldy, int r0, int r1,
                   float* scratch) {
  constexpr int kTileTokens = 2 * Vector::kLanes;
  // A tile of tokens lies within one tile of the activations' layout.
  static_assert(kTokenAlignment % kTileTokens == 0);
  // Panel rows are padded so that rows a power of two apart do not share cache sets.
  constexpr int kPanelStride = kMatmulBlockCols + 16;
  const int rows = r1 - r0;
  const int paddedRows = (rows + TileRows - 1) / TileRows * TileRows;
  const int tokens = m1 - m0;
  const int paddedTokens = (tokens + Vector::kLanes - 1) / Vector::kLanes * Vector::kLanes;
  const std::size_t ld = std::size_t(paddedTokens);
  const bool paired = Panel::paired(w);
  float* panel = scratch;
  float* acc = scratch + std::size_t(kMatmulMaxRows) * kPanelStride;
  // Rows past the end of the slice are zero weights, so whole tiles can run.
  for (int r = rows; r < paddedRows; ++r)
    std::memset(panel + std::size_t(r) * kPanelStride, 0, sizeof(float) * kPanelStride);
  for (int kb = 0; kb < w.cols; kb += kMatmulBlockCols) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    touchCodes(w, r0, rows, kb, kb + kc);
    for (int r = 0; r < rows; ++r)
      Panel::decode(w, r0 + r, kb, kb + kc, panel + std::size_t(r) * kPanelStride);
    for (int t = 0; t < paddedTokens; t += kTileTokens) {
      const float* column = x + tiledActivationIndex(w.cols, kb, m0 + t);
      const bool whole = paddedTokens - t >= kTileTokens;
      for (int rt = 0; rt < paddedRows; rt += TileRows) {
        const float* weights = panel + std::size_t(rt) * kPanelStride;
        float* out = acc + std::size_t(rt) * ld + std::size_t(t);
        if (whole && paired)
          blockedTile<Vector, TileRows, 2, true>(weights, kPanelStride, column, kc, out, ld, kb == 0);
        else if (whole)
          blockedTile<Vector, TileRows, 2, false>(weights, kPanelStride, column, kc, out, ld, kb == 0);
        else if (paired)
          blockedTile<Vector, TileRows, 1, true>(weights, kPanelStride, column, kc, out, ld, kb == 0);
        else
          blockedTile<Vector, TileRows, 1, false>(weights, kPanelStride, column, kc, out, ld, kb == 0);
      }
    }
  }
  if (ldy == kTiledOutput)
    storeTiled(acc, ld, rows, tokens, y, w.rows, r0, m0);
  else
    StoreOut(acc, ld, rows, tokens, y + std::size_t(m0) * std::size_t(ldy) + std::size_t(r0),
             std::size_t(ldy));
}

}  // namespace brisel::runtime::detail
