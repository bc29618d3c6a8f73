/*
 * Forwards hex conversion to the platform layer and lowers letters bytewise.
 */
#include "cloud/Hex.h"

#include <cctype>

namespace brisel::cloud {

std::optional<Bytes> dataFromHexString(std::string_view text) { return platform::bytesFromHex(text); }

std::string hex(std::span<const std::uint8_t> bytes) { return platform::hexString(bytes); }

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for most negative values, hence the unsigned cast.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace brisel::cloud
