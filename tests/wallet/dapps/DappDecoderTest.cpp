// The calldata decoder over a JSON-RPC node on 127.0.0.1 that answers symbol() and decimals() per
// contract, as a token would (or wouldn't).

#include "wallet/RpcTestSupport.h"
#include "wallet/dapps/AbiCalls.h"

#include "platform/Hex.h"
#include "support/NodePeer.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/evm/BigEndian.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using namespace test::abi;
using test::testTransport;

// Dereferences the parse result without checking it, so pass only literals known to be well-formed
// addresses.
EVMAddress addr(const std::string& text) { return *EVMAddress::parse(text); }
// first 6, "…", last 4 of the checksummed text
std::string S(const EVMAddress& a) {
  // The "0x" counts toward the first six, so four digits show at the front and four at the end:
  // kUSDC becomes "0xA0b8…eB48". The text is cut here rather than by DappDecoder::shortAddress, so
  // the expected rows don't depend on the function they test.
  const std::string t = a.checksummed();
  return t.substr(0, 6) + "\u2026" + t.substr(t.size() - 4);
}

// Each word is 64 hex digits, so the result is 4 + 32 × words bytes: 68 for two words, 100 for
// three, 132 for four. Those are the sizes the cut and padded rows of the table measure against.
platform::Bytes call(const platform::Bytes& selector, const std::vector<std::string>& words) {
  return bytesOf(callHex(selector, words));
}

const EVMAddress kUSDC = addr("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");  // listed on Ethereum
// Not among the contracts SetUp answers for, so a review that names it USDC must have got that
// from the built-in token table for Sepolia.
const EVMAddress kSepoliaUSDC = addr("0x1c7D4B196Cb0C7B01d743Fbc6116a902379C7238");
const EVMAddress kOdd = filled(0x11);    // answers "ODD", 18 decimals
// Has no entry in SetUp's map, so each eth_call to it comes back as an "execution reverted" error
// rather than as empty data.
const EVMAddress kMute = filled(0x22);   // answers nothing
const EVMAddress kMaker = filled(0x33);  // bytes32 "MKR", 18 decimals
const EVMAddress kLong = filled(0x44);   // a 65-byte string, 8 decimals
const EVMAddress kD36 = filled(0x55);    // 36 decimals
const EVMAddress kD37 = filled(0x66);    // 37 decimals
// The sender of each request that decode() builds; a transferFrom counts as leaving the wallet
// only when its source is this address.
const EVMAddress kWallet = filled(0xaa);
const EVMAddress kSpender = filled(0xbb);
// The usual recipient. It has no contract in SetUp either, so calls sent to it also stand for
// calls to an unknown contract.
const EVMAddress kFriend = filled(0xcc);

// GoogleTest builds a new fixture for each test, so each one starts with its own node and an empty
// request list. The tests that count reads depend on that.
class DappDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string symbolSel = "0x95d89b41";
    const std::string decimalsSel = "0x313ce567";
    // Keyed by checksummed text, with the symbol() answer first and the decimals() answer second.
    // kMaker's symbol is a bare 32-byte word: three bytes of text, then 58 zero digits. The others
    // use the ABI's dynamic string form.
    std::map<std::string, std::pair<JSON, JSON>> contracts{
        {kOdd.checksummed(), {abiText("ODD"), "0x" + hexWord(18)}},
        {kMaker.checksummed(), {"0x4d4b52" + std::string(58, '0'), "0x" + hexWord(18)}},
        {kLong.checksummed(), {abiText(std::string(65, 'L')), "0x" + hexWord(8)}},
        {kD36.checksummed(), {abiText("D36"), "0x" + hexWord(36)}},
        {kD37.checksummed(), {abiText("D37"), "0x" + hexWord(37)}},
    };
    // Captures by copy because the map and the two selectors are locals of SetUp, while the
    // handler runs later, when a test makes its calls.
    node.respondWith([=](const JSON& request) {
      // Only eth_call is served. A decoder that came to rely on another method would get a
      // JSON-RPC error here, not a made-up answer.
      if (request["method"] != "eth_call") return FakeNode::error(-32601, "method not found");
      const JSON& object = request["params"][0];
      // The lookup compares exact strings, so it depends on the client sending "to" in the same
      // checksummed letter case as the map's keys.
      const auto found = contracts.find(object["to"].get<std::string>());
      if (found == contracts.end()) return FakeNode::error(3, "execution reverted");
      const std::string data = object["data"];
      if (data == symbolSel) return FakeNode::result(found->second.first);
      if (data == decimalsSel) return FakeNode::result(found->second.second);
      // Even the known tokens revert for anything but symbol() and decimals(), so a probe such as
      // ownerOf gets no answer and none of them can pass for a collection.
      return FakeNode::error(3, "execution reverted");
    });
  }
  // ETH is priced at 3000 USD unless a test passes its own prices, so 0.5 ETH gives an outflow of
  // 1500. Pass {} to decode with no price at all.
  DappIntent decode(const Chain& chain, const EVMAddress& to, UInt128 value, platform::Bytes data,
                    const DappDecoder::Prices& prices = {{"ETH", 3000}}) {
    DappTransactionRequest request{kWallet, to, value, std::move(data), std::nullopt};
    return DappDecoder::transaction(request, chain, client, prices);
  }
  // Counts requests the node answered with an error too, so a count of zero shows that no read was
  // even tried.
  std::size_t calls() const { return node.requests().size(); }

  // Must stay declared before the client: members are initialised in declaration order, and the
  // client's initialiser reads node.url(). Destruction runs in reverse, so the client goes first.
  FakeNode node;
  EVMClient client{node.url(), testTransport()};
};

using Allowance = std::pair<std::string, bool>;

