/*
 * Prices the bridge transfer's gas in wei, pinning an overflowing product at the largest value
 * instead of letting it wrap to a small need.
 */
#include "wallet/defi/HyperliquidDeposit.h"

#include <limits>

namespace brisel::wallet {

UInt128 saturatedProduct(UInt128 fee, std::uint64_t gas) {
  // Dividing first detects overflow without multiplying; zero gas skips the division.
  if (gas != 0 && fee > std::numeric_limits<UInt128>::max() / gas) return std::numeric_limits<UInt128>::max();
  return fee * gas;
}

BridgeGas arbitrumBridgeGas(const EVMClient& arbitrum, const EVMAddress& owner, std::stop_token stop) {
  BridgeGas gas;
  gas.have = arbitrum.balance(owner, "latest", stop);
  gas.need = saturatedProduct(arbitrum.fees(stop).maxFeePerGas, bridgeGasLimit);
  return gas;
}

}  // namespace brisel::wallet
