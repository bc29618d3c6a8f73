#pragma once

// The one rule every sender of the wallet applies when a broadcast request fails: whether the
// transaction certainly stayed unsent, or its outcome is unknown.
//
// Unsent takes proof, read from what the node's answer says, never from the mere fact that it is an
// error. The proofs:
// - a failure before any byte of the request was handed to the network (a refused request, a name or
//   connection that failed, a TLS handshake, a stop while waiting for a connection or between
//   rate-limited tries);
// - a rate limit (HTTP 429, JSON-RPC -32005), which turns the request away unread;
// - a JSON-RPC error whose code says the request itself was not taken (a parse error, an invalid
//   request or parameters, an unknown method, a rejected transaction);
// - an error whose words are known to mean the transaction was judged and turned away (saysNotTaken:
//   its nonce, a fee too low or underpriced, insufficient funds, an invalid signature or parameters,
//   a failed preflight), and the VESK chain's own refusal of the transaction (INVALID_TRANSACTION) or
//   of the request (PARSE_ERROR).
// Everything else may come after the node took the transaction: a stop, a time-out or a reset once the
// request went out (the app quitting included), an answer cut off or unreadable, an HTTP error status
// from a gateway, a node's internal error or its own time-out ("request timed out", "context deadline
// exceeded"), a VESK node's INTERNAL_ERROR or TIMEOUT_ERROR, an error that names no cause. Such a
// transaction is treated as possibly sent: it keeps its record (pending book, send log, spend,
// payment), is never signed again with a fresh nonce, and is looked up later under its own hash.
//
// A refusal that says the node already has the transaction is no refusal of it: the bytes reached
// that node before (a gateway delivered them twice, or an earlier try's answer was lost), so the
// transaction is known there and keeps its record like one whose outcome is unknown. A refusal for
// the nonce ("nonce too low") is not read that way: another transaction may have taken the nonce.
// EVMClient::sendRawTransaction looks every refusal up under the transaction's own hash: a node that
// has it answers as having taken it, and one that can't be asked leaves the outcome unknown.

#include "platform/Http.h"
#include "wallet/WalletError.h"
#include "wallet/rpc/NodeRefusal.h"
#include "wallet/vesk/VeskClient.h"

#include <exception>

namespace brisel::wallet {

// unsent: certainly not on the network; unknown: it may be; known: the node says it has it.
enum class BroadcastOutcome { unsent, unknown, known };

inline BroadcastOutcome broadcastOutcome(const std::exception& error) {
  if (const auto* wallet = dynamic_cast<const WalletError*>(&error)) {
    // A wait between rate-limited tries that was stopped: the last try was turned away unread.
    if (wallet->kind() == WalletError::Kind::cancelled) return BroadcastOutcome::unsent;
    switch (readNodeRefusal(*wallet)) {
      case NodeRefusal::notTaken:
        return BroadcastOutcome::unsent;
      case NodeRefusal::alreadyKnown:
        return BroadcastOutcome::known;
      case NodeRefusal::unclear:
        return BroadcastOutcome::unknown;
    }
  }
  if (const auto* chain = dynamic_cast<const VeskClient::RPCError*>(&error)) {
    // The chain judged the transaction and refused it, or could not read the request. Its time-out,
    // an internal error or an error without a cause may come after it took the transaction.
    return chain->cause() == "INVALID_TRANSACTION" || chain->cause() == "PARSE_ERROR"
               ? BroadcastOutcome::unsent
               : BroadcastOutcome::unknown;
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
