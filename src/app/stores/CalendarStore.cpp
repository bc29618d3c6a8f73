/*
 * Joins desktop events, the app's own items and payments into one list, and reads the desktop
 * calendar only after the person's yes. A change in one of the three sources emits a signal that
 * rebuilds the list model. show() turns a date into a range, load() starts a numbered read of it,
 * and split() cuts the answer into items by day. Answers from the desktop calendar and the prompt
 * come later, so their callbacks hold a QPointer and test it before they touch the store.
 */
#include "app/stores/CalendarStore.h"

#include "app/stores/CalItemListModel.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "app/shell/SaveToast.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brisel::app {

using platform::Date;

platform::AccessPrompt::Question CalendarStore::question() {
  return {"Let Brisel read your calendar?",
          "Brisel shows the events of your calendar on this computer beside your own items and "
          "payments, and can add your items to it. Nothing leaves this computer.",
          "Allow", "Don’t Allow"};
}

// consent_ reads the member defaults_, because parts.defaults has been moved from by then, so
// defaults_ must stay declared before consent_.
CalendarStore::CalendarStore(Parts parts, QObject* parent)
    : QObject(parent),
      files_(parts.files),
      cal_(std::move(parts.calendar)),
      payments_(parts.payments),
      device_(std::move(parts.device)),
      prompt_(parts.prompt),
      defaults_(std::move(parts.defaults)),
      toasts_(parts.toasts),
      consent_(defaults_ ? defaults_->boolean(accessKey) : std::nullopt),
      itemList_(std::make_unique<CalItemListModel>()) {
  if (auto saved = files_.load<std::vector<CalItem>>(fileName)) local_ = std::move(*saved);
  // New ids start one past the highest saved: with 3 and 7 on file the next is 8. Counting from 1
  // keeps 0 free, which save() takes as the mark of a new item.
  for (const auto& item : local_) nextId_ = std::max(nextId_, item.id + 1);
  // The desktop calendar may be found after the start, and its notices reload the shown range.
  if (device_) {
    device_->watch([self = QPointer<CalendarStore>(this)] {
      if (!self) return;
      self->refreshAccess();
      if (self->range_ && self->access_ == Access::full) self->load(*self->range_);
    });
  }
  connect(this, &CalendarStore::localChanged, this, &CalendarStore::refreshItemList);
  connect(this, &CalendarStore::eventsChanged, this, &CalendarStore::refreshItemList);
  if (payments_) connect(payments_, &PaymentsStore::scheduleChanged, this, &CalendarStore::refreshItemList);
  // Filling local_ above emitted no signal, so the list has to be filled once by hand.
  refreshItemList();
  refreshAccess();
}

// Defined here because the header only declares CalItemListModel, and deleting it needs the full
// type.
CalendarStore::~CalendarStore() = default;

QObject* CalendarStore::itemList() const { return itemList_.get(); }

// Changes the list in memory only; the file is not written here.
void CalendarStore::setLocal(std::vector<CalItem> items) {
  if (items == local_) return;
  local_ = std::move(items);
  emit localChanged();
}

void CalendarStore::setEvents(std::vector<CalItem> items) {
  if (items == events_) return;
  events_ = std::move(items);
  emit eventsChanged();
}

std::vector<CalItem> CalendarStore::items() const {
  std::vector<CalItem> out = events_;
  out.insert(out.end(), local_.begin(), local_.end());
  if (payments_) {
    auto paid = payments_->calendarItems();
    out.insert(out.end(), std::make_move_iterator(paid.begin()), std::make_move_iterator(paid.end()));
  }
  return out;
}

void CalendarStore::refreshItemList() { itemList_->setItems(items()); }

void CalendarStore::refreshAccess() {
  Access next = Access::unknown;
  if (device_ && device_->available() && consent_) next = *consent_ ? Access::full : Access::denied;
  // Having no desktop calendar at all does not count as a missing service.
  const bool missing = device_ && !device_->available();
  // Both values share one signal, so a change in either must pass this test.
  if (next == access_ && missing == serviceMissing_) return;
  access_ = next;
  serviceMissing_ = missing;
  emit accessChanged();
}

