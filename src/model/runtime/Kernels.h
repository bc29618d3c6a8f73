#pragma once

#include "model/runtime/WeightMatrix.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::runtime {

// The instruction sets that the kernels are written for, lowest first. `generic` is the portable
// reference that every other path is tested against; `avx2` multiplies 4-bit codes in integer
// instructions (vpmaddubsw for one token, vpmaddwd for many); `avxvnni` is that set on the
// VEX-encoded byte and word dot products of processors that have them without AVX-512 (vpdpbusd,
// vpdpwssd); `avx512vnni` is the AVX-512 set whose 4-bit products run on integer dot products
// (vpdpbusd for one token, vpdpwssd for many); `avx512bf16` is that set with attention of several
// queries on bf16 dot products (vdpbf16ps); `amx` is that set with the 4-bit products of many
// tokens and the attention of several queries on the processor's tiles (tdpbusd, tdpbf16ps).
enum class Isa { generic, avx2, avxvnni, avx512, avx512vnni, avx512bf16, amx };

std::string_view isaName(Isa isa);

// Tokens per tile of the activations that `KernelSet::matmul` reads. A caller pads them to a
// multiple of `kTokenAlignment` tokens (with zeros).
constexpr int kTokenAlignment = 32;
// Inputs per block of a matrix product; the dequantised weights of one block stay in cache.
constexpr int kMatmulBlockCols = 256;
// Largest number of rows that one matmul call may cover (the scratch is sized for it).
constexpr int kMatmulMaxRows = 48;
// Largest number of tokens that one matmul call may cover.
constexpr int kMatmulMaxTokens = 256;
// Floats of scratch that one matmul call needs.
constexpr std::size_t kMatmulScratchFloats =
    std::size_t(kMatmulMaxRows + 16) * kMatmulBlockCols + std::size_t(kMatmulMaxRows + 16) * kMatmulMaxTokens;

// Where input k of token m sits in activations laid out for matmul with `cols` inputs: in tiles of
// kTokenAlignment tokens, each tile holding its tokens' input k side by side, input after input, so
// that a product walks every tile front to back.
inline std::size_t tiledActivationIndex(int cols, int k, int m) {
  return (std::size_t(m / kTokenAlignment) * std::size_t(cols) + std::size_t(k)) * kTokenAlignment +
         std::size_t(m % kTokenAlignment);
}

// The ldy that asks a product for its results as tiled activations (see KernelSet::matmul).
constexpr int kTiledOutput = 0;

// The key-value cache as the attention kernels read it: one key-value head's keys and values in
// bf16 (the high half of a float, rounded to nearest even). Keys lie position after position,
// headDim apiece. Values lie in pairs of positions: entry d of positions 2u and 2u + 1 side by side,
// so that one 32-bit word holds a dimension of two positions and a product with the weights of two
// positions reads both at once. A value pair whose second position is past the end holds anything
// there; the kernels never let it into a result.
inline std::size_t keyIndex(int position, int d, int headDim) {
  return std::size_t(position) * std::size_t(headDim) + std::size_t(d);
}
inline std::size_t valueIndex(int position, int d, int headDim) {
  return (std::size_t(position / 2) * std::size_t(headDim) + std::size_t(d)) * 2 + std::size_t(position % 2);
}

// Most queries that one KernelSet::attendQueries call may cover.
constexpr int kAttendMaxQueries = 32;
// Floats of scratch that attendQueries needs besides one per position it reads (see there): the
// tiled loop's transposed queries, scores, running statistics and output rows, and room for its
// products (a tile of 24 keys and one of 24 values of up to 256 lanes as floats).
constexpr std::size_t kAttendScratchFloats = std::size_t(256 + 24 + 3 + 272) * kAttendMaxQueries + 2 * 24 * 256;

// Several tokens' activations, laid out in tiles of kTokenAlignment tokens (tiledActivationIndex),
// as one 16-bit word per token and input, x ~ step * word with |word| <= 127 * 254: the two 8-bit
// levels of VectorOperand's, 254 * coarse + fine, in one. For tile T, pair of inputs p (inputs 2p
// and 2p + 1) and token j of the tile, the pair's two words lie in the 32-bit word
// (T * cols / 2 + p) * kTokenAlignment + j of `words` (input 2p in the low half), so one 64-byte
// load holds two inputs of sixteen tokens; the step and the sum of x of group g and token j of tile
// T are at (T * cols / groupSize + g) * kTokenAlignment + j.
struct TokenLevels {
  const std::int16_t* words = nullptr;
  const float* steps = nullptr;
  const float* sums = nullptr;
  int cols = 0;
  int groupSize = 0;
};

