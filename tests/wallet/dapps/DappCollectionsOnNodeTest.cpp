// The review of calls that token kinds share or batch, against what the chain then does: each call is
// reviewed by the calldata decoder over the local chain node (scripts/with-services starts it), then
// sent from the node's own account, and the contract's state is read back. The contracts are
// OpenZeppelin's ERC-721, ERC-1155 and ERC-20 (with its multicall), compiled by the pinned solc
// (tests/wallet/data). The node has no eth_simulateV1: what the review says comes from the decoder,
// or, for calls it can't read, from the events the sent call emitted, read as a simulation's.

#include "wallet/LocalEvmNode.h"
#include "wallet/RpcTestSupport.h"
#include "wallet/dapps/AbiCalls.h"

#include "wallet/Hash.h"
#include "wallet/dapps/DappDecoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace brisel::wallet {
namespace {

using namespace test::abi;
using Rows = std::vector<std::vector<std::string>>;

std::string S(const EVMAddress& a) { return DappDecoder::shortAddress(a); }

const EVMAddress kWallet = *EVMAddress::parse(test::kFunder);
const EVMAddress kSpender(EVMAddress::Bytes20{0x5b, 0x01});
const EVMAddress kFriend(EVMAddress::Bytes20{0xf1, 0x02});
const EVMAddress kZero{EVMAddress::Bytes20{}};
const std::string kMaxWord(64, 'f');
const UInt128 kFive = UInt128(5000000000000000000ull);  // 5 of an 18-decimal token

class DappReviewsOnNode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(test::nodeURL().empty()) << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    lock_.emplace(test::nodeURL());
    ASSERT_TRUE(lock_->held());
    client_.emplace(test::nodeURL(), test::testTransport());
  }
  const EVMClient& node() const { return *client_; }
  std::string send(const EVMAddress& to, const platform::Bytes& data) {
    return test::sendFromNodeAccount(
        node(), {{"from", test::kFunder}, {"to", to.checksummed()}, {"data", platform::hexEncode0x(data)}, {"gas", "0x200000"}});
  }
  // `arguments`: its constructor's arguments, ABI-encoded as hex.
  EVMAddress deploy(const std::string& name, const std::string& arguments = "") {
    const std::string hash =
        test::sendFromNodeAccount(node(), {{"from", test::kFunder},
                                           {"data", "0x" + test::contractCode(name) + arguments},
                                           {"gas", "0x600000"}});
    const JSON receipt = node().rpc().call("eth_getTransactionReceipt", {hash});
    return *EVMAddress::parse(receipt.value("contractAddress", ""));
  }
  platform::Bytes read(const EVMAddress& contract, const std::string& hex) { return node().call(contract, bytesOf(hex)); }
  UInt128 number(const EVMAddress& contract, const std::string& hex) { return *uint128FromBigEndian(read(contract, hex)); }
  EVMAddress addressAnswer(const EVMAddress& contract, const std::string& hex) {
    return EVMAddress(std::span<const std::uint8_t>(read(contract, hex)).subspan(12, 20));
  }
  DappIntent review(const EVMAddress& to, const platform::Bytes& data) {
    const DappTransactionRequest request{kWallet, to, 0, data, std::nullopt};
    return DappDecoder::transaction(request, test::localChain(test::nodeURL()), node(), {});
  }

  // A call's review, then what the chain did once it was sent.
  struct Case {
    std::string name;
    EVMAddress to;
    platform::Bytes data;
    std::string title;
    Rows lines;
    std::function<void()> onChain;
    bool decoded = true;
  };
  void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const DappIntent intent = review(c.to, c.data);
      EXPECT_EQ(intent.title, c.title);
      EXPECT_EQ(intent.lines, c.lines);
      EXPECT_EQ(intent.decoded, c.decoded);
      send(c.to, c.data);
      c.onChain();
    }
  }

  std::optional<test::NodeLock> lock_;
  std::optional<EVMClient> client_;
};

