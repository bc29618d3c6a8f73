#include "wallet/dapps/DappAbi.h"

#include <algorithm>

namespace brisel::wallet::DappAbi {

namespace {

// Every position read lies within the area, so sums of two of them can't overflow.
bool fits(Bytes area, std::size_t at, std::size_t size) { return at <= area.size() && size <= area.size() - at; }

// The area from `start`: the base that a nested value's offsets count from.
std::optional<Bytes> from(Bytes area, std::size_t start) {
  if (start > area.size()) return std::nullopt;
  return area.subspan(start);
}

// The length word at `start`, then that many elements of `unit` bytes: the elements' area.
std::optional<std::pair<std::size_t, Bytes>> counted(Bytes area, std::size_t start, std::size_t unit) {
  const auto length = positionAt(area, start);
  if (!length) return std::nullopt;
  const std::size_t body = start + 32;
  if (!fits(area, body, 0) || *length > (area.size() - body) / unit) return std::nullopt;
  return std::pair(*length, area.subspan(body, *length * unit));
}

// An array of dynamic values whose offset is head word `head`: its length, and the area its elements'
// offsets count from (the first word after the length).
std::optional<std::pair<std::size_t, Bytes>> dynamicElements(Bytes area, std::size_t head) {
  const auto offset = positionAt(area, 32 * head);
  if (!offset) return std::nullopt;
  const auto heads = counted(area, *offset, 32);
  if (!heads) return std::nullopt;
  const auto base = from(area, *offset + 32);
  if (!base) return std::nullopt;
  return std::pair(heads->first, *base);
}

}  // namespace

std::optional<Bytes> wordAt(Bytes area, std::size_t at) {
  if (!fits(area, at, 32)) return std::nullopt;
  return area.subspan(at, 32);
}

std::optional<std::size_t> positionAt(Bytes area, std::size_t at) {
  const auto word = wordAt(area, at);
  if (!word) return std::nullopt;
  if (!std::all_of(word->begin(), word->begin() + 24, [](std::uint8_t b) { return b == 0; })) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 24; i < 32; ++i) value = (value << 8) | (*word)[i];
  if (value > area.size()) return std::nullopt;
  return static_cast<std::size_t>(value);
}

std::optional<std::vector<Bytes>> wordArray(Bytes area, std::size_t head) {
  const auto offset = positionAt(area, 32 * head);
  if (!offset) return std::nullopt;
  const auto elements = counted(area, *offset, 32);
  if (!elements) return std::nullopt;
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < elements->first; ++i) out.push_back(elements->second.subspan(32 * i, 32));
  return out;
}

std::optional<Bytes> bytesValue(Bytes area, std::size_t head) {
  const auto offset = positionAt(area, 32 * head);
  if (!offset) return std::nullopt;
  const auto body = counted(area, *offset, 1);
  if (!body) return std::nullopt;
  return body->second;
}

std::optional<std::vector<Bytes>> bytesArray(Bytes area, std::size_t head) {
  const auto elements = dynamicElements(area, head);
  if (!elements) return std::nullopt;
  const auto& [count, base] = *elements;
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto element = bytesValue(base, i);
    if (!element) return std::nullopt;
    out.push_back(*element);
  }
  return out;
}

std::optional<std::vector<Call>> callArray(Bytes area, std::size_t head, std::size_t dataWord) {
  const auto elements = dynamicElements(area, head);
  if (!elements) return std::nullopt;
  const auto& [count, base] = *elements;
  std::vector<Call> out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto start = positionAt(base, 32 * i);
    if (!start) return std::nullopt;
    const auto tuple = from(base, *start);
    if (!tuple) return std::nullopt;
    const auto target = wordAt(*tuple, 0);
    if (!target || !std::all_of(target->begin(), target->begin() + 12, [](std::uint8_t b) { return b == 0; }))
      return std::nullopt;
    const auto data = bytesValue(*tuple, dataWord);
    if (!data) return std::nullopt;
    out.push_back({EVMAddress(target->subspan(12, 20)), *data});
  }
  return out;
}

}  // namespace brisel::wallet::DappAbi
