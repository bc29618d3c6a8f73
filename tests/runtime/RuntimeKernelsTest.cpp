#include "model/runtime/DType.h"
#include "model/runtime/Kernels.h"
#include "model/runtime/LanguageModel.h"
#include "model/runtime/RowStreams.h"
#include "model/runtime/RuntimeError.h"
#include "runtime/KernelsUnderTest.h"
#include "support/ExpectedKernels.h"
#include "support/TinyModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>

namespace brisel::runtime {
namespace {

using test::kAmxTileModel;
using test::KernelsUnderTest;

// A random matrix in memory, in the layout a model file has, or in the runtime's own.
struct MatrixFixture {
  std::vector<unsigned char> packed, scales, biases, dense, streams;
  WeightMatrix w;

  MatrixFixture(int rows, int cols, int bits, int groupSize, DType scaleType, DType denseType, unsigned seed,
                WeightLayout layout = WeightLayout::files) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    w.rows = rows;
    w.cols = cols;
    w.bits = bits;
    auto put = [](std::vector<unsigned char>& out, DType type, float value) {
      if (type == DType::f32) {
        out.insert(out.end(), reinterpret_cast<unsigned char*>(&value),
                   reinterpret_cast<unsigned char*>(&value) + 4);
      } else {
        std::uint16_t bits16 = type == DType::bf16 ? floatToBf16(value) : floatToF16(value);
        out.push_back(std::uint8_t(bits16 & 0xFF));
        out.push_back(std::uint8_t(bits16 >> 8));
      }
    };
    if (bits == 0) {
      for (int i = 0; i < rows * cols; ++i) put(dense, denseType, uniform(rng));
      w.dense = dense.data();
      w.denseType = denseType;
      return;
    }
    w.groupSize = groupSize;
    packed.assign(std::size_t(rows) * std::size_t(cols) * std::size_t(bits) / 8, 0);
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = std::uint8_t(rng());
    for (int i = 0; i < rows * (cols / groupSize); ++i) {
      put(scales, scaleType, 0.01f + 0.05f * std::abs(uniform(rng)));
      put(biases, scaleType, 0.5f * uniform(rng));
    }
    w.packed = packed.data();
    w.scales = scales.data();
    w.biases = biases.data();
    w.scaleType = w.biasType = scaleType;
    if (layout == WeightLayout::rowStreams) {
      streams.assign(rowStreamStride(w) * std::size_t(rows), 0xEE);
      writeRowStreams(w, 0, rows, streams.data());
      w = rowStreamMatrix(w, streams.data());
    }
  }
};

std::string layoutName(WeightLayout layout) { return layout == WeightLayout::files ? "" : "_rows"; }

// Products write into rows of `ldy` floats with this many to spare, and a row to spare after the
// last token; those must keep this value.
constexpr int kOutputMargin = 5;
constexpr float kUntouched = 12345.0f;

void expectOnlyResultsWritten(const std::vector<float>& out, int tokens, int rows, int ldy) {
  for (int t = 0; t <= tokens; ++t) {
    for (int r = t < tokens ? rows : 0; r < ldy; ++r)
      ASSERT_EQ(out[std::size_t(t) * std::size_t(ldy) + std::size_t(r)], kUntouched)
          << "token " << t << " entry " << r;
  }
}

// `tiled` holds the results of `out` (rows of ldy floats) as tiled activations of `rows` inputs, and
// its padding tokens are untouched.
void expectTiledResults(const std::vector<float>& tiled, const std::vector<float>& out, int tokens, int rows,
                        int ldy) {
  const int padded = int(tiled.size()) / rows;
  for (int t = 0; t < padded; ++t) {
    for (int r = 0; r < rows; ++r) {
      const float expected =
          t < tokens ? out[std::size_t(t) * std::size_t(ldy) + std::size_t(r)] : kUntouched;
      ASSERT_EQ(tiled[tiledActivationIndex(rows, r, t)], expected) << "token " << t << " row " << r;
    }
  }
}

struct KernelCase {
  const char* name;
  int rows, cols, bits, groupSize;
  DType scaleType, denseType;
};

void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.name; }

class KernelsAgreeWithTheDefinition
    : public ::testing::TestWithParam<std::tuple<KernelCase, Isa, WeightLayout>> {};

