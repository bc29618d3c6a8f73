/*
 * Runs generateTokens on a tiny model written to a temporary folder and checks the tokens it
 * yields, the closing summary and how far the cache has advanced. The fixture loads the model
 * before each test, run collects one stream into a Stream, and greedyByHand supplies the reference
 * by calling the model directly. Model access goes through the container's perform, which hands a
 * ModelContext to a callback. Caches belong to the tests and outlive a run, so their offsets can
 * be checked afterwards or a second run can continue from them.
 */
#include "model/runtime/ModelContainer.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/ThreadPool.h"
#include "support/TinyModel.h"
#include "model/runtime/TokenGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace brisel::runtime {
namespace {

namespace fs = std::filesystem;

// What one run delivered. info stays empty when the stream ends without a summary, and
// itemsAfterInfo counts whatever arrives after one, which should be nothing.
struct Stream {
  std::vector<std::int32_t> tokens;
  std::optional<GenerateCompletionInfo> info;
  int itemsAfterInfo = 0;
};

class TokenStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    // Leftovers under the same name are removed first.
    folder_ = fs::temp_directory_path() / ("brisel-stream-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    test::TinyOptions options;
    options.eos = {150};
    // The model has to be in the folder before loadContainer reads it.
    test::TinyModel tiny(folder_, options);
    container_ = factory_.loadContainer(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Feeds input on top of whatever the cache already holds. afterToken gets the number of tokens
  // so far, after the token is stored, so a test can act in the middle of a stream, for example to
  // request a stop.
  Stream run(const std::vector<std::int32_t>& input, std::vector<KVCache>& cache,
             const GenerateParameters& parameters, std::stop_token stop = {},
             const TokenStreamOptions& options = {}, std::function<void(int)> afterToken = nullptr) {
    Stream stream;
    container_->perform([&](ModelContext& context) {
      generateTokens(
          input, cache, parameters, context,
          [&](const Generation& item) {
            // Checked before info is assigned, so the first summary is not counted but a second
            // one would be.
            if (stream.info) ++stream.itemsAfterInfo;
            if (auto* token = std::get_if<std::int32_t>(&item)) {
              stream.tokens.push_back(*token);
              if (afterToken) afterToken(int(stream.tokens.size()));
            } else {
              stream.info = std::get<GenerateCompletionInfo>(item);
            }
          },
          stop, options);
    });
    return stream;
  }
  std::vector<KVCache> newCache() {
    return container_->perform([](ModelContext& context) { return context.model->newCache(); });
  }
  // The greedy continuation computed by hand from the model's scores.
  std::vector<std::int32_t> greedyByHand(std::vector<std::int32_t> input, int count) {
    std::vector<std::int32_t> out;
    container_->perform([&](ModelContext& context) {
      for (int i = 0; i < count; ++i) {
        // A new cache and the whole sequence at every step make this reference independent of
        // incremental feeding, which is what the stream relies on. It does not stop at an
        // end-of-sequence id, so callers cut the result themselves.
        auto cache = context.model->newCache();
        std::vector<float> logits;
        context.model->forward(input, cache, &logits);
        // The position of the highest score is the token id; max_element takes the first on a tie.
        auto best = std::int32_t(std::max_element(logits.begin(), logits.end()) - logits.begin());
        out.push_back(best);
        input.push_back(best);
      }
    });
    return out;
  }

  static GenerateParameters greedy(int maxTokens) {
    GenerateParameters parameters;
    parameters.temperature = 0;
    parameters.maxTokens = maxTokens;
    return parameters;
  }

  fs::path folder_;
  // Declared before factory_, which is initialised from it, and destroyed after both factory_ and
  // container_.
  ThreadPool pool_{ThreadPool::configuredThreadCount()};
  const ModelFactory factory_{pool_};
  std::shared_ptr<ModelContainer> container_;
  const std::vector<std::int32_t> prompt_ = {3, 14, 15, 92, 65, 35, 89, 79, 32, 38, 46, 26};
};

TEST_F(TokenStreamTest, GreedyStreamMatchesTheModelAndEndsAtTheLimit) {
  auto cache = newCache();
  auto stream = run(prompt_, cache, greedy(6));
  ASSERT_TRUE(stream.info);
  auto expected = greedyByHand(prompt_, 6);
  // The configuration's end-of-sequence id may come up in a random model; compare up to it.
  auto stop = std::find(expected.begin(), expected.end(), 150);
  // The + 1 keeps the 150 itself, since by default the stream yields the stop token too.
  if (stop != expected.end()) expected.erase(stop + 1, expected.end());
  EXPECT_EQ(stream.tokens, expected);
  EXPECT_EQ(stream.info->promptTokenCount, int(prompt_.size()));
  EXPECT_EQ(stream.info->generationTokenCount, int(stream.tokens.size()));
  EXPECT_EQ(stream.itemsAfterInfo, 0);
  // Everything but the last yielded token was fed.
  EXPECT_EQ(cache[0].offset(), int(prompt_.size() + stream.tokens.size()) - 1);
  // Greedy is deterministic, and the prompt's step size does not change the outcome.
  auto again = newCache();
  auto parameters = greedy(6);
  // The 12 prompt ids do not divide evenly by 5, so a shorter remainder is covered as well.
  parameters.prefillStepSize = 5;
  EXPECT_EQ(run(prompt_, again, parameters).tokens, stream.tokens);
}

TEST_F(TokenStreamTest, StopTokensEndTheStreamIncludedOrNot) {
  auto first = greedyByHand(prompt_, 1)[0];
  TokenStreamOptions options;
  options.extraStopTokens = {first};
  auto cache = newCache();
  auto included = run(prompt_, cache, greedy(10), {}, options);
  EXPECT_EQ(included.tokens, std::vector<std::int32_t>{first});
  ASSERT_TRUE(included.info);
  EXPECT_EQ(included.info->generationTokenCount, 1);
  // The stop token is yielded but not fed: 12 prompt ids plus one token minus one is 12.
  EXPECT_EQ(cache[0].offset(), int(prompt_.size()));

  options.includeStopToken = false;
  // The first cache already holds the prompt, so reusing it would continue that text instead of
  // repeating the case.
  auto fresh = newCache();
  auto excluded = run(prompt_, fresh, greedy(10), {}, options);
  EXPECT_TRUE(excluded.tokens.empty());
  ASSERT_TRUE(excluded.info);
  EXPECT_EQ(excluded.info->generationTokenCount, 0);
}

TEST_F(TokenStreamTest, CancellationStopsAtTheNextTokenWithoutASummary) {
  std::stop_source source;
  auto cache = newCache();
  GenerateParameters parameters;
  parameters.temperature = 0.8f;
  parameters.seed = 5;
  parameters.maxTokens = 50;
  TokenStreamOptions noStops;
  auto stream = run(prompt_, cache, parameters, source.get_token(), noStops, [&](int count) {
    // The request comes from inside the callback for the third token, so a fourth must not be
    // yielded. The limit of 50 is too far off to end the stream first.
    if (count == 3) source.request_stop();
  });
  EXPECT_EQ(stream.tokens.size(), 3u);
  EXPECT_FALSE(stream.info);
  // An upper bound only: whether the third token was still fed is left open.
  EXPECT_LE(cache[0].offset(), int(prompt_.size()) + 3);

  // Stopped before it starts: nothing is fed or yielded.
  auto untouched = newCache();
  // A stop request cannot be withdrawn, so this token is already stopped when the run begins.
  auto none = run(prompt_, untouched, parameters, source.get_token());
  EXPECT_TRUE(none.tokens.empty());
  EXPECT_FALSE(none.info);
  EXPECT_EQ(untouched[0].offset(), 0);
}

TEST_F(TokenStreamTest, SeededSamplingIsReproducibleAndContinuesACache) {
  GenerateParameters parameters;
  parameters.temperature = 1.0f;
  parameters.topP = 0.95f;
  parameters.seed = 1234;
  parameters.maxTokens = 8;
  auto a = newCache(), b = newCache();
  auto first = run(prompt_, a, parameters);
  auto second = run(prompt_, b, parameters);
  EXPECT_EQ(first.tokens, second.tokens);

  // A follow-up input after the cache's content is fed on top of it.
  std::vector<std::int32_t> more = {7, 8, 9};
  int before = a[0].offset();
  auto followUp = run(more, a, greedy(2));
  ASSERT_TRUE(followUp.info);
  EXPECT_EQ(followUp.info->promptTokenCount, 3);
  // The summary counts just the three new ids, while the offset also includes the earlier content.
  // Two generated tokens give before + 4, as the last one is not fed.
  EXPECT_EQ(a[0].offset(), before + 3 + int(followUp.tokens.size()) - 1);
}

TEST_F(TokenStreamTest, ModelEndOfSequenceIdsStopTheStream) {
  // The same weights again, with the greedy third token declared as end of sequence.
  auto expected = greedyByHand(prompt_, 3);
  // A sibling of folder_, not a child, so TearDown does not remove it and the test does so itself.
  fs::path other = folder_.string() + "-eos";
  test::TinyOptions options;
  options.eos = {expected[2]};
  test::TinyModel tiny(other, options);
  auto container = factory_.loadContainer(other);
  std::vector<std::int32_t> tokens;
  container->perform([&](ModelContext& context) {
    auto cache = context.model->newCache();
    generateTokens(prompt_, cache, greedy(20), context, [&](const Generation& item) {
      if (auto* token = std::get_if<std::int32_t>(&item)) tokens.push_back(*token);
    });
  });
  fs::remove_all(other);
  // The third token may equal an earlier one, and the stream then ends sooner: for {7, 9, 7} only
  // the first 7 is expected.
  auto firstStop = std::find(expected.begin(), expected.end(), expected[2]);
  EXPECT_EQ(tokens, std::vector<std::int32_t>(expected.begin(), firstStop + 1));
}

TEST_F(TokenStreamTest, BadRequestsFail) {
  auto cache = newCache();
  EXPECT_THROW(run({}, cache, greedy(3)), RuntimeError);
  EXPECT_THROW(run({1, 999}, cache, greedy(3)), RuntimeError);
  // A default-constructed context has no loaded model behind it.
  ModelContext empty;
  EXPECT_THROW(generateTokens(prompt_, cache, greedy(1), empty, [](const Generation&) {}), RuntimeError);
  // A limit of zero is a valid request: it yields no token but still a summary, unlike a cancelled
  // run.
  auto zero = run(prompt_, cache, greedy(0));
  EXPECT_TRUE(zero.tokens.empty());
  ASSERT_TRUE(zero.info);
}

}  // namespace
}  // namespace brisel::runtime
