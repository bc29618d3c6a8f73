/*
 * Builds, signs and reads back type-2 transaction envelopes. Hashing and signing both start from
 * fields(), so the digest covers the same nine items that sign() then extends with yParity, r and
 * s. decode() goes the other way: it accepts only that twelve-item shape and keeps the input bytes
 * as raw. sender() rebuilds the signing hash from the transaction's fields, whereas hash() covers
 * raw, signature included.
 */
#include "wallet/evm/EIP1559Transaction.h"

#include "platform/Hex.h"
#include "wallet/keys/Secp256k1.h"

#include <limits>

namespace brisel::wallet {

UInt128 EIP1559Transaction::maxFee() const {
  // Dividing the maximum by gasLimit detects overflow without multiplying; the zero check keeps
  // that division defined.
  if (gasLimit != 0 && maxFeePerGas > std::numeric_limits<UInt128>::max() / gasLimit) {
    return std::numeric_limits<UInt128>::max();
  }
  return maxFeePerGas * gasLimit;
}

std::vector<RLP> EIP1559Transaction::fields() const {
  const auto& toBytes = to.bytes();
  return {
      RLP::bytes(minimalBigEndian(chainId)),
      RLP::bytes(minimalBigEndian(nonce)),
      RLP::bytes(minimalBigEndian(maxPriorityFeePerGas)),
      RLP::bytes(minimalBigEndian(maxFeePerGas)),
      RLP::bytes(minimalBigEndian(gasLimit)),
      RLP::bytes(platform::Bytes(toBytes.begin(), toBytes.end())),
      RLP::bytes(minimalBigEndian(value)),
      RLP::bytes(data),
      RLP::list({}),
  };
}

namespace {

platform::Bytes typed(const RLP& list) {
  platform::Bytes out{0x02};
  const platform::Bytes body = list.encoded();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Refuses a value above 64 bits instead of letting the cast truncate it: 01 followed by eight zero
// bytes would otherwise become 0.
std::optional<std::uint64_t> fits64(const platform::Bytes& bytes) {
  auto v = uint128FromBigEndian(bytes);
  if (!v || *v > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

// Needs at most 32 bytes, since the unsigned subtraction would wrap for more; decode() checks the
// lengths of r and s before calling it.
platform::Bytes leftPad32(const platform::Bytes& bytes) {
  platform::Bytes out(32 - bytes.size(), 0);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

}  // namespace

platform::Digest32 EIP1559Transaction::signingHash() const {
  return platform::keccak256(typed(RLP::list(fields())));
}

SignedEVMTransaction EIP1559Transaction::sign(std::span<const std::uint8_t> privateKey) const {
  const platform::Digest32 digest = signingHash();
  const Secp256k1::Signature signature = Secp256k1::sign(digest, privateKey);
  platform::Bytes r(signature.rs.begin(), signature.rs.begin() + 32);
  platform::Bytes s(signature.rs.begin() + 32, signature.rs.end());
  const auto yParity = static_cast<std::uint8_t>(signature.recid);
  std::vector<RLP> items = fields();
  items.push_back(RLP::bytes(minimalBigEndian(std::uint64_t{yParity})));
  // RLP integers carry no leading zeros, so r and s are stripped for the envelope only; the
  // returned struct keeps the unstripped forms.
  items.push_back(RLP::bytes(stripZeros(r)));
  items.push_back(RLP::bytes(stripZeros(s)));
  return SignedEVMTransaction{*this, typed(RLP::list(std::move(items))), yParity, std::move(r), std::move(s)};
}

std::optional<SignedEVMTransaction> EIP1559Transaction::decode(std::span<const std::uint8_t> raw) {
  if (raw.empty() || raw[0] != 0x02) return std::nullopt;
  auto root = RLP::decode(raw.subspan(1));
  if (!root || !root->isList()) return std::nullopt;
  const auto& items = *root->items();
  if (items.size() != 12) return std::nullopt;
  const auto* accessList = items[8].items();
  if (!accessList || !accessList->empty()) return std::nullopt;
  std::vector<const platform::Bytes*> b;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The access list is not a byte string. Skipping it moves the later items down by one, so
    // yParity, item 9, becomes b[8].
    if (i == 8) continue;
    const auto* bytes = items[i].byteString();
    if (!bytes) return std::nullopt;
    b.push_back(bytes);
  }
  // b: chainId, nonce, tip, cap, gasLimit, to, value, data, yParity, r, s
  auto chainId = fits64(*b[0]);
  auto nonce = fits64(*b[1]);
  auto tip = uint128FromBigEndian(*b[2]);
  auto cap = uint128FromBigEndian(*b[3]);
  auto gasLimit = fits64(*b[4]);
  auto value = uint128FromBigEndian(*b[6]);
  auto yParity = uint128FromBigEndian(*b[8]);
  if (!chainId || !nonce || !tip || !cap || !gasLimit || !value || !yParity) return std::nullopt;
  if (b[5]->size() != 20 || *yParity > 1 || b[9]->size() > 32 || b[10]->size() > 32) return std::nullopt;
  EIP1559Transaction tx{*chainId, *nonce, *tip, *cap, *gasLimit, EVMAddress(*b[5]), *value, *b[7]};
  return SignedEVMTransaction{std::move(tx), platform::Bytes(raw.begin(), raw.end()),
                              static_cast<std::uint8_t>(*yParity), leftPad32(*b[9]), leftPad32(*b[10])};
}

std::string SignedEVMTransaction::hash() const {
  return "0x" + platform::hexEncode(platform::keccak256(raw));
}

std::optional<EVMAddress> SignedEVMTransaction::sender() const {
  // Recovery takes r and s joined. The padding done in decode() keeps s starting at byte 32 even
  // when r was encoded shorter.
  platform::Bytes rs = r;
  rs.insert(rs.end(), s.begin(), s.end());
  auto publicKey = Secp256k1::recover(tx.signingHash(), rs, yParity);
  if (!publicKey) return std::nullopt;
  return EVMAddress::fromPublicKey(*publicKey);
}

}  // namespace brisel::wallet