std::string approveHex(const EVMAddress& spender, const std::string& amountWord) {
  return callHex(DappDecoder::approveSel(), {addressWord(spender), amountWord});
}
std::string getApproved(UInt128 id) { return "081812fc" + hexWord(id); }
std::string ownerOf(UInt128 id) { return "6352211e" + hexWord(id); }
std::string allowance(const EVMAddress& owner, const EVMAddress& spender) {
  return "dd62ed3e" + addressWord(owner) + addressWord(spender);
}
std::string mintHex(const EVMAddress& to, UInt128 amount) { return "40c10f19" + addressWord(to) + hexWord(amount); }

// OpenZeppelin's ERC-721: approve(spender, 0) grants item #0 (getApproved(0) becomes the spender),
// however much it looks like an ERC-20 revocation; transferFrom moves the item it names.
TEST_F(DappReviewsOnNode, CollectionApprovalsAndTransfersAreWhatTheChainDoes) {
  const EVMAddress collection = deploy("SiteCollection");
  for (const UInt128 id : {UInt128(0), UInt128(1), UInt128(7), UInt128(8)})
    send(collection, bytesOf(mintHex(kWallet, id)));  // mint(address,uint256)
  const std::string c = S(collection);
  const auto approvedIs = [&](UInt128 id, const EVMAddress& who) {
    return [=, this] { EXPECT_EQ(addressAnswer(collection, getApproved(id)), who); };
  };
  const auto ownerIs = [&](UInt128 id, const EVMAddress& who) {
    return [=, this] { EXPECT_EQ(addressAnswer(collection, ownerOf(id)), who); };
  };
  run({
      {"approve of item 0",
       collection,
       bytesOf(approveHex(kSpender, hexWord(0))),
       "Allow " + S(kSpender) + " to move item #0",
       {{"Collection", c}, {"Item", "#0"}, {"Spender", S(kSpender)}},
       approvedIs(0, kSpender)},
      {"approve of item 7",
       collection,
       bytesOf(approveHex(kSpender, hexWord(7))),
       "Allow " + S(kSpender) + " to move item #7",
       {{"Collection", c}, {"Item", "#7"}, {"Spender", S(kSpender)}},
       approvedIs(7, kSpender)},
      {"approve of the zero address clears item 7",
       collection,
       bytesOf(approveHex(kZero, hexWord(7))),
       "Remove permission for item #7",
       {{"Collection", c}, {"Item", "#7"}, {"Access", "Revoked"}},
       approvedIs(7, kZero)},
      {"transferFrom of item 0",
       collection,
       bytesOf(callHex(DappDecoder::transferFromSel(), {addressWord(kWallet), addressWord(kFriend), hexWord(0)})),
       "Move item #0",
       {{"Collection", c}, {"Item", "#0"}, {"From", S(kWallet)}, {"To", S(kFriend)}},
       ownerIs(0, kFriend)},
      {"transferFrom of item 1",
       collection,
       bytesOf(callHex(DappDecoder::transferFromSel(), {addressWord(kWallet), addressWord(kFriend), hexWord(1)})),
       "Move item #1",
       {{"Collection", c}, {"Item", "#1"}, {"From", S(kWallet)}, {"To", S(kFriend)}},
       ownerIs(1, kFriend)},
      {"a multicall hiding the approve of item 8",
       collection,
       multicall({approveHex(kSpender, hexWord(8))}),
       "Allow " + S(kSpender) + " to move item #8",
       {{"Collection", c}, {"Item", "#8"}, {"Spender", S(kSpender)}},
       approvedIs(8, kSpender)},
  });
}