void CalendarStore::requestAccess() {
  if (!device_ || !device_->available()) return;
  if (!consent_) return ask();
  refreshAccess();
  // Without full access load() empties the events instead of reading them.
  if (range_) load(*range_);
}

void CalendarStore::openAccessSettings() {
  if (!device_ || !device_->available()) return;
  ask();
}

void CalendarStore::ask() {
  if (!prompt_ || asking_) return;
  // Cleared in the answer's callback, so a second call cannot put up another question meanwhile.
  asking_ = true;
  prompt_->ask(question(), [self = QPointer<CalendarStore>(this)](bool yes) {
    if (!self) return;
    self->asking_ = false;
    self->consent_ = yes;
    // An answer that cannot be kept holds for this run.
    if (self->defaults_)
      SaveToast::attempt(self->toasts_, "the calendar answer", [&] { self->defaults_->set(accessKey, yes); });
    // load() tests access_, so the new answer must reach it first.
    self->refreshAccess();
    if (self->range_) self->load(*self->range_);
  });
}

CalendarStore::Range CalendarStore::wantedRange(Date date) const {
  // For Mar 15 the day reads "15", so 1 - 15 = -14 days lead to Mar 1. The range then runs from
  // Feb 22 to Apr 8.
  const auto first = cal_.addingDays(cal_.startOfDay(date), 1 - std::stoi(cal_.format(date, "d")));
  const auto monthStart = first.value_or(cal_.startOfDay(date));
  const auto nextMonth = cal_.addingMonths(monthStart, 1).value_or(monthStart.adding(31 * 86400.0));
  return {cal_.addingDays(monthStart, -7).value_or(monthStart.adding(-7 * 86400.0)),
          cal_.addingDays(nextMonth, 7).value_or(nextMonth.adding(7 * 86400.0))};
}

void CalendarStore::show(Date around) {
  const auto wanted = wantedRange(around);
  // A wanted range that lies wholly inside the loaded one needs no new read. After March (Feb 22
  // to Apr 8), April wants Mar 25 to May 8 and is read.
  if (range_ && range_->start <= wanted.start && wanted.start <= range_->end && range_->start <= wanted.end &&
      wanted.end <= range_->end)
    return;
  load(wanted);
}

void CalendarStore::load(const Range& range) {
  // Kept even without access, so that a later yes knows what to read.
  range_ = range;
  // Raised before the access test, so a read still under way is dropped even when no new one
  // starts.
  const auto read = ++reads_;
  if (!device_ || access_ != Access::full) {
    setEvents({});
    return;
  }
  // The desktop calendar's notices are heard from the start (they also tell whether it is there).
  watching_ = true;
  device_->events(
      range.start, range.end,
      [self = QPointer<CalendarStore>(this), read, range](std::optional<std::vector<DeviceEvent>> events) {
        // A newer read, or access taken back since: this answer is not wanted.
        if (!self || read != self->reads_ || self->access_ != Access::full) return;
        // An unreadable calendar keeps what it showed.
        if (events) self->setEvents(split(*events, range, self->cal_));
      });
}

