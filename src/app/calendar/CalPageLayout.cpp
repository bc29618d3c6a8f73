/*
 * Answers the page's questions about mode, cursor and filter with static functions that hold no
 * state, so the caller passes in everything they need. A page word goes through requested() to a
 * mode, which then decides how move() steps, what key() identifies and how title() reads. The
 * clock and date arithmetic come from the CalendarData argument.
 */
#include "app/calendar/CalPageLayout.h"

#include "app/calendar/CalWeekLayout.h"

#include <algorithm>

namespace brisel::app {

std::string_view CalPageLayout::modeName(Mode mode) {
  switch (mode) {
    case Mode::week:
      return "week";
    case Mode::month:
      return "month";
    case Mode::board:
      return "board";
  }
  return "week";
}

std::optional<CalPageLayout::Mode> CalPageLayout::mode(std::string_view name) {
  if (name == "week") return Mode::week;
  if (name == "month") return Mode::month;
  if (name == "board") return Mode::board;
  return std::nullopt;
}

// "day" is accepted here but not by mode(), which stays the exact inverse of modeName().
std::optional<CalPageLayout::Mode> CalPageLayout::requested(std::string_view word) {
  if (word == "day") return Mode::week;
  return mode(word);
}

std::vector<std::string> CalPageLayout::modeLabels(bool compact) {
  return {compact ? "Day" : "Week", "Month", "Board"};
}

platform::Date CalPageLayout::move(platform::Date cursor, int delta, Mode mode, bool compact,
                                   const CalendarData& cal) {
  if (mode == Mode::month) {
    const auto moved = cal.addingMonths(cursor, delta).value_or(cursor.adding(31 * 86400.0 * delta));
    return cal.startOfMonth(moved);
  }
  // A delta of -1 is one day back when compact and seven otherwise, in the board mode too. If the
  // calendar gives no date, fixed 86,400-second days stand in.
  const int days = compact ? delta : 7 * delta;
  return cal.addingDays(cursor, days).value_or(cursor.adding(86400.0 * days));
}

// A cursor anywhere in today isn't before its start, so today itself gives -1, as a later day
// does.
int CalPageLayout::todayStep(platform::Date cursor, const CalendarData& cal) {
  return cursor < cal.startOfDay(cal.now()) ? 1 : -1;
}

std::vector<platform::Date> CalPageLayout::days(platform::Date cursor, bool compact,
                                                const CalendarData& cal) {
  if (compact) return {cursor};
  return CalWeekLayout::weekDays(cursor, cal);
}

std::string CalPageLayout::key(platform::Date cursor, Mode mode, const CalendarData& cal) {
  switch (mode) {
    case Mode::week:
      // The key holds the Monday rather than the cursor, so Tuesday and Friday of one week share a
      // key, and compact day steps change it only on entering another week.
      return "w" + cal.format(cal.startOfWeek(cursor), "yyyyMMdd");
    case Mode::month:
      return "m" + cal.format(cursor, "yyyyMM");
    case Mode::board:
      return "board";
  }
  return "board";
}

std::string CalPageLayout::title(platform::Date cursor, Mode mode, bool compact, const CalendarData& cal) {
  return cal.format(cursor, mode == Mode::week && compact ? "EEE, MMM d" : "MMMM yyyy");
}

std::vector<core::CalItem> CalPageLayout::filtered(const std::vector<core::CalItem>& items,
                                                   const std::optional<std::string>& filter) {
  if (!filter) return items;
  std::vector<core::CalItem> out;
  for (const auto& item : items)
    if (item.project == filter) out.push_back(item);
  return out;
}

std::vector<core::Project> CalPageLayout::chipProjects(const std::vector<core::Project>& projects,
                                                       const std::vector<core::CalItem>& items) {
  std::vector<core::Project> out;
  // Looping over the projects keeps their order and gives a project one chip however many items it
  // has.
  for (const auto& project : projects)
    if (std::any_of(items.begin(), items.end(),
                    [&](const core::CalItem& i) { return i.project == project.name; }))
      out.push_back(project);
  return out;
}

core::CalItem CalPageLayout::newItem(platform::Date cursor, const std::optional<std::string>& filter,
                                     const std::optional<core::Project>& project) {
  core::CalItem item;
  item.date = cursor;
  item.time = 600;
  item.dur = 30;
  item.project = filter;
  // The colour is copied only along with a filter; a project passed without one is ignored.
  if (filter && project) item.hex = project->hex;
  return item;
}

}  // namespace brisel::app
