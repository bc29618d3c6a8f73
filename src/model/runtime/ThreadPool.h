#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brisel::model {

// A persistent pool of worker threads for the runtime's parallel loops. parallelFor hands out task
// indices one at a time, each thread first from its own lane of them and then from the others', so
// a thread that the hypervisor delays takes fewer tasks instead of holding everyone at the barrier. Idle workers spin briefly between loops (a
// token's loops follow each other within microseconds) and then sleep.
//
// One loop runs at a time; calls from several threads are serialised. Loops do not nest.
class ThreadPool {
 public:
  // `threads` counts the calling thread: a pool of 1 runs everything on the caller.
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int threadCount() const { return threadCount_; }

  // Runs body(task, thread) for every task in [0, tasks) and returns when all have finished.
  // `thread` is in [0, threadCount()) and unique among concurrently running bodies, so it can index
  // per-thread scratch. An exception from a body is rethrown here once every task has ended.
  template <class Body>
  void parallelFor(int tasks, Body&& body) {
    run(tasks, &body, [](void* context, int task, int thread) { (*static_cast<Body*>(context))(task, thread); });
  }

  // The runtime's pool, with threadCount() threads as set below.
  static ThreadPool& shared();
  // Threads of the shared pool: the value of setThreadCount, else the environment variable
  // BRISEL_RUNTIME_THREADS (1-256), else defaultThreadCount().
  static int configuredThreadCount();
  // Replaces the shared pool with one of `threads` threads (clamped to 1-256); 0 goes back to the
  // default. Must not be called while a model is running.
  static void setThreadCount(int threads);
  // The measured default: min(24, hardware threads). Beyond that the decode loops are bound by
  // memory bandwidth and every extra thread only adds to the wait at the end of each loop.
  static int defaultThreadCount();

 private:
  using Call = void (*)(void*, int, int);
  void run(int tasks, void* context, Call call);
  void workerLoop(int index);
  void work(int thread);
  // Claims the next task of lane `lane`: the task, or -1 once the lane is exhausted; `tasks` gets
  // the count of the loop the task belongs to.
  int claim(int lane, int& tasks);

  int threadCount_;
  std::vector<std::thread> workers_;
  std::mutex runMutex_;
  // The current loop. Its tasks are dealt out in lanes, one per thread: lane v holds tasks v,
  // v + threadCount(), v + 2 * threadCount() and so on, so each lane runs from large tasks to small
  // ones as the loop does. A thread claims from its own lane, on a cache line that stays in its own
  // cache, and then from the others' lanes, so claims do not queue on one shared counter. Each lane
  // packs the loop's task count (high half) with its next step, so every claim is checked against
  // the loop it was drawn from; the caller only opens lanes that are exhausted (a loop ends only
  // when all of them are), and a worker that arrives late claims either nothing or a real task of
  // the live loop, whose fields were published before its lanes. The caller waits for the tasks to
  // be done, never for a sleeping worker to check in. `epoch_` counts loops and wakes the workers.
  // Each thread adds the tasks it ran to `done_` once, as it leaves the loop. The counters sit on
  // cache lines of their own: idle workers watch `epoch_` (written once per loop) and the caller
  // watches `done_`.
  alignas(64) std::atomic<unsigned> epoch_{0};
  std::atomic<void*> context_{nullptr};
  std::atomic<Call> call_{nullptr};
  std::atomic<bool> stopping_{false};
  struct alignas(64) Lane {
    std::atomic<unsigned long long> next{0};
  };
  std::unique_ptr<Lane[]> lanes_;
  alignas(64) std::atomic<int> done_{0};
  alignas(64) std::mutex errorMutex_;
  std::exception_ptr error_;
};

}  // namespace brisel::model
