/*
 * Decides which holdings can fund a goal and words the sheet's texts for the goal and the chain
 * family. The source list is filtered first and then sorted, with the same route rank that later
 * picks a holding's Hyperliquid hint. The waiting line is chosen from what the watch's reads have
 * told so far, and the balances are turned into exact base units for the watch's starting point.
 * Nothing is kept between calls: each result depends on the arguments and the chain data alone.
 */
#include "app/funding/FundingRules.h"

#include "wallet/defi/Relay.h"

#include <algorithm>

namespace brisel::app::FundingRules {

double value(const Holding& holding) { return holding.price ? holding.amount * *holding.price : 0; }

std::vector<Holding> sources(const FundGoal& goal, const std::vector<Holding>& holdings) {
  std::vector<Holding> out;
  for (const auto& h : holdings) {
    if (h.chain.isTestnet) continue;
    if (!wallet::Relay::Place::chain(h.chain).relayID()) continue;
    // Without a price the worth is unknown, so the holding stays. With one, 0.5 at $1.50 is $0.75
    // and is dropped, while exactly $1 stays.
    if (h.price && value(h) < 1.0) continue;
    // Both chain and symbol must match: for USDC on Arbitrum, USDC on another chain remains a
    // source.
    if (goal.kind == FundGoal::Kind::token && h.chain.id == goal.chain && h.symbol == goal.symbol) continue;
    out.push_back(h);
  }
  const bool hl = goal.kind == FundGoal::Kind::hyperliquid;
  // For Hyperliquid the rank outweighs value, so $5 of USDC on Arbitrum comes before $900 of
  // another coin. Holdings of equal value, such as unpriced ones at 0, keep their incoming order
  // because the sort is stable.
  std::stable_sort(out.begin(), out.end(), [hl](const Holding& a, const Holding& b) {
    if (hl && hlRank(a) != hlRank(b)) return hlRank(a) < hlRank(b);
    return value(a) > value(b);
  });
  return out;
}

int hlRank(const Holding& holding) {
  if (holding.symbol != "USDC" || holding.chain.kind != wallet::ChainKind::evm) return 2;
  return holding.chain.id == "arbitrum" ? 0 : 1;
}

// Judges the whole holding, not an amount typed later. Only USDC on Arbitrum from 5 up is marked
// best.
std::optional<Hint> hlHint(const FundGoal& goal, const Holding& holding) {
  if (goal.kind != FundGoal::Kind::hyperliquid) return std::nullopt;
  static constexpr const char* underFive = "Under 5 USDC: goes through Relay";
  switch (hlRank(holding)) {
    case 0:
      if (holding.amount >= 5.0) return Hint{"Straight into Hyperliquid's bridge, about $0.01", true};
      return Hint{underFive, false};
    case 1:
      if (holding.amount >= 5.1) return Hint{"The cheapest route is picked when you enter an amount", false};
      return Hint{underFive, false};
    default:
      return Hint{"Through Relay; the first deposit to a new account costs about $1.20 extra", false};
  }
}

std::string receiveTitle(const FundGoal& goal) {
  return goal.kind == FundGoal::Kind::wallet ? "Add funds" : "Add money to your wallet";
}

std::string tip(const FundGoal& goal) {
  switch (goal.kind) {
    case FundGoal::Kind::wallet:
      return "Pick the right network when you send: USDC on Base or Arbitrum costs cents; Ethereum costs "
             "dollars.";
    case FundGoal::Kind::hyperliquid:
      return "Cheapest: send USDC on Arbitrum or Base. Brisel moves it to Hyperliquid for you, usually for a "
             "few cents.";
    case FundGoal::Kind::token:
      break;
  }
  const auto* chain = fundGoalChain(goal);
  return "Send " + goal.symbol + " on " + (chain ? chain->name : goal.chain) +
         " directly, or any coin on any network listed: Brisel can convert it.";
}

std::vector<std::string> exchangeSteps(FundFamily family) {
  std::string third;
  switch (family) {
    case FundFamily::evm:
      third = "Network: Arbitrum One or Base. Paste the address above.";
      break;
    case FundFamily::solana:
      third = "Network: Solana. Paste the Solana address above.";
      break;
    case FundFamily::vesk:
      third = "Network: VESK. Paste the VESK account above (no memo needed).";
      break;
  }
  return {"In your exchange app, open Withdraw (or Send).", "Choose USDC (or the coin you have).", third,
          "Withdraw, then come back here. It usually lands in 1\u20133 minutes."};
}

std::string waitingNetwork(FundFamily family) {
  if (family == FundFamily::evm) return "Base, Arbitrum and every EVM network";
  return std::string(rawValue(family));
}

std::string waitingLine(FundFamily family, const std::optional<std::vector<wallet::Chain>>& unanswered,
                        std::size_t watched, const Refusal& refusal) {
  const std::string network = waitingNetwork(family);
  // None means no read has told yet, while an empty list means every network answered. The two
  // must stay apart, since only the second may say "live".
  if (!unanswered) return "Checking " + network + ". This screen updates the moment it lands.";
  if (unanswered->empty()) return "Checking " + network + " live. This screen updates the moment it lands.";
  // An empty function would throw when called, so it is tested first. The order of `unanswered`
  // decides which sentence wins.
  if (refusal) {
    for (const auto& chain : *unanswered)
      if (auto sentence = refusal(chain)) return std::move(*sentence);
  }
  std::string names;
  if (unanswered->size() >= watched) {
    names = network;
  } else {
    for (std::size_t i = 0; i < unanswered->size(); ++i) {
      // The last name is joined with " and ", earlier ones with a comma: three chains read "A, B
      // and C", two read "A and B".
      if (i > 0) names += i + 1 == unanswered->size() ? " and " : ", ";
      names += (*unanswered)[i].name;
    }
  }
  return "Can't reach " + names + " right now. Trying again.";
}

std::string familyLogo(FundFamily family) {
  switch (family) {
    case FundFamily::evm:
      return "ethereum";
    case FundFamily::solana:
      return "solana";
    case FundFamily::vesk:
      break;
  }
  return "vesk";
}

std::string address(const wallet::WalletRecord& wallet, FundFamily family) {
  switch (family) {
    case FundFamily::evm:
      return wallet.evmAddress;
    case FundFamily::solana:
      return wallet.solanaAddress;
    case FundFamily::vesk:
      break;
  }
  return wallet.veskAccount.value_or("");
}

namespace {

// The byte offsets where each UTF-8 character of `text` starts.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so any byte that fails this test begins a
    // character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

}  // namespace

std::string addressLine(const std::string& address) {
  const auto starts = characterStarts(address);
  // The limit also keeps both indexes below in range. With 42 characters, 0 to 7 and 36 to 41
  // remain around the ellipsis.
  if (starts.size() < 19) return address;
  return address.substr(0, starts[8]) + "\u2026" + address.substr(starts[starts.size() - 6]);
}

std::map<std::string, wallet::UInt128> known(const std::vector<Holding>& holdings) {
  std::map<std::string, wallet::UInt128> out;
  for (const auto& h : holdings) {
    int decimals = 0;
    // The chain's own coin takes its decimals from the chain, so it is matched before the token
    // list is asked.
    if (h.symbol == h.chain.nativeSymbol) {
      decimals = h.chain.nativeDecimals;
    } else if (const auto token = h.chain.token(h.symbol)) {
      decimals = token->decimals;
    } else {
      continue;
    }
    try {
      // Parses the exact text, not the floating-point amount, so no base unit is lost to rounding.
      // The right side is evaluated before the map entry is made, so a failed parse leaves no zero
      // entry behind. A repeated key takes the later holding's balance.
      out[h.chain.id + ":" + h.symbol] = wallet::Units::parse(h.exact, decimals);
    } catch (const std::exception&) {}
  }
  return out;
}

}  // namespace brisel::app::FundingRules
