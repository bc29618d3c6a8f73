#pragma once

// While an approval's operation runs, the review that runs it hears when the move is on the network:
// its last transaction was handed to the network, and all that is left is to wait for its block.
// From then on the review may be closed (the move goes on without it, and its outcome reaches the
// books by itself) and says that the move was sent and is confirming.
//
// The review puts its sink in place on the thread that calls the operation, for the length of the
// call (HandOverScope); the operation reads it there (handOverSink) and gives it to whatever sends
// the move, on whichever thread that runs. An operation that never calls it keeps its review as it
// was: unable to close until the operation ends.

#include <functional>
#include <optional>
#include <string>

namespace brisel::core {

struct HandedOver {
  std::string hash;                     // of the move's last transaction, as the wallet computed it
  std::optional<std::string> explorer;  // its page on the chain's explorer, when the chain has one
  friend bool operator==(const HandedOver&, const HandedOver&) = default;
};

// Called on the sending thread, at most once per transaction; it must not block.
using HandOverSink = std::function<void(const HandedOver&)>;

// The sink of the review whose operation runs on this thread; none outside such a call.
HandOverSink handOverSink();

// Puts `sink` in place on this thread while it lives (the one before comes back after).
class HandOverScope {
 public:
  explicit HandOverScope(HandOverSink sink);
  ~HandOverScope();
  HandOverScope(const HandOverScope&) = delete;
  HandOverScope& operator=(const HandOverScope&) = delete;

 private:
  HandOverSink previous_;
};

}  // namespace brisel::core
