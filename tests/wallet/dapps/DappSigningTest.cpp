// What web pages ask of the wallet service, on the local chain node behind the fault proxy: personal
// and typed-data signatures (checked by ethers), and a page's transaction prepared for review and
// carried out after approval.

#include "wallet/EvmNodeProxy.h"
#include "wallet/dapps/SiteTokens.h"

#include "support/NodePeer.h"
#include "wallet/Hash.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EIP712.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

constexpr const char* kTypedData = R"({
  "types": {
    "EIP712Domain": [{"name": "name", "type": "string"}, {"name": "chainId", "type": "uint256"}],
    "Mail": [{"name": "to", "type": "address"}, {"name": "contents", "type": "string"}]
  },
  "primaryType": "Mail",
  "domain": {"name": "Site", "chainId": 1337},
  "message": {"to": "0x70997970C51812dc3A010C7d01b50e0d17dc79C8", "contents": "hello"}
})";

class DappSigning : public EvmNodeTest {
 protected:
  std::string personalSign(const std::string& message) {
    return await<std::string>([&](auto done) {
      service->dappPersonalSign(wallet.id, platform::Bytes(message.begin(), message.end()),
                                "Sign for site.test", done);
    });
  }
  DappTransactionRequest request(UInt128 value, platform::Bytes data = {},
                                 std::optional<EVMAddress> to = std::nullopt) {
    return DappTransactionRequest{sender, to ? *to : freshAddress(), value, std::move(data), std::nullopt};
  }
  PreparedDappTransaction prepareDapp(const DappTransactionRequest& r, const Chain& on) {
    return await<PreparedDappTransaction>(
        [&](auto done) { service->prepareDappTransaction(r, wallet.id, on, done); });
  }
  std::string executeDapp(const PreparedDappTransaction& p, std::optional<Decimal> usd = std::nullopt) {
    return await<std::string>(
        [&](auto done) { service->executeDappTransaction(p, "Send on site.test", usd, done); });
  }
  // The same node as a main network of its own row (sends on it obey the mainnet switch and count
  // toward the daily limit).
  Chain mainnet() const {
    Chain row = chain;
    row.id = "ganache-main";
    row.isTestnet = false;
    return row;
  }
  std::size_t prompts() const { return auth->prompts().size(); }
};

TEST_F(DappSigning, SignaturesRecoverToTheWalletInEthers) {
  const std::string empty =
      "\x19"
      "Ethereum Signed Message:\n0";
  const auto digest = WalletService::personalMessageDigest({});
  EXPECT_EQ(platform::Bytes(digest.begin(), digest.end()),
            Hash::keccak256(std::span(reinterpret_cast<const std::uint8_t*>(empty.data()), empty.size())));

  std::vector<std::string> signatures;
  nlohmann::json messages = nlohmann::json::array();
  for (const std::string message : {"", "hello", "a longer message, with\nlines"}) {
    auth->willAnswer(kPassword);
    const std::string signature = personalSign(message);
    ASSERT_EQ(signature.size(), 2u + 130u);
    EXPECT_TRUE(signature.ends_with("1b") || signature.ends_with("1c"));
    messages.push_back({{"message", platform::hexEncode0x(platform::Bytes(message.begin(), message.end()))},
                        {"signature", signature}});
  }
  auth->willAnswer(kPassword);
  const std::string typed = await<std::string>([&](auto done) {
    service->dappSignTypedData(wallet.id, EIP712::fromJSON(kTypedData), "Sign typed", done);
  });
  const auto peer = brisel::test::runNodePeer(
      "dapp-crosscheck.mjs",
      {{"messages", messages},
       {"typed", {{{"document", nlohmann::json::parse(kTypedData)}, {"signature", typed}}}}});
  for (const auto& address : peer["messages"]) EXPECT_EQ(address, wallet.evmAddress);
  EXPECT_EQ(peer["typed"][0], wallet.evmAddress);
  EXPECT_EQ(auth->prompts().back(), "Sign typed");
}

TEST_F(DappSigning, SigningRefusesBeforeAnyPrompt) {
  const std::size_t before = prompts();
  EXPECT_EQ(failure([&] {
              await<std::string>(
                  [&](auto done) { service->dappPersonalSign(platform::Uuid::random(), {1}, "Sign", done); });
            }),
            "That wallet is gone.");
  std::string bad = kTypedData;
  bad.replace(bad.find("0x7099"), 6, "0xZZ99");
  EXPECT_EQ(failure([&] {
              await<std::string>([&](auto done) {
                service->dappSignTypedData(wallet.id, EIP712::fromJSON(bad), "Sign", done);
              });
            }),
            "Unexpected response: bad address in typed data");
  auth->willCancel();
  EXPECT_EQ(failure([&] { personalSign("x"); }), WalletError::cancelled().description());
  EXPECT_EQ(prompts(), before + 1);  // only the cancelled one
}