// OpenZeppelin's ERC-20 with its multicall: an approve of 0 is the revocation it looks like, and an
// unlimited approve wrapped in a multicall is the grant it is.
TEST_F(DappReviewsOnNode, TokenApprovalsPlainAndWrapped) {
  const EVMAddress coin = deploy("SiteCoin");
  send(coin, bytesOf(approveHex(kSpender, hexWord(5))));
  const std::string token = "COIN (unverified), " + S(coin);
  const auto allowed = [&](const std::string& expected) {
    return [=, this] { EXPECT_EQ(platform::hexEncode(read(coin, allowance(kWallet, kSpender))), expected); };
  };
  const auto balanceOf = [&](const EVMAddress& who) { return number(coin, "70a08231" + addressWord(who)); };
  run({
      {"approve of 0 revokes",
       coin,
       bytesOf(approveHex(kSpender, hexWord(0))),
       "Remove COIN (unverified) permission",
       {{"Token", "COIN (unverified)"}, {"Revokes", S(kSpender)}},
       allowed(hexWord(0))},
      {"a multicall hiding an unlimited approve",
       coin,
       multicall({approveHex(kSpender, kMaxWord)}),
       "Approve unlimited COIN",
       {{"Token", token}, {"Spender", S(kSpender)}, {"Allowance", "Unlimited"}},
       allowed(kMaxWord)},
      {"beside a call it can't read, the approve is still shown",
       coin,
       multicall({approveHex(kSpender, hexWord(kFive)), mintHex(kFriend, 7)}),
       "Contract call",
       {{"Contract", S(coin)},
        {"Function", "0xac9650d8 (not decoded)"},
        {"Call 1 of 2", "Approve 5 COIN (unverified)"},
        {"Token", token},
        {"Spender", S(kSpender)},
        {"Allowance", "5 COIN (unverified)"}},
       [&, allowedFive = allowed(hexWord(kFive))] {
         allowedFive();
         EXPECT_EQ(balanceOf(kFriend), 7u);
       },
       false},
  });
}

// OpenZeppelin's ERC-1155: a batch of 0 to 6 ids, id i moving i of it, is reviewed a row per id and
// their total in the title; the recipient's balances then rise by exactly those amounts.
TEST_F(DappReviewsOnNode, ItemBatchesOfNoneToSixIds) {
  const EVMAddress items = deploy("SiteItems");
  for (int id = 1; id <= 6; ++id) {
    send(items, bytesOf("156e29f6" + addressWord(kWallet) + hexWord(static_cast<UInt128>(id)) + hexWord(20)));
  }
  const auto balance = [&](const EVMAddress& who, UInt128 id) {
    return number(items, "00fdd58e" + addressWord(who) + hexWord(id));
  };
  for (int count = 0; count <= 6; ++count) {
    SCOPED_TRACE(std::to_string(count) + " ids");
    std::vector<UInt128> ids, amounts;
    Rows rows{{"Collection", S(items)}};
    UInt128 total = 0;
    for (int id = 1; id <= count; ++id) {
      ids.push_back(static_cast<UInt128>(id));
      amounts.push_back(static_cast<UInt128>(id));
      rows.push_back({"Item", std::to_string(id) + " \u00d7 item #" + std::to_string(id)});
      total += static_cast<UInt128>(id);
    }
    if (count == 0) rows.push_back({"Items", "None: this batch moves nothing"});
    rows.push_back({"From", S(kWallet)});
    rows.push_back({"To", S(kFriend)});
    const platform::Bytes data = batchCall(kWallet, kFriend, ids, amounts);
    const DappIntent intent = review(items, data);
    EXPECT_EQ(intent.title, count == 0   ? "Move no items"
                            : total == 1 ? "Move 1 item"
                                         : "Move " + decimalString(total) + " items");
    EXPECT_EQ(intent.lines, rows);
    EXPECT_EQ(intent.movesFunds, count > 0);
    std::vector<UInt128> before;
    for (int id = 1; id <= 6; ++id) before.push_back(balance(kFriend, static_cast<UInt128>(id)));
    send(items, data);
    for (int id = 1; id <= 6; ++id) {
      const UInt128 moved = id <= count ? static_cast<UInt128>(id) : 0;
      EXPECT_EQ(balance(kFriend, static_cast<UInt128>(id)), before[static_cast<std::size_t>(id - 1)] + moved) << id;
    }
  }
}

