#pragma once

// The on-chain check a deposit passes before its review is shown: the Aave pool contract has code,
// the token's reserve is listed, active, not frozen and not paused, and its rate reads; then the
// allowance the wallet already gave the pool. Blocking reads, run on a worker. Every refusal is a
// WalletError whose sentence the deposit sheet shows.

#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMClient.h"

#include <cstdint>
#include <span>
#include <stop_token>
#include <string_view>

namespace brisel::app::AaveReserveCheck {

// The size of a getReserveData answer the check reads: nine ABI words.
inline constexpr std::size_t minimumReply = 288;

// The supply rate (a fraction) of a reserve answer. Throws WalletError: badResponse for fewer than
// 288 bytes or a rate that does not fit 128 bits; blocked when the reserve is paused, inactive or
// frozen.
double supplyAPY(std::span<const std::uint8_t> reserveData, std::string_view symbol,
                 std::string_view chainName);

// Reads the token's reserve from `pool` and checks it as above. Throws WalletError::unknownToken for
// a token address that does not parse, WalletError::blocked when the reserve is not listed (an answer
// shorter than 288 bytes or a zero aToken); the client's errors pass through.
double supplyAPY(std::string_view chainName, const wallet::Token& token, const wallet::EVMAddress& pool,
                 const wallet::EVMClient& client, std::stop_token stop = {});

// What the review learns on chain.
struct Reading {
  double supplyAPY = 0;
  wallet::UInt128 allowance = 0;
};

// In order: the pool's code ("Aave pool not found on this network." when there is none), the
// reserve, the owner's allowance to the pool on the token.
Reading read(std::string_view chainName, const wallet::Token& token, const wallet::EVMAddress& pool,
             const wallet::EVMAddress& owner, const wallet::EVMClient& client, std::stop_token stop = {});

}  // namespace brisel::app::AaveReserveCheck
