#include "model/runtime/BufferCache.h"
#include "model/runtime/DType.h"
#include "model/runtime/Kernels.h"
#include "model/runtime/LanguageModel.h"
#include "model/runtime/ModelContainer.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/ThreadPool.h"
#include "runtime/KernelsUnderTest.h"
#include "support/MappingFlags.h"
#include "support/ExpectedKernels.h"
#include "support/TinyModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace brisel::runtime {
namespace {

namespace fs = std::filesystem;
using test::KernelScope;
using test::KernelsUnderTest;
using test::TinyModel;
using test::TinyOptions;

class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = fs::temp_directory_path() /
            ("brisel-runtime-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  static int& counter() {
    static int value = 0;
    return value;
  }
  fs::path path_;
};

// Largest difference relative to the reference's scale.
double maxError(const std::vector<float>& actual, const std::vector<double>& expected) {
  double scale = 1.0;
  for (double v : expected) scale = std::max(scale, std::abs(v));
  double worst = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    worst = std::max(worst, std::abs(double(actual[i]) - expected[i]) / scale);
  return worst;
}

// Largest difference relative to the scale of `b`. One token at a time reads the activations at two
// 8-bit levels (about 1/64516 of each group's largest input) where a prompt uses them as floats, so
// the two agree to the same tolerance as either does with the reference, not to the last bits.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double worst = 0, scale = 1e-30;
  for (float value : b) scale = std::max(scale, double(std::abs(value)));
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, double(std::abs(a[i] - b[i])));
  return worst / scale;
}

std::vector<std::int32_t> someTokens(int count, int vocab, int salt = 0) {
  std::vector<std::int32_t> tokens;
  for (int i = 0; i < count; ++i) tokens.push_back(std::int32_t((i * 37 + salt * 11 + 5) % vocab));
  return tokens;
}

// Float arithmetic against the double-precision definition (whose keys and values are rounded to
// bf16, as the cache holds them): errors stay near 1e-6 to 3e-5 of the logits' scale on these sizes.
// Every vector set multiplies 4-bit rows with two 8-bit levels of the activations (1/64516 of each
// group's largest input), one token at a time and, but for the plain AVX-512 set, many at once; a key or value that
// comes out that much off the reference's can round to the neighbouring bf16 (2^-8 of itself away),
// and over the layers that reaches 1e-4 to 7e-4 on the first few positions, whose keys and values
// every later position reads, and about 1.1e-3 after a prompt of 262 tokens. The bf16 set's attention of several queries also rounds the queries
// and the softmax weights to bf16 (2^-9 of each), which reaches 1e-3 to 3e-3. Each tolerance leaves
// room for its set without hiding a wrong formula (a wrong sign, position or group costs far more).
// The sets whose products of several tokens take one 8-bit level of the activations
// (KernelSet::byteMatmul) read each input of a prompt to 1/254 of its group's largest: on these
// models, whose products of 128 or 192 inputs average few such errors and whose two layers pass them
// on through the attention's softmax, a prompt's logits come out up to about 1.8e-2 of their scale
// off the definition (and off the same tokens fed one at a time, which keep two levels); one group's
// bias dropped costs 7e-2, and the kernels' own tests hold every such product to its plain
// definition to float rounding.
constexpr double kTolerance = 2e-4;
constexpr double kLeveledTolerance = 2e-3;
constexpr double kBf16AttentionTolerance = 5e-3;
constexpr double kByteTolerance = 0.04;

double toleranceFor(Isa isa) {
  if (isaSupported(isa) && kernelsFor(isa).byteMatmul) return kByteTolerance;
  return isa >= Isa::avx512bf16 ? kBf16AttentionTolerance : isa >= Isa::avx2 ? kLeveledTolerance : kTolerance;
}

struct ForwardCase {
  std::string name;
  TinyOptions options;
};

void PrintTo(const ForwardCase& forwardCase, std::ostream* out) { *out << forwardCase.name; }

