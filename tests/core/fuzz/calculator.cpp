// The calculator over any text: a value that is finite, or one of its failures; never a crash, a
// hang or a stack overflow.
#include "core/tools/Calc.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const double value = brisel::core::calc::evaluate(text);
    if (!std::isfinite(value)) std::abort();
    if (brisel::core::calc::text(value).empty()) std::abort();
  } catch (const brisel::core::calc::Failure&) {}
  return 0;
}
