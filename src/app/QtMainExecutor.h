#pragma once

#include "platform/MainExecutor.h"

#include <QObject>

namespace brisel::app {

// The main executor on the Qt event loop: each job runs on the thread of `context` (the
// application's), after every job posted before it. Jobs posted after `context` is gone are dropped.
class QtMainExecutor final : public platform::MainExecutor {
 public:
  explicit QtMainExecutor(QObject& context) : context_(&context) {}
  void post(Job job) override;

 private:
  QObject* context_;
};

}  // namespace brisel::app
