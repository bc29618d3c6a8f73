#pragma once

// EIP-1559 (type 2) transactions: the only transaction form the wallet signs. Always to an address
// (no contract creation) and always with an empty access list.

#include "platform/crypto/Digest.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/RLP.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet {

struct SignedEVMTransaction;

struct EIP1559Transaction {
  std::uint64_t chainId = 0;
  std::uint64_t nonce = 0;
  UInt128 maxPriorityFeePerGas = 0;
  UInt128 maxFeePerGas = 0;
  std::uint64_t gasLimit = 0;
  EVMAddress to{EVMAddress::Bytes20{}};
  UInt128 value = 0;
  platform::Bytes data;

  // maxFeePerGas x gasLimit: the most the fees can cost. Saturates at the largest 128-bit value when
  // the product does not fit, so a cap check against it can only err on the side of refusing.
  UInt128 maxFee() const;

  // The 9 RLP items of the unsigned transaction (the last one the empty access list).
  std::vector<RLP> fields() const;

  // Keccak-256 of 0x02 followed by the RLP list of `fields()`.
  platform::Digest32 signingHash() const;

  // Signs with a 32-byte secp256k1 private key. Throws WalletError::invalidKey() for a key that
  // cannot sign. Does not verify: callers decode the raw bytes and recover the sender before
  // broadcasting.
  SignedEVMTransaction sign(std::span<const std::uint8_t> privateKey) const;

  // Reads a raw type-2 envelope back; nothing for anything that is not exactly such an envelope.
  static std::optional<SignedEVMTransaction> decode(std::span<const std::uint8_t> raw);

  bool operator==(const EIP1559Transaction&) const = default;
};

struct SignedEVMTransaction {
  EIP1559Transaction tx;
  platform::Bytes raw;  // 0x02 || rlp([...fields, yParity, r, s]), ready for broadcast
  std::uint8_t yParity = 0;
  platform::Bytes r;  // 32 bytes, leading zeros kept
  platform::Bytes s;  // 32 bytes, leading zeros kept

  // "0x" and lower-case hex of Keccak-256 of `raw`.
  std::string hash() const;
  // The address whose key made the signature; nothing when recovery fails.
  std::optional<EVMAddress> sender() const;

  bool operator==(const SignedEVMTransaction&) const = default;
};

}  // namespace brisel::wallet
