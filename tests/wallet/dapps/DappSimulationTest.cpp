// Reading eth_simulateV1 answers into what a call would do to the wallet, and that summary's place in
// the review of a call the decoder could not read. The event topics are checked against ethers' id().
// The simulation request itself goes to a JSON-RPC fake on 127.0.0.1 (the local chain node has no
// eth_simulateV1).

#include "wallet/RpcTestSupport.h"

#include "platform/Hex.h"
#include "support/NodePeer.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/evm/BigEndian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using test::testTransport;

// Topic 0 tells the reader which event a log holds, but not always its form. A Transfer with two
// further topics carries a token amount in its data, while one with a third further topic names a
// single item. The fixtures below build both from this constant.
constexpr const char* kTransfer = "0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef";
constexpr const char* kApproval = "0x8c5be1e5ebec7d5bd14f71427d1e84f3dd0314c0f7b2291e5b200ac8c7c3b925";
constexpr const char* kApprovalForAll = "0x17307eab39ab6107e8899845ad3d59bd9653f200f220920489ca2b5937696c31";
constexpr const char* kTransferSingle = "0xc3d58168c5ae7397731d063d5bbf3d657854427343f4c083240f7aacaa2d0f62";
constexpr const char* kTransferBatch = "0x4a39dc06d4c0dbc64b70af90fd698a233a518aa5d07e595d983b8c0526c8f7fb";

// Twenty equal bytes give an address that is easy to spot in failure output and distinct for each
// value of b.
EVMAddress filled(std::uint8_t b) {
  EVMAddress::Bytes20 bytes;
  bytes.fill(b);
  return EVMAddress(bytes);
}
// The account whose side of each transfer is summarised. kOther and kThird are the counterparties,
// and kThird also serves as the operator in the ERC-1155 fixtures.
const EVMAddress kWallet = filled(0xaa);
const EVMAddress kOther = filled(0xbb);
const EVMAddress kThird = filled(0xcc);
// parse returns an optional that is dereferenced during static initialisation, so this literal
// must stay a valid address or the test program fails before any test runs.
const EVMAddress kUSDC = *EVMAddress::parse("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");
const EVMAddress kOdd = filled(0x11);   // answers ODD, 18 decimals
const EVMAddress kMute = filled(0x22);  // answers nothing
const EVMAddress kNftA = filled(0x31);
const EVMAddress kNftB = filled(0x32);
// Native coin moves are reported as Transfer logs from this pseudo contract. In a summary they
// become the entry whose asset is std::nullopt.
const EVMAddress kNative = EVMClient::nativeTransferPseudo();