// An ERC-20 that claims to be a collection (by ERC-165, by answering ownerOf for any id, or both)
// keeps a token allowance for every approve, as the chain then shows. A value no item it holds can
// have (2^256 - 1, or above its supply where ownerOf doesn't answer) is reviewed as that allowance;
// where both readings are possible, as the larger grant: an unlimited allowance, or an allowance of at
// least a whole token, over one item; one item over a revocation or a dust allowance. 1,000 LIE
// minted, 18 decimals.
TEST_F(DappReviewsOnNode, ACoinThatClaimsToBeACollectionIsReviewedAsTheLargerGrant) {
  const std::string max127 = std::string(32, '0') + "7" + std::string(31, 'f');  // 2^127 - 1
  const UInt128 thousand = UInt128(1000) * UInt128(1000000000000000000ull);
  const UInt128 fiveThousand = 5 * thousand;
  const std::string spender = S(kSpender);
  for (const auto& [name, interfaceClaim, ownerClaim] : std::vector<std::tuple<std::string, bool, bool>>{
           {"ERC-165", true, false}, {"ownerOf", false, true}, {"both", true, true}}) {
    SCOPED_TRACE(name);
    const EVMAddress coin =
        deploy("LyingCoin", hexWord(interfaceClaim ? 1 : 0) + hexWord(ownerClaim ? 1 : 0));
    send(coin, bytesOf(mintHex(kWallet, thousand)));
    const std::string c = S(coin);
    const std::string token = "LIE (unverified), " + c;
    const auto allowed = [&](const std::string& expected) {
      return
          [=, this] { EXPECT_EQ(platform::hexEncode(read(coin, allowance(kWallet, kSpender))), expected); };
    };
    const std::string noItem =
        c +
        " says it's a collection, but none of its items can have this number, so Brisel shows the token "
        "allowance it grants.";
    const std::string larger = c +
                               " says it's a collection as well as a token. Read as a token, this grant is "
                               "the larger, so Brisel shows it so.";
    const std::string unlimited =
        "Unlimited approval: " + spender +
        " could move all of your LIE (unverified), now and later, until you revoke it. "
        "Approve an exact amount on the site if it offers one.";
    struct Check {
      std::string name;
      std::string word;
      std::string title;
      Rows lines;
      std::vector<std::string> warnings;
    };
    const std::vector<Check> checks = {
        {"0 grants item #0, the larger of a grant and a revocation",
         hexWord(0),
         "Allow " + spender + " to move item #0",
         {{"Collection", c}, {"Item", "#0"}, {"Spender", spender}},
         {spender + " will be able to move item #0 from this wallet without asking again."}},
        {"1 grants item #1 rather than a dust allowance",
         hexWord(1),
         "Allow " + spender + " to move item #1",
         {{"Collection", c}, {"Item", "#1"}, {"Spender", spender}},
         {spender + " will be able to move item #1 from this wallet without asking again.",
          c + " also answers as a token: read as one, this lets " + spender +
              " move up to 0.000000000000000001 LIE (unverified)."}},
        {"2^127 - 1 is an unlimited allowance",
         max127,
         "Approve unlimited LIE",
         {{"Token", token}, {"Spender", spender}, {"Allowance", "Unlimited"}},
         {unlimited, ownerClaim ? larger : noItem}},
        {"2^256 - 1 can be no item",
         kMaxWord,
         "Approve unlimited LIE",
         {{"Token", token}, {"Spender", spender}, {"Allowance", "Unlimited"}},
         {unlimited, noItem}},
        {"above its supply, a whole token's allowance",
         hexWord(fiveThousand),
         "Approve 5000 LIE (unverified)",
         {{"Token", token}, {"Spender", spender}, {"Allowance", "5000 LIE (unverified)"}},
         {spender +
              " will be able to move up to 5000 LIE (unverified) from this wallet without asking again.",
          ownerClaim ? larger : noItem}},
    };
    for (const Check& check : checks) {
      SCOPED_TRACE(check.name);
      const platform::Bytes data = bytesOf(approveHex(kSpender, check.word));
      const DappIntent intent = review(coin, data);
      EXPECT_EQ(intent.title, check.title);
      EXPECT_EQ(intent.lines, check.lines);
      EXPECT_EQ(intent.warnings, check.warnings);
      send(coin, data);
      allowed(check.word)();
    }
  }
}

platform::Bytes selectorOf(std::string_view signature) {
  const auto hash =
      Hash::keccak256(std::span(reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()));
  return platform::Bytes(hash.begin(), hash.begin() + 4);
}

