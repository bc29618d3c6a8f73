#pragma once

#include "app/Route.h"
#include "core/records/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

// One to-do of the workspace, kept in the chats file; `route` is stored as the page's raw value.
struct Todo {
  std::int64_t id = 0;
  std::string title;
  std::int64_t day = 0;
  std::optional<std::string> time;
  std::optional<std::string> project;
  std::optional<Route> route;
  std::optional<std::string> ask;
  bool event = false;
  bool done = false;

  // A new workspace has no to-dos.
  static std::vector<Todo> seed() { return {}; }

  static constexpr auto fields() {
    return std::tuple{core::field("id", &Todo::id),       core::field("title", &Todo::title),
                      core::field("day", &Todo::day),     core::field("time", &Todo::time),
                      core::field("project", &Todo::project), core::field("route", &Todo::route),
                      core::field("ask", &Todo::ask),     core::field("event", &Todo::event),
                      core::field("done", &Todo::done)};
  }
  BRISEL_LISTED_RECORD(Todo)
};

}  // namespace brisel::app
