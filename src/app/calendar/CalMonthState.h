#pragma once

#include "app/calendar/CalViewState.h"

#include <QVariantList>

namespace brisel::app {

// The month grid's state: the page's cursor and compact flag in; out, worked out on every change,
// the header's seven labels and the 42 cells with their items. Made by the grid's view.
class CalMonthState : public CalViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QDateTime cursor READ cursor WRITE setCursor NOTIFY cursorChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)

 public:
  explicit CalMonthState(QObject* parent = nullptr);

  QDateTime cursor() const { return cursor_; }
  void setCursor(const QDateTime& cursor);
  bool compact() const { return compact_; }
  void setCompact(bool compact);

  // "Mon" to "Sun", or "M" to "S" when compact.
  Q_INVOKABLE QStringList header() const;
  // {day, out, today, number, accessible, shown (the chips' or bars' items: two, or three bars when
  // compact), more (the count of items past the two chips; 0 when compact), count} for the 42 days.
  Q_INVOKABLE QVariantList cells() const;

 signals:
  void cursorChanged();
  void compactChanged();

 private:
  QDateTime cursor_;
  bool compact_ = false;
};

}  // namespace brisel::app
