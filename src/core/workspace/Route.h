#pragma once

#include "core/json/JsonCoding.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace brisel::core {

// The twelve pages of the window, in sidebar order. A page's raw value (its JSON form and `id`) is
// its case name; any other text names no page, case included.
enum class Route {
  home,
  projects,
  automations,
  trade,
  earn,
  payments,
  explore,
  calendar,
  wallets,
  connectors,
  files,
  settings
};

struct RouteInfo {
  Route route;
  std::string_view rawValue;
  std::string_view title;
  std::string_view symbol;  // the name of the symbol drawn beside the title
};

inline constexpr std::array<RouteInfo, 12> routeTable{{
    {Route::home, "home", "New chat", "plus"},
    {Route::projects, "projects", "Projects", "folder"},
    {Route::automations, "automations", "Automations", "bolt"},
    {Route::trade, "trade", "Trade", "chart.bar.xaxis"},
    {Route::earn, "earn", "Earn", "leaf"},
    {Route::payments, "payments", "Payments", "dollarsign.square"},
    {Route::explore, "explore", "Explore", "safari"},
    {Route::calendar, "calendar", "Calendar", "calendar"},
    {Route::wallets, "wallets", "Wallets", "wallet.bifold"},
    {Route::connectors, "connectors", "Connectors", "puzzlepiece.extension"},
    {Route::files, "files", "Files", "doc"},
    {Route::settings, "settings", "Settings", "gearshape"},
}};

std::string_view rawValue(Route route);
std::string_view title(Route route);
std::string_view symbol(Route route);
std::optional<Route> routeFromRawValue(std::string_view raw);

}  // namespace brisel::core

template <>
struct brisel::core::EnumNames<brisel::core::Route> {
  static constexpr std::string_view typeName = "Route";
  static constexpr auto names = [] {
    std::array<std::pair<brisel::core::Route, std::string_view>, 12> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = {brisel::core::routeTable[i].route, brisel::core::routeTable[i].rawValue};
    return out;
  }();
};
