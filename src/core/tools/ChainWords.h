#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::core {

// The words people use for a network ("bsc", "erc-20", "arb"), mapped to mainnet chain ids of the
// wallet's chain table. The table order is the tie-break order everywhere.
struct ChainWords {
  ChainWords() = delete;

  struct Entry {
    std::string_view id;
    std::vector<std::string_view> words;
  };
  static const std::vector<Entry>& names();

  // A network name as typed in a field: an id or word, an alias with spaces removed ("Arb 1"), or a
  // text that starts with an id ("ethereum mainnet"); none otherwise.
  static std::optional<std::string> id(std::string_view text);
  // Whether `text` names the network by one of its words, as a whole word ("on Base." does,
  // "database" doesn't).
  static bool mentions(std::string_view id, std::string_view text);
  // Every network the text names, in table order.
  static std::vector<std::string> mentioned(std::string_view text);
};

}  // namespace brisel::core
