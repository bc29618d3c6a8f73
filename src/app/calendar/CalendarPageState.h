#pragma once

#ifndef Q_MOC_RUN
#include "app/calendar/CalPageLayout.h"

#include <memory>
#include <optional>
#include <string>
#endif

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class CalendarStore;
class CalItemListModel;

// The Calendar page's own state: the mode, the cursor and the direction of the last step, the
// project filter and its chips, the measured width and the compact layout it decides, and what the
// hosted view is handed (the filtered items, the days, the title and the view's identity). Reads
// the calendar store's items and the app model's projects, and asks the store for the range around
// the cursor. Made by the page; lives on the main thread.
class CalendarPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::CalendarStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY widthChanged)
  // "week", "month" or "board".
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
  // [[value, label]] for the segmented control.
  Q_PROPERTY(QVariantList modeOptions READ modeOptions NOTIFY widthChanged)
  Q_PROPERTY(QDateTime cursor READ cursor NOTIFY cursorChanged)
  Q_PROPERTY(int step READ step NOTIFY cursorChanged)
  Q_PROPERTY(QString filter READ filterText NOTIFY filterChanged)
  Q_PROPERTY(bool filtered READ filtered NOTIFY filterChanged)
  // {name, label, on, color} per project that has items; the "All" chip shows with them, and
  // also while a filter is set, so the filter can always be cleared.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
  Q_PROPERTY(bool showChips READ showChips NOTIFY chipsChanged)
  // The hosted view's items: the store's, filtered (a CalItemListModel).
  Q_PROPERTY(QObject* items READ items CONSTANT)
  Q_PROPERTY(QVariantList days READ days NOTIFY cursorChanged)
  Q_PROPERTY(QString title READ title NOTIFY cursorChanged)
  // A new identity replaces the hosted view: "w20260615", "m202606" or "board".
  Q_PROPERTY(QString viewKey READ viewKey NOTIFY cursorChanged)

 public:
  using Mode = CalPageLayout::Mode;

  explicit CalendarPageState(QObject* parent = nullptr);
  ~CalendarPageState() override;

  CalendarStore* store() const;
  void setStore(CalendarStore* store);
  AppModel* model() const;
  void setModel(AppModel* model);
  double width() const { return width_; }
  void setWidth(double width);
  bool compact() const { return CalPageLayout::compact(width_); }
  QString mode() const;
  void setMode(const QString& mode);
  Mode modeValue() const { return mode_; }
  QVariantList modeOptions() const;
  QDateTime cursor() const;
  platform::Date cursorDate() const { return cursor_; }
  int step() const { return step_; }
  QString filterText() const { return filter_ ? QString::fromStdString(*filter_) : QString(); }
  bool filtered() const { return filter_.has_value(); }
  QVariantList chips() const;
  bool showChips() const;
  QObject* items() const;
  const std::vector<core::CalItem>& shownItems() const;
  QVariantList days() const;
  QString title() const;
  QString viewKey() const;

  // On screen: reads access, loads the range around the cursor and takes the app model's request
  // word (a mode's name or "day"), which it clears whatever it said.
  Q_INVOKABLE void appear();
  // `day` with an ICU pattern on the page's calendar.
  Q_INVOKABLE QString format(const QDateTime& day, const QString& pattern = QStringLiteral("MMM d")) const;
  Q_INVOKABLE void next() { move(1); }
  Q_INVOKABLE void previous() { move(-1); }
  Q_INVOKABLE void today();
  // The week's pick of a day, and the month's (which shows that day's week).
  Q_INVOKABLE void pick(const QDateTime& day);
  Q_INVOKABLE void pickMonthDay(const QDateTime& day);
  // "All" (an empty name) clears the filter; a project's chip sets it, or clears it when on.
  Q_INVOKABLE void chip(const QString& name);
  // The item "New" opens, as item values.
  Q_INVOKABLE QVariantMap newItem() const;

  void move(int delta);

 signals:
  void storeChanged();
  void modelChanged();
  void widthChanged();
  void modeChanged();
  void cursorChanged();
  void filterChanged();
  void chipsChanged();

 private:
  const CalendarData& calendar() const;
  void setCursor(platform::Date cursor, std::optional<int> step);
  void refresh();

  QPointer<CalendarStore> store_;
  QPointer<AppModel> model_;
  std::vector<QMetaObject::Connection> watches_;  // the store's item list
  QMetaObject::Connection modelWatch_;            // the model's projects
  std::unique_ptr<CalItemListModel> items_;
  mutable std::optional<CalendarData> fallback_;
  double width_ = 1000;
  Mode mode_ = Mode::week;
  platform::Date cursor_;
  bool cursorSet_ = false;
  int step_ = 1;
  std::optional<std::string> filter_;
  std::vector<core::Project> chipProjects_;
  bool appeared_ = false;
};

}  // namespace brisel::app
