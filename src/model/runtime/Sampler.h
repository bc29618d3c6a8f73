#pragma once

#include "model/runtime/GenerateParameters.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace brisel::runtime {

// Chooses each next token from the model's scores: repetition penalty over the recent tokens,
// then greedy choice (temperature 0) or a draw from the softmax at the temperature, restricted by
// top-k, then min-p, then top-p, and renormalised.
class Sampler {
 public:
  explicit Sampler(const GenerateParameters& parameters);

  // Starts the repetition context with the end of `tokens`.
  void prime(std::span<const std::int32_t> tokens);
  // Picks the next token and adds it to the repetition context. `logits` is modified (the penalty
  // is applied in place). Throws RuntimeError when no score is a finite number.
  std::int32_t sample(std::vector<float>& logits);

  // The distribution a draw is taken from after the penalty and the filters (zero for excluded
  // tokens), or for greedy choice the one-hot distribution. Does not change the context.
  std::vector<double> distribution(std::vector<float> logits) const;

  const std::deque<std::int32_t>& context() const { return context_; }

 private:
  void penalise(std::vector<float>& logits) const;
  void remember(std::int32_t token);
  double uniform();

  GenerateParameters parameters_;
  std::deque<std::int32_t> context_;
  std::uint64_t state_[4];
};

}  // namespace brisel::runtime
