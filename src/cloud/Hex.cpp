#include "cloud/Hex.h"

namespace brisel::cloud {

std::optional<Bytes> dataFromHexString(std::string_view text) { return platform::bytesFromHex(text); }

std::string hex(std::span<const std::uint8_t> bytes) { return platform::hexString(bytes); }

}  // namespace brisel::cloud