std::vector<ForwardCase> forwardCases() {
  std::vector<ForwardCase> cases;
  auto add = [&](std::string name, auto change) {
    TinyOptions options;
    change(options);
    cases.push_back({std::move(name), options});
  };
  add("qwen3_q4_bf16", [](TinyOptions&) {});
  add("qwen3_q8_f16_untied", [](TinyOptions& o) {
    o.bits = 8;
    o.scaleType = "F16";
    o.tied = false;
  });
  add("qwen3_q4_group128_f32_sharded", [](TinyOptions& o) {
    o.groupSize = 128;
    o.scaleType = "F32";
    o.sharded = true;
    o.intermediate = 256;
  });
  add("qwen3_q4_group32", [](TinyOptions& o) { o.groupSize = 32; });
  add("qwen3_dense_bf16", [](TinyOptions& o) {
    o.bits = 0;
    o.denseType = "BF16";
  });
  add("qwen2_q4_bf16", [](TinyOptions& o) { o.type = "qwen2"; });
  add("qwen2_q8_bf16_untied", [](TinyOptions& o) {
    o.type = "qwen2";
    o.bits = 8;
    o.tied = false;
  });
  add("qwen2_dense_f32", [](TinyOptions& o) {
    o.type = "qwen2";
    o.bits = 0;
  });
  add("qwen2_dense_f16_gqa3", [](TinyOptions& o) {
    o.type = "qwen2";
    o.bits = 0;
    o.denseType = "F16";
    o.heads = 6;
    o.kvHeads = 2;
    o.hidden = 192;
  });
  return cases;
}

class ForwardAgainstReference : public ::testing::TestWithParam<std::tuple<ForwardCase, KernelsUnderTest>> {};

TEST_P(ForwardAgainstReference, PrefillAndDecodeMatchTheDefinition) {
  const auto& [forwardCase, kernels] = GetParam();
  const KernelSet* set = kernels.set();
  if (!set) GTEST_SKIP() << "processor lacks " << kernels.name();
  KernelScope scope(*set);
  const double tolerance = toleranceFor(set->isa);
  ScratchFolder folder;
  TinyModel tiny(folder.path(), forwardCase.options);
  ThreadPool pool(ThreadPool::configuredThreadCount());
  auto model = LanguageModel::load(folder.path(), pool);
  auto tokens = someTokens(40, forwardCase.options.vocab);

  // The whole prompt at once (the blocked product path).
  auto cache = model->newCache();
  std::vector<float> logits;
  model->forward(tokens, cache, &logits);
  EXPECT_EQ(cache[0].offset(), 40);
  EXPECT_LT(maxError(logits, tiny.referenceLogits(tokens)), tolerance);

  // Then token by token (the vector product path) after a prefix.
  auto stepCache = model->newCache();
  std::vector<std::int32_t> prefix(tokens.begin(), tokens.begin() + 3);
  model->forward(prefix, stepCache, &logits);
  EXPECT_LT(maxError(logits, tiny.referenceLogits(prefix)), tolerance);
  for (std::size_t i = 3; i < 8; ++i) {
    std::int32_t one[1] = {tokens[i]};
    model->forward(one, stepCache, &logits);
    std::vector<std::int32_t> seen(tokens.begin(), tokens.begin() + std::ptrdiff_t(i + 1));
    EXPECT_LT(maxError(logits, tiny.referenceLogits(seen)), tolerance) << "after " << i + 1 << " tokens";
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ForwardAgainstReference,
                         ::testing::Combine(::testing::ValuesIn(forwardCases()),
                                            ::testing::Values(KernelsUnderTest{Isa::generic},
                                                              KernelsUnderTest{Isa::avx2},
                                                              KernelsUnderTest{Isa::avxvnni},
                                                              KernelsUnderTest{Isa::avx512},
                                                              KernelsUnderTest{Isa::avx512vnni},
                                                              KernelsUnderTest{Isa::avx512bf16},
                                                              KernelsUnderTest{Isa::amx}, test::kAmxTileModel)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name();
                         });

class CacheBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    TinyOptions options;
    options.layers = 2;
    tiny_ = std::make_unique<TinyModel>(folder_.path(), options);
    model_ = LanguageModel::load(folder_.path(), pool_);
  }
  std::vector<float> logitsOf(const std::vector<std::int32_t>& tokens) {
    auto cache = model_->newCache();
    std::vector<float> logits;
    model_->forward(tokens, cache, &logits);
    return logits;
  }

  ScratchFolder folder_;
  ThreadPool pool_{ThreadPool::configuredThreadCount()};
  std::unique_ptr<TinyModel> tiny_;
  std::unique_ptr<LanguageModel> model_;
};

