#pragma once

#include "platform/MainExecutor.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

namespace brisel::app {

// The main executor on the Qt event loop: each job runs on the thread of `context` (the
// application's), after every job posted before it. The executor stops when the application's event
// loop is about to end (when `context` is the application), when `context` is destroyed, or on
// close(): from then on, jobs still queued and jobs posted later are dropped unrun, on the thread
// that drops them. Nothing would run them once the loop is gone, so a worker waiting for one (with a
// promise inside the job) sees the promise broken instead of waiting through exit forever.
class QtMainExecutor final : public platform::MainExecutor {
 public:
  explicit QtMainExecutor(QObject& context);
  ~QtMainExecutor() override;
  QtMainExecutor(const QtMainExecutor&) = delete;
  QtMainExecutor& operator=(const QtMainExecutor&) = delete;

  void post(Job job) override;
  // Stops the executor as above. Safe more than once.
  void close();

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;
  QMetaObject::Connection quitting_;
  QMetaObject::Connection destroyed_;
};

}  // namespace brisel::app
