#pragma once

// The wallet's knowledge of the Aave V3 lending protocol: which Pool contract serves which chain,
// which tokens the wallet supplies there, how a reserve (its aToken and current supply rate) is read
// from the Pool, how that rate becomes a yearly yield, and the contract calls of a deposit (supply)
// and a withdrawal. Nothing here signs or sends: the contract-call executor does, after a review.

#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMClient.h"

#include <map>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet::AaveV3 {

// Chain id to the checksummed address of that chain's Pool: Ethereum, Base and Arbitrum only.
const std::map<std::string, std::string>& pools();

struct Reserve {
  EVMAddress aToken{EVMAddress::Bytes20{}};  // the interest-bearing token minted to suppliers
  double supplyAPY = 0;                      // a fraction: 0.05 is 5 %
  bool operator==(const Reserve&) const = default;
};

// The chain's Pool, or none where the wallet does not use Aave (testnets included).
std::optional<EVMAddress> pool(const Chain& chain);

// The stablecoins of the chain's token table, in table order; empty where there is no Pool.
std::vector<Token> tokens(const Chain& chain);

// Reads getReserveData(token) from the chain's Pool; none without a Pool (nothing is sent).
// Throws WalletError::badResponse("eth_call") for an answer that is not hex text; the node's and the
// transport's errors pass through.
std::optional<Reserve> reserve(const Chain& chain, const Token& token, const EVMClient& client,
                               std::stop_token stop = {});
// The same from a given Pool contract.
std::optional<Reserve> reserve(const EVMAddress& pool, const Token& token, const EVMClient& client,
                               std::stop_token stop = {});

// A getReserveData answer: word 2 is the liquidity rate in ray, word 8 ends in the aToken. None for
// fewer than nine words or a zero aToken (the Pool has no reserve for the token).
std::optional<Reserve> decodeReserve(std::span<const std::uint8_t> answer);

// The yearly yield of a liquidity rate in ray (1e27 = 100 % a year), compounded every second over
// 365 days.
double apy(UInt128 liquidityRateRay);

// An approve of exactly `amount` to the Pool when `allowance` is smaller (never an unlimited one),
// then the supply of `amount` for `owner`.
std::vector<ContractCall> supplyCalls(const Token& token, UInt128 amount, const EVMAddress& owner,
                                      const EVMAddress& pool, UInt128 allowance);

// The withdrawal of `amount` (none: everything, interest included) to `owner`.
ContractCall withdrawCall(const Token& token, std::optional<UInt128> amount, const EVMAddress& owner,
                          const EVMAddress& pool);

// "Brisel doesn't use Aave on <chain>."
std::string notUsedText(const Chain& chain);

}  // namespace brisel::wallet::AaveV3
