// The calldata decoder on calls that token kinds share or batch: approve and transferFrom of ERC-20
// tokens and ERC-721 collections (told apart by what the contract answers), ERC-1155 batch
// transfers, and multicall or aggregate wrappers, over a JSON-RPC node on 127.0.0.1 whose contracts
// answer as a token, a collection (with ERC-165, or with ownerOf alone) or neither.

#include "wallet/RpcTestSupport.h"
#include "wallet/dapps/AbiCalls.h"

#include "platform/Hex.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/evm/BigEndian.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using namespace test::abi;
using test::testTransport;
using Rows = std::vector<std::vector<std::string>>;

// The expected texts shorten addresses with the decoder's own function, so these tests check where
// an address appears and not how it is shortened.
std::string S(const EVMAddress& a) { return DappDecoder::shortAddress(a); }

const EVMAddress kUSDC = *EVMAddress::parse("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");  // listed
const EVMAddress kCoin = filled(0x11);      // an ERC-20: "COIN", 18 decimals, no ERC-165
const EVMAddress kCollection =
    filled(0x21);  // ERC-165 says ERC-721; ownerOf knows ids 0, 7 and 1000; 8 items
const EVMAddress kOldCollection = filled(0x31);  // no ERC-165; ownerOf knows id 0
const EVMAddress kMute = filled(0x41);      // answers nothing
const EVMAddress kWallet = filled(0xaa);
const EVMAddress kSpender = filled(0xbb);
const EVMAddress kFriend = filled(0xcc);
// As the spender of an ERC-721 approve, this address clears the grant.
const EVMAddress kZero{EVMAddress::Bytes20{}};

// Each test gets a fresh node whose answers depend only on the contract and the calldata. What a
// contract is must therefore be learned from its answers, except for a listed token, which needs
// no call.
class DappSharedSelectors : public ::testing::Test {
 protected:
  void SetUp() override {
    node.respondWith([](const JSON& request) {
      if (request["method"] != "eth_call") return FakeNode::error(-32601, "method not found");
      const JSON& object = request["params"][0];
      const auto to = *EVMAddress::parse(object["to"].get<std::string>());
      const std::string data = object["data"];
      // The ERC-165 question "do you support ERC-721?": the selector, then the four-byte interface
      // id. A bytes4 argument sits at the left of its word, so 56 zeros after its 8 digits fill
      // the 64.
      const std::string erc721 = "0x01ffc9a780ac58cd" + std::string(56, '0');
      // Compares the whole calldata, so an ownerOf question about any other id falls through to
      // the revert at the end.
      const auto owns = [&](UInt128 id) { return data == "0x6352211e" + hexWord(id); };
      if (to == kCoin) {
        if (data == "0x95d89b41") return FakeNode::result(abiText("COIN"));
        if (data == "0x313ce567") return FakeNode::result("0x" + hexWord(18));
      } else if (to == kCollection) {
        // The collection has a symbol but reverts when asked for decimals. That is why a number
        // read as an allowance on it is shown in bare "units" with the warning that it didn't
        // answer like a token contract.
        if (data == "0x95d89b41") return FakeNode::result(abiText("SITE"));
        if (data == erc721) return FakeNode::result("0x" + hexWord(1));
        // Id 1000 lies far past the supply of 8 answered below. It stands for collections whose
        // ids don't run from 0 up to the supply, so the supply alone can't rule an id out.
        if (owns(0) || owns(7) || owns(1000)) return FakeNode::result("0x" + addressWord(kWallet));
        if (data == "0x18160ddd") return FakeNode::result("0x" + hexWord(8));
      } else if (to == kOldCollection) {
        if (owns(0)) return FakeNode::result("0x" + addressWord(kWallet));
      }
      // Every question not answered above reverts. This makes kMute answer nothing, and gives
      // kOldCollection no ERC-165 and kCoin no ownerOf.
      return FakeNode::error(3, "execution reverted");
    });
  }
  // Decodes a call sent from kWallet on Ethereum with ETH at 3000 dollars. A move counts as
  // leaving the wallet only when its sender is kWallet.
  DappIntent decode(const EVMAddress& to, const platform::Bytes& data, UInt128 value = 0) {
    DappTransactionRequest request{kWallet, to, value, data, std::nullopt};
    return DappDecoder::transaction(request, Chain::ethereum(), client, {{"ETH", 3000}});
  }

