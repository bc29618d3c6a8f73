#pragma once

// The user's own sites ("Your sites") as they are kept in the settings: one JSON text, an array of
// objects with the text members "url" and "title", newest first.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

struct SavedSite {
  std::string url;
  std::string title;
  friend bool operator==(const SavedSite&, const SavedSite&) = default;
};

// Texts longer than this are not read: the list is a few dozen short entries.
inline constexpr std::size_t savedSitesMaxBytes = std::size_t{8} << 20;

// The list's JSON text, in list order.
std::string encodeSavedSites(const std::vector<SavedSite>& sites);
// The list in `text`, or none when it is not an array of objects that each have both members as
// texts (other members are ignored), or is longer than savedSitesMaxBytes.
std::optional<std::vector<SavedSite>> decodeSavedSites(std::string_view text);

}  // namespace brisel::core
