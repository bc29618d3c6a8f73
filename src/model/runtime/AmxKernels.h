#pragma once

// The amx set's kernels, written once over a small interface of tile operations so that the same
// code runs on the processor's tiles and, in the tests, on a software model of them. `Tiles` gives:
//   configure(const TileConfig&), release()       ldtilecfg, tilerelease
//   load<T>(const void* base, std::size_t stride)  tileloadd: tile T's rows from base, stride apart
//   zero<T>()                                      tilezero
//   dpbusd<C, A, B>()                              tdpbusd: C += A (u8) . B (s8), in 32-bit sums
//   dpbf16ps<C, A, B>()                            tdpbf16ps: C += A (bf16) . B (bf16), in floats
//   store<T>(void* base, std::size_t stride)       tilestored
// Every kernel here configures all eight tiles alike, as sixteen rows of 64 bytes, on the thread that
// calls it, and releases them before it returns, so that no thread holds tile state between calls.
// The rest is AVX-512 (the avx512bf16 set's pieces): only a region of a kernel file with those
// instructions (IsaRegion.h), after the standard headers below, may include this.

#include "model/runtime/Avx512Attention.h"
#include "model/runtime/Avx512Bf16Products.h"
#include "model/runtime/Avx512Inline.h"
#include "model/runtime/BlockedMatmul.h"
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

namespace brisel::runtime::amx {

// Each file that includes this has its own copy, built for its own instructions.
namespace {

// The 64 bytes that ldtilecfg reads: palette 1, then each tile's bytes per row and rows.
struct alignas(64) TileConfig {
  std::uint8_t palette = 1;
  std::uint8_t startRow = 0;
  std::uint8_t reserved[14] = {};
  std::uint16_t colsb[16] = {};
  std::uint8_t rows[16] = {};
};
static_assert(sizeof(TileConfig) == 64);

constexpr int kTiles = 8;
constexpr int kTileRows = 16;
constexpr int kRowBytes = 64;

// Every tile as sixteen rows of 64 bytes: 16 x 64 codes or levels, 16 x 32 bf16, 16 x 16 sums.
constexpr TileConfig fullTiles() {
  TileConfig config;
  for (int t = 0; t < kTiles; ++t) {
    config.colsb[t] = kRowBytes;
    config.rows[t] = kTileRows;
  }
  return config;
}

// The tiles configured for one kernel call, released at its end.
template <class Tiles>
class TileSession {
 public:
  explicit TileSession(Tiles& tiles) : tiles_(tiles) {
    static constexpr TileConfig config = fullTiles();
    tiles_.configure(config);
  }
  ~TileSession() { tiles_.release(); }
  TileSession(const TileSession&) = delete;
  TileSession& operator=(const TileSession&) = delete;

 private:
  Tiles& tiles_;
};

// ---- Many tokens' 4-bit products on tdpbusd ----
//
// A call's rows (up to kMatmulMaxRows) go in tiles of sixteen and its tokens in vectors of sixteen.
// Each block of kMatmulBlockCols inputs has every row's codes unpacked once to one byte each (the
// first operand: a tile row is one weight row's 64 inputs, a group of 64 one tile's depth), beside
// their groups' scales and biases as floats; the tokens' two levels are the second operands as
// tokenLevels lays them out (amxLevelByte). For each vector of tokens and tile of rows, the block's
// groups go in turn: the coarse and the fine level make two tiles of 32-bit sums (a group of 128 takes
// two products into each), which are stored and turned into floats, 254 * coarse + fine, scaled by the
// row's scale times the token's step, with the row's bias times the token's group sum, into the
// results so far (sixteen vectors, held in registers across the block). The tiles of sums alternate
// between two pairs from group to group, so that one group's products can run while the last one's
// are scaled. The block's codes (12 KiB) and one vector's levels (8 KiB) stay in the first-level
// cache while every tile of rows reads them.

constexpr int kPanelStride = kMatmulBlockCols;  // bytes of one row of unpacked codes
constexpr int kPanelRows = (kMatmulMaxRows + kTileRows - 1) / kTileRows * kTileRows;
constexpr int kBlockGroups = kMatmulBlockCols / 64;
constexpr int kFactorStride = 2 * kBlockGroups;
constexpr std::size_t kAccFloats = std::size_t(kMatmulMaxRows) * (kMatmulMaxTokens + 16);
constexpr std::size_t kPanelFloats = std::size_t(kPanelRows) * kPanelStride / sizeof(float);
constexpr std::size_t kFactorFloats = std::size_t(kPanelRows) * kFactorStride;
constexpr std::size_t kStageInts = 4 * std::size_t(kTileRows) * 16;  // two pairs of tiles of sums
static_assert(kAccFloats + kPanelFloats + kFactorFloats + kStageInts <= kMatmulScratchFloats);

// Codes [kb, kb + kc) of a 4-bit row as one byte each, in input order (kc a multiple of 64): byte p
// of the row holds inputs 2p (low nibble) and 2p + 1 (high nibble), so widened to 16 bits it becomes
// the two bytes once the high nibble is moved up by four bits.
inline void unpackCodes(const unsigned char* row, int kb, int kc, std::uint8_t* out) {
  const __m512i low = _mm512_set1_epi16(0x000F), high = _mm512_set1_epi16(0x00F0);
  for (int k = 0; k < kc; k += 64) {
    const __m512i bytes =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + (kb + k) / 2)));
    const __m512i codes =
        _mm512_or_si512(_mm512_and_si512(bytes, low), _mm512_slli_epi16(_mm512_and_si512(bytes, high), 4));
    _mm512_storeu_si512(out + k, codes);
  }
}

