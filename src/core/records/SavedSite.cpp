/*
 * Writes the saved sites as one JSON text and reads them back. Reading is all or nothing: one
 * malformed entry rejects the whole list, so a caller never gets a list with entries silently
 * missing.
 */
#include "core/records/SavedSite.h"

#include "core/json/SafeJSON.h"

#include <nlohmann/json.hpp>

namespace brisel::core {

std::string encodeSavedSites(const std::vector<SavedSite>& sites) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SavedSite& site : sites) list.push_back({{"url", site.url}, {"title", site.title}});
  return safeData(list);
}

std::optional<std::vector<SavedSite>> decodeSavedSites(std::string_view text) {
  if (text.size() > savedSitesMaxBytes) return std::nullopt;
  // Nothing deeper than an array of flat objects is wanted, so deeper nesting is refused while
  // parsing rather than built first.
  constexpr int maxDepth = 3;
  // The parser reports the outer array at depth 0, its objects at 1 and their members at 2. A
  // limit of 3 therefore still lets an ignored member hold one flat container. The exception
  // thrown here derives from nlohmann::json::exception, so the catch below answers it like a
  // syntax error.
  const auto shallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > maxDepth) throw nlohmann::json::other_error::create(501, "nested too deeply", nullptr);
    return true;
  };
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text.begin(), text.end(), shallow);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (!value.is_array()) return std::nullopt;
  std::vector<SavedSite> sites;
  sites.reserve(value.size());
  for (const auto& entry : value) {
    if (!entry.is_object()) return std::nullopt;
    const auto url = entry.find("url");
    const auto title = entry.find("title");
    if (url == entry.end() || title == entry.end() || !url->is_string() || !title->is_string())
      return std::nullopt;
    sites.push_back({url->get<std::string>(), title->get<std::string>()});
  }
  return sites;
}

}  // namespace brisel::core
