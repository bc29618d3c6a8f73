#pragma once

// The test contract of web pages' transactions (tests/wallet/data/SiteToken.sol, compiled by the
// pinned solc): its creation code with the raw symbol() and decimals() answers it should give, and
// those answers for the usual kinds of token.

#include "wallet/LocalEvmNode.h"

#include "platform/Hex.h"
#include "wallet/evm/BigEndian.h"

#include <string>

namespace brisel::wallet::test {

inline std::string abiWordHex(UInt128 value) { return platform::hexEncode(word256(value)); }

// The bytes as hex, padded with zeros to whole 32-byte words.
inline std::string paddedHex(const std::string& hex) {
  std::string out = hex;
  while (out.size() % 64) out += "0";
  return out;
}

// An ABI string answer of `text`.
inline std::string abiStringHex(const std::string& text) {
  const std::string bytes =
      platform::hexEncode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return abiWordHex(32) + abiWordHex(text.size()) + paddedHex(bytes);
}

// A fixed 32-byte answer holding `text` followed by zero bytes (as MKR's symbol()).
inline std::string bytes32Hex(const std::string& text) {
  return paddedHex(
      platform::hexEncode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

// Creation code of a SiteToken answering `symbolHex` to symbol() and `decimalsHex` to decimals()
// (raw answers, hex without "0x").
inline std::string siteTokenCode(const std::string& symbolHex, const std::string& decimalsHex) {
  const std::size_t first = symbolHex.size() / 2;
  const std::string second = paddedHex(decimalsHex);
  std::string args = abiWordHex(64) + abiWordHex(64 + 32 + paddedHex(symbolHex).size() / 2);
  args += abiWordHex(first) + paddedHex(symbolHex);
  args += abiWordHex(decimalsHex.size() / 2) + second;
  return "0x" + contractCode("SiteToken") + args;
}

}  // namespace brisel::wallet::test
