#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <type_traits>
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
        [](void* context, int task, int thread) { (*static_cast<std::remove_reference_t<Body>*>(context))(task, thread); }, false);
  }

  // Like parallelFor, but the first round goes by thread index: thread i (i < threadCount()) takes
  // task i first, and the tasks after that round are claimed as in parallelFor. A thread that has
  // ended its own first task takes those of threads that have not yet come, before the later ones,
  // so a late thread delays no one. What a thread reads first is then known before the loop starts
  // (warmNext).
  template <class Body>
  void parallelForOwned(int tasks, Body&& body) {
    run(tasks, &body,
        [](void* context, int task, int thread) { (*static_cast<std::remove_reference_t<Body>*>(context))(task, thread); }, true);
  }

  // A stretch of memory to fetch into a thread's cache.
  struct Span {
    const void* begin = nullptr;
    std::size_t bytes = 0;
  };
  static constexpr int kWarmSpans = 6;
  // Memory that `thread` reads first in the loop after the next one (at most kWarmSpans stretches):
  // once the thread finds the next loop's tasks all taken, it fetches them into its second-level
  // cache while that loop's last tasks finish, instead of idling. The next loop's end forgets them.
  // The fetch is only a hint: the memory need not stay mapped.
  void warmNext(int thread, std::span<const Span> spans);

  // Threads of the program's pool: the environment variable BRISEL_RUNTIME_THREADS (1-256), else
  // defaultThreadCount().
  static int configuredThreadCount();
  // The measured default: min(24, hardware threads). Beyond that the decode loops are bound by
  // memory bandwidth and every extra thread only adds to the wait at the end of each loop.
  static int defaultThreadCount();

 private:
  using Call = void (*)(void*, int, int);
  void run(int tasks, void* context, Call call, bool owned);
  void workerLoop(std::stop_token stop, int index);
  void work(int thread);
  void warm(int thread);

  // Per thread: the last loop whose first-round task of this index was taken (loops count from 1;
  // a loop without such a task marks it taken as it starts), and the memory to warm (warmNext).
  struct alignas(64) Slot {
    std::atomic<unsigned long long> taken{0};
    std::array<std::atomic<const void*>, kWarmSpans> warmBegin{};
    std::array<std::atomic<std::size_t>, kWarmSpans> warmBytes{};
  };

  int threadCount_;
  std::vector<std::jthread> workers_;
  std::mutex runMutex_;
  // The current loop. `next_` packs the loop's task count (high half) with the next task index (past
  // the first round, when that goes by thread index), so every claim is checked against the loop it
  // came from, and one atomic add claims a task; the caller waits for the tasks to be done, never
  // for a sleeping worker to check in. `epoch_` counts loops and wakes the workers; `loop_` counts
  // them too, without wrapping, for the first-round claims (Slot::taken). Each thread adds the
  // tasks it ran to `done_` once, as it leaves the loop. The three counters sit on cache lines of
  // their own: idle workers watch `epoch_` (written once per loop), every claim writes `next_`, and
  // the caller watches `done_`.
  std::unique_ptr<Slot[]> slots_;
  alignas(64) std::atomic<unsigned> epoch_{0};
  std::atomic<unsigned long long> loop_{0};
  std::atomic<void*> context_{nullptr};
  std::atomic<Call> call_{nullptr};
  alignas(64) std::atomic<unsigned long long> next_{0};
  alignas(64) std::atomic<int> done_{0};
  alignas(64) std::mutex errorMutex_;
  std::exception_ptr error_;
};

}  // namespace brisel::runtime
