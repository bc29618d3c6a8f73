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
//
// A refusal that says the node already has the transaction is no refusal of it: the bytes reached
// that node before (a gateway delivered them twice, or an earlier try's answer was lost), so the
// transaction is known there and keeps its record like one whose outcome is unknown. A refusal for
// the nonce ("nonce too low") is not read that way: another transaction may have taken the nonce.
// EVMClient::sendRawTransaction looks such a refusal up under the transaction's own hash, and a node
// that has it answers as having taken it.

#include "platform/Http.h"
#include "wallet/WalletError.h"
#include "wallet/vesk/VeskClient.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

// unsent: certainly not on the network; unknown: it may be; known: the node says it has it.
enum class BroadcastOutcome { unsent, unknown, known };

// Whether a node's error message says it already has the transaction. The nodes' wordings: geth,
// erigon and reth "already known" (older geth "known transaction: <hash>"), Nethermind
// "AlreadyKnown", Besu "Known transaction", OpenEthereum "Transaction with the same hash was already
// imported.", and a Solana node's "This transaction has already been processed". (ganache has none:
// it answers a repeat as a nonce or replacement refusal, or takes it again.) Read as words of ASCII
// letters in lower case, so "unknown transaction" and "not known" are no match.
inline bool saysAlreadyKnown(std::string_view message) {
  std::vector<std::string> words(1);
  for (const char c : message) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      words.back() += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  const auto at = [&](std::size_t i, std::string_view word) { return i < words.size() && words[i] == word; };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "alreadyknown") return true;
    if (at(i, "already") && (at(i + 1, "known") || at(i + 1, "imported"))) return true;
    if (at(i, "known") && at(i + 1, "transaction")) return true;
    if (at(i, "already") && at(i + 1, "been") && at(i + 2, "processed")) return true;
  }
  return false;
}

inline BroadcastOutcome broadcastOutcome(const std::exception& error) {
  if (const auto* wallet = dynamic_cast<const WalletError*>(&error)) {
    // A wait between rate-limited tries that was stopped: the last try was turned away unread.
    if (wallet->kind() == WalletError::Kind::cancelled) return BroadcastOutcome::unsent;
    if (wallet->kind() != WalletError::Kind::rpc) return BroadcastOutcome::unknown;
    // HTTP statuses are 100-599, of which only 429 (a rate limit) is a refusal; JSON-RPC error codes
    // lie outside them.
    if (wallet->code() == 429) return BroadcastOutcome::unsent;
    if (wallet->code() >= 100 && wallet->code() <= 599) return BroadcastOutcome::unknown;
    return saysAlreadyKnown(wallet->payload()) ? BroadcastOutcome::known : BroadcastOutcome::unsent;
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
