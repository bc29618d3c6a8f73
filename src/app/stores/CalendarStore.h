#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/CalendarData.h"
#include "platform/AccessPrompt.h"
#include "platform/DeviceCalendar.h"
#include "platform/UserDefaults.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class Toasts;

class LocalJSON;
class PaymentsStore;
class CalItemListModel;

using platform::DeviceCalendar;
using platform::DeviceEvent;

// Everything the calendar shows: the desktop calendar's events of the shown range, the app's own
// items (kept in "calendar.json") and the scheduled payments. The desktop calendar has no permission
// of its own, so the store asks the person first, in the app's own access prompt, and reads it only
// after a yes; the answer is kept in the user defaults. The desktop calendar answers later, on the
// main thread: a read that a newer one has replaced is dropped. Used on the main thread.
class CalendarStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The calendar store is made by the application.")
  Q_PROPERTY(Access access READ access NOTIFY accessChanged)
  // Whether the desktop calendar given to the store has no service behind it (Evolution Data
  // Server isn't installed, or there is no session bus): the views say what is missing.
  Q_PROPERTY(bool serviceMissing READ serviceMissing NOTIFY accessChanged)
  // Every item, as `items()` lists them (a CalItemListModel).
  Q_PROPERTY(QObject* itemList READ itemList CONSTANT)

 public:
  enum class Access { unknown, full, writeOnly, denied };
  Q_ENUM(Access)
  struct Range {
    platform::Date start, end;
    friend bool operator==(const Range&, const Range&) = default;
  };

  static constexpr std::string_view fileName = "calendar.json";
  // The user defaults' key of the person's answer (a Boolean; absent until they answered).
  static constexpr std::string_view accessKey = "brisel.calendar.access";
  // The access question.
  static platform::AccessPrompt::Question question();

  struct Parts {
    LocalJSON& files;
    CalendarData calendar;
    PaymentsStore* payments = nullptr;
    // The desktop calendar; none, or one whose service is not there: access stays unknown.
    std::shared_ptr<DeviceCalendar> device = {};
    // Asks whether the desktop calendar may be read; none: nobody is asked and access stays as stored.
    platform::AccessPrompt* prompt = nullptr;
    // Keeps the answer; none: it is kept for this run only.
    std::shared_ptr<platform::UserDefaults> defaults = {};
    // Where an answer that cannot be kept says so (it then holds for this run); none: only logged.
    Toasts* toasts = nullptr;
  };

  explicit CalendarStore(Parts parts, QObject* parent = nullptr);
  ~CalendarStore() override;

  const std::vector<CalItem>& local() const { return local_; }
  const std::vector<CalItem>& events() const { return events_; }
  Access access() const { return access_; }
  bool serviceMissing() const { return serviceMissing_; }
  // The calendar every date of the store and its views is worked out on.
  const CalendarData& calendarData() const { return cal_; }
  const std::optional<Range>& range() const { return range_; }
  void setLocal(std::vector<CalItem> items);
  void setEvents(std::vector<CalItem> items);

  // Events, then the app's items, then the payment items; unsorted.
  std::vector<CalItem> items() const;
  QObject* itemList() const;
  // Access from the stored answer: unknown without a desktop calendar or an answer, full after a
  // yes, denied after a no. Write-only never occurs here. Also whether the service is missing.
  Q_INVOKABLE void refreshAccess();
  // Asks the person when they have not answered yet (an answer given stands, as the system's would),
  // keeps the answer, then reads access again and reloads the shown range. Nothing without a
  // desktop calendar, or while the question is already on screen.
  Q_INVOKABLE void requestAccess();
  // The access settings, where the system would send the person to change their answer: asks again
  // whatever they answered before, and keeps the new answer.
  Q_INVOKABLE void openAccessSettings();
  void show(platform::Date around);
  // Writes the item into the desktop calendar's default calendar as a new event (all day when it
  // has no time; the item itself is not changed). `done` hears, on the main thread, true once it is
  // written (a new read of the shown range has then begun) and false without access or a default
  // calendar, or when the write failed. The desktop calendar is another process, so the answer
  // comes later rather than as a result.
  void addToCalendar(const CalItem& item, std::function<void(bool)> done = {});
  void save(const CalItem& item);
  // True when the item was there and its removal was written; otherwise nothing changes.
  bool remove(std::int64_t id);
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
  void ask();
  void load(const Range& range);
  void write();
  void refreshItemList();

  LocalJSON& files_;
  CalendarData cal_;
  PaymentsStore* payments_;
  std::shared_ptr<DeviceCalendar> device_;
  platform::AccessPrompt* prompt_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  Toasts* toasts_ = nullptr;
  std::optional<bool> consent_;
  bool asking_ = false;
  std::uint64_t reads_ = 0;  // the newest read of the desktop calendar; older answers are dropped
  std::unique_ptr<CalItemListModel> itemList_;
  std::vector<CalItem> local_;
  std::vector<CalItem> events_;
  Access access_ = Access::unknown;
  bool serviceMissing_ = false;
  std::int64_t nextId_ = 1;
  std::optional<Range> range_;
  bool watching_ = false;
};

}  // namespace brisel::app
