// The EVM stack against a real local node: ganache, started by scripts/with-services with the funded
// accounts of the test mnemonic and its URL in BRISEL_TEST_EVM_RPC. Transactions are built, signed,
// decoded back and checked, broadcast, confirmed, and their effect read from the chain.
//
// Each test that sends uses its own account, and holds the node for itself while it runs.

#include "LocalEvmNode.h"
#include "RpcTestSupport.h"

#include "platform/Random.h"
#include "wallet/Bytes.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace brisel::wallet {
namespace {

constexpr const char* kMnemonic = "test test test test test test test test test test test junk";
constexpr std::uint64_t kChainId = 1337;

struct Account {
  Bytes key;
  EVMAddress address;
};

Account account(int index) {
  // The node's well-known development keys: plain bytes are fine in a test.
  const auto seed = Mnemonic::seed(kMnemonic, "");
  const auto secret = HD::secp256k1Key(seed.span(), "m/44'/60'/0'/0/" + std::to_string(index));
  Bytes key(secret.span().begin(), secret.span().end());
  return {key, EVMAddress::fromPublicKey(Secp256k1::publicKey(key, false))};
}

EVMAddress freshAddress() {
  Bytes bytes(20);
  platform::secureRandomBytes(bytes);
  return EVMAddress(bytes);
}

using test::NodeLock;

class Ganache : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string url = test::nodeURL();
    ASSERT_FALSE(url.empty()) << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    nodeLock_.emplace(url);
    ASSERT_TRUE(nodeLock_->held()) << "cannot lock the test node for this test";
    client_.emplace(url, test::testTransport());
  }

  const EVMClient& client() const { return *client_; }

  // Signs, decodes the raw bytes back and checks them against what was meant (the self-check that
  // runs before every broadcast), then sends and waits for the receipt.
  EVMReceipt signAndSend(const EIP1559Transaction& tx, const Account& from) {
    const SignedEVMTransaction signed_ = tx.sign(from.key);
    const auto decoded = EIP1559Transaction::decode(signed_.raw);
    EXPECT_TRUE(decoded);
    if (!decoded) return {};
    EXPECT_EQ(*decoded, signed_);
    EXPECT_EQ(decoded->tx, tx);
    EXPECT_EQ(decoded->sender(), from.address);
    const std::string hash = client().sendRawTransaction(signed_.raw);
    EXPECT_EQ(hash, signed_.hash());
    return client().waitForReceipt(hash, std::chrono::seconds(30), std::chrono::milliseconds(50));
  }

  EIP1559Transaction transaction(const Account& from, const EVMAddress& to, UInt128 value, Bytes data,
                                 std::uint64_t gasLimit) {
    const EVMFees fees = client().fees();
    EIP1559Transaction tx;
    tx.chainId = client().chainId();
    tx.nonce = client().nonce(from.address);
    tx.maxPriorityFeePerGas = fees.maxPriorityFeePerGas;
    tx.maxFeePerGas = fees.maxFeePerGas;
    tx.gasLimit = gasLimit;
    tx.to = to;
    tx.value = value;
    tx.data = std::move(data);
    return tx;
  }

  // Deploys the test ERC-20 from `owner` (an unlocked node account) with `supply` units.
  EVMAddress deployToken(const Account& owner, UInt128 supply) {
    const std::string code = test::contractCode("TestToken");
    EXPECT_FALSE(code.empty());
    const std::string data = "0x" + code + platform::hexEncode(word256(supply));
    const JSON hash = client().rpc().call(
        "eth_sendTransaction",
        {JSON::object({{"from", owner.address.checksummed()}, {"data", data}, {"gas", "0x200000"}})});
    const EVMReceipt receipt = client().waitForReceipt(hash.get<std::string>(), std::chrono::seconds(30),
                                                       std::chrono::milliseconds(50));
    EXPECT_TRUE(receipt.success);
    const JSON raw = client().rpc().call("eth_getTransactionReceipt", {hash});
    return *EVMAddress::parse(raw.value("contractAddress", ""));
  }

  std::optional<NodeLock> nodeLock_;
  std::optional<EVMClient> client_;
};

