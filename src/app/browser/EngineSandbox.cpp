/*
 * Takes a snapshot of the process's user, environment and arguments, then decides from that
 * snapshot alone whether the page engine is blocked.
 */
#include "app/browser/EngineSandbox.h"

#include <cstdlib>

#include <unistd.h>

namespace brisel::app::browser {

namespace {

bool hasNoSandbox(std::string_view flags) {
  std::size_t at = 0;
  while (at < flags.size()) {
    const auto end = flags.find(' ', at);
    // Whole words are compared, so "--no-sandbox-x" does not count. In "--a --no-sandbox" the
    // first word ends at 3 and the search resumes at 4.
    const auto word = flags.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (word == "--no-sandbox") return true;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return false;
}

}  // namespace

EngineProcess EngineProcess::current(std::vector<std::string> arguments) {
  EngineProcess process;
  process.root = ::geteuid() == 0;
  // Only the variable's presence counts: set to "0" or to nothing, it still reads as true.
  process.sandboxVariable = std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr;
  if (const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) process.chromiumFlags = flags;
  process.arguments = std::move(arguments);
  return process;
}

std::optional<std::string> engineBlock(const EngineProcess& process) {
  if (!process.root || process.sandboxVariable || hasNoSandbox(process.chromiumFlags)) return std::nullopt;
  // The engine reads its own switches only after this marker among the program's arguments.
  bool engineArguments = false;
  // A "--no-sandbox" that comes before the marker is passed over and leaves the block in place.
  for (const auto& argument : process.arguments) {
    if (argument == "--webEngineArgs") engineArguments = true;
    else if (engineArguments && argument == "--no-sandbox") return std::nullopt;
  }
  return std::string(engineBlockedText);
}

}  // namespace brisel::app::browser