TEST_F(DappSigning, Preparation) {
  const EVMAddress reverting = deploy(test::siteTokenCode(test::abiStringHex("ST"), test::abiWordHex(6)));
  const auto fees = node().fees();

  // A plain send: 21000 estimated, a fifth on top, the node's fees, enough coin.
  const DappTransactionRequest plain = request(ether(1) / 10);
  const PreparedDappTransaction sent = prepareDapp(plain, chain);
  EXPECT_EQ(sent.walletID, wallet.id);
  EXPECT_EQ(sent.request, plain);
  EXPECT_EQ(sent.tx.gasLimit, 25200u);
  EXPECT_EQ(sent.tx.chainId, kChainId);
  EXPECT_EQ(sent.tx.nonce, node().nonce(sender));
  EXPECT_EQ(sent.tx.maxFeePerGas, fees.maxFeePerGas);
  EXPECT_EQ(sent.tx.to, plain.to);
  EXPECT_EQ(sent.tx.value, plain.value);
  EXPECT_TRUE(sent.simulated);
  EXPECT_EQ(sent.simulationDetail, "The transaction ran in a simulation on Local and didn't fail.");
  EXPECT_TRUE(sent.feeCovered);
  EXPECT_EQ(sent.nativeBalance, node().balance(sender));
  EXPECT_EQ(sent.networkFees(), UInt128(25200) * fees.maxFeePerGas);

  // The whole balance covers the value but not the fee on top.
  EXPECT_FALSE(prepareDapp(request(node().balance(sender)), chain).feeCovered);

  // A call that reverts: with the page's gas it is prepared unsimulated; without, or with 0, refused.
  DappTransactionRequest call = request(0, {0xde, 0xad, 0xbe, 0xef}, reverting);
  const std::string refused = failure([&] { prepareDapp(call, chain); });
  EXPECT_TRUE(refused.starts_with("Simulation failed: ")) << refused;
  call.gas = 0;
  EXPECT_EQ(failure([&] { prepareDapp(call, chain); }), refused);
  call.gas = 90000;
  const PreparedDappTransaction guessed = prepareDapp(call, chain);
  EXPECT_EQ(guessed.tx.gasLimit, 90000u);
  EXPECT_FALSE(guessed.simulated);
  EXPECT_EQ("Simulation failed: " + guessed.simulationDetail, refused);

  // Refusals.
  Chain other = chain;
  other.id = "other";
  other.name = "Other";
  other.chainId = 5;
  EXPECT_EQ(failure([&] { prepareDapp(plain, other); }),
            "Unexpected response: RPC for Other reports chain 1337");
  EXPECT_EQ(failure([&] { prepareDapp(plain, Chain::solanaDevnet()); }),
            "Web apps can only use EVM networks here.");
  DappTransactionRequest stranger = plain;
  stranger.from = freshAddress();
  EXPECT_EQ(failure([&] { prepareDapp(stranger, chain); }),
            "The site asked to send from an address that isn't the connected wallet.");
  service->setAllowMainnetSends(false);
  EXPECT_EQ(failure([&] { prepareDapp(plain, mainnet()); }), "Mainnet transactions are off in this build.");
  EXPECT_NO_THROW(prepareDapp(plain, chain));  // a test network passes whatever the switch says
}

