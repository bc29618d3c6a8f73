#pragma once

#include "app/calendar/CalWeekState.h"
#include "app/kit/RecordListModel.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The blocks of one day column as a list model, worked out in C++ from the week's state whenever
// its items, the day or the column's width change. Rows are matched by item, so a block whose item
// is the same stays the same row, and a changed one announces only the roles that changed (a new
// title does not move or recolour its block): the view keeps its delegates and re-evaluates only
// what differs. Roles: x, y, width, height, showsTime, twoLines, timeText, title, done, itemColor
// (the item's colour as "#rrggbb", or empty). The item's own values are no role: a view asks for
// them (`item`) only when it needs them. Made by the column.
class CalDayBlocks : public RecordListModel, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(brisel::app::CalWeekState* state READ state WRITE setState NOTIFY stateChanged)
  Q_PROPERTY(QDateTime day READ day WRITE setDay NOTIFY dayChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)

 public:
  explicit CalDayBlocks(QObject* parent = nullptr);

  CalWeekState* state() const;
  void setState(CalWeekState* state);
  QDateTime day() const { return day_; }
  void setDay(const QDateTime& day);
  double width() const { return width_; }
  void setWidth(double width);
  // The values of row `row`'s item as it is now (itemValues), or an empty map.
  Q_INVOKABLE QVariantMap item(int row) const;

  void classBegin() override { building_ = true; }
  void componentComplete() override;

 signals:
  void stateChanged();
  void dayChanged();
  void widthChanged();

 private:
  void update();

  QPointer<CalWeekState> state_;
  QMetaObject::Connection revision_;
  QHash<QString, core::CalItem> items_;  // by row key
  QDateTime day_;
  double width_ = 0;
  bool building_ = false;  // while QML sets the properties one by one
};

}  // namespace brisel::app
