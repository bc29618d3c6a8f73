#pragma once

// The month grid: six weeks of seven days from the Monday on or before the first of the month, each
// day's items (all-day ones first, then by start), and the texts of its cells.

#include "app/stores/CalendarData.h"

#include <string>
#include <vector>

namespace brisel::app {

struct CalMonthLayout {
  static constexpr int days = 42;

  struct Day {
    platform::Date day;  // the start of the cell's day
    bool out = false;    // outside the month shown
    friend bool operator==(const Day&, const Day&) = default;
  };
  struct Cell {
    Day day;
    std::vector<core::CalItem> items;  // in display order
  };

  // The 42 days around the month holding `cursor`, stepped in calendar days.
  static std::vector<Day> grid(platform::Date cursor, const CalendarData& cal);
  // The 42 cells, each with the items on its day: in their given order, then stably by start with
  // all-day items as -1. Each item's day is worked out once, so the cost is in the items, not in
  // items times cells.
  static std::vector<Cell> cells(platform::Date cursor, const std::vector<core::CalItem>& items,
                                 const CalendarData& cal);
  // "Tuesday, March 3", then ", 1 item" or ", 3 items" when the day has any.
  static std::string accessibilityLabel(platform::Date day, std::size_t count, const CalendarData& cal);
  // The header's seven labels from Monday: "M" ... when compact, "Mon" ... otherwise.
  static std::vector<std::string> header(platform::Date cursor, bool compact, const CalendarData& cal);
};

}  // namespace brisel::app