// An indexed address fills a 32-byte topic, padded on the left: 24 zero digits plus 40 address
// digits make 64. A topic of any other length is not read as an address.
std::string topic(const EVMAddress& a) {
  return "0x" + std::string(24, '0') + platform::hexEncode(a.bytes());
}
// One 32-byte word with its 0x prefix, so it can start a data string. Words appended after it must
// use hexEncode, which adds no prefix.
std::string amountData(UInt128 v) { return platform::hexEncode0x(word256(v)); }
// The default "0x" is empty data, for events that carry everything in their topics and for cases
// where the data is missing on purpose.
JSON log(const EVMAddress& contract, std::vector<std::string> topics, const std::string& data = "0x") {
  return JSON::object({{"address", contract.checksummed()}, {"topics", topics}, {"data", data}});
}
JSON transfer(const EVMAddress& contract, const EVMAddress& from, const EVMAddress& to, UInt128 amount) {
  return log(contract, {kTransfer, topic(from), topic(to)}, amountData(amount));
}
// The event an ERC-721 collection emits for item `id`, and those of ERC-1155 for one id or a batch.
JSON item(const EVMAddress& contract, const EVMAddress& from, const EVMAddress& to, UInt128 id) {
  // The id sits in the fourth topic and the data stays empty. That topic count is what sets this
  // apart from transfer(), which uses the same event topic.
  return log(contract, {kTransfer, topic(from), topic(to), platform::hexEncode0x(word256(id))});
}
// The operator comes before from and to, so the sender is in the third topic here and not in the
// second as in a Transfer. The data is exactly two words, id then amount.
JSON single(const EVMAddress& contract, const EVMAddress& from, const EVMAddress& to, UInt128 id,
            UInt128 amount) {
  return log(contract, {kTransferSingle, topic(kThird), topic(from), topic(to)},
             amountData(id) + platform::hexEncode(word256(amount)));
}
// An ABI dynamic array: its length, then one word per element. There is no 0x prefix because
// batchData joins two of these behind its offsets.
std::string wordsHex(const std::vector<UInt128>& values) {
  std::string out = platform::hexEncode(word256(values.size()));
  for (const UInt128 v : values) out += platform::hexEncode(word256(v));
  return out;
}
// The data of TransferBatch(operator, from, to, ids, values): two offsets, then each array.
std::string batchData(const std::vector<UInt128>& ids, const std::vector<UInt128>& amounts) {
  // Offsets count bytes from the start of the data. The ids begin after the two offset words, at
  // 64. The amounts begin after the ids' length word and elements: for the ids {5, 12, 0} that is
  // 64 + 32 * 4 = 192.
  return "0x" + platform::hexEncode(word256(64)) + platform::hexEncode(word256(64 + 32 * (ids.size() + 1))) +
         wordsHex(ids) + wordsHex(amounts);
}
JSON batch(const EVMAddress& contract, const EVMAddress& from, const EVMAddress& to,
           const std::vector<UInt128>& ids, const std::vector<UInt128>& amounts) {
  return log(contract, {kTransferBatch, topic(kThird), topic(from), topic(to)}, batchData(ids, amounts));
}
// Ids and amounts are kept as full 32-byte words, since they can exceed 128 bits. std::copy does
// no bounds check, so word256 must give no more bytes than Word holds.
EVMNFTTransfer::Word wordOf(UInt128 v) {
  EVMNFTTransfer::Word out{};
  const platform::Bytes bytes = word256(v);
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}
// An ERC-721 item: the amount is fixed at 1 and the false flag makes the review write it as "#7"
// without a count.
EVMNFTTransfer nft(const EVMAddress& contract, UInt128 id) {
  return {contract, wordOf(id), wordOf(1), false};
}
// An ERC-1155 entry: the true flag makes the review write the amount as well, even when it is 1,
// as in "1 × item #0".
EVMNFTTransfer items(const EVMAddress& contract, UInt128 id, UInt128 amount) {
  return {contract, wordOf(id), wordOf(amount), true};
}

// Id and amount are both 2^256 - 1, which UInt128 can't express, so the bytes are filled directly
// and wordOf is not used.
EVMNFTTransfer full(const EVMAddress& contract) {
  EVMNFTTransfer out{contract, {}, {}, true};
  out.id.fill(0xff);
  out.amount.fill(0xff);
  return out;
}
// The decimal forms of one full-width word and of two of them added, which no longer fits in 256
// bits. They check that the review sums amounts without wrapping.
constexpr const char* k2to256less1 =
    "115792089237316195423570985008687907853269984665640564039457584007913129639935";
constexpr const char* k2to257less2 =
    "231584178474632390847141970017375815706539969331281128078915168015826259279870";

// Wraps one call in one block, the nesting the parser expects. Null logs leave the "logs" key out
// altogether, while an empty array keeps it.
JSON answer(JSON logs, const std::string& status = "0x1") {
  JSON call = JSON::object({{"status", status}});
  if (!logs.is_null()) call["logs"] = std::move(logs);
  return JSON::array({JSON::object({{"calls", JSON::array({call})}})});
}

// The peer returns the hashes in the order of the signatures sent, so both lists must keep the
// same order. Without this test a mistyped topic constant could agree with the same mistake in the
// parser.
TEST(DappSimulationRead, EventTopicsAreTheStandardsHashes) {
  const auto peer = brisel::test::runNodePeer(
      "dapp-crosscheck.mjs",
      {{"ids",
        {"Transfer(address,address,uint256)", "Approval(address,address,uint256)",
         "ApprovalForAll(address,address,bool)", "TransferSingle(address,address,address,uint256,uint256)",
         "TransferBatch(address,address,address,uint256[],uint256[])"}}});
  EXPECT_EQ(peer["ids"],
            JSON::array({kTransfer, kApproval, kApprovalForAll, kTransferSingle, kTransferBatch}));
}