TEST_F(CacheBehaviour, IncrementalFeedingEqualsRecomputing) {
  auto tokens = someTokens(70, 160);
  auto cache = model_->newCache();
  std::vector<float> logits;
  // Uneven pieces cross the product's tile and block boundaries.
  std::size_t at = 0;
  for (std::size_t piece : {33u, 1u, 1u, 20u, 15u}) {
    std::span<const std::int32_t> part(tokens.data() + at, piece);
    model_->forward(part, cache, &logits);
    at += piece;
    std::vector<std::int32_t> seen(tokens.begin(), tokens.begin() + std::ptrdiff_t(at));
    EXPECT_LT(maxDifference(logits, logitsOf(seen)), toleranceFor(kernels().isa))
        << "after " << at << " tokens";
  }
  EXPECT_EQ(cache[0].offset(), 70);
}

// A few tokens on a cache long enough that their attention is split into ranges of positions (a
// pool of any size has fewer query blocks than it has threads to fill) equal recomputing. The second
// feeding ends where a last range holds one position, which only the last token sees, then two
// (a range boundary between the new tokens, odd and even lengths).
TEST_F(CacheBehaviour, ShortInputsOnALongCacheEqualRecomputing) {
  // One layer on an emulated processor, where the long input's references take a minute with two.
  TinyModel* tiny = tiny_.get();
  LanguageModel* model = model_.get();
  ScratchFolder smallFolder;
  std::unique_ptr<TinyModel> smallTiny;
  std::unique_ptr<LanguageModel> smallModel;
  if (test::underEmulation()) {
    TinyOptions options;
    options.layers = 1;
    smallTiny = std::make_unique<TinyModel>(smallFolder.path(), options);
    smallModel = LanguageModel::load(smallFolder.path(), pool_);
    tiny = smallTiny.get();
    model = smallModel.get();
  }
  auto tokens = someTokens(1230, 160);
  const std::vector<std::vector<std::size_t>> feedings = {{1200, 17, 1, 12}, {765, 4, 3, 379, 3}};
  for (const auto& pieces : feedings) {
    std::vector<std::vector<double>> expected;
    std::size_t end = 0;
    for (std::size_t piece : pieces) {
      end += piece;
      expected.push_back(tiny->referenceLogits(
          std::vector<std::int32_t>(tokens.begin(), tokens.begin() + std::ptrdiff_t(end))));
    }
    for (Isa isa : supportedIsas()) {
      KernelScope scope(isa);
      const double tolerance = toleranceFor(isa);
      auto cache = model->newCache();
      std::vector<float> logits;
      std::size_t at = 0;
      for (std::size_t p = 0; p < pieces.size(); ++p) {
        model->forward(std::span<const std::int32_t>(tokens.data() + at, pieces[p]), cache, &logits);
        at += pieces[p];
        EXPECT_LT(maxError(logits, expected[p]), tolerance) << isaName(isa) << " after " << at << " tokens";
      }
    }
  }
}

