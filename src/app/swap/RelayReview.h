#pragma once

// The Relay review's rules: when a quote is old enough to ask again, the price guard in decimal
// arithmetic, the approval card, and the notice each final status gives. The card is built from the
// sheet as it was at the press. Pure, and safe on any thread.

#include "app/shell/Toasts.h"
#include "core/records/Approval.h"
#include "platform/Date.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/defi/Relay.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/service/PolicyVerdict.h"

#include <optional>
#include <string>
#include <utility>

namespace brisel::app::RelayReview {

inline constexpr double freshSeconds = 20;  // a quote this old or younger is used as it is
inline constexpr double settlePause = 3;    // between the approval and the first balance refresh
inline constexpr double settleEvery = 4;
inline constexpr double settleTimeout = 180;
inline constexpr const char* unreadableText = "Relay didn't say how much you'd get. Try again.";
inline constexpr const char* priceMovedText =
    "The price moved since the preview. Check the new amount and try again.";

// The sheet as it was at the press.
struct Snapshot {
  platform::Uuid walletID;
  std::string amountText;
  std::string fromSym, toSym;
  wallet::Chain fromChain;
  wallet::IntentsPlace to = wallet::IntentsPlace::bitcoin();
  wallet::ActionOrigin origin = wallet::ActionOrigin::user;
  bool bridging = false;
};

// Whether a quote that arrived `at` must be asked again `now` (older than 20 s).
bool stale(const platform::Date& at, const platform::Date& now);
// Whether the new amount out holds against the old one (new ≥ old − old / 100, in decimals); none
// when either text does not read as a decimal number.
std::optional<bool> priceHolds(const std::string& oldOut, const std::string& newOut);
// The transactions the person signs: one per Solana step, one per call of an EVM step.
int transactions(const wallet::Relay::Quote& quote);
// The dollar value the policy weighs: the output's value plus the fees, when the value is known.
std::optional<double> value(const wallet::Relay::Quote& quote);
core::Approval card(const Snapshot& snap, const wallet::Relay::Quote& quote,
                    const wallet::PolicyVerdict& verdict, core::Approval::Operation perform);
// The notice of a settled request's status; none for a status that is not one of the final ones.
std::optional<std::pair<std::string, Toasts::Kind>> notice(const std::optional<std::string>& status,
                                                           const std::string& placeName);

}  // namespace brisel::app::RelayReview
