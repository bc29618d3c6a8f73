#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of it
#include "app/appmodel/AppModel.h"
#include "app/automations/AutomationThread.h"
#include "app/kit/RecordListModel.h"

#include <array>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The Automations page's state: a row for each automation (its schedule, its next and last run,
// whether the scheduler runs it now), and the thread of the editor that is open. The thread is
// built afresh for each new value of the app model's open editor and kept while it shows, so a
// reply still pending when it goes reaches the stored thread by name. Lives on the main thread.
class AutomationsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The automations page's state is made by the app root.")
  // Rows keyed by name: name, symbol, scheduled, subtitle, on, toggleTip, nextLine, lastLine, running.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY rowsChanged)
  // The open editor's thread; none while the list shows.
  Q_PROPERTY(brisel::app::AutomationThread* thread READ thread NOTIFY threadChanged)
  // The automation the scheduler runs in the background now; empty for none.
  Q_PROPERTY(QString running READ runningText NOTIFY runningChanged)
  Q_PROPERTY(QStringList starters READ starterTexts CONSTANT)

 public:
  struct Services {
    AppModel& model;
    AutomationThread::After after = {};  // the threads' typing pauses; Qt's timers when empty
  };

  // The sentences offered to start from, in order.
  static constexpr std::array<const char*, 4> starters{
      "Every minute, tell me the BTC price and my wallet total",
      "Every morning at 8, brief me on my portfolio and the market",
      "Every Friday at 5pm, help me review my week", "In 2 minutes, remind me to stretch"};

  explicit AutomationsViewModel(Services services, QObject* parent = nullptr);
  ~AutomationsViewModel() override;

  QObject* rows() const { return rows_; }
  int count() const { return rows_->count(); }
  AutomationThread* thread() const { return thread_; }
  QString runningText() const;
  QStringList starterTexts() const;

  // The scheduler started or ended a background run.
  void refreshRunning();
  // Works the rows out again from the automations and the current time.
  void refreshRows();

  // Opens an editor: a new automation from a sentence (empty: blank), or a saved one by name.
  Q_INVOKABLE void openNew(const QString& text);
  Q_INVOKABLE void openAutomation(const QString& name);
  // The describe field's sentence: a new editor on exactly that text; an empty one does nothing.
  Q_INVOKABLE void describe(const QString& text);
  // Back to the list.
  Q_INVOKABLE void close();

 signals:
  void rowsChanged();
  void threadChanged();
  void runningChanged();

 private:
  void follow();

  AppModel& model_;
  AutomationThread::After after_;
  RecordListModel* rows_;
  QPointer<AutomationThread> thread_;
  std::optional<std::string> running_;
};

}  // namespace brisel::app
