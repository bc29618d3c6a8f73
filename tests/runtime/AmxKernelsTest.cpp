// The amx set beyond what the kernel tests share with the other sets (RuntimeKernelsTest.cpp runs its
// products and attention against the definition, on the tiles and on their model): the model of the
// tiles itself, that the modelled kernels really run on it, and the self-check that keeps a set whose
// tiles go wrong out of use.
#include "model/runtime/DType.h"
#include "model/runtime/Kernels.h"
#include "platform/Log.h"
#include "runtime/AmxTileModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::runtime {
namespace {

using test::TileFault;
using test::TileModel;

// The configuration as ldtilecfg reads it, for the model alone.
struct Config {
  std::uint8_t palette = 1, startRow = 0;
  std::uint16_t colsb[16] = {};
  std::uint8_t rows[16] = {};
};

Config tiles(std::initializer_list<std::pair<int, int>> shapes) {
  Config config;
  int t = 0;
  for (auto [rows, colsb] : shapes) {
    config.rows[t] = std::uint8_t(rows);
    config.colsb[t] = std::uint16_t(colsb);
    ++t;
  }
  return config;
}

// The model's products against the instruction set reference's definitions, on shapes that are not
// square (2 rows, 3 sums, 2 words of depth), with the operands' signedness and bf16's pairs.
TEST(TileModelTest, ProductsFollowTheDefinition) {
  TileModel model;
  // C: 2 rows of 3 words; A: 2 rows of 2 words (8 bytes); B: 2 rows of 3 words (12 bytes).
  model.configure(tiles({{2, 12}, {2, 8}, {2, 12}}));
  const std::uint8_t a[2][8] = {{200, 1, 2, 3, 4, 5, 6, 7}, {255, 0, 0, 0, 0, 0, 0, 9}};
  std::int8_t b[2][12];
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 12; ++i) b[k][i] = std::int8_t(i % 2 ? -3 * (k + 1) : 5 + i - k);
  std::int32_t c[2][3] = {{1000, -1000, 7}, {0, 0, 0}};
  model.load<0>(c, sizeof c[0]);
  model.load<1>(a, sizeof a[0]);
  model.load<2>(b, sizeof b[0]);
  model.dpbusd<0, 1, 2>();
  std::int32_t out[2][3];
  model.store<0>(out, sizeof out[0]);
  for (int m = 0; m < 2; ++m) {
    for (int n = 0; n < 3; ++n) {
      std::int32_t expected = c[m][n];
      for (int k = 0; k < 8; ++k) expected += std::int32_t(a[m][k]) * b[k / 4][4 * n + k % 4];
      EXPECT_EQ(out[m][n], expected) << m << ", " << n;
    }
  }

  // bf16: C of 1 row of 2 floats, A of 1 row of 2 pairs, B of 2 rows of 2 pairs. Each product is added
  // on its own and rounded: 1 + 2^-24 + 2^-24 stays 1, where a wider sum would give 1 + 2^-23.
  model.configure(tiles({{1, 8}, {1, 8}, {2, 8}}));
  const float tiny = 1.0f / 4096.0f;  // 2^-12, whose square is 2^-24
  const std::uint16_t pairs[4] = {floatToBf16(tiny), floatToBf16(tiny), floatToBf16(2.0f), floatToBf16(-1.0f)};
  const std::uint16_t bRows[2][4] = {{floatToBf16(tiny), floatToBf16(tiny), floatToBf16(tiny), floatToBf16(3.0f)},
                                     {floatToBf16(0.0f), floatToBf16(0.0f), floatToBf16(0.25f), floatToBf16(2.0f)}};
  const float start[2] = {1.0f, 10.0f};
  model.load<0>(start, sizeof start);
  model.load<1>(pairs, sizeof pairs);
  model.load<2>(bRows, sizeof bRows[0]);
  model.dpbf16ps<0, 1, 2>();
  float sums[2];
  model.store<0>(sums, sizeof sums);
  EXPECT_EQ(sums[0], 1.0f);
  // 10 + 2^-24 (lost) + 3 * 2^-12 + 2 * 0.25 - 1 * 2.
  EXPECT_EQ(sums[1], 8.5f + 3.0f / 4096.0f);
}