TEST_F(CacheBehaviour, TrimmingThenFeedingEqualsNeverHavingFed) {
  auto prompt = someTokens(30, 160);
  auto detour = someTokens(12, 160, 3);
  auto continuation = someTokens(5, 160, 7);
  auto cache = model_->newCache();
  model_->forward(prompt, cache, nullptr);
  model_->forward(detour, cache, nullptr);
  ASSERT_TRUE(canTrimPromptCache(cache));
  EXPECT_EQ(trimPromptCache(cache, 12), 12);
  for (const auto& layer : cache) EXPECT_EQ(layer.offset(), 30);
  std::vector<float> logits;
  model_->forward(continuation, cache, &logits);

  std::vector<std::int32_t> straight = prompt;
  straight.insert(straight.end(), continuation.begin(), continuation.end());
  EXPECT_LT(maxDifference(logits, logitsOf(straight)), toleranceFor(kernels().isa));
}

TEST_F(CacheBehaviour, TrimReportsWhatItRemoved) {
  auto cache = model_->newCache();
  EXPECT_EQ(trimPromptCache(cache, 3), 0);
  model_->forward(someTokens(5, 160), cache, nullptr);
  EXPECT_EQ(trimPromptCache(cache, 0), 0);
  EXPECT_EQ(trimPromptCache(cache, -2), 0);
  EXPECT_EQ(trimPromptCache(cache, 2), 2);
  EXPECT_EQ(trimPromptCache(cache, 10), 3);
  EXPECT_EQ(cache[1].offset(), 0);
  std::vector<KVCache> none;
  EXPECT_FALSE(canTrimPromptCache(none));
}

TEST_F(CacheBehaviour, PromptsLongerThanOneStepMatchTheReference) {
  // 530 tokens cross the 512-token step of the forward pass.
  auto tokens = someTokens(530, 160);
  auto cache = model_->newCache();
  std::vector<float> logits;
  model_->forward(tokens, cache, &logits);
  EXPECT_EQ(cache[0].offset(), 530);
  EXPECT_LT(maxError(logits, tiny_->referenceLogits(tokens)), toleranceFor(kernels().isa));
}

TEST_F(CacheBehaviour, BadInputsFailWithoutTouchingTheCache) {
  auto cache = model_->newCache();
  model_->forward(someTokens(4, 160), cache, nullptr);
  std::vector<float> logits;
  std::vector<std::int32_t> outside = {1, 160};
  EXPECT_THROW(model_->forward(outside, cache, &logits), RuntimeError);
  std::vector<std::int32_t> negative = {-1};
  EXPECT_THROW(model_->forward(negative, cache, &logits), RuntimeError);
  EXPECT_THROW(model_->forward({}, cache, &logits), RuntimeError);
  std::vector<KVCache> foreign;
  foreign.emplace_back(2, 32);
  std::vector<std::int32_t> one = {1};
  EXPECT_THROW(model_->forward(one, foreign, &logits), RuntimeError);
  EXPECT_EQ(cache[0].offset(), 4);
}

