/*
 * Copies each monitor report into flags under one mutex, then calls a snapshot of the watchers
 * with that mutex released.
 */
#include "model/download/NetworkPath.h"

namespace brisel::model {

NetworkPath::NetworkPath(std::unique_ptr<platform::NetworkMonitor> monitor) : monitor_(std::move(monitor)) {
  // Started in the body, when every member exists, because a report may call update from another
  // thread at once.
  monitor_->start([this](const platform::NetworkState& state) { update(state); });
}

NetworkPath::~NetworkPath() {
  // Stop the reports before the flags and watchers they touch are destroyed.
  monitor_.reset();
}

bool NetworkPath::satisfied() const {
  std::lock_guard lock(lock_);
  return satisfied_;
}

bool NetworkPath::expensive() const {
  std::lock_guard lock(lock_);
  return expensive_;
}

bool NetworkPath::known() const {
  std::lock_guard lock(lock_);
  return known_;
}

void NetworkPath::onChange(Watcher watcher) {
  std::lock_guard lock(lock_);
  watchers_.push_back(std::move(watcher));
}

void NetworkPath::update(const platform::NetworkState& state) {
  std::vector<Watcher> watchers;
  {
    std::lock_guard lock(lock_);
    satisfied_ = state.available;
    expensive_ = state.metered;
    known_ = true;
    // The mutex is not recursive, so a watcher calling satisfied or onChange under it would
    // deadlock.
    watchers = watchers_;
  }
  for (const auto& watcher : watchers) watcher();
}

}  // namespace brisel::model
