#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace brisel::app {

// One entry of the trade pages' catalogue of further things to ask the assistant about.
struct TradeExploreItem {
  std::string name;                     // the title, and the subject of the question sent to the assistant
  std::string logo;                     // the logo key of the market logo
  std::string sub;                      // one-line subtitle
  std::optional<std::string> metric{};  // a short figure at the row's end, formatted by the caller
  std::optional<std::string> tag{};     // a distinguishing word: part of the identity and of the search
  bool logoKnown = false;               // the logo key is known to have artwork

  // The name followed directly by the tag (no separator), or the name alone.
  std::string id() const { return tag ? name + *tag : name; }
  bool operator==(const TradeExploreItem&) const = default;
};

}  // namespace brisel::app

template <>
struct std::hash<brisel::app::TradeExploreItem> {
  std::size_t operator()(const brisel::app::TradeExploreItem& item) const noexcept {
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t h) {
      seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    const std::hash<std::string> text;
    mix(text(item.name));
    mix(text(item.logo));
    mix(text(item.sub));
    for (const auto* optional : {&item.metric, &item.tag}) {
      mix(optional->has_value());
      if (*optional) mix(text(**optional));
    }
    mix(std::hash<bool>{}(item.logoKnown));
    return seed;
  }
};
