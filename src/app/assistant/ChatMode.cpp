/*
 * Converts the chat mode to and from its stored text and words it for the menus, with an absent or
 * unknown setting falling to the device.
 */
#include "app/assistant/ChatMode.h"

#include "platform/PlatformWords.h"
#include "platform/UserDefaults.h"

namespace brisel::app::chat_mode {

std::optional<ChatMode> from(std::string_view raw) {
  if (raw == "device") return ChatMode::device;
  if (raw == "cloud") return ChatMode::cloud;
  return std::nullopt;
}

std::string_view rawValue(ChatMode mode) { return mode == ChatMode::cloud ? "cloud" : "device"; }

std::string_view title(ChatMode mode) { return mode == ChatMode::cloud ? "Private Cloud" : "On-device"; }

std::string detail(ChatMode mode) {
  if (mode == ChatMode::cloud) return "VESK AI, in a verified enclave (TEE)";
  return "Flight-mode private, runs on " + std::string(platform::PlatformWords::thisDevice);
}

ChatMode stored(const platform::UserDefaults& defaults) {
  const auto raw = defaults.string(key);
  // `from` compares case-sensitively, so a stored "Cloud" yields no mode and ends as the device,
  // just as a missing value does.
  return raw && from(*raw) == ChatMode::cloud ? ChatMode::cloud : ChatMode::device;
}

}  // namespace brisel::app::chat_mode