TEST_F(CacheBehaviour, ThreadCountDoesNotChangeTheResult) {
  auto tokens = someTokens(45, 160);
  std::vector<std::vector<float>> results;
  for (int threads : {1, 3, 8}) {
    ThreadPool pool(threads);
    model_->setThreadPool(pool);
    results.push_back(logitsOf(tokens));
    model_->setThreadPool(pool_);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

// One token at a time, the key, value and query rows are computed in slices by whichever threads
// claim them, and a head is finished by whoever completes its last slice; on a short cache it then
// attends alone, on a long one the heads of a group attend together over ranges of positions, merged
// by whoever ends the group's last range. The slices fall differently on heads for each thread count
// and head size, and the ranges on threads; the logits must not change. The steps run after a short
// prompt and after longer ones, where they cross from heads attending alone to ranges, and from two
// ranges to three.
TEST(OneTokenSteps, DoNotDependOnTheThreadCountAndMatchTheDefinition) {
  struct Shape {
    std::string name;
    std::string type;
    int heads, kvHeads, headDim;
  };
  const std::vector<Shape> shapes = {
      {"qwen3 heads of 48, two queries per key-value head", "qwen3", 4, 2, 48},
      {"qwen3 heads of 80, no grouping", "qwen3", 4, 4, 80},
      {"qwen2 six heads of 32 over two", "qwen2", 6, 2, 32},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ScratchFolder folder;
    TinyOptions options;
    // One layer on an emulated processor: the attention this test is about is each layer's own.
    if (test::underEmulation()) options.layers = 1;
    options.type = shape.type;
    options.heads = shape.heads;
    options.kvHeads = shape.kvHeads;
    options.headDim = shape.headDim;
    if (shape.type == "qwen2") options.hidden = shape.heads * shape.headDim;
    TinyModel tiny(folder.path(), options);
    ThreadPool loading(1);
    auto model = LanguageModel::load(folder.path(), loading);
    for (auto [prompt, length] : {std::pair{2, 12}, std::pair{262, 268}, std::pair{526, 530}}) {
      SCOPED_TRACE(std::to_string(prompt) + "-token prompt");
      // Over hundreds of cached positions the float sets' keys and values, too, now and then round
      // to the neighbouring bf16 of the reference's (qwen2 here: up to 4.2e-4 with the generic set),
      // as the leveled sets' do on any prompt.
      const double tolerance =
          prompt > 2 ? std::max(toleranceFor(kernels().isa), kLeveledTolerance) : toleranceFor(kernels().isa);
      auto tokens = someTokens(length, options.vocab, 3);
      std::vector<std::vector<double>> expected;
      for (int seen = prompt + 1; seen <= length; ++seen)
        expected.push_back(
            tiny.referenceLogits(std::vector<std::int32_t>(tokens.begin(), tokens.begin() + seen)));
      std::vector<std::vector<float>> results;
      // Up to more threads than most processors have: a step's tasks that wait for an earlier part
      // of the layer must give way to the threads still working on it.
      for (int threads : {1, 2, 5, 8, 48}) {
        // The prompt on one thread: how a long input's attention is split may follow the pool.
        auto cache = model->newCache();
        std::vector<float> logits, steps;
        model->forward(std::span<const std::int32_t>(tokens).first(std::size_t(prompt)), cache, &logits);
        ThreadPool pool(threads);
        model->setThreadPool(pool);
        for (std::size_t i = std::size_t(prompt); i < tokens.size(); ++i) {
          std::int32_t one[1] = {tokens[i]};
          model->forward(one, cache, &logits);
          EXPECT_LT(maxError(logits, expected[i - std::size_t(prompt)]), tolerance)
              << threads << " threads, after " << i + 1 << " tokens";
          steps.insert(steps.end(), logits.begin(), logits.end());
        }
        model->setThreadPool(loading);
        results.push_back(std::move(steps));
      }
      for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << "pool " << i;
    }
  }
}

TEST(ModelFactoryTest, LoadsAContainerAndGivesExclusiveAccess) {
  ScratchFolder folder;
  TinyOptions options;
  options.eos = {7, 9};
  TinyModel tiny(folder.path(), options);
  ThreadPool pool(2);
  const ModelFactory factory(pool);
  auto container = factory.loadContainer(folder.path());
  EXPECT_EQ(container->configuration().modelType, "qwen3");
  EXPECT_EQ(container->configuration().eosTokenIds, (std::set<std::int32_t>{7, 9}));
  int layers =
      container->perform([](ModelContext& context) { return int(context.model->newCache().size()); });
  EXPECT_EQ(layers, 2);
  EXPECT_EQ(container->perform([](ModelContext& context) { return context.tokenizer == nullptr; }), true);
  EXPECT_EQ(container->perform([&](ModelContext& context) { return &context.model->pool(); }), &pool);
  EXPECT_THROW(factory.loadContainer(folder.path() / "absent"), RuntimeError);
}

// The cache holds what was stored, rounded to bf16, where the kernels look for it (keyIndex,
// valueIndex), for every head: across growth with an odd number of positions (a value pair half
// filled) and after trims that leave one, where the next position fills the pair's other half.
TEST(KVCacheTest, HoldsKeysAndValuesWhereTheKernelsReadThem) {
  const int heads = 3, headDim = 40;
  KVCache cache(heads, headDim);
  // Position j, head h, entry d: a value that bf16 rounds (not one it holds exactly).
  auto entry = [](int j, int h, int d, bool value) {
    return (value ? -1.0f : 1.0f) * (1.0f + float(j * 131 + h * 17 + d) * 1.0e-3f) / 3.0f;
  };
  auto store = [&](int from, int to) {
    cache.reserve(to - cache.offset());
    std::vector<float> key(headDim), value(headDim);
    for (int j = from; j < to; ++j) {
      for (int h = 0; h < heads; ++h) {
        for (int d = 0; d < headDim; ++d) {
          key[std::size_t(d)] = entry(j, h, d, false);
          value[std::size_t(d)] = entry(j, h, d, true);
        }
        cache.storeKey(h, j, key.data());
        cache.storeValue(h, j, value.data());
      }
    }
    cache.commit(to - from);
  };
  auto expectHeld = [&](const std::string& when) {
    for (int j = 0; j < cache.offset(); ++j) {
      for (int h = 0; h < heads; ++h) {
        for (int d = 0; d < headDim; ++d) {
          ASSERT_EQ(cache.keys(h)[keyIndex(j, d, headDim)], floatToBf16(entry(j, h, d, false)))
              << when << ": key of position " << j << ", head " << h << ", entry " << d;
          ASSERT_EQ(cache.values(h)[valueIndex(j, d, headDim)], floatToBf16(entry(j, h, d, true)))
              << when << ": value of position " << j << ", head " << h << ", entry " << d;
        }
      }
    }
  };
  store(0, 255);
  expectHeld("255 positions");
  store(255, 257);  // grows past the first 256 with a pair half filled
  expectHeld("257 positions");
  store(257, 900);  // grows again, from an odd count
  expectHeld("900 positions");
  EXPECT_EQ(cache.trim(101), 101);
  store(799, 802);
  expectHeld("trimmed to 799, then 3 more");
  EXPECT_EQ(cache.offset(), 802);
  store(802, 9001);  // past 2 MiB: the storage moves to a block of large pages
  expectHeld("9001 positions");
}

TEST(BufferCacheTest, KeepsReleasedBuffersUpToTheLimitAndClears) {
  buffer_cache::clear();
  auto previous = buffer_cache::setLimit(1 << 20);
  { Buffer small(1000); }
  EXPECT_EQ(buffer_cache::cachedBytes(), 4000u);
  {
    Buffer again(1000);
    EXPECT_EQ(buffer_cache::cachedBytes(), 0u);
  }
  { Buffer large(1 << 20); }  // 4 MiB: over the limit, freed at once
  EXPECT_EQ(buffer_cache::cachedBytes(), 4000u);
  buffer_cache::setLimit(1000);  // lowering the limit evicts
  EXPECT_EQ(buffer_cache::cachedBytes(), 0u);
  buffer_cache::setLimit(1 << 20);
  { Buffer a(100), b(200); }
  EXPECT_EQ(buffer_cache::cachedBytes(), 1200u);
  buffer_cache::clear();
  EXPECT_EQ(buffer_cache::cachedBytes(), 0u);
  buffer_cache::setLimit(previous);
}

TEST(BufferCacheTest, LargeBuffersTakeWholeLargePagesAndSmallOnesDoNot) {
  buffer_cache::clear();
  Buffer small(1000), justUnder((std::size_t(2) << 20) / sizeof(float) - 1), large(std::size_t(3) << 20);
  for (const Buffer* b : {&small, &justUnder, &large}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b->data()) % 64, 0u);
    b->data()[0] = b->data()[b->size() - 1] = 1.0f;  // every float is usable
  }
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % (std::size_t(2) << 20), 0u);
  if (!test::kernelHasLargePages()) GTEST_SKIP() << "this kernel gives no large pages";
  // The user-mode emulator takes madvise's hints without passing them on to the kernel.
  if (test::underEmulation()) GTEST_SKIP() << "the emulator passes no large-page advice on";
  EXPECT_THAT(test::mappingFlags(large.data()), testing::HasSubstr(" hg"));
  EXPECT_THAT(test::mappingFlags(small.data()), testing::Not(testing::HasSubstr(" hg")));
}

