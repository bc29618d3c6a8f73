#pragma once

// The arithmetic of a hypothetical perpetual position for the assistant's "position_math" tool:
// margin, quantity, liquidation price and, at a given price, the profit and the return on equity.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace brisel::core {

// Whether a side word ("long", "buy", "short", "sell"; case and surrounding white space ignored) is
// long. Throws ToolError "side must be long or short" for any other word.
bool isLong(std::string_view side);

// A number argument: a JSON number, or text that reads wholly as a decimal number; else nothing.
std::optional<double> numberArgument(const nlohmann::json& arguments, const char* key);

// The tool's answer object for `arguments` (an object), with the market's maximum leverage when one
// is known. Throws ToolError for missing or unusable arguments.
nlohmann::json positionMath(const nlohmann::json& arguments, std::optional<double> maxLeverage);

// Rounds to `decimals` places, halves away from zero.
double roundTo(double value, int decimals);

}  // namespace brisel::core
