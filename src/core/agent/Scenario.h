#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// One example request of the suggestions catalogue, with the short label of its chip.
struct Scenario {
  std::string chip;
  std::string prompt;

  bool operator==(const Scenario& o) const = default;

  // The 17 entries, in order.
  static const std::vector<Scenario>& all();
  // The chip label for a suggested text: the chip of the first entry whose prompt is exactly that
  // text (canonical equivalence, nothing trimmed or folded); otherwise the text itself.
  static std::string label(std::string_view suggestion);
};

}  // namespace brisel::core
