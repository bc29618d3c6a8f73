/*
 * Picks the next token from a model's scores. sample() lowers the scores of recently seen tokens,
 * then either takes the highest or draws from the probabilities that distribution() builds and
 * trims, and finally remembers its choice. Two pieces of state carry over between calls: the
 * generator's four words and the window of recent tokens, which prime() refills. The same seed,
 * parameters and sequence of calls therefore lead to the same draws for the same scores.
 */
#include "model/runtime/Sampler.h"

#include "model/runtime/RuntimeError.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

namespace brisel::runtime {

namespace {

std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k has to lie between 1 and 63; at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::size_t argmax(const std::vector<float>& logits) {
  // The size stands for "none yet", and the test below checks it before indexing. NaN scores are
  // skipped, and the strict comparison gives a tie to the lowest id.
  std::size_t best = logits.size();
  for (std::size_t i = 0; i < logits.size(); ++i) {
    if (std::isnan(logits[i])) continue;
    if (best == logits.size() || logits[i] > logits[best]) best = i;
  }
  if (best == logits.size() || logits[best] == -std::numeric_limits<float>::infinity()) {
    throw RuntimeError("The model produced no usable scores.");
  }
  return best;
}

}  // namespace

Sampler::Sampler(const GenerateParameters& parameters) : parameters_(parameters) {
  std::uint64_t seed;
  if (parameters.seed) {
    seed = *parameters.seed;
  } else {
    std::uint8_t bytes[8];
    platform::secureRandomBytes(bytes);
    seed = 0;
    for (auto byte : bytes) seed = (seed << 8) | byte;
  }
  // splitmix advances the seed at each call, so the four words differ and cannot all be zero, a
  // state xoshiro never leaves.
  for (auto& word : state_) word = splitmix(seed);
}

void Sampler::prime(std::span<const std::int32_t> tokens) {
  context_.clear();
  for (auto token : tokens) remember(token);
}

void Sampler::remember(std::int32_t token) {
  // A size of zero or less keeps no history, which also leaves the penalty nothing to act on.
  int size = std::max(0, parameters_.repetitionContextSize);
  if (size == 0) return;
  context_.push_back(token);
  while (int(context_.size()) > size) context_.pop_front();
}

double Sampler::uniform() {
  // xoshiro256**: small, fast and the same on every platform, so a seed reproduces a reply.
  std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  // Taken before state_[1] is changed below.
  std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  // The top 53 bits fill a double exactly, giving a value from 0 up to but not including 1.
  return double(result >> 11) * 0x1.0p-53;
}

void Sampler::penalise(std::vector<float>& logits) const {
  if (!parameters_.repetitionPenalty || *parameters_.repetitionPenalty == 1.0f) return;
  float penalty = *parameters_.repetitionPenalty;
  // A set, so a token that occurs several times in the window is penalised once.
  std::set<std::int32_t> seen(context_.begin(), context_.end());
  for (auto token : seen) {
    if (token < 0 || std::size_t(token) >= logits.size()) continue;
    float& value = logits[std::size_t(token)];
    // Dividing a negative score would raise it. With a penalty of 2, 3 becomes 1.5 and -3 becomes
    // -6.
    value = value < 0 ? value * penalty : value / penalty;
  }
}

std::vector<double> Sampler::distribution(std::vector<float> logits) const {
  penalise(logits);
  std::vector<double> probabilities(logits.size(), 0.0);
  if (logits.empty()) throw RuntimeError("The model produced no usable scores.");
  std::size_t best = argmax(logits);
  if (parameters_.temperature <= 0.0f) {
    probabilities[best] = 1.0;
    return probabilities;
  }
  // Subtracting the best score keeps the exponents at or below zero, so exp cannot overflow.
  // Scores 2 and 1 at temperature 0.5 weigh 1 and 0.135, or 0.88 and 0.12 once normalised.
  double top = double(logits[best]) / double(parameters_.temperature);
  double total = 0.0;
  for (std::size_t i = 0; i < logits.size(); ++i) {
    if (std::isnan(logits[i])) continue;
    probabilities[i] = std::exp(double(logits[i]) / double(parameters_.temperature) - top);
    total += probabilities[i];
  }
  for (auto& p : probabilities) p /= total;

  // Candidates ordered by probability (ties by id), longest first where needed.
  std::vector<std::int32_t> order;
  auto sortedPrefix = [&](std::size_t count) {
    if (order.empty()) {
      order.resize(probabilities.size());
      std::iota(order.begin(), order.end(), 0);
    }
    count = std::min(count, order.size());
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(count), order.end(),
                      [&](std::int32_t a, std::int32_t b) {
                        return probabilities[std::size_t(a)] > probabilities[std::size_t(b)] ||
                               (probabilities[std::size_t(a)] == probabilities[std::size_t(b)] && a < b);
                      });
  };
  if (parameters_.topK > 0 && std::size_t(parameters_.topK) < probabilities.size()) {
    sortedPrefix(std::size_t(parameters_.topK));
    for (std::size_t i = std::size_t(parameters_.topK); i < order.size(); ++i)
      probabilities[std::size_t(order[i])] = 0.0;
    order.clear();
  }
  if (parameters_.minP > 0.0f) {
    // Relative to the likeliest token: 0.1 with a best of 0.5 drops what lies below 0.05.
    double threshold =
        double(parameters_.minP) * *std::max_element(probabilities.begin(), probabilities.end());
    for (auto& p : probabilities) {
      if (p < threshold) p = 0.0;
    }
  }
  if (parameters_.topP > 0.0f && parameters_.topP < 1.0f) {
    // Earlier cuts may have left less than 1, so the target is a share of what remains: 0.9 of 0.8
    // is 0.72.
    double mass = std::accumulate(probabilities.begin(), probabilities.end(), 0.0);
    double target = double(parameters_.topP) * mass;
    // Most of the mass sits in a few hundred tokens; sort the whole vocabulary only when not.
    std::size_t prefix = std::min<std::size_t>(1024, probabilities.size());
    for (;;) {
      sortedPrefix(prefix);
      double cumulative = 0.0;
      std::size_t keep = 0;
      while (keep < prefix && cumulative < target) cumulative += probabilities[std::size_t(order[keep++])];
      // The token that crosses the target is kept. After a full sort the loop ends even if
      // rounding leaves the sum short.
      if (cumulative >= target || prefix == probabilities.size()) {
        for (std::size_t i = keep; i < order.size(); ++i) probabilities[std::size_t(order[i])] = 0.0;
        break;
      }
      prefix = probabilities.size();
    }
  }
  double kept = std::accumulate(probabilities.begin(), probabilities.end(), 0.0);
  for (auto& p : probabilities) p /= kept;
  return probabilities;
}

std::int32_t Sampler::sample(std::vector<float>& logits) {
  std::int32_t token;
  if (parameters_.temperature <= 0.0f) {
    penalise(logits);
    token = std::int32_t(argmax(logits));
  } else {
    std::vector<double> probabilities = distribution(logits);
    double draw = uniform();
    double cumulative = 0.0;
    token = -1;
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      if (probabilities[i] <= 0.0) continue;
      // Set before the test, so if rounding keeps the sum below the draw, the last token with a
      // probability above zero is returned.
      token = std::int32_t(i);
      cumulative += probabilities[i];
      if (draw < cumulative) break;
    }
    // distribution() penalised its own copy; this gives the caller's scores the same penalty as
    // the greedy branch, before the new token joins the window.
    penalise(logits);
  }
  remember(token);
  return token;
}

}  // namespace brisel::runtime
