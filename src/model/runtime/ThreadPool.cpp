#include "model/runtime/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRISEL_PAUSE() _mm_pause()
#else
#define BRISEL_PAUSE() ((void)0)
#endif

namespace brisel::runtime {

namespace {

// How long idle workers spin before they sleep (a token's loops follow each other within tens of
// microseconds, and a sleeping worker costs the next loop a wake-up), and how long the caller spins
// for the last tasks of its loop. Past the first stretch a spinning thread yields between checks, so
// that on a busy processor it gives way to threads with work instead of taking their turn.
constexpr auto kWorkerSpin = std::chrono::microseconds(500);
constexpr auto kCallerSpin = std::chrono::microseconds(2000);
constexpr auto kPureSpin = std::chrono::microseconds(50);

// Spins until `ready()` or until `limit` has passed; the clock is read once per few pauses.
template <class Ready>
bool spinFor(std::chrono::microseconds limit, Ready ready) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (ready()) return true;
      BRISEL_PAUSE();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed >= limit) return ready();
    if (elapsed >= kPureSpin) std::this_thread::yield();
  }
}

}  // namespace

ThreadPool::ThreadPool(int threads) : threadCount_(std::clamp(threads, 1, 256)) {
  workers_.reserve(std::size_t(threadCount_ - 1));
  for (int i = 1; i < threadCount_; ++i) {
    workers_.emplace_back([this, i](std::stop_token stop) { workerLoop(stop, i); });
  }
}

ThreadPool::~ThreadPool() {
  for (auto& worker : workers_) worker.request_stop();
  epoch_.fetch_add(1);  // any value other than a worker's last one wakes it to see the stop
  epoch_.notify_all();
  workers_.clear();  // joins
}

int ThreadPool::claim(int& tasks) {
  // The counter holds the loop's task count beside the next index, so a claim is always checked
  // against the loop it was drawn from. A worker that arrives late draws from whatever loop is
  // published now: an index past its tasks (or during set-up, when the count is 0) claims nothing,
  // and a real task of a newer loop is run as part of that loop, whose fields were published before
  // its counter (and which cannot end before this task does).
  const unsigned long long slot = next_.fetch_add(1, std::memory_order_acq_rel);
  tasks = int(slot >> 32);
  const int index = int(slot & 0xFFFFFFFFu);
  return index < tasks ? index : -1;
}

void ThreadPool::work(int thread) {
  int ran = 0, tasks = 0;
  int index = claim(tasks);
  // Read once the claim has shown this loop's fields, which were published before its counter.
  const bool ahead = index >= 0 && ahead_.load(std::memory_order_relaxed);
  while (index >= 0) {
    // A claim made while this thread still holds a task of the loop comes from the same loop, which
    // cannot end before that task does.
    int unused = 0;
    const int next = ahead ? claim(unused) : -1;
    try {
      call_.load(std::memory_order_relaxed)(context_.load(std::memory_order_relaxed), index, next, thread);
    } catch (...) {
      std::lock_guard lock(errorMutex_);
      if (!error_) error_ = std::current_exception();
    }
    ++ran;
    index = ahead ? next : claim(unused);
  }
  // The loop cannot end before these are counted, so `tasks` is still this loop's count.
  if (ran > 0 && done_.fetch_add(ran, std::memory_order_acq_rel) + ran == tasks) done_.notify_one();
}

void ThreadPool::workerLoop(std::stop_token stop, int index) {
  unsigned seen = 0;
  for (;;) {
    unsigned epoch = seen;
    spinFor(kWorkerSpin, [&] { return (epoch = epoch_.load(std::memory_order_acquire)) != seen; });
    if (epoch == seen) {
      epoch_.wait(seen, std::memory_order_acquire);
      continue;
    }
    seen = epoch;
    if (stop.stop_requested()) return;
    work(index);
  }
}

void ThreadPool::run(int tasks, void* context, bool ahead, Call call) {
  if (tasks <= 0) return;
  std::lock_guard lock(runMutex_);
  if (threadCount_ == 1 || tasks == 1) {
    for (int task = 0; task < tasks; ++task) call(context, task, ahead && task + 1 < tasks ? task + 1 : -1, 0);
    return;
  }
  unsigned epoch = epoch_.load(std::memory_order_relaxed) + 1;
  if (epoch == 0) epoch = 1;  // 0 is the workers' initial "seen"
  // Close the counter (no tasks) while the loop's fields change, then publish it with its count.
  next_.store(0, std::memory_order_seq_cst);
  context_.store(context, std::memory_order_relaxed);
  call_.store(call, std::memory_order_relaxed);
  ahead_.store(ahead, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  error_ = nullptr;
  next_.store(static_cast<unsigned long long>(tasks) << 32, std::memory_order_release);
  epoch_.store(epoch, std::memory_order_release);
  epoch_.notify_all();
  work(0);
  int done = 0;
  spinFor(kCallerSpin, [&] { return (done = done_.load(std::memory_order_acquire)) == tasks; });
  while (done != tasks) {
    done_.wait(done, std::memory_order_acquire);
    done = done_.load(std::memory_order_acquire);
  }
  std::lock_guard errorLock(errorMutex_);
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

int ThreadPool::defaultThreadCount() {
  int hardware = int(std::thread::hardware_concurrency());
  return std::clamp(hardware, 1, 24);
}

int ThreadPool::configuredThreadCount() {
  if (const char* text = std::getenv("BRISEL_RUNTIME_THREADS")) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 1 && value <= 256) return int(value);
  }
  return defaultThreadCount();
}

}  // namespace brisel::runtime