// Adds one group's sums (sixteen rows of sixteen tokens, each level's) to the results of sixteen
// rows: (254 * coarse + fine) * step * scale + sum * bias, the token's step and group sum in the
// lanes, the row's scale and bias at factors[i * kFactorStride + g] and [... + kBlockGroups + g].
inline void addGroup(__m512 acc[kTileRows], const std::int32_t* coarse, const std::int32_t* fine, __m512 step,
                     __m512 sum, const float* factors, int g) {
  const __m512 coarseStep = _mm512_mul_ps(step, _mm512_set1_ps(254.0f));
#pragma GCC unroll 16
  for (int i = 0; i < kTileRows; ++i) {
    const __m512 c = _mm512_cvtepi32_ps(_mm512_loadu_si512(coarse + 16 * i));
    const __m512 f = _mm512_cvtepi32_ps(_mm512_loadu_si512(fine + 16 * i));
    const __m512 scaled = _mm512_fmadd_ps(c, coarseStep, _mm512_mul_ps(f, step));
    acc[i] = _mm512_fmadd_ps(scaled, _mm512_set1_ps(factors[i * kFactorStride + g]), acc[i]);
    acc[i] = _mm512_fmadd_ps(sum, _mm512_set1_ps(factors[i * kFactorStride + kBlockGroups + g]), acc[i]);
  }
}

// One group of one tile of rows and one vector of tokens into the tiles of sums C0 (coarse) and C1
// (fine), stored at stage and stage + 256.
template <int C0, int C1, int Group, class Tiles>
inline void groupSums(Tiles& tiles, const std::uint8_t* codes, const std::uint8_t* levels, const TokenLevels& x,
                      int k0, int token, std::int32_t* stage) {
  tiles.template zero<C0>();
  tiles.template zero<C1>();
  for (int d = 0; d < Group; d += 64) {
    tiles.template load<0>(codes + d, kPanelStride);
    tiles.template load<1>(levels + amxLevelByte(x.cols, k0 + d, token, 0), kRowBytes);
    tiles.template load<2>(levels + amxLevelByte(x.cols, k0 + d, token, 1), kRowBytes);
    tiles.template dpbusd<C0, 0, 1>();
    tiles.template dpbusd<C1, 0, 2>();
  }
  tiles.template store<C0>(stage, kRowBytes);
  tiles.template store<C1>(stage + kTileRows * 16, kRowBytes);
}