// Each row parses one answer from kWallet's side. The three expected lists are balance changes as
// asset, sent and received, then items sent, then grants as contract and the address given the
// right.
TEST(DappSimulationRead, Summaries) {
  // 10^18 base units, which is 1 ETH.
  const UInt128 eth = UInt128(1000000000000000000ull);
  struct Row {
    std::string name;
    JSON result;
    EVMSimulatedTransfers expected;
  };
  // Starts at index 2 so that the "0x" prefix stays lower case and only the hex digits change.
  const std::string upper = [] {
    std::string t = kTransfer;
    for (std::size_t i = 2; i < t.size(); ++i) t[i] = static_cast<char>(std::toupper(t[i]));
    return t;
  }();
  // In the second row USDC leaves as 5 + 7 = 12 and 2 comes in, and both sums stay in one entry.
  // The native entry comes first although its log is third. In the grants row seven logs leave
  // three grants: a zero allowance, a false ApprovalForAll, an approval of the zero address and
  // another owner's approval add nothing. The later zero allowance for kOther does not remove the
  // earlier grant to it.
  const std::vector<Row> rows{
      {"native coin out",
       answer(JSON::array({transfer(kNative, kWallet, kOther, eth)})),
       {{{std::nullopt, eth, 0}}, {}, {}}},
      {"native entry first, sums per asset",
       answer(JSON::array({transfer(kUSDC, kWallet, kOther, 5), transfer(kUSDC, kWallet, kThird, 7),
                           transfer(kNative, kOther, kWallet, eth), transfer(kUSDC, kOther, kWallet, 2),
                           transfer(kOdd, kOther, kWallet, 9)})),
       {{{std::nullopt, 0, eth}, {kUSDC, 12, 2}, {kOdd, 0, 9}}, {}, {}}},
      {"self-transfers and other accounts are left out",
       answer(JSON::array({transfer(kUSDC, kWallet, kWallet, 5), transfer(kUSDC, kOther, kThird, 5),
                           log(kNftA, {kTransferSingle, topic(kOther), topic(kWallet), topic(kWallet)})})),
       {}},
      {"NFTs out: each item with its id, each id of a batch with its amount, in order; repeats kept",
       answer(JSON::array({item(kNftA, kWallet, kOther, 7), item(kNftA, kWallet, kOther, 7),
                           item(kNftB, kOther, kWallet, 8), single(kNftB, kWallet, kThird, 12, 3),
                           batch(kNftB, kWallet, kOther, {5, 12, 0}, {2, 0, 1})})),
       {{},
        {nft(kNftA, 7), nft(kNftA, 7), items(kNftB, 12, 3), items(kNftB, 5, 2), items(kNftB, 12, 0),
         items(kNftB, 0, 1)},
        {}}},
      {"an empty batch and zero amounts are kept, for the review to say they move nothing",
       answer(JSON::array({batch(kNftA, kWallet, kOther, {}, {}), single(kNftA, kWallet, kOther, 4, 0)})),
       {{}, {items(kNftA, 4, 0)}, {}}},
      {"amounts and ids of full width",
       answer(JSON::array({log(kNftA, {kTransferSingle, topic(kThird), topic(kWallet), topic(kOther)},
                               "0x" + std::string(128, 'f'))})),
       {{}, {full(kNftA)}, {}}},
      {"NFTs in, to itself and between others are left out, however they are written",
       answer(JSON::array({single(kNftA, kOther, kWallet, 1, 1), batch(kNftA, kWallet, kWallet, {1}, {1}),
                           log(kNftA, {kTransferSingle, topic(kThird), topic(kOther), topic(kThird)}, "0x12"),
                           log(kNftA, {kTransferBatch, topic(kThird), topic(kOther), topic(kThird)}),
                           log(kNftA, {kTransfer, topic(kOther), topic(kThird), "0x12"})})),
       {}},
      {"grants, not clears",
       answer(JSON::array(
           {log(kUSDC, {kApproval, topic(kWallet), topic(kOther)}, amountData(1)),
            log(kUSDC, {kApproval, topic(kWallet), topic(kOther)}, amountData(0)),
            log(kNftA, {kApprovalForAll, topic(kWallet), topic(kOther)}, amountData(0)),
            log(kNftA, {kApprovalForAll, topic(kWallet), topic(kThird)}, amountData(1)),
            log(kNftA, {kApproval, topic(kWallet), topic(EVMAddress(EVMAddress::Bytes20{})), topic(kOther)}),
            log(kNftB, {kApproval, topic(kWallet), topic(kOther), topic(kThird)}),
            log(kUSDC, {kApproval, topic(kOther), topic(kWallet)}, amountData(1))})),
       {{}, {}, {{kUSDC, kOther}, {kNftA, kThird}, {kNftB, kOther}}}},
      {"upper-case topics are recognised",
       answer(JSON::array({log(kUSDC, {upper, topic(kWallet), topic(kOther)}, amountData(3))})),
       {{{kUSDC, 3, 0}}, {}, {}}},
      {"a 31-byte topic is no address",
       answer(JSON::array({log(
           kUSDC,
           {kTransfer, "0x" + std::string(22, '0') + platform::hexEncode(kWallet.bytes()), topic(kOther)},
           amountData(3))})),
       {}},
      {"31-byte data of other accounts is never read",
       answer(
           JSON::array({log(kUSDC, {kTransfer, topic(kOther), topic(kThird)}, "0x" + std::string(62, '1'))})),
       {}},
      {"no logs", answer(JSON(nullptr)), {}},
      {"null logs", answer(JSON::array()), {}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the trace names the row that failed.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EVMClient::parseSimulatedTransfers(row.result, kWallet), row.expected);
  }
}

