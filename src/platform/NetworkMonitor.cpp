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

using Subscription = SystemNetworkMonitor::Subscription;

// GNetworkMonitor is a process-wide object that emits its signals in the main context that was the
// thread's default when it was first created. That context is made once and kept with the monitor;
// what is not kept is a thread: one runs the context's loop only while monitors are subscribed, and
// the last to leave stops and joins it, so nothing of Brisel runs once every owner has gone.
class GioWatcher {
 public:
  static GioWatcher& instance() {
    static GioWatcher watcher;
    return watcher;
  }

  // Starts the loop's thread for the first subscriber; the first report comes from that thread,
  // like every other one, never from inside this call.
  void subscribe(const std::shared_ptr<Subscription>& subscription) {
    {
      std::lock_guard lock(pumpLock_);
      if (users_++ == 0) startPump();
    }
    {
      std::lock_guard lock(subscribersLock_);
      subscribers_.push_back(subscription);
    }
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* target = static_cast<std::weak_ptr<Subscription>*>(data);
          if (auto subscription = target->lock()) deliver(*subscription, instance().current());
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<Subscription>(subscription),
        [](gpointer data) { delete static_cast<std::weak_ptr<Subscription>*>(data); });
    g_source_attach(source, context_);
    g_source_unref(source);
  }

  // Stops and joins the loop's thread when the last subscriber leaves.
  void unsubscribe() {
    std::lock_guard lock(pumpLock_);
    if (--users_ == 0) stopPump();
  }

 private:
  GioWatcher() : context_(g_main_context_new()) {}
  // The process ends with no subscriber, so no thread is left to stop here. GLib's monitor keeps
  // the context referenced; it stays with it.
  ~GioWatcher() = default;

  void startPump() {
    std::promise<void> running;
    auto ready = running.get_future();
    loop_ = g_main_loop_new(context_, FALSE);
    pump_ = std::jthread([this, &running] {
      g_main_context_push_thread_default(context_);
      if (!monitor_) {
        monitor_ = g_network_monitor_get_default();  // owned by GIO, bound to context_
        g_signal_connect(monitor_, "network-changed", G_CALLBACK(&GioWatcher::changed), this);
        g_signal_connect(monitor_, "notify::network-metered", G_CALLBACK(&GioWatcher::notified), this);
      }
      // Ready once the loop runs, so that a quit can never come before it and be lost.
      GSource* started = g_idle_source_new();
      g_source_set_callback(
          started,
          [](gpointer promise) -> gboolean {
            static_cast<std::promise<void>*>(promise)->set_value();
            return G_SOURCE_REMOVE;
          },
          &running, nullptr);
      g_source_attach(started, context_);
      g_source_unref(started);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
    ready.wait();
  }

  void stopPump() {
    g_main_loop_quit(loop_);
    pump_.join();
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }

  NetworkState current() const {
    return NetworkState{g_network_monitor_get_network_available(monitor_) != FALSE,
                        g_network_monitor_get_network_metered(monitor_) != FALSE};
  }

  static void deliver(Subscription& subscription, const NetworkState& state) {
    std::lock_guard lock(subscription.lock);
    if (subscription.active && subscription.handler) subscription.handler(state);
  }

  void broadcast() {
    const NetworkState state = current();
    std::vector<std::shared_ptr<Subscription>> live;
    {
      std::lock_guard lock(subscribersLock_);
      std::erase_if(subscribers_, [](const auto& weak) { return weak.expired(); });
      for (const auto& weak : subscribers_) {
        if (auto subscription = weak.lock()) live.push_back(std::move(subscription));
      }
    }
    for (const auto& subscription : live) deliver(*subscription, state);
  }

  static void changed(GNetworkMonitor*, gboolean, gpointer self) {
    static_cast<GioWatcher*>(self)->broadcast();
  }
  static void notified(GObject*, GParamSpec*, gpointer self) { static_cast<GioWatcher*>(self)->broadcast(); }

  GMainContext* context_ = nullptr;
  GNetworkMonitor* monitor_ = nullptr;  // touched only on the loop's thread

  std::mutex pumpLock_;  // never held by the loop's thread, so stopPump may join it
  int users_ = 0;
  GMainLoop* loop_ = nullptr;
  std::jthread pump_;

  std::mutex subscribersLock_;
  std::vector<std::weak_ptr<Subscription>> subscribers_;
};

}  // namespace

SystemNetworkMonitor::SystemNetworkMonitor() : subscription_(std::make_shared<Subscription>()) {}

SystemNetworkMonitor::~SystemNetworkMonitor() {
  {
    std::lock_guard lock(subscription_->lock);
    subscription_->active = false;
    subscription_->handler = nullptr;
  }
  if (started_) GioWatcher::instance().unsubscribe();
}

void SystemNetworkMonitor::start(Handler handler) {
  {
    std::lock_guard lock(subscription_->lock);
    subscription_->handler = std::move(handler);
  }
  started_ = true;
  GioWatcher::instance().subscribe(subscription_);
}

}  // namespace brisel::platform