TEST_F(DappSigning, Execution) {
  const Chain main = mainnet();
  const EVMAddress to = freshAddress();

  // Sent: the hash of the signed bytes, as ethers reads them; the spend counted; the receipt awaited
  // and the balances read again.
  const PreparedDappTransaction first = prepareDapp(request(ether(1) / 100, {}, to), main);
  auth->willAnswer(kPassword);
  const std::string hash = executeDapp(first, Decimal(12));
  ASSERT_EQ(proxy_->broadcasts().size(), 1u);
  const auto peer = brisel::test::runNodePeer("dapp-crosscheck.mjs", {{"raws", {proxy_->broadcasts()[0]}}});
  const auto& read = peer["raws"][0];
  EXPECT_EQ(read["hash"], hash);
  EXPECT_EQ(read["from"], wallet.evmAddress);
  EXPECT_EQ(read["to"], to.checksummed());
  EXPECT_EQ(read["value"], decimalString(ether(1) / 100));
  EXPECT_EQ(read["gasLimit"], std::to_string(first.tx.gasLimit));
  EXPECT_EQ(read["maxFeePerGas"], decimalString(first.tx.maxFeePerGas));
  EXPECT_EQ(read["chainId"], "1337");
  EXPECT_EQ(node().balance(to), ether(1) / 100);
  EXPECT_EQ(limit->spentLast24h(platform::Date::now()), Decimal(12));
  EXPECT_EQ(auth->prompts().back(), "Send on site.test");
  runUntil([&] { return service->balancesReadFor(main) == wallet.id; });

  // A nonce that moved since the review is replaced; nothing else changes.
  const PreparedDappTransaction older = prepareDapp(request(1, {}, to), chain);
  const PreparedDappTransaction newer = prepareDapp(request(2, {}, to), chain);
  EXPECT_EQ(older.tx.nonce, newer.tx.nonce);
  auth->willAnswer(kPassword);
  executeDapp(newer);
  auth->willAnswer(kPassword);
  executeDapp(older);
  EXPECT_EQ(node().balance(to), ether(1) / 100 + 3);
  EXPECT_EQ(limit->spentLast24h(platform::Date::now()), Decimal(12));  // test network, no dollars: nothing

  // The node names another hash: ours counts, is awaited, and is what the page gets.
  proxy_->set(Fault::otherHash);
  const PreparedDappTransaction third = prepareDapp(request(5, {}, to), main);
  auth->willAnswer(kPassword);
  const std::string own = executeDapp(third, Decimal(3));
  proxy_->set(Fault::none);
  const std::string raw = proxy_->broadcasts().back();
  EXPECT_EQ(own,
            platform::hexEncode0x(Hash::keccak256(*platform::hexDecode(raw, platform::HexPrefix::optional))));
  EXPECT_NE(own, "0x" + std::string(64, 'a'));
  EXPECT_TRUE(node().receipt(own));
  EXPECT_EQ(limit->spentLast24h(platform::Date::now()), Decimal(15));

  // Fees at the approved cap: refused before the key; one below it goes out with the caps it had.
  const EVMFees now = node().fees();
  PreparedDappTransaction capped = prepareDapp(request(7, {}, to), chain);
  capped.tx.maxPriorityFeePerGas = 0;
  capped.tx.maxFeePerGas = now.baseFee;
  const std::size_t before = prompts();
  EXPECT_EQ(failure([&] { executeDapp(capped); }),
            "Network fees rose above the most you approved. Ask the site to try again.");
  EXPECT_EQ(prompts(), before);
  capped.tx.maxFeePerGas = node().fees().baseFee + 1;
  auth->willAnswer(kPassword);
  executeDapp(capped);
  const auto last = EIP1559Transaction::decode(
      *platform::hexDecode(proxy_->broadcasts().back(), platform::HexPrefix::optional));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->tx.maxFeePerGas, capped.tx.maxFeePerGas);
  EXPECT_EQ(last->tx.maxPriorityFeePerGas, 0u);

  // The mainnet switch, and a wallet deleted since the review: refused before any prompt.
  const PreparedDappTransaction late = prepareDapp(request(9, {}, to), main);
  service->setAllowMainnetSends(false);
  EXPECT_EQ(failure([&] { executeDapp(late); }), "Mainnet transactions are off in this build.");
  service->setAllowMainnetSends(true);
  const PreparedDappTransaction orphan = prepareDapp(request(9, {}, to), chain);
  service->deleteWallet(wallet.id);
  EXPECT_EQ(failure([&] { executeDapp(orphan); }), "That wallet is gone.");
  EXPECT_EQ(prompts(), before + 1);
}

// A page's transaction whose broadcast answer is lost: the page hears a failure, as it must not be told
// a hash the node may not have taken, but the transaction is on the pending list from before its
// broadcast, like the wallet's own sends, and the next look-up settles it. One the node refused is
// taken off again.
TEST_F(DappSigning, ATransactionWhoseAnswerIsLostIsOnThePendingList) {
  const EVMAddress to = freshAddress();
  const auto settle = [&] {
    bool settled = false;
    service->settlePendingSends(std::vector<Chain>{chain}, [&] { settled = true; });
    runUntil([&] { return settled; });
  };
  std::vector<PendingSends::Entry> atBroadcast;
  proxy_->afterBroadcast([&](int) { atBroadcast = service->pendingSends()->entries(); });

  proxy_->set(Fault::answerLost);
  const PreparedDappTransaction lost = prepareDapp(request(11, {}, to), chain);
  auth->willAnswer(kPassword);
  EXPECT_NE(failure([&] { executeDapp(lost); }), "(no error)");
  proxy_->set(Fault::none);
  ASSERT_EQ(atBroadcast.size(), 1u);  // on record while the node took it
  const auto pending = service->pendingSends()->entries();
  ASSERT_EQ(pending.size(), 1u);
  const std::string raw = proxy_->broadcasts().back();
  EXPECT_EQ(pending[0].hash,
            platform::hexEncode0x(Hash::keccak256(*platform::hexDecode(raw, platform::HexPrefix::optional))));
  EXPECT_EQ(pending[0].chainID, chain.id);
  EXPECT_EQ(pending[0].signer, sender.checksummed());
  EXPECT_EQ(pending[0].nonce, lost.tx.nonce);
  EXPECT_EQ(node().balance(to), 11u);
  settle();
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  // A contract a page called is not one of the user's payees.
  EXPECT_FALSE(book->entry(to.checksummed(), ChainKind::evm));

  proxy_->set(Fault::refused);
  const PreparedDappTransaction refused = prepareDapp(request(12, {}, to), chain);
  auth->willAnswer(kPassword);
  EXPECT_EQ(failure([&] { executeDapp(refused); }),
            "Network error: insufficient funds for gas * price + value");
  proxy_->set(Fault::none);
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  EXPECT_EQ(node().balance(to), 11u);
}

}  // namespace
}  // namespace brisel::wallet
