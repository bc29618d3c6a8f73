#pragma once

#include "app/assistant/AutomationNotes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// GLib's own spelling, so that this header needs none of GLib's (whose "signals" field clashes with Qt).
using GDBusConnection = struct _GDBusConnection;

namespace brisel::app {

// The due reminders kept while the app is closed, as transient timers of the session's systemd user
// manager (org.freedesktop.systemd1 on the session bus). Each reminder becomes the timer
// "brisel-reminder-<hex of the name>.timer", calendar-triggered at its fire time (UTC, not
// repeating), whose service runs this program as
//   <executable> --automation-reminder <hex of the name> <HH:mm>
// given as an argument list (no shell, and only hex digits and the checked time in it, so the manager
// expands nothing). That run posts the reminder and, when it is clicked, opens the automation in the
// app. Where no user manager runs, available() is false and nothing is kept.
class UserTimers {
 public:
  static constexpr const char* unitPrefix = "brisel-reminder-";
  static constexpr const char* reminderFlag = "--automation-reminder";
  static constexpr std::size_t maxNameBytes = 100;  // unit names stay under the manager's 255

  // `executable` is what the timers run: this program when empty. `busAddress` names the bus: the
  // session bus when empty.
  explicit UserTimers(std::filesystem::path executable = {}, const std::string& busAddress = {});
  ~UserTimers();
  UserTimers(const UserTimers&) = delete;
  UserTimers& operator=(const UserTimers&) = delete;

  // Whether a user manager serves the session bus.
  bool available() const;
  // Makes the reminder timers equal to `reminders`: every timer of ours is stopped, then one is
  // started for each reminder still ahead of `now`. Without a manager it does nothing.
  void replace(const std::vector<AutomationNotes::Reminder>& reminders, platform::Date now);

  // The name in a unit name or argument and back; none for text that is not one.
  static std::string encodeName(const std::string& name);
  static std::optional<std::string> decodeName(const std::string& hex);
  // "HH:mm" with a real hour and minute.
  static bool validTime(const std::string& time);
  // The calendar time of a moment as the manager reads it, in UTC ("2026-12-19 14:05:09 UTC").
  static std::string calendarTime(platform::Date when);

 private:
  std::vector<std::string> ourTimers() const;
  GDBusConnection* connection_ = nullptr;
  std::filesystem::path executable_;
};

// The run a reminder timer starts: posts the due reminder on the desktop's notification service and
// waits for it to be clicked or closed (at most `wait` seconds); a click starts the app with
// `--open-automation <hex>`. Returns the process's exit status.
int postReminderAndWait(const std::string& hexName, const std::string& time, const std::filesystem::path& app,
                        double wait = 12 * 3600);

// The reminder's run of this program, as a timer starts it (`brisel --automation-reminder <hex> <HH:mm>`):
// postReminderAndWait with this program (`argv0` where its file can't be read) as the app to open.
// Returns the process's exit status.
int runReminder(const std::string& hexName, const std::string& time, const char* argv0);

}  // namespace brisel::app
