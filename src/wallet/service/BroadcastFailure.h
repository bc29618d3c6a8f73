#pragma once

// Whether a failed broadcast request certainly left the transaction unsent. A JSON-RPC error is the
// node refusing it; a rate limit, a cancelled request or a connection that never opened means the
// node never read it. Any other failure (a time-out, a cut-off or unreadable answer, an HTTP error
// status) may come after the node took the transaction, which must then be treated as possibly sent:
// never signed again with a fresh nonce, and looked up later under its own hash.

#include "platform/Http.h"
#include "wallet/WalletError.h"

#include <exception>

namespace brisel::wallet {

inline bool refusedUnsent(const std::exception& error) {
  if (const auto* wallet = dynamic_cast<const WalletError*>(&error)) {
    if (wallet->kind() == WalletError::Kind::cancelled) return true;
    // JSON-RPC error codes are negative; HTTP statuses are 100-599, of which only 429 is a refusal.
    return wallet->kind() == WalletError::Kind::rpc &&
           (wallet->code() == 429 || wallet->code() < 100 || wallet->code() > 599);
  }
  if (const auto* http = dynamic_cast<const platform::HttpError*>(&error)) {
    using Kind = platform::HttpError::Kind;
    const Kind kind = http->kind();
    return kind == Kind::invalidRequest || kind == Kind::cancelled || kind == Kind::cannotConnect ||
           kind == Kind::tls || kind == Kind::pinnedKeyMismatch;
  }
  return false;
}

}  // namespace brisel::wallet
