#pragma once

#include <QObject>

class QSocketNotifier;

namespace brisel::app {

// Turns SIGTERM and SIGINT into an orderly quit of the application (QCoreApplication::quit), so
// that what runs at quit (the chats file's flush) also runs when the session ends or the user
// presses Ctrl-C. The signal handler only writes one byte to a pipe; the event loop reads it. One
// instance at a time; the previous handlers come back when it is destroyed.
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 signals:
  // A quit signal arrived; the application's quit follows at once.
  void received(int signal);

 private:
  void drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace brisel::app