// Needs no fixture: these are the static pieces the review is built from, and none of them is
// handed a client.
TEST(DappDecoderParts, SelectorsAndAbiReaders) {
  // A selector is the first four bytes of the Keccak-256 hash of the function's signature, here
  // approve(address,uint256). Pinning the hex catches a typo in a signature, which would otherwise
  // just make the decoder miss the call.
  EXPECT_EQ(platform::hexEncode(DappDecoder::approveSel()), "095ea7b3");
  EXPECT_EQ(platform::hexEncode(DappDecoder::transferSel()), "a9059cbb");
  EXPECT_EQ(platform::hexEncode(DappDecoder::transferFromSel()), "23b872dd");
  EXPECT_EQ(platform::hexEncode(DappDecoder::increaseSel()), "39509351");
  EXPECT_EQ(platform::hexEncode(DappDecoder::approvalForAllSel()), "a22cb465");
  // Permit2's approve takes (address,address,uint160,uint48), so it shares a name with the ERC-20
  // function but not a selector.
  EXPECT_EQ(platform::hexEncode(DappDecoder::permit2ApproveSel()), "87517c45");

  // Word indexes count 32-byte words after the selector: word 0 is bytes 4 to 35 and word 1 is
  // bytes 36 to 67. This call is 68 bytes, so word 2 doesn't exist.
  const auto data = call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(5)});
  EXPECT_EQ(DappDecoder::address(data, 0), kFriend);
  // The result has two layers. An empty outer optional means the word isn't in the data; an empty
  // inner one means it is there but doesn't fit in 128 bits. Callers must keep the two apart,
  // since the second is a huge amount and not a missing one.
  EXPECT_EQ(DappDecoder::amount(data, 1), std::optional<std::optional<UInt128>>(UInt128(5)));
  EXPECT_FALSE(DappDecoder::word(data, 2));
  EXPECT_FALSE(DappDecoder::amount(data, 2));
  const auto big = call(DappDecoder::transferSel(), {addressWord(kFriend), "01" + std::string(62, '0')});
  // An ASSERT, because the next line dereferences the outer optional.
  ASSERT_TRUE(DappDecoder::amount(big, 1));
  EXPECT_FALSE(*DappDecoder::amount(big, 1));  // 2^248: no 128-bit value
  // Replaces the first of the word's twelve padding bytes with 01. The low 20 bytes are still
  // kFriend, but a word with anything in its padding is refused rather than trimmed to an address.
  const auto dirty = call(DappDecoder::transferSel(), {"01" + addressWord(kFriend).substr(2), hexWord(5)});
  EXPECT_FALSE(DappDecoder::address(dirty, 0));

  // Accepts hex with or without 0x, so the same helper takes both abiText's output and the bare
  // literals below.
  const auto bytes = [](const std::string& hex) {
    return *platform::hexDecode(hex, platform::HexPrefix::optional);
  };
  // An answer of exactly 32 bytes is read as bytes32 text, ending where the zero bytes begin.
  EXPECT_EQ(DappDecoder::abiString(bytes("4d4b52" + std::string(58, '0'))), "MKR");
  EXPECT_EQ(DappDecoder::abiString(bytes(abiText("USDC"))), "USDC");
  // A string of 64 characters is still accepted but shown as its first 16. One of 65 is refused
  // outright, which is why kLong ends up without a symbol of its own.
  EXPECT_EQ(DappDecoder::abiString(bytes(abiText(std::string(64, 'x')))), std::string(16, 'x'));
  EXPECT_FALSE(DappDecoder::abiString(bytes(abiText(std::string(65, 'x')))));
  EXPECT_FALSE(DappDecoder::abiString(bytes("4d4b52")));                               // neither 32 nor 64+
  EXPECT_FALSE(DappDecoder::abiString(bytes(hexWord(64) + hexWord(3) + hexWord(0))));  // offset not 32
  EXPECT_FALSE(DappDecoder::abiString(bytes(hexWord(32) + hexWord(40))));  // shorter than its length
  // The literal is split before the C because a hex escape takes every hex digit that follows it:
  // "\x01C" would be one character. The newline and the 01 byte are dropped, which leaves "ABC".
  EXPECT_EQ(DappDecoder::abiString(bytes(abiText("A\nB\x01"
                                                 "C"))),
            "ABC");  // printable ASCII only
  // One word of zeros is a bytes32 text with no characters, and that counts as no symbol rather
  // than as an empty one.
  EXPECT_FALSE(DappDecoder::abiString(bytes(std::string(64, '0'))));

  // The last field says whether the token is a listed one. When it is false, label() adds
  // "(unverified)" to the symbol, as the check on odd below shows.
  const DappToken usdc{kUSDC, "USDC", 6, true};
  const DappToken odd{kOdd, "ODD", 18, false};
  EXPECT_EQ(DappDecoder::allowanceText(UInt128(1500000), usdc), (Allowance("1.5 USDC", false)));
  // Without a token there are no decimals to apply, so the raw number is shown as "units".
  EXPECT_EQ(DappDecoder::allowanceText(UInt128(5), std::nullopt), (Allowance("5 units", false)));
  // The largest limited amount. One more, 2^127 - 1, is where an allowance starts to count as
  // unlimited, so these two lines pin both sides of the limit.
  EXPECT_EQ(DappDecoder::allowanceText((UInt128(1) << 127) - 2, std::nullopt).second, false);
  EXPECT_EQ(DappDecoder::allowanceText((UInt128(1) << 127) - 1, odd), (Allowance("Unlimited", true)));
  // An empty amount means the word was above 128 bits, so it is past the limit too and must read
  // as unlimited, not as unknown.
  EXPECT_EQ(DappDecoder::allowanceText(std::nullopt, odd), (Allowance("Unlimited", true)));
  EXPECT_EQ(odd.label(), "ODD (unverified)");

  // Eighteen characters are cut to the first six and last four, while the fourteen on the next
  // line are kept whole.
  EXPECT_EQ(DappDecoder::shortText("0x1234567890abcdef"), "0x1234\u2026cdef");
  EXPECT_EQ(DappDecoder::shortText("12345678901234"), "12345678901234");
  EXPECT_EQ(DappDecoder::shortAddress(kUSDC), "0xA0b8\u2026eB48");
}

