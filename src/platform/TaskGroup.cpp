#include "platform/TaskGroup.h"

#include "platform/TaskStop.h"

namespace brisel::platform {

namespace {

thread_local std::stop_token runningStop;

}  // namespace

std::stop_token currentTaskStop() { return runningStop; }

TaskGroup::~TaskGroup() {
  requestStop();
  wait();
}

void TaskGroup::joinAll(std::list<Entry>& entries) {
  for (auto& entry : entries) {
    if (entry.thread.joinable()) entry.thread.join();
  }
}

template <class Pick>
std::list<TaskGroup::Entry> TaskGroup::take(Pick pick) {
  std::list<Entry> taken;
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    const auto next = std::next(it);
    // A thread never joins itself: its entry stays for whoever comes next.
    if (it->thread.get_id() != std::this_thread::get_id() && pick(*it))
      taken.splice(taken.end(), entries_, it);
    it = next;
  }
  return taken;
}

TaskGroup::Started TaskGroup::spawn(Task task) {
  auto ended = take([](const Entry& entry) { return entry.ended.load(); });
  joinAll(ended);
  std::lock_guard lock(mutex_);
  Entry& entry = entries_.emplace_back();
  entry.id = next_++;
  // The entry's address is stable in the list until the entry is taken, which only happens once
  // `ended` is set or through join()/wait(), both of which wait for the thread first.
  entry.thread = std::jthread([task = std::move(task), ended = &entry.ended](std::stop_token stop) mutable {
    runningStop = stop;
    task(std::move(stop));
    runningStop = {};
    task = nullptr;  // the task's captures go before the thread counts as ended
    ended->store(true);
  });
  return {entry.id, entry.thread.get_id()};
}

void TaskGroup::join(std::uint64_t id) {
  auto taken = take([id](const Entry& entry) { return entry.id == id; });
  joinAll(taken);
}

void TaskGroup::requestStop() {
  std::lock_guard lock(mutex_);
  for (auto& entry : entries_) entry.thread.request_stop();
}

void TaskGroup::wait() {
  auto taken = take([](const Entry&) { return true; });
  joinAll(taken);
}

std::size_t TaskGroup::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace brisel::platform
