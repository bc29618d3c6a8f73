#include "app/stores/CalendarStore.h"

#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brisel::app {

using platform::Date;

CalendarStore::CalendarStore(Parts parts, QObject* parent)
    : QObject(parent),
      files_(parts.files),
      cal_(std::move(parts.calendar)),
      payments_(parts.payments),
      device_(std::move(parts.device)),
      askConsent_(std::move(parts.askConsent)),
      consent_(parts.consent),
      storeConsent_(std::move(parts.storeConsent)) {
  if (auto saved = files_.load<std::vector<CalItem>>(fileName)) local_ = std::move(*saved);
  for (const auto& item : local_) nextId_ = std::max(nextId_, item.id + 1);
  refreshAccess();
}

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

void CalendarStore::refreshAccess() {
  Access next = Access::unknown;
  if (device_ && consent_) next = *consent_ ? Access::full : Access::denied;
  if (next == access_) return;
  access_ = next;
  emit accessChanged();
}

void CalendarStore::requestAccess() {
  if (!device_ || !askConsent_) return;
  const bool yes = askConsent_();
  consent_ = yes;
  if (storeConsent_) storeConsent_(yes);
  refreshAccess();
  if (range_) load(*range_);
}

CalendarStore::Range CalendarStore::wantedRange(Date date) const {
  const auto first = cal_.addingDays(cal_.startOfDay(date), 1 - std::stoi(cal_.format(date, "d")));
  const auto monthStart = first.value_or(cal_.startOfDay(date));
  const auto nextMonth = cal_.addingMonths(monthStart, 1).value_or(monthStart.adding(31 * 86400.0));
  return {cal_.addingDays(monthStart, -7).value_or(monthStart.adding(-7 * 86400.0)),
          cal_.addingDays(nextMonth, 7).value_or(nextMonth.adding(7 * 86400.0))};
}

void CalendarStore::show(Date around) {
  const auto wanted = wantedRange(around);
  if (range_ && range_->start <= wanted.start && wanted.start <= range_->end && range_->start <= wanted.end &&
      wanted.end <= range_->end)
    return;
  load(wanted);
}

void CalendarStore::load(const Range& range) {
  range_ = range;
  if (!device_ || access_ != Access::full) {
    setEvents({});
    return;
  }
  if (!watching_) {
    watching_ = true;
    device_->watch([self = QPointer<CalendarStore>(this)] {
      if (self && self->range_) self->load(*self->range_);
    });
  }
  setEvents(split(device_->events(range.start, range.end), range, cal_));
}

std::vector<CalItem> CalendarStore::split(const std::vector<DeviceEvent>& events, const Range& range,
                                          const CalendarData& cal) {
  std::vector<CalItem> out;
  const Date rangeStartDay = cal.startOfDay(range.start);
  std::int64_t id = -1000000;
  for (const auto& ev : events) {
    const Date s = ev.start.value_or(range.start);
    const Date e = ev.end.value_or(s);
    const Date end = std::max(s, e);
    const Date firstDay = cal.startOfDay(s);
    const Date lastDay = std::max(firstDay, cal.startOfDay(end.adding(-1)));
    const auto parts = cal.format(s, "H:m");
    const auto colon = parts.find(':');
    const int startMin = std::stoi(parts.substr(0, colon)) * 60 + std::stoi(parts.substr(colon + 1));
    const int durMin = static_cast<int>(std::floor(end.secondsSince(s) / 60));
    std::optional<Date> day = std::max(rangeStartDay, firstDay);
    for (int guard = 0; day && *day <= lastDay && *day < range.end && guard < 10000; ++guard) {
      CalItem item;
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
      day = cal.addingDays(*day, 1);
    }
  }
  return out;
}

bool CalendarStore::addToCalendar(const CalItem& item) {
  if (!device_ || (access_ != Access::full && access_ != Access::writeOnly)) return false;
  const bool allDay = !item.time;
  const Date start = allDay ? item.date : item.date.adding(*item.time * 60.0);
  const Date end = allDay ? item.date : start.adding(item.dur * 60.0);
  if (!device_->add(item.t, start, end, allDay)) return false;
  if (range_) load(*range_);
  return true;
}

void CalendarStore::write() { files_.save(local_, fileName); }

void CalendarStore::save(const CalItem& item) {
  if (item.id == 0) {
    auto added = item;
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

void CalendarStore::remove(std::int64_t id) {
  if (std::erase_if(local_, [&](const auto& i) { return i.id == id; }) > 0) emit localChanged();
  write();
}

void CalendarStore::setStatus(std::int64_t id, CalStatus status) {
  auto it = std::find_if(local_.begin(), local_.end(), [&](const auto& i) { return i.id == id; });
  if (it != local_.end() && it->status != status) {
    it->status = status;
    emit localChanged();
  }
  write();
}

}  // namespace brisel::app
