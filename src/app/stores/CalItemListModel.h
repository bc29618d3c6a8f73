#pragma once

#ifndef Q_MOC_RUN
#include "core/calendar/CalItem.h"

#include <vector>
#endif

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The calendar's items as a list for the views: one row per item, its fields by name (absent
// optional fields are undefined, `date` the item's day as a date, `status` its name) and `color`,
// the colour the item is drawn in as "#rrggbb", empty for the theme's text colour. The values are
// read from the items when asked, not copied into rows, since the list runs to tens of thousands
// of items (a year of weekly payments beside a month of desktop events). A new list is reported as
// the one stretch that differs from the old between their common start and end, which is how the
// calendar's lists change (the events in front, the payments behind). Lives on the main thread.
class CalItemListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The calendar's item list is made by the calendar store.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    ItemIDRole = Qt::UserRole + 1,
    TitleRole,
    DateRole,
    TimeRole,
    DurRole,
    ProjectRole,
    StatusRole,
    EventRole,
    ToRole,
    AskRole,
    HexRole,
    EkIDRole,
    CalendarRole,
    LocationRole,
    ColorRole,
  };

  explicit CalItemListModel(QObject* parent = nullptr);

  int count() const { return static_cast<int>(items_.size()); }
  const std::vector<core::CalItem>& items() const { return items_; }
  void setItems(std::vector<core::CalItem> items);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The values of row `row` by role name, or an empty map.
  Q_INVOKABLE QVariantMap get(int row) const;

 signals:
  void countChanged();

 private:
  std::vector<core::CalItem> items_;
};

}  // namespace brisel::app
