#pragma once

// The computer's network state, as the desktop reports it: whether the network is usable at all,
// and whether it is metered (a mobile link or a hotspot, where large downloads cost the user money).
//
// NetworkMonitor is the seam: the program uses the system's monitor, tests feed states of their own.

#include <functional>
#include <memory>

namespace brisel::platform {

struct NetworkState {
  bool available = true;  // a network route exists
  bool metered = false;   // the route is metered
  friend bool operator==(const NetworkState&, const NetworkState&) = default;
};

class NetworkMonitor {
 public:
  using Handler = std::function<void(const NetworkState&)>;
  virtual ~NetworkMonitor() = default;

  // Starts reporting to `handler`: once with the current state soon after the call, then after every
  // change. Reports arrive one at a time on a thread of the monitor's own, never inside start().
  // Called at most once. No report arrives once the monitor has been destroyed.
  virtual void start(Handler handler) = 0;
};

// GLib's GNetworkMonitor (NetworkManager, netlink, or the portal inside a sandbox). GLib keeps one
// such monitor per process, bound to the main context it was made in; a thread runs that context's
// loop while any started SystemNetworkMonitor exists: the first one to start starts it, and the last
// one to go stops and joins it.
class SystemNetworkMonitor final : public NetworkMonitor {
 public:
  SystemNetworkMonitor();
  ~SystemNetworkMonitor() override;
  SystemNetworkMonitor(const SystemNetworkMonitor&) = delete;
  SystemNetworkMonitor& operator=(const SystemNetworkMonitor&) = delete;

  void start(Handler handler) override;

  struct Subscription;  // shared with the process-wide watcher

 private:
  std::shared_ptr<Subscription> subscription_;
  bool started_ = false;
};

}  // namespace brisel::platform
