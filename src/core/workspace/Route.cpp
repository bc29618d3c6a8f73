/*
 * Reads a page's texts from routeTable by using the enum value as the index, so the rows must keep
 * the order of the Route cases.
 */
#include "core/workspace/Route.h"

namespace brisel::core {

namespace {
const RouteInfo& info(Route route) { return routeTable[static_cast<std::size_t>(route)]; }
}  // namespace

std::string_view rawValue(Route route) { return info(route).rawValue; }
std::string_view title(Route route) { return info(route).title; }
std::string_view symbol(Route route) { return info(route).symbol; }

std::optional<Route> routeFromRawValue(std::string_view raw) { return core::enumFromName<Route>(raw); }

}  // namespace brisel::core
