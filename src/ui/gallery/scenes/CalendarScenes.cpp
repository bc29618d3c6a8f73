/*
 * Makes the calendar's gallery scenes: week, month and board views, banners, the item sheet and
 * the full Calendar route. All dates come from one fixed Monday and the clock handed to each
 * calendar is fixed too, so the pictures don't depend on the day they are taken. `filled` loads
 * the shared sample items, while `of`, `page` and `sheet` wrap a view, a window or a single item
 * into a `Scene`. The sheet scenes describe their item in a separate map, so ids and texts there
 * have to be kept in step with `filled` by hand.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"

#include <QDateTime>

namespace brisel::gallery {

namespace {

const QString scene = "qrc:/gallery/CalendarScene.qml";

// Monday 15 June 2026, midnight in Berlin; the scenes' clock stands on Wednesday the 17th at 10:30.
constexpr double kJune15 = 1781474400;
// `days` counts from Monday the 15th and may be negative: 2 is Wednesday the 17th, -3 is Friday
// the 12th. Days are a flat 86400 seconds, which gives Berlin midnights only while summer time
// lasts; the furthest date used, `june(56)`, is 10 August and still within it.
platform::Date june(int days, int hh = 0, int mm = 0) {
  return platform::Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60);
}
// Comes to 1781474400 + 172800 + 37800 = 1781685000. The calendars' clocks return this value, so
// "today" is the same in all the scenes.
const platform::Date now = june(2, 10, 30);

// `time` counts minutes from midnight, so 540 is 09:00 and 750 is 12:30; `nullopt` means no time
// of day. `dur` is in minutes as well. Unless told otherwise an item is an event and still to do;
// passing false for `event` makes it a task.
app::CalItem item(std::int64_t id, std::string t, int day, std::optional<int> time, int dur,
                  std::optional<std::string> project = std::nullopt,
                  std::optional<std::uint32_t> hex = std::nullopt, bool event = true,
                  core::CalStatus status = core::CalStatus::todo) {
  app::CalItem i;
  i.id = id;
  i.t = std::move(t);
  i.date = june(day);
  i.time = time;
  i.dur = dur;
  i.project = std::move(project);
  i.hex = hex;
  i.event = event;
  i.status = status;
  return i;
}

void filled(app::AppRoot& root) {
  using core::CalStatus;
  // The green is written out again in the edit sheet's map in `calendarScenes`, so change both
  // together.
  const std::uint32_t purple = 0x7C3AED, green = 0x15803D, blue = 0x2563EB, amber = 0xB45309;
  // Items 1 and 2 both start at 09:00 on Monday and overlap for half an hour, which makes the week
  // view place them side by side or otherwise share the slot. Items 13 and 14 fall on days 8 and
  // -3, outside the week of the 15th. Local ids are positive, device ids negative, so the two sets
  // can't collide.
  root.calendar()->setLocal({
      item(1, "Standup", 0, 540, 30, "Dev: Site", blue),
      item(2, "Design review", 0, 540, 60, "Research: Alpha", purple),
      item(3, "Send the deck", 1, std::nullopt, 30, "Research: Alpha", purple, false),
      item(4, "Lunch with Sam", 1, 750, 60),
      item(5, "Early flight to Lisbon", 2, 420, 120, std::nullopt, amber),
      item(6, "Review the contract", 2, 780, 90, "Dev: Research: Tools", green, false, CalStatus::doing),
      item(7, "Quarterly planning, with the whole team in the big room", 3, 570, 45, "Dev: Site", blue),
      item(8, "Dinner", 3, 1140, 120),
      item(9, "File the expenses", 4, 600, 30, std::nullopt, std::nullopt, false, CalStatus::done),
      item(10, "Holiday", 4, std::nullopt, 30),
      item(11, "Plan the offsite", 5, std::nullopt, 30, std::nullopt, std::nullopt, false),
      item(12, "Call the bank", 1, 600, 30, std::nullopt, std::nullopt, false),
      item(13, "Renew the domain", 8, std::nullopt, 30, "Dev: Site", blue, false),
      item(14, "Water the plants", -3, std::nullopt, 30, std::nullopt, std::nullopt, false, CalStatus::done),
  });
  // A device event differs from a local item by its `ekID`; this one's id, `ekID` and calendar
  // name reappear in the device-event sheet.
  auto device = item(-1000001, "Dentist", 3, 900, 45);
  device.ekID = "gallery-1";
  device.calendar = "Home";
  device.status = CalStatus::todo;
  auto payday = item(-1000002, "Team offsite", 10, std::nullopt, 30);
  payday.ekID = "gallery-2";
  // The interviews added below take ids -1000010 down to -1000014, clear of the two here, and
  // start hourly from 09:00 to 13:00 on Wednesday the 24th.
  std::vector<app::CalItem> events = {device, payday};
  // A crowded day in the month: two chips and a count of the rest.
  for (int i = 0; i < 5; ++i)
    events.push_back(item(-1000010 - i, "Interview " + std::to_string(i + 1), 9, 540 + 60 * i, 45));
  root.calendar()->setEvents(events);
}

// The view name picks the height, with "board" as the remaining case: "week" is 760 high, or 820
// when compact. `selected` is turned from seconds into the milliseconds QML dates use. Without
// items `state` is an empty function, so nothing is loaded; its type is spelled out to give both
// arms of the conditional a common type.
Scene of(std::string name, QString view, bool compact, platform::Date selected, bool withItems = true) {
  return {.name = std::move(name),
          .source = scene,
          .width = compact ? 390 : 1000,
          .height = view == "week"    ? (compact ? 820 : 760)
                    : view == "month" ? (compact ? 560 : 720)
                                      : (compact ? 1100 : 520),
          .takesState = true,
          .properties = {{"view", view}, {"compact", compact}, {"selectedMs", selected.unixSeconds() * 1000}},
          .calendar = app::CalendarData("Europe/Berlin", [] { return now; }),
          .state = withItems ? filled : std::function<void(app::AppRoot&)>()};
}

// The Calendar route in the window, in `mode`.
Scene page(std::string name, QString mode, bool phone) {
  // The mode reaches the page through `openPage`, not through scene properties as in `of`. The
  // lambda copies `mode` because it runs after this function has returned.
  return {.name = std::move(name),
          .source = rootView,
          .width = phone ? 390 : 1180,
          .height = phone ? 844 : 860,
          .setUp =
              [mode](app::AppModel& model, app::ToastCenter& toasts) {
                namedAda(model, toasts);
                model.openPage("calendar", mode);
              },
          .phone = phone,
          .calendar = app::CalendarData("Europe/Berlin", [] { return now; }),
          .state = filled};
}

QVariantMap sheetItem(std::int64_t id, QString t, bool event, QVariantMap more = {}) {
  // Defaults for every sheet: the date is the fixed `now` and the time is 600, which is 10:00.
  QVariantMap item{{"itemID", QVariant::fromValue<qint64>(id)},
                   {"t", t},
                   {"date", QDateTime::fromMSecsSinceEpoch(qint64(now.unixSeconds() * 1000))},
                   {"time", 600},
                   {"dur", 30},
                   {"status", "todo"},
                   {"event", event}};
  // Inserting replaces a key that is already there, so `more` wins over the defaults: the device
  // event's 900 turns 10:00 into 15:00. The payment passes an empty `QVariant`, which keeps the
  // "time" key but leaves it without a value.
  for (auto it = more.begin(); it != more.end(); ++it) item.insert(it.key(), it.value());
  return item;
}

// The sample items are loaded here too, so the ids 6 and -1000001 in the sheet scenes refer to
// items the calendar holds.
Scene sheet(std::string name, QVariantMap item) {
  return {.name = std::move(name),
          .source = scene,
          .width = 560,
          .height = 720,
          .takesState = true,
          .properties = {{"view", "sheet"}, {"sheetItem", item}},
          .calendar = app::CalendarData("Europe/Berlin", [] { return now; }),
          .state = filled};
}

}  // namespace

std::vector<Scene> calendarScenes() {
  // `june(6)` is Sunday the 21st, the last day of the week that starts on the 15th. The empty week
  // looks at 10 August and loads no items. The two sheets for new items use id 0, which no sample
  // item has.
  return {
      of("calendar-week", "week", false, now),
      of("calendar-week-compact", "week", true, now),
      of("calendar-week-compact-sunday", "week", true, june(6)),
      of("calendar-week-empty", "week", false, june(56), false),
      of("calendar-month", "month", false, now),
      of("calendar-month-compact", "month", true, now),
      of("calendar-board", "board", false, now),
      of("calendar-board-compact", "board", true, now),
      of("calendar-board-empty", "board", false, now, false),
      {.name = "calendar-banners",
       .source = scene,
       .width = 760,
       .height = 460,
       .takesState = true,
       .properties = {{"view", "banner"}},
       .calendar = app::CalendarData("Europe/Berlin", [] { return now; })},
      page("calendar-page-week", "week", false),
      page("calendar-page-month", "month", false),
      page("calendar-page-board", "board", false),
      page("calendar-page-day-compact", "day", true),
      page("calendar-page-month-compact", "month", true),
      sheet("calendar-sheet-new-task", sheetItem(0, "", false)),
      sheet("calendar-sheet-new-event", sheetItem(0, "Dinner with Sam", true)),
      sheet("calendar-sheet-edit", sheetItem(6, "Review the contract", false,
                                             {{"project", "Dev: Research: Tools"},
                                              {"hex", 0x15803Du},
                                              {"status", "doing"},
                                              {"ask", "Summarise the contract"}})),
      sheet("calendar-sheet-device-event", sheetItem(-1000001, "Dentist", true,
                                                     {{"ekID", "gallery-1"},
                                                      {"calendar", "Home"},
                                                      {"location", "12 Harbour Street"},
                                                      {"time", 900}})),
      sheet("calendar-sheet-payment",
            sheetItem(-2, "Pay Landlord $1,200.00", true, {{"to", "payments"}, {"time", QVariant()}})),
  };
}

}  // namespace brisel::gallery
