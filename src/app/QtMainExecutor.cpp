/*
 * Queues each job, even when posted from the context's own thread.
 */
#include "app/QtMainExecutor.h"

#include <QMetaObject>

namespace brisel::app {

void QtMainExecutor::post(Job job) {
  QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection);
}

}  // namespace brisel::app