TEST_F(DappDecoderTest, TokenLookup) {
  EXPECT_EQ(DappDecoder::token(kUSDC, Chain::ethereum(), client), (DappToken{kUSDC, "USDC", 6, true}));
  EXPECT_EQ(calls(), 0u);  // the table answers without the node
  EXPECT_EQ(DappDecoder::token(kOdd, Chain::ethereum(), client), (DappToken{kOdd, "ODD", 18, false}));
  EXPECT_EQ(DappDecoder::token(kMaker, Chain::ethereum(), client), (DappToken{kMaker, "MKR", 18, false}));
  // The 65-character symbol is refused but the decimals are good, so the token is still usable,
  // under the stand-by name "token".
  EXPECT_EQ(DappDecoder::token(kLong, Chain::ethereum(), client), (DappToken{kLong, "token", 8, false}));
  // 36 is the most decimals accepted. At 37 the lookup gives no token at all, so amounts fall back
  // to raw units instead of being scaled.
  EXPECT_EQ(DappDecoder::token(kD36, Chain::ethereum(), client), (DappToken{kD36, "D36", 36, false}));
  EXPECT_FALSE(DappDecoder::token(kD37, Chain::ethereum(), client));
  // Both reads revert, and without decimals there is nothing to scale an amount by, so the result
  // is empty.
  EXPECT_FALSE(DappDecoder::token(kMute, Chain::ethereum(), client));
  // Every lookup asks again: nothing is kept.
  const auto before = calls();
  DappDecoder::token(kOdd, Chain::ethereum(), client);
  // Two more requests for one token: its symbol and its decimals.
  EXPECT_EQ(calls(), before + 2);
  const auto requests = node.requests();
  EXPECT_EQ(requests.back()["params"][1], "latest");
}

// One call and the whole review expected of it. The rows are aggregate-initialised by position, so
// a new field belongs at the end with a default, or each row has to change.
struct Row {
  std::string name;
  Chain chain;
  EVMAddress to;
  // Native value in wei, sent along with the call.
  UInt128 value;
  platform::Bytes data;
  std::string title;
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> warnings;
  // Who the review says is paid: the recipient of a send or of a transfer out of the wallet, or
  // the called contract when an approve carries value. It is empty for a plain grant and for a
  // transferFrom between other accounts.
  std::optional<EVMAddress> payee;
  // In US dollars. Empty means there is no figure to give, which is different from 0: a testnet
  // send is worth 0, while 2 ODD has no known price.
  std::optional<Decimal> outflow;
  bool movesFunds;
  // Last and defaulted, so only the rows for calls the decoder refuses have to set it.
  bool decoded = true;
};

