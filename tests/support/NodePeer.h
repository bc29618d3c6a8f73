#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace brisel::test {

// Runs `node tests/peers/<script>` with `input` as JSON on standard input and returns the JSON it
// prints. The peers are independent implementations that our results are compared with. Throws
// std::runtime_error (failing the test) when node, the packages or the script fail: a missing peer
// must never turn into a silently skipped check.
nlohmann::json runNodePeer(const std::string& script, const nlohmann::json& input);

}  // namespace brisel::test