template <int Group, class Tiles>
void leveledBlocks(Tiles& tiles, const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy,
                   int r0, int r1, float* scratch) {
  const int rows = r1 - r0;
  const int rowTiles = (rows + kTileRows - 1) / kTileRows;
  const int vectors = (m1 - m0 + 15) / 16;
  // A row of results more than its tokens apart, so that the rows read down a column at the end do
  // not all fall in a few cache sets.
  const int ld = 16 * vectors + 16;
  float* acc = scratch;
  auto* panel = reinterpret_cast<std::uint8_t*>(scratch + kAccFloats);
  float* factors = scratch + kAccFloats + kPanelFloats;
  auto* stage = reinterpret_cast<std::int32_t*>(factors + kFactorFloats);
  const auto* levels = reinterpret_cast<const std::uint8_t*>(x.words);
  // Rows past the slice's end in its last tile of rows have zero codes and factors: whole tiles run,
  // and what they add is never stored.
  std::memset(panel + std::size_t(rows) * kPanelStride, 0, std::size_t(rowTiles * kTileRows - rows) * kPanelStride);
  std::fill(factors + std::size_t(rows) * kFactorStride, factors + std::size_t(rowTiles * kTileRows) * kFactorStride,
            0.0f);
  // A block's codes, scales and biases, fetched a block ahead.
  auto fetch = [&](int kb) {
    detail::fetchBlock(w, r0, rows, kb, std::min(kMatmulBlockCols, w.cols - kb), Group);
  };
  fetch(0);
  TileSession<Tiles> session(tiles);
  for (int kb = 0; kb < w.cols; kb += kMatmulBlockCols) {
    const int kc = std::min(kMatmulBlockCols, w.cols - kb);
    const int groups = kc / Group;
    if (kb + kMatmulBlockCols < w.cols) fetch(kb + kMatmulBlockCols);
    for (int i = 0; i < rows; ++i) {
      unpackCodes(w.rowCodes(r0 + i), kb, kc, panel + std::size_t(i) * kPanelStride);
      detail::groupFactors(w, r0 + i, kb / Group, groups, factors + i * kFactorStride, kBlockGroups);
    }
    for (int v = 0; v < vectors; ++v) {
      const int token = m0 + 16 * v;
      const std::size_t slot = std::size_t(token / kTokenAlignment) * std::size_t(x.cols / Group) * kTokenAlignment +
                               std::size_t(token % kTokenAlignment);
      for (int rt = 0; rt < rowTiles; ++rt) {
        float* out = acc + std::size_t(rt * kTileRows) * std::size_t(ld) + 16 * v;
        const int valid = std::min(kTileRows, rows - rt * kTileRows);
        __m512 results[kTileRows];
        for (int i = 0; i < kTileRows; ++i)
          results[i] = kb == 0 || i >= valid ? _mm512_setzero_ps() : _mm512_loadu_ps(out + std::size_t(i) * ld);
        const std::uint8_t* codes = panel + std::size_t(rt * kTileRows) * kPanelStride;
        const float* rowFactors = factors + rt * kTileRows * kFactorStride;
        for (int g = 0; g < groups; ++g) {
          std::int32_t* sums = stage + (g % 2) * 2 * kTileRows * 16;
          if (g % 2 == 0)
            groupSums<4, 5, Group>(tiles, codes + g * Group, levels, x, kb + g * Group, token, sums);
          else
            groupSums<6, 7, Group>(tiles, codes + g * Group, levels, x, kb + g * Group, token, sums);
          const std::size_t at = slot + std::size_t(kb / Group + g) * kTokenAlignment;
          addGroup(results, sums, sums + kTileRows * 16, _mm512_loadu_ps(x.steps + at),
                   _mm512_loadu_ps(x.sums + at), rowFactors, g);
        }
        for (int i = 0; i < valid; ++i) _mm512_storeu_ps(out + std::size_t(i) * ld, results[i]);
      }
    }
  }
  if (ldy == kTiledOutput)
    detail::storeTiled(acc, std::size_t(ld), rows, m1 - m0, y, w.rows, r0, m0);
  else
    avx512::storeTransposed(acc, std::size_t(ld), rows, m1 - m0,
                            y + std::size_t(m0) * std::size_t(ldy) + std::size_t(r0), std::size_t(ldy));
}

template <class Tiles>
void leveledMatmul(Tiles& tiles, const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy,
                   int r0, int r1, float* scratch) {
  if (w.groupSize == 64) return leveledBlocks<64>(tiles, w, x, m0, m1, y, ldy, r0, r1, scratch);
  leveledBlocks<128>(tiles, w, x, m0, m1, y, ldy, r0, r1, scratch);
}

