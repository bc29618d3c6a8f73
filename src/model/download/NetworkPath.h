#pragma once

#include "platform/NetworkMonitor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brisel::model {

// The current state of the computer's network path for the model store: whether the network is
// usable, whether it is expensive (metered), and whether any report has arrived yet. Flags are read
// from any thread; watchers run after every report on the monitor's thread, outside the lock.
class NetworkPath {
 public:
  using Watcher = std::function<void()>;

  // Starts `monitor` at once; reports arrive on its thread.
  explicit NetworkPath(std::unique_ptr<platform::NetworkMonitor> monitor);
  ~NetworkPath();
  NetworkPath(const NetworkPath&) = delete;
  NetworkPath& operator=(const NetworkPath&) = delete;

  bool satisfied() const;  // true until a report says otherwise
  bool expensive() const;  // false until a report says otherwise
  bool known() const;      // a report has arrived

  // Adds a watcher, called after every later report in registration order. A watcher may read the
  // flags or add watchers; one added during a report is first called on the next report.
  void onChange(Watcher watcher);

 private:
  void update(const platform::NetworkState& state);

  mutable std::mutex lock_;
  bool satisfied_ = true;
  bool expensive_ = false;
  bool known_ = false;
  std::vector<Watcher> watchers_;
  std::unique_ptr<platform::NetworkMonitor> monitor_;  // last: stopped before the fields above go
};

}  // namespace brisel::model
