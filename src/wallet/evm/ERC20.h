#pragma once

// ERC-20 calldata: function selectors, `transfer` and `balanceOf`, and the reading of `transfer`
// calldata back into its recipient and amount.

#include "platform/crypto/Digest.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/EVMAddress.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace brisel::wallet::ERC20 {

// The first 4 bytes of Keccak-256 of an ABI function signature written without spaces, such as
// "transfer(address,uint256)".
platform::Bytes selector(std::string_view signature);

// transfer(address,uint256): 68 bytes.
platform::Bytes transfer(const EVMAddress& to, UInt128 amount);

// balanceOf(address): 36 bytes.
platform::Bytes balanceOf(const EVMAddress& owner);

// The recipient and amount of `transfer` calldata; nothing unless the data is exactly 68 bytes with
// the transfer selector, a clean address word and an amount that fits 128 bits.
std::optional<std::pair<EVMAddress, UInt128>> decodeTransfer(std::span<const std::uint8_t> data);

}  // namespace brisel::wallet::ERC20