TEST(TileModelTest, RefusesWhatTheProcessorRefuses) {
  const std::vector<std::pair<const char*, std::function<void(TileModel&)>>> cases = {
      {"a load before the configuration", [](TileModel& m) { m.zero<0>(); }},
      {"a palette other than 1",
       [](TileModel& m) {
         Config config = tiles({{16, 64}});
         config.palette = 2;
         m.configure(config);
       }},
      {"rows past sixteen", [](TileModel& m) { m.configure(tiles({{17, 64}})); }},
      {"a row past 64 bytes", [](TileModel& m) { m.configure(tiles({{16, 68}})); }},
      {"a tile left unconfigured",
       [](TileModel& m) {
         m.configure(tiles({{16, 64}}));
         m.zero<1>();
       }},
      {"a product whose depths differ",
       [](TileModel& m) {
         m.configure(tiles({{16, 64}, {16, 64}, {8, 64}}));
         m.dpbusd<0, 1, 2>();
       }},
      {"a product whose rows differ",
       [](TileModel& m) {
         m.configure(tiles({{8, 64}, {16, 64}, {16, 64}}));
         m.dpbf16ps<0, 1, 2>();
       }},
      {"a product after the release",
       [](TileModel& m) {
         m.configure(tiles({{16, 64}, {16, 64}, {16, 64}}));
         m.release();
         m.dpbusd<0, 1, 2>();
       }},
  };
  for (const auto& [name, run] : cases) {
    TileModel model;
    EXPECT_THROW(run(model), std::logic_error) << name;
  }
}

// A random 4-bit matrix of groups of 64 with bf16 scales and biases, and the tiled activations and
// levels of `tokens` tokens.
struct Product {
  int rows, cols, tokens, padded;
  std::vector<unsigned char> codes, scales, biases;
  std::vector<float> x, steps, sums;
  std::vector<std::int16_t> words;
  WeightMatrix w;

  Product(int rows, int cols, int tokens)
      : rows(rows), cols(cols), tokens(tokens), padded((tokens + kTokenAlignment - 1) / kTokenAlignment * kTokenAlignment) {
    std::uint32_t state = 7;
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 8; };
    codes.resize(std::size_t(rows) * std::size_t(cols) / 2);
    for (auto& byte : codes) byte = static_cast<unsigned char>(next());
    for (int g = 0; g < rows * cols / 64; ++g) {
      for (auto* to : {&scales, &biases}) {
        const std::uint16_t bits = floatToBf16(to == &scales ? 0.02f : -0.1f);
        to->push_back(static_cast<unsigned char>(bits & 0xFF));
        to->push_back(static_cast<unsigned char>(bits >> 8));
      }
    }
    w.rows = rows;
    w.cols = cols;
    w.bits = 4;
    w.groupSize = 64;
    w.packed = codes.data();
    w.scales = scales.data();
    w.biases = biases.data();
    w.scaleType = w.biasType = DType::bf16;
    x.assign(std::size_t(cols) * std::size_t(padded), 0.0f);
    for (int m = 0; m < tokens; ++m)
      for (int k = 0; k < cols; ++k) x[tiledActivationIndex(cols, k, m)] = float(int(next() % 200) - 100) / 50.0f;
    words.resize(std::size_t(cols) * std::size_t(padded));
    steps.resize(std::size_t(cols / 64) * std::size_t(padded));
    sums.resize(steps.size());
  }

  std::vector<float> run(const KernelSet& k) {
    EXPECT_TRUE(k.tokenLevels(x.data(), cols, 64, 0, padded / kTokenAlignment, 0, cols / 64, words.data(),
                              steps.data(), sums.data()));
    std::vector<float> y(std::size_t(tokens) * std::size_t(rows)), scratch(kMatmulScratchFloats);
    k.leveledMatmul(w, {words.data(), steps.data(), sums.data(), cols, 64}, 0, tokens, y.data(), rows, 0, rows,
                    scratch.data());
    return y;
  }
};