// In both layouts of the quantised matrices: the files' and the runtime's rows (RowStreams.h).
TEST_P(KernelsAgreeWithTheDefinition, MatvecMatmulAndDecode) {
  const auto& [c, isa, layout] = GetParam();
  if (!isaSupported(isa)) GTEST_SKIP() << "processor lacks " << isaName(isa);
  if (layout == WeightLayout::rowStreams && c.bits == 0) GTEST_SKIP() << "no rows to lay out";
  const KernelSet& k = kernelsFor(isa);
  MatrixFixture m(c.rows, c.cols, c.bits, c.groupSize, c.scaleType, c.denseType, 7, layout);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);

  // Decoding a row slice.
  std::vector<float> decoded(std::size_t(c.cols));
  int row = c.rows - 1;
  k.decodeRow(m.w, row, 0, c.cols, decoded.data());
  // Fused multiply-add may round scale * q + bias once instead of twice.
  for (int col = 0; col < c.cols; ++col)
    ASSERT_NEAR(decoded[std::size_t(col)], m.w.at(row, col), 1e-5) << "col " << col;

  auto reference = [&](const float* x, int r) {
    double sum = 0;
    for (int col = 0; col < c.cols; ++col) sum += double(m.w.at(r, col)) * x[col];
    return sum;
  };
  auto tolerance = [&](const float* x) {
    double norm = 0;
    for (int col = 0; col < c.cols; ++col) norm += std::abs(x[col]);
    return 1e-5 * norm + 1e-5;
  };

  // Matrix-vector over a row range that starts and ends off any tile boundary.
  std::vector<float> x(std::size_t(c.cols));
  for (auto& v : x) v = uniform(rng);
  std::vector<float> sums(std::size_t(c.cols), 0.0f), pairs(std::size_t(c.cols)), steps(std::size_t(c.cols));
  std::vector<std::int8_t> levels(2 * std::size_t(c.cols));
  VectorOperand operand;
  operand.x = x.data();
  if (c.bits)
    operand =
        prepareVector(x.data(), c.cols, c.groupSize, sums.data(), pairs.data(), levels.data(), steps.data());
  int r0 = 1, r1 = c.rows - 2;
  std::vector<float> y(std::size_t(r1 - r0));
  k.matvec(m.w, operand, y.data(), r0, r1);
  for (int r = r0; r < r1; ++r)
    EXPECT_NEAR(y[std::size_t(r - r0)], reference(x.data(), r), tolerance(x.data())) << "row " << r;

  // Matrix-matrix: a partial tile of tokens in the tiled layout (37 ends on a few tokens past a whole
  // register, 52 on more than one register), rows in slices of at most kMatmulMaxRows, the tokens
  // in one call and again in two that start on different tiles.
  for (const int tokens : {37, 52}) {
    const int padded = 64;
    std::vector<float> xt(std::size_t(c.cols) * padded, 0.0f), xs(std::size_t(tokens) * std::size_t(c.cols));
    for (int t = 0; t < tokens; ++t) {
      for (int col = 0; col < c.cols; ++col) {
        float v = uniform(rng);
        xs[std::size_t(t) * std::size_t(c.cols) + std::size_t(col)] = v;
        xt[tiledActivationIndex(c.cols, col, t)] = v;
      }
    }
    std::vector<float> scratch(kMatmulScratchFloats);
    for (const auto& splits : {std::vector<std::pair<int, int>>{{0, tokens}},
                               std::vector<std::pair<int, int>>{{0, 32}, {32, tokens}}}) {
      // Results go to rows of a wider matrix whose other entries must stay as they are; slices run
      // last first, so one that wrote past its rows would not be written over by the next.
      const int ldy = c.rows + kOutputMargin;
      std::vector<float> out(std::size_t(tokens + 1) * std::size_t(ldy), kUntouched);
      for (auto [m0, m1] : splits) {
        for (int start = (c.rows - 1) / kMatmulMaxRows * kMatmulMaxRows; start >= 0;
             start -= kMatmulMaxRows) {
          k.matmul(m.w, xt.data(), m0, m1, out.data(), ldy, start, std::min(c.rows, start + kMatmulMaxRows),
                   scratch.data());
        }
      }
      for (int t = 0; t < tokens; ++t) {
        const float* xrow = xs.data() + std::size_t(t) * std::size_t(c.cols);
        for (int r = 0; r < c.rows; ++r) {
          ASSERT_NEAR(out[std::size_t(t) * std::size_t(ldy) + std::size_t(r)], reference(xrow, r),
                      tolerance(xrow))
              << "token " << t << " row " << r << " in " << splits.size() << " calls";
        }
      }
      expectOnlyResultsWritten(out, tokens, c.rows, ldy);
      // Asked for tiled activations, the same products land where the next product reads them.
      std::vector<float> tiled(std::size_t(c.rows) * std::size_t(padded), kUntouched);
      for (auto [m0, m1] : splits) {
        for (int start = 0; start < c.rows; start += kMatmulMaxRows)
          k.matmul(m.w, xt.data(), m0, m1, tiled.data(), kTiledOutput, start,
                   std::min(c.rows, start + kMatmulMaxRows), scratch.data());
      }
      expectTiledResults(tiled, out, tokens, c.rows, ldy);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KernelsAgreeWithTheDefinition,
    ::testing::Combine(
        ::testing::Values(KernelCase{"q4g64bf16", 53, 320, 4, 64, DType::bf16, DType::f32},
                          KernelCase{"q4g128f16", 50, 512, 4, 128, DType::f16, DType::f32},
                          // More than 16 groups per row: whole and partial runs of group scales.
                          KernelCase{"q4g64wide", 9, 1280, 4, 64, DType::bf16, DType::f32},
                          KernelCase{"q8g64wideF16", 6, 1152, 8, 64, DType::f16, DType::f32},
                          // Rows long enough to be taken one at a time, with a short last run of groups.
                          KernelCase{"q4g64long", 8, 2176, 4, 64, DType::bf16, DType::f32},
                          KernelCase{"q4g32f32", 49, 96, 4, 32, DType::f32, DType::f32},
                          KernelCase{"q8g64bf16", 61, 256, 8, 64, DType::bf16, DType::f32},
                          KernelCase{"q8g128f32", 17, 384, 8, 128, DType::f32, DType::f32},
                          KernelCase{"denseBf16", 45, 192, 0, 0, DType::f32, DType::bf16},
                          KernelCase{"denseF16", 13, 128, 0, 0, DType::f32, DType::f16},
                          KernelCase{"denseF32Odd", 7, 100, 0, 0, DType::f32, DType::f32}),
        ::testing::Values(Isa::generic, Isa::avx2, Isa::avxvnni, Isa::avx512, Isa::avx512vnni,
                          Isa::avx512bf16, Isa::amx),
        ::testing::Values(WeightLayout::files, WeightLayout::rowStreams)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::string(isaName(std::get<1>(info.param))) +
             layoutName(std::get<2>(info.param));
    });

// A one-token product's slice, whatever rows it starts and ends on and however many (the vector sets
// take rows several side by side, the last ones fewer), gives each row the result that row alone
// gets, to the bit, and that the definition gives: a decode step's results do not depend on where
// its threads' slices fall. Both layouts, groups of 64 and 128, every type of scales.
struct SliceCase {
  const char* name;
  int cols, groupSize;
  DType scaleType;
};

void PrintTo(const SliceCase& c, std::ostream* out) { *out << c.name; }

class OneTokenSlices : public ::testing::TestWithParam<std::tuple<SliceCase, Isa, WeightLayout>> {};

TEST_P(OneTokenSlices, GiveEachRowItsOwnResult) {
  const auto& [c, isa, layout] = GetParam();
  if (!isaSupported(isa)) GTEST_SKIP() << "processor lacks " << isaName(isa);
  const KernelSet& k = kernelsFor(isa);
  constexpr int kRows = 23;
  MatrixFixture m(kRows, c.cols, 4, c.groupSize, c.scaleType, DType::f32, 11, layout);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  std::vector<float> x(std::size_t(c.cols));
  for (auto& v : x) v = uniform(rng);
  std::vector<float> sums(std::size_t(c.cols)), pairs(std::size_t(c.cols)), steps(std::size_t(c.cols));
  std::vector<std::int8_t> levels(2 * std::size_t(c.cols));
  const VectorOperand operand =
      prepareVector(x.data(), c.cols, c.groupSize, sums.data(), pairs.data(), levels.data(), steps.data());
  std::vector<float> alone(kRows);
  for (int r = 0; r < kRows; ++r) k.matvec(m.w, operand, alone.data() + r, r, r + 1);
  double norm = 0;
  for (float v : x) norm += std::abs(v);
  for (int r = 0; r < kRows; ++r) {
    double sum = 0;
    for (int col = 0; col < c.cols; ++col) sum += double(m.w.at(r, col)) * x[std::size_t(col)];
    EXPECT_NEAR(alone[std::size_t(r)], sum, 1e-5 * norm + 1e-5) << "row " << r;
  }
  for (int r0 = 0; r0 < 5; ++r0) {
    for (int count = 1; r0 + count <= kRows; ++count) {
      std::vector<float> y(std::size_t(count) + 1, kUntouched);
      k.matvec(m.w, operand, y.data(), r0, r0 + count);
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(y[std::size_t(i)], alone[std::size_t(r0 + i)]) << "row " << r0 + i << " of " << count << " from " << r0;
      ASSERT_EQ(y[std::size_t(count)], kUntouched) << count << " rows from " << r0;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OneTokenSlices,
    ::testing::Combine(::testing::Values(SliceCase{"g64bf16", 384, 64, DType::bf16},
                                         // More than 16 groups per row, the last run of them short.
                                         SliceCase{"g64f16wide", 1280, 64, DType::f16},
                                         SliceCase{"g128f32", 640, 128, DType::f32}),
                       ::testing::Values(Isa::generic, Isa::avx2, Isa::avxvnni, Isa::avx512, Isa::avx512vnni,
                                         Isa::avx512bf16, Isa::amx),
                       ::testing::Values(WeightLayout::files, WeightLayout::rowStreams)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::string(isaName(std::get<1>(info.param))) +
             layoutName(std::get<2>(info.param));
    });

// Activations of `tokens` tokens in the tiled layout (padded to whole tiles with zeros), row-major
// beside them for the reference, and their levels for the integer products.
struct TokenFixture {
  int cols, tokens, padded;
  std::vector<float> rows, tiled, steps, sums;
  std::vector<std::int16_t> words;

  TokenFixture(int cols, int tokens, int groupSize, const std::function<float(int, int)>& input)
      : cols(cols),
        tokens(tokens),
        padded((tokens + kTokenAlignment - 1) / kTokenAlignment * kTokenAlignment) {
    rows.resize(std::size_t(tokens) * std::size_t(cols));
    tiled.assign(std::size_t(cols) * std::size_t(padded), 0.0f);
    for (int t = 0; t < tokens; ++t) {
      for (int col = 0; col < cols; ++col) {
        float v = input(t, col);
        rows[std::size_t(t) * std::size_t(cols) + std::size_t(col)] = v;
        tiled[tiledActivationIndex(cols, col, t)] = v;
      }
    }
    words.assign(std::size_t(cols) * std::size_t(padded), 9999);
    steps.assign(std::size_t(cols / groupSize) * std::size_t(padded), NAN);
    sums.assign(steps.size(), NAN);
  }
  // Levels made in two calls over different tiles and groups, as a model's threads make them.
  bool level(const KernelSet& k, int groupSize) {
    const int tiles = padded / kTokenAlignment, groups = cols / groupSize;
    bool ok = true;
    for (auto [t0, t1, g0, g1] :
         {std::tuple{0, tiles, 0, groups / 2}, std::tuple{0, tiles, groups / 2, groups}}) {
      ok = k.tokenLevels(tiled.data(), cols, groupSize, t0, t1, g0, g1, words.data(), steps.data(),
                         sums.data()) &&
           ok;
    }
    return ok;
  }
  TokenLevels levels(int groupSize) const {
    return {words.data(), steps.data(), sums.data(), cols, groupSize};
  }

  // The one-level bytes (TokenBytes) of the same activations, made by a set's tokenBytes or by the
  // reference, in two calls as level() makes the levels.
  using MakeBytes = bool (*)(const float*, int, int, int, int, int, int, std::uint8_t*, float*, float*,
                             float*);
  std::vector<std::uint8_t> bytes;
  std::vector<float> byteSteps, byteSums, byteOffsets;
  bool levelBytes(MakeBytes make, int groupSize) {
    bytes.assign(std::size_t(cols) * std::size_t(padded), 99);
    byteSteps.assign(std::size_t(cols / groupSize) * std::size_t(padded), NAN);
    byteSums.assign(byteSteps.size(), NAN);
    byteOffsets.assign(byteSteps.size(), NAN);
    const int tiles = padded / kTokenAlignment, groups = cols / groupSize;
    bool ok = true;
    for (auto [t0, t1, g0, g1] :
         {std::tuple{0, tiles, 0, groups / 2}, std::tuple{0, tiles, groups / 2, groups}}) {
      ok = make(tiled.data(), cols, groupSize, t0, t1, g0, g1, bytes.data(), byteSteps.data(),
                byteSums.data(), byteOffsets.data()) &&
           ok;
    }
    return ok;
  }
  TokenBytes byteLevels(int groupSize) const {
    return {bytes.data(), byteSteps.data(), byteSums.data(), byteOffsets.data(), cols, groupSize};
  }
};

struct LeveledCase {
  const char* name;
  int rows, cols, groupSize;
  DType scaleType;
  int tokens, sliceRows;
  std::vector<std::pair<int, int>> tokenCalls;  // each starts on a tile
};

void PrintTo(const LeveledCase& c, std::ostream* out) { *out << c.name; }

// The sets that multiply many tokens with integer instructions, and the amx set over the tile model.
const auto kLeveledIsas = ::testing::Values(KernelsUnderTest{Isa::avx2}, KernelsUnderTest{Isa::avxvnni},
                                            KernelsUnderTest{Isa::avx512vnni}, KernelsUnderTest{Isa::amx},
                                            kAmxTileModel);

// The shapes of the products of many tokens: rows cut anywhere (tails of every row tile), inputs
// ending on a partial block, token counts that end on a single vector of a tile.
const auto kLeveledCases = ::testing::Values(
    LeveledCase{"g64bf16_37tokens", 53, 320, 64, DType::bf16, 37, kMatmulMaxRows, {{0, 37}}},
    LeveledCase{"g64bf16_twoCalls", 53, 320, 64, DType::bf16, 37, 24, {{0, 32}, {32, 37}}},
    LeveledCase{"g128f16_16tokens", 50, 512, 128, DType::f16, 16, 24, {{0, 16}}},
    LeveledCase{"g64wide_70tokens", 9, 1280, 64, DType::bf16, 70, kMatmulMaxRows, {{0, 70}}},
    LeveledCase{"g128f32_oneToken", 17, 384, 128, DType::f32, 1, 8, {{0, 1}}},
    LeveledCase{"g64_256tokens", 12, 256, 64, DType::bf16, 256, kMatmulMaxRows, {{0, 256}}},
    // Whole blocks of four groups of 64 with half-float and float scales and biases.
    LeveledCase{"g64f16_40tokens", 26, 512, 64, DType::f16, 40, 24, {{0, 40}}},
    LeveledCase{"g64f32_33tokens", 14, 768, 64, DType::f32, 33, kMatmulMaxRows, {{0, 33}}},
    // Rows in tiles of four and a last three, tokens ending a vector of eight into a tile.
    LeveledCase{"g128bf16_43tokens", 11, 640, 128, DType::bf16, 43, kMatmulMaxRows, {{0, 43}}},
    // Whole tiles of sixteen rows and of sixteen tokens, and slices of 40 rows (two tiles
    // of rows and a half one) over a chunk's last 17 tokens, which start a tile of tokens.
    LeveledCase{"g64_32rows_48tokens", 32, 256, 64, DType::bf16, 48, 32, {{0, 48}}},
    LeveledCase{"g64_40rows_chunkEnd", 47, 512, 64, DType::bf16, 81, 40, {{0, 64}, {64, 81}}},
    // Three vectors of tokens at once (a second turn's 48) in slices of 16 rows, and two then three
    // (80) in groups of 128.
    LeveledCase{"g64_48tokens", 21, 512, 64, DType::bf16, 48, 16, {{0, 48}}},
    LeveledCase{"g128_80tokens", 19, 768, 128, DType::bf16, 80, kMatmulMaxRows, {{0, 80}}});

std::string leveledName(const LeveledCase& c, const std::string& kernels, WeightLayout layout) {
  return std::string(c.name) + "_" + kernels + layoutName(layout);
}

// The activations of a product test: uniform, with a zero group and an outlier in a group.
TokenFixture leveledInputs(const LeveledCase& c) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  return TokenFixture(c.cols, c.tokens, c.groupSize, [&](int t, int col) {
    if (t == 1 && col < c.groupSize) return 0.0f;  // a zero group
    if (t == 2 && col == 5) return 300.0f;         // an outlier in a group
    return uniform(rng);
  });
}

// A product of many tokens run as a model's loops run it, product(m0, m1, y, ldy, r0, r1) over the
// case's token calls and slices of rows: into rows of ldy floats (the slices in reverse order) and
// into tiled activations. Each must write only its results and the two must agree; returns the
// results (token t, row r at t * ldy + r).
template <class Product>
std::vector<float> sliceBySlice(const LeveledCase& c, int ldy, Product&& product) {
  std::vector<float> out(std::size_t(c.tokens + 1) * std::size_t(ldy), kUntouched);
  for (auto [m0, m1] : c.tokenCalls) {
    for (int r = (c.rows - 1) / c.sliceRows * c.sliceRows; r >= 0; r -= c.sliceRows)
      product(m0, m1, out.data(), ldy, r, std::min(c.rows, r + c.sliceRows));
  }
  expectOnlyResultsWritten(out, c.tokens, c.rows, ldy);
  const int padded = (c.tokens + kTokenAlignment - 1) / kTokenAlignment * kTokenAlignment;
  std::vector<float> tiled(std::size_t(c.rows) * std::size_t(padded), kUntouched);
  for (auto [m0, m1] : c.tokenCalls) {
    for (int r = 0; r < c.rows; r += c.sliceRows)
      product(m0, m1, tiled.data(), kTiledOutput, r, std::min(c.rows, r + c.sliceRows));
  }
  expectTiledResults(tiled, out, c.tokens, c.rows, ldy);
  return out;
}

// The largest magnitude of each group of a row of inputs.
std::vector<double> groupLargest(const float* row, int cols, int groupSize) {
  std::vector<double> largest(std::size_t(cols / groupSize), 0.0);
  for (int col = 0; col < cols; ++col)
    largest[std::size_t(col / groupSize)] =
        std::max(largest[std::size_t(col / groupSize)], double(std::abs(row[col])));
  return largest;
}

class LeveledMatmul
    : public ::testing::TestWithParam<std::tuple<LeveledCase, KernelsUnderTest, WeightLayout>> {};

// The integer product of many tokens agrees with the definition as closely as the float one: rows
// cut anywhere (tails of every row tile), inputs ending on a partial block, token counts that end
// on a single vector of a tile, groups of zeros and outliers.
TEST_P(LeveledMatmul, AgreesWithTheDefinition) {
  const auto& [c, kernels, layout] = GetParam();
  const KernelSet* set = kernels.set();
  if (!set) GTEST_SKIP() << "processor lacks " << kernels.name();
  const KernelSet& k = *set;
  MatrixFixture m(c.rows, c.cols, 4, c.groupSize, c.scaleType, DType::f32, 21, layout);
  ASSERT_TRUE(leveledMatmulHandles(m.w));
  TokenFixture x = leveledInputs(c);
  ASSERT_TRUE(x.level(k, c.groupSize));
  const TokenLevels levels = x.levels(c.groupSize);
  const int ldy = c.rows + kOutputMargin;
  std::vector<float> scratch(kMatmulScratchFloats);
  const auto out = sliceBySlice(c, ldy, [&](int m0, int m1, float* y, int ld, int r0, int r1) {
    k.leveledMatmul(m.w, levels, m0, m1, y, ld, r0, r1, scratch.data());
  });
  if (HasFatalFailure()) return;
  for (int t = 0; t < c.tokens; ++t) {
    const float* row = x.rows.data() + std::size_t(t) * std::size_t(c.cols);
    double norm = 0;
    for (int col = 0; col < c.cols; ++col) norm += std::abs(row[col]);
    // Float rounding, plus each input's level error: at most half a step, 1/64516 of its group's
    // largest magnitude, times its weight.
    const std::vector<double> largest = groupLargest(row, c.cols, c.groupSize);
    for (int r = 0; r < c.rows; ++r) {
      double expected = 0, levelError = 0;
      for (int col = 0; col < c.cols; ++col) {
        expected += double(m.w.at(r, col)) * row[col];
        levelError +=
            std::abs(double(m.w.at(r, col))) * largest[std::size_t(col / c.groupSize)] / 64516.0 / 2.0;
      }
      ASSERT_NEAR(out[std::size_t(t) * std::size_t(ldy) + std::size_t(r)], expected,
                  1e-5 * norm + 1e-5 + levelError)
          << "token " << t << " row " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LeveledMatmul,
                         ::testing::Combine(kLeveledCases, kLeveledIsas,
                                            ::testing::Values(WeightLayout::files, WeightLayout::rowStreams)),
                         [](const auto& info) {
                           return leveledName(std::get<0>(info.param), std::get<1>(info.param).name(),
                                              std::get<2>(info.param));
                         });

// The sets that multiply many tokens from one 8-bit level of the activations.
const auto kByteIsas = ::testing::Values(Isa::avx512vnni, Isa::avx512bf16);

class ByteMatmul : public ::testing::TestWithParam<std::tuple<LeveledCase, Isa, WeightLayout>> {};

// The product from one level agrees with the plain reference over the same bytes to float rounding,
// and with the definition within each input's level error (half a step, 1/254 of its group's
// largest, times its weight); the set's bytes are the reference's to the byte. The shapes and
// inputs are the levels' (zero groups and outliers among them).
TEST_P(ByteMatmul, AgreesWithItsReferenceAndTheDefinition) {
  const auto& [c, isa, layout] = GetParam();
  if (!isaSupported(isa)) GTEST_SKIP() << "processor lacks " << isaName(isa);
  const KernelSet& k = kernelsFor(isa);
  ASSERT_NE(k.byteMatmul, nullptr);
  MatrixFixture m(c.rows, c.cols, 4, c.groupSize, c.scaleType, DType::f32, 21, layout);
  TokenFixture x = leveledInputs(c);
  ASSERT_TRUE(x.levelBytes(&detail::referenceTokenBytes, c.groupSize));
  const auto referenceBytes = x.bytes;
  const auto referenceSteps = x.byteSteps, referenceSums = x.byteSums, referenceOffsets = x.byteOffsets;
  ASSERT_TRUE(x.levelBytes(k.tokenBytes, c.groupSize));
  ASSERT_EQ(x.bytes, referenceBytes);
  for (std::size_t i = 0; i < referenceSteps.size(); ++i) {
    ASSERT_EQ(x.byteSteps[i], referenceSteps[i]) << i;
    ASSERT_EQ(x.byteSums[i], referenceSums[i]) << i;
    ASSERT_EQ(x.byteOffsets[i], referenceOffsets[i]) << i;
  }
  const TokenBytes bytes = x.byteLevels(c.groupSize);
  const int ldy = c.rows + kOutputMargin;
  std::vector<float> scratch(kMatmulScratchFloats, NAN);
  const auto out = sliceBySlice(c, ldy, [&](int m0, int m1, float* y, int ld, int r0, int r1) {
    k.byteMatmul(m.w, bytes, m0, m1, y, ld, r0, r1, scratch.data());
  });
  if (HasFatalFailure()) return;
  std::vector<float> reference(std::size_t(c.tokens) * std::size_t(ldy), kUntouched);
  detail::referenceByteMatmul(m.w, bytes, 0, c.tokens, reference.data(), ldy, 0, c.rows);
  for (int t = 0; t < c.tokens; ++t) {
    const float* row = x.rows.data() + std::size_t(t) * std::size_t(c.cols);
    const std::vector<double> largest = groupLargest(row, c.cols, c.groupSize);
    for (int r = 0; r < c.rows; ++r) {
      double expected = 0, magnitude = 0, levelError = 0;
      for (int col = 0; col < c.cols; ++col) {
        expected += double(m.w.at(r, col)) * row[col];
        magnitude += std::abs(double(m.w.at(r, col)) * row[col]);
        levelError +=
            std::abs(double(m.w.at(r, col))) * largest[std::size_t(col / c.groupSize)] / 254.0 / 2.0;
      }
      const float result = out[std::size_t(t) * std::size_t(ldy) + std::size_t(r)];
      ASSERT_NEAR(result, reference[std::size_t(t) * std::size_t(ldy) + std::size_t(r)],
                  1e-5 * magnitude + 1e-6)
          << "token " << t << " row " << r;
      ASSERT_NEAR(result, expected, 1e-5 * magnitude + 1e-6 + levelError) << "token " << t << " row " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ByteMatmul,
                         ::testing::Combine(kLeveledCases, kByteIsas,
                                            ::testing::Values(WeightLayout::files, WeightLayout::rowStreams)),
                         [](const auto& info) {
                           return leveledName(std::get<0>(info.param),
                                              std::string(isaName(std::get<1>(info.param))),
                                              std::get<2>(info.param));
                         });

// Inputs the levels cannot carry are refused, whichever token and group hold them, so the model
// keeps the float product for that input.
class TokenLevelsOf : public ::testing::TestWithParam<KernelsUnderTest> {};

TEST_P(TokenLevelsOf, UnusableTokenInputsAreRefused) {
  const KernelSet* set = GetParam().set();
  if (!set) GTEST_SKIP() << "processor lacks " << GetParam().name();
  const KernelSet& k = *set;
  struct Case {
    const char* name;
    int token, col;
    float value;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"plain", -1, 0, 0.0f, true},
      {"NaN in the last token", 36, 200, std::numeric_limits<float>::quiet_NaN(), false},
      {"infinity in the first group", 0, 3, std::numeric_limits<float>::infinity(), false},
      {"minus infinity in a padded tile", 33, 255, -std::numeric_limits<float>::infinity(), false},
      {"a tiny group", 20, -1, 1e-35f, false},
      {"a zero group", 20, -1, 0.0f, true},
  };
  for (const auto& c : cases) {
    TokenFixture x(256, 37, 64, [&](int t, int col) {
      if (t == c.token && (col == c.col || (c.col < 0 && col >= 64 && col < 128))) return c.value;
      return 0.25f;
    });
    EXPECT_EQ(x.level(k, 64), c.usable) << c.name;
    if (k.tokenBytes) {
      EXPECT_EQ(x.levelBytes(k.tokenBytes, 64), c.usable) << c.name << ", one level";
    }
    EXPECT_EQ(x.levelBytes(&detail::referenceTokenBytes, 64), c.usable) << c.name << ", the reference";
  }
}

INSTANTIATE_TEST_SUITE_P(Isas, TokenLevelsOf, kLeveledIsas, [](const auto& info) { return info.param.name(); });

TEST(LeveledMatmulTest, FloatSetsMakeNoTokenLevels) {
  for (Isa isa : {Isa::generic, Isa::avx512}) {
    if (isaSupported(isa)) {
      EXPECT_EQ(kernelsFor(isa).tokenLevels, nullptr) << isaName(isa);
    }
  }
}

// The integer products at the ends of their operands' ranges: every code 15 and every level at
// +-127 (words at +-(254 * 127 + 127), or the amx set's two bytes), so that each 16-bit sum of
// vpmaddubsw and each 32-bit lane is as large as any input can make it. A product that saturated or
// wrapped would be off by far more than the float rounding allowed here.
class ExtremeOperands : public ::testing::TestWithParam<KernelsUnderTest> {};

TEST_P(ExtremeOperands, SumExactly) {
  const KernelSet* set = GetParam().set();
  if (!set) GTEST_SKIP() << "processor lacks " << GetParam().name();
  const KernelSet& k = *set;
  struct Case {
    const char* name;
    int coarse, fine;  // the levels of every even input; odd inputs take them negated when `mixed`
    bool mixed;
  };
  const std::vector<Case> cases = {{"largest", 127, 127, false},
                                   {"smallest", -127, -127, false},
                                   {"coarse up, fine down", 127, -127, false},
                                   {"alternating", 127, 127, true}};
  for (const int groupSize : {64, 128}) {
    const int rows = 9, cols = 1024;
    const std::size_t inputs = cols, groups = std::size_t(cols / groupSize);
    MatrixFixture m(rows, cols, 4, groupSize, DType::f32, DType::f32, 3);
    std::fill(m.packed.begin(), m.packed.end(), 0xFF);
    for (std::size_t i = 0; i < m.scales.size(); i += 4) {
      const float one = 1.0f, zero = 0.0f;
      std::memcpy(&m.scales[i], &one, 4);
      std::memcpy(&m.biases[i], &zero, 4);
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", groups of " + std::to_string(groupSize));
      // Input i of the levels' layout is even when its slot lies in the first half of its run.
      auto value = [&](int input) {
        const int sign = c.mixed && input % 2 ? -1 : 1;
        return sign * (254 * c.coarse + c.fine);
      };
      double expected = 0;
      for (int i = 0; i < cols; ++i) expected += 15.0 * value(i);
      if (k.levels) {
        std::vector<std::int8_t> coarse(inputs), fine(inputs);
        std::vector<float> x(inputs), steps(groups, 1.0f), sums(groups, 0.0f);
        for (int i = 0; i < cols; ++i) {
          const int run = i / 128 * 128, t = i - run, slot = run + t % 2 * 64 + t / 2;
          const int sign = c.mixed && i % 2 ? -1 : 1;
          coarse[std::size_t(slot)] = std::int8_t(sign * c.coarse);
          fine[std::size_t(slot)] = std::int8_t(sign * c.fine);
          x[std::size_t(i)] = float(value(i));
          sums[std::size_t(i / groupSize)] += x[std::size_t(i)];
        }
        VectorOperand operand;
        operand.x = x.data();
        operand.groupSums = sums.data();
        operand.coarse = coarse.data();
        operand.fine = fine.data();
        operand.steps = steps.data();
        std::vector<float> y(9);
        k.matvec(m.w, operand, y.data(), 0, rows);
        for (int r = 0; r < rows; ++r)
          EXPECT_NEAR(y[std::size_t(r)], expected, 1e-6 * std::abs(expected) + 1) << r;
      }
      if (k.tokenLevels) {
        const int tokens = 40, padded = 64;
        std::vector<std::int16_t> words(inputs * padded);
        std::vector<float> steps(groups * padded, 1.0f), sums(groups * padded, 0.0f);
        auto* bytes = reinterpret_cast<std::int8_t*>(words.data());
        for (int t = 0; t < padded; ++t) {
          for (int i = 0; i < cols; ++i) {
            const std::size_t pair =
                (std::size_t(t / kTokenAlignment) * std::size_t(cols / 2) + std::size_t(i / 2)) *
                    kTokenAlignment +
                std::size_t(t % kTokenAlignment);
            const int sign = c.mixed && i % 2 ? -1 : 1;
            if (k.isa == Isa::amx) {
              bytes[amxLevelByte(cols, i, t, 0)] = std::int8_t(sign * c.coarse);
              bytes[amxLevelByte(cols, i, t, 1)] = std::int8_t(sign * c.fine);
            } else {
              words[2 * pair + std::size_t(i % 2)] = std::int16_t(value(i));
            }
            sums[(std::size_t(t / kTokenAlignment) * std::size_t(cols / groupSize) +
                  std::size_t(i / groupSize)) *
                     kTokenAlignment +
                 std::size_t(t % kTokenAlignment)] += float(value(i));
          }
        }
        const TokenLevels levels{words.data(), steps.data(), sums.data(), cols, groupSize};
        std::vector<float> out(std::size_t(tokens) * rows), scratch(kMatmulScratchFloats);
        k.leveledMatmul(m.w, levels, 0, tokens, out.data(), rows, 0, rows, scratch.data());
        for (std::size_t i = 0; i < out.size(); ++i)
          EXPECT_NEAR(out[i], expected, 1e-6 * std::abs(expected) + 1)
              << "token " << i / rows << " row " << i % rows;
      }
      if (k.byteMatmul) {
        // One level: every byte at +-127 (the coarse level), each group's 32-bit lanes at their
        // largest.
        const int tokens = 40, padded = 64;
        std::vector<std::uint8_t> bytes(inputs * padded);
        std::vector<float> steps(groups * padded, 1.0f), sums(groups * padded, 0.0f),
            offsets(groups * padded, 0.0f);
        double largest = 0;
        for (int i = 0; i < cols; ++i) largest += 15.0 * (c.mixed && i % 2 ? -c.coarse : c.coarse);
        for (int t = 0; t < padded; ++t) {
          for (int i = 0; i < cols; ++i) {
            const int level = c.mixed && i % 2 ? -c.coarse : c.coarse;
            bytes[tokenByteIndex(cols, i, t)] = std::uint8_t(std::int8_t(level));
            sums[(std::size_t(t / kTokenAlignment) * std::size_t(cols / groupSize) +
                  std::size_t(i / groupSize)) *
                     kTokenAlignment +
                 std::size_t(t % kTokenAlignment)] += float(level);
          }
        }
        const TokenBytes levels{bytes.data(), steps.data(), sums.data(), offsets.data(), cols, groupSize};
        std::vector<float> out(std::size_t(tokens) * rows), scratch(kMatmulScratchFloats);
        k.byteMatmul(m.w, levels, 0, tokens, out.data(), rows, 0, rows, scratch.data());
        for (std::size_t i = 0; i < out.size(); ++i)
          EXPECT_EQ(out[i], largest) << "token " << i / rows << " row " << i % rows << ", one level";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Isas, ExtremeOperands,
                         ::testing::Values(KernelsUnderTest{Isa::avx2}, KernelsUnderTest{Isa::avxvnni},
                                           KernelsUnderTest{Isa::avx512}, KernelsUnderTest{Isa::avx512vnni},
                                           KernelsUnderTest{Isa::amx}, kAmxTileModel),
                         [](const auto& info) { return info.param.name(); });

// The environment names a kernel set by its name; anything else is an error rather than a silent
// fallback, so a benchmark never measures another set than the one it asked for.
TEST(KernelsTest, RequestedKernelSetIsReadByName) {
  struct Case {
    const char* value;
    std::optional<Isa> isa;
  };
  const std::vector<Case> cases = {{nullptr, std::nullopt},         {"", std::nullopt},
                                   {"generic", Isa::generic},       {"avx2", Isa::avx2},
                                   {"avxvnni", Isa::avxvnni},       {"avx512", Isa::avx512},
                                   {"avx512vnni", Isa::avx512vnni}, {"avx512bf16", Isa::avx512bf16},
                                   {"amx", Isa::amx}};
  for (const auto& c : cases)
    EXPECT_EQ(detail::requestedIsa(c.value), c.isa) << (c.value ? c.value : "unset");
  for (const char* bad : {"AVX512", "avx-512", "sse", "avx-vnni", "AMX", "amx-int8"})
    EXPECT_THROW(detail::requestedIsa(bad), RuntimeError) << bad;
}

// The dispatch asks the processor before it enters a set: a set the processor lacks is refused with
// a clear error, and none of its code runs on the way (on a processor without it, that code stops
// the program with an illegal instruction: the runs on emulated processors without AVX-512, or
// without AVX2 too, are what show it). The set in use is the best one the processor has.
TEST(KernelDispatchTest, EntersOnlyTheSetsTheProcessorHas) {
  const std::vector<Isa> present = test::processorIsas();
  for (Isa isa :
       {Isa::generic, Isa::avx2, Isa::avxvnni, Isa::avx512, Isa::avx512vnni, Isa::avx512bf16, Isa::amx}) {
    const std::string name(isaName(isa));
    const bool has = std::find(present.begin(), present.end(), isa) != present.end();
    EXPECT_EQ(isaSupported(isa), has) << name;
    if (has) {
      EXPECT_EQ(kernelsFor(isa).isa, isa) << name;
      continue;
    }
    try {
      kernelsFor(isa);
      ADD_FAILURE() << name << " was handed out";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), "The " + name + " kernels cannot run on this processor.");
    }
    const Isa before = kernels().isa;
    EXPECT_THROW(useKernels(isa), RuntimeError) << name;
    EXPECT_EQ(kernels().isa, before) << "a refused set leaves the one in use";
  }
  EXPECT_EQ(supportedIsas(), present);
  test::expectTheKernelsInUse();
}

// The two 8-bit levels of a vector: every input comes back within 1/64516 of its group's largest
// magnitude, from the slot where the 4-bit products look for it (evens then odds per 128 inputs).
class VectorLevels : public ::testing::TestWithParam<Isa> {};

TEST_P(VectorLevels, RebuildEachInputWithinItsGroupsStep) {
  if (!isaSupported(GetParam())) GTEST_SKIP() << "processor lacks " << isaName(GetParam());
  const KernelSet& k = kernelsFor(GetParam());
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  struct Case {
    const char* name;
    int n, groupSize;
    std::function<float(int)> input;
  };
  const std::vector<Case> cases = {
      {"uniform g64", 1280, 64, [&](int) { return uniform(rng); }},
      {"uniform g128", 512, 128, [&](int) { return 3.0f * uniform(rng); }},
      {"g32", 256, 32, [&](int i) { return float(i % 7) - 3.0f; }},
      {"g256", 512, 256, [&](int) { return uniform(rng); }},
      // A zero group, a group with one large outlier, and a group of tiny but usable values.
      {"mixed groups", 256, 64,
       [&](int i) {
         return i < 64    ? 0.0f
                : i < 128 ? (i == 100 ? 500.0f : uniform(rng))
                : i < 192 ? 1e-20f * uniform(rng)
                          : uniform(rng);
       }},
      {"exact extremes", 128, 64, [&](int i) { return i % 2 ? 127.0f : -127.0f; }},
  };
  for (const auto& c : cases) {
    std::vector<float> x(std::size_t(c.n));
    for (int i = 0; i < c.n; ++i) x[std::size_t(i)] = c.input(i);
    std::vector<std::int8_t> coarse(std::size_t(c.n)), fine(std::size_t(c.n));
    std::vector<float> steps(std::size_t(c.n / c.groupSize)), sums(std::size_t(c.n / c.groupSize));
    ASSERT_TRUE(k.levels(x.data(), c.n, c.groupSize, coarse.data(), fine.data(), steps.data(), sums.data()))
        << c.name;
    for (int i = 0; i < c.n; ++i) {
      int g = i / c.groupSize, run = i / 128 * 128, t = i - run;
      std::size_t slot = std::size_t(run + (t % 2) * 64 + t / 2);
      float largest = 0;
      for (int j = g * c.groupSize; j < (g + 1) * c.groupSize; ++j)
        largest = std::max(largest, std::abs(x[std::size_t(j)]));
      ASSERT_GE(coarse[slot], -127) << c.name;
      ASSERT_GE(fine[slot], -127) << c.name;
      double rebuilt = double(steps[std::size_t(g)]) * (254.0 * coarse[slot] + fine[slot]);
      ASSERT_NEAR(rebuilt, x[std::size_t(i)], largest / 64516.0 * 1.001 + 1e-45) << c.name << " input " << i;
    }
    for (int g = 0; g < c.n / c.groupSize; ++g) {
      double sum = 0, magnitude = 0;
      for (int j = g * c.groupSize; j < (g + 1) * c.groupSize; ++j) {
        sum += x[std::size_t(j)];
        magnitude += std::abs(x[std::size_t(j)]);
      }
      ASSERT_NEAR(sums[std::size_t(g)], sum, 1e-6 * magnitude) << c.name << " group " << g;
    }
  }
}

TEST_P(VectorLevels, UnusableInputsKeepTheFloatProduct) {
  if (!isaSupported(GetParam())) GTEST_SKIP() << "processor lacks " << isaName(GetParam());
  test::KernelScope scope(GetParam());
  std::vector<float> sums(256), pairs(256), steps(256);
  std::vector<std::int8_t> levels(512);
  auto prepared = [&](std::vector<float> x, int groupSize) {
    return prepareVector(x.data(), int(x.size()), groupSize, sums.data(), pairs.data(), levels.data(),
                         steps.data())
               .coarse != nullptr;
  };
  std::vector<float> plain(256, 0.5f);
  EXPECT_TRUE(prepared(plain, 64));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 1e-35f}) {
    std::vector<float> x = plain;
    x[200] = bad;
    if (bad == 1e-35f) std::fill(x.begin() + 192, x.end(), bad);
    EXPECT_FALSE(prepared(x, 64)) << bad;
  }
  EXPECT_FALSE(prepared(std::vector<float>(192, 0.5f), 64)) << "input count not a multiple of 128";
  EXPECT_FALSE(prepared(plain, 16)) << "groups narrower than the products read";
}

// Every vector set's products read the levels; the generic set multiplies with floats and makes none.
INSTANTIATE_TEST_SUITE_P(Isas, VectorLevels,
                         ::testing::Values(Isa::avx2, Isa::avxvnni, Isa::avx512, Isa::avx512vnni, Isa::amx),
                         [](const auto& info) { return std::string(isaName(info.param)); });

// The set that multiplies with floats gets the sums and the pairs, and no levels it would not read.
TEST(KernelsTest, FloatKernelSetsPrepareNoLevels) {
  std::vector<float> x(256), sums(4), pairs(256), steps(4);
  std::vector<std::int8_t> levels(512);
  for (int i = 0; i < 256; ++i) x[std::size_t(i)] = float(i % 9) - 4.0f;
  for (Isa isa : {Isa::generic}) {
    test::KernelScope scope(isa);
    VectorOperand operand =
        prepareVector(x.data(), 256, 64, sums.data(), pairs.data(), levels.data(), steps.data());
    EXPECT_EQ(operand.coarse, nullptr) << isaName(isa);
    EXPECT_EQ(operand.pairs, pairs.data()) << isaName(isa);
    for (int g = 0; g < 4; ++g) {
      float expected = 0;
      for (int i = 64 * g; i < 64 * (g + 1); ++i) expected += x[std::size_t(i)];
      EXPECT_EQ(sums[std::size_t(g)], expected) << isaName(isa) << " group " << g;
    }
  }
}

// A vector prepared in parts, each as soon as it is complete and in any order, is the vector that
// prepareVector makes from the whole: same layout, same bytes. A part that can't take levels sends
// the whole vector to the float layout, as it would whole.
TEST(PartwiseVectorTest, PartsInAnyOrderMakeTheWholeVectorsOperand) {
  struct Case {
    const char* name;
    int n, groupSize;
    int badInput;  // -1: none; else a NaN there
  };
  const std::vector<Case> cases = {
      {"g64 levels", 1280, 64, -1},
      {"g128 levels", 896, 128, -1},
      {"g32 levels", 384, 32, -1},
      {"pairs only (n not a multiple of 128)", 96, 32, -1},
      {"partial last group", 96, 64, -1},
      {"NaN in a late part", 1280, 64, 1100},
      {"NaN in the first part", 512, 128, 3},
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  for (Isa isa : supportedIsas()) {
    test::KernelScope scope(isa);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(isaName(isa)) + ", " + c.name);
      const std::size_t n = std::size_t(c.n);
      std::vector<float> x(n);
      for (auto& value : x) value = uniform(rng);
      if (c.badInput >= 0) x[std::size_t(c.badInput)] = std::numeric_limits<float>::quiet_NaN();
      auto buffers = [&] {
        return std::tuple(std::vector<float>(n, -1.0f), std::vector<float>(n, -1.0f),
                          std::vector<std::int8_t>(2 * n, 99), std::vector<float>(n, -1.0f));
      };
      auto [sums, pairs, levels, steps] = buffers();
      VectorOperand whole =
          prepareVector(x.data(), c.n, c.groupSize, sums.data(), pairs.data(), levels.data(), steps.data());

      auto [partSums, partPairs, partLevels, partSteps] = buffers();
      PartwiseVector vector(x.data(), c.n, c.groupSize, partSums.data(), partPairs.data(), partLevels.data(),
                            partSteps.data());
      std::vector<std::pair<int, int>> parts;
      for (int begin = 0; begin < c.n;) {
        int end = std::min(c.n, begin + vector.unit() * int(1 + rng() % 3));
        parts.emplace_back(begin, end);
        begin = end;
      }
      std::shuffle(parts.begin(), parts.end(), rng);
      for (auto [begin, end] : parts) vector.prepare(begin, end);
      VectorOperand partwise = vector.finish();

      EXPECT_EQ(partwise.x, x.data());
      EXPECT_EQ(partwise.coarse != nullptr, whole.coarse != nullptr);
      EXPECT_EQ(partwise.pairs != nullptr, whole.pairs != nullptr);
      const std::size_t groups = (n + std::size_t(c.groupSize) - 1) / std::size_t(c.groupSize);
      auto same = [](const auto& a, const auto& b, std::size_t count) {
        return std::memcmp(a.data(), b.data(), count * sizeof(a[0])) == 0;
      };
      EXPECT_TRUE(same(partSums, sums, groups));
      if (whole.coarse) {
        EXPECT_TRUE(same(partLevels, levels, 2 * n));
        EXPECT_TRUE(same(partSteps, steps, groups));
      }
      if (whole.pairs) {
        EXPECT_TRUE(same(partPairs, pairs, n));
      }
      if (c.badInput >= 0) {
        EXPECT_EQ(partwise.coarse, nullptr);
      }
    }
  }
}

// One key-value head in the cache's layout (keyIndex, valueIndex) from random entries in [-1, 1],
// rounded to bf16 as the cache rounds them. The entry that no position fills (the second half of a
// last, odd pair of values) is NaN, so a kernel that lets it into a result fails.
struct CachedHead {
  int headDim;
  std::vector<std::uint16_t> keys, values;

  CachedHead(int positions, int headDim, std::mt19937& rng)
      : headDim(headDim),
        keys(std::size_t(positions) * std::size_t(headDim)),
        values(std::size_t((positions + 1) / 2 * 2) * std::size_t(headDim), kNotANumber) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int j = 0; j < positions; ++j) {
      for (int d = 0; d < headDim; ++d) {
        keys[keyIndex(j, d, headDim)] = floatToBf16(uniform(rng));
        values[valueIndex(j, d, headDim)] = floatToBf16(uniform(rng));
      }
    }
  }
  double key(int j, int d) const { return bf16ToFloat(keys[keyIndex(j, d, headDim)]); }
  double value(int j, int d) const { return bf16ToFloat(values[valueIndex(j, d, headDim)]); }

  static constexpr std::uint16_t kNotANumber = 0x7FC0;
};

