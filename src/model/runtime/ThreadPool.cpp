#include "model/runtime/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

void ThreadPool::work(int thread) {
  int ran = 0;
  for (;;) {
    // The counter holds the loop's task count beside the next index, so a claim is always checked
    // against the loop it was drawn from. A worker that arrives late draws from whatever loop is
    // published now: an index past its tasks (or during set-up, when the count is 0) claims
    // nothing, and a real task of a newer loop is run as part of that loop, whose fields were
    // published before its counter (and which cannot end before this task does).
    const unsigned long long slot = next_.fetch_add(1, std::memory_order_acq_rel);
    const int tasks = int(slot >> 32);
    const int index = int(slot & 0xFFFFFFFFu);
    if (index >= tasks) {
      // The loop cannot end before these are counted, so `tasks` is still this loop's count.
      if (ran > 0 && done_.fetch_add(ran, std::memory_order_acq_rel) + ran == tasks) done_.notify_one();
      return;
    }
    try {
      call_.load(std::memory_order_relaxed)(context_.load(std::memory_order_relaxed), index, thread);
    } catch (...) {
      std::lock_guard lock(errorMutex_);
      if (!error_) error_ = std::current_exception();
    }
    ++ran;
  }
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

void ThreadPool::run(int tasks, void* context, Call call) {
  if (tasks <= 0) return;
  std::lock_guard lock(runMutex_);
  if (threadCount_ == 1 || tasks == 1) {
    for (int task = 0; task < tasks; ++task) call(context, task, 0);
    return;
  }
  unsigned epoch = epoch_.load(std::memory_order_relaxed) + 1;
  if (epoch == 0) epoch = 1;  // 0 is the workers' initial "seen"
  // Close the counter (no tasks) while the loop's fields change, then publish it with its count.
  next_.store(0, std::memory_order_seq_cst);
  context_.store(context, std::memory_order_relaxed);
  call_.store(call, std::memory_order_relaxed);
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

namespace {

// One thread slot's share of a parallelRanges loop: the units [front, back) not yet taken, in one
// word, so that its owner taking the front and a thief taking the back never both take a unit.
struct alignas(64) Share {
  std::atomic<unsigned long long> range{0};
};

constexpr unsigned long long packRange(unsigned front, unsigned back) {
  return (static_cast<unsigned long long>(front) << 32) | back;
}

// The front unit of `share`, or -1 when none is left.
int takeFront(Share& share) {
  unsigned long long range = share.range.load(std::memory_order_acquire);
  for (;;) {
    const unsigned front = unsigned(range >> 32), back = unsigned(range);
    if (front >= back) return -1;
    if (share.range.compare_exchange_weak(range, packRange(front + 1, back), std::memory_order_acq_rel))
      return int(front);
  }
}

// Moves the back half of the largest share but the thief's own into the thief's (which is empty);
// false when every share is empty.
bool stealInto(std::vector<Share>& shares, std::size_t thief) {
  for (;;) {
    std::size_t victim = shares.size();
    unsigned most = 0;
    unsigned long long seen = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
      const unsigned long long range = shares[i].range.load(std::memory_order_acquire);
      const unsigned front = unsigned(range >> 32), back = unsigned(range);
      if (back > front && back - front > most) {
        most = back - front;
        victim = i;
        seen = range;
      }
    }
    if (victim == shares.size()) return false;
    const unsigned front = unsigned(seen >> 32), back = unsigned(seen);
    const unsigned taken = (back - front + 1) / 2;
    if (!shares[victim].range.compare_exchange_strong(seen, packRange(front, back - taken),
                                                      std::memory_order_acq_rel))
      continue;
    shares[thief].range.store(packRange(back - taken, back), std::memory_order_release);
    return true;
  }
}

}  // namespace

void ThreadPool::runRanges(int units, void* context, Call call) {
  if (units <= 0) return;
  const int slots = threadCount_;
  if (slots == 1 || units == 1) {
    for (int unit = 0; unit < units; ++unit) call(context, unit, 0);
    return;
  }
  std::vector<Share> shares(static_cast<std::size_t>(slots));
  for (int t = 0; t < slots; ++t) {
    const auto front = unsigned(static_cast<long long>(units) * t / slots);
    const auto back = unsigned(static_cast<long long>(units) * (t + 1) / slots);
    shares[std::size_t(t)].range.store(packRange(front, back), std::memory_order_relaxed);
  }
  std::mutex failure;
  std::exception_ptr error;
  auto runUnit = [&](int unit, int thread) {
    try {
      call(context, unit, thread);
    } catch (...) {
      std::lock_guard lock(failure);
      if (!error) error = std::current_exception();
    }
  };
  // One task per slot, each taking its thread's share and then what it can take from the others; a
  // thread that claims a second task finds its share empty and only takes. The shares were written
  // before the loop is published, and the loop ends only when every task has.
  parallelFor(slots, [&](int, int thread) {
    const std::size_t own = std::size_t(thread);
    do {
      for (int unit; (unit = takeFront(shares[own])) >= 0;) runUnit(unit, thread);
    } while (stealInto(shares, own));
  });
  if (error) std::rethrow_exception(error);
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