// Several tokens' activations in tiles of kTokenAlignment tokens as one 8-bit level per input and
// token, x ~ step * q with |q| <= 127: the step from the largest magnitude of each group of
// `groupSize` inputs of a token (largest * (1 / 127), q = x * (1 / step) rounded to nearest even),
// so each input is off by at most half a step, 1/254 of its group's largest; the level is kept as
// the signed byte q, the operand of a byte dot product (vpdpbusd) that is read as signed. For tile
// T, run of four inputs p (inputs 4p to 4p + 3) and token j of the tile, the run's four bytes lie in
// the 32-bit word (T * cols / 4 + p) * kTokenAlignment + j of `bytes` (input 4p in the low byte), so
// one 64-byte load holds four inputs of sixteen tokens; steps and sums as TokenLevels has them, and
// beside them each group's `offsets`: kByteCodeCentre * (sum - step * sum(q)), the centre's share of
// the group's rounding (KernelSet::byteMatmul).
struct TokenBytes {
  const std::uint8_t* bytes = nullptr;
  const float* steps = nullptr;
  const float* sums = nullptr;
  const float* offsets = nullptr;
  int cols = 0;
  int groupSize = 0;
};

// The code that the byte products centre 4-bit codes on (KernelSet::byteMatmul).
constexpr int kByteCodeCentre = 8;

// Where TokenBytes hold input k of token m, in bytes from `bytes`, for `cols` inputs.
inline std::size_t tokenByteIndex(int cols, int k, int m) {
  return ((std::size_t(m / kTokenAlignment) * std::size_t(cols / 4) + std::size_t(k / 4)) * kTokenAlignment +
          std::size_t(m % kTokenAlignment)) *
             4 +
         std::size_t(k % 4);
}

// Where the amx set's TokenLevels hold level `level` (0 coarse, 1 fine) of input k of token m, in bytes
// from `words`, for `cols` inputs: per tile of kTokenAlignment tokens, per run of 64 inputs and per
// sixteen tokens of the tile, one 1 KiB block per level of sixteen rows of 64 bytes, row r holding
// inputs 4r to 4r + 3 of each of the sixteen tokens in turn: the second operand of tdpbusd.
inline std::size_t amxLevelByte(int cols, int k, int m, int level) {
  const std::size_t block =
      (std::size_t(m / kTokenAlignment) * std::size_t(cols / 64) + std::size_t(k / 64)) * 4 +
      std::size_t(m % kTokenAlignment / 16) * 2 + std::size_t(level);
  return block * 1024 + std::size_t(k % 64 / 4) * 64 + std::size_t(m % 16) * 4 + std::size_t(k % 4);
}

// A vector prepared once for products with every quantised matrix of one group size.
struct VectorOperand {
  const float* x = nullptr;          // the inputs
  const float* groupSums = nullptr;  // sum of x over each group of inputs
  // x regrouped per 32 inputs as the 16 even-indexed then the 16 odd-indexed ones, matching the
  // two codes of each byte of a 4-bit row; present when the input count is a multiple of 32 and
  // the levels below are not.
  const float* pairs = nullptr;
  // x in two 8-bit levels per group, x ~ step * (254 * coarse + fine) with both in [-127, 127], so
  // 4-bit rows can be multiplied with integer instructions at close to float accuracy (the error is
  // at most 1/64516 of the group's largest input). Each run of 128 inputs holds its 64 even-indexed
  // then its 64 odd-indexed inputs, matching the low and high codes of a row's 64 bytes. Present when
  // the input count is a multiple of 128, the group size is a multiple of 32 that divides 128 or is a
  // multiple of it, and x is finite and no group is tiny (kSmallestLeveledInput).
  const std::int8_t* coarse = nullptr;
  const std::int8_t* fine = nullptr;
  const float* steps = nullptr;  // one per group
};

// A group whose largest input is below this (and not zero) keeps float products: its steps would
// underflow.
constexpr float kSmallestLeveledInput = 1e-30f;

