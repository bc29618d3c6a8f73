// Chain picking for the money tools over a fixture of holdings: every row of the rules (a requested
// network held, outside the candidates, unreachable, one other network held, none or two held;
// nothing requested with one, none or several networks held; blank and unknown names), the send
// candidates per address family, and the joining of names.
#include "wallet/tools/ChainPicking.h"

#include "core/tools/ToolJson.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

std::vector<Chain> chains(const std::vector<std::string>& ids) {
  std::vector<Chain> out;
  for (const auto& id : ids) out.push_back(*Chain::withId(id));
  return out;
}

std::vector<std::string> ids(const std::vector<Chain>& list) {
  std::vector<std::string> out;
  for (const auto& chain : list) out.push_back(chain.id);
  return out;
}

// What the fixture wallet holds: network id to the exact text of its first row of the symbol.
ChainHoldings holdings(std::map<std::string, std::string> held, std::vector<std::string> unreachable = {},
                       bool hasWallet = true) {
  ChainHoldings out;
  out.hasWallet = hasWallet;
  out.unreachable = chains(unreachable);
  out.held = [held](const Chain& chain) -> std::optional<std::string> {
    const auto it = held.find(chain.id);
    return it == held.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  return out;
}

// "chain <id>", the question's JSON text, or "! <failure>".
std::string pick(const std::optional<std::string>& requested, const std::string& symbol,
                 const std::vector<std::string>& candidates, const ChainHoldings& held,
                 const std::string& doing = "send") {
  try {
    const auto result = pickChain(requested, symbol, chains(candidates), doing, held);
    if (result.ask) {
      EXPECT_FALSE(result.ask->action);
      return result.ask->content;
    }
    return "chain " + result.chain->id;
  } catch (const core::ToolError& error) {
    return "! " + error.description();
  }
}

const std::vector<std::string> evmUSDC = {"ethereum", "base", "bnb", "monad", "arbitrum", "polygon"};
constexpr const char* askNote = "Nothing was prepared. Ask the user which network, in one short question.";

TEST(ChainPicking, SettlesOrAsksByTheRules) {
  struct Row {
    std::optional<std::string> requested;
    std::vector<std::string> candidates;
    ChainHoldings held;
    std::string expected;
    std::string doing = "send";
  };
  const std::vector<Row> rows = {
      // Requested and held.
      {"base", evmUSDC, holdings({{"base", "3"}}), "chain base"},
      // Held on a network that is not a candidate: taken anyway.
      {"solana", evmUSDC, holdings({{"solana", "1"}}), "chain solana"},
      // Not a candidate and nothing held there: taken, the tool's own checks follow.
      {"solana", evmUSDC, holdings({}), "chain solana"},
      // Spaces around the name; only spaces means none requested.
      {"  Base ", evmUSDC, holdings({{"base", "3"}, {"ethereum", "1"}}), "chain base"},
      // Requested Ethereum, held only on Base: one short question, Base first.
      {"ethereum", evmUSDC, holdings({{"base", "3"}}),
       R"({"note":"Nothing was prepared. Ask the user, in one short question. They hold no USDC on Ethereum, so a send there would fail.",)"
       R"("options":["base","ethereum"],"prepared":false,"question":"You hold USDC on Base, not Ethereum. Use Base?","status":"needs_chain"})"},
      // The same with two other networks held, or none: Ethereum is taken.
      {"ethereum", evmUSDC, holdings({{"base", "3"}, {"arbitrum", "2"}}), "chain ethereum"},
      {"ethereum", evmUSDC, holdings({}), "chain ethereum"},
      // The same with Ethereum's balances unreachable.
      {"ethereum", evmUSDC, holdings({{"base", "3"}}, {"ethereum"}), "chain ethereum"},
      // Unknown names fail.
      {"dogechain", evmUSDC, holdings({}), "! Unknown chain dogechain"},
      {" dogechain ", evmUSDC, holdings({}), "! Unknown chain dogechain"},
      // Nothing requested: one candidate is taken whatever is held.
      {std::nullopt, {"base"}, holdings({}), "chain base"},
      {"   ", {"base"}, holdings({}), "chain base"},
      // One of several held.
      {std::nullopt, evmUSDC, holdings({{"arbitrum", "7"}}), "chain arbitrum"},
      // None held.
      {std::nullopt,
       {"ethereum", "base", "arbitrum"},
       holdings({}),
       std::string(R"({"note":")") + askNote +
           R"(","options":["ethereum","base","arbitrum"],"prepared":false,"question":"You don't hold USDC on Ethereum, Base or Arbitrum yet. Which network should the deposit use?","status":"needs_chain"})",
       "deposit"},
      // Two held, with their approximate amounts.
      {std::nullopt,
       {"ethereum", "base", "arbitrum"},
       holdings({{"ethereum", "12.5"}, {"base", "3.000000"}}),
       std::string(R"({"note":")") + askNote +
           R"(","options":["ethereum","base"],"prepared":false,"question":"Which network should the deposit use? You hold USDC on Ethereum or Base (Ethereum: 12.5, Base: 3).","status":"needs_chain"})",
       "deposit"},
      {std::nullopt, evmUSDC,
       holdings({{"ethereum", "1234.5678"}, {"base", "0.000123456"}, {"polygon", "5"}}),
       std::string(R"({"note":")") + askNote +
           R"(","options":["ethereum","base","polygon"],"prepared":false,"question":"Which network should the batch send use? You hold USDC on Ethereum, Base or Polygon (Ethereum: 1234.57, Base: 0.0001235, Polygon: 5).","status":"needs_chain"})",
       "batch send"},
      // No candidates.
      {std::nullopt, {}, holdings({}), "! USDC can't be used for that on any network Brisel supports"},
      // No wallet at all: the failure comes before any question.
      {std::nullopt, evmUSDC, holdings({}, {}, false), "! No wallet on this computer yet"},
      {"dogechain", evmUSDC, holdings({}, {}, false), "! No wallet on this computer yet"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(pick(row.requested, "usdc", row.candidates, row.held, row.doing), row.expected)
        << (row.requested ? *row.requested : "(none)");
  }
}

