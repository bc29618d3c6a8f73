/*
 * Formats one generation's measurements as a single log line with fixed decimals, two for seconds
 * and one for the rate, with the load part first if a load time is set.
 */
#include "model/engine/GenerationStats.h"

#include "platform/DecimalText.h"

namespace brisel::model {

std::string GenerationStats::description() const {
  using platform::fixedDecimal;
  std::string text;
  if (loadTime) text += "load " + fixedDecimal(*loadTime, 2) + "s, ";
  return text + "first token " + fixedDecimal(timeToFirstToken, 2) + "s, " + std::to_string(promptTokens) +
         " prompt tokens, " + std::to_string(tokens) + " tokens at " + fixedDecimal(tokensPerSecond, 1) +
         " tok/s";
}

}  // namespace brisel::model
