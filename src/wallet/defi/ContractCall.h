#pragma once

// One EVM contract call to send from a wallet, as the DeFi builders make them (token approvals,
// Aave supply and withdraw, Polymarket approvals) and the contract-call executor sends them. A call
// is never stored: it lives from its review to its broadcast.

#include "platform/crypto/Digest.h"
#include "wallet/Units.h"
#include "wallet/evm/EVMAddress.h"

#include <span>
#include <string>

namespace brisel::wallet {

struct ContractCall {
  EVMAddress to{EVMAddress::Bytes20{}};  // the contract (or account) called
  platform::Bytes data;                  // a 4-byte selector and ABI words; may be empty
  UInt128 value = 0;                     // native coin sent along, in wei
  // What the call does, in the user's words: the reason of the password prompt and the first words
  // of some failure sentences.
  std::string label;

  bool operator==(const ContractCall&) const = default;
};

// The last 16 bytes of an ABI word (all of them when there are fewer) as a big-endian number. The
// upper half of a 32-byte word is ignored on purpose: an unlimited allowance (2^256 - 1) reads as
// 2^128 - 1, no smaller than any amount the wallet can express. No bytes give 0.
UInt128 uint128FromBigEndianWord(std::span<const std::uint8_t> word);

// The 32-byte ABI word of an address: 12 zero bytes, then the 20 address bytes.
platform::Bytes addressWord(const EVMAddress& address);

}  // namespace brisel::wallet
