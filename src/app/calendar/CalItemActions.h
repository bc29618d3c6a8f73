#pragma once

#ifndef Q_MOC_RUN
#include <cstdint>
#endif

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class CalendarStore;
class ToastCenter;

// What an item's context menu does: mark an own task done or not done, ask the assistant about any
// item in a new chat of its project, and delete an own item, which says "Deleted" only when the
// store held it. Made by the menu's view. Lives on the main thread.
class CalItemActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::CalendarStore* store READ store WRITE setStore NOTIFY partsChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY partsChanged)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY partsChanged)

 public:
  explicit CalItemActions(QObject* parent = nullptr);

  CalendarStore* store() const;
  void setStore(CalendarStore* store);
  AppModel* model() const;
  void setModel(AppModel* model);
  ToastCenter* toasts() const;
  void setToasts(ToastCenter* toasts);

  Q_INVOKABLE void markDone(qint64 id);
  Q_INVOKABLE void markNotDone(qint64 id);
  // A new chat in the item's project (none: outside any), whose first message asks about its title.
  Q_INVOKABLE void ask(const QVariantMap& item);
  // Whether the store held an own item of that id; the success toast only then.
  Q_INVOKABLE bool remove(qint64 id);

 signals:
  void partsChanged();

 private:
  QPointer<CalendarStore> store_;
  QPointer<AppModel> model_;
  QPointer<ToastCenter> toasts_;
};

}  // namespace brisel::app
