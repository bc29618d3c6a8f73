// The Arbitrum gas of Hyperliquid's bridge transfer: the product that saturates at 128 bits, and
// the balance and fee reads against the local node (ganache under scripts/with-services).

#include "LocalEvmNode.h"
#include "RpcTestSupport.h"

#include "platform/Random.h"
#include "wallet/Bytes.h"
#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/Secp256k1.h"

#include <gtest/gtest.h>

#include <limits>

namespace brisel::wallet {
namespace {

TEST(HyperliquidDeposit, TheGasNeedSaturatesAt128Bits) {
  constexpr UInt128 top = std::numeric_limits<UInt128>::max();
  EXPECT_EQ(saturatedProduct(30'000'000'000u, bridgeGasLimit), UInt128(12'000'000'000'000'000u));
  EXPECT_EQ(saturatedProduct(0, bridgeGasLimit), UInt128(0));
  EXPECT_EQ(saturatedProduct(top / bridgeGasLimit, bridgeGasLimit), top / bridgeGasLimit * bridgeGasLimit);
  EXPECT_EQ(saturatedProduct(top / bridgeGasLimit + 1, bridgeGasLimit), top);
  EXPECT_EQ(saturatedProduct(top, 0), UInt128(0));
  EXPECT_FALSE((BridgeGas{.have = 5, .need = 5}).missing());  // equal is enough
  EXPECT_TRUE((BridgeGas{.have = 4, .need = 5}).missing());
}

TEST(HyperliquidDeposit, ReadsTheBalanceAndTheFeeOnTheNode) {
  const std::string url = test::nodeURL();
  ASSERT_FALSE(url.empty()) << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
  const EVMClient client(url, test::testTransport());
  const auto seed = Mnemonic::seed("test test test test test test test test test test test junk", "");
  const auto secret = HD::secp256k1Key(seed.span(), "m/44'/60'/0'/0/0");
  const Bytes key(secret.span().begin(), secret.span().end());
  const auto funded = EVMAddress::fromPublicKey(Secp256k1::publicKey(key, false));

  // Other tests move the node along: the fee is the suggestion times the limit, whatever it is now.
  const auto gas = arbitrumBridgeGas(client, funded);
  EXPECT_GT(gas.have, UInt128(0));
  EXPECT_GT(gas.need, UInt128(0));
  EXPECT_EQ(gas.need % bridgeGasLimit, UInt128(0));
  EXPECT_FALSE(gas.missing());

  Bytes fresh(20);
  platform::secureRandomBytes(fresh);
  const auto empty = arbitrumBridgeGas(client, EVMAddress(fresh));
  EXPECT_EQ(empty.have, UInt128(0));
  EXPECT_TRUE(empty.missing());
}

}  // namespace
}  // namespace brisel::wallet
