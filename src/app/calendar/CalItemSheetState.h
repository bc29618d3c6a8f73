#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/CalendarData.h"
#include "core/calendar/CalItem.h"

#include <functional>
#endif

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class CalendarStore;
class ToastCenter;

// The calendar item sheet's state: the working copy of one item that every field edits, the face it
// shows (details for desktop events and payments, the editor for the app's own items), its option
// lists, notes and buttons, and what saving, deleting, asking and opening do. The store sees the
// copy only on save. Every action ends in `closed`. Made by the sheet; lives on the main thread.
class CalItemSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::CalendarStore* store READ store WRITE setStore NOTIFY partsChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY partsChanged)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY partsChanged)
  // The item to show, as item values; sets the working copy.
  Q_PROPERTY(QVariantMap item WRITE setItem READ itemValues NOTIFY changed)
  Q_PROPERTY(bool details READ details NOTIFY changed)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(bool isPayment READ isPayment NOTIFY changed)
  Q_PROPERTY(QString t READ t WRITE setT NOTIFY changed)
  Q_PROPERTY(bool event READ event WRITE setEvent NOTIFY changed)
  Q_PROPERTY(int time READ time WRITE setTime NOTIFY changed)
  Q_PROPERTY(int dur READ dur WRITE setDur NOTIFY changed)
  Q_PROPERTY(QString project READ project WRITE setProject NOTIFY changed)
  Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
  Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY changed)
  Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
  Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool kindLocked READ kindLocked NOTIFY changed)
  Q_PROPERTY(bool toDevice READ toDevice NOTIFY changed)
  // The new event's note; "" otherwise.
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QVariantList detailLines READ detailLines NOTIFY changed)
  Q_PROPERTY(QString detailNote READ detailNote NOTIFY changed)
  Q_PROPERTY(bool hasProject READ hasProject NOTIFY changed)
  Q_PROPERTY(bool hasOpen READ hasOpen NOTIFY changed)
  Q_PROPERTY(QString color READ color NOTIFY changed)
  Q_PROPERTY(QVariantList timeOptions READ timeOptions CONSTANT)
  Q_PROPERTY(QVariantList lengthOptions READ lengthOptions CONSTANT)
  Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY partsChanged)
  Q_PROPERTY(QVariantList kindOptions READ kindOptions CONSTANT)
  Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)

 public:
  explicit CalItemSheetState(QObject* parent = nullptr);
  ~CalItemSheetState() override;

  CalendarStore* store() const;
  void setStore(CalendarStore* store);
  AppModel* model() const;
  void setModel(AppModel* model);
  ToastCenter* toasts() const;
  void setToasts(ToastCenter* toasts);

  const core::CalItem& working() const { return f_; }
  void setWorking(core::CalItem item);
  void setItem(const QVariantMap& values);
  QVariantMap itemValues() const;

  bool details() const;
  bool isNew() const { return f_.id == 0; }
  bool isPayment() const;
  QString t() const { return QString::fromStdString(f_.t); }
  void setT(const QString& t);
  bool event() const { return f_.event; }
  void setEvent(bool event);
  int time() const { return f_.time.value_or(-1); }
  void setTime(int time);
  int dur() const { return f_.dur; }
  void setDur(int dur);
  QString project() const { return f_.project ? QString::fromStdString(*f_.project) : QString(); }
  void setProject(const QString& project);
  QString status() const;
  void setStatus(const QString& status);
  QDateTime date() const;
  void setDate(const QDateTime& date);
  QString dateText() const;
  QString placeholder() const {
    return isNew() ? QStringLiteral("New task or event") : QStringLiteral("Title");
  }
  QString saveTitle() const { return isNew() ? QStringLiteral("Add") : QStringLiteral("Save"); }
  bool canSave() const;
  bool kindLocked() const { return !isNew() && f_.event; }
  bool toDevice() const;
  QString note() const;
  QVariantList detailLines() const;
  QString detailNote() const;
  bool hasProject() const { return f_.project.has_value(); }
  bool hasOpen() const { return f_.to.has_value() || f_.ask.has_value(); }
  QString color() const;
  static QVariantList timeOptions();
  static QVariantList lengthOptions();
  QVariantList projectOptions() const;
  static QVariantList kindOptions();
  static QVariantList statusOptions();

  // Each closes the sheet (`closed`), save() only when the title isn't blank.
  Q_INVOKABLE bool save();
  Q_INVOKABLE void remove();
  Q_INVOKABLE void ask();
  Q_INVOKABLE void open();
  Q_INVOKABLE void openProject();
  Q_INVOKABLE void openPayments();

 signals:
  void partsChanged();
  void changed();
  void closed();

 private:
  const CalendarData& calendar() const;
  void edit(const std::function<void(core::CalItem&)>& change);

  QPointer<CalendarStore> store_;
  QPointer<AppModel> model_;
  QPointer<ToastCenter> toasts_;
  QMetaObject::Connection accessWatch_;
  core::CalItem f_;
};

}  // namespace brisel::app