TEST(BufferCacheTest, LargeBlocksAreReusedAndFreedLikeSmallOnes) {
  buffer_cache::clear();
  const std::size_t floats = (std::size_t(5) << 20) / sizeof(float) + 3;  // just over 5 MiB
  float* first = nullptr;
  {
    Buffer large(floats);
    first = large.data();
    std::fill(large.data(), large.data() + floats, 2.0f);
  }
  EXPECT_EQ(buffer_cache::cachedBytes(), floats * sizeof(float));
  {
    Buffer again(floats);
    EXPECT_EQ(again.data(), first);
    EXPECT_EQ(again.data()[floats - 1], 2.0f);  // the same block, kept as it was
  }
  const auto previous = buffer_cache::setLimit(0);  // evicts and unmaps it
  EXPECT_EQ(buffer_cache::cachedBytes(), 0u);
  { Buffer over(floats); }  // over the limit: unmapped at once
  EXPECT_EQ(buffer_cache::cachedBytes(), 0u);
  buffer_cache::setLimit(previous);
}

TEST(ThreadPoolTest, RunsEveryTaskOnceOnDistinctThreadSlots) {
  ThreadPool pool(6);
  for (int round = 0; round < 50; ++round) {
    int tasks = round * 7 % 61;
    std::vector<std::atomic<int>> counts(std::size_t(tasks) + 1);
    std::vector<std::atomic<int>> active(6);
    std::atomic<bool> overlap{false};
    pool.parallelFor(tasks, [&](int task, int thread) {
      if (active[std::size_t(thread)].fetch_add(1) != 0) overlap = true;
      counts[std::size_t(task)].fetch_add(1);
      active[std::size_t(thread)].fetch_sub(1);
    });
    for (int t = 0; t < tasks; ++t)
      ASSERT_EQ(counts[std::size_t(t)].load(), 1) << "round " << round << " task " << t;
    EXPECT_FALSE(overlap);
  }
}

