#include "core/agent/Scenario.h"

#include <gtest/gtest.h>

#include <set>

namespace brisel::core {
namespace {

TEST(Scenario, CatalogueIsSeventeenDistinctEntries) {
  const auto& all = Scenario::all();
  ASSERT_EQ(all.size(), 17u);
  std::set<std::string> chips, prompts;
  for (const auto& entry : all) {
    chips.insert(entry.chip);
    prompts.insert(entry.prompt);
  }
  EXPECT_EQ(chips.size(), 17u);
  EXPECT_EQ(prompts.size(), 17u);
  EXPECT_EQ(all.front(),
            (Scenario{"Reverse a vault", "Reverse engineer this 24% USDC vault: 0x9c4e\u2026a71b"}));
  EXPECT_EQ(all[15], (Scenario{"Ship my app", "The budgeting app frontend is done. Wire up the APIs."}));
}

TEST(Scenario, ChipLabels) {
  const std::pair<std::string, std::string> cases[] = {
      {"What news is moving the market today?", "Trade the news"},
      {"what news is moving the market today?", "what news is moving the market today?"},
      {"What news is moving the market today? ", "What news is moving the market today? "},
      {"Long HYPE 5x on Hyperliquid, stop at $22", "Long HYPE"},
      {"Something else", "Something else"},
      {"", ""},
  };
  for (const auto& [suggestion, label] : cases) EXPECT_EQ(Scenario::label(suggestion), label) << suggestion;
}

}  // namespace
}  // namespace brisel::core