TEST_F(DappDecoderTest, Table) {
  const UInt128 eth = UInt128(1000000000000000000ull);
  // Warnings are compared as whole strings in order, so any change to the decoder's wording has to
  // be repeated here.
  const std::string undecoded =
      "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
      "this site.";
  const auto approve = [](const EVMAddress& spender, const std::string& amountWord) {
    return call(DappDecoder::approveSel(), {addressWord(spender), amountWord});
  };
  const auto limitedWarning = [](const std::string& text) {
    return S(kSpender) + " will be able to move up to " + text + " from this wallet without asking again.";
  };
  // The first value above the unlimited mark, so the rows reach both sides of it with p127 - 2 and
  // p127 - 1.
  const UInt128 p127 = UInt128(1) << 127;
  // A leading hex digit 8 sets only the top bit of the 256-bit word. As an amount it doesn't fit
  // UInt128; as a flag its low byte is 0.
  const std::string w2to255 = "8" + std::string(63, '0');
  // Takes the flag as the review prints it, in whole bytes with the leading zero bytes dropped: 2
  // is "02", 0x100 is "0100", and 2^255 keeps all 32 bytes.
  const auto oddFlag = [](const std::string& hex) {
    return "The site sent the permission flag 0x" + hex +
           " instead of 1. Many collections read any value other than 0 as a grant, so Brisel shows it as one.";
  };
  // Takes the data by value, so the caller's bytes stay whole. The count must not exceed the size,
  // or the unsigned subtraction wraps.
  const auto shortened = [](platform::Bytes data, std::size_t by) {
    data.resize(data.size() - by);
    return data;
  };
  // The second number is the function's exact size, 4 + 32 per argument: 68 for approve and
  // transfer, 132 for Permit2's approve. An approve with a third word is 100 bytes and is refused,
  // even though its first two words read well.
  const auto sized = [](int size, int expected) {
    return "This call's data is " + std::to_string(size) + " bytes long, but the function it names takes " +
           std::to_string(expected) + ". Brisel won't read a cut or padded call as a whole one.";
  };
  // Display and valuation round differently. 123456789123456789 wei is shown as 0.12345678 ETH,
  // cut and not rounded, but valued in full at 3000 USD: 370.370367370370367. When a listed
  // stablecoin and ETH leave together the two are added: 10 USDC and 0.01 ETH give 10 + 30 = 40.
  // Native value also adds a "Pays" row ahead of the call's own rows.
  const std::vector<Row> rows{
      {"native send",
       Chain::ethereum(),
       kFriend,
       eth / 2,
       {},
       "Send 0.5 ETH",
       {{"Amount", "0.5 ETH"}, {"To", S(kFriend)}},
       {},
       kFriend,
       Decimal(1500),
       true},
      {"a send of 0",
       Chain::ethereum(),
       kFriend,
       0,
       {},
       "Send 0 ETH",
       {{"Amount", "0 ETH"}, {"To", S(kFriend)}},
       {},
       kFriend,
       Decimal(0),
       false},
      {"on a testnet",
       Chain::sepolia(),
       kFriend,
       eth,
       {},
       "Send 1 ETH",
       {{"Amount", "1 ETH"}, {"To", S(kFriend)}},
       {},
       kFriend,
       Decimal(0),
       true},
      {"value cut at 8 digits",
       Chain::ethereum(),
       kFriend,
       123456789123456789ull,
       {},
       "Send 0.12345678 ETH",
       {{"Amount", "0.12345678 ETH"}, {"To", S(kFriend)}},
       {},
       kFriend,
       *Decimal::parse("370.370367370370367"),
       true},
      {"revoke USDC",
       Chain::ethereum(),
       kUSDC,
       0,
       approve(kSpender, hexWord(0)),
       "Remove USDC permission",
       {{"Token", "USDC"}, {"Revokes", S(kSpender)}},
       {},
       std::nullopt,
       std::nullopt,
       false},
      {"approve limited",
       Chain::ethereum(),
       kUSDC,
       0,
       approve(kSpender, hexWord(2500000)),
       "Approve 2.5 USDC",
       {{"Token", "USDC, " + S(kUSDC)}, {"Spender", S(kSpender)}, {"Allowance", "2.5 USDC"}},
       {limitedWarning("2.5 USDC")},
       std::nullopt,
       std::nullopt,
       false},
      {"2^127-2 is limited",
       Chain::ethereum(),
       kUSDC,
       0,
       approve(kSpender, hexWord(p127 - 2)),
       "Approve 170141183460469231731687303715884.105726 USDC",
       {{"Token", "USDC, " + S(kUSDC)},
        {"Spender", S(kSpender)},
        {"Allowance", "170141183460469231731687303715884.105726 USDC"}},
       {limitedWarning("170141183460469231731687303715884.105726 USDC")},
       std::nullopt,
       std::nullopt,
       false},
      {"2^127-1 is unlimited",
       Chain::ethereum(),
       kOdd,
       0,
       approve(kSpender, hexWord(p127 - 1)),
       "Approve unlimited ODD",
       {{"Token", "ODD (unverified), " + S(kOdd)}, {"Spender", S(kSpender)}, {"Allowance", "Unlimited"}},
       {"Unlimited approval: " + S(kSpender) +
        " could move all of your ODD (unverified), now and later, until you revoke it. Approve an exact "
        "amount on "
        "the site if it offers one."},
       std::nullopt,
       std::nullopt,
       false},
      {"2^255 with value attached",
       Chain::ethereum(),
       kOdd,
       eth / 100,
       approve(kSpender, w2to255),
       "Approve unlimited ODD",
       {{"Pays", "0.01 ETH"},
        {"Token", "ODD (unverified), " + S(kOdd)},
        {"Spender", S(kSpender)},
        {"Allowance", "Unlimited"}},
       {"Unlimited approval: " + S(kSpender) +
        " could move all of your ODD (unverified), now and later, until you revoke it. Approve an exact "
        "amount on "
        "the site if it offers one."},
       kOdd,
       Decimal(30),
       true},
      {"increaseAllowance on a mute contract",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::increaseSel(), {addressWord(kSpender), hexWord(5)}),
       "Approve 5 units",
       {{"Token", S(kMute)}, {"Spender", S(kSpender)}, {"Allowance", "5 units"}},
       {limitedWarning("5 units"), S(kMute) + " didn't answer like a token contract."},
       std::nullopt,
       std::nullopt,
       false},
      {"stablecoin transfer with value",
       Chain::ethereum(),
       kUSDC,
       eth / 100,
       call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(10000000)}),
       "Send 10 USDC",
       {{"Pays", "0.01 ETH"}, {"Amount", "10 USDC"}, {"To", S(kFriend)}},
       {},
       kFriend,
       Decimal(40),
       true},
      {"transfer of an unlisted token",
       Chain::ethereum(),
       kOdd,
       0,
       call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(eth * 2)}),
       "Send 2 ODD (unverified)",
       {{"Amount", "2 ODD (unverified)"}, {"To", S(kFriend)}},
       {},
       kFriend,
       std::nullopt,
       true},
      {"transfer on a mute contract, too large",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::transferSel(), {addressWord(kFriend), w2to255}),
       "Send 57896044618658097711785492504343953926634992332820282019728792003956564819968 units of " + S(kMute),
       {{"Amount",
         "57896044618658097711785492504343953926634992332820282019728792003956564819968 units of " + S(kMute)},
        {"To", S(kFriend)}},
       {"The amount is larger than any real token supply."},
       kFriend,
       std::nullopt,
       true},
      {"testnet stablecoin",
       Chain::sepolia(),
       kSepoliaUSDC,
       0,
       call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(1000000)}),
       "Send 1 USDC",
       {{"Amount", "1 USDC"}, {"To", S(kFriend)}},
       {},
       kFriend,
       Decimal(0),
       true},
      {"transferFrom out of the wallet with value",
       Chain::ethereum(),
       kUSDC,
       eth,
       call(DappDecoder::transferFromSel(), {addressWord(kWallet), addressWord(kFriend), hexWord(3000000)}),
       "Move 3 USDC",
       {{"Pays", "1 ETH"}, {"Amount", "3 USDC"}, {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       std::nullopt,
       true},
      {"transferFrom between others",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::transferFromSel(), {addressWord(kFriend), addressWord(kSpender), hexWord(7)}),
       "Move 7 units",
       {{"Amount", "7 units"}, {"From", S(kFriend)}, {"To", S(kSpender)}},
       {},
       std::nullopt,
       std::nullopt,
       false},
      {"setApprovalForAll grant",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::approvalForAllSel(), {addressWord(kSpender), hexWord(1)}),
       "Approve all items in a collection",
       {{"Collection", S(kMute)}, {"Operator", S(kSpender)}, {"Access", "Every item, now and later"}},
       {S(kSpender) + " could move every item you hold in this collection. Scam sites use this to empty NFT "
                      "wallets."},
       std::nullopt,
       std::nullopt,
       false},
      {"flag 0 revokes",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::approvalForAllSel(), {addressWord(kSpender), hexWord(0)}),
       "Remove collection permission",
       {{"Collection", S(kMute)}, {"Operator", S(kSpender)}, {"Access", "Revoked"}},
       {},
       std::nullopt,
       std::nullopt,
       false},
      // A collection compiled before Solidity 0.8 reads any non-zero word as true.
      {"flag 2 grants, and says the flag is odd",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::approvalForAllSel(), {addressWord(kSpender), hexWord(2)}),
       "Approve all items in a collection",
       {{"Collection", S(kMute)}, {"Operator", S(kSpender)}, {"Access", "Every item, now and later"}},
       {S(kSpender) + " could move every item you hold in this collection. Scam sites use this to empty NFT "
                      "wallets.",
        oddFlag("02")},
       std::nullopt,
       std::nullopt,
       false},
      {"flag 0x100 grants",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::approvalForAllSel(), {addressWord(kSpender), hexWord(0x100)}),
       "Approve all items in a collection",
       {{"Collection", S(kMute)}, {"Operator", S(kSpender)}, {"Access", "Every item, now and later"}},
       {S(kSpender) + " could move every item you hold in this collection. Scam sites use this to empty NFT "
                      "wallets.",
        oddFlag("0100")},
       std::nullopt,
       std::nullopt,
       false},
      {"flag 2^255 grants",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::approvalForAllSel(), {addressWord(kSpender), w2to255}),
       "Approve all items in a collection",
       {{"Collection", S(kMute)}, {"Operator", S(kSpender)}, {"Access", "Every item, now and later"}},
       {S(kSpender) + " could move every item you hold in this collection. Scam sites use this to empty NFT "
                      "wallets.",
        oddFlag("80" + std::string(62, '0'))},
       std::nullopt,
       std::nullopt,
       false},
      {"increaseAllowance by 0 changes nothing",
       Chain::ethereum(),
       kUSDC,
       0,
       call(DappDecoder::increaseSel(), {addressWord(kSpender), hexWord(0)}),
       "No change to USDC permission",
       {{"Token", "USDC, " + S(kUSDC)},
        {"Spender", S(kSpender)},
        {"Increase", "0 (the allowance stays as it is)"}},
       {},
       std::nullopt,
       std::nullopt,
       false},
      {"a Permit2 approve cut short is not read",
       Chain::ethereum(),
       kFriend,
       0,
       call(DappDecoder::permit2ApproveSel(),
            {addressWord(kUSDC), addressWord(kSpender), hexWord(5)}),
       "Contract call",
       {{"Contract", S(kFriend)}, {"Function", "0x87517c45 (not decoded)"}},
       {sized(100, 132), undecoded},
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"an approve with a word too many is not read",
       Chain::ethereum(),
       kUSDC,
       0,
       call(DappDecoder::approveSel(), {addressWord(kSpender), hexWord(5), hexWord(0)}),
       "Contract call",
       {{"Contract", S(kUSDC)}, {"Function", "0x095ea7b3 (not decoded)"}},
       {sized(100, 68), undecoded},
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"a transfer one byte short is not read",
       Chain::ethereum(),
       kUSDC,
       0,
       shortened(call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(5)}), 1),
       "Contract call",
       {{"Contract", S(kUSDC)}, {"Function", "0xa9059cbb (not decoded)"}},
       {sized(67, 68), undecoded},
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"a Permit2 amount past 160 bits is not read",
       Chain::ethereum(),
       kFriend,
       0,
       call(DappDecoder::permit2ApproveSel(),
            {addressWord(kUSDC), addressWord(kSpender), "01" + std::string(62, '0'), hexWord(99)}),
       "Contract call",
       {{"Contract", S(kFriend)}, {"Function", "0x87517c45 (not decoded)"}},
       {undecoded},
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"a transfer of 2^128 USDC is shown exactly",
       Chain::ethereum(),
       kUSDC,
       0,
       call(DappDecoder::transferSel(),
            {addressWord(kFriend), std::string(31, '0') + "1" + std::string(32, '0')}),  // 2^128
       "Send 340282366920938463463374607431768.211456 USDC",
       {{"Amount", "340282366920938463463374607431768.211456 USDC"}, {"To", S(kFriend)}},
       {"The amount is larger than any real token supply."},
       kFriend,
       std::nullopt,
       true},
      {"a transferFrom of 2^255 units is shown exactly",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::transferFromSel(), {addressWord(kFriend), addressWord(kSpender), w2to255}),
       "Move 57896044618658097711785492504343953926634992332820282019728792003956564819968 units",
       {{"Amount", "57896044618658097711785492504343953926634992332820282019728792003956564819968 units"},
        {"From", S(kFriend)},
        {"To", S(kSpender)}},
       {},
       std::nullopt,
       std::nullopt,
       false},
      {"Permit2 at 2^100-1",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::permit2ApproveSel(),
            {addressWord(kUSDC), addressWord(kSpender), hexWord((UInt128(1) << 100) - 1), hexWord(99)}),
       "Approve 1267650600228229401496703.205375 USDC via Permit2",
       {{"Token", "USDC"}, {"Spender", S(kSpender)}, {"Allowance", "1267650600228229401496703.205375 USDC"}},
       {S(kSpender) + " will be able to move up to 1267650600228229401496703.205375 USDC through Permit2."},
       std::nullopt,
       std::nullopt,
       false},
      {"Permit2 at 2^100",
       Chain::ethereum(),
       kMute,
       0,
       call(DappDecoder::permit2ApproveSel(),
            {addressWord(kUSDC), addressWord(kSpender), hexWord(UInt128(1) << 100), hexWord(99)}),
       "Approve unlimited USDC via Permit2",
       {{"Token", "USDC"}, {"Spender", S(kSpender)}, {"Allowance", "Unlimited"}},
       {"Unlimited Permit2 approval: " + S(kSpender) +
        " could move all of your USDC until it expires or you revoke it."},
       std::nullopt,
       std::nullopt,
       false},
      {"Permit2 of a mute token",
       Chain::ethereum(),
       kFriend,
       0,
       call(DappDecoder::permit2ApproveSel(),
            {addressWord(kMute), addressWord(kSpender), hexWord(UInt128(1) << 100), hexWord(99)}),
       "Approve unlimited tokens via Permit2",
       {{"Token", S(kMute)}, {"Spender", S(kSpender)}, {"Allowance", "Unlimited"}},
       {"Unlimited Permit2 approval: " + S(kSpender) +
        " could move all of your token until it expires or you revoke it."},
       std::nullopt,
       std::nullopt,
       false},
      {"undecoded call",
       Chain::ethereum(),
       kFriend,
       0,
       *platform::hexDecode("deadbeef00"),
       "Contract call",
       {{"Contract", S(kFriend)}, {"Function", "0xdeadbeef (not decoded)"}},
       {undecoded},
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"two bytes, with value, unpriced",
       Chain::ethereum(),
       kFriend,
       eth,
       *platform::hexDecode("abcd"),
       "Contract call with 1 ETH",
       {{"Pays", "1 ETH"}, {"Contract", S(kFriend)}, {"Function", "0xabcd (not decoded)"}},
       {undecoded},
       kFriend,
       std::nullopt,
       true,
       false},
      {"a dirty address word is undecoded",
       Chain::ethereum(),
       kUSDC,
       0,
       call(DappDecoder::approveSel(), {"ff" + addressWord(kSpender).substr(2), hexWord(1)}),
       "Contract call",
       {{"Contract", S(kUSDC)}, {"Function", "0x095ea7b3 (not decoded)"}},
       {undecoded},
       std::nullopt,
       std::nullopt,
       false,
       false},
  };
  for (const Row& row : rows) {
    // Puts the row's name into each failure message, since all rows share the same checks.
    SCOPED_TRACE(row.name);
    // The unpriced rows are decoded without an ETH price.
    const DappDecoder::Prices prices = row.name == "two bytes, with value, unpriced"
                                           ? DappDecoder::Prices{}
                                           : DappDecoder::Prices{{"ETH", 3000}};
    const DappIntent intent = decode(row.chain, row.to, row.value, row.data, prices);
    EXPECT_EQ(intent.title, row.title);
    // Compares the rows with their order, so moving "Pays" below "Token" fails as surely as a
    // wrong amount.
    EXPECT_EQ(intent.lines, row.lines);
    EXPECT_EQ(intent.warnings, row.warnings);
    EXPECT_EQ(intent.payee, row.payee);
    // The streamed text prints the actual figure on failure, or "none" when the review gave none.
    EXPECT_EQ(intent.outflowUSD, row.outflow) << (intent.outflowUSD ? intent.outflowUSD->text() : "none");
    EXPECT_EQ(intent.movesFunds, row.movesFunds);
    EXPECT_EQ(intent.decoded, row.decoded);
    // Decoding alone adds no checks, whichever form the call takes.
    EXPECT_TRUE(intent.checks.empty());
  }
}

