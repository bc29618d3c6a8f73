/*
 * Turns an ENS name into an address with two read-only contract calls. resolve lower-cases and
 * checks the name, hashes it into a node, asks the registry which resolver serves that node, and
 * then asks that resolver for the address. Both questions go through lookup, which builds the
 * calldata and reads the answer as one address word. An answer without a usable address ends in
 * nameNotFound, while one that isn't hex text is a bad response.
 */
#include "wallet/evm/ENS.h"

#include "wallet/Bytes.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>

namespace brisel::wallet::ENS {

namespace {

std::string trimmedLower(std::string_view text) {
  return platform::asciiLowercased(platform::trimmingSpacesAndTabs(text));
}

// The 20-byte address of a 32-byte ABI address word; nothing for another length, dirty upper bytes or
// the zero address.
std::optional<EVMAddress> addressWord(const platform::Bytes& word) {
  if (word.size() != 32) return std::nullopt;
  // ABI addresses are right-aligned in their word: bytes 0 to 11 are padding, bytes 12 to 31 the
  // address.
  if (std::any_of(word.begin(), word.begin() + 12, [](std::uint8_t b) { return b != 0; }))
    return std::nullopt;
  if (std::all_of(word.begin() + 12, word.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
  return EVMAddress(std::span<const std::uint8_t>(word).subspan(12, 20));
}

std::optional<EVMAddress> lookup(const EVMClient& client, const EVMAddress& contract,
                                 std::string_view signature, const platform::Digest32& node,
                                 std::stop_token stop) {
  // The calldata is 4 selector bytes and the 32-byte node, 36 in all; a bytes32 argument fills its
  // word and needs no padding.
  platform::Bytes data = ERC20::selector(signature);
  data.insert(data.end(), node.begin(), node.end());
  const JSON object{{"to", contract.checksummed()}, {"data", platform::hexEncode0x(data)}};
  const JSON text = client.rpc().call("eth_call", {object, "latest"}, stop);
  auto bytes = text.is_string()
                   ? platform::hexDecode(text.get_ref<const std::string&>(), platform::HexPrefix::optional)
                   : std::nullopt;
  if (!bytes) throw WalletError::badResponse("eth_call");
  // Decoded data that isn't a usable address gives nothing rather than an error, so resolve can
  // report it as a name that wasn't found.
  return addressWord(*bytes);
}

}  // namespace

const EVMAddress& registry() {
  // The literal is mixed case, so parse accepts it only with an exact checksum; a mistyped letter
  // case would leave an empty optional to dereference.
  static const EVMAddress address = *EVMAddress::parse("0x00000000000C2E074eC69A0dFb2997BA6C7d2e1e");
  return address;
}

bool looksLikeName(std::string_view text) {
  const std::string name = trimmedLower(text);
  return name.find('.') != std::string::npos && !name.starts_with("0x") && name.ends_with(".eth");
}

platform::Digest32 namehash(std::string_view name) {
  platform::Digest32 node{};
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (start <= name.size()) {
    // The last label has no dot after it: npos is cut to the size, start becomes size + 1 and the
    // loop ends.
    const std::size_t dot = std::min(name.find('.', start), name.size());
    if (dot > start) labels.push_back(name.substr(start, dot - start));
    start = dot + 1;
  }
  // Labels are hashed from the right. For "pay.eth" the node starts as 32 zero bytes, takes in the
  // hash of "eth", then that of "pay"; another order gives another node.
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    const auto labelHash = platform::keccak256(platform::asBytes(*it));
    platform::Bytes joined(node.begin(), node.end());
    joined.insert(joined.end(), labelHash.begin(), labelHash.end());
    node = platform::keccak256(joined);
  }
  return node;
}

EVMAddress resolve(const std::string& name, const EVMClient& client, std::stop_token stop) {
  const std::string n = trimmedLower(name);
  const bool allowed = std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
  // namehash drops empty labels, so "a..eth" would get the node of "a.eth"; it is turned away
  // before hashing.
  if (!allowed || n.find("..") != std::string::npos) throw WalletError::nameNotFound(name);
  const platform::Digest32 node = namehash(n);
  auto resolver = lookup(client, registry(), "resolver(bytes32)", node, stop);
  if (!resolver) throw WalletError::nameNotFound(name);
  auto address = lookup(client, *resolver, "addr(bytes32)", node, stop);
  if (!address) throw WalletError::nameNotFound(name);
  return *address;
}

}  // namespace brisel::wallet::ENS
