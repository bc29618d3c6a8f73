#pragma once

#include "core/json/JSONValue.h"

#include <string>
#include <string_view>

namespace brisel::core {

// The short status line the user sees while a tool runs ("Checking the BTC price"). The caller
// appends the ellipsis itself.
struct ToolStatus {
  ToolStatus() = delete;

  // `arguments` is the call's decoded argument object (anything else reads as no arguments).
  static std::string label(std::string_view name, const JSONValue& arguments);
};

}  // namespace brisel::core
