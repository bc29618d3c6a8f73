#pragma once

#include "core/tools/ToolOutcome.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

// A batch send read from a file the user attached: the arguments of "prepare_multisend" for its
// rows, and the reply that tells the user what the planner made of them.
struct BatchSend {
  BatchSend() = delete;

  struct Recipient {
    std::string address;
    std::string amount;  // plain decimal text; empty when the row names none
    bool operator==(const Recipient&) const = default;
  };

  // {"symbol":…,"recipients":[{"address":…,"amount":…},…]}, with "chain" after them when one is named.
  static std::string arguments(const std::string& symbol, const std::vector<Recipient>& recipients,
                               const std::optional<std::string>& chain);
  // The planner's answer when it could not be asked: {"error": sentence}.
  static ToolOutcome failure(const std::string& sentence);
  // The reply for the planner's answer to the batch of `file`: its question or error as it is, else
  // the recipients, the total and what was left out, and why it can't go out yet if it can't.
  static std::string reply(const ToolOutcome& outcome, const std::string& file);
};

}  // namespace brisel::core
