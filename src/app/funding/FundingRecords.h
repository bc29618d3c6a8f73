#pragma once

// The small values "Add funds" shares between its sheet, the deposit watcher and the deposit views:
// what a funding goal is called, the sheet's stages and the chain families a deposit can come in on,
// and what the watcher reports when a balance rose. Nothing of them is stored.

#include "app/appmodel/AppModel.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

using FundGoal = AppModel::FundGoal;

// "wallet", "hl", or the chain id, "-" and the symbol: the identity the root presents the sheet by.
std::string fundGoalID(const FundGoal& goal);
// "Add funds", "Fund Hyperliquid", or "Get <symbol> on <chain name>".
std::string fundGoalTitle(const FundGoal& goal);
// The source list's subtitle: "Into your wallet", "USDC margin for trading", "<symbol> on <chain name>".
std::string fundGoalLine(const FundGoal& goal);
// The listed token a token goal asks for; none for the other goals, for the chain's own coin, and
// for a symbol the chain does not list.
std::optional<wallet::Token> fundGoalToken(const FundGoal& goal);
// The chain a token goal names (an id of the chain table), or none.
const wallet::Chain* fundGoalChain(const FundGoal& goal);

enum class FundStage { source, amount, receive, anyChain };

enum class FundFamily { evm, solana, vesk };
inline constexpr std::array<FundFamily, 3> allFundFamilies{FundFamily::evm, FundFamily::solana,
                                                           FundFamily::vesk};
// "EVM networks", "Solana", "VESK": also the family picker's titles.
std::string_view rawValue(FundFamily family);
// Exactly one of the three raw values, else none.
std::optional<FundFamily> fundFamily(std::string_view raw);

// A balance that rose while the receive stage watched: where, what, how much in whole units, and
// its dollar value when a price is known. Two arrivals are equal when those four are.
struct DepositArrival {
  wallet::Chain chain = {};
  std::string symbol = {};
  double amount = 0;
  std::optional<double> usd = {};
  // Whether the chain's settled state already shows it: false for a Base deposit seen only in the
  // pre-confirmed (pending) state. With the balance it reached and its token, for a later check.
  bool confirmed = true;
  wallet::UInt128 reached = 0;
  std::optional<wallet::Token> token = {};

  friend bool operator==(const DepositArrival& a, const DepositArrival& b) {
    return a.chain == b.chain && a.symbol == b.symbol && a.amount == b.amount && a.usd == b.usd;
  }
};

}  // namespace brisel::app