// The exact text matters. "Simulation failed" means the node answered that the call does not
// succeed, while "Unexpected response" means the answer can't be used as an account of the call.
TEST(DappSimulationRead, Failures) {
  // A parse that returns normally gives "(none)", so a missing throw shows up as a text mismatch.
  // An exception other than WalletError is not caught and fails the test.
  const auto failure = [](const JSON& result) -> std::string {
    try {
      EVMClient::parseSimulatedTransfers(result, kWallet);
    } catch (const WalletError& e) {
      return e.what();
    }
    return "(none)";
  };
  // The node's own error message is added after the prefix. With no message the text falls back to
  // "the call reverts".
  JSON reverted = answer(JSON(nullptr), "0x0");
  reverted[0]["calls"][0]["error"] = JSON::object({{"message", "execution reverted: no"}});
  // A call object without a status. It must count as a failure, because reading it as success with
  // no logs would show the user "No change".
  JSON nullCall = JSON::array({JSON::object({{"calls", JSON::array({JSON::object()})}})});
  EXPECT_EQ(failure(reverted), "Simulation failed: execution reverted: no");
  // The status must be exactly "0x1". Even "0x01", the same number with a leading zero, is taken
  // as a failure.
  EXPECT_EQ(failure(answer(JSON(nullptr), "0x01")), "Simulation failed: the call reverts");
  EXPECT_EQ(failure(answer(JSON(nullptr), "0x0")), "Simulation failed: the call reverts");
  EXPECT_EQ(failure(nullCall), "Simulation failed: the call reverts");
  EXPECT_EQ(failure(JSON::array()), "Unexpected response: eth_simulateV1");
  EXPECT_EQ(failure(JSON::object()), "Unexpected response: eth_simulateV1");
  EXPECT_EQ(failure(JSON::array({JSON::object({{"calls", JSON::array()}})})),
            "Unexpected response: eth_simulateV1");
  // 62 digits are 31 bytes, one short of a word. The same data passes in Summaries when the
  // transfer is between other accounts. Here the wallet is the sender, so the amount has to be
  // read.
  EXPECT_EQ(failure(answer(JSON::array(
                {log(kUSDC, {kTransfer, topic(kWallet), topic(kOther)}, "0x" + std::string(62, '1'))}))),
            "Unexpected response: eth_simulateV1 amount");
  // Tokens leave the wallet but nothing says which contract they belong to, so the log can't be
  // skipped without hiding an outflow.
  JSON noAddress = JSON::object(
      {{"topics", JSON::array({kTransfer, topic(kWallet), topic(kOther)})}, {"data", amountData(1)}});
  EXPECT_EQ(failure(answer(JSON::array({noAddress}))), "Unexpected response: eth_simulateV1 log");
  // The largest 128-bit value. One more unit of the same token would wrap the sum to 0 and hide
  // the whole outflow, so the parser refuses the answer.
  const UInt128 top = ~UInt128(0);
  EXPECT_EQ(failure(answer(
                JSON::array({transfer(kUSDC, kWallet, kOther, top), transfer(kUSDC, kWallet, kOther, 1)}))),
            "Unexpected response: eth_simulateV1 amount");
  // NFT events out of the wallet that don't say which items and how many of them: the review can't
  // count what leaves, so the answer is no account of it.
  const std::vector<std::pair<std::string, JSON>> unreadable{
      {"a TransferSingle of one word",
       log(kNftA, {kTransferSingle, topic(kThird), topic(kWallet), topic(kOther)}, amountData(1))},
      {"a TransferSingle of three words",
       log(kNftA, {kTransferSingle, topic(kThird), topic(kWallet), topic(kOther)},
           amountData(1) + std::string(128, '0'))},
      {"a TransferBatch without data",
       log(kNftA, {kTransferBatch, topic(kThird), topic(kWallet), topic(kOther)})},
      {"a TransferBatch of more ids than amounts",
       log(kNftA, {kTransferBatch, topic(kThird), topic(kWallet), topic(kOther)},
           "0x" + platform::hexEncode(word256(64)) + platform::hexEncode(word256(64 + 32 * 3)) +
               wordsHex({1, 2}) + wordsHex({1}))},
      {"a TransferBatch whose array runs past its data",
       log(kNftA, {kTransferBatch, topic(kThird), topic(kWallet), topic(kOther)},
           "0x" + platform::hexEncode(word256(64)) + platform::hexEncode(word256(96)) +
               platform::hexEncode(word256(9)))},
      {"an item id of 31 bytes",
       log(kNftA, {kTransfer, topic(kWallet), topic(kOther), "0x" + std::string(62, '1')})},
  };
  // Every log here has the wallet as sender, which is why its faults count. In the case that runs
  // past its data, the ids' length word at byte 64 claims 9 elements, but the data ends at byte
  // 96.
  for (const auto& [name, bad] : unreadable) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failure(answer(JSON::array({bad}))), "Unexpected response: eth_simulateV1 log");
  }
  // More items than any call moves are refused; as many are read.
  const std::vector<UInt128> tooMany(EVMClient::maxSimulatedItems + 1, 1);
  // All the items sit in a single log, so this reaches the limit on items and not the one on logs.
  EXPECT_EQ(failure(answer(JSON::array({batch(kNftA, kWallet, kOther, tooMany, tooMany)}))),
            "Unexpected response: eth_simulateV1");
  // A batch of exactly maxSimulatedItems is still accepted, which fixes the limit as inclusive.
  EXPECT_NO_THROW(EVMClient::parseSimulatedTransfers(
      answer(JSON::array({batch(kNftA, kWallet, kOther, std::vector<UInt128>(EVMClient::maxSimulatedItems, 1),
                                std::vector<UInt128>(EVMClient::maxSimulatedItems, 1))})),
      kWallet));

  // A hostile answer with more logs than any call makes is refused, not walked.
  JSON many = JSON::array();
  // The <= makes one log more than the limit. The expected text has no "log" suffix, so the
  // refusal is about the size of the list and not about one of its empty entries.
  for (std::size_t i = 0; i <= EVMClient::maxSimulatedLogs; ++i) many.push_back(JSON::object());
  EXPECT_EQ(failure(answer(many)), "Unexpected response: eth_simulateV1");
}