TEST(ChainPicking, ListsSendNetworksByAddressFamily) {
  const std::string hex(64, 'a');
  std::string upperHex(64, 'A');
  struct Row {
    std::string symbol, to;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"USDC", "0x1111111111111111111111111111111111111111", evmUSDC},
      {"usdc", "0X1111111111111111111111111111111111111111", evmUSDC},
      {"USDC", "  alice.ETH\n", evmUSDC},
      {"ETH", "alice.eth", {"ethereum", "base", "arbitrum", "robinhood"}},
      {"USDC", "alice.vesk", {"vesk"}},
      {"USDC", hex, {"vesk"}},
      // Upper-case hex is no VESK account; as a Solana key it is not valid either: any network.
      {"USDT", upperHex, {"ethereum", "bnb", "solana", "vesk"}},
      {"USDC", "4Nd1mBQtrMJVYVfKf2PJy9NZUZdTAsp7D4xWLs4gDB4T", {"solana"}},
      {"SOL", "11111111111111111111111111111111", {"solana"}},
      {"USDT", "hello", {"ethereum", "bnb", "solana", "vesk"}},
      {"DOGE", "0x1111111111111111111111111111111111111111", {}},
  };
  for (const auto& row : rows) EXPECT_EQ(ids(sendChains(row.symbol, row.to)), row.expected) << row.to;
  EXPECT_EQ(ids(aaveChains("usdt0")), (std::vector<std::string>{"arbitrum"}));
  EXPECT_EQ(ids(aaveChains("USDC")), (std::vector<std::string>{"ethereum", "base", "arbitrum"}));
  EXPECT_TRUE(hasToken("pol", *Chain::withId("polygon")));
  EXPECT_TRUE(hasToken("usdc.E", *Chain::withId("polygon")));
  EXPECT_FALSE(hasToken("USDT", *Chain::withId("base")));
}

TEST(ChainPicking, JoinsNamesIntoProse) {
  EXPECT_EQ(chainNames({}), "");
  EXPECT_EQ(chainNames(chains({"base"})), "Base");
  EXPECT_EQ(chainNames(chains({"ethereum", "base"})), "Ethereum or Base");
  EXPECT_EQ(chainNames(chains({"ethereum", "base", "arbitrum"})), "Ethereum, Base or Arbitrum");
}

}  // namespace
}  // namespace brisel::wallet
