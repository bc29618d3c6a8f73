#pragma once

// Calldata that the dapp tests write by hand: words, bytes and arrays in the ABI's layout, ERC-1155
// batch transfers, and multicall or aggregate wrappers around other calls. Hex without "0x", but for
// `abiText`, which is a node's answer.

#include "platform/Hex.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/evm/BigEndian.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace brisel::wallet::test::abi {

inline std::string hexWord(UInt128 value) { return platform::hexEncode(word256(value)); }
inline std::string addressWord(const EVMAddress& a) { return std::string(24, '0') + platform::hexEncode(a.bytes()); }
inline std::string callHex(const platform::Bytes& selector, const std::vector<std::string>& words) {
  std::string text = platform::hexEncode(selector);
  for (const auto& w : words) text += w;
  return text;
}
inline platform::Bytes bytesOf(const std::string& hex) { return *platform::hexDecode(hex); }
// An address of twenty equal bytes.
inline EVMAddress filled(std::uint8_t byte) {
  EVMAddress::Bytes20 bytes{};
  bytes.fill(byte);
  return EVMAddress(bytes);
}
// A node's answer of one ABI string, as a token's symbol() answers.
inline std::string abiText(const std::string& text) {
  std::string body =
      platform::hexEncode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  while (body.size() % 64) body += "0";
  return "0x" + hexWord(32) + hexWord(text.size()) + body;
}
// A bytes value's tail: its length word and its bytes padded to whole words.
inline std::string bytesTail(const std::string& hex) {
  std::string body = hex;
  while (body.size() % 64) body += "0";
  return hexWord(hex.size() / 2) + body;
}
// The tail of a bytes[] value.
inline std::string bytesArrayTail(const std::vector<std::string>& elements) {
  std::string heads;
  std::string tails;
  std::size_t offset = 32 * elements.size();
  for (const auto& e : elements) {
    heads += hexWord(offset);
    const std::string tail = bytesTail(e);
    tails += tail;
    offset += tail.size() / 2;
  }
  return hexWord(elements.size()) + heads + tails;
}
inline std::string wordsTail(const std::vector<UInt128>& values) {
  std::string out = hexWord(values.size());
  for (auto v : values) out += hexWord(v);
  return out;
}
// safeBatchTransferFrom(from, to, ids, amounts, "")
inline platform::Bytes batchCall(const EVMAddress& from, const EVMAddress& to, const std::vector<UInt128>& ids,
                          const std::vector<UInt128>& amounts) {
  const std::string idsTail = wordsTail(ids);
  const std::string amountsTail = wordsTail(amounts);
  const std::size_t idsAt = 5 * 32;
  const std::size_t amountsAt = idsAt + idsTail.size() / 2;
  const std::size_t dataAt = amountsAt + amountsTail.size() / 2;
  return bytesOf(callHex(DappDecoder::safeBatchTransferSel(),
                         {addressWord(from), addressWord(to), hexWord(idsAt), hexWord(amountsAt), hexWord(dataAt)}) +
                 idsTail + amountsTail + hexWord(0));
}
inline platform::Bytes multicall(const std::vector<std::string>& inner) {
  return bytesOf(callHex(DappDecoder::multicallSel(), {hexWord(32)}) + bytesArrayTail(inner));
}
// aggregate((target, data)[])
inline platform::Bytes aggregate(const std::vector<std::pair<EVMAddress, std::string>>& calls) {
  std::string heads;
  std::string tails;
  std::size_t offset = 32 * calls.size();
  for (const auto& [target, data] : calls) {
    heads += hexWord(offset);
    const std::string tuple = addressWord(target) + hexWord(64) + bytesTail(data);
    tails += tuple;
    offset += tuple.size() / 2;
  }
  return bytesOf(callHex(DappDecoder::aggregateSel(), {hexWord(32)}) + hexWord(calls.size()) + heads + tails);
}

}  // namespace brisel::wallet::test::abi
