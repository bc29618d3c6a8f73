/*
 * Runs engineBlock over a table of process descriptions and checks when it returns a message and
 * what that message holds. A case pairs an EngineProcess with the outcome expected of it. The text
 * is looked into just when a message came back, since most of the cases expect none.
 */
#include "app/browser/EngineSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app::browser {
namespace {

struct SandboxCase {
  const char* name;
  EngineProcess process;
  bool blocked;
};

class EngineSandboxCases : public ::testing::TestWithParam<SandboxCase> {};

TEST_P(EngineSandboxCases, BlocksOnlyRootWithTheSandboxStillAskedFor) {
  const auto& c = GetParam();
  const auto block = engineBlock(c.process);
  EXPECT_EQ(block.has_value(), c.blocked);
  if (block) {
    EXPECT_EQ(*block, engineBlockedText);
    // It says how to run pages anyway: the engine's own variable.
    EXPECT_NE(block->find("QTWEBENGINE_DISABLE_SANDBOX=1"), std::string::npos);
  }
}

// Flags count as whole words: "--no-sandbox" after "--disable-gpu" lifts the block, while
// "--no-sandboxes" and "--x=--no-sandbox" leave it standing. Among the arguments the same switch
// has to follow "--webEngineArgs".
INSTANTIATE_TEST_SUITE_P(
    Processes, EngineSandboxCases,
    ::testing::Values(
        SandboxCase{"user", {false, false, "", {}}, false},
        SandboxCase{"userWithFlags", {false, false, "--disable-gpu", {"brisel"}}, false},
        SandboxCase{"root", {true, false, "", {"brisel"}}, true},
        SandboxCase{"rootWithTheVariable", {true, true, "", {"brisel"}}, false},
        SandboxCase{"rootWithNoSandboxFlag", {true, false, "--disable-gpu --no-sandbox", {}}, false},
        SandboxCase{"rootWithALookalikeFlag", {true, false, "--no-sandboxes --x=--no-sandbox", {}}, true},
        SandboxCase{"rootWithEngineArgument", {true, false, "", {"brisel", "--webEngineArgs", "--no-sandbox"}}, false},
        // The engine reads no switch before its marker.
        SandboxCase{"rootWithArgumentBeforeTheMarker", {true, false, "", {"brisel", "--no-sandbox"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisel::app::browser
