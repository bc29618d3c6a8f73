/*
 * Sends a link to the handler with the longest matching prefix, and to that one only: if it
 * declines, no shorter prefix is tried.
 */
#include "app/appmodel/AppLinks.h"

namespace brisel::app {

void AppLinks::add(std::string prefix, Handler handler) {
  handlers_.emplace_back(std::move(prefix), std::move(handler));
}

bool AppLinks::follow(const std::string& link) const {
  const std::pair<std::string, Handler>* best = nullptr;
  for (const auto& entry : handlers_) {
    if (!link.starts_with(entry.first) || !entry.second) continue;
    // With >= the later of two equal prefixes wins, so a page built again replaces its old
    // handler.
    if (!best || entry.first.size() >= best->first.size()) best = &entry;
  }
  return best && best->second(link);
}

}  // namespace brisel::app