// Fills `sums` (n / groupSize floats) and, when the kernels in use multiply with levels, `levels`
// (2 * n bytes) and `steps` (n / groupSize floats) are given and the conditions above hold, the two
// 8-bit levels of x; otherwise, when n % 32 == 0, `pairs` (n floats).
VectorOperand prepareVector(const float* x, int n, int groupSize, float* sums, float* pairs,
                            std::int8_t* levels = nullptr, float* steps = nullptr);

// prepareVector for a vector that several threads write in parts: each part is prepared as soon as
// it is complete, and finish() then gives the same operand as prepareVector on the whole. Parts
// start on multiples of unit() inputs and end on one or at n; prepare() may run concurrently on
// disjoint parts, and finish() after all of them.
class PartwiseVector {
 public:
  PartwiseVector(const float* x, int n, int groupSize, float* sums, float* pairs,
                 std::int8_t* levels = nullptr, float* steps = nullptr);
  int unit() const { return unit_; }
  void prepare(int begin, int end);
  VectorOperand finish();

 private:
  void prepareFloats(int begin, int end);

  const float* x_;
  int n_, groupSize_;
  float *sums_, *pairs_, *steps_;
  std::int8_t* levels_;
  bool leveled_ = false;
  int unit_ = 1;
  std::atomic<bool> unleveled_{false};
};

// One implementation of the hot loops. All functions are pure and thread-safe; parallelism is the
// caller's (each call covers a slice of rows or tokens).
struct KernelSet {
  Isa isa = Isa::generic;

  // y[r - r0] = sum_k W[r][k] * x[k] for r in [r0, r1); a quantised W needs the operand prepared
  // for its group size.
  void (*matvec)(const WeightMatrix& w, const VectorOperand& x, float* y, int r0, int r1) = nullptr;

  // Y[m * ldy + r] = sum_k W[r][k] * X[tiledActivationIndex(W.cols, k, m)] for m in [m0, m1) and r
  // in [r0, r1). m0 is a multiple of kTokenAlignment, m1 - m0 <= kMatmulMaxTokens, r1 - r0 <=
  // kMatmulMaxRows, and the tiles of X up to token m0 + round_up(m1 - m0, kTokenAlignment) exist.
  // `scratch` holds kMatmulScratchFloats. With ldy == kTiledOutput, Y is written as the tiled
  // activations of the next product instead, at Y[tiledActivationIndex(W.rows, r, m)].
  void (*matmul)(const WeightMatrix& w, const float* x, int m0, int m1, float* y, int ldy, int r0, int r1,
                 float* scratch) = nullptr;

  // Row `row` of W, inputs [k0, k1), decoded into out (used for embeddings).
  void (*decodeRow)(const WeightMatrix& w, int row, int k0, int k1, float* out) = nullptr;

  float (*dot)(const float* a, const float* b, int n) = nullptr;
  // y += a * x
  void (*axpy)(float a, const float* x, float* y, int n) = nullptr;

  // Attention of one query over n positions of one head of the cache (keyIndex, valueIndex):
  // out = sum_j p_j * values_j with p = softmax(scale * q . keys_j). `scores` holds n floats.
  void (*attend)(const float* q, const std::uint16_t* keys, const std::uint16_t* values, int n, int headDim,
                 float scale, float* out, float* scores) = nullptr;

  // The two 8-bit levels of x, each group's step and each group's sum, laid out as VectorOperand
  // describes (n % 128 == 0, groupSize a multiple of 32 that divides 128 or is a multiple of it);
  // false, with the outputs unspecified, when x is not finite or a group is tiny. Null in a set
  // whose products read x as floats: the levels would only cost time there.
  bool (*levels)(const float* x, int n, int groupSize, std::int8_t* coarse, std::int8_t* fine, float* steps,
                 float* sums) = nullptr;

  // Causal attention of `queries` query rows (queries <= kAttendMaxQueries, a multiple of `heads`)
  // of consecutive positions, `heads` query heads per position that share these keys and values (a
  // group of grouped-query attention, read once for all of them): row i is head i % heads of
  // position i / heads, at q + (i / heads) * ldq + (i % heads) * headDim, and sees the first
  // firstCount + i / heads positions (firstCount >= 1); its result is attend's (the bf16 set's with
  // the query times the scale and the softmax weights rounded to bf16), written to the same place in
  // out (stride ldo). `scratch` holds max(kAttendScratchFloats, firstCount + queries) floats.
  void (*attendQueries)(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                        const std::uint16_t* values, int firstCount, int headDim, float scale, float* out,
                        int ldo, float* scratch) = nullptr;

