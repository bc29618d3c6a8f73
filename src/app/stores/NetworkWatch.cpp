#include "app/stores/NetworkWatch.h"

#include "model/download/NetworkPath.h"

#include <mutex>

namespace brisel::app {

// What a path report reaches: the executor to publish on and the watch, both cleared when the
// watch goes (the path keeps its watchers for its life, which may be longer).
struct NetworkWatch::Relay {
  std::mutex lock;
  platform::MainExecutor* main = nullptr;
  NetworkWatch* owner = nullptr;  // read and cleared on the main thread only
};

NetworkWatch::NetworkWatch(platform::MainExecutor& main, model::NetworkPath* path, QObject* parent)
    : QObject(parent), relay_(std::make_shared<Relay>()) {
  relay_->main = &main;
  relay_->owner = this;
  if (!path) return;
  online_ = path->satisfied();
  std::weak_ptr<Relay> weak = relay_;
  path->onChange([weak, path] {
    // On the monitor's thread: only the flag is read here.
    const bool satisfied = path->satisfied();
    const auto relay = weak.lock();
    if (!relay) return;
    std::lock_guard guard(relay->lock);
    if (!relay->main) return;
    relay->main->post([relay, satisfied] {
      if (relay->owner) relay->owner->setOnline(satisfied);
    });
  });
}

NetworkWatch::~NetworkWatch() {
  std::lock_guard guard(relay_->lock);
  relay_->main = nullptr;
  relay_->owner = nullptr;
}

void NetworkWatch::setOnline(bool online) {
  if (online == online_) return;
  online_ = online;
  emit onlineChanged();
}

}  // namespace brisel::app
