#pragma once

// Recursive Length Prefix: the serialisation of Ethereum transactions. The decoder is strict: it
// accepts only the canonical encoding of one item that uses every input byte.

#include "platform/crypto/Digest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace brisel::wallet {

class RLP {
 public:
  using List = std::vector<RLP>;

  static RLP bytes(platform::Bytes value) { return RLP(std::move(value)); }
  static RLP list(List items) { return RLP(std::move(items)); }

  bool isBytes() const { return std::holds_alternative<platform::Bytes>(value_); }
  bool isList() const { return std::holds_alternative<List>(value_); }
  // The payload of the matching case; asking a list for its bytes (or the reverse) gives nullptr.
  const platform::Bytes* byteString() const { return std::get_if<platform::Bytes>(&value_); }
  const List* items() const { return std::get_if<List>(&value_); }

  platform::Bytes encoded() const;

  // The length prefix of a string (offset 0x80) or list (offset 0xC0) payload of `length` bytes.
  static platform::Bytes header(std::size_t length, std::uint8_t offset);

  // One item that uses every byte of `data`; nothing for any non-canonical, truncated or trailing
  // input. Nesting deeper than kMaxDepth lists is refused so that hostile input cannot exhaust the
  // stack.
  static std::optional<RLP> decode(std::span<const std::uint8_t> data);
  static constexpr int kMaxDepth = 1024;

  bool operator==(const RLP&) const = default;

 private:
  explicit RLP(platform::Bytes value) : value_(std::move(value)) {}
  explicit RLP(List items) : value_(std::move(items)) {}
  void encodeInto(platform::Bytes& out) const;

  std::variant<platform::Bytes, List> value_;
};

}  // namespace brisel::wallet
