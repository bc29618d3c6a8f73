// Lenient and strict JSON parsing of model output: no crash, and what prints reads back equal.
#include "core/json/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using brisel::core::JSONValue;

namespace {
void checkRoundTrip(const JSONValue& value) {
  const std::string printed = value.pythonText();
  const auto again = JSONValue::parse(printed);
  if (!again || !(*again == value) || again->pythonText() != printed) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto strict = JSONValue::parse(text)) checkRoundTrip(*strict);
  if (const auto lenient = JSONValue::parseLenient(text)) checkRoundTrip(*lenient);
  (void)JSONValue::removeTrailingCommas(text);
  (void)JSONValue::balancedEnd(text);
  return 0;
}