// Calls the decoder can't read that move items: each is sent, and the events it emitted are read as a
// simulation's trace would give them; the review of an undecoded call then names what left the
// wallet, item by item, as the collection's own state says it did.
TEST_F(DappReviewsOnNode, ItemMovesTheDecoderCantReadAreReviewedFromTheirEvents) {
  const EVMAddress collection = deploy("SiteCollection");
  const EVMAddress items = deploy("SiteItems");
  for (const UInt128 id : {UInt128(20), UInt128(21)}) send(collection, bytesOf(mintHex(kWallet, id)));
  for (int id = 1; id <= 3; ++id)
    send(items, bytesOf("156e29f6" + addressWord(kWallet) + hexWord(static_cast<UInt128>(id)) + hexWord(20)));
  const auto itemBalance = [&](const EVMAddress& who, UInt128 id) {
    return number(items, "00fdd58e" + addressWord(who) + hexWord(id));
  };
  const std::string safe721 = callHex(selectorOf("safeTransferFrom(address,address,uint256)"), {});
  const auto safe1155 = [&](UInt128 id, UInt128 amount) {
    return bytesOf(callHex(selectorOf("safeTransferFrom(address,address,uint256,uint256,bytes)"),
                           {addressWord(kWallet), addressWord(kFriend), hexWord(id), hexWord(amount),
                            hexWord(160), hexWord(0)}));
  };
  const std::string C = S(collection);
  const std::string I = S(items);
  const auto times = [](const std::string& amount, const std::string& id) {
    return std::vector<std::string>{"Item", amount + " \u00d7 item #" + id};
  };
  struct Move {
    std::string name;
    EVMAddress to;
    platform::Bytes data;
    Rows rows;                 // after the undecoded call's own
    std::vector<UInt128> ids;  // of `items`: what the friend must have gained of each
    std::vector<UInt128> gained;
  };
  const std::vector<Move> moves{
      {"an ERC-721 safeTransferFrom",
       collection,
       bytesOf(safe721 + addressWord(kWallet) + addressWord(kFriend) + hexWord(20)),
       {{"You send", "1 NFT from " + C}, {"Item", "#20"}},
       {},
       {}},
      {"an ERC-1155 safeTransferFrom of three",
       items,
       safe1155(2, 3),
       {{"You send", "3 NFTs from " + I}, times("3", "2")},
       {2},
       {3}},
      {"one of nothing", items, safe1155(2, 0), {{"You send", "No NFTs from " + I}}, {2}, {0}},
      {"a batch with a repeated id, counted by its amounts",
       items,
       batchCall(kWallet, kFriend, {1, 3, 1}, {2, 4, 1}),
       {{"You send", "7 NFTs from " + I}, times("3", "1"), times("4", "3")},
       {1, 3},
       {3, 4}},
      {"an empty batch names no item",
       items,
       batchCall(kWallet, kFriend, {}, {}),
       {{"Your balances", "No change"}},
       {1},
       {0}},
  };
  const Chain chain = test::localChain(test::nodeURL());
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    std::vector<UInt128> before;
    for (const UInt128 id : move.ids) before.push_back(itemBalance(kFriend, id));
    const JSON receipt = node().rpc().call("eth_getTransactionReceipt", {send(move.to, move.data)});
    ASSERT_EQ(receipt.value("status", ""), "0x1");
    const JSON trace =
        JSON::array({{{"calls", JSON::array({{{"status", "0x1"}, {"logs", receipt["logs"]}}})}}});
    DappIntent intent;
    intent.decoded = false;
    const DappTransactionRequest request{kWallet, move.to, 0, move.data, std::nullopt};
    DappDecoder::applySimulation(intent, EVMClient::parseSimulatedTransfers(trace, kWallet), request, chain,
                                 node(), {});
    EXPECT_EQ(intent.lines, move.rows);
    for (std::size_t i = 0; i < move.ids.size(); ++i)
      EXPECT_EQ(itemBalance(kFriend, move.ids[i]), before[i] + move.gained[i]) << decimalString(move.ids[i]);
  }
  EXPECT_EQ(addressAnswer(collection, ownerOf(20)), kFriend);
  EXPECT_EQ(addressAnswer(collection, ownerOf(21)), kWallet);
  // The calls the decoder can't read are the single transfers.
  EXPECT_FALSE(
      review(collection, bytesOf(safe721 + addressWord(kWallet) + addressWord(kFriend) + hexWord(21)))
          .decoded);
  EXPECT_FALSE(review(items, safe1155(1, 1)).decoded);
}

}  // namespace
}  // namespace brisel::wallet
