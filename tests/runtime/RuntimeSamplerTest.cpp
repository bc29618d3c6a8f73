/*
 * Checks Sampler against distributions worked out independently in double precision. The
 * table-driven part primes a fresh sampler with context tokens, asks for the whole distribution
 * and compares it entry by entry. The later tests call sample instead and look at the drawn
 * tokens: whether the seed matters, how often each token comes up, how earlier picks feed the
 * repetition penalty, and which scores are refused. Parameters are handed over at construction, so
 * a test sets them before it builds its sampler.
 */
#include "model/runtime/RuntimeError.h"
#include "model/runtime/Sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace brisel::runtime {
namespace {

// Subtracting the highest logit makes the largest exponent 0, so exp cannot overflow and the total
// is at least 1. The shift cancels out in the division. Needs a non-empty list and a temperature
// above zero, which is why the greedy cases spell out their expectation instead.
std::vector<double> softmax(std::vector<double> logits, double temperature) {
  double top = *std::max_element(logits.begin(), logits.end());
  double total = 0;
  for (auto& v : logits) total += (v = std::exp((v - top) / temperature));
  for (auto& v : logits) v /= total;
  return logits;
}

// Zero weights stay exactly zero, which is how a case says that a token was cut: {0, e^3, e^2, 0,
// 0} becomes about {0, 0.731, 0.269, 0, 0}. At least one weight must be nonzero.
std::vector<double> normalised(std::vector<double> weights) {
  double total = 0;
  for (double w : weights) total += w;
  for (auto& w : weights) w /= total;
  return weights;
}

// One row of the table; expected needs one probability per logit. The name ends up in the test's
// name, so it must be unique in the suite and hold only letters, digits and underscores.
struct RuleCase {
  std::string name;
  GenerateParameters parameters;
  std::vector<std::int32_t> context;
  std::vector<float> logits;
  std::vector<double> expected;
};

class SamplingRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SamplingRules, DistributionFollowsTheRule) {
  const auto& rule = GetParam();
  Sampler sampler(rule.parameters);
  sampler.prime(rule.context);
  auto distribution = sampler.distribution(rule.logits);
  // A size mismatch ends the test here, because the loop indexes both lists by the same position.
  ASSERT_EQ(distribution.size(), rule.expected.size());
  for (std::size_t i = 0; i < distribution.size(); ++i)
    EXPECT_NEAR(distribution[i], rule.expected[i], 1e-9) << "token " << i;
}

// Temperature 1 leaves the logits undivided, so a case shows only what its lambda switches on. The
// lambda runs last and can still override the temperature, as the greedy cases do with 0.
GenerateParameters with(auto change) {
  GenerateParameters parameters;
  parameters.temperature = 1.0f;
  change(parameters);
  return parameters;
}

const std::vector<float> kLogits = {1.0f, 3.0f, 2.0f, 0.0f, -1.0f};

