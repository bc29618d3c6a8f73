#pragma once

#include "app/calendar/CalViewState.h"

#ifndef Q_MOC_RUN
#include "app/calendar/CalWeekLayout.h"

#include <vector>
#endif

#include <QVariantList>
#include <QVariantMap>

namespace brisel::app {

// The week timeline's state: the columns' days and the page's selected day in; out, worked out on
// every change, the compact strip's seven days, the header's cells, each day's all-day items and the
// blocks of its timed items with their frames. Made by the timeline's view.
class CalWeekState : public CalViewState {
  Q_OBJECT
  QML_ELEMENT
  // The columns' days, left to right (QDateTime values).
  Q_PROPERTY(QVariantList days READ days WRITE setDays NOTIFY daysChanged)
  Q_PROPERTY(QDateTime selected READ selected WRITE setSelected NOTIFY selectedChanged)

 public:
  explicit CalWeekState(QObject* parent = nullptr);

  QVariantList days() const { return days_; }
  void setDays(const QVariantList& days);
  QDateTime selected() const { return selected_; }
  void setSelected(const QDateTime& day);

  // {date, letter ("M"), number, selected, today, dot} for the Monday to Sunday around `selected`.
  Q_INVOKABLE QVariantList strip() const;
  // {date, weekday ("Mon"), number, today, accessible ("Tuesday, March 3")} per day.
  Q_INVOKABLE QVariantList header() const;
  // The day's items without a time, in the given order, as item values.
  Q_INVOKABLE QVariantList allDay(const QDateTime& day) const;
  // The day's timed items as blocks in a column `width` wide, in the lanes' order: {item, x, y,
  // width, height, natural, showsTime, twoLines, timeText}.
  Q_INVOKABLE QVariantList blocks(const QDateTime& day, double width) const;
  // The day's timed items in their lanes, in the lanes' order.
  std::vector<CalWeekLayout::Placed> placed(const QDateTime& day) const;
  // A block's values but its item: {x, y, width, height, natural, showsTime, twoLines, timeText}.
  static QVariantMap frameValues(const CalWeekLayout::Placed& placed, double width);
  // Whether any item falls on `day`.
  Q_INVOKABLE bool dot(const QDateTime& day) const;
  // The new to-do an hour row opens, as item values.
  Q_INVOKABLE QVariantMap slotItem(const QDateTime& day, int hour) const;

 signals:
  void daysChanged();
  void selectedChanged();

 private:
  QVariantList days_;
  QDateTime selected_;
};

}  // namespace brisel::app
