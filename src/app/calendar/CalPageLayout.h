#pragma once

// The Calendar page's rules: its three modes, paging the cursor by a day, a week or a month, the
// step of "Today", the shown days, the views' identities, the period title, a page request word,
// the project filter and which projects get a chip.

#include "app/stores/CalendarData.h"
#include "core/workspace/Project.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

struct CalPageLayout {
  enum class Mode { week, month, board };

  static constexpr double compactBelow = 700;
  static bool compact(double width) { return width < compactBelow; }

  static std::string_view modeName(Mode mode);
  // "week", "month" and "board" name their modes; "day" the week; any other word none.
  static std::optional<Mode> requested(std::string_view word);
  static std::optional<Mode> mode(std::string_view name);
  // The segment labels: "Day" (compact) or "Week", "Month", "Board".
  static std::vector<std::string> modeLabels(bool compact);

  // The cursor after a step of `delta` (-1 or +1): a month, landing on its first day at midnight, in
  // the month mode; a day when compact, else a week, otherwise.
  static platform::Date move(platform::Date cursor, int delta, Mode mode, bool compact,
                             const CalendarData& cal);
  // The step of "Today": +1 from a cursor before the start of today, -1 otherwise.
  static int todayStep(platform::Date cursor, const CalendarData& cal);
  // The cursor's day when compact, else its week's seven days from Monday.
  static std::vector<platform::Date> days(platform::Date cursor, bool compact, const CalendarData& cal);
  // "w" and the week's Monday as "yyyyMMdd"; "m" and "yyyyMM"; "board".
  static std::string key(platform::Date cursor, Mode mode, const CalendarData& cal);
  // "EEE, MMM d" in the compact week, else "MMMM yyyy".
  static std::string title(platform::Date cursor, Mode mode, bool compact, const CalendarData& cal);

  // The items of `filter`'s project (exactly), or all without a filter.
  static std::vector<core::CalItem> filtered(const std::vector<core::CalItem>& items,
                                             const std::optional<std::string>& filter);
  // The projects, in their order, that some item belongs to.
  static std::vector<core::Project> chipProjects(const std::vector<core::Project>& projects,
                                                 const std::vector<core::CalItem>& items);
  // The new to-do of "New": on the cursor's day at 10:00 for 30 minutes, in the filtered project
  // with its colour.
  static core::CalItem newItem(platform::Date cursor, const std::optional<std::string>& filter,
                               const std::optional<core::Project>& project);
};

}  // namespace brisel::app
