/*
 * Lays out a month as a run of whole-day cells that starts with the week holding the month's first
 * day, and files items into them. grid() makes the days, cells() adds each day's items in order of
 * time, and header() names the weekdays. Grid and header start from the same firstDay(), which
 * keeps the names above their columns.
 */
#include "app/calendar/CalMonthLayout.h"

#include <algorithm>

namespace brisel::app {

namespace {

platform::Date firstDay(platform::Date cursor, const CalendarData& cal) {
  return cal.startOfWeek(cal.startOfMonth(cursor));
}

platform::Date plusDays(platform::Date from, int n, const CalendarData& cal) {
  // Calendar steps come first because a day with a clock change is not 86400 seconds long; the
  // fixed length is only a fallback.
  return cal.addingDays(from, n).value_or(from.adding(86400.0 * n));
}

}  // namespace

std::vector<CalMonthLayout::Day> CalMonthLayout::grid(platform::Date cursor, const CalendarData& cal) {
  const auto first = firstDay(cursor, cal);
  const int month = cal.month(cursor);
  std::vector<Day> out;
  out.reserve(days);
  for (int i = 0; i < days; ++i) {
    const auto day = plusDays(first, i, cal);
    out.push_back({day, cal.month(day) != month});
  }
  return out;
}

std::vector<CalMonthLayout::Cell> CalMonthLayout::cells(platform::Date cursor,
                                                        const std::vector<core::CalItem>& items,
                                                        const CalendarData& cal) {
  std::vector<Cell> out;
  for (const auto& day : grid(cursor, cal)) out.push_back({day, {}});
  if (out.empty()) return out;
  const auto first = out.front().day.day;
  const auto after = cal.addingDays(out.back().day.day, 1).value_or(out.back().day.day.adding(86400));
  for (const auto& item : items) {
    // A coarse filter before the calendar work. The end is exact, the start has a day to spare,
    // and earlier items let through match no cell below.
    if (item.date < first.adding(-86400) || !(item.date < after)) continue;
    const auto start = cal.startOfDay(item.date);
    // The cells' days rise, so the first cell not before the item's day is the one when it is that day.
    const auto at = std::lower_bound(out.begin(), out.end(), start,
                                     [](const Cell& cell, platform::Date d) { return cell.day.day < d; });
    if (at != out.end() && at->day.day == start) at->items.push_back(item);
  }
  // Items without a time count as -1 and lead the day. The sort is stable: times 540, none, 540
  // become none, 540, 540, with the two equal ones in their incoming order.
  for (auto& cell : out)
    std::stable_sort(cell.items.begin(), cell.items.end(),
                     [](const core::CalItem& a, const core::CalItem& b) {
                       return a.time.value_or(-1) < b.time.value_or(-1);
                     });
  return out;
}

std::string CalMonthLayout::accessibilityLabel(platform::Date day, std::size_t count,
                                               const CalendarData& cal) {
  auto text = cal.format(day, "EEEE, MMMM d");
  // A count of 0 leaves the date alone, 1 adds ", 1 item" and 3 adds ", 3 items".
  if (count > 0) text += ", " + std::to_string(count) + (count == 1 ? " item" : " items");
  return text;
}

std::vector<std::string> CalMonthLayout::header(platform::Date cursor, bool compact,
                                                const CalendarData& cal) {
  const auto first = firstDay(cursor, cal);
  std::vector<std::string> out;
  // "EEEEE" is the one-letter weekday for narrow columns, "EEE" the short name.
  for (int i = 0; i < 7; ++i) out.push_back(cal.format(plusDays(first, i, cal), compact ? "EEEEE" : "EEE"));
  return out;
}

}  // namespace brisel::app
