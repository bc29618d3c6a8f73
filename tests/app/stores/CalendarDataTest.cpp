#include "app/stores/CalendarData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

using platform::Date;

CalendarData at(const std::string& zone, double unix) {
  return CalendarData(zone, [unix] { return Date::fromUnix(unix); });
}

// Midnights around each 2024 daylight-saving change, as zoneinfo gives them: read at noon of the
// day before, day(0) is that day's midnight and day(1), day(2) the next two.
struct DayRow {
  const char* zone;
  double noon, day0, day1, day2;
};

TEST(CalendarData, DayStepsToTheNextMidnightAcrossDaylightSavingChanges) {
  const std::vector<DayRow> rows{
      {"Europe/Berlin", 1711796400, 1711753200, 1711839600, 1711922400},
      {"Europe/Berlin", 1729936800, 1729893600, 1729980000, 1730070000},
      {"America/New_York", 1710003600, 1709960400, 1710046800, 1710129600},
      {"America/New_York", 1730563200, 1730520000, 1730606400, 1730696400},
      {"Australia/Lord_Howe", 1712365200, 1712322000, 1712408400, 1712496600},
      {"Australia/Lord_Howe", 1728091800, 1728048600, 1728135000, 1728219600},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.noon));
    const auto cal = at(row.zone, row.noon);
    EXPECT_EQ(cal.day(0).unixSeconds(), row.day0);
    EXPECT_EQ(cal.day(1).unixSeconds(), row.day1);
    EXPECT_EQ(cal.day(2).unixSeconds(), row.day2);
    EXPECT_EQ(cal.day(-1).unixSeconds() < row.day0, true);
    EXPECT_TRUE(cal.sameDay(Date::fromUnix(row.noon), cal.day(0)));
    EXPECT_FALSE(cal.sameDay(cal.day(1), cal.day(0)));
  }
}

// Month steps in Berlin equal dateutil's relativedelta(months=n): the day is kept, or the month's
// last day when the month is shorter; the wall time is kept across the zone's changes.
TEST(CalendarData, MonthStepsLandOnTheMonthsEnd) {
  struct Row {
    double start;
    std::vector<double> after;  // 1, 2, 3 and 12 months on
  };
  const std::vector<Row> rows{
      {1706689800, {1709195400, 1711870200, 1714462200, 1738312200}},  // 2024-01-31 09:30, leap year
      {1675153800, {1677573000, 1680247800, 1682839800, 1706689800}},  // 2023-01-31 09:30
      {1711839600, {1714428000, 1717106400, 1719698400, 1743372000}},  // 2024-03-31 00:00
      {1725138000, {1727730000, 1730412000, 1733004000, 1756674000}},  // 2024-08-31 23:00
  };
  const auto cal = at("Europe/Berlin", 0);
  const int months[] = {1, 2, 3, 12};
  for (const auto& row : rows) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::to_string(row.start) + " + " + std::to_string(months[i]));
      const auto out = cal.addingMonths(Date::fromUnix(row.start), months[i]);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->unixSeconds(), row.after[i]);
    }
  }
}

TEST(CalendarData, FormatsInUSEnglishOnItsZoneAndWeeksStartOnMonday) {
  // 2026-06-15 22:30 UTC is already 16 June in Berlin, still 15 June in New York.
  const double unix = 1781562600;
  EXPECT_EQ(at("Europe/Berlin", unix).format(Date::fromUnix(unix), "EEE, MMM d"), "Tue, Jun 16");
  EXPECT_EQ(at("America/New_York", unix).format(Date::fromUnix(unix), "MMM d"), "Jun 15");
  EXPECT_EQ(at("Europe/Berlin", unix).firstWeekday(), 2);
  // An unknown zone reads as UTC.
  EXPECT_EQ(at("Nowhere/Else", unix).day(0).unixSeconds(), 1781481600);
}

}  // namespace
}  // namespace brisel::app