// Loops that follow each other at once: workers still leaving one loop meet the next, and each
// loop must still run every one of its own tasks exactly once.
TEST(ThreadPoolTest, BackToBackLoopsNeitherLoseNorRepeatTasks) {
  ThreadPool pool(8);
  std::vector<std::atomic<int>> counts(16);
  for (int loop = 0; loop < 20000; ++loop) {
    const int tasks = 1 + loop % 13;
    for (auto& count : counts) count.store(0, std::memory_order_relaxed);
    pool.parallelFor(
        tasks, [&](int task, int) { counts[std::size_t(task)].fetch_add(1, std::memory_order_relaxed); });
    for (int t = 0; t < 16; ++t) {
      ASSERT_EQ(counts[std::size_t(t)].load(), t < tasks ? 1 : 0) << "loop " << loop << " task " << t;
    }
  }
}

// A thread held up inside one task must not keep the rest of its lane waiting: here the first task
// only returns once every other task has run.
TEST(ThreadPoolTest, OtherThreadsTakeOverTheTasksOfAThreadHeldUp) {
  ThreadPool pool(4);
  const int tasks = 40;
  std::atomic<int> finished{0};
  std::atomic<bool> gaveUp{false};
  pool.parallelFor(tasks, [&](int task, int) {
    if (task == 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (finished.load() < tasks - 1) {
        if (std::chrono::steady_clock::now() > deadline) {
          gaveUp = true;
          break;
        }
        std::this_thread::yield();
      }
    }
    finished.fetch_add(1);
  });
  EXPECT_FALSE(gaveUp) << "the held-up thread's other tasks were left waiting";
  EXPECT_EQ(finished.load(), tasks);
}

