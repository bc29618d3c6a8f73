#pragma once

// The funding review as rules: the approval of a one-step Relay move, of a road through
// Hyperliquid's bridge and of the transfer that finishes a deposit stopped after its first leg, and
// the activity rows written after each. Built from the sheet as it was when Review was pressed, so
// later edits never reach an approval. Pure, and safe on any thread.

#include "app/activity/ActivityItem.h"
#include "app/funding/FundingRecords.h"
#include "app/wallets/Holding.h"
#include "core/records/Approval.h"
#include "platform/Date.h"
#include "platform/Uuid.h"
#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/defi/Relay.h"

#include <optional>
#include <string>

namespace brisel::app::FundReview {

// The sheet at the press.
struct Snapshot {
  platform::Uuid walletID;
  std::string amountText;  // as typed
  Holding source;
  FundGoal goal;
};

inline constexpr const char* kind = "Move funds";
inline constexpr const char* hyperliquidCheck =
    "Deposited into Hyperliquid's own bridge from your wallet, so it's credited to this address";

// "One transaction" below two, else "<n> transactions, one approval with <approval word> each".
std::string steps(int transactions);
// "Under a minute" up to 60 s, else "About <minutes> min".
std::string arrives(std::int64_t seconds);
// The typed amount in base units of the source USDC (6 decimals when the chain does not list it);
// none when it does not read.
std::optional<wallet::UInt128> baseUnits(const Holding& source, const std::string& amountText);
// The typed amount read as a number in the user's locale; 0 when it does not read.
double typedValue(const std::string& amountText);

core::Approval relay(const Snapshot& snap, const wallet::Relay::Quote& quote,
                     core::Approval::Operation perform);
core::Approval hyperliquid(const Snapshot& snap, const wallet::HyperliquidRoute& route,
                           core::Approval::Operation perform);
// The finishing transfer of `amountText` USDC (the arrived amount as text) from Arbitrum.
core::Approval finish(const std::string& amountText, core::Approval::Operation perform);

// The row after an approved move ("Confirmed"), or after one that went out and still confirms
// ("Pending", with its hash and link). `route` is the road taken, none for the one-step move.
ActivityItem moved(const Snapshot& snap, const std::optional<wallet::HyperliquidRoute>& route,
                   platform::Date now, const std::string& status = "Confirmed",
                   std::optional<std::string> tx = std::nullopt,
                   std::optional<std::string> link = std::nullopt);
// The row after the finishing transfer of `amountText` USDC.
ActivityItem finished(const platform::Uuid& walletID, const std::string& amountText, platform::Date now,
                      const std::string& status = "Confirmed", std::optional<std::string> tx = std::nullopt,
                      std::optional<std::string> link = std::nullopt);

}  // namespace brisel::app::FundReview