  // gate[i] = gate[i] / (1 + e^-gate[i]) * up[i]: the gated activation of a feed-forward block.
  void (*swiglu)(float* gate, const float* up, int n) = nullptr;

  // Integer products of many tokens; null in the sets that multiply floats.
  //
  // tokenLevels fills the TokenLevels of groups [g0, g1) of the tiles [t0, t1) of tiled
  // activations with `cols` inputs (cols % 4 == 0, groupSize % 4 == 0): `words` holds
  // cols * kTokenAlignment 16-bit words per tile, `steps` and `sums` cols / groupSize *
  // kTokenAlignment floats. False, with the outputs unspecified, when an input is not finite or a
  // group of a token is tiny (kSmallestLeveledInput): the product must then read floats.
  bool (*tokenLevels)(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1,
                      std::int16_t* words, float* steps, float* sums) = nullptr;
  // matmul's product from the levels, for 4-bit matrices that leveledMatmulHandles; the same
  // bounds on rows, tokens and scratch, and the same output layouts.
  void (*leveledMatmul)(const WeightMatrix& w, const TokenLevels& x, int m0, int m1, float* y, int ldy,
                        int r0, int r1, float* scratch) = nullptr;

  // attendQueries over the positions [begin, end) alone (begin a multiple of kAttendRangeAlignment),
  // so that a few queries over a long cache can be split over threads: row i of out gets the sum
  // over the positions j in the range that query row i sees of e^(score_j - m_i) * values_j, unscaled,
  // and stats[2i], stats[2i + 1] get m_i (the largest such score, -infinity when query i sees none)
  // and the sum of those weights. mergeAttention combines the ranges. Null where there is no such
  // kernel; the caller then attends over all positions at once. `scratch` as attendQueries'.
  void (*attendQueriesRange)(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                             const std::uint16_t* values, int firstCount, int headDim, float scale, int begin,
                             int end, float* out, int ldo, float* stats, float* scratch) = nullptr;

  // Products of many tokens from one 8-bit level of the activations (TokenBytes), twice the products
  // per instruction of the two levels, at 1/254 of each group's largest input where the levels keep
  // 1/64516; null in the sets without them, which keep the levels' or the floats' product. A model
  // that has them uses them for every product of several tokens that leveledMatmulHandles.
  //
  // tokenBytes fills the TokenBytes of groups [g0, g1) of the tiles [t0, t1) of tiled activations
  // with `cols` inputs (cols % 4 == 0, groupSize % 4 == 0), as tokenLevels does its levels: `bytes`
  // holds cols * kTokenAlignment bytes per tile; false, with the outputs unspecified, when an input
  // is not finite or a group of a token is tiny (kSmallestLeveledInput).
  bool (*tokenBytes)(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1,
                     std::uint8_t* bytes, float* steps, float* sums, float* offsets) = nullptr;
  // matmul's product from the bytes, for 4-bit matrices that leveledMatmulHandles, with groups of
  // the bytes' size; the same bounds on rows, tokens and scratch, and the same output layouts. Each
  // weight is taken as scale * (code - kByteCodeCentre) + (bias + kByteCodeCentre * scale), the same
  // number, so that group g of a row adds scale * step * sum((code - kByteCodeCentre) * q) + (bias +
  // kByteCodeCentre * scale) * sum(x): its inputs' rounding meets the centred codes, half as heavy
  // as codes of 0 to 15, and the rest of the weights meets the exact sums. That sum is the same as
  // scale * (step * sum(code * q) + offset) + bias * sum(x), which the codes of 0 to 15 give
  // directly, with the group's offset from the bytes.
  void (*byteMatmul)(const WeightMatrix& w, const TokenBytes& x, int m0, int m1, float* y, int ldy, int r0,
                     int r1, float* scratch) = nullptr;
};

// Ranges of attendQueriesRange start on multiples of this many positions.
constexpr int kAttendRangeAlignment = 24;

// out = the attention of one query from `parts` ranges of attendQueriesRange: part p's unscaled
// row at sums + p * partStride and its statistics at stats + p * statsStride.
void mergeAttention(const float* sums, std::size_t partStride, const float* stats, std::size_t statsStride,
                    int parts, int headDim, float* out);

// True when KernelSet::leveledMatmul multiplies this matrix: 4-bit codes in groups of 64 or 128.
bool leveledMatmulHandles(const WeightMatrix& w);

