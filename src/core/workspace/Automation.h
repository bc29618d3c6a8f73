#pragma once

#include "core/workspace/UserCalendar.h"
#include "core/records/Message.h"
#include "core/records/RecordFields.h"
#include "platform/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

// One automation of the workspace (a saved prompt on a schedule), kept in the chats file and
// identified by its name. The optional keys are "prompt", "lastRun" and "since".
struct Automation {
  std::string name;
  std::string trigger;
  std::string action;
  std::string limit;
  bool on = false;  // switched on
  std::string last;
  std::optional<std::string> prompt;
  bool asks = false;
  std::vector<core::Message> thread;
  std::optional<platform::Date> lastRun;
  std::optional<platform::Date> since;  // when it was last switched on

  // A new workspace has no automations.
  static std::vector<Automation> seed() { return {}; }

  // ---- the schedule grammar ----
  // Triggers that carry a time: "Every hour", "Every N minutes" and "In N minutes" (N from 1 to 59,
  // "minute" and "1 minute" for one), "Once at HH:mm", "Every day HH:mm" and "Every <Weekday> HH:mm"
  // (24-hour clock, the last word read as the time, so "Every day at HH:mm" reads too), as the
  // sentence reader writes them. Any other text is a manual automation. Matching is exact and
  // case-sensitive.

  // The next run of `trigger` strictly after `after`; none for a manual trigger.
  static std::optional<platform::Date> nextRun(const std::string& trigger, platform::Date after,
                                               const UserCalendar& calendar = UserCalendar::current());
  // The count of minutes after `prefix` ("Every ", "In "), from 1 to 59.
  static std::optional<int> minutes(const std::string& text, const std::string& prefix);
  // `trigger` with a relative "In N minutes" fixed to the clock time it names from `at`.
  static std::string pinned(const std::string& trigger, platform::Date at,
                            const UserCalendar& calendar = UserCalendar::current());
  // The note shown after saving an automation, from `now`.
  static std::string savedNote(const std::string& trigger, bool on, platform::Date now,
                               const UserCalendar& calendar = UserCalendar::current());

  // When it is next due: a missed run counts once, a one-time automation that ran is done, and one
  // with no run and no start counts from `now` (so it is never due).
  std::optional<platform::Date> nextDue(platform::Date now,
                                        const UserCalendar& calendar = UserCalendar::current()) const;
  bool isDue(platform::Date now, const UserCalendar& calendar = UserCalendar::current()) const;
  // The next run to show: the due time, or the next regular time after `now` when overdue.
  std::optional<platform::Date> upcoming(platform::Date now,
                                         const UserCalendar& calendar = UserCalendar::current()) const;
  // The trigger carries a time.
  bool isSchedule(platform::Date now, const UserCalendar& calendar = UserCalendar::current()) const;
  bool isOnce() const;
  // The one-line state of the schedule: "No schedule", "Paused", "Runs as soon as Brisel is free"
  // when overdue, "Next run " with the weekday and time, or, for a one-time automation that ran,
  // "Ran once. Run now runs it again.".
  std::string nextText(platform::Date now, const UserCalendar& calendar = UserCalendar::current()) const;
  // The prompt each run sends.
  const std::string& runPrompt() const { return prompt ? *prompt : action; }

  static constexpr auto fields() {
    return std::tuple{
        core::field("name", &Automation::name),     core::field("trigger", &Automation::trigger),
        core::field("action", &Automation::action), core::field("limit", &Automation::limit),
        core::field("on", &Automation::on),         core::field("last", &Automation::last),
        core::field("prompt", &Automation::prompt), core::field("asks", &Automation::asks),
        core::field("thread", &Automation::thread), core::field("lastRun", &Automation::lastRun),
        core::field("since", &Automation::since)};
  }
  BRISEL_LISTED_RECORD(Automation)
};

}  // namespace brisel::core