// Checks both directions of the RPC: the exact JSON that is sent and that the reply passes through
// the same parser as above.
TEST(DappSimulationRead, RequestShape) {
  FakeNode node;
  // The reply must be queued before simulateDappTransfers runs, since the call needs its answer
  // before it can return.
  node.pushResult(answer(JSON::array({transfer(kNative, kWallet, kOther, 5)})));
  const EVMClient client(node.url(), testTransport());
  const auto summary = client.simulateDappTransfers(kWallet, kOther, *platform::hexDecode("abcdef"), 5);
  EXPECT_EQ(summary.changes, (std::vector<EVMBalanceChange>{{std::nullopt, 5, 0}}));
  const JSON request = node.requests().at(0);
  EXPECT_EQ(request["method"], "eth_simulateV1");
  // The value is a hex quantity without padding, so 5 is "0x5". traceTransfers asks the node to
  // report native coin moves as Transfer logs. Without it the summary would miss ETH that leaves.
  EXPECT_EQ(request["params"],
            JSON::parse(R"([{"blockStateCalls":[{"calls":[{"to":")" + kOther.checksummed() +
                        R"(","data":"0xabcdef","from":")" + kWallet.checksummed() +
                        R"(","value":"0x5"}]}],"traceTransfers":true,"validation":false},"latest"])"));
}

// ---- the review of an undecoded call ----

