/*
 * Registers handlers under link prefixes and checks which one follow() runs and what it returns. A
 * handler that accepts a link writes its own tag and the whole link to a shared list, which tells
 * the cases apart.
 */
#include "app/appmodel/AppLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

TEST(AppLinks, EachLinkGoesToTheHandlerOfItsLongestPrefix) {
  AppLinks links;
  std::vector<std::string> seen;
  links.add("batch:", [&](const std::string& link) {
    seen.push_back("batch " + link);
    return true;
  });
  links.add("earn-deposit:", [&](const std::string& link) {
    seen.push_back("earn " + link);
    return true;
  });
  // earn-deposit:base:USDC:10 also starts with the shorter prefix above; the longer one wins even
  // though it was added later.
  links.add("earn-deposit:base:", [&](const std::string& link) {
    seen.push_back("base " + link);
    return true;
  });
  // A page that does not know the plan says so, and the model falls back to its own answer.
  links.add("agent-swap:", [](const std::string&) { return false; });

  struct Case {
    std::string link;
    bool followed;
    std::string seen;
  };
  const std::vector<Case> cases{
      {"batch:42", true, "batch batch:42"},
      {"earn-deposit:arbitrum:USDC", true, "earn earn-deposit:arbitrum:USDC"},
      {"earn-deposit:base:USDC:10", true, "base earn-deposit:base:USDC:10"},
      {"agent-swap:7", false, ""},
      {"chat:1", false, ""},
      {"batch", false, ""},
  };
  for (const auto& c : cases) {
    // The handlers share this list by reference, so without clearing it front() would still give
    // the entry for batch:42.
    seen.clear();
    EXPECT_EQ(links.follow(c.link), c.followed) << c.link;
    EXPECT_EQ(seen.empty() ? "" : seen.front(), c.seen) << c.link;
  }
}

TEST(AppLinks, NothingIsFollowedWithoutHandlers) { EXPECT_FALSE(AppLinks().follow("batch:1")); }

}  // namespace
}  // namespace brisel::app