// The modelled set's products of many tokens and its attention of a chunk run on the tiles (the
// model counts the products: with no tile at all, the kernels could be the set below's); a head the
// tiles do not take (not a multiple of 32 lanes) goes to the set below without touching them.
TEST(AmxTileModelTest, KernelsRunOnTheTiles) {
  const KernelSet* set = test::modelledAmxKernels();
  if (!set) GTEST_SKIP() << "processor lacks avx512bf16";
  auto productsOf = [](const std::function<void()>& run) {
    const long before = TileModel::products().load();
    run();
    return TileModel::products().load() - before;
  };
  Product product(40, 256, 20);
  // Two tiles of rows and a part one, two vectors of tokens (one of them partial), four groups, two
  // levels each.
  EXPECT_EQ(productsOf([&] { product.run(*set); }), 3 * 2 * 4 * 2);
  for (const int headDim : {128, 48}) {
    const int queries = 20, firstCount = 30, positions = firstCount + queries - 1;
    std::vector<float> q(std::size_t(queries) * std::size_t(headDim), 0.5f), out(q.size());
    std::vector<std::uint16_t> keys(std::size_t(positions) * std::size_t(headDim), floatToBf16(0.25f));
    std::vector<std::uint16_t> values(std::size_t(positions + 1) * std::size_t(headDim), floatToBf16(1.0f));
    std::vector<float> scratch(kAttendScratchFloats);
    const long products = productsOf([&] {
      set->attendQueries(q.data(), headDim, queries, 1, keys.data(), values.data(), firstCount, headDim, 0.1f,
                         out.data(), headDim, scratch.data());
    });
    if (headDim == 128) {
      EXPECT_GT(products, 0) << headDim;
    } else {
      EXPECT_EQ(products, 0) << headDim;
    }
    for (float value : out) ASSERT_NEAR(value, 1.0f, 1e-2) << headDim;
  }
}

// The self-check multiplies a fixed block with the set and with the set below it: kernels that agree
// (the modelled set, whose results differ from the set below's only by rounding) pass without a word,
// and tiles gone wrong are caught, logged once and replaced by the set below.
TEST(AmxSelfCheckTest, TilesGoneWrongAreCaughtAndTheSetBelowTakesOver) {
  if (!test::modelledAmxKernels()) GTEST_SKIP() << "processor lacks avx512bf16";
  const KernelSet& below = kernelsFor(Isa::avx512bf16);
  struct Case {
    const char* name;
    const KernelSet* candidate;
    const char* says;  // what the log line names; null when the set agrees
  };
  const std::vector<Case> cases = {
      {"the tiles' model", test::modelledAmxKernels(), nullptr},
      {"a flipped bit in the byte products", test::faultyAmxKernels(TileFault::flippedSum), "4-bit products"},
      {"a bf16 product that is not a number", test::faultyAmxKernels(TileFault::notANumber), "attention"},
      {"tiles emptied under the kernels", test::faultyAmxKernels(TileFault::lostStores), "4-bit products"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto difference = detail::kernelsDisagree(*c.candidate, below);
    EXPECT_EQ(difference.has_value(), c.says != nullptr) << difference.value_or("");
    platform::Log::Capture capture;
    const KernelSet* chosen = detail::selfChecked(c.candidate, below);
    const auto lines = capture.lines();
    if (!c.says) {
      EXPECT_EQ(chosen, c.candidate);
      EXPECT_TRUE(lines.empty()) << capture.text();
      continue;
    }
    EXPECT_EQ(chosen, nullptr);
    ASSERT_EQ(lines.size(), 1u) << capture.text();
    EXPECT_EQ(lines[0].level, platform::Log::Level::warning);
    EXPECT_EQ(lines[0].category, "local-model");
    EXPECT_NE(lines[0].message.find(c.says), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find("the runtime uses avx512bf16 instead"), std::string::npos) << lines[0].message;
  }
  // A set the build lacks is no set, and says nothing.
  platform::Log::Capture capture;
  EXPECT_EQ(detail::selfChecked(nullptr, below), nullptr);
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace brisel::runtime
