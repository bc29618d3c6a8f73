#pragma once

#include "core/workspace/Route.h"
#include "core/records/RecordFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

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
    return std::tuple{core::field("id", &Todo::id),           core::field("title", &Todo::title),
                      core::field("day", &Todo::day),         core::field("time", &Todo::time),
                      core::field("project", &Todo::project), core::field("route", &Todo::route),
                      core::field("ask", &Todo::ask),         core::field("event", &Todo::event),
                      core::field("done", &Todo::done)};
  }
  bool operator==(const Todo& o) const { return core::fieldsEqual(*this, o); }
  friend void to_json(core::Json& j, const Todo& v) { core::writeFields(j, v); }
  // A "route" text that names no page (one of a later version, say) reads as no route rather than
  // losing the whole to-do; any other type still fails.
  friend void from_json(const core::Json& j, Todo& v) {
    if (j.is_object()) {
      const auto route = j.find("route");
      if (route != j.end() && route->is_string() && !routeFromRawValue(route->get<std::string>())) {
        core::Json known = j;
        known.erase("route");
        core::readFields(known, v);
        return;
      }
    }
    core::readFields(j, v);
  }
};

}  // namespace brisel::core
