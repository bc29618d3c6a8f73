#pragma once

// The two catalogues of offers that are not available yet: outside makers' APIs, each with a price
// text, and skills, each with a one-line description and a symbol.

#include <string>
#include <vector>

namespace brisel::app {

struct APIOffer {
  std::string name;
  std::string by;  // the maker, also the logo's name
  std::string price;
  const std::string& id() const { return name; }
  friend bool operator==(const APIOffer&, const APIOffer&) = default;
};

struct SkillItem {
  std::string name;
  std::string desc;
  std::string symbol;
  const std::string& id() const { return name; }
  friend bool operator==(const SkillItem&, const SkillItem&) = default;
};

struct ConnectorSeed {
  static const std::vector<APIOffer>& apis();
  static const std::vector<SkillItem>& skills();
};

}  // namespace brisel::app