// KernelSet::tokenLevels in the layout the products read (amxLevelByte): each four inputs' levels of
// one level and sixteen tokens are one 64-byte row, token after token.
inline bool tokenLevels(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1,
                        std::int16_t* words, float* steps, float* sums) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(words);
  const int groups = cols / groupSize;
  for (int tile = t0; tile < t1; ++tile) {
    for (int g = g0; g < g1; ++g) {
      for (int half = 0; half < 2; ++half) {
        const int lane = 16 * half, token = tile * kTokenAlignment + lane;
        auto at = [&](int k) { return x + tiledActivationIndex(cols, k, tile * kTokenAlignment) + lane; };
        const std::size_t slot =
            (std::size_t(tile) * std::size_t(groups) + std::size_t(g)) * kTokenAlignment + std::size_t(lane);
        __m512i coarseRow = _mm512_setzero_si512(), fineRow = _mm512_setzero_si512();
        auto emit = [&](int k, __m512 coarse, __m512 fine) {
          // Input k's level is byte k % 4 of each token's 32-bit word of the row.
          const int shift = 8 * (k % 4);
          const __m512i byte = _mm512_set1_epi32(0xFF);
          coarseRow = _mm512_or_si512(
              coarseRow, _mm512_sll_epi32(_mm512_and_si512(_mm512_cvtps_epi32(coarse), byte), _mm_cvtsi32_si128(shift)));
          fineRow = _mm512_or_si512(
              fineRow, _mm512_sll_epi32(_mm512_and_si512(_mm512_cvtps_epi32(fine), byte), _mm_cvtsi32_si128(shift)));
          if (k % 4 != 3) return;
          _mm512_storeu_si512(bytes + amxLevelByte(cols, k - 3, token, 0), coarseRow);
          _mm512_storeu_si512(bytes + amxLevelByte(cols, k - 3, token, 1), fineRow);
          coarseRow = fineRow = _mm512_setzero_si512();
        };
        if (!avx512::tokenGroupLevels(at, g * groupSize, (g + 1) * groupSize, steps + slot, sums + slot, emit))
          return false;
      }
    }
  }
  return true;
}

// ---- Attention of several queries on tdpbf16ps ----
//
// The scores of a block of positions come from tiles of sixteen positions' keys (read in place:
// a tile row is a position's 32 lanes) times the queries, rounded to bf16 and laid out in pairs of
// lanes (the avx512bf16 set's transposed queries, whose tiles are sixteen pairs of lanes of sixteen
// query rows), so each tile of sums holds sixteen positions' scores of sixteen query rows, as the
// online softmax of the tiled loop reads them (Avx512Attention.h). The weights are rounded to bf16
// and laid out query row by query row (a tile row is one row's weights of 32 positions), and the
// weighted values are the weights' tiles times the values read in place (their pairs of positions
// are what tdpbf16ps pairs), 32 lanes of the head at a time, the sums of a whole block held in tiles
// and added once to each row's sums (rescaled by the softmax first). A block of kBlockPositions
// positions keeps that rescaling rare. Positions past the end of the range are never read: a last
// part tile of keys or values is copied beside the loop, zeros after it.

constexpr int kBlockPositions = 128;
static_assert(kBlockPositions % 32 == 0 && kAttendRangeAlignment % 2 == 0);

// Floats of the loop's work areas, in order.
constexpr std::size_t kQueryPairFloats = std::size_t(128) * avx512::kQueryColumns;  // 256 lanes in pairs
constexpr std::size_t kScoreFloats = std::size_t(kBlockPositions) * avx512::kQueryColumns;
constexpr std::size_t kSumFloats = std::size_t(avx512::kQueryColumns) * (256 + 16);
constexpr std::size_t kWeightFloats = std::size_t(avx512::kQueryColumns) * kBlockPositions / 2;
constexpr std::size_t kStageFloats = 4 * std::size_t(kTileRows) * 16;
constexpr std::size_t kKeyTailFloats = std::size_t(kTileRows) * 256 / 2;  // sixteen positions of 256 lanes
constexpr std::size_t kValueTailFloats = std::size_t(kTileRows) * 256;    // sixteen pairs of 256 lanes
static_assert(kQueryPairFloats + kScoreFloats + 3 * avx512::kQueryColumns + kSumFloats + kWeightFloats +
                  kStageFloats + kKeyTailFloats + kValueTailFloats <=
              kAttendScratchFloats);

// Whether the tiles take a head of this size: whole runs of 32 lanes, up to 256.
inline bool attentionTakes(int headDim) { return headDim % 32 == 0 && headDim <= 256; }

