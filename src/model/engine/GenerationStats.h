#pragma once

#include <optional>
#include <string>

namespace brisel::model {

// How one on-device generation went, for the developer's log.
struct GenerationStats {
  std::optional<double> loadTime;  // seconds spent loading the model before this reply
  double timeToFirstToken = 0;     // seconds from the request to the first text piece; 0 without text
  int promptTokens = 0;            // prompt tokens the runtime fed
  int tokens = 0;                  // tokens generated
  double tokensPerSecond = 0;

  // "load 2.50s, first token 0.31s, 812 prompt tokens, 95 tokens at 41.3 tok/s"; no load part
  // without a load time.
  std::string description() const;

  bool operator==(const GenerationStats&) const = default;
};

}  // namespace brisel::model
