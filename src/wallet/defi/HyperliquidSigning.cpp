/*
 * Turns an action into a signature in three steps that must run in order. actionHash ties the
 * encoded action to its nonce, agentDigest wraps that hash as the connection id of an EIP-712
 * message, and signature signs the resulting digest with secp256k1.
 */
#include "wallet/defi/HyperliquidSigning.h"

#include "wallet/Bytes.h"
#include "wallet/Hash.h"
#include "wallet/keys/Secp256k1.h"
#include "platform/Hex.h"

#include <algorithm>
#include <string_view>

namespace brisel::wallet::Hyperliquid {

namespace {

platform::Digest32 keccak(std::span<const std::uint8_t> data) {
  const platform::Bytes digest = Hash::keccak256(data);
  platform::Digest32 out{};
  std::copy_n(digest.begin(), out.size(), out.begin());
  return out;
}

platform::Digest32 keccak(std::string_view text) {
  return keccak(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void append(platform::Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

platform::Digest32 actionHash(const MsgPack& action, std::uint64_t nonce) {
  platform::Bytes data = action.encoded();
  // The nonce takes a fixed eight bytes after the action, so the same action under another nonce
  // has another hash.
  append(data, bigEndianBytes(nonce, 8));
  data.push_back(0x00);
  return keccak(data);
}

platform::Digest32 agentDigest(const platform::Digest32& connectionID, bool mainnet) {
  platform::Bytes domain;
  // Values follow the order in the type string, each filling 32 bytes; strings go in as their
  // hashes. Reordering them would change the separator.
  append(domain,
         keccak("EIP712Domain(string name,string version,uint256 chainId,address verifyingContract)"));
  append(domain, keccak("Exchange"));
  append(domain, keccak("1"));
  append(domain, bigEndianBytes(1337, 32));
  append(domain, platform::Bytes(32, 0));
  const platform::Digest32 separator = keccak(domain);

  platform::Bytes message;
  append(message, keccak("Agent(string source,bytes32 connectionId)"));
  // The network changes only this field; the domain is the same for both.
  append(message, keccak(mainnet ? "a" : "b"));
  append(message, connectionID);
  const platform::Digest32 structHash = keccak(message);

  platform::Bytes envelope{0x19, 0x01};
  append(envelope, separator);
  append(envelope, structHash);
  return keccak(envelope);
}

Signature signature(const platform::Digest32& digest, std::span<const std::uint8_t> key) {
  const Secp256k1::Signature signed_ = Secp256k1::sign(digest, key);
  const std::span<const std::uint8_t> rs(signed_.rs);
  // The first 32 bytes are r and the next 32 are s; a recid of 0 or 1 becomes 27 or 28.
  return Signature{platform::hexEncode0x(rs.first(32)), platform::hexEncode0x(rs.subspan(32, 32)),
                   signed_.recid + 27};
}

}  // namespace brisel::wallet::Hyperliquid
