/*
 * Turns an RLP tree into bytes, and bytes back into a tree. Encoding recurses through encodeInto,
 * which builds a list's payload before its prefix, because the prefix states the payload's length.
 * Decoding recurses through readItem, which takes one item off the front of a range and reports
 * its size, so that decode can refuse leftover bytes.
 */
#include "wallet/evm/RLP.h"

#include "wallet/evm/BigEndian.h"

namespace brisel::wallet {

// Below 56 the length fits in the first byte. From 56 on that byte counts the length's own bytes:
// a 1024-byte string gets 0xB9 0x04 0x00, where 0xB9 is 0x80 + 55 + 2.
platform::Bytes RLP::header(std::size_t length, std::uint8_t offset) {
  if (length < 56) return {static_cast<std::uint8_t>(offset + length)};
  platform::Bytes lengthBytes = minimalBigEndian(static_cast<std::uint64_t>(length));
  platform::Bytes out{static_cast<std::uint8_t>(offset + 55 + lengthBytes.size())};
  out.insert(out.end(), lengthBytes.begin(), lengthBytes.end());
  return out;
}

void RLP::encodeInto(platform::Bytes& out) const {
  if (const auto* b = byteString()) {
    // A lone byte below 0x80 is its own encoding; readItem refuses the prefixed form.
    if (b->size() == 1 && (*b)[0] < 0x80) {
      out.push_back((*b)[0]);
      return;
    }
    platform::Bytes h = header(b->size(), 0x80);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), b->begin(), b->end());
    return;
  }
  platform::Bytes payload;
  for (const RLP& item : *items()) item.encodeInto(payload);
  platform::Bytes h = header(payload.size(), 0xC0);
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), payload.begin(), payload.end());
}

platform::Bytes RLP::encoded() const {
  platform::Bytes out;
  encodeInto(out);
  return out;
}

namespace {

// Reads the payload length of a long string or list whose length-of-length is `count` bytes starting
// at `p`; nothing unless the length is canonical (no leading zero, at least 56).
std::optional<std::size_t> longLength(const std::uint8_t* p, std::size_t count) {
  if (p[0] == 0) return std::nullopt;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < count; ++i) length = (length << 8) | p[i];
  if (length < 56) return std::nullopt;
  return static_cast<std::size_t>(length);
}

// Reads one item from the `available` bytes at `p`; sets `used` to the bytes it took.
std::optional<RLP> readItem(const std::uint8_t* p, std::size_t available, std::size_t& used, int depth) {
  if (available == 0) return std::nullopt;
  const std::uint8_t b = p[0];
  if (b < 0x80) {
    used = 1;
    return RLP::bytes({b});
  }
  std::size_t headerSize = 1;
  std::size_t length = 0;
  const bool isList = b >= 0xC0;
  const std::uint8_t shortBase = isList ? 0xC0 : 0x80;
  const std::uint8_t longBase = isList ? 0xF7 : 0xB7;
  if (b <= longBase) {
    length = b - shortBase;
  } else {
    const std::size_t count = b - longBase;  // 1 to 8
    if (count > available - 1) return std::nullopt;
    auto l = longLength(p + 1, count);
    if (!l) return std::nullopt;
    headerSize += count;
    length = *l;
  }
  // Subtracting cannot wrap, since the header is known to fit; adding a length near 2^64 to the
  // header size could.
  if (length > available - headerSize) return std::nullopt;
  const std::uint8_t* payload = p + headerSize;
  used = headerSize + length;
  if (!isList) {
    // 0x81 0x05 is refused because 0x05 alone encodes the same byte.
    if (headerSize == 1 && length == 1 && payload[0] < 0x80) return std::nullopt;  // non-canonical
    return RLP::bytes(platform::Bytes(payload, payload + length));
  }
  // The outermost list is at depth 0, so kMaxDepth nested lists pass and one more fails.
  if (depth >= RLP::kMaxDepth) return std::nullopt;
  RLP::List items;
  std::size_t offset = 0;
  while (offset < length) {
    std::size_t itemUsed = 0;
    // The child sees only the rest of this payload, so it cannot run past its list's end.
    auto item = readItem(payload + offset, length - offset, itemUsed, depth + 1);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
    offset += itemUsed;
  }
  return RLP::list(std::move(items));
}

}  // namespace

std::optional<RLP> RLP::decode(std::span<const std::uint8_t> data) {
  std::size_t used = 0;
  auto item = readItem(data.data(), data.size(), used, 0);
  if (!item || used != data.size()) return std::nullopt;
  return item;
}

}  // namespace brisel::wallet
