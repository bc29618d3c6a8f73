#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

// What can still be read of a JSON object whose text does not parse as a whole: cut off at some
// point, or with a byte that is not UTF-8, or otherwise damaged in one place.
//
// The top-level object is walked member by member without parsing it whole. A member's value is
// kept when its own text parses; a list is taken element by element, so one damaged element costs
// only itself. The walk stops where the text's structure can no longer be followed (the end came
// early, or a separator is missing); everything read before that point stays.
//
// Nothing here recurses: brackets are counted, strings skipped, and each piece handed to the parser
// with the same nesting limit as a whole read.
struct JsonSalvage {
  nlohmann::json object = nlohmann::json::object();  // the members that could be read
  std::set<std::string> whole;                       // keys whose value was read in full
  std::vector<std::string> problems;                 // one line per thing left out, for the log
  bool reachedEnd = false;                           // the object's closing brace was reached

  // None when the text does not even begin as an object.
  static std::optional<JsonSalvage> read(std::string_view text, int maxDepth);
};

}  // namespace brisel::platform