  // Must stay declared before `client`, whose initializer reads the node's URL: members are
  // initialized in the order of their declaration.
  FakeNode node;
  EVMClient client{node.url(), testTransport()};
};

// The defaults describe a call that was read in full, moves nothing out of the wallet and needs no
// warning. A case spells out the later fields only when it differs, and the order of the fields
// matters because the cases are written as plain lists.
struct Case {
  std::string name;
  EVMAddress to;
  platform::Bytes data;
  std::string title;
  Rows lines;
  std::vector<std::string> warnings = {};
  std::optional<EVMAddress> payee = std::nullopt;
  bool movesFunds = false;
  bool decoded = true;
};

// Compares the whole intent, with rows and warnings in their exact order. The decoding is passed
// in because this free function can't reach the fixture's protected members.
void expectCases(const std::vector<Case>& cases, const std::function<DappIntent(const Case&)>& decode) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DappIntent intent = decode(c);
    EXPECT_EQ(intent.title, c.title);
    EXPECT_EQ(intent.lines, c.lines);
    EXPECT_EQ(intent.warnings, c.warnings);
    EXPECT_EQ(intent.payee, c.payee);
    EXPECT_EQ(intent.movesFunds, c.movesFunds);
    EXPECT_EQ(intent.decoded, c.decoded);
    if (c.movesFunds) {
      EXPECT_FALSE(intent.outflowUSD);  // items and unlisted tokens have no price
    }
  }
}

std::string itemGrant(const std::string& id) {
  return S(kSpender) + " will be able to move item #" + id + " from this wallet without asking again.";
}

