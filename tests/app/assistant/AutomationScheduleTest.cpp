/*
 * Checks how an automation's trigger text becomes run times, and what follows from them: whether a
 * run is due, what the saved note says and which prompt is sent. The first tests use a fixed UTC
 * calendar and literal times, so each expected value can be worked out by hand. Due times build on
 * the trigger rules by choosing a starting moment from the automation's start and last run. The
 * daylight-saving tests then compare the clock forms with answers from a Python script, and pin a
 * few Berlin moments as plain Unix seconds.
 */
#include "app/workspace/WorkspaceRecords.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using platform::Date;

// A fixed zone and locale keep the expected times and the English weekday names independent of the
// machine's settings.
const UserCalendar utc("UTC", "en_US");

// A UTC wall time; 2025-06-16 is a Monday.
Date at(int y, int mo, int d, int h, int mi, int s = 0) {
  // tm counts years from 1900 and months from zero, so June 2025 is stored as 125 and 5. timegm
  // reads the fields as UTC, whereas mktime would apply the machine's own zone.
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return Date::fromUnix(static_cast<double>(timegm(&tm)));
}

// An empty expected value means the trigger must give no run at all.
struct RunCase {
  std::string trigger;
  Date after;
  std::optional<Date> expected;
};

TEST(AutomationSchedule, NextRunFollowsTheGrammar) {
  // The next run is strictly later than the given time: at 09:30 sharp, "Once at 09:30" moves to
  // the next day. Minute intervals drop the seconds and count from the current minute, not from
  // the quarter hour, so 10:20:45 plus 15 minutes gives 10:35. "In" forms keep the seconds, so
  // 10:20:45 plus 5 gives 10:25:45. Counts run from 1 to 59, clock hours need two digits, and case
  // and trailing spaces matter.
  const std::vector<RunCase> cases{
      {"Every hour", at(2025, 6, 16, 10, 20, 15), at(2025, 6, 16, 11, 0)},
      {"Every hour", at(2025, 6, 16, 10, 0, 0), at(2025, 6, 16, 11, 0)},
      {"Every hour", at(2025, 6, 16, 23, 30), at(2025, 6, 17, 0, 0)},
      {"Every 15 minutes", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 35)},
      {"Every minute", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 21)},
      {"Every 1 minute", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 21)},
      {"Every  5 minutes", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 25)},
      {"Every 59 minutes", at(2025, 6, 16, 10, 0), at(2025, 6, 16, 10, 59)},
      {"In 5 minutes", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 25, 45)},
      {"In 1 minute", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 21, 45)},
      {"In minute", at(2025, 6, 16, 10, 20, 45), at(2025, 6, 16, 10, 21, 45)},
      {"In +5 minutes", at(2025, 6, 16, 10, 0), at(2025, 6, 16, 10, 5)},
      {"Once at 09:30", at(2025, 6, 16, 9, 0), at(2025, 6, 16, 9, 30)},
      {"Once at 09:30", at(2025, 6, 16, 9, 30), at(2025, 6, 17, 9, 30)},
      {"Once at 09.30", at(2025, 6, 16, 9, 0), at(2025, 6, 16, 9, 30)},
      {"Once at tomorrow 09:30", at(2025, 6, 16, 9, 0), at(2025, 6, 16, 9, 30)},
      {"Every day at 08:00", at(2025, 6, 16, 7, 59), at(2025, 6, 16, 8, 0)},
      {"Every day at 08:00", at(2025, 6, 16, 8, 0), at(2025, 6, 17, 8, 0)},
      {"Every Monday at 09:00", at(2025, 6, 16, 9, 0), at(2025, 6, 23, 9, 0)},
      {"Every Monday at 09:00", at(2025, 6, 16, 8, 0), at(2025, 6, 16, 9, 0)},
      {"Every Sunday at 23:59", at(2025, 6, 16, 8, 0), at(2025, 6, 22, 23, 59)},
      {"Every Saturday at 00:00", at(2025, 6, 16, 8, 0), at(2025, 6, 21, 0, 0)},
      {"Every 60 minutes", at(2025, 6, 16, 10, 0), std::nullopt},
      {"In 0 minutes", at(2025, 6, 16, 10, 0), std::nullopt},
      {"In -5 minutes", at(2025, 6, 16, 10, 0), std::nullopt},
      {"every hour", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every hour ", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every 2 hours", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every 5 minute", at(2025, 6, 16, 10, 0), std::nullopt},
      {"When you run it", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Once at 9:30", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Once at 24:00", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Once at 09:60", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Once at -1:30", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every 09:00", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every weekday at 09:00", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every monday at 09:00", at(2025, 6, 16, 10, 0), std::nullopt},
      {"Every day at 25:00", at(2025, 6, 16, 10, 0), std::nullopt},
      {"", at(2025, 6, 16, 10, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = Automation::nextRun(c.trigger, c.after, utc);
    // Stops at the first trigger whose presence or absence of a run is wrong, so the values below
    // are read only when both exist.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.trigger << '"';
    if (got) {
      EXPECT_EQ(got->unixSeconds(), c.expected->unixSeconds()) << '"' << c.trigger << '"';
    }
  }
}

// The count is read between the given prefix and the unit, and anything after the unit, even a
// space, rejects the text. Extra spaces before the unit are accepted, while 0, 60 and negative
// counts give nothing.
TEST(AutomationSchedule, MinutesReadsOnlyTheCountedForms) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases{
      {"Every minute", 1},      {"Every 1 minute", 1},       {"Every 7 minutes", 7},
      {"Every 59 minutes", 59}, {"Every 60 minutes", {}},    {"Every 0 minutes", {}},
      {"Every x minutes", {}},  {"Every 5 minutes now", {}}, {"Every 5  minutes", 5},
      {"Every -5 minutes", {}}, {"every 5 minutes", {}},     {"Every 1 minute ", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Automation::minutes(text, "Every "), expected) << text;
  // A count of one also takes the plural, though the table above rejects "Every 5 minute". The
  // prefix must match too, so an "Every" text read as "In" gives nothing.
  EXPECT_EQ(Automation::minutes("In 1 minutes", "In "), 1);
  EXPECT_EQ(Automation::minutes("Every 5 minutes", "In "), std::nullopt);
}

// Leaves the start and the last run unset; each test fills in the ones it needs.
Automation automation(std::string trigger, bool on = true) {
  Automation a;
  a.name = "Morning brief";
  a.trigger = std::move(trigger);
  a.action = "Summarise my wallets";
  a.on = on;
  a.last = "Not run yet";
  return a;
}

TEST(AutomationSchedule, NextDueCountsFromTheLastRunOrTheStart) {
  // A relative automation runs once, then is done.
  auto in5 = automation("In 5 minutes");
  in5.since = at(2025, 6, 16, 10, 0);
  // The five minutes count from the start at 10:00, not from the moment of asking, which would
  // give 10:06 and keep pushing the run away.
  EXPECT_EQ(in5.nextDue(at(2025, 6, 16, 10, 1), utc), at(2025, 6, 16, 10, 5));
  EXPECT_TRUE(in5.isDue(at(2025, 6, 16, 10, 5), utc));  // due exactly at its time
  EXPECT_FALSE(in5.isDue(at(2025, 6, 16, 10, 4, 59), utc));
  // A last run at 10:05:03 lies past the due time of 10:05, which finishes the automation.
  in5.lastRun = at(2025, 6, 16, 10, 5, 3);
  EXPECT_EQ(in5.nextDue(at(2025, 6, 16, 10, 6), utc), std::nullopt);

  // A one-time clock automation switched on after its time waits for the next day; a run by hand
  // before that time does not finish it.
  auto once = automation("Once at 09:00");
  once.since = at(2025, 6, 16, 10, 0);
  EXPECT_EQ(once.nextDue(at(2025, 6, 16, 10, 0), utc), at(2025, 6, 17, 9, 0));
  // The run at 08:00 comes before the due time of 09:00, so that day's run is still owed. The
  // later run at 09:00:02 settles it.
  once.lastRun = at(2025, 6, 17, 8, 0);
  EXPECT_EQ(once.nextDue(at(2025, 6, 17, 8, 1), utc), at(2025, 6, 17, 9, 0));
  once.lastRun = at(2025, 6, 17, 9, 0, 2);
  EXPECT_EQ(once.nextDue(at(2025, 6, 17, 9, 1), utc), std::nullopt);

  // Missed daily runs count once; the upcoming run is the next regular time after now.
  auto daily = automation("Every day at 08:00");
  daily.since = at(2025, 6, 1, 12, 0);
  daily.lastRun = at(2025, 6, 13, 8, 0, 4);
  const Date now = at(2025, 6, 16, 12, 0);
  // Counting from the last run on the 13th gives the 14th, which is already past, so the
  // automation is due. The upcoming time counts from now instead, and with 08:00 gone on the 16th
  // it is the 17th.
  EXPECT_EQ(daily.nextDue(now, utc), at(2025, 6, 14, 8, 0));
  EXPECT_TRUE(daily.isDue(now, utc));
  EXPECT_EQ(daily.upcoming(now, utc), at(2025, 6, 17, 8, 0));
  // One run at 12:00:01 covers the missed mornings of the 14th, 15th and 16th, because counting
  // restarts from it.
  daily.lastRun = at(2025, 6, 16, 12, 0, 1);
  EXPECT_EQ(daily.nextDue(at(2025, 6, 16, 12, 1), utc), at(2025, 6, 17, 8, 0));

  // The later of the start and the last run counts.
  auto hourly = automation("Every hour");
  // Counting from the last run at 09:00 would give 10:00, before the automation was started; the
  // start at 10:30 gives 11:00.
  hourly.lastRun = at(2025, 6, 16, 9, 0);
  hourly.since = at(2025, 6, 16, 10, 30);
  EXPECT_EQ(hourly.nextDue(at(2025, 6, 16, 10, 31), utc), at(2025, 6, 16, 11, 0));

  // Never started: always in the future. Off: never due, nothing upcoming.
  auto fresh = automation("Every minute");
  // With neither a start nor a last run, counting begins at the time asked about, so the result
  // stays ahead of it and the automation never becomes due.
  for (const Date t : {at(2025, 6, 16, 10, 0), at(2025, 6, 20, 3, 7, 30)}) {
    EXPECT_GT(*fresh.nextDue(t, utc), t);
    EXPECT_FALSE(fresh.isDue(t, utc));
  }
  auto off = automation("Every minute", false);
  off.since = at(2025, 6, 16, 10, 0);
  EXPECT_EQ(off.nextDue(at(2025, 6, 17, 0, 0), utc), std::nullopt);
  EXPECT_EQ(off.upcoming(at(2025, 6, 17, 0, 0), utc), std::nullopt);
  // Manual automations are never due.
  auto manual = automation("When you run it");
  manual.since = at(2025, 6, 16, 10, 0);
  EXPECT_EQ(manual.nextDue(at(2025, 6, 17, 0, 0), utc), std::nullopt);
  // A trigger that yields no run time is not a schedule, whereas the daily one is.
  EXPECT_FALSE(manual.isSchedule(at(2025, 6, 17, 0, 0), utc));
  EXPECT_TRUE(daily.isSchedule(at(2025, 6, 17, 0, 0), utc));
}

TEST(AutomationSchedule, OnceFormsAndThePrompt) {
  EXPECT_TRUE(automation("Once at 09:00").isOnce());
  EXPECT_TRUE(automation("In 5 minutes").isOnce());
  EXPECT_TRUE(automation("In minute").isOnce());
  EXPECT_FALSE(automation("Every 5 minutes").isOnce());
  // An "In" form with a count out of range is no valid trigger, so it does not count as a one-time
  // one.
  EXPECT_FALSE(automation("In 60 minutes").isOnce());

  auto a = automation("Every hour");
  EXPECT_EQ(a.runPrompt(), "Summarise my wallets");
  // An explicit prompt takes the place of the action text.
  a.prompt = "Exact prompt";
  EXPECT_EQ(a.runPrompt(), "Exact prompt");
  // A decoded record without "prompt" runs its action.
  const auto decoded =
      nlohmann::json::parse(
          R"({"name":"n","trigger":"Every hour","action":"do it","limit":"No spending","on":true,)"
          R"("last":"Not run yet","asks":false,"thread":[]})")
          .get<Automation>();
  EXPECT_EQ(decoded.runPrompt(), "do it");
}

TEST(AutomationSchedule, PinnedAndSavedNotes) {
  // A relative trigger becomes a clock time counted from now, so 14:30 plus 5 minutes is pinned as
  // 14:35. Past midnight only the clock time remains: 23:30 plus 45 minutes gives 00:15, which
  // next comes round the following day. Other forms, and counts out of range, come back unchanged.
  EXPECT_EQ(Automation::pinned("In 5 minutes", at(2025, 6, 16, 14, 30), utc), "Once at 14:35");
  EXPECT_EQ(Automation::pinned("In 45 minutes", at(2025, 6, 16, 23, 30), utc), "Once at 00:15");
  EXPECT_EQ(Automation::pinned("Every 5 minutes", at(2025, 6, 16, 14, 30), utc), "Every 5 minutes");
  EXPECT_EQ(Automation::pinned("In 99 minutes", at(2025, 6, 16, 14, 30), utc), "In 99 minutes");

  const Date now = at(2025, 6, 16, 10, 0);  // a Monday
  EXPECT_EQ(Automation::savedNote("When you run it", true, now, utc),
            "Saved. It runs when you press Run now.");
  EXPECT_EQ(Automation::savedNote("Every hour", false, now, utc),
            "Saved. It's paused: switch it on in Automations to run it on schedule.");
  // At 10:00 on Monday the 08:00 run has passed, so the note names Tuesday. The weekday's short
  // name follows the calendar's locale, as the German case shows.
  EXPECT_EQ(Automation::savedNote("Every day at 08:00", true, now, utc), "Saved. Next run Tue 08:00.");
  EXPECT_EQ(Automation::savedNote("Every day at 08:00", true, now, UserCalendar("UTC", "de_DE")),
            "Saved. Next run Di. 08:00.");
}

// ---- across daylight-saving changes, against zoneinfo ----

std::string sourceDir() { return std::string(BRISEL_SOURCE_DIR) + "/tests/app/assistant"; }

// Passes the cases to the Python script through a temporary file and returns what it prints.
// Throws if the process can't be started or ends with a non-zero status, so a broken reference is
// not mistaken for a wrong schedule.
std::string runOracle(const nlohmann::json& input) {
  const std::string in = testing::TempDir() + "schedule-oracle-in.json";
  // The unnamed stream closes at the end of this statement, so the whole input is on disk before
  // the shell opens it.
  std::ofstream(in) << input.dump();
  // The -B option stops Python from writing bytecode files into the source tree.
  const std::string command = "/usr/bin/python3 -B " + sourceDir() + "/schedule_oracle.py < " + in;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("Couldn't start the zoneinfo reference.");
  std::string out;
  std::array<char, 4096> buffer{};
  while (const auto n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // The output is read to its end first; pclose then waits for the process and returns its status.
  if (pclose(pipe) != 0) throw std::runtime_error("The zoneinfo reference failed.");
  return out;
}

TEST(AutomationSchedule, ClockFormsMatchZoneinfoAcrossDaylightSavingChanges) {
  // The same schedule twice: as trigger text for the code under test and as separate fields for
  // the reference. An empty hour means every hour, an empty weekday means every day, and weekdays
  // count from Sunday as 1.
  struct Form {
    std::string trigger;
    int minute;
    std::optional<int> hour, weekday;
  };
  const std::vector<Form> forms{
      {"Every hour", 0, {}, {}},          {"Every day at 02:30", 30, 2, {}},
      {"Every day at 01:30", 30, 1, {}},  {"Every day at 03:00", 0, 3, {}},
      {"Once at 02:00", 0, 2, {}},        {"Every Sunday at 02:15", 15, 2, 1},
      {"Every Monday at 00:00", 0, 0, 2}, {"Every day at 23:59", 59, 23, {}},
  };
  // Around the changes of 2024 in both zones (Berlin: 31 March and 27 October at 01:00 UTC; New York:
  // 10 March and 3 November at 07:00 and 06:00 UTC), in steps that land before, inside and after
  // the skipped and repeated hours.
  const std::vector<std::pair<std::string, double>> changes{{"Europe/Berlin", 1711846800},
                                                            {"Europe/Berlin", 1729990800},
                                                            {"America/New_York", 1710054000},
                                                            {"America/New_York", 1730613600}};
  // Offsets in seconds around each change: 81 steps of 45 minutes across 30 hours either way, plus
  // seven close to the change itself. With eight forms and four changes that makes 2,816 probes.
  std::vector<double> offsets;
  for (double h = -30; h <= 30; h += 0.75) offsets.push_back(h * 3600);
  for (double s : {-1.0, 0.0, 1.0, 1799.0, 1800.0, 3599.0, 3600.0}) offsets.push_back(s);

  nlohmann::json input = nlohmann::json::array();
  struct Probe {
    std::string zone, trigger;
    double after;
  };
  // Grows in step with the JSON input, so an answer's index leads back to its probe. Adding to one
  // without the other would compare unrelated cases.
  std::vector<Probe> probes;
  for (const auto& [zone, change] : changes) {
    for (const auto& form : forms) {
      for (const double offset : offsets) {
        const double after = change + offset;
        probes.push_back({zone, form.trigger, after});
        input.push_back(
            {{"zone", zone},
             {"after", after},
             {"minute", form.minute},
             {"hour", form.hour ? nlohmann::json(*form.hour) : nlohmann::json(nullptr)},
             {"weekday", form.weekday ? nlohmann::json(*form.weekday) : nlohmann::json(nullptr)}});
      }
    }
  }
  // All probes go through a single Python process instead of one process each.
  const auto expected = nlohmann::json::parse(runOracle(input));
  // Equal sizes are required before the loop uses one index for both lists.
  ASSERT_EQ(expected.size(), probes.size());
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const auto& p = probes[i];
    const auto got = Automation::nextRun(p.trigger, Date::fromUnix(p.after), UserCalendar(p.zone, "en_US"));
    // Each form here must have a next run, even when its clock time falls in a skipped hour.
    ASSERT_TRUE(got.has_value()) << p.zone << ' ' << p.trigger << ' ' << p.after;
    EXPECT_EQ(got->unixSeconds(), expected[i].get<double>())
        << p.zone << ' ' << p.trigger << " after " << p.after;
  }
}

TEST(AutomationSchedule, SkippedTimesMoveToTheEndOfTheGapAndRepeatedTimesTakeTheFirst) {
  // The first two searches start at local midnight on the day of the change. The last starts
  // exactly at the first 02:30 and expects a run 90,000 seconds later: 25 hours, because the clock
  // went back. The repeated 02:30, only 3,600 seconds away, must be passed over.
  const UserCalendar berlin("Europe/Berlin", "en_US");
  // 31 March 2024: 02:00-03:00 does not exist; 02:30 runs at 03:00 CEST (01:00 UTC).
  EXPECT_EQ(Automation::nextRun("Every day at 02:30", Date::fromUnix(1711839600), berlin)->unixSeconds(),
            1711846800);
  // 27 October 2024: 02:30 happens twice; the first is 00:30 UTC.
  EXPECT_EQ(Automation::nextRun("Once at 02:30", Date::fromUnix(1729980000), berlin)->unixSeconds(),
            1729989000);
  // After the first 02:30 the next one is the following day's.
  EXPECT_EQ(Automation::nextRun("Once at 02:30", Date::fromUnix(1729989000), berlin)->unixSeconds(),
            1730079000);
  // Confirms that the chosen instant really reads 02:30 on the Berlin clock.
  EXPECT_EQ(berlin.format(Date::fromUnix(1729989000), "HH:mm"), "02:30");
}

}  // namespace
}  // namespace brisel::app