// The block's weights (tile[t * kQueryColumns + i], t < count, zero where a row does not see the
// position) as bf16 query row by query row: weights[i * kBlockPositions + t], zeros from count to the
// end of its run of 32. Each pair of positions is made one word per row (as the avx512bf16 set's
// weigh does), then sixteen pairs of sixteen rows are turned around.
template <int V>
inline void weightRows(const float* tile, int count, std::uint16_t* weights) {
  alignas(64) static constexpr std::uint16_t kInterleave[32] = {0,  16, 1,  17, 2,  18, 3,  19, 4,  20, 5,
                                                                21, 6,  22, 7,  23, 8,  24, 9,  25, 10, 26,
                                                                11, 27, 12, 28, 13, 29, 14, 30, 15, 31};
  const __m512i order = _mm512_load_si512(kInterleave);
  constexpr int kColumns = avx512::kQueryColumns;
  for (int s0 = 0; s0 < count; s0 += 32) {
    for (int v = 0; v < V; ++v) {
      __m512 pairs[16];
      for (int u = 0; u < 16; ++u) {
        const int t = s0 + 2 * u;
        const __m512 first = t < count ? _mm512_loadu_ps(tile + t * kColumns + 16 * v) : _mm512_setzero_ps();
        const __m512 second =
            t + 1 < count ? _mm512_loadu_ps(tile + (t + 1) * kColumns + 16 * v) : _mm512_setzero_ps();
        pairs[u] = _mm512_castsi512_ps(
            _mm512_permutexvar_epi16(order, (__m512i)_mm512_cvtne2ps_pbh(second, first)));
      }
      avx512::transpose16(pairs);
      for (int r = 0; r < 16; ++r)
        _mm512_storeu_ps(reinterpret_cast<float*>(weights + std::size_t(16 * v + r) * kBlockPositions + s0), pairs[r]);
    }
  }
}

