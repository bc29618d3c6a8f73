#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace brisel::runtime {

// A persistent pool of worker threads for the runtime's parallel loops. parallelFor hands out task
// indices one at a time from a shared counter, so a thread that the hypervisor delays takes fewer
// tasks instead of holding everyone at the barrier. Idle workers spin briefly between loops (a
// token's loops follow each other within microseconds) and then sleep.
//
// One loop runs at a time; calls from several threads are serialised. Loops do not nest. The pool's
// owner (the program's services, a test, a benchmark) hands it to each model it loads.
class ThreadPool {
 public:
  // `threads` counts the calling thread: a pool of 1 runs everything on the caller.
  explicit ThreadPool(int threads);
  // Stops the workers and joins them; no loop may be running.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int threadCount() const { return threadCount_; }

  // Runs body(task, thread) for every task in [0, tasks) and returns when all have finished.
  // `thread` is in [0, threadCount()) and unique among concurrently running bodies, so it can index
  // per-thread scratch. An exception from a body is rethrown here once every task has ended.
  template <class Body>
  void parallelFor(int tasks, Body&& body) {
    run(tasks, &body, false,
        [](void* context, int task, int, int thread) { (*static_cast<Body*>(context))(task, thread); });
  }

  // parallelFor whose threads each claim their next task before they start the one they have:
  // body(task, next, thread) learns the task its thread runs after this one (-1 when it has none),
  // so that it can start fetching that task's memory while it works on this one. A task may wait
  // for tasks before it in the order, never for one after it: those may be held by a thread
  // running the waiting task.
  template <class Body>
  void parallelForAhead(int tasks, Body&& body) {
    run(tasks, &body, true, [](void* context, int task, int next, int thread) {
      (*static_cast<Body*>(context))(task, next, thread);
    });
  }

  // Threads of the program's pool: the environment variable BRISEL_RUNTIME_THREADS (1-256), else
  // defaultThreadCount().
  static int configuredThreadCount();
  // The measured default: min(24, hardware threads). Beyond that the decode loops are bound by
  // memory bandwidth and every extra thread only adds to the wait at the end of each loop.
  static int defaultThreadCount();

 private:
  using Call = void (*)(void*, int, int, int);
  void run(int tasks, void* context, bool ahead, Call call);
  void workerLoop(std::stop_token stop, int index);
  void work(int thread);
  // Claims the next task of the loop published now: its index, or -1 past its last, with the loop's
  // task count.
  int claim(int& tasks);

  int threadCount_;
  std::vector<std::jthread> workers_;
  std::mutex runMutex_;
  // The current loop. `next_` packs the loop's task count (high half) with the next task index, so
  // every claim is checked against the loop it came from, and one atomic add claims a task; the
  // caller waits for the tasks to be done, never for a sleeping worker to check in. `epoch_` counts
  // loops and wakes the workers. Each thread adds the tasks it ran to `done_` once, as it leaves the
  // loop. The three counters sit on cache lines of their own: idle workers watch `epoch_` (written
  // once per loop), every claim writes `next_`, and the caller watches `done_`.
  alignas(64) std::atomic<unsigned> epoch_{0};
  std::atomic<void*> context_{nullptr};
  std::atomic<Call> call_{nullptr};
  std::atomic<bool> ahead_{false};
  alignas(64) std::atomic<unsigned long long> next_{0};
  alignas(64) std::atomic<int> done_{0};
  alignas(64) std::mutex errorMutex_;
  std::exception_ptr error_;
};

}  // namespace brisel::runtime
