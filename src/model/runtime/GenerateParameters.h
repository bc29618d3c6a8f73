#pragma once

#include <cstdint>
#include <optional>

namespace brisel::runtime {

// How tokens are chosen and how many: the runtime's generation parameters.
struct GenerateParameters {
  // Most tokens to generate; none for no limit (the stream then ends only at a stop token).
  std::optional<int> maxTokens;
  // 0 (or less) picks the most likely token every time.
  float temperature = 0.6f;
  // Nucleus sampling: keep the most likely tokens whose probabilities reach this sum (1: off).
  float topP = 1.0f;
  // Keep only the k most likely tokens (0: off).
  int topK = 0;
  // Drop tokens less likely than minP times the most likely one (0: off).
  float minP = 0.0f;
  // Divide positive (multiply negative) scores of recently seen tokens by this (none: off).
  std::optional<float> repetitionPenalty;
  // How many recent tokens (the end of the input, then the generated ones) the penalty covers.
  int repetitionContextSize = 20;
  // A fixed seed makes sampling reproducible; none draws one from the system.
  std::optional<std::uint64_t> seed;
  // Input tokens fed to the model at a time while reading the prompt.
  int prefillStepSize = 512;
};

}  // namespace brisel::runtime
