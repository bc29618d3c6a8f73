/*
 * Maps dtypes to and from their safetensors names and rounds floats to IEEE halves. An unknown
 * name gives nullopt, which leaves the decision to the caller. The half conversion works on the
 * float's bits, with separate paths for NaN, overflow, small results and normal halves.
 */
#include "model/runtime/DType.h"

namespace brisel::runtime {

std::optional<DType> dtypeFromSafetensorsName(std::string_view name) {
  if (name == "F32") return DType::f32;
  if (name == "F16") return DType::f16;
  if (name == "BF16") return DType::bf16;
  if (name == "U32") return DType::u32;
  if (name == "I32") return DType::i32;
  if (name == "U8") return DType::u8;
  return std::nullopt;
}

std::string_view dtypeName(DType type) {
  switch (type) {
    case DType::f32:
      return "F32";
    case DType::f16:
      return "F16";
    case DType::bf16:
      return "BF16";
    case DType::u32:
      return "U32";
    case DType::i32:
      return "I32";
    case DType::u8:
      return "U8";
  }
  return "?";
}

std::uint16_t floatToF16(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  std::uint32_t sign = (word >> 16) & 0x8000u;
  std::uint32_t absWord = word & 0x7FFFFFFFu;
  if (absWord > 0x7F800000u) return std::uint16_t(sign | 0x7E00u);   // NaN
  if (absWord >= 0x477FF000u) return std::uint16_t(sign | 0x7C00u);  // rounds past the largest half
  if (absWord < 0x38800000u) {
    // Subnormal half (or zero): scale into the 10-bit mantissa with round-to-nearest-even.
    if (absWord < 0x33000000u) return std::uint16_t(sign);
    std::uint32_t mantissa = (absWord & 0x7FFFFFu) | 0x800000u;
    int shift = 126 - int(absWord >> 23);  // half subnormals count units of 2^-24
    std::uint32_t half = mantissa >> shift;
    std::uint32_t rest = mantissa & ((1u << shift) - 1u);
    std::uint32_t halfway = 1u << (shift - 1);
    // A carry out of the 10 bits gives 0x400, which is already the encoding of the smallest normal
    // half.
    if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
    return std::uint16_t(sign | half);
  }
  // Adding 0xFFF, or 0x1000 when the kept part is odd, carries a tie only to the even neighbour.
  // The subtraction then rebiases the exponent: 1.0f is 0x3F800000, shifted 0x1FC00, less 0x1C000
  // gives 0x3C00.
  std::uint32_t rounded = absWord + 0xFFFu + ((absWord >> 13) & 1u);
  return std::uint16_t(sign | (((rounded >> 13) - ((127u - 15u) << 10)) & 0x7FFFu));
}

}  // namespace brisel::runtime