// One query's attention over the first n positions of a head, in double precision: the result and,
// per lane, the sum of the weighted magnitudes of the values (what rounding each weight by a relative
// error e can move the result by, times e). With `roundedQueries`, the query times the scale is
// rounded to bf16 first, as the bf16 set's products take it.
struct ExpectedAttention {
  std::vector<double> out, magnitude;
};

ExpectedAttention expectedAttention(const float* q, const CachedHead& head, int n, float scale,
                                    bool roundedQueries) {
  const int dim = head.headDim;
  std::vector<double> weights(static_cast<std::size_t>(n));
  double best = -1e300, total = 0;
  for (int j = 0; j < n; ++j) {
    double score = 0;
    for (int d = 0; d < dim; ++d) {
      const double query =
          roundedQueries ? double(bf16ToFloat(floatToBf16(q[d] * scale))) : double(q[d]) * scale;
      score += query * head.key(j, d);
    }
    weights[std::size_t(j)] = score;
    best = std::max(best, score);
  }
  for (auto& w : weights) total += (w = std::exp(w - best));
  ExpectedAttention expected{std::vector<double>(std::size_t(dim)), std::vector<double>(std::size_t(dim))};
  for (int d = 0; d < dim; ++d) {
    for (int j = 0; j < n; ++j) {
      expected.out[std::size_t(d)] += weights[std::size_t(j)] / total * head.value(j, d);
      expected.magnitude[std::size_t(d)] += weights[std::size_t(j)] / total * std::abs(head.value(j, d));
    }
  }
  return expected;
}

