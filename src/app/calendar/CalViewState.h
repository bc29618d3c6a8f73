#pragma once

#ifndef Q_MOC_RUN
#include "app/calendar/CalItemValues.h"
#include "app/stores/CalendarData.h"

#include <optional>
#endif

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class CalendarStore;

// What the calendar's views share: the store whose calendar every date is worked out on, the
// items the view is handed (already filtered by the page) and a revision that counts every change
// of either, which the views' bindings read so that they are worked out again. Lives on the main
// thread.
class CalViewState : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(brisel::app::CalendarStore* store READ store WRITE setStore NOTIFY storeChanged)
  // A CalItemListModel.
  Q_PROPERTY(QObject* items READ items WRITE setItems NOTIFY itemsChanged)
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

 public:
  explicit CalViewState(QObject* parent = nullptr);
  ~CalViewState() override;

  CalendarStore* store() const;
  void setStore(CalendarStore* store);
  QObject* items() const { return source_.list(); }
  void setItems(QObject* items);
  int revision() const { return revision_; }

  // Whether `day` is today, on the calendar's clock.
  Q_INVOKABLE bool isToday(const QDateTime& day) const;
  Q_INVOKABLE QString format(const QDateTime& day, const QString& pattern) const;

  const CalendarData& calendar() const;
  const std::vector<core::CalItem>& itemList() const { return source_.items(); }

 signals:
  void storeChanged();
  void itemsChanged();
  void revisionChanged();

 protected:
  void bump();

 private:
  QPointer<CalendarStore> store_;
  CalItemSource source_;
  mutable std::optional<CalendarData> fallback_;  // the device's, without a store
  int revision_ = 0;
};

}  // namespace brisel::app
