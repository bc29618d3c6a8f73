#pragma once

// The one rule every sender of the wallet applies when a broadcast request fails: whether the
// transaction certainly stayed unsent, or its outcome is unknown.
//
// Unsent takes proof. The node's own refusal is one: a JSON-RPC error (the chain's own error for a
// VESK node, except its time-out, after which the transaction may still execute), or a rate limit
// (HTTP 429), which turns the request away unread; a failure before any byte of the request was
// handed to the network (a refused request, a name or connection that failed, a TLS handshake, a stop
// while waiting for a connection or between rate-limited tries) is another. Everything else may come
// after the node took the transaction: a stop, a time-out or a reset once the request went out (the
// app quitting included), an answer cut off or unreadable, an HTTP error status from a gateway. Such a
// transaction is treated as possibly sent: it keeps its record (pending book, send log, spend,
// payment), is never signed again with a fresh nonce, and is looked up later under its own hash.

#include "platform/Http.h"
#include "wallet/WalletError.h"
#include "wallet/vesk/VeskClient.h"

#include <exception>

namespace brisel::wallet {

enum class BroadcastOutcome { unsent, unknown };

inline BroadcastOutcome broadcastOutcome(const std::exception& error) {
  if (const auto* wallet = dynamic_cast<const WalletError*>(&error)) {
    // A wait between rate-limited tries that was stopped: the last try was turned away unread.
    if (wallet->kind() == WalletError::Kind::cancelled) return BroadcastOutcome::unsent;
    // JSON-RPC error codes are outside the HTTP statuses 100-599, of which only 429 is a refusal.
    const bool refused = wallet->kind() == WalletError::Kind::rpc &&
                         (wallet->code() == 429 || wallet->code() < 100 || wallet->code() > 599);
    return refused ? BroadcastOutcome::unsent : BroadcastOutcome::unknown;
  }
  if (const auto* chain = dynamic_cast<const VeskClient::RPCError*>(&error)) {
    // The node only stopped waiting for the outcome: the transaction itself may still execute.
    return chain->cause() == "TIMEOUT_ERROR" ? BroadcastOutcome::unknown : BroadcastOutcome::unsent;
  }
  if (const auto* http = dynamic_cast<const platform::HttpError*>(&error)) {
    return http->requestSent() ? BroadcastOutcome::unknown : BroadcastOutcome::unsent;
  }
  return BroadcastOutcome::unknown;
}

// Whether the failed broadcast certainly left the transaction unsent, so that its record may go.
inline bool refusedUnsent(const std::exception& error) {
  return broadcastOutcome(error) == BroadcastOutcome::unsent;
}

}  // namespace brisel::wallet
