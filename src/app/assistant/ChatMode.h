#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::app {

// Where chat replies are made: on this computer, or in the confidential cloud. Stored as its raw
// value under "brisel.chatMode"; only the exact text "cloud" selects the cloud, and every other
// stored text (or none) means the device.
enum class ChatMode { device, cloud };

namespace chat_mode {

inline constexpr std::string_view key = "brisel.chatMode";
inline constexpr ChatMode all[] = {ChatMode::device, ChatMode::cloud};

// The mode whose raw value is exactly `raw`; none for any other text.
std::optional<ChatMode> from(std::string_view raw);
std::string_view rawValue(ChatMode mode);
// The menus' title and one-line description of a mode.
std::string_view title(ChatMode mode);
std::string detail(ChatMode mode);
// The stored mode, read afresh each time.
ChatMode stored(const platform::UserDefaults& defaults);

}  // namespace chat_mode
}  // namespace brisel::app
