#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace brisel::platform {

// Threads with an owner. Each task runs on a thread of its own that the group keeps until it is
// joined: by join(), by the next spawn() once the task has ended, by wait(), or at the latest by the
// group's destructor, which asks every task to stop and joins them all. Nothing is ever detached, so
// whoever owns the group decides when its work is over.
//
// A task may spawn further tasks into its own group, and may join others, but not itself: joining
// the calling thread's own task is skipped, and that thread is then joined by whoever comes next.
// The group must not be destroyed from inside one of its own tasks. Thread-safe.
class TaskGroup {
 public:
  using Task = std::function<void(std::stop_token)>;

  struct Started {
    std::uint64_t id = 0;
    std::thread::id thread;
  };

  TaskGroup() = default;
  // Asks every task to stop and joins them all.
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Starts `task` on a new thread; its stop token fires on requestStop() and on destruction. Threads
  // of tasks that have ended are joined first, so a long-lived group does not gather them.
  Started spawn(Task task);

  // Joins the task's thread, unless it is the calling thread or has been joined already.
  void join(std::uint64_t id);
  // Asks every running task to stop; returns at once.
  void requestStop();
  // Joins every task started so far, except the calling thread's own.
  void wait();
  // Tasks whose threads have not been joined yet.
  std::size_t size() const;

 private:
  struct Entry {
    std::uint64_t id = 0;
    std::atomic<bool> ended{false};
    std::jthread thread;
  };

  // Moves the entries that `pick` selects out of the list, so they are joined without the lock.
  template <class Pick>
  std::list<Entry> take(Pick pick);
  // Joins without asking to stop (a jthread's destructor would ask): a wait must not cut work short.
  static void joinAll(std::list<Entry>& entries);

  mutable std::mutex mutex_;
  std::list<Entry> entries_;
  std::uint64_t next_ = 1;
};

}  // namespace brisel::platform
