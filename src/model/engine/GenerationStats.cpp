#include "model/engine/GenerationStats.h"

#include <cstdio>

namespace brisel::model {

std::string GenerationStats::description() const {
  std::string text;
  char buffer[160];
  if (loadTime) {
    std::snprintf(buffer, sizeof buffer, "load %.2fs, ", *loadTime);
    text += buffer;
  }
  std::snprintf(buffer, sizeof buffer, "first token %.2fs, %d prompt tokens, %d tokens at %.1f tok/s",
                timeToFirstToken, promptTokens, tokens, tokensPerSecond);
  return text + buffer;
}

}  // namespace brisel::model
