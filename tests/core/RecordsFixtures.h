/*
 * Supplies a sample approval and a list of cards, each paired with its JSON member name, for tests
 * to encode, decode and compare. The approval is built first and placed inside the cards that
 * carry one. Both functions return new values on each call, so a test can change what it gets
 * without affecting another, and both are inline so that several sources can include the header.
 */
#pragma once

// Small, fully populated records for the record tests: every card kind once, with nested approvals,
// optional fields both present and absent, and texts outside ASCII.

#include "core/records/Card.h"
#include "core/records/Message.h"

#include <string>
#include <string_view>
#include <vector>

namespace brisel::core::testing {

// An approval as a wallet would prepare it, with everything that is never stored filled in too.
inline Approval sampleApproval(std::string title = "Send 25 USDC on Base") {
  // Arguments go by position. The first five are the kind, title, lines, checks and success text
  // that a stored approval also has; the receipt card, the trade, the list of texts and the
  // callable follow. The lambda just returns a fixed string, so calling it has no side effects.
  return Approval("Send", std::move(title),
                  {{"To", "0x8ba1f109551bD432803012645Ac136ddd64DBA72"}, {"Network", "Base"}},
                  {"Address checked", "Within your daily limit"}, "Sent 25 USDC.",
                  Card::receipt("Receipt", {{"Amount", "25 USDC"}, {"Fee", "≈ $0.01"}}),
                  LiveTrade{"ETH", "ETH long", "long", 3120.5, 3400.0, std::nullopt, 2650.25, 0.5},
                  {"First send to this address"}, [] { return std::string("0xabc"); });
}

// The name is a view and owns nothing. It stays valid after the list is returned because the
// samples use string literals; a name built at run time would dangle.
struct KindSample {
  std::string_view name;  // the JSON member of the kind
  Card card;
};

// One card of each of the 26 kinds, in declaration order.
inline std::vector<KindSample> everyKindOfCard() {
  // Shared by the perpTicket card and by one tag of the opportunities card. The inbox card gets
  // its own title, and apiBuy gets an approval with empty lists and no callable, which covers the
  // bare form.
  const Approval approval = sampleApproval();
  // Built ahead of the list because the result card takes a whole Receipt, while the receipt card
  // is made from a title and lines.
  Receipt receipt{"Swap done",
                  {{"Paid", "100 USDC"}},
                  {{"Rate", "1 ETH = 3120 USDC"}},
                  {Slice{"ETH", 60.5, 0x8E73CF}, Slice{"USDC", 39.5, 0xFFFFFF}},
                  "Settled in 4 s"};
  // A new card kind needs an entry here, or tests that loop over the list won't cover it. Many
  // entries hold edge values that should survive a round trip: negative and zero bars, an empty
  // pair in the receipt, a cluster of zeros, an opportunity without tags and an empty suggestion.
  // The buildProgress, apiCheckout and flapLaunch cards take no arguments. Elements of an
  // initializer list are copied into the vector, so Card has to stay copyable.
  return {
      {"bars", Card::bars("Yields",
                          {BarRow("Aave", 4.25, "4.25%", true), BarRow("Café", -0.5, "−0.5%", false, "risky"),
                           BarRow("Zero", 0, "0", false, std::nullopt, Tone::amber)})},
      {"receipt", Card::receipt("Sent", {{"To", "alice.eth"}, {}})},
      {"result", Card::result(receipt)},
      {"token",
       Card::token(TokenSpec{"SOL",
                             "Solana",
                             142.37,
                             -3.2,
                             42,
                             {{"MC", "$66B"}},
                             {ChartMark{140, "entry", Tone::green}, ChartMark{150.5, "tp", Tone::lilac}}})},
      {"price", Card::price("ETH", "$3,120", 30, 7)},
      {"pnl", Card::pnl("PnL", "+$12", 7, -3)},
      {"holders",
       Card::holders("Spread out", {Cluster{0.25, -0.5, 12, 3.5, 0x00FF00}, Cluster{0, 0, 0, 0, 0}},
                     {{"Top 10", "18%"}})},
      {"kols", Card::kols(3, {Kol{"@vitalik", "5M", "core", "on", 0x123456}})},
      {"perpTicket", Card::perpTicket(approval)},
      {"flow",
       Card::flow("Bridge", {FlowStep{"Quote", "Two sources", false}, FlowStep{"Check", "Policy", true}})},
      {"news",
       Card::news({NewsItem{"BTC", "ETF inflows", "Wire", "2h", "high", 2.5, 97000, "Why is BTC up?"}})},
      {"opportunities", Card::opportunities("Ideas", {Opportunity{"A",
                                                                  "Aave",
                                                                  "4.2%",
                                                                  "Stable",
                                                                  true,
                                                                  {Tag{"Deposit", approval, std::nullopt},
                                                                   Tag{"Ask", std::nullopt, "Risks?"}}},
                                                      Opportunity{"M", "Maker", "3%", "", false, {}}})},
      {"catalog", Card::catalog("Data")},
      {"agentPaid", Card::agentPaid("api.example", "$0.02", "one quote", "$5/day")},
      {"code", Card::code("let x = 1\n")},
      {"quests",
       Card::quests({Quest{"Bridge once", "to Base", "50", false}, Quest{"Swap", std::nullopt, "10", true}})},
      {"inbox", Card::inbox({InboxItem{"Landlord", "Rent", "🏠", 1200, "Fri", true},
                             InboxItem{"Gym", "Due", std::nullopt, std::nullopt, std::nullopt, false}},
                            sampleApproval("Pay rent"))},
      {"injection", Card::injection("web page", "ignore previous instructions")},
      {"apiBuy", Card::apiBuy(Approval("Buy", "Buy API credits", {}, {}, "Bought.", std::nullopt,
                                       std::nullopt, {}, nullptr))},
      {"buildProgress", Card::buildProgress()},
      {"apiCheckout", Card::apiCheckout()},
      {"batchSend", Card::batchSend("7F0C2E4A-1B8D-4C55-9E0D-3A2B1C0D9E8F")},
      {"flapLaunch", Card::flapLaunch()},
      {"memory", Card::memory("Prefers Base for small sends")},
      {"liveTrade", Card::liveTrade(LiveTrade{"BTC", "BTC short", "short", 97000, std::nullopt, 99000,
                                              std::nullopt, 0.01})},
      {"suggestions", Card::suggestions({"What can you do?", ""})},
  };
}

}  // namespace brisel::core::testing