class DappSimulationReview : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plays the chain for the review's token lookups. Only kOdd answers, and every other contract
    // reverts. USDC still appears with its symbol and decimals, so the review can't be getting
    // those from this node.
    node.respondWith([](const JSON& request) {
      const JSON& object = request["params"][0];
      // The comparison is by text, so the client has to send the contract address in checksummed
      // form for kOdd to be recognised.
      if (object["to"] != kOdd.checksummed()) return FakeNode::error(3, "execution reverted");
      // The symbol call gets an ABI string: offset 32, length 3, then the bytes of "ODD" padded
      // with 58 zeros to a full word of 64 digits.
      if (object["data"] == "0x95d89b41") {
        return FakeNode::result("0x" + platform::hexEncode(word256(32)) + platform::hexEncode(word256(3)) +
                                "4f4444" + std::string(58, '0'));
      }
      // Any other call to kOdd gets 18, which the review reads as its decimals.
      return FakeNode::result("0x" + platform::hexEncode(word256(18)));
    });
  }
  // The intent as the decoder leaves it for an unknown call. applySimulation finds the warning by
  // its exact text, so this copy must change together with the decoder's wording.
  DappIntent undecoded() {
    DappIntent intent;
    intent.title = "Contract call";
    intent.lines = {{"Contract", "x"}, {"Function", "0xdeadbeef (not decoded)"}};
    intent.warnings = {
        "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if "
        "you trust this site."};
    intent.decoded = false;
    return intent;
  }
  // The intent is taken by value, changed in place by applySimulation and returned, so a caller
  // can compare the result with what it passed in. A std::nullopt simulation means none was
  // available. Only ETH has a price by default, 3000 USD.
  DappIntent apply(DappIntent intent, const std::optional<EVMSimulatedTransfers>& simulation,
                   const Chain& chain, UInt128 value = 0,
                   const DappDecoder::Prices& prices = {{"ETH", 3000}}) {
    const DappTransactionRequest request{kWallet, kOther, value, {0xde, 0xad}, std::nullopt};
    DappDecoder::applySimulation(intent, simulation, request, chain, client, prices);
    return intent;
  }

  FakeNode node;
  // Must stay declared after node: members are initialised in order of declaration, and this
  // initialiser calls node.url().
  EVMClient client{node.url(), testTransport()};
};

// Expected rows use the decoder's own short form, so these tests check where an address appears
// and not how it is shortened.
std::string S(const EVMAddress& a) { return DappDecoder::shortAddress(a); }