// Over the positions [begin, end) (begin even) that the queries see, as
// avx512::attendQueriesTiled; V vectors of sixteen query rows.
template <int V, class Tiles>
void attendBlocks(Tiles& tiles, const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                  const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                  float* scratch, int begin, int end, float* stats) {
  constexpr int kColumns = avx512::kQueryColumns;
  const std::size_t stride = std::size_t(headDim);
  float* qt = scratch;
  float* tile = qt + kQueryPairFloats;
  float* largest = tile + kScoreFloats;
  float* total = largest + kColumns;
  float* alpha = total + kColumns;
  // Rows of the weighted values, a little longer than the head so that they do not share cache sets.
  float* sums = alpha + kColumns;
  const std::size_t sumStride = stride + 16;
  auto* weights = reinterpret_cast<std::uint16_t*>(sums + kSumFloats);
  float* stage = sums + kSumFloats + kWeightFloats;
  auto* keyTail = reinterpret_cast<std::uint16_t*>(stage + kStageFloats);
  auto* valueTail = reinterpret_cast<std::uint16_t*>(stage + kStageFloats + kKeyTailFloats);
  avx512::Bf16Products::prepareQueries(
      [&](int i) { return q + std::size_t(i / heads) * std::size_t(ldq) + std::size_t(i % heads) * stride; },
      queries, headDim, scale, qt);
  const auto* queryPairs = reinterpret_cast<const std::uint32_t*>(qt);
  for (int i = 0; i < kColumns; ++i) {
    largest[i] = -std::numeric_limits<float>::infinity();
    total[i] = 0.0f;
  }
  std::fill(sums, sums + std::size_t(16 * V) * sumStride, 0.0f);
  alignas(64) std::int32_t rowPosition[kColumns];
  for (int i = 0; i < kColumns; ++i) rowPosition[i] = i / heads;

  const int positions = std::min(end, firstCount + (queries - 1) / heads);
  const std::size_t keyRowBytes = stride * sizeof(std::uint16_t);
  const std::size_t pairRowBytes = 2 * keyRowBytes;
  // Sixteen positions' keys from j (zeros past `positions`).
  auto keyRows = [&](int j) -> const std::uint16_t* {
    if (j + kTileRows <= positions) return keys + keyIndex(j, 0, headDim);
    std::memset(keyTail, 0, kTileRows * keyRowBytes);
    std::memcpy(keyTail, keys + keyIndex(j, 0, headDim), std::size_t(positions - j) * keyRowBytes);
    return keyTail;
  };
  // Sixteen pairs of positions' values from j (even; zeros past `positions`, the second half of a
  // last pair of one position included).
  auto valueRows = [&](int j) -> const std::uint16_t* {
    if (j + 2 * kTileRows <= positions) return values + valueIndex(j, 0, headDim);
    std::memset(valueTail, 0, kTileRows * pairRowBytes);
    std::memcpy(valueTail, values + valueIndex(j, 0, headDim), std::size_t((positions - j) / 2) * pairRowBytes);
    if ((positions - j) % 2) {
      const std::uint16_t* last = values + valueIndex(positions - 1, 0, headDim);
      std::uint16_t* to = valueTail + valueIndex(positions - 1 - j, 0, headDim);
      for (int d = 0; d < headDim; ++d) to[2 * d] = last[2 * d];
    }
    return valueTail;
  };
  TileSession<Tiles> session(tiles);
  const std::size_t blockBytes = std::size_t(kBlockPositions) * keyRowBytes;
  for (int j0 = begin; j0 < positions; j0 += kBlockPositions) {
    const int count = std::min(kBlockPositions, positions - j0);
    // The next block's keys and values, into the second-level cache while this one is worked.
    if (j0 + 2 * kBlockPositions <= positions) {
      const auto* nextKeys = reinterpret_cast<const char*>(keys + keyIndex(j0 + kBlockPositions, 0, headDim));
      const auto* nextValues = reinterpret_cast<const char*>(values + valueIndex(j0 + kBlockPositions, 0, headDim));
      for (std::size_t at = 0; at < blockBytes; at += 64) {
        _mm_prefetch(nextKeys + at, _MM_HINT_T1);
        _mm_prefetch(nextValues + at, _MM_HINT_T1);
      }
    }
    // Scores: tiles 0 and 1 take two tiles of positions' keys, 2 and 3 the query rows' lanes, 4 to 7
    // the sums (positions by query rows).
    for (int s0 = 0; s0 < count; s0 += 2 * kTileRows) {
      const bool second = s0 + kTileRows < count;
      const std::uint16_t* first = keyRows(j0 + s0);
      const std::uint16_t* next = second ? keyRows(j0 + s0 + kTileRows) : nullptr;
      tiles.template zero<4>();
      tiles.template zero<5>();
      tiles.template zero<6>();
      tiles.template zero<7>();
      for (int d = 0; d < headDim; d += 32) {
        tiles.template load<0>(first + d, keyRowBytes);
        tiles.template load<2>(queryPairs + std::size_t(d / 2) * kColumns, kColumns * sizeof(std::uint32_t));
        tiles.template dpbf16ps<4, 0, 2>();
        if (V == 2) {
          tiles.template load<3>(queryPairs + std::size_t(d / 2) * kColumns + 16, kColumns * sizeof(std::uint32_t));
          tiles.template dpbf16ps<5, 0, 3>();
        }
        if (second) {
          tiles.template load<1>(next + d, keyRowBytes);
          tiles.template dpbf16ps<6, 1, 2>();
          if (V == 2) tiles.template dpbf16ps<7, 1, 3>();
        }
      }
      float* scores = tile + std::size_t(s0) * kColumns;
      tiles.template store<4>(scores, kColumns * sizeof(float));
      if (V == 2) tiles.template store<5>(scores + 16, kColumns * sizeof(float));
      if (second) {
        tiles.template store<6>(scores + kTileRows * kColumns, kColumns * sizeof(float));
        if (V == 2) tiles.template store<7>(scores + kTileRows * kColumns + 16, kColumns * sizeof(float));
      }
    }
    avx512::softmaxTile<V>(tile, count, j0, firstCount, queries, rowPosition, largest, total, alpha);
    weightRows<V>(tile, count, weights);
    // Weighted values, 32 lanes of the head at a time: tiles 0 and 1 take the weights of the query
    // rows' vectors, 2 and 3 sixteen lanes of values each, 4 to 7 the sums (query rows by lanes).
    for (int lane = 0; lane < headDim; lane += 32) {
      tiles.template zero<4>();
      tiles.template zero<5>();
      tiles.template zero<6>();
      tiles.template zero<7>();
      for (int s0 = 0; s0 < count; s0 += 2 * kTileRows) {
        const std::uint16_t* pairs = valueRows(j0 + s0);
        tiles.template load<0>(weights + s0, kBlockPositions * sizeof(std::uint16_t));
        tiles.template load<2>(pairs + 2 * std::size_t(lane), pairRowBytes);
        tiles.template load<3>(pairs + 2 * std::size_t(lane + 16), pairRowBytes);
        tiles.template dpbf16ps<4, 0, 2>();
        tiles.template dpbf16ps<5, 0, 3>();
        if (V == 2) {
          tiles.template load<1>(weights + std::size_t(kTileRows) * kBlockPositions + s0,
                                 kBlockPositions * sizeof(std::uint16_t));
          tiles.template dpbf16ps<6, 1, 2>();
          tiles.template dpbf16ps<7, 1, 3>();
        }
      }
      tiles.template store<4>(stage, 2 * 16 * sizeof(float));
      tiles.template store<5>(stage + 16, 2 * 16 * sizeof(float));
      if (V == 2) {
        tiles.template store<6>(stage + kTileRows * 32, 2 * 16 * sizeof(float));
        tiles.template store<7>(stage + kTileRows * 32 + 16, 2 * 16 * sizeof(float));
      }
      for (int i = 0; i < std::min(queries, 16 * V); ++i) {
        float* row = sums + std::size_t(i) * sumStride + lane;
        const __m512 factor = _mm512_set1_ps(alpha[i]);
        for (int c = 0; c < 2; ++c)
          _mm512_storeu_ps(row + 16 * c,
                           _mm512_fmadd_ps(_mm512_loadu_ps(row + 16 * c), factor, _mm512_loadu_ps(stage + 32 * i + 16 * c)));
      }
    }
  }
  avx512::finishRows(sums, sumStride, largest, total, queries, heads, headDim, out, ldo, stats);
}

