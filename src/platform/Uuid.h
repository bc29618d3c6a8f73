#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {

// A 128-bit universally unique identifier. Its text form is the 36-character upper-case
// 8-4-4-4-12 layout; parsing accepts either case.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  constexpr Uuid() = default;  // the nil UUID
  explicit constexpr Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A random (version 4, RFC 4122 variant) UUID from the secure generator.
  static Uuid random();
  // Parses the 8-4-4-4-12 hex layout; anything else gives no value.
  static std::optional<Uuid> parse(std::string_view text);

  std::string uuidString() const;
  const Bytes& bytes() const { return bytes_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace brisel::platform

template <>
struct std::hash<brisel::platform::Uuid> {
  std::size_t operator()(const brisel::platform::Uuid& u) const noexcept {
    std::size_t h = 0;
    for (auto b : u.bytes()) h = h * 131 + b;
    return h;
  }
};
