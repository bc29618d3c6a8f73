#include "app/host/QtMainExecutor.h"

#include <QCoreApplication>

#include <deque>
#include <mutex>

namespace brisel::app {

// The jobs waiting for the loop. Each post also queues one call on the loop that runs the oldest job,
// so jobs keep their order and stay interleaved with the loop's other events.
struct QtMainExecutor::Queue {
  std::mutex mutex;
  QObject* context;
  std::deque<Job> jobs;
  bool closed = false;

  explicit Queue(QObject* context) : context(context) {}

  void runOne() {
    Job job;
    {
      std::lock_guard lock(mutex);
      if (closed || jobs.empty()) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    job();
  }

  void close() {
    std::deque<Job> dropped;
    {
      std::lock_guard lock(mutex);
      closed = true;
      context = nullptr;
      dropped.swap(jobs);
    }
    // Destroyed here, outside the lock: a job's captures may post or wake a waiter.
  }
};

QtMainExecutor::QtMainExecutor(QObject& context) : queue_(std::make_shared<Queue>(&context)) {
  // After aboutToQuit the application runs no more queued calls, so that is where jobs stop.
  if (auto* application = qobject_cast<QCoreApplication*>(&context)) {
    quitting_ =
        QObject::connect(application, &QCoreApplication::aboutToQuit, [queue = queue_] { queue->close(); });
  }
  destroyed_ = QObject::connect(&context, &QObject::destroyed, [queue = queue_] { queue->close(); });
}

QtMainExecutor::~QtMainExecutor() { close(); }

void QtMainExecutor::close() {
  QObject::disconnect(quitting_);
  QObject::disconnect(destroyed_);
  queue_->close();
}

void QtMainExecutor::post(Job job) {
  std::unique_lock lock(queue_->mutex);
  if (queue_->closed) {
    lock.unlock();
    return;  // `job` is dropped as it goes out of scope, outside the lock
  }
  queue_->jobs.push_back(std::move(job));
  // Under the lock, so that the context cannot be destroyed (which closes the queue) meanwhile.
  QMetaObject::invokeMethod(
      queue_->context, [queue = queue_] { queue->runOne(); }, Qt::QueuedConnection);
}

}  // namespace brisel::app
