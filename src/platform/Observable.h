#pragma once

// A value that tells its observers when it changes. Observable classes keep one per observable field
// and expose a getter plus `connect`; the UI layer bridges the notification to a property signal.
//
//   platform::Observable<int> count{0};
//   auto id = count.connect([](const int& now) { ... });
//   count.set(1);   // notifies; set(1) again does not
//
// Observers run synchronously inside `set`, on the caller's thread, in the order they connected. An
// observable belongs to one thread (the main executor's for stores); it has no lock of its own.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace brisel::platform {

template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;
  using Connection = std::size_t;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return value_; }
  operator const T&() const { return value_; }  // NOLINT: reads like the field it stands for

  // Stores `next` and notifies the observers, but only when it differs from the current value.
  // Returns whether it did.
  bool set(T next) {
    if (next == value_) return false;
    value_ = std::move(next);
    notify();
    return true;
  }

  // Changes the value in place through `edit`, notifying when the result differs from before.
  template <class F>
  bool modify(F&& edit) {
    T next = value_;
    std::forward<F>(edit)(next);
    return set(std::move(next));
  }

  // Observing is not a change of the value, so it works through a const reference too.
  Connection connect(Observer observer) const {
    observers_.push_back({++lastConnection_, std::move(observer)});
    return lastConnection_;
  }

  void disconnect(Connection connection) const {
    std::erase_if(observers_, [&](const auto& entry) { return entry.first == connection; });
  }

 private:
  void notify() {
    // A copy, so an observer may connect or disconnect others while it runs.
    const auto observers = observers_;
    for (const auto& [connection, observer] : observers) observer(value_);
  }

  T value_{};
  mutable std::vector<std::pair<Connection, Observer>> observers_;
  mutable Connection lastConnection_ = 0;
};

}  // namespace brisel::platform
