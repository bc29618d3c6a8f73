#pragma once

// Deposits into the user's Hyperliquid account through Hyperliquid's own USDC bridge on Arbitrum:
// the road a funding move takes when it is cheaper than the one-step Relay move, and the Arbitrum
// ETH the bridge transfer needs.

#include "wallet/Units.h"
#include "wallet/defi/Relay.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMClient.h"

#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

// The road into Hyperliquid through its bridge: straight into the bridge from Arbitrum, or a Relay
// move to Arbitrum (its quote kept) and then the bridge.
struct HyperliquidRoute {
  enum class Kind { viaArbitrum, bridge };
  Kind kind = Kind::bridge;
  std::optional<Relay::Quote> leg;  // viaArbitrum: the first leg's quote
  std::string amountOut;            // USDC that arrives, as text
  double feeUSD = 0;
  double savedUSD = 0;  // against the one-step route
  bool operator==(const HyperliquidRoute&) const = default;
};

// The gas the bridge transfer on Arbitrum is allowed.
inline constexpr std::uint64_t bridgeGasLimit = 400'000;

// The wallet's ETH on Arbitrum and what the bridge transfer may cost, both in wei.
struct BridgeGas {
  UInt128 have = 0;
  UInt128 need = 0;
  bool missing() const { return have < need; }
  bool operator==(const BridgeGas&) const = default;
};

// Reads the owner's balance at "latest" and the fee suggestion on the Arbitrum client: `need` is the
// suggested maxFeePerGas times the bridge's gas limit, the largest 128-bit value when that overflows.
// Throws what either read throws.
BridgeGas arbitrumBridgeGas(const EVMClient& arbitrum, const EVMAddress& owner, std::stop_token stop = {});

// `fee` times `gas`, the largest 128-bit value when the product does not fit.
UInt128 saturatedProduct(UInt128 fee, std::uint64_t gas);

}  // namespace brisel::wallet
