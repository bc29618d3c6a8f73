#pragma once

// Whether the page engine can start in this process. Its sandbox cannot run for root, and when it
// is asked to anyway the engine ends the whole process from inside its library; so the browser
// looks first, and the page area says why instead of opening a page. The sandbox is never switched
// off here: that stays the person's own choice, through the engine's documented variable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::browser {

// What the engine decides its sandbox from.
struct EngineProcess {
  bool root = false;                 // the effective user is root
  bool sandboxVariable = false;      // QTWEBENGINE_DISABLE_SANDBOX is set
  std::string chromiumFlags;         // QTWEBENGINE_CHROMIUM_FLAGS
  std::vector<std::string> arguments;  // the program's own arguments

  // This process, as it stands.
  static EngineProcess current(std::vector<std::string> arguments);
};

inline constexpr const char* engineBlockedTitle = "Pages can't open here";
inline constexpr const char* engineBlockedText =
    "Brisel is running as root, where the page engine's sandbox can't start. Start Brisel as your own "
    "user, or set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it to open pages without that sandbox.";

// The sentence the page area shows instead of a page, or none when the engine can start: root
// with the sandbox still asked for (no variable, no --no-sandbox among the engine's flags or after
// the program's --webEngineArgs).
std::optional<std::string> engineBlock(const EngineProcess& process);

}  // namespace brisel::app::browser