// Whether a set's attention of several queries rounds the queries and the weights to bf16 for its
// products (its tiled kernel, for heads of a multiple of 16 lanes up to 256).
bool roundsToBf16(Isa isa, int headDim) {
  return (isa == Isa::avx512bf16 || isa == Isa::amx) && headDim % 16 == 0 && headDim <= 256;
}

// A weight rounded to bf16 is off by at most 2^-9 of itself; twice that leaves room for the sums.
constexpr double kBf16WeightError = 1.0 / 256;

const auto kAllIsas = ::testing::Values(Isa::generic, Isa::avx2, Isa::avxvnni, Isa::avx512, Isa::avx512vnni,
                                        Isa::avx512bf16, Isa::amx);

// One query's attention against the definition, for position counts around the blocks of sixteen
// and the pairs of values, and head sizes that take the vector path or fall back to it.
class AttentionKernel : public ::testing::TestWithParam<Isa> {};

TEST_P(AttentionKernel, MatchesTheDefinition) {
  if (!isaSupported(GetParam())) GTEST_SKIP() << "processor lacks " << isaName(GetParam());
  const KernelSet& k = kernelsFor(GetParam());
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  // Strong queries make most weights vanish next to the largest (their exponentials underflow).
  for (float strength : {2.0f, 60.0f})
    for (int headDim : {32, 48, 128, 256}) {
      for (int n : {1, 2, 15, 16, 17, 33, 100}) {
        std::vector<float> q(static_cast<std::size_t>(headDim));
        for (auto& v : q) v = strength * uniform(rng);
        const CachedHead head(n, headDim, rng);
        const float scale = 1.0f / std::sqrt(float(headDim));
        const ExpectedAttention expected = expectedAttention(q.data(), head, n, scale, false);
        std::vector<float> out(static_cast<std::size_t>(headDim), NAN), scores(static_cast<std::size_t>(n));
        k.attend(q.data(), head.keys.data(), head.values.data(), n, headDim, scale, out.data(),
                 scores.data());
        for (int d = 0; d < headDim; ++d) {
          ASSERT_NEAR(out[std::size_t(d)], expected.out[std::size_t(d)], 1e-5)
              << "head size " << headDim << ", " << n << " positions, lane " << d;
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Isas, AttentionKernel, kAllIsas,
                         [](const auto& info) { return std::string(isaName(info.param)); });

// Causal attention of a block of consecutive queries against the definition: the query heads of
// position i see the first firstCount + i positions. The cases put the block's edges and its
// diagonal on and around the kernel's tiles (12 and 24 positions, 4 and 16 query rows) and on odd
// and even position counts (a last value pair of one position), take head sizes that run whole and
// partial runs of four vectors or fall back to one query at a time, stack groups of 2 to 8 heads per
// position (rows of one position then straddle a tile of four rows or a vector of sixteen), and use
// strong queries whose weights underflow. The outputs and scratch start as NaN, so a kernel that
// reads or writes past its rows or relies on zeroed memory fails.
struct BlockAttentionCase {
  int headDim, queries, firstCount, heads = 1;
};

class BlockAttention : public ::testing::TestWithParam<KernelsUnderTest> {};

TEST_P(BlockAttention, MatchesTheDefinitionPerQuery) {
  const KernelSet* set = GetParam().set();
  if (!set) GTEST_SKIP() << "processor lacks " << GetParam().name();
  const KernelSet& k = *set;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  const BlockAttentionCase cases[] = {
      {128, 1, 1},      {128, 2, 1},      {128, 32, 1},     {128, 17, 1},     {128, 32, 24},
      {128, 31, 25},    {128, 16, 23},    {128, 13, 100},   {128, 32, 200},   {64, 5, 12},
      {32, 32, 7},      {48, 20, 13},     {48, 3, 1},       {80, 9, 30},      {256, 32, 50},
      {256, 15, 2},     {40, 7, 9},       {8, 4, 3},        {272, 3, 5},      {128, 30, 1, 6},
      {128, 30, 40, 6}, {128, 6, 200, 6}, {128, 32, 25, 8}, {128, 24, 13, 8}, {64, 32, 3, 2},
      {128, 14, 30, 2}, {128, 21, 50, 3}, {48, 30, 7, 5},   {40, 12, 9, 4},   {128, 6, 263, 6},
      {128, 4, 264, 4}, {112, 5, 48, 1},
      // Blocks of 128 positions of the tiles' loop: one ending on the last position, one a position
      // past it, and a long cache with a part block and a last value pair of one position.
      {128, 32, 97},    {128, 1, 129},    {256, 17, 300},
  };
  for (float strength : {2.0f, 60.0f}) {
    for (const auto& c : cases) {
      const int tokens = c.queries / c.heads;
      const int positions = c.firstCount + tokens - 1;
      const int ldq = c.heads * c.headDim + 5, ldo = c.heads * c.headDim + 3;
      const auto dim = std::size_t(c.headDim);
      // Where query row i lies in q and in out.
      auto rowAt = [&](int i, int ld) {
        return std::size_t(i / c.heads) * std::size_t(ld) + std::size_t(i % c.heads) * dim;
      };
      std::vector<float> q(std::size_t(tokens) * std::size_t(ldq));
      for (auto& v : q) v = strength * uniform(rng);
      const CachedHead head(positions, c.headDim, rng);
      const float scale = 1.0f / std::sqrt(float(c.headDim));
      const bool rounded = roundsToBf16(k.isa, c.headDim);
      // A score is rounded in proportion to its size, and the exponential turns that into a relative
      // error of the weight: strong queries over long heads score in the tens.
      const double tolerance = strength > 10.0f ? 3e-5 : 1e-5;
      std::vector<float> out(std::size_t(tokens) * std::size_t(ldo), NAN);
      std::vector<float> scratch(std::max<std::size_t>(kAttendScratchFloats, std::size_t(positions) + 1),
                                 NAN);
      k.attendQueries(q.data(), ldq, c.queries, c.heads, head.keys.data(), head.values.data(), c.firstCount,
                      c.headDim, scale, out.data(), ldo, scratch.data());
      // The same in ranges of positions, merged: a first range of one alignment step, a middle one, and
      // a last that runs past the end (some queries see none of the middle or the last). The ranges'
      // rows lie back to back.
      std::vector<float> merged(out.size(), NAN);
      if (k.attendQueriesRange) {
        const int a = kAttendRangeAlignment, b = std::max(a, (positions / 2 + a - 1) / a * a);
        const std::vector<std::pair<int, int>> ranges = {{0, a}, {a, b}, {b, positions + 40}};
        const std::size_t partStride = std::size_t(c.queries) * dim;
        std::vector<float> sums(ranges.size() * partStride, NAN),
            stats(ranges.size() * 2 * std::size_t(c.queries));
        for (std::size_t p = 0; p < ranges.size(); ++p) {
          k.attendQueriesRange(q.data(), ldq, c.queries, c.heads, head.keys.data(), head.values.data(),
                               c.firstCount, c.headDim, scale, ranges[p].first, ranges[p].second,
                               sums.data() + p * partStride, c.heads * c.headDim,
                               stats.data() + p * 2 * std::size_t(c.queries), scratch.data());
        }
        for (int i = 0; i < c.queries; ++i) {
          mergeAttention(sums.data() + std::size_t(i) * dim, partStride, stats.data() + 2 * std::size_t(i),
                         2 * std::size_t(c.queries), int(ranges.size()), c.headDim,
                         merged.data() + rowAt(i, ldo));
        }
      }
      const std::string where = "head size " + std::to_string(c.headDim) + ", " + std::to_string(c.queries) +
                                " query rows of " + std::to_string(c.heads) + " heads after " +
                                std::to_string(c.firstCount) + ", strength " + std::to_string(strength);
      for (int i = 0; i < c.queries; ++i) {
        const int n = c.firstCount + i / c.heads;
        const ExpectedAttention expected =
            expectedAttention(q.data() + rowAt(i, ldq), head, n, scale, rounded);
        const float* row = out.data() + rowAt(i, ldo);
        const float* mergedRow = merged.data() + rowAt(i, ldo);
        for (int d = 0; d < c.headDim; ++d) {
          const double bound =
              tolerance + (rounded ? kBf16WeightError * expected.magnitude[std::size_t(d)] : 0.0);
          ASSERT_NEAR(row[d], expected.out[std::size_t(d)], bound)
              << where << ", query " << i << ", lane " << d;
          if (k.attendQueriesRange) {
            ASSERT_NEAR(mergedRow[d], expected.out[std::size_t(d)], bound)
                << where << " in ranges, query " << i << ", lane " << d;
          }
        }
        if (i % c.heads == c.heads - 1) {
          for (int d = c.headDim; d < ldo - (c.heads - 1) * c.headDim; ++d)
            ASSERT_TRUE(std::isnan(row[d])) << where << ", gap after query row " << i;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Isas, BlockAttention,
                         ::testing::Values(KernelsUnderTest{Isa::generic}, KernelsUnderTest{Isa::avx2},
                                           KernelsUnderTest{Isa::avxvnni}, KernelsUnderTest{Isa::avx512},
                                           KernelsUnderTest{Isa::avx512vnni}, KernelsUnderTest{Isa::avx512bf16},
                                           KernelsUnderTest{Isa::amx}, kAmxTileModel),
                         [](const auto& info) { return info.param.name(); });

// A one-token feed-forward block takes the gated activation in slices whose ends follow the thread
// count, and its results must not: each entry comes out the same wherever a slice begins.
TEST(KernelsTest, SwigluOfSlicesIsSwigluOfTheWhole) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> uniform(-12.0f, 12.0f);
  const int n = 100;
  std::vector<float> gate(n), up(n);
  for (int i = 0; i < n; ++i) {
    gate[std::size_t(i)] = uniform(rng);
    up[std::size_t(i)] = uniform(rng) / 4.0f;
  }
  for (Isa isa : supportedIsas()) {
    const KernelSet& k = kernelsFor(isa);
    std::vector<float> whole = gate, sliced = gate;
    k.swiglu(whole.data(), up.data(), n);
    for (auto [begin, end] : {std::pair{0, 13}, std::pair{13, 40}, std::pair{40, 41}, std::pair{41, 100}})
      k.swiglu(sliced.data() + begin, up.data() + begin, end - begin);
    EXPECT_EQ(sliced, whole) << isaName(isa);
  }
}

// The gated activation against its definition in double precision, over gates from tiny to far past
// where e^-g overflows in single precision, and lengths that end inside and on a vector; the slot
// after the last must stay untouched.
TEST(KernelsTest, SwigluMatchesTheDefinition) {
  const float special[] = {0.0f,  -0.0f,  1e-3f, -1e-3f, 1.0f,   -1.0f,   5.0f,    -5.0f,
                           20.0f, -20.0f, 88.0f, -88.0f, 100.0f, -100.0f, 1000.0f, -1000.0f};
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> uniform(-12.0f, 12.0f);
  for (Isa isa : supportedIsas()) {
    const KernelSet& k = kernelsFor(isa);
    for (int n : {1, 15, 16, 17, 40, 100}) {
      std::vector<float> gate(std::size_t(n) + 1, NAN), up(std::size_t(n) + 1, NAN);
      for (int i = 0; i < n; ++i) {
        gate[std::size_t(i)] = i < int(std::size(special)) && n == 40 ? special[i] : uniform(rng);
        up[std::size_t(i)] = uniform(rng) / 4.0f;
      }
      const std::vector<float> before = gate;
      k.swiglu(gate.data(), up.data(), n);
      for (int i = 0; i < n; ++i) {
        const double g = before[std::size_t(i)];
        const double expected = g / (1.0 + std::exp(-g)) * up[std::size_t(i)];
        EXPECT_NEAR(gate[std::size_t(i)], expected, 2e-6 * std::abs(expected) + 1e-30)
            << isaName(isa) << " n=" << n << " gate " << g;
      }
      EXPECT_TRUE(std::isnan(gate[std::size_t(n)])) << isaName(isa) << " wrote past n=" << n;
    }
  }
}

TEST(KernelsTest, DotAndAxpyHandleEveryTailLength) {
  for (Isa isa : supportedIsas()) {
    const KernelSet& k = kernelsFor(isa);
    for (int n : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 128, 131}) {
      const auto size = static_cast<std::size_t>(n);
      std::vector<float> a(size), b(size), y(size), expected(size);
      double dot = 0;
      for (int i = 0; i < n; ++i) {
        a[std::size_t(i)] = float(i % 7) - 3.0f;
        b[std::size_t(i)] = 0.5f * float(i % 5);
        y[std::size_t(i)] = expected[std::size_t(i)] = float(i);
        dot += double(a[std::size_t(i)]) * b[std::size_t(i)];
        expected[std::size_t(i)] += 2.0f * a[std::size_t(i)];
      }
      EXPECT_FLOAT_EQ(k.dot(a.data(), b.data(), n), float(dot)) << isaName(isa) << " n=" << n;
      k.axpy(2.0f, a.data(), y.data(), n);
      EXPECT_EQ(y, expected) << isaName(isa) << " n=" << n;
    }
  }
}

TEST(KernelsTest, HalfAndBrainFloatConversionsRoundTrip) {
  struct Case {
    float value;
    std::uint16_t half;
  };
  for (auto c :
       {Case{1.0f, 0x3C00}, Case{-2.5f, 0xC100}, Case{65504.0f, 0x7BFF}, Case{6.103515625e-05f, 0x0400},
        Case{5.960464477539063e-08f, 0x0001}, Case{0.0f, 0x0000}, Case{1e9f, 0x7C00}}) {
    EXPECT_EQ(floatToF16(c.value), c.half) << c.value;
    if (c.half != 0x7C00) {
      EXPECT_EQ(f16ToFloat(c.half), c.value);
    }
  }
  EXPECT_TRUE(std::isnan(f16ToFloat(floatToF16(NAN))));
  EXPECT_EQ(floatToBf16(1.0f), 0x3F80);
  EXPECT_EQ(bf16ToFloat(0xC040), -3.0f);
  EXPECT_EQ(floatToBf16(1.00390625f), 0x3F80);  // halfway rounds to even
}

}  // namespace
}  // namespace brisel::runtime
