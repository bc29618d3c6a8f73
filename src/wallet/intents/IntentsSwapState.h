#pragma once

// One answer of Drovo's status call for a deposit address, read leniently: a member that is missing
// or of the wrong shape reads as unknown. Whether the answer named a status at all is kept
// (knownStatus), so that an unreadable answer never overwrites what is known of a swap.

#include "platform/Date.h"
#include "wallet/JSON.h"
#include "wallet/Units.h"
#include "wallet/intents/IntentsStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

struct IntentsSwapState {
  // One transaction the answer names.
  struct Tx {
    std::string hash;
    std::optional<std::string> url;  // the service's explorer link
    friend bool operator==(const Tx&, const Tx&) = default;
  };

  // Never fails: an answer that is no object reads as pendingDeposit with nothing known.
  explicit IntentsSwapState(const JSON& answer);
  IntentsSwapState() = default;

  IntentsStatus status = IntentsStatus::pendingDeposit;
  std::optional<platform::Date> updatedAt;
  std::optional<std::string> amountInFormatted;
  std::optional<std::string> amountOutFormatted;
  std::optional<double> amountOutUSD;
  std::optional<UInt128> refundedAmount;
  std::optional<std::string> refundedFormatted;
  std::optional<std::string> refundReason;
  std::optional<std::string> depositedFormatted;
  std::vector<Tx> originTxs;
  std::vector<Tx> destinationTxs;
  std::vector<std::string> veskTxs;
  std::optional<std::string> refundTo;
  // The answer's "status" was one of the seven; false when it was missing, unknown or unreadable and
  // `status` is only the stand-in pendingDeposit.
  bool knownStatus = false;

  friend bool operator==(const IntentsSwapState&, const IntentsSwapState&) = default;
};

}  // namespace brisel::wallet
