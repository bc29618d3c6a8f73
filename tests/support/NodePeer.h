#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace brisel::test {

// The Node that runs the peers: the one the test peers' packages bring (tests/peers/node_modules/.bin/
// node, pinned in their lock file), not whatever node is on the PATH. Debian 12's own Node is too old
// for some peers. Quoted for a shell command line.
std::string nodeCommand();

// Runs `nodeCommand() tests/peers/<script>` with `input` as JSON on standard input and returns the JSON it
// prints. The peers are independent implementations that our results are compared with. Throws
// std::runtime_error (failing the test) when node, the packages or the script fail: a missing peer
// must never turn into a silently skipped check.
nlohmann::json runNodePeer(const std::string& script, const nlohmann::json& input);

}  // namespace brisel::test
