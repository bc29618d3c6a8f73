#pragma once

// The app's record of one VESK Intents swap whose one-time deposit address was paid into or handed
// out. The deposit address is its identity.

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "wallet/JSON.h"
#include "wallet/intents/IntentsStatus.h"

#include <optional>
#include <string>

namespace brisel::wallet {

struct TrackedSwap {
  std::string depositAddress;
  std::optional<std::string> depositMemo;
  std::optional<platform::Uuid> walletID;
  std::string from;                        // short display text of what goes in
  std::string to;                          // and of what comes out
  std::optional<std::string> fromChainID;  // none for a deposit made from outside the app
  std::string toPlaceName;
  platform::Date created;
  std::optional<platform::Date> deadline;
  std::optional<std::string> txHash;
  IntentsStatus status = IntentsStatus::pendingDeposit;
  std::optional<std::string> delivered;  // as the status answer formats it
  std::optional<std::string> refunded;   // formatted, or the base-unit digits
  bool external = false;                 // the deposit comes from outside the app

  // The swap's page on the VESK Intents explorer, when that makes a valid URL.
  std::optional<std::string> explorer() const;

  // Every field under its own name; optional fields without a value are left out. Dates are seconds
  // since 2001, the wallet id upper-case text and the status its raw text.
  JSON toJSON() const;
  // Throws WalletError::badResponse for a missing required key, a wrong type or an unknown status.
  static TrackedSwap fromJSON(const JSON& value);

  friend bool operator==(const TrackedSwap&, const TrackedSwap&) = default;
};

}  // namespace brisel::wallet
