#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace brisel::runtime {

// Element types of stored tensors that the runtime reads.
enum class DType { f32, f16, bf16, u32, i32, u8 };

// Bytes per element.
constexpr std::size_t dtypeSize(DType type) {
  switch (type) {
    case DType::f32:
    case DType::u32:
    case DType::i32:
      return 4;
    case DType::f16:
    case DType::bf16:
      return 2;
    case DType::u8:
      return 1;
  }
  return 0;
}

// The dtype named as in a safetensors header ("F32", "BF16", ...); none for types we do not read.
std::optional<DType> dtypeFromSafetensorsName(std::string_view name);
std::string_view dtypeName(DType type);

constexpr bool isFloatType(DType type) {
  return type == DType::f32 || type == DType::f16 || type == DType::bf16;
}

inline float bf16ToFloat(std::uint16_t bits) {
  std::uint32_t word = std::uint32_t(bits) << 16;
  float out;
  std::memcpy(&out, &word, 4);
  return out;
}

// IEEE half to float, subnormals, infinities and NaN included.
inline float f16ToFloat(std::uint16_t h) {
  std::uint32_t sign = std::uint32_t(h & 0x8000u) << 16;
  std::uint32_t exponent = (h >> 10) & 0x1Fu;
  std::uint32_t mantissa = h & 0x3FFu;
  std::uint32_t word;
  if (exponent == 0) {
    if (mantissa == 0) {
      word = sign;
    } else {
      // Subnormal: normalise the mantissa.
      int shift = 0;
      while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        ++shift;
      }
      mantissa &= 0x3FFu;
      word = sign | (std::uint32_t(127 - 15 + 1 - shift) << 23) | (mantissa << 13);
    }
  } else if (exponent == 0x1F) {
    word = sign | 0x7F800000u | (mantissa << 13);
  } else {
    word = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
  }
  float out;
  std::memcpy(&out, &word, 4);
  return out;
}

// Float to bf16 with round-to-nearest-even (NaN stays NaN).
inline std::uint16_t floatToBf16(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  if ((word & 0x7FFFFFFFu) > 0x7F800000u) return std::uint16_t((word >> 16) | 0x40u);
  word += 0x7FFFu + ((word >> 16) & 1u);
  return std::uint16_t(word >> 16);
}

// Float to IEEE half with round-to-nearest-even; out-of-range values become infinities.
std::uint16_t floatToF16(float value);

// Element `index` of a float tensor stored as `type`, read without alignment assumptions.
inline float loadFloat(const void* base, DType type, std::size_t index) {
  const auto* bytes = static_cast<const unsigned char*>(base);
  switch (type) {
    case DType::f32: {
      float out;
      std::memcpy(&out, bytes + index * 4, 4);
      return out;
    }
    case DType::bf16: {
      std::uint16_t bits;
      std::memcpy(&bits, bytes + index * 2, 2);
      return bf16ToFloat(bits);
    }
    case DType::f16: {
      std::uint16_t bits;
      std::memcpy(&bits, bytes + index * 2, 2);
      return f16ToFloat(bits);
    }
    default:
      return 0.0f;
  }
}

}  // namespace brisel::runtime
