#pragma once

#include "core/agent/Agent.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class QQuickWindow;

namespace brisel::app {
class AppModel;
}

// What the live-window tests and the idle benchmark read from a running brisel: with
// BRISEL_TEST_HOOK set to a file, the window's state (the focused item, the route, the user, the
// messages, whether a reply runs, the frames drawn, the places of the items a test clicks and the
// texts on screen) is written
// there, one "key=value" a line, whenever it changes and at most ten times a second; and
// BRISEL_TEST_ASSISTANT=scripted replaces the assistant with a scripted one ("say N" streams N
// characters, anything else is answered in one line). With the hook, BRISEL_TEST_PAGE_CERTIFICATE
// names a certificate (DER) that the test's own pages may present although no authority vouches for
// it. Without the variables nothing of it runs.
namespace brisel {

// A plain QObject: it only connects to the window and the model and owns its timer.
class TestHook : public QObject {
 public:
  // The hook the environment asks for, or none.
  static std::unique_ptr<TestHook> fromEnvironment();
  static std::shared_ptr<brisel::core::Agent> scriptedAssistantFromEnvironment();

  void watch(QQuickWindow& window, brisel::app::AppModel& model);
  // Writes the state now (it has changed since the last write).
  void report() { write(); }

  // For the start-up benchmark, with BRISEL_EXIT_AFTER_FIRST_FRAME set: prints the time from
  // `sinceStart` to the window's first frame, then quits.
  static void quitAfterFirstFrameIfAsked(QQuickWindow& window, const QElapsedTimer& sinceStart);
  // For the quit tests, with BRISEL_TEST_LIBRARY_EXIT set to "main" or "worker": once the window has
  // drawn, calls exit(1) the way a library that gives up does, from the main thread or from a
  // worker thread, and the process must end. The hook (when there is one) has written its report of
  // that first frame by then, so a walk waiting for the report never misses it.
  static void exitAfterFirstFrameIfAsked(QQuickWindow& window, TestHook* hook);

 private:
  explicit TestHook(QString file);
  void write();
  QByteArray itemPlaces() const;

  QString file_;
  QTimer flush_;
  QQuickWindow* window_ = nullptr;
  brisel::app::AppModel* model_ = nullptr;
  std::atomic<long long> frames_ = 0;
  // How often the keyboard moved to another item, so that a walk knows a key press moved it.
  long long focusMoves_ = 0;
  QByteArray written_;
  // The items' places as last written, and the frame count they were read at: with no frame drawn
  // since, nothing on screen moved, and the walk over the item tree is skipped.
  QByteArray places_;
  // Every text shown, as last written (read with the places).
  QByteArray shown_;
  long long placesFrames_ = -1;
};

}  // namespace brisel
