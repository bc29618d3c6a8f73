#pragma once

// The pending book's own poll: while the book holds a transaction, its outcome is looked up on its
// chain every few seconds and the books are settled by it, so that a send handed to the network
// settles by itself once its block comes, with nothing else waiting for it and no refresh by hand.
//
// One worker of its own, woken by the book's changes and asleep while the book is empty. A round of
// look-ups is its owner's (Round): the worker asks for one and waits for its end with a stop path, so
// stopping never waits for the loop the round runs on. Rounds come every `every` while any
// transaction went on record less than `young` ago, and every `later` once all are older (a
// transaction that stays unknown for long is seldom settled in the next seconds, and each look costs
// the node a request or two); a change of the book ends such a long pause.

#include "platform/Date.h"
#include "wallet/service/PendingSends.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace brisel::wallet {

// How often the poll looks (see PendingPoll).
struct PendingPollTiming {
  std::chrono::milliseconds every{2000};
  std::chrono::milliseconds later{30000};
  std::chrono::seconds young{120};
};

class PendingPoll {
 public:
  using Timing = PendingPollTiming;
  // One look at every entry of the book and the settlement of what it found; `done` (callable once,
  // from any thread) when it has ended. A round that never ends holds the poll until it stops.
  using Round = std::function<void(std::function<void()> done)>;

  PendingPoll(std::shared_ptr<PendingSends> book, Round round, Timing timing = {},
              std::function<platform::Date()> now = platform::Date::now);
  // Stops and joins the worker.
  ~PendingPoll();
  PendingPoll(const PendingPoll&) = delete;
  PendingPoll& operator=(const PendingPoll&) = delete;

  // Starts the worker (nothing when it runs). The first round comes `every` after the book holds an
  // entry.
  void start();
  // Stops the worker and joins it; a round it waits for is left to end on its own. Nothing when it
  // doesn't run.
  void stop();
  bool running() const { return worker_.joinable(); }
  // How many rounds have ended so far.
  std::uint64_t rounds() const;

 private:
  struct State;
  void run(std::stop_token stop);

  std::shared_ptr<PendingSends> book_;
  Round round_;
  Timing timing_;
  std::function<platform::Date()> now_;
  std::shared_ptr<State> state_;
  std::uint64_t listener_ = 0;
  std::jthread worker_;
};

}  // namespace brisel::wallet
