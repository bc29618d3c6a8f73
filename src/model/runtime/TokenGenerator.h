#pragma once

#include "model/runtime/GenerateParameters.h"
#include "model/runtime/KVCache.h"
#include "model/runtime/ModelContainer.h"

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <variant>
#include <vector>

namespace brisel::runtime {

// The summary at the end of a token stream.
struct GenerateCompletionInfo {
  int promptTokenCount = 0;      // input tokens fed
  int generationTokenCount = 0;  // tokens yielded
  double promptTime = 0;         // seconds until the first token was chosen
  double generateTime = 0;       // seconds from then to the end

  double promptTokensPerSecond() const { return promptTime > 0 ? promptTokenCount / promptTime : 0; }
  double tokensPerSecond() const { return generateTime > 0 ? generationTokenCount / generateTime : 0; }
};

// One item of a token stream: a token id, or the closing summary.
using Generation = std::variant<std::int32_t, GenerateCompletionInfo>;

struct TokenStreamOptions {
  // Tokens that end the stream besides the model's end-of-sequence ids.
  std::vector<std::int32_t> extraStopTokens;
  // Whether the stop token that ended the stream is yielded before the summary.
  bool includeStopToken = true;
};

// Generates a continuation of `input` after the positions `cache` already holds and calls `sink`
// with each token in order, then with the summary. The input is fed in steps of
// parameters.prefillStepSize; each chosen token is fed before the next is chosen, so when the
// stream ends the cache holds the input and every yielded token but the last.
//
// The stream ends at a stop token, after parameters.maxTokens tokens, or when `stop` is requested:
// it is checked before every step of the prompt and before every token, and a stopped stream
// returns without a summary. Throws RuntimeError (an empty input, a bad token id); runs on the
// caller's thread.
void generateTokens(std::span<const std::int32_t> input, std::vector<KVCache>& cache,
                    const GenerateParameters& parameters, ModelContext& context,
                    const std::function<void(const Generation&)>& sink, std::stop_token stop = {},
                    const TokenStreamOptions& options = {});

}  // namespace brisel::runtime