TEST_F(DappSharedSelectors, ApproveAndTransferFromOfTokensAndCollections) {
  // ERC-20 and ERC-721 share this selector and layout. The second word is an amount for a token
  // and an id for a collection, so the same bytes mean different things depending on `to`.
  const auto approve = [](const EVMAddress& spender, UInt128 amount) {
    return bytesOf(callHex(DappDecoder::approveSel(), {addressWord(spender), hexWord(amount)}));
  };
  const auto move = [](const EVMAddress& from, const EVMAddress& to, UInt128 amount) {
    return bytesOf(callHex(DappDecoder::transferFromSel(), {addressWord(from), addressWord(to), hexWord(amount)}));
  };
  const std::string neither = S(kMute) + " didn't answer like a token contract or a collection, so Brisel shows "
                                         "this as the grant it may be.";
  // How a number on a collection is read: 1000 is past the supply of 8 but ownerOf knows it, so it
  // is an item; 9 is past the supply and ownerOf reverts, so it is an allowance; 2^248 doesn't fit
  // 128 bits and is unlimited. For a contract that answers as neither, 0 is worded as the grant of
  // item #0, since calling it a revocation would hide a grant if the contract were a collection. A
  // transferFrom has a payee only when it moves out of kWallet.
  const std::vector<Case> cases = {
      {"an ERC-721 approve of item 0 grants it",
       kCollection,
       approve(kSpender, 0),
       "Allow " + S(kSpender) + " to move item #0",
       {{"Collection", S(kCollection)}, {"Item", "#0"}, {"Spender", S(kSpender)}},
       {itemGrant("0")}},
      {"an ERC-721 approve of item 7",
       kCollection,
       approve(kSpender, 7),
       "Allow " + S(kSpender) + " to move item #7",
       {{"Collection", S(kCollection)}, {"Item", "#7"}, {"Spender", S(kSpender)}},
       {itemGrant("7")}},
      {"an id past its supply that ownerOf knows is still an item",
       kCollection,
       approve(kSpender, 1000),
       "Allow " + S(kSpender) + " to move item #1000",
       {{"Collection", S(kCollection)}, {"Item", "#1000"}, {"Spender", S(kSpender)}},
       {itemGrant("1000")}},
      {"a number past its supply that no item has is an allowance",
       kCollection,
       approve(kSpender, 9),
       "Approve 9 units",
       {{"Token", S(kCollection)}, {"Spender", S(kSpender)}, {"Allowance", "9 units"}},
       {S(kSpender) + " will be able to move up to 9 units from this wallet without asking again.",
        S(kCollection) +
            " says it's a collection, but none of its items can have this number, so Brisel shows "
            "the token allowance it grants.",
        S(kCollection) + " didn't answer like a token contract."}},
      {"a number past 128 bits is an unlimited allowance, whatever the contract says",
       kCollection,
       bytesOf(callHex(DappDecoder::approveSel(), {addressWord(kSpender), "01" + std::string(62, '0')})),
       "Approve unlimited tokens",
       {{"Token", S(kCollection)}, {"Spender", S(kSpender)}, {"Allowance", "Unlimited"}},
       {"Unlimited approval: " + S(kSpender) +
            " could move all of your a token, now and later, until you revoke it. Approve an exact amount on "
            "the "
            "site if it offers one.",
        S(kCollection) +
            " says it's a collection, but none of its items can have this number, so Brisel shows "
            "the token allowance it grants.",
        S(kCollection) + " didn't answer like a token contract."}},
      {"an approve of the zero address clears the item's grant",
       kCollection,
       approve(kZero, 7),
       "Remove permission for item #7",
       {{"Collection", S(kCollection)}, {"Item", "#7"}, {"Access", "Revoked"}}},
      {"a collection without ERC-165 is known by ownerOf",
       kOldCollection,
       approve(kSpender, 0),
       "Allow " + S(kSpender) + " to move item #0",
       {{"Collection", S(kOldCollection)}, {"Item", "#0"}, {"Spender", S(kSpender)}},
       {itemGrant("0")}},
      {"an ERC-20 approve of 0 still revokes",
       kCoin,
       approve(kSpender, 0),
       "Remove COIN (unverified) permission",
       {{"Token", "COIN (unverified)"}, {"Revokes", S(kSpender)}}},
      {"a contract that answers as neither: 0 is worded as the grant of item #0",
       kMute,
       approve(kSpender, 0),
       "Allow " + S(kSpender) + " to move item #0",
       {{"Collection", S(kMute)}, {"Item", "#0"}, {"Spender", S(kSpender)}},
       {itemGrant("0"), neither}},
      {"and any other amount as an allowance",
       kMute,
       approve(kSpender, 5),
       "Approve 5 units",
       {{"Token", S(kMute)}, {"Spender", S(kSpender)}, {"Allowance", "5 units"}},
       {S(kSpender) + " will be able to move up to 5 units from this wallet without asking again.",
        S(kMute) + " didn't answer like a token contract."}},
      {"an ERC-721 transferFrom out of the wallet names the item",
       kCollection,
       move(kWallet, kFriend, 7),
       "Move item #7",
       {{"Collection", S(kCollection)}, {"Item", "#7"}, {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       true},
      {"an ERC-721 transferFrom between others",
       kOldCollection,
       move(kFriend, kSpender, 0),
       "Move item #0",
       {{"Collection", S(kOldCollection)}, {"Item", "#0"}, {"From", S(kFriend)}, {"To", S(kSpender)}}},
      {"an ERC-20 transferFrom stays an amount",
       kCoin,
       move(kWallet, kFriend, UInt128(1500000000000000000ull)),
       "Move 1.5 COIN (unverified)",
       {{"Amount", "1.5 COIN (unverified)"}, {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       true},
  };
  expectCases(cases, [&](const Case& c) { return decode(c.to, c.data); });

  // A listed token is asked nothing; an unlisted contract is asked five things at once before an
  // approve (its supply too), four before a transferFrom.
  std::size_t before = node.requests().size();
  decode(kUSDC, approve(kSpender, 0));
  // No new request at all: a listed token's kind and decimals are known without the node.
  EXPECT_EQ(node.requests().size(), before);
  decode(kMute, approve(kSpender, 0));
  // The questions are counted even though kMute reverts each of them, so no early revert cuts the
  // others short.
  EXPECT_EQ(node.requests().size(), before + 5);
}

TEST_F(DappSharedSelectors, ERC1155BatchesItemByItem) {
  const auto row = [](const std::string& amount, const std::string& id) {
    return std::vector<std::string>{"Item", amount + " \u00d7 item #" + id};
  };
  // The largest amount a UInt128 holds, as the rows must print it.
  const std::string huge = "340282366920938463463374607431768211455";  // 2^128 - 1
  std::vector<UInt128> manyIds, manyAmounts;
  // Ids 1 to 18 with one of each. The amounts all tie, so the list stays in call order: the first
  // 16 get rows of their own.
  for (int i = 1; i <= 18; ++i) {
    manyIds.push_back(static_cast<UInt128>(i));
    manyAmounts.push_back(1);
  }
  Rows many{{"Collection", S(kCollection)}};
  for (int i = 1; i <= 16; ++i) many.push_back(row("1", std::to_string(i)));
  // The last two share one row. On a tie the first of them is named as the largest, here item #17.
  many.push_back({"Item", "And 2 more: item #17, item #18; the largest is 1 \u00d7 item #17"});
  many.push_back({"From", S(kWallet)});
  many.push_back({"To", S(kFriend)});
  const UInt128 max = ~UInt128(0);
  // The title adds up the amounts and not the ids: {2, 3, 1, 0} gives 6 items over four rows, with
  // the repeated id 5 kept as two rows. Two amounts of 2^128 - 1 need 129 bits, so a sum kept in a
  // UInt128 would wrap and show a wrong total. When all amounts are 0, or there are none, nothing
  // moves, and the intent has no payee even though the call names a recipient.
  const std::vector<Case> cases = {
      {"an empty batch moves nothing",
       kCollection,
       batchCall(kWallet, kFriend, {}, {}),
       "Move no items",
       {{"Collection", S(kCollection)}, {"Items", "None: this batch moves nothing"}, {"From", S(kWallet)}, {"To", S(kFriend)}}},
      {"one id, three of it",
       kCollection,
       batchCall(kWallet, kFriend, {12}, {3}),
       "Move 3 items",
       {{"Collection", S(kCollection)}, row("3", "12"), {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       true},
      {"one of one",
       kCollection,
       batchCall(kWallet, kFriend, {0}, {1}),
       "Move 1 item",
       {{"Collection", S(kCollection)}, row("1", "0"), {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       true},
      {"several ids, a repeat and a zero, in the call's order",
       kCollection,
       batchCall(kWallet, kFriend, {5, 12, 5, 9}, {2, 3, 1, 0}),
       "Move 6 items",
       {{"Collection", S(kCollection)}, row("2", "5"), row("3", "12"), row("1", "5"), row("0", "9"),
        {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       true},
      {"only zeros move nothing",
       kCollection,
       batchCall(kWallet, kFriend, {1, 2}, {0, 0}),
       "Move no items",
       {{"Collection", S(kCollection)}, row("0", "1"), row("0", "2"), {"From", S(kWallet)}, {"To", S(kFriend)}}},
      {"amounts past 128 bits are added exactly",
       kCollection,
       batchCall(kWallet, kFriend, {1, 2}, {max, max}),
       "Move 680564733841876926926749214863536422910 items",
       {{"Collection", S(kCollection)}, row(huge, "1"), row(huge, "2"), {"From", S(kWallet)}, {"To", S(kFriend)}},
       {},
       kFriend,
       true},
      {"between others",
       kCollection,
       batchCall(kFriend, kSpender, {4}, {2}),
       "Move 2 items",
       {{"Collection", S(kCollection)}, row("2", "4"), {"From", S(kFriend)}, {"To", S(kSpender)}}},
      {"a long batch counts the rest", kCollection, batchCall(kWallet, kFriend, manyIds, manyAmounts),
       "Move 18 items", many, {}, kFriend, true},
      {"ids and amounts that don't pair up are refused by the collection",
       kCollection,
       batchCall(kWallet, kFriend, {1, 2}, {1}),
       "Contract call",
       {{"Contract", S(kCollection)}, {"Function", "0x2eb2c2d6 (not decoded)"}},
       {"The batch names 2 items but 1 amounts, so the collection will refuse it.",
        "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
        "this site."},
       std::nullopt,
       false,
       false},
  };
  expectCases(cases, [&](const Case& c) { return decode(c.to, c.data); });

  // An offset or a length past the calldata makes it no batch.
  platform::Bytes cut = batchCall(kWallet, kFriend, {1, 2}, {1, 1});
  // Takes away the 32-byte length of the empty data and the last 8 bytes of the second amount, so
  // the amounts run past the end.
  cut.resize(cut.size() - 40);
  EXPECT_FALSE(decode(kCollection, cut).decoded);
  platform::Bytes far = batchCall(kWallet, kFriend, {1}, {1});
  // Changes the low byte of the offset from 160 to 255. The word there begins with the last byte
  // of the amounts' length, 0x01, so read as a length it would be 2^248.
  far[4 + 2 * 32 + 31] = 0xff;  // the ids' offset
  EXPECT_FALSE(decode(kCollection, far).decoded);
  platform::Bytes longer = batchCall(kWallet, kFriend, {1}, {1});
  // The ids now claim 64 entries, which need 2048 bytes, while all the arguments together take
  // 320.
  longer[4 + 5 * 32 + 31] = 0x40;  // the ids' length
  EXPECT_FALSE(decode(kCollection, longer).decoded);
}

// Item batches and multicalls of 17 to 40 entries, each entry moving or granting 1, but one of
// 10^29 at each position: a list longer than the review shows puts that one first and sums up the
// rest by name and its largest; a list of 17 is shown whole, in its order.
TEST_F(DappSharedSelectors, LongListsShowTheLargestEntryWhereverItStands) {
  const std::string hugeDigits = "100000000000000000000000000000";  // 10^29
  // Parsed from text because 10^29 is too large for an integer literal. It still fits well within
  // 128 bits.
  const UInt128 huge = *decimalUInt128(hugeDigits);
  // 17 is the longest list shown whole and 18 the shortest that is summed up, so these two pin the
  // boundary. 29 and 40 leave a longer rest.
  for (const std::size_t n : {std::size_t{17}, std::size_t{18}, std::size_t{29}, std::size_t{40}}) {
    for (std::size_t at = 0; at < n; ++at) {
      SCOPED_TRACE(std::to_string(n) + " entries, the large one at " + std::to_string(at));
      // An item batch: id i + 1 moves 1, or 10^29.
      std::vector<UInt128> ids, amounts;
      for (std::size_t i = 0; i < n; ++i) {
        // Ids start at 1, so an item's number is always its index plus one; the expected rows
        // below rely on that.
        ids.push_back(static_cast<UInt128>(i + 1));
        amounts.push_back(i == at ? huge : 1);
      }
      const DappIntent batch = decode(kCollection, batchCall(kWallet, kFriend, ids, amounts));
      const auto item = [&](std::size_t i) {
        return std::vector<std::string>{
            "Item", (i == at ? hugeDigits : "1") + " \u00d7 item #" + std::to_string(i + 1)};
      };
      Rows rows{{"Collection", S(kCollection)}};
      if (n == 17) {
        for (std::size_t i = 0; i < n; ++i) rows.push_back(item(i));
      } else {
        // The large entry takes the first of the 16 rows, wherever it stood in the call.
        rows.push_back(item(at));
        std::vector<std::size_t> others;
        for (std::size_t i = 0; i < n; ++i)
          if (i != at) others.push_back(i);
        // The next 15 rows are the other entries in call order. With 18 entries and the large one
        // last (index 17), these are items #1 to #15, after item #18.
        for (std::size_t k = 0; k < 15; ++k) rows.push_back(item(others[k]));
        std::string names;
        // What is left starts at `others[15]`. In the same example that is items #16 and #17, and
        // the summary reads "And 2 more: item #16, item #17". The comma goes before each name but
        // the first.
        for (std::size_t k = 15; k < others.size(); ++k)
          names += (k > 15 ? ", item #" : "item #") + std::to_string(others[k] + 1);
        // The entries left over all move 1, so the first of them is named as the largest.
        rows.push_back({"Item", "And " + std::to_string(n - 16) + " more: " + names +
                                    "; the largest is 1 \u00d7 item #" + std::to_string(others[15] + 1)});
      }
      rows.push_back({"From", S(kWallet)});
      rows.push_back({"To", S(kFriend)});
      EXPECT_EQ(batch.lines, rows);

      // A multicall of approvals on a listed token: 1 USDC each, or 10^23 USDC.
      std::vector<std::string> calls;
      // USDC has 6 decimals, so 1000000 units are 1 USDC and 10^29 units are 10^23 USDC.
      for (std::size_t i = 0; i < n; ++i)
        calls.push_back(
            callHex(DappDecoder::approveSel(), {addressWord(kSpender), hexWord(i == at ? huge : 1000000)}));
      const DappIntent wrapped = decode(kUSDC, multicall(calls));
      // Each call takes four rows. Its heading keeps the call's own place in the batch, so a large
      // call shown first can still read "Call 18 of 18".
      const auto approval = [&](std::size_t i) {
        const std::string amount = i == at ? "100000000000000000000000 USDC" : "1 USDC";
        return Rows{{"Call " + std::to_string(i + 1) + " of " + std::to_string(n), "Approve " + amount},
                    {"Token", "USDC, " + S(kUSDC)},
                    {"Spender", S(kSpender)},
                    {"Allowance", amount}};
      };
      Rows expected;
      const auto add = [&](std::size_t i) {
        const Rows more = approval(i);
        expected.insert(expected.end(), more.begin(), more.end());
      };
      if (n == 17) {
        for (std::size_t i = 0; i < n; ++i) add(i);
      } else {
        add(at);
        std::size_t added = 0;
        // Adds the first 15 calls other than the large one. Skipping `at` must not count towards
        // the 15, or the list would come out one call short whenever the large one stands early.
        for (std::size_t i = 0; i < n && added < 15; ++i) {
          if (i == at) continue;
          add(i);
          ++added;
        }
        // Unlike the item batch, this row names the token once for all the remaining calls,
        // because they share it.
        expected.push_back(
            {"Calls", "And " + std::to_string(n - 16) + " more: USDC; the largest is Approve 1 USDC"});
      }
      EXPECT_EQ(wrapped.title, std::to_string(n) + " calls in one transaction");
      EXPECT_EQ(wrapped.lines, expected);
      // The warning about the large grant must be there at every position, even when its call
      // would have fallen into the summed-up rest. The search leaves the order and the number of
      // the other warnings open.
      EXPECT_NE(std::find(wrapped.warnings.begin(), wrapped.warnings.end(),
                          S(kSpender) +
                              " will be able to move up to 100000000000000000000000 USDC from this wallet "
                              "without asking again."),
                wrapped.warnings.end());
      EXPECT_TRUE(wrapped.decoded);
    }
  }
  // A wrapper of more calls than the review reads stays undecoded.
  std::vector<std::string> many(65, callHex(DappDecoder::approveSel(), {addressWord(kSpender), hexWord(1)}));
  // Each of the 65 approvals can be read by itself, as the shorter batches above show, so it is
  // their number that leaves the wrapper undecoded.
  EXPECT_FALSE(decode(kUSDC, multicall(many)).decoded);
}

TEST_F(DappSharedSelectors, WrappersReadOneLevelDown) {
  // The amount is 64 f digits, 2^256 - 1, which is the usual way to ask for an unlimited
  // allowance.
  const std::string approveUnlimited =
      callHex(DappDecoder::approveSel(), {addressWord(kSpender), std::string(64, 'f')});
  // 2 * 10^18 units at kCoin's 18 decimals, so 2 COIN.
  const std::string sendCoin = callHex(DappDecoder::transferSel(), {addressWord(kFriend), hexWord(UInt128(2000000000000000000ull))});
  const std::string unknown = "40c10f19" + addressWord(kFriend) + hexWord(7);  // mint(address,uint256)
  const std::string unlimitedWarning =
      "Unlimited approval: " + S(kSpender) +
      " could move all of your COIN (unverified), now and later, until you revoke it. Approve an exact amount on "
      "the site if it offers one.";
  const std::string unread =
      "Brisel can't decode every call this batch makes. They may move your tokens or let others spend them. Only "
      "approve it if you trust this site.";
  // Inside a wrapper the token row also carries the contract's short address, which a direct
  // approve of the same token doesn't show.
  const Rows approveRows{{"Token", "COIN (unverified), " + S(kCoin)}, {"Spender", S(kSpender)}, {"Allowance", "Unlimited"}};
  // The head has two words here, the deadline and the array's offset, so the offset is 64 and not
  // the 32 of a plain multicall.
  const std::string deadlineMulticall = callHex(DappDecoder::multicallDeadlineSel(), {hexWord(1900000000), hexWord(64)}) +
                                        bytesArrayTail({approveUnlimited});
  // A wrapper of one readable call takes over that call's title and rows without a "Call 1 of 1"
  // heading; with two calls each gets its heading. One unreadable call makes the whole batch
  // undecoded and takes away its payee, but grants that could be read keep their rows and
  // warnings, after the general one. In the aggregate to kUSDC the inner approve is well formed;
  // it is left unread because its target isn't the contract being called. In the last case the
  // array claims three calls but holds a single offset.
  const std::vector<Case> cases = {
      {"a multicall hiding an unlimited approve is that approve",
       kCoin,
       multicall({approveUnlimited}),
       "Approve unlimited COIN",
       approveRows,
       {unlimitedWarning}},
      {"so is the one with a deadline", kCoin, bytesOf(deadlineMulticall), "Approve unlimited COIN", approveRows,
       {unlimitedWarning}},
      {"an aggregate of calls to itself",
       kCoin,
       aggregate({{kCoin, approveUnlimited}}),
       "Approve unlimited COIN",
       approveRows,
       {unlimitedWarning}},
      {"two calls: a grant and a send",
       kCoin,
       multicall({approveUnlimited, sendCoin}),
       "2 calls in one transaction",
       {{"Call 1 of 2", "Approve unlimited COIN"},
        approveRows[0],
        approveRows[1],
        approveRows[2],
        {"Call 2 of 2", "Send 2 COIN (unverified)"},
        {"Amount", "2 COIN (unverified)"},
        {"To", S(kFriend)}},
       {unlimitedWarning},
       kFriend,
       true},
      {"a grant of item #0 inside",
       kCollection,
       multicall({callHex(DappDecoder::approveSel(), {addressWord(kSpender), hexWord(0)})}),
       "Allow " + S(kSpender) + " to move item #0",
       {{"Collection", S(kCollection)}, {"Item", "#0"}, {"Spender", S(kSpender)}},
       {itemGrant("0")}},
      {"an empty multicall does nothing",
       kCoin,
       multicall({}),
       "Run no calls",
       {{"Contract", S(kCoin)}, {"Calls", "None: this batch does nothing"}}},
      {"a call it can't read leaves the batch undecoded, the grant still shown",
       kCoin,
       multicall({approveUnlimited, unknown}),
       "Contract call",
       {{"Contract", S(kCoin)},
        {"Function", "0xac9650d8 (not decoded)"},
        {"Call 1 of 2", "Approve unlimited COIN"},
        approveRows[0],
        approveRows[1],
        approveRows[2]},
       {unread, unlimitedWarning},
       std::nullopt,
       false,
       false},
      {"a batch inside a batch is not read",
       kCoin,
       multicall({platform::hexEncode(multicall({approveUnlimited}))}),
       "Contract call",
       {{"Contract", S(kCoin)}, {"Function", "0xac9650d8 (not decoded)"}},
       {unread},
       std::nullopt,
       false,
       false},
      {"an aggregate calling another contract is not read",
       kCoin,
       aggregate({{kUSDC, approveUnlimited}}),
       "Contract call",
       {{"Contract", S(kCoin)}, {"Function", "0x252dba42 (not decoded)"}},
       {unread},
       std::nullopt,
       false,
       false},
      {"a multicall whose array runs past the data",
       kCoin,
       bytesOf(callHex(DappDecoder::multicallSel(), {hexWord(32), hexWord(3), hexWord(96)})),
       "Contract call",
       {{"Contract", S(kCoin)}, {"Function", "0xac9650d8 (not decoded)"}},
       {unread},
       std::nullopt,
       false,
       false},
  };
  expectCases(cases, [&](const Case& c) { return decode(c.to, c.data); });

  // Value sent along goes first, and to the contract.
  const DappIntent paid = decode(kCoin, multicall({approveUnlimited}), UInt128(1000000000000000000ull));
  // The amount paid stands before the rows of the wrapped call, so it can't be missed below them.
  EXPECT_EQ(paid.lines.front(), (std::vector<std::string>{"Pays", "1 ETH"}));
  // The approve inside pays no one, so the payee is the contract that receives the ETH, and the
  // outflow is 1 ETH at 3000 dollars.
  EXPECT_EQ(paid.payee, kCoin);
  EXPECT_EQ(paid.outflowUSD, Decimal(3000));
  EXPECT_TRUE(paid.movesFunds);

  // The simulation's account of an unreadable batch replaces its warning.
  DappIntent simulated = decode(kCoin, multicall({approveUnlimited, unknown}));
  // Must carry the same calldata as the decode above, since the simulation step gets the request
  // separately from the intent it changes.
  DappTransactionRequest request{kWallet, kCoin, 0, multicall({approveUnlimited, unknown}), std::nullopt};
  DappDecoder::applySimulation(simulated, EVMSimulatedTransfers{}, request, Chain::ethereum(), client, {});
  // Before the simulation this warning came first, as the matching case above shows. It must be
  // gone, not just moved down the list.
  EXPECT_EQ(std::count(simulated.warnings.begin(), simulated.warnings.end(), unread), 0);
  EXPECT_TRUE(simulated.warnings.front().starts_with("Brisel can't decode this call. What you send and get comes"));
}

// A wrapper whose calls pay several addresses: each recipient is a payee of its own (first, then the
// others in call order, none twice), and the dollars are the sum of every moving call's, known only
// when each of them is.
TEST_F(DappSharedSelectors, EveryPayeeOfAWrapperAndTheirTotal) {
  // Three recipients, none of them the wallet or a contract the node knows, so a payee in the
  // results can only have come from a wrapped call.
  const EVMAddress a = filled(0xa1), b = filled(0xb2), c = filled(0xc3);
  // Amounts are in units of a millionth, so 10000000 is 10 USDC, counted as 10 dollars.
  const auto usdc = [](const EVMAddress& to, UInt128 units) {
    return callHex(DappDecoder::transferSel(), {addressWord(to), hexWord(units)});
  };
  // The sender is a parameter because it decides the outcome: from kWallet the recipient is a
  // payee, from kFriend it is not.
  const auto moveOut = [](const EVMAddress& from, const EVMAddress& to, UInt128 amount) {
    return callHex(DappDecoder::transferFromSel(), {addressWord(from), addressWord(to), hexWord(amount)});
  };
  const std::string grant = callHex(DappDecoder::approveSel(), {addressWord(kSpender), hexWord(5)});
  // `payee` is the first recipient in call order and `others` the rest. An absent `outflow` means
  // the total is unknown, which differs from a total of 0.
  struct Row {
    std::string name;
    EVMAddress to;
    platform::Bytes data;
    UInt128 value;
    std::optional<EVMAddress> payee;
    std::vector<EVMAddress> others;
    std::optional<Decimal> outflow;
  };
  const UInt128 eth = UInt128(1000000000000000000ull);
  // A repeated payee is listed once but paid in full: 10 + 20 + 5 = 35 dollars. Sending 1 ETH
  // along adds 3000 to the 30 dollars of the two sends, and the contract is not added as a payee
  // beside their recipients. In the aggregate, c comes before b because its call does. The row
  // with transferFrom calls expects no total, although its first send alone is worth 10 dollars: a
  // partial sum would look like the whole. The last row has no payee even though its first call
  // can be read.
  const std::vector<Row> rows{
      {"two payees of a multicall, added up",
       kUSDC,
       multicall({usdc(a, 10000000), usdc(b, 20000000)}),
       0,
       a,
       {b},
       Decimal(30)},
      {"a payee paid twice counts once, its dollars twice",
       kUSDC,
       multicall({usdc(a, 10000000), usdc(b, 20000000), usdc(a, 5000000)}),
       0,
       a,
       {b},
       Decimal(35)},
      {"an aggregate of calls to itself",
       kUSDC,
       aggregate({{kUSDC, usdc(c, 1000000)}, {kUSDC, usdc(b, 2000000)}}),
       0,
       c,
       {b},
       Decimal(3)},
      {"value sent along adds its dollars, and pays no one else",
       kUSDC,
       multicall({usdc(a, 10000000), usdc(b, 20000000)}),
       eth,
       a,
       {b},
       Decimal(3030)},
      {"a move between others pays no one; one out of the wallet does",
       kUSDC,
       multicall({usdc(a, 10000000), moveOut(kFriend, b, 1), moveOut(kWallet, c, 2000000)}),
       0,
       a,
       {c},
       std::nullopt},
      {"a grant beside a send pays only the send's recipient",
       kUSDC,
       multicall({grant, usdc(b, 1000000)}),
       0,
       b,
       {},
       Decimal(1)},
      {"unpriced tokens leave the total unknown",
       kCoin,
       multicall({callHex(DappDecoder::transferSel(), {addressWord(a), hexWord(1)}),
                  callHex(DappDecoder::transferSel(), {addressWord(b), hexWord(1)})}),
       0,
       a,
       {b},
       std::nullopt},
      {"an item batch and an item, to two addresses",
       kCollection,
       multicall({platform::hexEncode(batchCall(kWallet, a, {1}, {2})), moveOut(kWallet, b, 7)}),
       0,
       a,
       {b},
       std::nullopt},
      {"a batch it can't wholly read has no payee",
       kUSDC,
       multicall({usdc(a, 10000000), "40c10f19" + addressWord(b) + hexWord(7)}),
       0,
       std::nullopt,
       {},
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DappIntent intent = decode(row.to, row.data, row.value);
    EXPECT_EQ(intent.payee, row.payee);
    // Compares in order, so the other payees must follow the order of their calls.
    EXPECT_EQ(intent.otherPayees, row.others);
    EXPECT_EQ(intent.outflowUSD, row.outflow) << (intent.outflowUSD ? intent.outflowUSD->text() : "none");
    // Derived from the row: funds move when someone is paid or when value is sent along. A grant
    // beside a send doesn't change that, and the unreadable batch, with neither, reports no
    // movement.
    EXPECT_EQ(intent.movesFunds, row.payee.has_value() || row.value != 0);
  }
}

}  // namespace
}  // namespace brisel::wallet
