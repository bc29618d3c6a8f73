#include "platform/NetworkMonitor.h"

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace brisel::platform {

struct SystemNetworkMonitor::Subscription {
  std::mutex lock;  // held while a report is delivered, so destruction waits for a running handler
  Handler handler;
  bool active = true;
};

namespace {

// GNetworkMonitor is a process-wide object that emits its signal in the main context that was the
// thread's default when it was first created. One watcher thread owns that context for the whole
// process and fans each report out to the subscribers.
class GioWatcher {
 public:
  static GioWatcher& instance() {
    // Never destroyed: its thread runs for the life of the process.
    static GioWatcher* watcher = new GioWatcher;
    return *watcher;
  }

  void subscribe(std::shared_ptr<SystemNetworkMonitor::Subscription> subscription) {
    {
      std::lock_guard lock(lock_);
      subscribers_.push_back(subscription);
    }
    // The first report of a new subscriber comes from the watcher's thread, like every other one.
    auto* weak = new std::weak_ptr<SystemNetworkMonitor::Subscription>(subscription);
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* target = static_cast<std::weak_ptr<SystemNetworkMonitor::Subscription>*>(data);
          if (auto subscription = target->lock()) deliver(*subscription, instance().current());
          return G_SOURCE_REMOVE;
        },
        weak, [](gpointer data) { delete static_cast<std::weak_ptr<SystemNetworkMonitor::Subscription>*>(data); });
  }

 private:
  GioWatcher() {
    context_ = g_main_context_new();
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
      g_main_context_push_thread_default(context_);
      monitor_ = g_network_monitor_get_default();  // owned by GIO
      g_signal_connect(monitor_, "network-changed", G_CALLBACK(&GioWatcher::changed), this);
      g_signal_connect(monitor_, "notify::network-metered", G_CALLBACK(&GioWatcher::notified), this);
      loop_ = g_main_loop_new(context_, FALSE);
      ready.set_value();
      g_main_loop_run(loop_);
    });
    thread_.detach();
    started.wait();
  }

  NetworkState current() const {
    return NetworkState{g_network_monitor_get_network_available(monitor_) != FALSE,
                        g_network_monitor_get_network_metered(monitor_) != FALSE};
  }

  static void deliver(SystemNetworkMonitor::Subscription& subscription, const NetworkState& state) {
    std::lock_guard lock(subscription.lock);
    if (subscription.active && subscription.handler) subscription.handler(state);
  }

  void broadcast() {
    const NetworkState state = current();
    std::vector<std::shared_ptr<SystemNetworkMonitor::Subscription>> live;
    {
      std::lock_guard lock(lock_);
      std::erase_if(subscribers_, [](const auto& weak) { return weak.expired(); });
      for (const auto& weak : subscribers_) {
        if (auto subscription = weak.lock()) live.push_back(std::move(subscription));
      }
    }
    for (const auto& subscription : live) deliver(*subscription, state);
  }

  static void changed(GNetworkMonitor*, gboolean, gpointer self) { static_cast<GioWatcher*>(self)->broadcast(); }
  static void notified(GObject*, GParamSpec*, gpointer self) { static_cast<GioWatcher*>(self)->broadcast(); }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GNetworkMonitor* monitor_ = nullptr;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::weak_ptr<SystemNetworkMonitor::Subscription>> subscribers_;
};

}  // namespace

SystemNetworkMonitor::SystemNetworkMonitor() : subscription_(std::make_shared<Subscription>()) {}

SystemNetworkMonitor::~SystemNetworkMonitor() {
  std::lock_guard lock(subscription_->lock);
  subscription_->active = false;
  subscription_->handler = nullptr;
}

void SystemNetworkMonitor::start(Handler handler) {
  {
    std::lock_guard lock(subscription_->lock);
    subscription_->handler = std::move(handler);
  }
  GioWatcher::instance().subscribe(subscription_);
}

}  // namespace brisel::platform
