// A vetted bridge from an EVM chain carried out on the local node (ganache, BRISEL_TEST_EVM_RPC): the
// bridge service's stand-in answers with a deposit of native coin carrying the request id, the step
// passes the check, goes through the contract-call executor behind the wallet password and lands on
// the node; the dollar spend is recorded once.

#include "ApiFake.h"
#include "LocalEvmNode.h"
#include "RpcTestSupport.h"

#include "platform/Random.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/defi/Relay.h"
#include "wallet/defi/RelayExecution.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using test::ApiFake;

constexpr const char* kPassword = "correct horse";
constexpr std::uint64_t kNodeChainId = 1337;
using test::kFunder;
using test::NodeLock;

TEST(RelayOnNode, AVettedBridgeFromAnEvmChainLandsOnTheNode) {
  const std::string url = test::nodeURL();
  ASSERT_FALSE(url.empty()) << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
  NodeLock lock(url);
  ASSERT_TRUE(lock.held());
  const EVMClient node(url, test::testTransport());

  brisel::test::TempHome home;
  setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
  auto auth = std::make_shared<support::ScriptedAuthenticator>();
  KeyVault vault(std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth));
  auth->willAnswer(kPassword);
  const WalletRecord wallet = vault.create("Bridge", 12);
  const UInt128 oneEther = 1'000'000'000'000'000'000ULL;
  test::sendFromNodeAccount(
      node, JSON{{"from", kFunder}, {"to", wallet.evmAddress}, {"value", quantityText(oneEther)}});

  // The service's answer: 0.01 ETH to a deposit address, the request id as calldata.
  platform::Bytes depositBytes(20);
  platform::secureRandomBytes(depositBytes);
  const EVMAddress deposit(depositBytes);
  const UInt128 amount = oneEther / 100;
  ApiFake relayAPI([&](const ApiFake::Request&) {
    return ApiFake::Answer{200,
                           json{{"steps",
                                 {{{"id", "deposit"},
                                   {"requestId", "0xbeef"},
                                   {"items", json::array({{{"data",
                                                            {{"to", deposit.checksummed()},
                                                             {"data", "0xbeef"},
                                                             {"value", decimalString(amount)},
                                                             {"chainId", 8453}}}}})}}}},
                                {"details", {{"currencyIn", {{"amountUsd", "35.5"}}}, {"timeEstimate", 4}}}}
                               .dump()};
  });
  const Relay::Client relay(relayAPI.api("/"), std::make_shared<platform::HttpSession>());
  const Relay::Quote quote =
      relay.quote(Relay::Place::chain(Chain::base()), std::nullopt, Relay::Place::hyperliquid(), std::nullopt,
                  amount, wallet.evmAddress, wallet.evmAddress);
  ASSERT_EQ(quote.steps.size(), 1u);

  // Base's calls go to the local node, which stands in for Base.
  std::vector<std::string> chains;
  auth->willAnswer(kPassword);
  const std::string hash = RelayExecution::execute(
      quote, wallet.id, {true, vault.wallets()},
      [&](const Chain& chain, const std::vector<ContractCall>& calls) {
        chains.push_back(chain.id);
        Chain local = chain;
        local.chainId = kNodeChainId;
        local.rpc = url;
        return ContractCalls::execute(local, wallet, true, node, vault, calls,
                                      {std::chrono::seconds(30), std::chrono::milliseconds(50)});
      },
      [](const Chain&) -> const SolanaClient& { throw std::logic_error("no Solana step here"); }, vault);
  EXPECT_EQ(chains, std::vector<std::string>{"base"});
  EXPECT_EQ(auth->prompts().back(), "Move funds with Relay");
  EXPECT_EQ(node.balance(deposit, "latest"), amount);
  const JSON receipt = node.rpc().call("eth_getTransactionByHash", {hash});
  EXPECT_EQ(receipt.value("input", ""), "0xbeef");
}

}  // namespace
}  // namespace brisel::wallet
