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
  // The loop's thread, which the started monitors own together (taken out by the monitor's
  // destructor, so that it is never let go on the loop's own thread).
  std::shared_ptr<void> pump;
};

namespace {

using Subscription = SystemNetworkMonitor::Subscription;

// GNetworkMonitor is a process-wide object that emits its signals in the main context that was the
// thread's default when it was first created. That context is made once and kept with the monitor
// for the process's life; what is not kept is a thread. The thread that runs the context's loop is a
// Pump, owned by the started monitors together: the last to go stops and joins it. Nothing static
// holds a thread, so exit() from anywhere (a library gives up) never waits for one.
class GioWatcher {
 public:
  // Never destroyed, so no exit handler touches it: GLib's own monitor refers to its context to the
  // end. It holds no thread.
  static GioWatcher& instance() {
    static GioWatcher* const watcher = new GioWatcher;
    return *watcher;
  }

  // Runs the context's loop while it lives: made by the first monitor to start, joined by the
  // last one to go.
  class Pump {
   public:
    explicit Pump(GioWatcher& watcher) : loop_(g_main_loop_new(watcher.context_, FALSE)) {
      std::promise<void> running;
      auto ready = running.get_future();
      thread_ = std::jthread([&watcher, loop = loop_, &running] {
        // A pump made while the last one is still ending waits here until that one has let go of
        // the context, which only one thread may own at a time.
        std::lock_guard owning(watcher.running_);
        g_main_context_push_thread_default(watcher.context_);
        if (!watcher.monitor_) {
          watcher.monitor_ = g_network_monitor_get_default();  // owned by GIO, bound to the context
          g_signal_connect(watcher.monitor_, "network-changed", G_CALLBACK(&GioWatcher::changed), &watcher);
          g_signal_connect(watcher.monitor_, "notify::network-metered", G_CALLBACK(&GioWatcher::notified),
                           &watcher);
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
        g_source_attach(started, watcher.context_);
        g_source_unref(started);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(watcher.context_);
      });
      ready.wait();
    }
    ~Pump() {
      g_main_loop_quit(loop_);
      thread_.join();
      g_main_loop_unref(loop_);
    }
    Pump(const Pump&) = delete;
    Pump& operator=(const Pump&) = delete;

   private:
    GMainLoop* loop_;
    std::jthread thread_;
  };

  // The running pump, started for the first subscriber; the first report comes from its thread,
  // like every other one, never from inside this call. The caller keeps the pump while subscribed.
  std::shared_ptr<Pump> subscribe(const std::shared_ptr<Subscription>& subscription) {
    std::shared_ptr<Pump> pump;
    {
      std::lock_guard lock(pumpLock_);
      pump = pump_.lock();
      if (!pump) {
        pump = std::make_shared<Pump>(*this);
        pump_ = pump;
      }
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
    return pump;
  }

 private:
  GioWatcher() : context_(g_main_context_new()) {}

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
  GNetworkMonitor* monitor_ = nullptr;  // set once by the first pump's thread, before it is ready

  // Never held by a pump's thread, and not while a pump ends: a pump that is ending quits its loop
  // without it, so a new one made meanwhile only waits for the context.
  std::mutex pumpLock_;
  std::weak_ptr<Pump> pump_;
  std::mutex running_;  // held by a pump's thread while it owns the context

  std::mutex subscribersLock_;
  std::vector<std::weak_ptr<Subscription>> subscribers_;
};

}  // namespace

SystemNetworkMonitor::SystemNetworkMonitor() : subscription_(std::make_shared<Subscription>()) {}

SystemNetworkMonitor::~SystemNetworkMonitor() {
  std::shared_ptr<void> pump;
  {
    std::lock_guard lock(subscription_->lock);
    subscription_->active = false;
    subscription_->handler = nullptr;
    pump = std::move(subscription_->pump);
  }
  pump.reset();  // the last monitor to go stops and joins the loop's thread
}

void SystemNetworkMonitor::start(Handler handler) {
  {
    std::lock_guard lock(subscription_->lock);
    subscription_->handler = std::move(handler);
  }
  started_ = true;
  auto pump = GioWatcher::instance().subscribe(subscription_);
  std::lock_guard lock(subscription_->lock);
  subscription_->pump = std::move(pump);
}

}  // namespace brisel::platform
