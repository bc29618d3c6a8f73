#pragma once

// The VESK Intents review's rules: the price guard between the preview and the live quote, the
// texts of the approval card and the card itself. What the review works on is the snapshot taken
// when the review button was pressed, never the live sheet. Pure, and safe on any thread.

#include "core/records/Approval.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsToken.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/service/WalletService.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app::IntentsReview {

inline constexpr const char* priceMovedText =
    "The price moved since the preview. Check the new amount and try again.";
inline constexpr const char* successText = "Deposit sent. Tracking the swap.";
// The pause between an approved deposit and the tracker's first look at it, in seconds.
inline constexpr double trackPause = 0.55;

// The sheet as it was at the press.
struct Snapshot {
  platform::Uuid walletID;
  wallet::Chain fromChain;
  std::optional<wallet::Token> fromToken;
  wallet::IntentsPlace to = wallet::IntentsPlace::bitcoin();
  std::string toSym;
  wallet::UInt128 amount = 0;
  std::string amountText;
  std::string fromSym;
  // For a Bitcoin payout the typed address that checked out; none for every other destination.
  std::optional<std::string> recipient;
  bool confidential = false;
  std::vector<wallet::IntentsToken> tokens;
  wallet::UInt128 previewOut = 0;
  wallet::ActionOrigin origin = wallet::ActionOrigin::user;
  bool bridging = false;
};

// The smallest live amount that still counts as the preview's: previewOut less a hundredth of it,
// rounded down; below 100 base units it is the preview itself.
wallet::UInt128 threshold(wallet::UInt128 previewOut);
bool priceHolds(wallet::UInt128 previewOut, wallet::UInt128 liveOut);
// "Bitcoin", "Hyperliquid", or the chain's name.
std::string placeName(const wallet::IntentsPlace& place);
// An address of 15 characters or more as its first 6, "…" and its last 4; a shorter one whole.
std::string shortAddress(const std::string& address);
std::string fromText(const Snapshot& snap);
std::string toText(const Snapshot& snap, const wallet::IntentsQuote& fresh);
std::string title(const Snapshot& snap);

// The approval card of a prepared deposit; `perform` carries it out. Throws WalletError::blocked
// with the first failing check's text (or the hazard text) when the deposit can't be sent.
core::Approval card(const Snapshot& snap, const wallet::IntentsQuote& fresh,
                    const wallet::WalletService::IntentsDeposit& deposit, core::Approval::Operation perform);

}  // namespace brisel::app::IntentsReview