// Each row applies one summary to a fresh undecoded intent and checks everything the review shows
// or counts.
TEST_F(DappSimulationReview, Rows) {
  const UInt128 eth = UInt128(1000000000000000000ull);
  const std::string replaced =
      "Brisel can't decode this call. What you send and get comes from a simulation on Ethereum, and it can "
      "change "
      "if the chain does before this lands. Only approve it if you trust this site.";
  // Added only when the summary has grants. They move nothing now, so movesFunds stays false and
  // this warning is what tells the user about them.
  const std::string rights =
      "This call lets another address take your tokens later. Only approve it if you trust this site.";
  // Added when some of what leaves has a price and some has not. With no priced outflow at all, as
  // for kOdd alone, it is left out and the outflow is std::nullopt.
  const std::string partly =
      "Some of what you send has no price, so only part of it counts toward your daily limit.";
  // In outflow, std::nullopt means that no USD value is known, while 0 is a known value that uses
  // up none of the daily limit, as on a testnet.
  struct Row {
    std::string name;
    EVMSimulatedTransfers simulation;
    Chain chain;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> warnings;
    std::optional<Decimal> outflow;
    bool movesFunds;
  };
  // Amounts are shown to six decimals but valued in full: 1.23456789 ETH reads "1.234567 ETH" and
  // counts 1.23456789 * 3000 = 3703.70367. Sent and received are netted per asset, so kOdd with 7
  // out and 7 in gives no row. In the 128-bit case, twice 2^128 - 1 plus 2 is 2^129, the 39-digit
  // number shown.
  const std::vector<Row> table{
      {"nothing happens",
       {},
       Chain::ethereum(),
       {{"Your balances", "No change"}},
       {replaced},
       std::nullopt,
       false},
      {"priced ETH out",
       {{{std::nullopt, eth / 2, 0}}, {}, {}},
       Chain::ethereum(),
       {{"You send", "0.5 ETH"}},
       {replaced},
       Decimal(1500),
       true},
      {"cut, not rounded; valued in full",
       {{{std::nullopt, 1234567890000000000ull, 0}}, {}, {}},
       Chain::ethereum(),
       {{"You send", "1.234567 ETH"}},
       {replaced},
       *Decimal::parse("3703.70367"),
       true},
      {"USDC at face value",
       {{{kUSDC, 25000000, 0}}, {}, {}},
       Chain::ethereum(),
       {{"You send", "25 USDC"}},
       {replaced},
       Decimal(25),
       true},
      {"partly priced",
       {{{std::nullopt, eth, 0}, {kOdd, eth, 0}}, {}, {}},
       Chain::ethereum(),
       {{"You send", "1 ETH"}, {"You send", "1 ODD (unverified)"}},
       {replaced, partly},
       Decimal(3000),
       true},
      {"unverified alone",
       {{{kOdd, eth, 0}}, {}, {}},
       Chain::ethereum(),
       {{"You send", "1 ODD (unverified)"}},
       {replaced},
       std::nullopt,
       true},
      {"mute token in base units; gets",
       {{{kMute, 0, 12345}, {kOdd, 7, 7}}, {}, {}},
       Chain::ethereum(),
       {{"You get", "12345 units of " + S(kMute)}},
       {replaced},
       std::nullopt,
       false},
      {"items by collection, in order of first appearance",
       {{}, {nft(kNftA, 1), nft(kNftB, 9), nft(kNftA, 2)}, {}},
       Chain::ethereum(),
       {{"You send", "2 NFTs from " + S(kNftA)},
        {"Item", "#1"},
        {"Item", "#2"},
        {"You send", "1 NFT from " + S(kNftB)},
        {"Item", "#9"}},
       {replaced},
       std::nullopt,
       true},
      {"an item moved twice leaves once",
       {{}, {nft(kNftA, 7), nft(kNftA, 7)}, {}},
       Chain::ethereum(),
       {{"You send", "1 NFT from " + S(kNftA)}, {"Item", "#7"}},
       {replaced},
       std::nullopt,
       true},
      {"ERC-1155 ids counted by their amounts, an id's events added up",
       {{}, {items(kNftA, 12, 3), items(kNftA, 7, 1), items(kNftA, 12, 2)}, {}},
       Chain::ethereum(),
       {{"You send", "6 NFTs from " + S(kNftA)}, {"Item", "5 \u00d7 item #12"}, {"Item", "1 \u00d7 item #7"}},
       {replaced},
       std::nullopt,
       true},
      {"one of one",
       {{}, {items(kNftA, 0, 1)}, {}},
       Chain::ethereum(),
       {{"You send", "1 NFT from " + S(kNftA)}, {"Item", "1 \u00d7 item #0"}},
       {replaced},
       std::nullopt,
       true},
      {"an id of amount 0 beside others is no row",
       {{}, {items(kNftA, 1, 3), items(kNftA, 2, 0)}, {}},
       Chain::ethereum(),
       {{"You send", "3 NFTs from " + S(kNftA)}, {"Item", "3 \u00d7 item #1"}},
       {replaced},
       std::nullopt,
       true},
      {"zero amounts move nothing, and say so",
       {{}, {items(kNftA, 1, 0), items(kNftA, 2, 0)}, {}},
       Chain::ethereum(),
       {{"You send", "No NFTs from " + S(kNftA)}},
       {replaced},
       std::nullopt,
       false},
      {"nothing from one collection, items from another",
       {{}, {items(kNftA, 1, 0), nft(kNftB, 4)}, {}},
       Chain::ethereum(),
       {{"You send", "No NFTs from " + S(kNftA)}, {"You send", "1 NFT from " + S(kNftB)}, {"Item", "#4"}},
       {replaced},
       std::nullopt,
       true},
      {"amounts past 128 bits are added exactly",
       {{}, {items(kNftA, 1, ~UInt128(0)), items(kNftA, 1, ~UInt128(0)), items(kNftA, 1, 2)}, {}},
       Chain::ethereum(),
       {{"You send", "680564733841876926926749214863536422912 NFTs from " + S(kNftA)},
        {"Item", "680564733841876926926749214863536422912 \u00d7 item #1"}},
       {replaced},
       std::nullopt,
       true},
      {"and those of full width too, with their ids",
       {{}, {full(kNftA), full(kNftA)}, {}},
       Chain::ethereum(),
       {{"You send", std::string(k2to257less2) + " NFTs from " + S(kNftA)},
        {"Item", std::string(k2to257less2) + " \u00d7 item #" + k2to256less1}},
       {replaced},
       std::nullopt,
       true},
      {"ETH and an NFT: only the ETH has a price",
       {{{std::nullopt, eth, 0}}, {nft(kNftA, 3)}, {}},
       Chain::ethereum(),
       {{"You send", "1 ETH"}, {"You send", "1 NFT from " + S(kNftA)}, {"Item", "#3"}},
       {replaced, partly},
       Decimal(3000),
       true},
      {"grants only",
       {{}, {}, {{kUSDC, kOther}, {kMute, kThird}}},
       Chain::ethereum(),
       {{"Lets spend", "USDC, by " + S(kOther)}, {"Lets spend", S(kMute) + ", by " + S(kThird)}},
       {replaced, rights},
       std::nullopt,
       false},
      {"testnet counts 0",
       {{{std::nullopt, eth, 0}, {kOdd, eth, 0}}, {}, {}},
       Chain::sepolia(),
       {{"You send", "1 ETH"}, {"You send", "1 ODD (unverified)"}},
       {"Brisel can't decode this call. What you send and get comes from a simulation on Ethereum Sepolia, "
        "and it can change if "
        "the chain does before this lands. Only approve it if you trust this site."},
       Decimal(0),
       true},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    const DappIntent intent = apply(undecoded(), row.simulation, row.chain);
    // The new rows go after the lines the decoder wrote, which stay as they were.
    std::vector<std::vector<std::string>> lines = undecoded().lines;
    lines.insert(lines.end(), row.rows.begin(), row.rows.end());
    EXPECT_EQ(intent.lines, lines);
    EXPECT_EQ(intent.warnings, row.warnings);
    EXPECT_EQ(intent.checks,
              std::vector<std::string>{"Simulated on " + row.chain.name + ": balance changes shown"});
    // The message prints the computed value as text, or "none" when there is no value to
    // dereference.
    EXPECT_EQ(intent.outflowUSD, row.outflow) << (intent.outflowUSD ? intent.outflowUSD->text() : "none");
    EXPECT_EQ(intent.movesFunds, row.movesFunds);
    EXPECT_EQ(intent.title, "Contract call");
  }
}

