#pragma once

// The rules and texts of the add-funds sheet: which of the wallet's holdings can fund a goal and in
// what order, the Hyperliquid route hints, the receive stage's texts per goal and family, and the
// baseline of balances the deposit watch starts from. Pure.

#include "app/funding/FundingRecords.h"
#include "app/wallets/Holding.h"
#include "wallet/keys/WalletRecord.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app::FundingRules {

// The holdings of the first wallet (as the wallets view model lists them, amounts above 0) that can
// fund `goal`: main networks Relay serves, worth at least a dollar when priced, not the token the goal
// asks for itself; for Hyperliquid by route rank then value, otherwise by value, highest first.
std::vector<Holding> sources(const FundGoal& goal, const std::vector<Holding>& holdings);

// A holding's value in dollars, 0 without a price.
double value(const Holding& holding);

// 0: USDC on Arbitrum; 1: USDC on another EVM network; 2: anything else.
int hlRank(const Holding& holding);

struct Hint {
  std::string text;
  bool best = false;
  bool operator==(const Hint&) const = default;
};
// The Hyperliquid goal's route hint of a holding; none for the other goals.
std::optional<Hint> hlHint(const FundGoal& goal, const Holding& holding);

// Receive stage: the title, the hint for the goal, and the four exchange steps for a family.
std::string receiveTitle(const FundGoal& goal);
std::string tip(const FundGoal& goal);
std::vector<std::string> exchangeSteps(FundFamily family);
// The networks the waiting row names.
std::string waitingNetwork(FundFamily family);
// The waiting row's second line for the watch's reads: before the first has told, "Checking <the
// networks>. This screen updates the moment it lands."; with every network answering, "Checking
// <the networks> live. This screen updates the moment it lands."; else, when `refusal` has the
// sentence of a refused setting for one that doesn't answer, the first such sentence (what the user
// can correct); else "Can't reach <those that don't> right now. Trying again." (the row's networks
// when none of the `watched` answers).
using Refusal = std::function<std::optional<std::string>(const wallet::Chain&)>;
std::string waitingLine(FundFamily family, const std::optional<std::vector<wallet::Chain>>& unanswered,
                        std::size_t watched, const Refusal& refusal = {});
// The logo drawn in the QR code.
std::string familyLogo(FundFamily family);
// The wallet's address of the family ("" for VESK without an account).
std::string address(const wallet::WalletRecord& wallet, FundFamily family);
// The address whole under 19 characters, else its first 8, "…" and its last 6 (characters, not bytes).
std::string addressLine(const std::string& address);

inline constexpr const char* noAccountText =
    "This wallet has no VESK account yet. Add it in Wallets (one approval with your wallet password).";
inline constexpr const char* veskNote =
    "Your VESK account. It becomes active with its first VESK (about 0.01 is enough).";
inline constexpr const char* evmNote = "Same address on Ethereum, Base, Arbitrum, BNB, Polygon and Monad";

// The balances the sheet already showed, in base units by "<chain id>:<symbol>" as the holdings write
// the symbol; holdings whose symbol the chain does not list or whose amount does not parse are left out.
std::map<std::string, wallet::UInt128> known(const std::vector<Holding>& holdings);

}  // namespace brisel::app::FundingRules
