#pragma once

// Reads the dynamic ABI arguments of a call (arrays, bytes, arrays of calls) the way the contract's
// own decoder does: an offset points into the argument area and is followed wherever it points, and
// anything that would run past the calldata gives none (the contract reverts on it). The area is the
// calldata after its 4-byte selector; offsets of a nested value count from the start of its parent.

#include "wallet/evm/EVMAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brisel::wallet::DappAbi {

using Bytes = std::span<const std::uint8_t>;

// The 32-byte word at byte `at` of `area`.
std::optional<Bytes> wordAt(Bytes area, std::size_t at);

// The word at byte `at` read as a position or a length, which must lie within `area`.
std::optional<std::size_t> positionAt(Bytes area, std::size_t at);

// A uint256[] whose offset is head word `head` of `area`: its elements' words.
std::optional<std::vector<Bytes>> wordArray(Bytes area, std::size_t head);

// A bytes value whose offset is head word `head` of `area`, and a bytes[] the same way.
std::optional<Bytes> bytesValue(Bytes area, std::size_t head);
std::optional<std::vector<Bytes>> bytesArray(Bytes area, std::size_t head);

// One call of an aggregate: its target and its calldata.
struct Call {
  EVMAddress target;
  Bytes data;
};

// An array of tuples whose offset is head word `head` of `area`, each tuple starting with its target
// address and holding its calldata as the bytes of tuple word `dataWord` ((address,bytes)[]: 1;
// (address,bool,bytes)[]: 2). A target word with upper bytes set gives none.
std::optional<std::vector<Call>> callArray(Bytes area, std::size_t head, std::size_t dataWord);

}  // namespace brisel::wallet::DappAbi