// A long list of items leaving shows the largest first and sums up the rest by name and its largest.
TEST_F(DappSimulationReview, ALongListOfItemsShowsTheLargestAndSumsUpTheRest) {
  EVMSimulatedTransfers simulation;
  // Id 5 gets amount 0, id 19 gets 9 and the other 17 ids get 2 each, so the total is 17 * 2 + 9 =
  // 43.
  for (UInt128 id = 1; id <= 19; ++id)
    simulation.nftsSent.push_back(items(kNftA, id, id == 5 ? 0 : id == 19 ? 9 : 2));
  std::vector<std::vector<std::string>> rows = undecoded().lines;
  rows.push_back({"You send", "43 NFTs from " + S(kNftA)});
  rows.push_back({"Item", "9 \u00d7 item #19"});
  // Equal amounts keep the order they came in. After #19, ids 1 to 16 without the empty #5 fill 15
  // more rows, 16 in all.
  for (UInt128 id = 1; id <= 16; ++id) {
    if (id != 5) rows.push_back({"Item", "2 \u00d7 item #" + decimalString(id)});
  }
  // Ids 17 and 18 are left for the summing row. Both have amount 2, and the first of them is named
  // as the largest.
  rows.push_back({"Item", "And 2 more: item #17, item #18; the largest is 2 \u00d7 item #17"});
  EXPECT_EQ(apply(undecoded(), simulation, Chain::ethereum()).lines, rows);
}

// Covers the cases where the review must keep what the decoder wrote.
TEST_F(DappSimulationReview, WithoutASimulationOrForADecodedCall) {
  DappIntent decoded = undecoded();
  decoded.decoded = true;
  // The simulation shows 5 wei leaving, yet a decoded intent comes back unchanged: what the
  // decoder read takes precedence.
  EXPECT_EQ(apply(decoded, EVMSimulatedTransfers{{{std::nullopt, 5, 0}}, {}, {}}, Chain::ethereum()),
            decoded);

  // Without a simulation the call is assumed to move funds, its value stays unknown and the
  // decoder's warning remains in place.
  const DappIntent none = apply(undecoded(), std::nullopt, Chain::ethereum());
  EXPECT_TRUE(none.movesFunds);
  EXPECT_EQ(none.outflowUSD, std::nullopt);
  EXPECT_EQ(none.warnings, undecoded().warnings);
  EXPECT_EQ(none.lines, undecoded().lines);
  // On a testnet the outflow is 0 even when nothing could be simulated.
  EXPECT_EQ(apply(undecoded(), std::nullopt, Chain::sepolia()).outflowUSD, Decimal(0));
  DappIntent withValue = undecoded();
  withValue.outflowUSD = Decimal(3000);
  // An outflow already set on the intent is kept when there is no simulation to replace it.
  EXPECT_EQ(apply(withValue, std::nullopt, Chain::ethereum(), 1).outflowUSD, Decimal(3000));

  // Only an exact copy of the decoder's warning is replaced, and only the first.
  DappIntent twice = undecoded();
  twice.warnings.push_back(twice.warnings[0]);
  twice.warnings.push_back(twice.warnings[0] + "!");
  // An empty summary is still a simulation, unlike std::nullopt, so the warning is replaced. The
  // new text takes the old one's place in the list, which is why the other two are found at
  // indices 1 and 2.
  const DappIntent after = apply(twice, EVMSimulatedTransfers{}, Chain::ethereum());
  EXPECT_EQ(after.warnings[1], twice.warnings[0]);
  EXPECT_EQ(after.warnings[2], twice.warnings[0] + "!");
  EXPECT_NE(after.warnings[0], twice.warnings[0]);
}

}  // namespace
}  // namespace brisel::wallet
