/*
 * Turns a funding goal into its identity, texts and token, and a chain family into its raw text
 * and back. The wallet and Hyperliquid goals return from inside each switch, so only a token goal
 * reaches the code below it, where the goal's chain and symbol are read. Chain lookups go through
 * one function, and its null answer is handled by each caller: texts fall back to the raw id, the
 * token to none.
 */
#include "app/funding/FundingRecords.h"

namespace brisel::app {

const wallet::Chain* fundGoalChain(const FundGoal& goal) {
  if (goal.kind != FundGoal::Kind::token) return nullptr;
  return wallet::Chain::withId(goal.chain);
}

namespace {

// A token goal's chain name; the id itself for an id the table does not have.
std::string chainName(const FundGoal& goal) {
  const auto* chain = fundGoalChain(goal);
  return chain ? chain->name : goal.chain;
}

}  // namespace

std::string fundGoalID(const FundGoal& goal) {
  switch (goal.kind) {
    case FundGoal::Kind::wallet:
      return "wallet";
    case FundGoal::Kind::hyperliquid:
      return "hl";
    case FundGoal::Kind::token:
      break;
  }
  return goal.chain + "-" + goal.symbol;
}

std::string fundGoalTitle(const FundGoal& goal) {
  switch (goal.kind) {
    case FundGoal::Kind::wallet:
      return "Add funds";
    case FundGoal::Kind::hyperliquid:
      return "Fund Hyperliquid";
    case FundGoal::Kind::token:
      break;
  }
  return "Get " + goal.symbol + " on " + chainName(goal);
}

std::string fundGoalLine(const FundGoal& goal) {
  switch (goal.kind) {
    case FundGoal::Kind::wallet:
      return "Into your wallet";
    case FundGoal::Kind::hyperliquid:
      return "USDC margin for trading";
    case FundGoal::Kind::token:
      break;
  }
  return goal.symbol + " on " + chainName(goal);
}

std::optional<wallet::Token> fundGoalToken(const FundGoal& goal) {
  const auto* chain = fundGoalChain(goal);
  // The null test has to come first, because the symbol test reads the chain.
  if (!chain || goal.symbol == chain->nativeSymbol) return std::nullopt;
  return chain->token(goal.symbol);
}

std::string_view rawValue(FundFamily family) {
  switch (family) {
    case FundFamily::evm:
      return "EVM networks";
    case FundFamily::solana:
      return "Solana";
    case FundFamily::vesk:
      break;
  }
  return "VESK";
}

std::optional<FundFamily> fundFamily(std::string_view raw) {
  // Searches through `rawValue`, so both directions share one set of texts. The match is
  // case-sensitive: "Solana" is found, "solana" is not.
  for (const auto family : allFundFamilies) {
    if (rawValue(family) == raw) return family;
  }
  return std::nullopt;
}

}  // namespace brisel::app
