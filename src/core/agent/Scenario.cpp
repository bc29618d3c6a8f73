/*
 * Keeps the fixed list of example requests and turns a prompt's text back into its short label.
 * label() walks the list that all() builds, so an edit to an entry's prompt there also changes
 * which text is recognised.
 */
#include "core/agent/Scenario.h"

#include "core/records/Equivalence.h"

namespace brisel::core {

const std::vector<Scenario>& Scenario::all() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const std::vector<Scenario> catalogue{
      {"Reverse a vault", "Reverse engineer this 24% USDC vault: 0x9c4e\u2026a71b"},
      {"Trade the news", "What news is moving the market today?"},
      {"ETH news", "Tell me more about the ETH ETF staking approval"},
      {"Build a bot", "Build a Telegram bot that sends me HYPE news every morning"},
      {"DeFi ideas", "What DeFi opportunities should I look at?"},
      {"Volatile coins", "Which coins are volatile enough to trade right now?"},
      {"Analyze $PENGU", "Should I buy $PENGU?"},
      {"Long HYPE", "Long HYPE 5x on Hyperliquid, stop at $22"},
      {"Earn on USDC", "Best safe yield for 10k USDC?"},
      {"Buy API access", "Buy GPT API credits and add it to my tools"},
      {"Farm Monad", "Farm the Monad airdrop for me"},
      {"Explain my bot", "Draw how my funding-rate arb bot works"},
      {"Inbox & bills", "Summarize my inbox and pay what is due"},
      {"Pay someone", "Pay 200 USDC to alice.eth on Friday"},
      {"Join a presale", "Join the token presale at https://presale.example.org"},
      {"Ship my app", "The budgeting app frontend is done. Wire up the APIs."},
      {"Launch a token", "Launch my own token on a token launchpad"},
  };
  return catalogue;
}

std::string Scenario::label(std::string_view suggestion) {
  for (const auto& entry : all()) {
    if (canonicallyEqual(entry.prompt, suggestion)) return entry.chip;
  }
  return std::string(suggestion);
}

}  // namespace brisel::core
