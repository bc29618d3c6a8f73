#pragma once

#include "platform/PlatformWords.h"

#include <string>
#include <string_view>

namespace brisel::cloud {

// How the cloud client's texts name the user's own machine, in this platform's words.
struct CloudTexts {
  static constexpr std::string_view device = platform::PlatformWords::device;
  static constexpr std::string_view thisDevice = platform::PlatformWords::thisDevice;
  static std::string thisDevices() { return std::string(thisDevice) + "'s"; }
  static std::string notCheckedGroup() { return "Not checked on " + std::string(thisDevice); }
};

}  // namespace brisel::cloud