INSTANTIATE_TEST_SUITE_P(
    HandMadeLogits, SamplingRules,
    ::testing::Values(
        RuleCase{"greedy", with([](auto& p) { p.temperature = 0; }), {}, kLogits, {0, 1, 0, 0, 0}},
        RuleCase{"plainSoftmax", with([](auto&) {}), {}, kLogits, softmax({1, 3, 2, 0, -1}, 1.0)},
        RuleCase{"temperatureSharpens",
                 with([](auto& p) { p.temperature = 0.5f; }),
                 {},
                 kLogits,
                 softmax({1, 3, 2, 0, -1}, 0.5)},
        RuleCase{"topKKeepsTheTwoBest",
                 with([](auto& p) { p.topK = 2; }),
                 {},
                 kLogits,
                 normalised({0, std::exp(3.0), std::exp(2.0), 0, 0})},
        RuleCase{"topKBeyondVocabularyIsOff",
                 with([](auto& p) { p.topK = 50; }),
                 {},
                 kLogits,
                 softmax({1, 3, 2, 0, -1}, 1.0)},
        // Probabilities 0.6364, 0.2341, 0.0861, ...: 0.85 needs the first two, 0.6 the first only.
        RuleCase{"topPStopsOnceTheMassIsReached",
                 with([](auto& p) { p.topP = 0.85f; }),
                 {},
                 kLogits,
                 normalised({0, std::exp(3.0), std::exp(2.0), 0, 0})},
        RuleCase{"topPBelowTheBestKeepsOnlyIt",
                 with([](auto& p) { p.topP = 0.6f; }),
                 {},
                 kLogits,
                 {0, 1, 0, 0, 0}},
        // min-p 0.3 of the best (e^3) keeps e^2 (0.37) and drops e^1 (0.135).
        RuleCase{"minPDropsTheUnlikely",
                 with([](auto& p) { p.minP = 0.3f; }),
                 {},
                 kLogits,
                 normalised({0, std::exp(3.0), std::exp(2.0), 0, 0})},
        // Penalty 2 on tokens 1 (3 -> 1.5) and 4 (-1 -> -2); repeats in the context count once.
        RuleCase{"repetitionPenaltyDividesAndMultiplies",
                 with([](auto& p) { p.repetitionPenalty = 2.0f; }),
                 {1, 4, 1},
                 kLogits,
                 softmax({1, 1.5, 2, 0, -2}, 1.0)},
        RuleCase{"penaltyMakesGreedyChooseAnother",
                 with([](auto& p) {
                   p.temperature = 0;
                   // Token 1 falls from 3 to 1.5, so token 2 with its score of 2 becomes the
                   // highest.
                   p.repetitionPenalty = 2.0f;
                 }),
                 {1},
                 kLogits,
                 {0, 0, 1, 0, 0}},
        // Only the last two tokens of the context are remembered.
        RuleCase{"penaltyCoversOnlyTheContextWindow",
                 with([](auto& p) {
                   p.temperature = 0;
                   p.repetitionPenalty = 4.0f;
                   // Tokens 2 and 3 are penalised and token 1 keeps its 3. If the window also
                   // covered token 1, it would fall to 0.75 and token 0 with its 1 would win.
                   p.repetitionContextSize = 2;
                 }),
                 {1, 2, 3},
                 kLogits,
                 {0, 1, 0, 0, 0}},
        RuleCase{"greedyTiesTakeTheFirst",
                 with([](auto& p) { p.temperature = 0; }),
                 {},
                 {2.0f, 5.0f, 5.0f},
                 {0, 1, 0}},
        RuleCase{"notANumberIsNeverChosen",
                 with([](auto& p) { p.temperature = 0; }),
                 {},
                 {NAN, 1.0f, 0.5f},
                 {0, 1, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(SamplerTest, GreedyIsDeterministicAndIgnoresTheSeed) {
  GenerateParameters parameters;
  parameters.temperature = 0;
  std::vector<float> logits = {0.5f, 0.25f, 4.0f, 3.9f};
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    parameters.seed = seed;
    Sampler sampler(parameters);
    // The copy keeps anything sample may do to its argument away from the next draw.
    auto copy = logits;
    EXPECT_EQ(sampler.sample(copy), 2);
  }
}

TEST(SamplerTest, ASeedReproducesTheDrawsAndDrawsFollowTheDistribution) {
  GenerateParameters parameters;
  parameters.temperature = 1.0f;
  parameters.seed = 42;
  // Logarithms of 1, 2 and 5 give weights in just that ratio at temperature 1, and minus infinity
  // gives weight 0, so token 3 must not appear.
  std::vector<float> logits = {0.0f, std::log(2.0f), std::log(5.0f), -INFINITY};
  auto run = [&](std::uint64_t seed) {
    parameters.seed = seed;
    Sampler sampler(parameters);
    std::vector<std::int32_t> draws;
    for (int i = 0; i < 4000; ++i) {
      auto copy = logits;
      draws.push_back(sampler.sample(copy));
    }
    return draws;
  };
  auto first = run(42);
  EXPECT_EQ(first, run(42));
  EXPECT_NE(first, run(43));
  std::map<int, int> counts;
  for (auto token : first) ++counts[token];
  EXPECT_EQ(counts[3], 0);
  // Expected shares 1/8, 2/8, 5/8 of 4000; five standard deviations either way.
  EXPECT_NEAR(counts[0], 500, 105);
  // The deviation is sqrt(n p (1 - p)): for p = 1/4 that is sqrt(750), about 27.4, and five of
  // them make 137.
  EXPECT_NEAR(counts[1], 1000, 137);
  EXPECT_NEAR(counts[2], 2500, 153);
}

TEST(SamplerTest, SampledTokensJoinTheRepetitionContext) {
  GenerateParameters parameters;
  parameters.temperature = 0;
  parameters.repetitionPenalty = 10.0f;
  parameters.repetitionContextSize = 3;
  Sampler sampler(parameters);
  // A penalised score drops to a tenth, so 5 becomes 0.5 and loses to an unpenalised 2. The fifth
  // pick is 0 again because the window then holds 1, 2 and 3.
  std::vector<float> logits = {5.0f, 4.0f, 3.0f, 2.0f};
  std::vector<std::int32_t> picks;
  for (int i = 0; i < 5; ++i) {
    auto copy = logits;
    picks.push_back(sampler.sample(copy));
  }
  // Each pick is penalised while it is among the last three.
  EXPECT_EQ(picks, (std::vector<std::int32_t>{0, 1, 2, 3, 0}));
}

TEST(SamplerTest, ScoresWithoutAnyFiniteValueFail) {
  GenerateParameters parameters;
  Sampler sampler(parameters);
  // Neither minus infinity nor NaN can be chosen, so no candidate is left; the empty list below is
  // the same situation without any scores.
  std::vector<float> logits = {-INFINITY, NAN};
  EXPECT_THROW(sampler.sample(logits), RuntimeError);
  std::vector<float> empty;
  EXPECT_THROW(sampler.sample(empty), RuntimeError);
}

}  // namespace
}  // namespace brisel::runtime
