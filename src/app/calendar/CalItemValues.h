#pragma once

// The calendar views' values for QML: an item as a map of its fields and of what the views derive
// from it, dates both ways, and the item list a view is handed, watched for changes.

#ifndef Q_MOC_RUN
#include "core/calendar/CalItem.h"
#include "platform/Date.h"

#include <functional>
#include <vector>
#endif

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace brisel::app {

class CalItemListModel;

QDateTime toQDateTime(platform::Date date);
platform::Date fromQDateTime(const QDateTime& date);

// itemID, t, date, time, dur, project, status, event, to, ask, hex, ekID, calendar, location (absent
// optional fields undefined), color ("#rrggbb", empty for the theme's text colour), done, kind
// ("ownTask", "ownEvent", "deviceEvent", "payment"), the menu's markDone, markNotDone and remove,
// projectLabel and dateText ("MMM d") for the board.
QVariantMap itemValues(const core::CalItem& item, const std::string& dateText = {});
// The item's colour as in its values: "#rrggbb", or empty for the theme's text colour.
QString colorText(const core::CalItem& item);
// The item those values describe (the fields of the item; what is derived is ignored).
core::CalItem itemFromValues(const QVariantMap& values);

// The item list a view shows (a CalItemListModel), read when asked and watched: `changed` runs on
// every change of its rows and when another list is set.
class CalItemSource {
 public:
  explicit CalItemSource(std::function<void()> changed) : changed_(std::move(changed)) {}
  ~CalItemSource();
  CalItemSource(const CalItemSource&) = delete;
  CalItemSource& operator=(const CalItemSource&) = delete;

  QObject* list() const;
  // Whether `list` differs from the one held; the list must be a CalItemListModel or null.
  bool set(QObject* list);
  const std::vector<core::CalItem>& items() const;

 private:
  void disconnect();

  std::function<void()> changed_;
  QPointer<CalItemListModel> list_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace brisel::app
