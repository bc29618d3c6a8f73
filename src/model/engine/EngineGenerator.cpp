/*
 * Runs one prompt through the engine, passing text on as it arrives and reporting timing figures
 * when the engine delivers its completion info.
 */
#include "model/engine/EngineGenerator.h"

#include "platform/LockedBox.h"

#include <chrono>

namespace brisel::model {

void EngineGenerator::generate(const std::string& prompt, const core::EventSink<std::string>& piece,
                               std::stop_token stop) {
  const auto start = std::chrono::steady_clock::now();
  platform::LockedBox<std::optional<double>> firstToken;
  try {
    engine_->generate(
        prompt, std::nullopt,
        [&](const std::string& text) {
          // Only the first text sets the time, and it is taken before the consumer runs, so the
          // consumer's own work is not counted.
          firstToken.with([&](std::optional<double>& value) {
            if (!value)
              value = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          });
          piece(text);
        },
        [&](const runtime::GenerateCompletionInfo& info) {
          if (!onStats_) return;
          GenerationStats stats;
          stats.loadTime = loadTime_;
          stats.timeToFirstToken = firstToken.get().value_or(0);
          stats.promptTokens = info.promptTokenCount;
          stats.tokens = info.generationTokenCount;
          // 120 tokens in 4 seconds give 30; a zero time gives 0 instead of a division by zero.
          stats.tokensPerSecond = info.generateTime > 0 ? info.generationTokenCount / info.generateTime : 0;
          onStats_(stats);
        },
        stop);
  } catch (const GenerationCancelled&) {
    // A cancellation without a stop request did not come from this caller's token, so it is passed
    // on.
    if (stop.stop_requested()) return;  // the consumer ended the reply
    throw;
  }
}

}  // namespace brisel::model