// Whether this processor and build can run `isa`.
bool isaSupported(Isa isa);
std::vector<Isa> supportedIsas();

// The kernels in use: the best supported set, chosen once from cpuid, unless a test or a
// benchmark selected another with useKernels(). The environment variable BRISEL_RUNTIME_KERNELS
// (generic, avx2, avxvnni, avx512, avx512vnni, avx512bf16 or amx) caps the choice at that set, so that
// a lower set can be run and measured on a processor that has a higher one. Not to be switched while
// a model is running.
//
// The amx set is supported where cpuid reports the tiles with their int8 and bf16 products beside
// the avx512bf16 set, the operating system saves their state (XCR0) and grants this process their
// data (asked once, with arch_prctl), and its products agree with the avx512bf16 set's on a fixed
// block at first use (detail::selfChecked): where they do not, one line is logged and avx512bf16
// takes its place.
const KernelSet& kernels();
const KernelSet& kernelsFor(Isa isa);  // throws RuntimeError when unsupported
void useKernels(Isa isa);

// True when the fast kernels of a set handle this matrix; others go to the generic set.
bool fastKernelsHandle(const WeightMatrix& w);

// Sum of x over each run of `groupSize` inputs.
void groupSums(const float* x, int n, int groupSize, float* out);

namespace detail {
const KernelSet& genericKernels();
void genericSwiglu(float* gate, const float* up, int n);
// A set's products with cached keys and values, one position at a time: q . key for a key of n
// entries, and y += a * value of `position` for a head's values (valueIndex).
struct CachedRowOps {
  float (*keyDot)(const float* q, const std::uint16_t* key, int n);
  void (*valueAxpy)(float a, const std::uint16_t* values, int position, float* y, int n);
};
// Attention one position at a time.
void attendByPositions(const CachedRowOps& ops, const float* q, const std::uint16_t* keys,
                       const std::uint16_t* values, int n, int headDim, float scale, float* out,
                       float* scores);
// attendQueries as one `attend` call per query.
void attendEachQuery(void (*attend)(const float*, const std::uint16_t*, const std::uint16_t*, int, int, float,
                                    float*, float*),
                     const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                     const std::uint16_t* values, int firstCount, int headDim, float scale, float* out,
                     int ldo, float* scratch);
// attendQueriesRange one query and one position at a time; `scores` holds end - begin floats.
void attendRangeByPositions(const CachedRowOps& ops, const float* q, int ldq, int queries, int heads,
                            const std::uint16_t* keys, const std::uint16_t* values, int firstCount,
                            int headDim, float scale, int begin, int end, float* out, int ldo, float* stats,
                            float* scores);
const KernelSet* avx2Kernels();        // null when the build lacks them
const KernelSet* avxVnniKernels();     // null when the build lacks them
const KernelSet* avx512Kernels();      // null when the build lacks them
const KernelSet* avx512VnniKernels();  // null when the build lacks them
const KernelSet* avx512Bf16Kernels();  // null when the build lacks them
const KernelSet* amxKernels();         // null when the build lacks them
// How `candidate`'s products of many tokens from the levels and its attention of several queries
// differ from `reference`'s on a fixed small block, beyond what their rounding explains; nullopt
// when they agree. Both sets must have those kernels.
std::optional<std::string> kernelsDisagree(const KernelSet& candidate, const KernelSet& reference);
// `candidate` when it agrees with `reference` (kernelsDisagree), else null, with one warning in the
// log that says how they differ and that `reference`'s set is used.
const KernelSet* selfChecked(const KernelSet* candidate, const KernelSet& reference);
// The plain definitions of tokenBytes and byteMatmul that the sets' versions are tested against:
// the same levels to the byte, and the same integer sums scaled in double precision.
bool referenceTokenBytes(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1,
                         std::uint8_t* bytes, float* steps, float* sums, float* offsets);
void referenceByteMatmul(const WeightMatrix& w, const TokenBytes& x, int m0, int m1, float* y, int ldy,
                         int r0, int r1);
// Makes `set` the one in use, as useKernels does, for a set that the dispatch does not hand out (the
// tests' amx set over a model of the tiles); it must outlive its use.
void useKernelSet(const KernelSet& set);
// The set that BRISEL_RUNTIME_KERNELS names, or nullopt when it is unset; throws RuntimeError for a
// name that is not a kernel set.
std::optional<Isa> requestedIsa(const char* value);
}  // namespace detail

}  // namespace brisel::runtime
