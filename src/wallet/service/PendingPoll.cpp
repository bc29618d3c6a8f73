#include "wallet/service/PendingPoll.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace brisel::wallet {

// What the worker, the book's listener and a round's end share: a round's end may come after the
// poll is gone.
struct PendingPoll::State {
  std::mutex lock;
  std::condition_variable_any wake;
  bool changed = false;  // the book changed since the worker last looked
  std::uint64_t asked = 0;
  std::uint64_t ended = 0;
};

PendingPoll::PendingPoll(std::shared_ptr<PendingSends> book, Round round, Timing timing,
                         std::function<platform::Date()> now)
    : book_(std::move(book)),
      round_(std::move(round)),
      timing_(timing),
      now_(std::move(now)),
      state_(std::make_shared<State>()) {}

PendingPoll::~PendingPoll() { stop(); }

void PendingPoll::start() {
  if (worker_.joinable() || !book_ || !round_) return;
  listener_ = book_->listen([state = state_] {
    {
      std::lock_guard guard(state->lock);
      state->changed = true;
    }
    state->wake.notify_all();
  });
  worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void PendingPoll::stop() {
  if (!worker_.joinable()) return;
  worker_.request_stop();
  worker_.join();
  worker_ = std::jthread();
  book_->unlisten(listener_);
}

std::uint64_t PendingPoll::rounds() const {
  std::lock_guard guard(state_->lock);
  return state_->ended;
}

void PendingPoll::run(std::stop_token stop) {
  const auto state = state_;
  while (!stop.stop_requested()) {
    std::vector<PendingSends::Entry> entries;
    {
      std::lock_guard guard(state->lock);
      state->changed = false;
    }
    try {
      entries = book_->entries();
    } catch (const std::exception&) {
      // An unreadable book is read again at its next change.
    }
    std::unique_lock guard(state->lock);
    if (entries.empty()) {
      state->wake.wait(guard, stop, [&] { return state->changed; });
      continue;
    }
    const platform::Date now = now_ ? now_() : platform::Date::now();
    const bool young = std::any_of(entries.begin(), entries.end(), [&](const PendingSends::Entry& entry) {
      return now.secondsSince(entry.date) < static_cast<double>(timing_.young.count());
    });
    // A change during a short pause (another send, one settled) doesn't cut it short: the next round
    // looks at the book as it is then. One during a long pause does, so that a new send is looked at
    // within the short pause.
    if (young) {
      state->wake.wait_for(guard, stop, timing_.every, [] { return false; });
    } else if (state->wake.wait_for(guard, stop, timing_.later, [&] { return state->changed; })) {
      continue;
    }
    if (stop.stop_requested()) return;
    const std::uint64_t round = ++state->asked;
    guard.unlock();
    const auto ended = [state, round] {
      {
        std::lock_guard lock(state->lock);
        state->ended = std::max(state->ended, round);
      }
      state->wake.notify_all();
    };
    try {
      round_(ended);
    } catch (const std::exception&) {
      ended();  // a round that could not start is over
    }
    guard.lock();
    state->wake.wait(guard, stop, [&] { return state->ended >= round; });
  }
}

}  // namespace brisel::wallet
