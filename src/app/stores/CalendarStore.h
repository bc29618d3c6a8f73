#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/CalendarData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class LocalJSON;
class PaymentsStore;

// An event of the desktop calendar as the calendar store reads it.
struct DeviceEvent {
  std::optional<platform::Date> start;
  std::optional<platform::Date> end;
  bool allDay = false;
  std::string title;
  std::string id;
  std::optional<std::string> calendar;  // the calendar's title
  std::optional<std::uint32_t> color;   // the calendar's colour, 0xRRGGBB
  std::optional<std::string> location;
};

// The desktop calendar. Reads are synchronous from the store's side; an implementation that reads
// elsewhere posts its change notices to the main thread.
class DeviceCalendar {
 public:
  virtual ~DeviceCalendar() = default;
  // The events of every enabled calendar that overlap [from, to).
  virtual std::vector<DeviceEvent> events(platform::Date from, platform::Date to) = 0;
  // A new event in the default calendar; false when it could not be written.
  virtual bool add(const std::string& title, platform::Date start, platform::Date end, bool allDay) = 0;
  // `changed` runs on the main thread after the calendar changed.
  virtual void watch(std::function<void()> changed) = 0;
};

// Everything the calendar shows: the desktop calendar's events of the shown range, the app's own
// items (kept in "calendar.json") and the scheduled payments. The desktop calendar is read only
// after the user said yes in the app's own consent prompt. Used on the main thread.
class CalendarStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The calendar store is made by the application.")

 public:
  enum class Access { unknown, full, writeOnly, denied };
  struct Range {
    platform::Date start, end;
    friend bool operator==(const Range&, const Range&) = default;
  };

  static constexpr std::string_view fileName = "calendar.json";

  struct Parts {
    LocalJSON& files;
    CalendarData calendar;
    PaymentsStore* payments = nullptr;
    std::shared_ptr<DeviceCalendar> device = {};  // none: access stays unknown
    // Asks the user whether the app may read their desktop calendar; true for yes.
    std::function<bool()> askConsent = {};
    // The stored answer, and where a new answer is stored.
    std::optional<bool> consent = {};
    std::function<void(bool)> storeConsent = {};
  };

  explicit CalendarStore(Parts parts, QObject* parent = nullptr);

  const std::vector<CalItem>& local() const { return local_; }
  const std::vector<CalItem>& events() const { return events_; }
  Access access() const { return access_; }
  const std::optional<Range>& range() const { return range_; }
  void setLocal(std::vector<CalItem> items);
  void setEvents(std::vector<CalItem> items);

  // Events, then the app's items, then the payment items; unsorted.
  std::vector<CalItem> items() const;
  void refreshAccess();
  // Asks the consent prompt (again), stores the answer and reloads the shown range.
  void requestAccess();
  void show(platform::Date around);
  bool addToCalendar(const CalItem& item);
  void save(const CalItem& item);
  void remove(std::int64_t id);
  void setStatus(std::int64_t id, CalStatus status);

  // The range show(around:) wants for the month holding `date`: from its first day minus 7 days to
  // the next month's first day plus 7 days.
  Range wantedRange(platform::Date date) const;
  // The items of `events` within `range`: one per event and day.
  static std::vector<CalItem> split(const std::vector<DeviceEvent>& events, const Range& range,
                                    const CalendarData& cal);

 signals:
  void localChanged();
  void eventsChanged();
  void accessChanged();

 private:
  void load(const Range& range);
  void write();

  LocalJSON& files_;
  CalendarData cal_;
  PaymentsStore* payments_;
  std::shared_ptr<DeviceCalendar> device_;
  std::function<bool()> askConsent_;
  std::optional<bool> consent_;
  std::function<void(bool)> storeConsent_;
  std::vector<CalItem> local_;
  std::vector<CalItem> events_;
  Access access_ = Access::unknown;
  std::int64_t nextId_ = 1;
  std::optional<Range> range_;
  bool watching_ = false;
};

}  // namespace brisel::app
