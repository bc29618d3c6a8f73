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
    run(tasks, &body,
        [](void* context, int task, int thread) { (*static_cast<Body*>(context))(task, thread); });
  }

  // Runs body(unit, thread) for every unit in [0, units), as parallelFor does, where consecutive units
  // read consecutive memory (the rows of a one-token product): each thread takes the units of a
  // share of its own, [t * units / n, (t + 1) * units / n) for thread slot t of n, front to back, so
  // that its reads are one stream from the first unit of its share to the last; a thread whose share
  // is done takes the back half of the largest share left (as its own, which others may take from in
  // turn), so that a thread the host holds up or feeds slowly keeps only what it can do in time.
  // Units may wait for no other unit. An exception from a body is rethrown here once every unit has
  // run.
  template <class Body>
  void parallelRanges(int units, Body&& body) {
    runRanges(units, &body,
              [](void* context, int unit, int thread) { (*static_cast<Body*>(context))(unit, thread); });
  }

  // Threads of the program's pool: the environment variable BRISEL_RUNTIME_THREADS (1-256), else
  // defaultThreadCount().
  static int configuredThreadCount();
  // The measured default: min(24, hardware threads). Beyond that the decode loops are bound by
  // memory bandwidth and every extra thread only adds to the wait at the end of each loop.
  static int defaultThreadCount();

 private:
  using Call = void (*)(void*, int, int);
  void run(int tasks, void* context, Call call);
  void runRanges(int units, void* context, Call call);
  void workerLoop(std::stop_token stop, int index);
  void work(int thread);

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
  alignas(64) std::atomic<unsigned long long> next_{0};
  alignas(64) std::atomic<int> done_{0};
  alignas(64) std::mutex errorMutex_;
  std::exception_ptr error_;
};

}  // namespace brisel::runtime
