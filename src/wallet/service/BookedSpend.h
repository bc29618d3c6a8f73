#pragma once

// A reviewed move's dollars on the daily limit's ledger from before its transactions leave
// (SpendRule::book): booked under the review's id, so that neither a quit nor a kill during a
// broadcast lets a later start pass the limit. The move's sender tells the booking about each of its
// transactions: when one is handed to its broadcast (sending), and when one of those certainly stayed
// unsent after all (unsent: the node refused it, or it expired without landing). A move that ends
// without going through (ended) takes its spend back only when none of its transactions may have gone
// out. One that went out keeps it whatever came of it: one that landed and failed included, as one
// whose outcome is unknown. SendRecorder tells the booking it carries on its own.

#include "platform/Uuid.h"
#include "wallet/service/Decimal.h"

#include <atomic>
#include <memory>
#include <optional>

namespace brisel::wallet {

class SpendHold;
class SpendRule;

// What a reviewed move counts toward the daily limit: the review it was approved on and the dollars
// that review showed (none, or none above 0: nothing counts).
struct ReviewedSpend {
  platform::Uuid review;
  std::optional<Decimal> usd = std::nullopt;
};

// The spend booked for one move. Copies share one booking; safe from any thread.
class BookedSpend {
 public:
  BookedSpend() = default;  // nothing booked

  // One of the move's transactions is about to be handed to its broadcast: from here on the move may
  // be on the network.
  void sending() const noexcept;
  // A transaction that was handed to its broadcast certainly stayed unsent.
  void unsent() const noexcept;
  // The move ended without going through: its spend goes, under the lock the sends check the limit
  // under, when none of its transactions may be on the network. One that can't be taken back keeps
  // counting, which only errs on the safe side. Only the first call counts.
  void ended() const noexcept;

  // What the move cost came out other than its review showed (an exchange's fill): the booking
  // counts `usd` from now on. One that can't be written keeps the review's dollars.
  void costs(const Decimal& usd) const noexcept;

  // Whether dollars are on the ledger for this booking.
  bool booked() const { return state_ != nullptr; }

 private:
  friend class SpendHold;
  friend class SpendRule;
  struct State {
    std::shared_ptr<SpendRule> rule;
    platform::Uuid review;
    std::atomic<int> out{0};  // transactions handed to a broadcast and not certainly unsent
    std::atomic<bool> ended{false};
  };
  explicit BookedSpend(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace brisel::wallet