// Ranges: every unit runs once, on slots that never run two units at once, and each thread runs
// its units front to back in runs of consecutive ones (its own share, then whatever it takes over),
// on any pool size and unit count, back to back with plain loops. Handed out one at a time, as
// parallelFor's tasks are, a loop's units would make as many runs as it has units.
TEST(ThreadPoolTest, RangesRunEveryUnitOnceInRunsOfConsecutiveUnits) {
  for (int threads : {1, 3, 8}) {
    ThreadPool pool(threads);
    for (int round = 0; round < 300; ++round) {
      const int units = round % 50 == 49 ? 4000 : round * 7 % 53;
      std::vector<std::atomic<int>> counts(std::size_t(units) + 1);
      std::vector<std::atomic<int>> active(static_cast<std::size_t>(threads));
      std::vector<std::vector<int>> order(static_cast<std::size_t>(threads));
      std::atomic<bool> overlap{false};
      pool.parallelRanges(units, [&](int unit, int thread) {
        if (active[std::size_t(thread)].fetch_add(1) != 0) overlap = true;
        order[std::size_t(thread)].push_back(unit);
        counts[std::size_t(unit)].fetch_add(1);
        active[std::size_t(thread)].fetch_sub(1);
      });
      for (int u = 0; u < units; ++u)
        ASSERT_EQ(counts[std::size_t(u)].load(), 1) << threads << " threads, round " << round << " unit " << u;
      EXPECT_FALSE(overlap);
      int runs = 0;
      for (const auto& ran : order) {
        for (std::size_t i = 0; i < ran.size(); ++i) {
          if (i == 0 || ran[i] != ran[i - 1] + 1) ++runs;
        }
      }
      if (threads == 1) {
        EXPECT_LE(runs, 1);
      } else if (units == 4000) {
        EXPECT_LE(runs, units / 4) << threads << " threads";
      }
      pool.parallelFor(round % 5, [](int, int) {});
    }
  }
}

// A thread held up inside one unit keeps none of its share's other units from the others.
TEST(ThreadPoolTest, RangesLetOthersTakeOverTheShareOfAThreadHeldUp) {
  ThreadPool pool(4);
  const int units = 64;
  std::atomic<int> finished{0};
  std::atomic<bool> gaveUp{false};
  // Units 0 and 16 open the first two shares: whichever of their threads gets there holds on.
  std::atomic<bool> holding{false};
  pool.parallelRanges(units, [&](int unit, int) {
    if ((unit == 0 || unit == 16) && !holding.exchange(true)) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (finished.load() < units - 1) {
        if (std::chrono::steady_clock::now() > deadline) {
          gaveUp = true;
          break;
        }
        std::this_thread::yield();
      }
    }
    finished.fetch_add(1);
  });
  EXPECT_FALSE(gaveUp) << "the held-up thread's share was left waiting";
  EXPECT_EQ(finished.load(), units);
}

TEST(ThreadPoolTest, RethrowsATaskFailureAfterTheLoopAndStaysUsable) {
  ThreadPool pool(4);
  std::atomic<int> ran{0};
  EXPECT_THROW(pool.parallelFor(40,
                                [&](int task, int) {
                                  ran.fetch_add(1);
                                  if (task == 17) throw std::runtime_error("task failed");
                                }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 40);
  std::atomic<int> after{0};
  pool.parallelFor(10, [&](int, int) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 10);
  // In ranges too: the failing units' threads go on with their shares.
  ran = 0;
  EXPECT_THROW(pool.parallelRanges(40,
                                   [&](int unit, int) {
                                     ran.fetch_add(1);
                                     if (unit % 9 == 4) throw std::runtime_error("unit failed");
                                   }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 40);
  after = 0;
  pool.parallelRanges(10, [&](int, int) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 10);
}

}  // namespace
}  // namespace brisel::runtime
