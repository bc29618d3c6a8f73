/*
 * Works out the week timeline's geometry by arithmetic on minutes and points, with no state of its
 * own. lanes() first gives each item its lane and lane count, then frame() turns one such result
 * and a column width into a rectangle. The strip's days and the week's columns come from the same
 * function, so they agree.
 */
#include "app/calendar/CalWeekLayout.h"

#include <algorithm>
#include <cstdio>

namespace brisel::app {

std::vector<CalWeekLayout::Placed> CalWeekLayout::lanes(std::vector<core::CalItem> items) {
  std::stable_sort(items.begin(), items.end(), [](const core::CalItem& a, const core::CalItem& b) {
    const int ta = a.time.value_or(0), tb = b.time.value_or(0);
    return ta != tb ? ta < tb : a.id < b.id;
  });
  const auto start = [](const core::CalItem& i) { return i.time.value_or(0); };
  const auto end = [&](const core::CalItem& i) { return start(i) + std::max(i.dur, shortestSpan); };
  std::vector<Placed> out;
  out.reserve(items.size());
  for (const auto& a : items) {
    int lane = -1;
    int count = 0;
    for (const auto& b : items) {
      // Both comparisons are strict, so spans that touch don't meet. With hour-long items at 9:00,
      // 9:30 and 10:00, the first gets lane 0 of 2, the second lane 1 of 3 and the third lane 1 of
      // 2, since a lane is the number of overlapping items sorted before it.
      if (!(start(b) < end(a) && start(a) < end(b))) continue;
      if (lane < 0 && b == a) lane = count;
      ++count;
    }
    out.push_back({a, std::max(lane, 0), std::max(count, 1)});
  }
  return out;
}

CalWeekLayout::Frame CalWeekLayout::frame(const Placed& p, double width) {
  const double laneWidth = (width - 6) / p.count;
  const double y = std::max(0.0, (p.item.time.value_or(firstMinute) - firstMinute) * hourHeight / 60);
  // For 45 minutes from 9:30, y is 90 * 48 / 60 = 72 and natural is 36 - 2 = 34.
  const double natural = std::max(smallestBlock, p.item.dur * hourHeight / 60 - 2);
  // A late start keeps a block of the smallest height inside the grid rather than a sliver or none.
  const double top = std::min(y, gridHeight - smallestBlock);
  return {.x = laneWidth * p.lane + 3,
          .y = top,
          .width = std::max(0.0, laneWidth - 2),
          .height = std::min(natural, gridHeight - top),
          .natural = natural};
}

std::optional<double> CalWeekLayout::nowLineTop(int minute) {
  if (minute < firstMinute || minute > endMinute) return std::nullopt;
  return (minute - firstMinute) * hourHeight / 60 - 1;
}

std::string CalWeekLayout::timeText(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

core::CalItem CalWeekLayout::slotItem(platform::Date day, int hour) {
  core::CalItem item;
  item.date = day;
  item.time = hour * 60;
  item.dur = 30;
  return item;
}

std::vector<platform::Date> CalWeekLayout::stripDays(platform::Date selected, const CalendarData& cal) {
  const auto monday = cal.startOfWeek(selected);
  std::vector<platform::Date> out;
  // Counting from the Monday each time keeps a fallback to 86,400-second days from carrying over
  // into the next day.
  for (int i = 0; i < 7; ++i) out.push_back(cal.addingDays(monday, i).value_or(monday.adding(86400.0 * i)));
  return out;
}

}  // namespace brisel::app