TEST_F(DappDecoderTest, AStablecoinTransferWithUnpricedValueHasNoOutflow) {
  // Native value without a price is not known: it must not count as nothing toward the limit.
  const DappIntent priced =
      decode(Chain::ethereum(), kUSDC, 0,
             call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(10000000)}), {});
  // With no native value the missing ETH price doesn't matter: 10000000 at 6 decimals is 10 USDC,
  // counted as 10 dollars.
  EXPECT_EQ(priced.outflowUSD, Decimal(10));
  // A single wei is enough. The sum has an unknown part, so the whole figure is dropped instead of
  // reporting the 10 dollars that are known.
  const DappIntent unpriced =
      decode(Chain::ethereum(), kUSDC, 1,
             call(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(10000000)}), {});
  EXPECT_EQ(unpriced.outflowUSD, std::nullopt);
  // An unknown outflow must not look like a call that moves nothing.
  EXPECT_TRUE(unpriced.movesFunds);
}

TEST_F(DappDecoderTest, NoReadsForListedTokensSendsCollectionsAndUnknownCalls) {
  // The token table already has USDC's symbol and decimals, so this review needs no read.
  decode(Chain::ethereum(), kUSDC, 0, call(DappDecoder::approveSel(), {addressWord(kSpender), hexWord(1)}));
  decode(Chain::ethereum(), kFriend, 1, {});
  // Grants over a collection are shown by address alone, so even a contract that wouldn't answer
  // isn't asked.
  decode(Chain::ethereum(), kMute, 0,
         call(DappDecoder::approvalForAllSel(), {addressWord(kSpender), hexWord(1)}));
  decode(Chain::ethereum(), kMute, 0, *platform::hexDecode("01020304"));
  // Checked once for all four reviews, since the node's request list is never cleared in between.
  EXPECT_EQ(calls(), 0u);
}

