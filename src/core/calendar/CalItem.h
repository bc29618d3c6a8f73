#pragma once

// One calendar entry, whatever its source, and its JSON in "calendar.json": dates as seconds since
// 2001, the status as its name, optional members written only when present.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brisel::core {

enum class CalStatus { todo, doing, done };

template <>
struct EnumNames<CalStatus> {
  static constexpr std::string_view typeName = "CalStatus";
  static constexpr std::array<std::pair<CalStatus, std::string_view>, 3> names{{
      {CalStatus::todo, "todo"},
      {CalStatus::doing, "doing"},
      {CalStatus::done, "done"},
  }};
};

// One calendar entry, whatever its source. Generated items have negative ids: payments from -2
// down, desktop calendar events from -1000001 down.
struct CalItem {
  std::int64_t id = 0;
  std::string t;
  platform::Date date;      // the item's day (for generated items the start of it)
  std::optional<int> time;  // start in minutes after midnight; none for all day
  int dur = 0;              // minutes
  std::optional<std::string> project;
  CalStatus status = CalStatus::todo;
  bool event = false;
  std::optional<std::string> to;  // the page opening it leads to
  std::optional<std::string> ask;
  std::optional<std::uint32_t> hex;  // 0xRRGGBB
  std::optional<std::string> ekID;
  std::optional<std::string> calendar;
  std::optional<std::string> location;

  // The grey of a desktop event whose calendar has no colour, 138/255 on every channel.
  static constexpr std::uint32_t eventGrey = 0x8A8A8A;
  // The colour the item is drawn in, 0xRRGGBB: its own `hex`; else the grey for an event; else none,
  // which is the theme's text colour.
  std::optional<std::uint32_t> color() const {
    if (hex) return *hex & 0xFFFFFFu;
    if (event) return eventGrey;
    return std::nullopt;
  }

  friend bool operator==(const CalItem&, const CalItem&) = default;
};

void to_json(Json& j, const CalItem& item);
void from_json(const Json& j, CalItem& item);

}  // namespace brisel::core