template <class Tiles>
void attendRange(Tiles& tiles, const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                 const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                 float* scratch, int begin, int end, float* stats) {
  if (queries <= 16)
    return attendBlocks<1>(tiles, q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo,
                           scratch, begin, end, stats);
  attendBlocks<2>(tiles, q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo, scratch,
                  begin, end, stats);
}

// The set's entry points over `Tiles` (a new one for each call, on the calling thread); heads the
// tiles do not take go to the avx512bf16 set.
template <class Tiles>
struct Entries {
  static void leveledMatmul(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy, int r0,
                            int r1, float* scratch) {
    Tiles tiles;
    amx::leveledMatmul(tiles, w, x, m0, m1, y, ldy, r0, r1, scratch);
  }

  static void attendQueries(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                            const std::uint16_t* values, int firstCount, int headDim, float scale, float* out,
                            int ldo, float* scratch) {
    if (!attentionTakes(headDim)) {
      return detail::avx512Bf16Kernels()->attendQueries(q, ldq, queries, heads, keys, values, firstCount, headDim,
                                                        scale, out, ldo, scratch);
    }
    Tiles tiles;
    attendRange(tiles, q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo, scratch, 0,
                firstCount + queries, nullptr);
  }

  static void attendQueriesRange(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                                 const std::uint16_t* values, int firstCount, int headDim, float scale, int begin,
                                 int end, float* out, int ldo, float* stats, float* scratch) {
    if (!attentionTakes(headDim)) {
      return detail::avx512Bf16Kernels()->attendQueriesRange(q, ldq, queries, heads, keys, values, firstCount,
                                                             headDim, scale, begin, end, out, ldo, stats, scratch);
    }
    Tiles tiles;
    attendRange(tiles, q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out, ldo, scratch, begin,
                end, stats);
  }
};

// The amx set over `Tiles`: `base` (the avx512bf16 set) with the products of many tokens from the
// levels and the attention of several queries on the tiles.
template <class Tiles>
KernelSet tileSet(const KernelSet& base) {
  KernelSet set = base;
  set.isa = Isa::amx;
  set.tokenLevels = tokenLevels;
  set.leveledMatmul = Entries<Tiles>::leveledMatmul;
  // The tiles multiply both levels several times as fast as the vector units multiply one.
  set.tokenBytes = nullptr;
  set.byteMatmul = nullptr;
  set.attendQueries = Entries<Tiles>::attendQueries;
  set.attendQueriesRange = Entries<Tiles>::attendQueriesRange;
  return set;
}

}  // namespace
}  // namespace brisel::runtime::amx