// Random calls of every recognised form, many of them cut, padded, dirtied or odd, read by ethers'
// Interface and by the review: the review decodes exactly the calls the peer reads whole (a flag word
// other than 0 or 1 counts: ethers, like an older collection, reads it as true), and shows the
// peer's addresses, amounts of any size and grant.
TEST_F(DappDecoderTest, EveryFormAgreesWithEthers) {
  // The fixed seed gives the same sequence on each run, so a failing case can be reproduced.
  std::mt19937_64 random(125);
  const auto randomWord = [&](int bits) {
    // A word with its top bit at `bits` - 1 (0: the zero word).
    std::string hex(64, '0');
    // Returns early because the code below would otherwise work with a top bit of -1.
    if (bits == 0) return hex;
    static const char* digits = "0123456789abcdef";
    // Fills digits from the right, one for every four bits, rounded up. The leftmost digit may now
    // hold bits above the wanted size, or lack the top one, and the next lines settle that.
    for (int i = 0; i < bits; i += 4) hex[63 - static_cast<std::size_t>(i / 4)] = digits[random() % 16];
    const int top = bits - 1;
    std::size_t at = 63 - static_cast<std::size_t>(top / 4);
    // Forces the top bit on, and the mask after it clears whatever lies above. For 129 bits the
    // top bit is 128, which is the lowest bit of digit 31: OR with 1, then AND with 1, leaves
    // exactly 1. For 127 bits the digit ends up between 4 and 7.
    int nibble = std::stoi(std::string(1, hex[at]), nullptr, 16) | (1 << (top % 4));
    nibble &= (1 << (top % 4 + 1)) - 1;
    hex[at] = digits[nibble];
    return hex;
  };
  // Sizes cluster where the reading changes: 127 and 128 bits around the unlimited mark, 128 and
  // 129 around what UInt128 holds, 160 and 161 around the width of a Permit2 amount. 0 gives the
  // zero word and 256 a full one.
  const std::vector<int> sizes{0, 1, 8, 64, 100, 127, 128, 129, 160, 161, 200, 255, 256};
  const auto amountWord = [&] { return randomWord(sizes[random() % sizes.size()]); };
  const auto someone = [&] {
    EVMAddress::Bytes20 bytes{};
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return EVMAddress(bytes);
  };
  struct Case {
    platform::Bytes data;
    EVMAddress to;
    // Marks setApprovalForAll, the one form where a value the peer doesn't call exact can still
    // have to be decoded.
    bool flagCall = false;
    bool dirty = false;  // an address word with upper bytes set
  };
  std::vector<Case> cases;
  // Each pass draws a form, its arguments and then possible damage to the bytes, so a call can be
  // both dirty and cut.
  for (int i = 0; i < 400; ++i) {
    const int form = static_cast<int>(random() % 6);
    const EVMAddress a = someone(), b = someone();
    std::vector<std::string> words;
    platform::Bytes sel;
    bool dirty = random() % 10 == 0;
    // Overwrites the first two padding bytes with 00 ff. The very first byte stays zero, so a
    // check of that byte alone would miss it.
    const std::string first = dirty ? "00ff" + addressWord(a).substr(4) : addressWord(a);
    switch (form) {
      case 0: sel = DappDecoder::approveSel(); words = {first, amountWord()}; break;
      // About a third of the increases are by 0, the case reviewed as "No change", which random
      // sizes would hit far less often.
      case 1: sel = DappDecoder::increaseSel(); words = {first, random() % 3 ? amountWord() : hexWord(0)}; break;
      case 2: sel = DappDecoder::transferSel(); words = {first, amountWord()}; break;
      case 3: sel = DappDecoder::transferFromSel(); words = {first, addressWord(b), amountWord()}; break;
      case 4: {
        // The first two are the proper values of a bool. 2 and 0x100 differ in whether the low
        // byte is zero, so a reader that looks only at the last byte would take 0x100 and 2^255
        // for a revocation.
        const std::vector<std::string> flags{hexWord(0), hexWord(1), hexWord(2), hexWord(0x100),
                                             "8" + std::string(63, '0'), amountWord()};
        sel = DappDecoder::approvalForAllSel();
        words = {first, flags[random() % flags.size()]};
        break;
      }
      default:
        sel = DappDecoder::permit2ApproveSel();
        // Most amounts fit uint160 and most expiries fit uint48, so that enough of these calls
        // decode. One expiry in eight has 200 bits, which no uint48 can hold, and some of the
        // remaining amounts run past 160 bits.
        words = {first, addressWord(b), random() % 8 ? randomWord(static_cast<int>(random() % 161)) : amountWord(),
                 random() % 8 ? randomWord(static_cast<int>(random() % 49)) : randomWord(200)};
    }
    platform::Bytes data = call(sel, words);
    // Two cases in five change the length, and the other three leave the call whole.
    switch (random() % 5) {
      // Removes 1 to 40 bytes. The shortest form is 68 bytes, so at least 28 remain and the
      // selector always survives.
      case 0: data.resize(data.size() - 1 - random() % 40); break;  // cut short
      // Adds 1 to 64 copies of one random byte, so the padding sometimes makes up one or two
      // complete extra words.
      case 1: data.resize(data.size() + 1 + random() % 64, static_cast<std::uint8_t>(random())); break;
      default: break;
    }
    // The target decides how amounts are shown: USDC has a symbol and 6 decimals from the table,
    // while kMute leaves raw units.
    cases.push_back({std::move(data), random() % 2 ? kMute : kUSDC, form == 4, dirty});
  }
  JSON input = JSON::array();
  for (const auto& c : cases) input.push_back(platform::hexEncode0x(c.data));
  // All the calls go to the ethers script in one run, and the answers come back in the same order
  // as the input.
  const auto peer = brisel::test::runNodePeer("dapp-calldata.mjs", input);
  // An ASSERT, because the loop below pairs answers with cases by index.
  ASSERT_EQ(peer.size(), cases.size());

  int decodedCount = 0, refusedCount = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const auto& answer = peer[i];
    SCOPED_TRACE(platform::hexEncode0x(c.data) + " ethers: " + answer.dump());
    const DappIntent intent = decode(Chain::ethereum(), c.to, 0, c.data);
    // The error test comes first so that a refusal isn't asked for its arguments. The size test is
    // needed because an approve with a spare word, 100 bytes and not 68, can still be read by a
    // lenient decoder. Inexact data passes only for a flag call with a clean address: flag 2 means
    // true, but a dirty address stays refused.
    const bool whole = !answer.contains("error") &&
                       c.data.size() == 4 + 32 * answer["args"].size() &&
                       (answer["exact"].get<bool>() || (c.flagCall && !c.dirty));
    // Stops the test on a mismatch, since the rows checked below exist only in a decoded review.
    ASSERT_EQ(intent.decoded, whole);
    if (!whole) {
      ++refusedCount;
      continue;
    }
    ++decodedCount;
    // The full signature, not just the name, so the two approve functions can be told apart.
    const std::string name = answer["name"];
    std::vector<std::string> args = answer["args"];
    const auto shortOf = [](const std::string& text) { return S(*EVMAddress::parse(text)); };
    const auto amountText = [&](const std::string& digits, bool toToken) {
      // USDC has 6 decimals, cut at 6; the mute contract has no decimals to apply.
      if (!toToken || c.to != kUSDC) return digits;
      std::string d = digits;
      // Pads to at least seven digits so that one is left before the point: "5" becomes "0000005"
      // and then 0.000005. "2500000" needs no padding, splits into "2" and "500000", and loses its
      // trailing zeros to give 2.5.
      if (d.size() <= 6) d.insert(0, 7 - d.size(), '0');
      std::string fraction = d.substr(d.size() - 6);
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      // A fraction that was all zeros is empty by now, so the point goes too: "3000000" gives "3".
      return d.substr(0, d.size() - 6) + (fraction.empty() ? "" : "." + fraction);
    };
    // Compares decimal strings, as the amounts can need 256 bits. The longer one is larger, and at
    // equal length the order of the text is the order of the numbers. This holds only without
    // leading zeros.
    const auto unlimited = [](const std::string& digits, const std::string& from) {
      return digits.size() > from.size() || (digits.size() == from.size() && digits >= from);
    };
    const std::string p127m1 = "170141183460469231731687303715884105727";
    if (name == "setApprovalForAll(address,bool)") {
      // Row 0 is the collection, so the operator is row 1.
      EXPECT_EQ(intent.lines.at(1), (std::vector<std::string>{"Operator", shortOf(args[0])}));
      const bool grant = args[1] == "true";
      EXPECT_EQ(intent.title, grant ? "Approve all items in a collection" : "Remove collection permission");
      // The flag word is bytes 36 to 67. It is odd if the last byte is above 1 or any byte before
      // it isn't 0; for 0x100 the last byte is 0, and byte 66 is what gives it away.
      const bool odd = c.data.back() > 1 ||
                       !std::all_of(c.data.begin() + 36, c.data.end() - 1, [](std::uint8_t x) { return x == 0; });
      // An odd flag is still a grant, so it carries the grant's warning plus its own. A proper
      // grant has one warning and a revocation none.
      EXPECT_EQ(intent.warnings.size(), odd ? 2u : grant ? 1u : 0u);
    } else if (name == "transfer(address,uint256)" || name == "transferFrom(address,address,uint256)") {
      // transferFrom has its source as an extra first argument, which moves the recipient and the
      // amount one place along.
      const bool from = name.starts_with("transferFrom");
      const std::string shown =
          amountText(args[from ? 2 : 1], true) + (c.to == kUSDC ? " USDC" : from ? " units" : " units of " + S(c.to));
      EXPECT_EQ(intent.lines.at(0), (std::vector<std::string>{"Amount", shown}));
      // Taken from the end because transferFrom has a "From" row in between and transfer doesn't.
      EXPECT_EQ(intent.lines.back(), (std::vector<std::string>{"To", shortOf(args[from ? 1 : 0])}));
    } else if (name == "approve(address,address,uint160,uint48)") {
      // This branch has to come before the plain approve ones, whose starts_with test would match
      // it as well. There args[1] is the amount; here args[0] is the token and args[1] the
      // spender.
      EXPECT_EQ(intent.lines.at(1), (std::vector<std::string>{"Spender", shortOf(args[1])}));
      // The mark is 2^100 for Permit2, lower than the 2^127 - 1 used for a token's own approve.
      const bool isUnlimited = unlimited(args[2], "1267650600228229401496703205376");
      // The token is a random address that the node doesn't know, so limited amounts appear in raw
      // units whichever contract is called.
      EXPECT_EQ(intent.lines.at(2).at(1), isUnlimited ? "Unlimited" : args[2] + " units");
    } else if (name.starts_with("approve") && c.to == kMute && args[1] == "0") {
      // A contract that answers as neither token nor collection: item #0 may be granted.
      EXPECT_EQ(intent.title, "Allow " + shortOf(args[0]) + " to move item #0");
      // Row 2 here, since the collection and the item come first; in a token approval the spender
      // is row 1.
      EXPECT_EQ(intent.lines.at(2), (std::vector<std::string>{"Spender", shortOf(args[0])}));
    } else {
      // Compares only the value, because the label differs: "Revokes" for an approve of 0,
      // "Spender" otherwise.
      EXPECT_EQ(intent.lines.at(1).at(1), shortOf(args[0]));
      if (args[1] == "0") {
        // The same zero means opposite things: approve sets the allowance to 0, while
        // increaseAllowance adds 0 and leaves an existing allowance standing. Calling the latter a
        // removal would mislead the user.
        EXPECT_EQ(intent.title, name.starts_with("increase") ? "No change to " +
                                    std::string(c.to == kUSDC ? "USDC" : "a token") + " permission"
                                                                : "Remove " +
                                    std::string(c.to == kUSDC ? "USDC" : "a token") + " permission");
      } else {
        const bool isUnlimited = unlimited(args[1], p127m1);
        // Amounts from the limit up show as "Unlimited" even when they fit in 128 bits; below it,
        // the exact figure is expected.
        EXPECT_EQ(intent.lines.at(2).at(1),
                  isUnlimited ? "Unlimited" : amountText(args[1], true) + (c.to == kUSDC ? " USDC" : " units"));
      }
    }
  }
  // The corpus reaches both sides.
  EXPECT_GT(decodedCount, 100);
  // The changed lengths alone refuse about 160 of the 400 calls, so the bound leaves wide room. It
  // guards against a change to the generator that would leave the comparison with hardly any
  // refused calls to test.
  EXPECT_GT(refusedCount, 50);
}

}  // namespace
}  // namespace brisel::wallet
