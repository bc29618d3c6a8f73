/*
 * Reads the prompt into the model's cache in steps, then alternates between drawing a token from
 * the latest scores and feeding that token back for the next ones. The logits vector links the two
 * halves: forward fills it, sample changes it in place, and the following forward fills it anew.
 * The sampler is primed with the prompt's end before the first draw, so that the repetition
 * penalty covers the prompt too.
 */
#include "model/runtime/TokenGenerator.h"

#include "model/runtime/RuntimeError.h"
#include "model/runtime/Sampler.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace brisel::runtime {

void generateTokens(std::span<const std::int32_t> input, std::vector<KVCache>& cache,
                    const GenerateParameters& parameters, ModelContext& context,
                    const std::function<void(const Generation&)>& sink, std::stop_token stop,
                    const TokenStreamOptions& options) {
  if (!context.model) throw RuntimeError("No model is loaded.");
  if (input.empty()) throw RuntimeError("The model was given no tokens to read.");
  LanguageModel& model = *context.model;
  using Clock = std::chrono::steady_clock;
  auto started = Clock::now();

  std::set<std::int32_t> stopTokens = model.configuration().eosTokenIds;
  stopTokens.insert(options.extraStopTokens.begin(), options.extraStopTokens.end());
  Sampler sampler(parameters);
  sampler.prime(input.subspan(
      input.size() -
      std::min<std::size_t>(input.size(), std::size_t(std::max(0, parameters.repetitionContextSize)))));

  std::vector<float> logits;
  std::size_t step = std::size_t(std::max(1, parameters.prefillStepSize));
  for (std::size_t offset = 0; offset < input.size(); offset += step) {
    if (stop.stop_requested()) return;
    std::size_t count = std::min(step, input.size() - offset);
    // Scores are requested in the last step alone, as the first draw needs those after the final
    // token: 10 tokens at step 4 go in as 4, 4 and 2, and the third call fills logits.
    model.forward(input.subspan(offset, count), cache, offset + count == input.size() ? &logits : nullptr);
  }

  GenerateCompletionInfo info;
  info.promptTokenCount = int(input.size());
  int limit = parameters.maxTokens.value_or(-1);
  auto generating = Clock::now();
  info.promptTime = std::chrono::duration<double>(generating - started).count();
  while (limit < 0 || info.generationTokenCount < limit) {
    if (stop.stop_requested()) return;
    std::int32_t token = sampler.sample(logits);
    bool isStop = stopTokens.count(token) != 0;
    if (!isStop || options.includeStopToken) {
      ++info.generationTokenCount;
      sink(token);
    }
    if (isStop) break;
    // Leaving before the token is fed spares a model pass whose scores would not be drawn from.
    if (limit >= 0 && info.generationTokenCount >= limit) break;
    if (stop.stop_requested()) return;
    std::int32_t next[1] = {token};
    model.forward(next, cache, &logits);
  }
  info.generateTime = std::chrono::duration<double>(Clock::now() - generating).count();
  sink(info);
}

}  // namespace brisel::runtime