std::vector<CalItem> CalendarStore::split(const std::vector<DeviceEvent>& events, const Range& range,
                                          const CalendarData& cal) {
  std::vector<CalItem> out;
  const Date rangeStartDay = cal.startOfDay(range.start);
  // Ids count down from here, apart from the app's own, which are given out from 1 up. They start
  // again with each call, so an event is known by its ekID and not by this id.
  std::int64_t id = -1000000;
  for (const auto& ev : events) {
    // A missing start becomes the range's start, a missing end the start, and an end before the
    // start is raised to it.
    const Date s = ev.start.value_or(range.start);
    const Date e = ev.end.value_or(s);
    const Date end = std::max(s, e);
    const Date firstDay = cal.startOfDay(s);
    // One second is taken off so that an event ending at midnight stays out of the next day. An
    // empty event at midnight would then end the day before it starts, which the max prevents.
    const Date lastDay = std::max(firstDay, cal.startOfDay(end.adding(-1)));
    const auto parts = cal.format(s, "H:m");
    const auto colon = parts.find(':');
    // The pattern has no leading zeros: 09:05 reads "9:5" and gives 9 * 60 + 5 = 545.
    const int startMin = std::stoi(parts.substr(0, colon)) * 60 + std::stoi(parts.substr(colon + 1));
    const int durMin = static_cast<int>(std::floor(end.secondsSince(s) / 60));
    // An event that began before the range gets items only from the range's first day on.
    std::optional<Date> day = std::max(rangeStartDay, firstDay);
    for (int guard = 0; day && *day <= lastDay && *day < range.end && guard < 10000; ++guard) {
      CalItem item;
      // A timed event is cut at midnight. Monday 22:00 to Wednesday 01:30 gives Monday time 1320
      // with 120 minutes, Tuesday no time with 1440, and Wednesday time 0 with 90.
      if (ev.allDay) {
        item.dur = durMin;
      } else if (firstDay == lastDay) {
        item.time = startMin;
        item.dur = durMin;
      } else if (*day == firstDay) {
        item.time = startMin;
        item.dur = 1440 - startMin;
      } else if (*day == lastDay) {
        item.time = 0;
        item.dur = static_cast<int>(std::floor(end.secondsSince(*day) / 60));
      } else {
        item.dur = 1440;
      }
      // An event of 5 minutes, or of none, is listed with 15.
      item.dur = std::max(item.dur, 15);
      item.id = --id;
      item.t = ev.title.empty() ? "Event" : ev.title;
      item.date = *day;
      item.status = CalStatus::todo;
      item.event = true;
      item.hex = ev.color;
      item.ekID = ev.id;
      item.calendar = ev.calendar;
      item.location = ev.location;
      out.push_back(std::move(item));
      // A calendar day rather than 24 hours, so a clock change at 02:00 does not shift the days
      // after it.
      day = cal.addingDays(*day, 1);
    }
  }
  return out;
}

void CalendarStore::addToCalendar(const CalItem& item, std::function<void(bool)> done) {
  if (!device_ || (access_ != Access::full && access_ != Access::writeOnly)) {
    if (done) done(false);
    return;
  }
  platform::NewDeviceEvent event;
  event.title = item.t;
  event.allDay = !item.time;
  if (event.allDay) {
    // The desktop calendar ends a day's event at the next midnight.
    event.start = cal_.startOfDay(item.date);
    event.end = cal_.addingDays(event.start, 1).value_or(event.start.adding(86400));
  } else {
    // The time counts minutes from item.date: 570 starts nine and a half hours after it, and a dur
    // of 45 ends the event 45 minutes later.
    event.start = item.date.adding(*item.time * 60.0);
    event.end = event.start.adding(item.dur * 60.0);
  }
  // done is called even when the store is gone by then, so it must not count on the store.
  device_->add(std::move(event), [self = QPointer<CalendarStore>(this), done = std::move(done)](bool ok) {
    if (ok && self && self->range_) self->load(*self->range_);
    if (done) done(ok);
  });
}

void CalendarStore::write() { files_.save(local_, fileName); }

void CalendarStore::save(const CalItem& item) {
  if (item.id == 0) {
    auto added = item;
    // The id goes to the stored copy; the caller's item keeps 0.
    added.id = nextId_++;
    local_.push_back(std::move(added));
    emit localChanged();
  } else if (auto it =
                 std::find_if(local_.begin(), local_.end(), [&](const auto& i) { return i.id == item.id; });
             it != local_.end()) {
    *it = item;
    emit localChanged();
  }
  write();
}

bool CalendarStore::remove(std::int64_t id) {
  // Works on a copy, so a failed write leaves the shown items as they were.
  auto next = local_;
  if (std::erase_if(next, [&](const auto& i) { return i.id == id; }) == 0) return false;
  // The item goes only once it is gone from the file too; a failed write has shown its toast.
  // (A root without a data folder keeps its items in memory only.)
  if (!files_.save(next, fileName) && files_.dir()) return false;
  local_ = std::move(next);
  emit localChanged();
  return true;
}

void CalendarStore::setStatus(std::int64_t id, CalStatus status) {
  auto it = std::find_if(local_.begin(), local_.end(), [&](const auto& i) { return i.id == id; });
  // An unknown id or an unchanged status emits no signal, though the file is still written below.
  if (it != local_.end() && it->status != status) {
    it->status = status;
    emit localChanged();
  }
  write();
}

}  // namespace brisel::app
