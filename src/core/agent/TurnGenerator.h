#pragma once

#include "core/agent/EventStream.h"

#include <stop_token>
#include <string>

namespace brisel::core {

// Turns one rendered prompt into the model's output, piece by piece.
class TurnGenerator {
 public:
  virtual ~TurnGenerator() = default;

  // Hands the model's output for `prompt` (the whole rendered text) to `piece`, in order, on the
  // calling thread; the pieces join without separators. Returns when the model stops, or promptly
  // once `stop` is requested. A failure of the generator is thrown, after the pieces made so far.
  virtual void generate(const std::string& prompt, const EventSink<std::string>& piece,
                        std::stop_token stop) = 0;
};

}  // namespace brisel::core
