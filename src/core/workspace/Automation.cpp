/*
 * Turns an automation's trigger text into run times and the lines shown about them. nextRun reads
 * the trigger grammar; nextDue picks the moment to count from, using the last run and the last
 * switch-on, and hands it to nextRun. isDue, upcoming and nextText build on nextDue, while
 * isSchedule and savedNote ask nextRun directly. Text outside the grammar gives no date instead of
 * an error.
 */
#include "core/workspace/Automation.h"

#include <array>
#include <charconv>

namespace brisel::core {

namespace {

// Pieces of `text` between spaces, empty ones dropped.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto space = text.find(' ', start);
    const auto end = space == std::string_view::npos ? text.size() : space;
    if (end > start) out.emplace_back(text.substr(start, end - start));
    // Must stop here: npos + 1 wraps to 0 and the scan would start over without end.
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return out;
}

// A base-10 whole number with an optional leading sign, and nothing else.
std::optional<long long> wholeNumber(std::string_view text) {
  // from_chars takes a minus sign but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "12a"; the error check refuses a number too large
  // for long long.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The hour and minute of the trigger's last word when it is a five-character "HH?mm".
std::optional<std::pair<long long, long long>> timeToken(const std::string& trigger) {
  const auto all = words(trigger);
  // Both substr calls below rely on the length of five. The middle character isn't checked, and
  // ranges are left to inClock.
  if (all.empty() || all.back().size() != 5) return std::nullopt;
  const auto hour = wholeNumber(std::string_view(all.back()).substr(0, 2));
  const auto minute = wholeNumber(std::string_view(all.back()).substr(3, 2));
  if (!hour || !minute) return std::nullopt;
  return std::pair{*hour, *minute};
}

// Sunday comes first because nextRun passes index + 1 as the weekday: "Wednesday" is at index 3
// and goes in as 4.
constexpr std::array<std::string_view, 7> weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

bool inClock(long long hour, long long minute) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

}  // namespace

std::optional<int> Automation::minutes(const std::string& text, const std::string& prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  const std::string rest = text.substr(prefix.size());
  // The singular forms are matched whole, since the general case below accepts only the word
  // "minutes".
  if (rest == "minute" || rest == "1 minute") return 1;
  const auto pieces = words(rest);
  if (pieces.size() != 2 || pieces[1] != "minutes") return std::nullopt;
  const auto n = wholeNumber(pieces[0]);
  if (!n || *n < 1 || *n > 59) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<platform::Date> Automation::nextRun(const std::string& trigger, platform::Date after,
                                                  const UserCalendar& calendar) {
  if (trigger == "Every hour") return calendar.next(after, 0);
  // Counts from the start of the minute, so runs fall on whole minutes: 15 minutes after 10:07:42
  // is 10:22:00. With at least one minute added, the result is still later than `after`.
  if (const auto n = minutes(trigger, "Every ")) return calendar.startOfMinute(after).adding(*n * 60.0);
  // Keeps the seconds, unlike "Every": 15 minutes after 10:07:42 is 10:22:42.
  if (const auto n = minutes(trigger, "In ")) return after.adding(*n * 60.0);
  if (trigger.starts_with("Once at ")) {
    const auto time = timeToken(trigger);
    if (!time || !inClock(time->first, time->second)) return std::nullopt;
    return calendar.next(after, static_cast<int>(time->second), static_cast<int>(time->first));
  }
  if (trigger.starts_with("Every ")) {
    const auto time = timeToken(trigger);
    if (!time) return std::nullopt;
    const auto rest = words(std::string_view(trigger).substr(6));
    if (rest.empty()) return std::nullopt;
    // Clock values that no day has give no date.
    if (!inClock(time->first, time->second)) return std::nullopt;
    const int hour = static_cast<int>(time->first), minute = static_cast<int>(time->second);
    // Only the first and last words count, so words between them, like "at", are ignored.
    if (rest.front() == "day") return calendar.next(after, minute, hour);
    for (std::size_t i = 0; i < weekdays.size(); ++i) {
      if (rest.front() == weekdays[i]) return calendar.next(after, minute, hour, static_cast<int>(i + 1));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

bool Automation::isOnce() const {
  return trigger.starts_with("Once at ") || minutes(trigger, "In ").has_value();
}

std::optional<platform::Date> Automation::nextDue(platform::Date now, const UserCalendar& calendar) const {
  if (!on) return std::nullopt;
  // The run is recomputed from the switch-on time. Switched on at 08:00 with "Once at 09:00" and
  // run at 09:00:05, it is done; switched on again at 10:00, the recomputed time is 09:00 the next
  // day, so it is due once more.
  if (isOnce() && lastRun) {
    const auto t = nextRun(trigger, since ? *since : *lastRun, calendar);
    if (t && *lastRun >= *t) return std::nullopt;  // its one run is done
  }
  std::optional<platform::Date> base;
  if (lastRun) base = lastRun;
  // The later of the two moments wins, so times that passed before the last switch-on don't count
  // as missed. "Every hour" last run at 09:00 is due at 10:00 even when now is 12:30, and after a
  // run at 12:30 it is next due at 13:00.
  if (since && (!base || *since > *base)) base = since;
  return nextRun(trigger, base.value_or(now), calendar);
}

bool Automation::isDue(platform::Date now, const UserCalendar& calendar) const {
  const auto due = nextDue(now, calendar);
  return due && *due <= now;
}

std::optional<platform::Date> Automation::upcoming(platform::Date now, const UserCalendar& calendar) const {
  const auto due = nextDue(now, calendar);
  if (!due) return std::nullopt;
  if (*due > now) return due;
  // Overdue, so the search restarts from `now`: an hourly run due at 10:00 shows 13:00 at 12:30.
  return nextRun(trigger, now, calendar);
}

bool Automation::isSchedule(platform::Date now, const UserCalendar& calendar) const {
  return nextRun(trigger, now, calendar).has_value();
}

std::string Automation::nextText(platform::Date now, const UserCalendar& calendar) const {
  // Asked before `on`, so a manual automation reads "No schedule" whether it is on or off.
  if (!isSchedule(now, calendar)) return "No schedule";
  if (!on) return "Paused";
  const auto due = nextDue(now, calendar);
  if (due && *due <= now) return "Runs as soon as Brisel is free";
  if (const auto next = upcoming(now, calendar)) return "Next run " + calendar.format(*next, "EEE HH:mm");
  return isOnce() ? "Ran once. Run now runs it again." : "Paused";
}

// "In 20 minutes" pinned at 10:50:30 becomes "Once at 11:10", dropping the seconds. Left relative,
// the trigger would name a different time for each moment it is counted from.
std::string Automation::pinned(const std::string& trigger, platform::Date at, const UserCalendar& calendar) {
  if (!minutes(trigger, "In ")) return trigger;
  const auto next = nextRun(trigger, at, calendar);
  if (!next) return trigger;
  return "Once at " + calendar.format(*next, "HH:mm");
}

std::string Automation::savedNote(const std::string& trigger, bool on, platform::Date now,
                                  const UserCalendar& calendar) {
  const auto next = nextRun(trigger, now, calendar);
  // Also reached by a trigger with an impossible clock time, such as "Every day 25:00".
  if (!next) return "Saved. It runs when you press Run now.";
  if (!on) return "Saved. It's paused: switch it on in Automations to run it on schedule.";
  return "Saved. Next run " + calendar.format(*next, "EEE HH:mm") + ".";
}

}  // namespace brisel::core
