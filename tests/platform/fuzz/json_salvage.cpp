// The salvage of a damaged JSON object (the settings and chats files): any bytes, no crash, no
// unbounded work, and every member it keeps is a value that serialises.
#include "platform/JsonSalvage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto salvage = brisel::platform::JsonSalvage::read(text, 16)) {
    (void)salvage->object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (const auto& key : salvage->whole) {
      if (!salvage->object.contains(key)) __builtin_trap();
    }
  }
  return 0;
}
