// Hyperliquid's action signing checked against the published SDK (@nktkas/hyperliquid) and
// @msgpack/msgpack under Node: the same actions, nonces and key give the same MessagePack bytes,
// action hash and "Agent" signature. The digest is also checked against the wallet's own EIP-712
// encoder.

#include "support/NodePeer.h"
#include "wallet/Bytes.h"
#include "wallet/JSON.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/defi/HyperliquidSigning.h"
#include "wallet/evm/EIP712.h"
#include "wallet/keys/Secp256k1.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

namespace HL = Hyperliquid;
using nlohmann::json;

// An order without protections, in the ticket's terms.
HL::Order makeOrder(HL::Asset asset, bool isBuy, double price, double size) {
  // Protections, reduce-only and time in force keep their defaults here; actionTable sets them on
  // the orders that need them.
  HL::Order o;
  o.asset = std::move(asset);
  o.isBuy = isBuy;
  o.price = price;
  o.size = size;
  return o;
}

// The EVM key at m/44'/60'/0'/0/0 of "abandon ... about".
constexpr const char* kKey = "0x1ab42cc412b618bdea3a599e3c9bae199ebf030895b039e9db1e30dafb12b727";

// The position in this table matters: the test below picks the nonce and the network by index, so
// an entry inserted near the front shifts which action is signed for testnet.
std::vector<std::pair<std::string, MsgPack>> actionTable() {
  const HL::Asset btc{"BTC", 0, 5, 40, false};
  const HL::Asset nvda{"xyz:NVDA", 110003, 2, 10, true};
  HL::Order plain = makeOrder(btc, true, 64000, 0.01);
  HL::Order tpsl = makeOrder(btc, true, 64123, 0.0123);
  tpsl.takeProfit = 70000;
  tpsl.stopLoss = 60000.5;
  // A market close is a limit order priced 5 % past the mark, here 64000 * 0.95 = 60800, sent as
  // reduce-only and Ioc.
  HL::Order close = makeOrder(btc, false, HL::marketPrice(64000, false, btc, 0.05), 0.5);
  close.reduceOnly = true;
  close.tif = HL::TimeInForce::ioc;
  HL::Order shortWithStop = makeOrder(nvda, false, 181.23, 12.5);
  shortWithStop.stopLoss = 199.99;
  shortWithStop.tif = HL::TimeInForce::alo;
  // The last entries also exercise wide integers: the asset index 110003 doesn't fit in 16 bits,
  // and the order id 47,000,000,123 doesn't fit in 32.
  return {
      {"order", HL::orderAction(plain)},
      {"order with take profit and stop loss", HL::orderAction(tpsl)},
      {"reduce-only close", HL::orderAction(close)},
      {"builder-dex short with stop", HL::orderAction(shortWithStop)},
      {"cancel", HL::cancelAction(0, 77)},
      {"cancel with a large order id", HL::cancelAction(110003, 47'000'000'123)},
      {"leverage cross", HL::leverageAction(btc, 5, true)},
      {"leverage isolated", HL::leverageAction(nvda, 3, false)},
  };
}

TEST(HyperliquidSigning, MatchesThePublishedSDK) {
  const Bytes key = *platform::hexDecode(kKey, platform::HexPrefix::optional);
  // Two nonces are of millisecond size; the nonce 1 checks that the hash pads a small value to its
  // full eight bytes.
  const std::uint64_t nonces[] = {1'700'000'000'000, 1'734'567'890'123, 1};
  json input = json::array();
  std::vector<std::tuple<std::string, MsgPack, std::uint64_t, bool>> cases;
  std::size_t n = 0;
  for (const auto& [name, action] : actionTable()) {
    const std::uint64_t nonce = nonces[n % 3];
    // One case, the builder-dex short, is signed for testnet, so both network flags are compared
    // with the SDK.
    const bool testnet = n == 3;
    cases.emplace_back(name, action, nonce, testnet);
    // As text: the test's JSON type sorts members, and the hash depends on the order they were built in.
    input.push_back(
        {{"action", action.json().dump()}, {"nonce", nonce}, {"key", kKey}, {"testnet", testnet}});
    ++n;
  }
  const json peer = test::runNodePeer("hyperliquid-crosscheck.mjs", input);
  ASSERT_EQ(peer.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [name, action, nonce, testnet] = cases[i];
    const json& expected = peer[i];
    // The stages are compared in the order they depend on each other, bytes, hash, signature, so
    // the first mismatch shows where the two sides part.
    EXPECT_EQ(platform::hexEncode(action.encoded()), expected["msgpack"].get<std::string>()) << name;
    const auto id = HL::actionHash(action, nonce);
    EXPECT_EQ(platform::hexEncode(id), expected["hash"].get<std::string>()) << name;
    // agentDigest takes a mainnet flag, hence the negation. r and s can match the SDK's only if
    // signing is deterministic: a random ECDSA nonce would give another valid signature on each
    // run.
    const HL::Signature sig = HL::signature(HL::agentDigest(id, !testnet), key);
    EXPECT_EQ(sig.r, expected["r"].get<std::string>()) << name;
    EXPECT_EQ(sig.s, expected["s"].get<std::string>()) << name;
    EXPECT_EQ(sig.v, expected["v"].get<int>()) << name;
  }
}

TEST(HyperliquidSigning, AgentDigestIsTheEIP712DigestOfTheAgentMessage) {
  for (const bool mainnet : {true, false}) {
    // The action itself is arbitrary; the digest sees nothing of it but this hash, which becomes
    // the connectionId.
    const auto id = HL::actionHash(HL::cancelAction(3, 9), 1'700'000'000'000);
    EIP712 typed;
    typed.types["Agent"] = {{"source", "string"}, {"connectionId", "bytes32"}};
    typed.primaryType = "Agent";
    typed.domain = JSON{{"name", "Exchange"},
                        {"version", "1"},
                        {"chainId", 1337},
                        {"verifyingContract", "0x0000000000000000000000000000000000000000"}};
    // The network shows only in the source, "a" for mainnet and "b" for testnet. The domain, its
    // chain id included, is the same for both.
    typed.message = JSON{{"source", mainnet ? "a" : "b"}, {"connectionId", platform::hexEncode0x(id)}};
    EXPECT_EQ(HL::agentDigest(id, mainnet), typed.digest());
  }
}

TEST(HyperliquidSigning, SignatureObjectRecoversTheSigner) {
  const Bytes key = *platform::hexDecode(kKey, platform::HexPrefix::optional);
  const Bytes publicKey = Secp256k1::publicKey(key, false);
  // Eight nonces give eight different digests, so the recovery check doesn't rest on a single
  // signature.
  for (std::uint64_t nonce = 1; nonce <= 8; ++nonce) {
    const auto digest = HL::agentDigest(HL::actionHash(HL::cancelAction(0, nonce), nonce), true);
    const HL::Signature sig = HL::signature(digest, key);
    // 66 characters are "0x" and 64 hex digits. A value with leading zero bytes has to keep them,
    // or joining r and s below would give fewer than 64 bytes.
    ASSERT_EQ(sig.r.size(), 66u);
    ASSERT_EQ(sig.s.size(), 66u);
    ASSERT_TRUE(sig.v == 27 || sig.v == 28);
    Bytes rs = *platform::hexDecode(sig.r, platform::HexPrefix::optional);
    const Bytes s = *platform::hexDecode(sig.s, platform::HexPrefix::optional);
    rs.insert(rs.end(), s.begin(), s.end());
    // v is 27 or 28 on the wire, while recover takes the bare recovery id, 0 or 1.
    EXPECT_EQ(Secp256k1::recover(digest, rs, sig.v - 27), publicKey);
    // The members come in the order r, s, v, with v as a number and not as text.
    EXPECT_EQ(sig.json().dump(),
              "{\"r\":\"" + sig.r + "\",\"s\":\"" + sig.s + "\",\"v\":" + std::to_string(sig.v) + "}");
  }
}

}  // namespace
}  // namespace brisel::wallet
