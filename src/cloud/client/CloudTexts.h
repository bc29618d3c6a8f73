#pragma once

#include <string>
#include <string_view>

namespace brisel::cloud {

// How the cloud client's texts name the user's own machine, kept in one place.
struct CloudTexts {
  static constexpr std::string_view device = "computer";
  static constexpr std::string_view thisDevice = "this computer";
  static std::string thisDevices() { return std::string(thisDevice) + "'s"; }
  static std::string notCheckedGroup() { return "Not checked on " + std::string(thisDevice); }
};

}  // namespace brisel::cloud