TEST_F(Ganache, ReadsChainState) {
  const Account funded = account(0);
  EXPECT_EQ(client().chainId(), kChainId);
  EXPECT_GT(client().balance(funded.address), UInt128{0});
  EXPECT_EQ(client().balance(freshAddress()), UInt128{0});
  client().blockNumber();
  client().nonce(funded.address);
  const EVMFees fees = client().fees();
  EXPECT_GT(fees.maxPriorityFeePerGas, UInt128{0});
  EXPECT_EQ(fees.maxFeePerGas, 2 * fees.baseFee + fees.maxPriorityFeePerGas);
  EXPECT_TRUE(client().getCode(funded.address).empty());
  // An address without code answers "0x" to balanceOf.
  try {
    client().tokenBalance(freshAddress(), funded.address);
    ADD_FAILURE() << "read a token balance from an address without code";
  } catch (const WalletError& error) {
    EXPECT_EQ(error, WalletError::badResponse("balanceOf"));
  }
  EXPECT_EQ(client().receipt("0x" + std::string(64, '1')), std::nullopt);
  // Node errors come back as rpc errors with the node's code.
  try {
    client().sendRawTransaction(Bytes{0x02, 0xc0});
    ADD_FAILURE() << "node accepted garbage";
  } catch (const WalletError& error) {
    EXPECT_EQ(error.kind(), WalletError::Kind::rpc);
  }
}

TEST_F(Ganache, SignedEtherTransferMovesBalances) {
  const Account sender = account(4);
  const EVMAddress recipient = freshAddress();
  const UInt128 value = UInt128{1'234'567'890'123'456'789ULL};
  const UInt128 senderBefore = client().balance(sender.address);
  const std::uint64_t nonceBefore = client().nonce(sender.address);

  const EIP1559Transaction tx = transaction(sender, recipient, value, {}, 21'000);
  EXPECT_EQ(client().estimateGas(sender.address, recipient, {}, value), 21'000u);
  const EVMReceipt receipt = signAndSend(tx, sender);
  EXPECT_TRUE(receipt.success);
  EXPECT_EQ(receipt.gasUsed, UInt128{21'000});
  EXPECT_GT(receipt.effectiveGasPrice, UInt128{0});
  EXPECT_LE(receipt.effectiveGasPrice, tx.maxFeePerGas);

  EXPECT_EQ(client().balance(recipient), value);
  EXPECT_EQ(senderBefore - client().balance(sender.address),
            value + receipt.gasUsed * receipt.effectiveGasPrice);
  EXPECT_EQ(client().nonce(sender.address), nonceBefore + 1);
}

TEST_F(Ganache, SignedTokenTransferMovesTokenBalances) {
  const Account owner = account(5);
  const UInt128 supply = UInt128{1'000'000} * 1'000'000;  // one million tokens of 6 decimals
  const EVMAddress token = deployToken(owner, supply);
  EXPECT_FALSE(client().getCode(token).empty());
  EXPECT_EQ(client().tokenBalance(token, owner.address), supply);

  const EVMAddress recipient = freshAddress();
  const UInt128 amount = 25'000'000;
  EXPECT_EQ(client().tokenBalance(token, recipient), UInt128{0});
  const Bytes data = ERC20::transfer(recipient, amount);
  const std::uint64_t gas = client().estimateGas(owner.address, token, data, 0);
  const EIP1559Transaction tx = transaction(owner, token, 0, data, gas);
  const EVMReceipt receipt = signAndSend(tx, owner);
  EXPECT_TRUE(receipt.success);
  EXPECT_EQ(client().tokenBalance(token, recipient), amount);
  EXPECT_EQ(client().tokenBalance(token, owner.address), supply - amount);
  const auto read = ERC20::decodeTransfer(tx.data);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->first, recipient);
  EXPECT_EQ(read->second, amount);

  // A transfer beyond the balance is mined but reverts: the receipt says so and nothing moves.
  const EIP1559Transaction tooMuch =
      transaction(owner, token, 0, ERC20::transfer(recipient, supply), 100'000);
  const EVMReceipt reverted = signAndSend(tooMuch, owner);
  EXPECT_FALSE(reverted.success);
  EXPECT_EQ(client().tokenBalance(token, recipient), amount);

  // Read-only call through the client.
  const Bytes word = client().call(token, ERC20::balanceOf(recipient), owner.address);
  EXPECT_EQ(uint128FromBigEndian(word), amount);
}

}  // namespace
}  // namespace brisel::wallet
