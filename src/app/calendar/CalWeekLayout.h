#pragma once

// The week timeline's geometry, in points: the hours 8:00 to 20:00 at 48 points an hour, the lanes
// that items overlapping in time share, each block's frame and the now line's place.

#include "app/stores/CalendarData.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

struct CalWeekLayout {
  static constexpr int firstMinute = 480;  // 8:00
  static constexpr int endMinute = 1200;   // 20:00
  static constexpr int firstHour = 8;
  static constexpr int hours = 12;  // rows for 8 to 19
  static constexpr double hourHeight = 48;
  static constexpr double gridHeight = hours * hourHeight;  // 576
  static constexpr double gutter = 48;
  static constexpr int shortestSpan = 30;  // minutes an item counts for among the lanes
  static constexpr double smallestBlock = 22;

  // One timed item of a day column with its lane among the items that overlap it.
  struct Placed {
    core::CalItem item;
    int lane = 0;
    int count = 1;
    friend bool operator==(const Placed&, const Placed&) = default;
  };
  // A block's place in its column: x and y from the column's top-leading corner, the laid-out size,
  // and `natural`, the height before the end of the grid cuts it, which decides how much text shows.
  struct Frame {
    double x = 0, y = 0, width = 0, height = 0, natural = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
  };

  // The items sorted by start (ties by id, stable), each with the lane and count of the items whose
  // spans overlap its own; a span lasts at least 30 minutes, and spans that only touch don't
  // overlap. Each item's group is its own, so along a chain of overlaps counts can differ.
  // Every item must have a time.
  static std::vector<Placed> lanes(std::vector<core::CalItem> items);
  // The block of `p` in a column `width` wide. A start from 19:33 on keeps a 22-point block at the
  // grid's bottom, and a start before 8:00 draws from the top.
  static Frame frame(const Placed& p, double width);
  // Whether a block of that natural height shows its start time (it must have one) and two lines
  // of title.
  static bool showsTime(const core::CalItem& item, double natural) { return natural > 30 && item.time; }
  static bool twoLines(double natural) { return natural > 52; }
  // The now line's top edge at `minute` after midnight: from 8:00 up to and including 20:00.
  static std::optional<double> nowLineTop(int minute);
  // "09:30" for 570 minutes; "09:00" for a row's hint at 9.
  static std::string timeText(int minutes);
  // The new untitled to-do an hour row opens: on `day` at `hour`, for 30 minutes, in no project.
  static core::CalItem slotItem(platform::Date day, int hour);
  // The compact strip's days: the Monday of the week holding `selected` and the six days after it.
  static std::vector<platform::Date> stripDays(platform::Date selected, const CalendarData& cal);
  // The seven days of the week holding `day`, the same as the strip's.
  static std::vector<platform::Date> weekDays(platform::Date day, const CalendarData& cal) {
    return stripDays(day, cal);
  }
};

}  // namespace brisel::app
