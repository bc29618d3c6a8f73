/*
 * Runs the EVM client, its token and fee reads, its receipt wait and the ENS lookup against a
 * scripted JSON-RPC node. A test loads a FakeNode with answers, either a queue in call order or a
 * table keyed by method, builds a client on the node's URL, then compares the returned value or
 * the thrown WalletError. Many tests also read back the requests the node recorded, so the wire
 * format is checked as well as the result. Table-driven cases make a fresh node per row, which
 * keeps queued answers and recorded requests from leaking between rows.
 */
#include "RpcTestSupport.h"

#include "wallet/Bytes.h"
#include "wallet/evm/ENS.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using test::ScriptedAnswer;
using test::testTransport;

// Both parses are dereferenced unchecked during static initialisation, so these literals must stay
// valid addresses. Expected JSON uses their checksummed() text, since that is the form the client
// sends.
const EVMAddress kOwner = *EVMAddress::parse("0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266");
const EVMAddress kToken = *EVMAddress::parse("0x5FbDB2315678afecb367f032d93F642f64180aa3");

EVMClient clientFor(const FakeNode& node) { return EVMClient(node.url(), testTransport()); }

// Answers each method from a table; a missing method is a node error.
std::function<ScriptedAnswer(const JSON&)> byMethod(std::map<std::string, ScriptedAnswer> answers) {
  // The table is moved into the closure, so the responder still owns its answers after byMethod
  // has returned.
  return [answers = std::move(answers)](const JSON& request) {
    // A request without a method looks up the empty string and, unless a table lists that, gets
    // the same error as an unknown method.
    auto it = answers.find(request.value("method", ""));
    return it != answers.end() ? it->second : FakeNode::error(-32601, "method not found");
  };
}

// Returns the error by value so that a test can compare the whole WalletError with an expected
// one. Other exception types are not caught and fail the test through gtest.
template <class F>
WalletError thrown(F&& body) {
  try {
    body();
  } catch (const WalletError& error) {
    return error;
  }
  // A value must still be returned, and it may happen to equal what the caller expects, as in the
  // cancellation tests. The recorded failure is what makes the test fail in that case.
  ADD_FAILURE() << "nothing thrown";
  return WalletError::cancelled();
}

// One ABI word as hex text: 1,000,000 is 0xf4240, so it comes out as 59 zeros followed by f4240
// after the 0x.
std::string word(UInt128 v) { return platform::hexEncode0x(word256(v)); }

// Optional members are left out rather than sent as null or zero: no sender means no "from", and a
// value of 0 means no "value".
TEST(EVMClient, CallObjectMembers) {
  const Bytes data{0xab};
  EXPECT_EQ(EVMClient::callObject(kToken, data, std::nullopt, 0),
            JSON::object({{"to", kToken.checksummed()}, {"data", "0xab"}}));
  // Empty data is still sent, as "0x", while 255 becomes the shortest hex form, "0xff".
  EXPECT_EQ(
      EVMClient::callObject(kToken, {}, kOwner, 255),
      JSON::object(
          {{"to", kToken.checksummed()}, {"data", "0x"}, {"from", kOwner.checksummed()}, {"value", "0xff"}}));
  // Quantities carry no leading zeros, yet zero itself needs one digit. The 128-bit maximum takes
  // all 32 digits.
  EXPECT_EQ(quantityText(0), "0x0");
  EXPECT_EQ(quantityText(std::numeric_limits<UInt128>::max()), "0x" + std::string(32, 'f'));
}

TEST(EVMClient, ReadsQuantitiesWithTheRightTagsAndLabels) {
  FakeNode node;
  // Each answer has a distinct value so that a mix-up between methods shows: 0x539 is 5*256 + 3*16
  // + 9 = 1337, and 0x5208 is 21000.
  node.respondWith(byMethod({{"eth_chainId", FakeNode::result("0x539")},
                             {"eth_blockNumber", FakeNode::result("0x10")},
                             {"eth_getBalance", FakeNode::result("0x" + std::string(32, 'f'))},
                             {"eth_getTransactionCount", FakeNode::result("0x3")},
                             {"eth_estimateGas", FakeNode::result("0x5208")},
                             {"eth_getCode", FakeNode::result("0x6001")},
                             {"eth_sendRawTransaction", FakeNode::result("0xabc")}}));
  const EVMClient client = clientFor(node);
  EXPECT_EQ(client.chainId(), 1337u);
  EXPECT_EQ(client.blockNumber(), 16u);
  // The explicit block "0x5" must reach the node unchanged, which the params check below confirms.
  // The answer fills all 128 bits, so a narrower type on the way would lose digits.
  EXPECT_EQ(client.balance(kOwner, "0x5"), std::numeric_limits<UInt128>::max());
  EXPECT_EQ(client.nonce(kOwner), 3u);
  EXPECT_EQ(client.estimateGas(kOwner, kToken, Bytes{1, 2}, 0), 21000u);
  EXPECT_EQ(client.getCode(kToken), (Bytes{0x60, 0x01}));
  EXPECT_EQ(client.sendRawTransaction(Bytes{0x02, 0xc0}), "0xabc");

  const auto requests = node.requests();
  // Finds the first recorded request for a method and gives null when there is none, so a call
  // that was not sent fails the comparison instead of throwing.
  auto params = [&](const std::string& method) {
    for (const auto& r : requests) {
      if (r.value("method", "") == method) return r.at("params");
    }
    return JSON();
  };
  EXPECT_EQ(params("eth_getBalance"), JSON::array({kOwner.checksummed(), "0x5"}));
  // The nonce is read at "pending", which counts transactions still waiting in the node's pool.
  // With "latest", a second send before the first is mined would reuse its nonce.
  EXPECT_EQ(params("eth_getTransactionCount"), JSON::array({kOwner.checksummed(), "pending"}));
  EXPECT_EQ(params("eth_getCode"), JSON::array({kToken.checksummed(), "latest"}));
  EXPECT_EQ(params("eth_sendRawTransaction"), JSON::array({"0x02c0"}));
  // The estimate was asked with value 0, so its call object has no "value" member.
  EXPECT_EQ(params("eth_estimateGas"),
            JSON::array({JSON::object(
                {{"to", kToken.checksummed()}, {"data", "0x0102"}, {"from", kOwner.checksummed()}})}));

  // Wrong shapes carry the operation's label.
  struct Case {
    std::string method;
    JSON answer;
    std::function<void(const EVMClient&)> run;
    std::string label;
  };
  // The second row is 2^64, one more than a 64-bit chain id can hold, so it must be rejected and
  // not wrapped to 0. The first is the right number in the wrong JSON type.
  const Case cases[] = {
      {"eth_chainId", JSON(1337), [](const EVMClient& c) { c.chainId(); }, "eth_chainId"},
      {"eth_chainId", JSON("0x1" + std::string(16, '0')), [](const EVMClient& c) { c.chainId(); },
       "eth_chainId"},
      {"eth_blockNumber", JSON("zz"), [](const EVMClient& c) { c.blockNumber(); }, "eth_blockNumber"},
      {"eth_getBalance", JSON(), [](const EVMClient& c) { c.balance(kOwner); }, "balance"},
      {"eth_getTransactionCount", JSON("0x"), [](const EVMClient& c) { c.nonce(kOwner); }, ""},
      {"eth_estimateGas", JSON(true), [](const EVMClient& c) { c.estimateGas(kOwner, kToken, {}, 0); },
       "estimateGas"},
      {"eth_getCode", JSON("0xg"), [](const EVMClient& c) { c.getCode(kToken); }, "eth_getCode"},
      {"eth_call", JSON(5), [](const EVMClient& c) { c.call(kToken, {}); }, "eth_call"},
      {"eth_sendRawTransaction", JSON(), [](const EVMClient& c) { c.sendRawTransaction(Bytes{2}); }, "send"},
  };
  for (const auto& c : cases) {
    FakeNode bad;
    // The table lists just the method under test, so a client that asked for something else would
    // get an RPC error and not the expected badResponse.
    bad.respondWith(byMethod({{c.method, FakeNode::result(c.answer)}}));
    const EVMClient badClient = clientFor(bad);
    // An empty label marks the row that must not throw; it calls nonce() directly because `run`
    // discards the result.
    if (c.label.empty()) {
      EXPECT_EQ(badClient.nonce(kOwner), 0u);  // "0x" reads as zero
    } else {
      EXPECT_EQ(thrown([&] { c.run(badClient); }), WalletError::badResponse(c.label)) << c.method;
    }
  }
}

TEST(EVMClient, TokenBalanceReadsOneWordThatFits) {
  struct Case {
    JSON answer;
    std::optional<UInt128> balance;
    std::string label;
  };
  // The third row is 17 bytes long and fails on length. The fourth has the full 32 bytes, but its
  // value is one past the UInt128 maximum, so it must fail and not be cut down to 0. A non-string
  // answer fails earlier, under the label of the call itself.
  const Case cases[] = {
      {JSON(word(1'000'000)), UInt128{1'000'000}, ""},
      {JSON("0x"), std::nullopt, "balanceOf"},  // an address without code
      {JSON("0x01" + std::string(32, '0')), std::nullopt, "balanceOf"},
      {JSON("0x" + std::string(30, '0') + "01" + std::string(32, '0')), std::nullopt, "balanceOf"},  // 2^128
      {JSON(7), std::nullopt, "eth_call"},
  };
  for (const auto& c : cases) {
    FakeNode node;
    node.pushResult(c.answer);
    const EVMClient client = clientFor(node);
    if (c.balance) {
      EXPECT_EQ(client.tokenBalance(kToken, kOwner), *c.balance);
      const JSON params = node.requests()[0].at("params");
      // No block was given, so the read must go out at "latest".
      EXPECT_EQ(params,
                JSON::array({JSON::object({{"to", kToken.checksummed()},
                                           {"data", platform::hexEncode0x(ERC20::balanceOf(kOwner))}}),
                             "latest"}));
    } else {
      EXPECT_EQ(thrown([&] { client.tokenBalance(kToken, kOwner); }), WalletError::badResponse(c.label))
          << c.answer.dump();
    }
  }
}

// Builds an eth_feeHistory answer. Passing a null `rewards` leaves a "reward" member holding null.
JSON history(const std::vector<std::string>& baseFees, const JSON& rewards) {
  JSON fees = JSON::array();
  for (const auto& f : baseFees) fees.push_back(f);
  return JSON::object({{"oldestBlock", "0x1"}, {"baseFeePerGas", JSON(fees)}, {"reward", rewards}});
}

// One row per block, each with a single tip, which matches the single percentile that fees() asks
// for.
JSON rewardsOf(const std::vector<std::string>& tips) {
  JSON rows = JSON::array();
  for (const auto& t : tips) rows.push_back(JSON::array({t}));
  return rows;
}

TEST(EVMClient, FeeSuggestions) {
  struct Case {
    std::string name;
    std::map<std::string, ScriptedAnswer> answers;
    EVMFees fees;
  };
  // Expected fees read as base, tip, cap, with cap = 2 * base + tip. In the first row the base is
  // the last entry, 0xa = 10, not the first; the sorted tips 1 to 5 have 3 in the middle, so the
  // cap is 2*10 + 3 = 23. Four tips take the upper middle, again 3. When base and tip are both
  // zero, the legacy gas price serves as tip and cap; at the 128-bit maximum the cap stays there
  // instead of wrapping.
  const Case cases[] = {
      {"median of five",
       {{"eth_feeHistory",
         FakeNode::result(history({"0x1", "0xa"}, rewardsOf({"0x1", "0x3", "0x2", "0x5", "0x4"})))}},
       {10, 3, 23}},
      {"upper middle of four",
       {{"eth_feeHistory", FakeNode::result(history({"0xa"}, rewardsOf({"0x1", "0x2", "0x3", "0x4"})))}},
       {10, 3, 23}},
      {"base 10 tip 2",
       {{"eth_feeHistory", FakeNode::result(history({"0xa"}, rewardsOf({"0x2"})))}},
       {10, 2, 22}},
      {"junk rewards skipped",
       {{"eth_feeHistory",
         FakeNode::result(history({"0xa"}, JSON::array({JSON::array({}), JSON::array({5}), "0x9",
                                                        JSON::array({"zz"}), JSON::array({"0x4"})})))}},
       {10, 4, 24}},
      {"zero tips ask the node",
       {{"eth_feeHistory", FakeNode::result(history({"0x7"}, rewardsOf({"0x0", "0x0"})))},
        {"eth_maxPriorityFeePerGas", FakeNode::result("0x3")}},
       {7, 3, 17}},
      {"priority call failing counts as zero",
       {{"eth_feeHistory", FakeNode::result(history({"0x7"}, rewardsOf({"0x0"})))}},
       {7, 0, 14}},
      {"no reward member",
       {{"eth_feeHistory", FakeNode::result(history({"0x7"}, JSON()))},
        {"eth_maxPriorityFeePerGas", FakeNode::result(JSON(5))}},
       {7, 0, 14}},
      {"legacy gas price",
       {{"eth_feeHistory", FakeNode::result(history({"0x0"}, rewardsOf({"0x0"})))},
        {"eth_gasPrice", FakeNode::result("0x5")}},
       {0, 5, 5}},
      {"nothing at all", {{"eth_feeHistory", FakeNode::result(history({"0x0"}, rewardsOf({})))}}, {0, 0, 0}},
      {"cap saturates",
       {{"eth_feeHistory", FakeNode::result(history({"0x" + std::string(32, 'f')}, rewardsOf({"0x1"})))}},
       {std::numeric_limits<UInt128>::max(), 1, std::numeric_limits<UInt128>::max()}},
  };
  for (const auto& c : cases) {
    FakeNode node;
    // Methods a row leaves out are answered with an error, which is how the rows show that a
    // failing fallback call counts as zero.
    node.respondWith(byMethod(c.answers));
    EXPECT_EQ(clientFor(node).fees(), c.fees) << c.name;
    // Asks for five blocks up to the latest, with the 50th percentile tip of each.
    EXPECT_EQ(node.requests()[0].at("params"), JSON::array({"0x5", "latest", JSON::array({50})})) << c.name;
  }

  struct Bad {
    JSON history;
    std::string label;
  };
  // A missing or empty base fee list, or an answer that is no object, is a bad history. A list
  // whose entry is a number instead of hex text gets the narrower label "baseFee".
  const Bad bad[] = {
      {JSON::object({{"reward", rewardsOf({"0x1"})}}), "feeHistory"},
      {JSON::object({{"baseFeePerGas", JSON::array({})}}), "feeHistory"},
      {JSON::object({}), "feeHistory"},
      {JSON::array({}), "feeHistory"},
      {JSON::object({{"baseFeePerGas", JSON::array({12})}}), "baseFee"},
  };
  for (const auto& b : bad) {
    FakeNode node;
    node.pushResult(b.history);
    EXPECT_EQ(thrown([&] { clientFor(node).fees(); }), WalletError::badResponse(b.label)) << b.history.dump();
  }
  // Unlike the fallback calls, the history request passes its error on, with the node's code and
  // message intact.
  FakeNode failing;
  failing.pushError(-32601, "the method eth_feeHistory does not exist");
  EXPECT_EQ(thrown([&] { clientFor(failing).fees(); }),
            WalletError::rpc(-32601, "the method eth_feeHistory does not exist"));
}

TEST(EVMClient, CancellingDuringTheFeeFallbackDoesNotInventAFee) {
  FakeNode node;
  // A zero tip sends fees() to the priority call, whose 429 answer makes the client wait before a
  // retry.
  node.respondWith(byMethod({{"eth_feeHistory", FakeNode::result(history({"0x7"}, rewardsOf({"0x0"})))},
                             {"eth_maxPriorityFeePerGas", ScriptedAnswer{429, "", {{"Retry-After", "5"}}}}}));
  // The cancel lands while the client waits out the fallback's rate limit: a cancel that reached the
  // request itself would end it with the transport's own error instead.
  test::RateLimitWait wait;
  std::stop_source stop;
  // The thread's own token `done` is separate from `stop`: it lets the thread finish if the client
  // never starts waiting. Being declared last, the jthread is joined before `stop` and `wait` are
  // destroyed.
  std::jthread canceller([&](std::stop_token done) {
    if (wait.waitUntilWaiting(done)) stop.request_stop();
  });
  const EVMClient client(JSONRPCClient(node.url(), testTransport(), wait.sleeper()));
  // A failed priority call normally counts as a zero tip, which would give {7, 0, 14} here.
  // Cancellation has to escape that rule.
  EXPECT_EQ(thrown([&] { client.fees(stop.get_token()); }), WalletError::cancelled());
  // One history request and one priority request: after the cancel there is neither a retry nor a
  // gas price call.
  EXPECT_EQ(node.requests().size(), 2u);
}

TEST(EVMClient, ReceiptReading) {
  // The answers below contain no hash, so the one in each expected receipt must come from the
  // argument.
  const std::string hash = "0x" + std::string(64, 'a');
  auto receipt = [](JSON::initializer_list_t members) { return JSON::object(members); };
  struct Case {
    std::string name;
    JSON answer;
    std::optional<EVMReceipt> receipt;
    std::string label;
  };
  // In the success row 0x2a is 42, 0x5208 is 21000 and 0x3b9aca00 is 1,000,000,000. Just "0x1"
  // counts as success. The effective gas price is optional and reads as 0 when absent or
  // unreadable, whereas block and gas used are required.
  const Case cases[] = {
      {"not mined", JSON(), std::nullopt, ""},
      {"success",
       receipt({{"status", "0x1"},
                {"blockNumber", "0x2a"},
                {"gasUsed", "0x5208"},
                {"effectiveGasPrice", "0x3b9aca00"}}),
       EVMReceipt{hash, true, 42, 21000, 1'000'000'000}, ""},
      {"reverted", receipt({{"status", "0x0"}, {"blockNumber", "0x1"}, {"gasUsed", "0x1"}}),
       EVMReceipt{hash, false, 1, 1, 0}, ""},
      {"odd status",
       receipt({{"status", "0x2"}, {"blockNumber", "0x1"}, {"gasUsed", "0x1"}, {"effectiveGasPrice", "zz"}}),
       EVMReceipt{hash, false, 1, 1, 0}, ""},
      {"empty object", receipt({}), std::nullopt, "receipt"},
      {"no status", receipt({{"blockNumber", "0x1"}}), std::nullopt, "receipt"},
      {"status number", receipt({{"status", 1}}), std::nullopt, "status"},
      {"no block", receipt({{"status", "0x1"}, {"gasUsed", "0x1"}}), std::nullopt, "block"},
      {"no gasUsed", receipt({{"status", "0x1"}, {"blockNumber", "0x1"}}), std::nullopt, "gasUsed"},
      {"array", JSON::array({}), std::nullopt, "receipt"},
  };
  for (const auto& c : cases) {
    FakeNode node;
    node.pushResult(c.answer);
    const EVMClient client = clientFor(node);
    // A null answer means not mined and yields an empty optional, not an error.
    if (c.label.empty()) {
      EXPECT_EQ(client.receipt(hash), c.receipt) << c.name;
    } else {
      EXPECT_EQ(thrown([&] { client.receipt(hash); }), WalletError::badResponse(c.label)) << c.name;
    }
  }
}

TEST(EVMClient, WaitingForAReceipt) {
  const std::string hash = "0x" + std::string(64, 'b');
  const JSON mined = JSON::object({{"status", "0x1"}, {"blockNumber", "0x9"}, {"gasUsed", "0x5208"}});
  {
    // Failed polls and empty answers do not end the wait; the first receipt does.
    FakeNode node;
    // The queue order is the scenario: an HTTP failure, an RPC error, a null answer, then the
    // receipt, so the count of four shows that polling stopped at once.
    node.push({500, "down", {}});
    node.pushError(-32000, "busy");
    node.pushResult(JSON());
    node.pushResult(mined);
    const EVMReceipt r =
        clientFor(node).waitForReceipt(hash, std::chrono::seconds(30), std::chrono::milliseconds(5));
    EXPECT_EQ(r, (EVMReceipt{hash, true, 9, 21000, 0}));
    EXPECT_EQ(node.requests().size(), 4u);
  }
  {
    FakeNode node;
    node.respondWith([](const JSON&) { return FakeNode::result(JSON()); });
    EXPECT_EQ(thrown([&] {
                clientFor(node).waitForReceipt(hash, std::chrono::milliseconds(50),
                                               std::chrono::milliseconds(5));
              }),
              WalletError::timeout());
    // How many polls fit into 50 ms depends on the machine, so just a lower bound is checked.
    EXPECT_GE(node.requests().size(), 1u);
  }
  {
    // With no time allowed, the wait times out before it sends anything.
    FakeNode node;
    EXPECT_EQ(thrown([&] {
                clientFor(node).waitForReceipt(hash, std::chrono::seconds(0), std::chrono::milliseconds(5));
              }),
              WalletError::timeout());
    EXPECT_TRUE(node.requests().empty());
  }
  {
    FakeNode node;
    node.respondWith([](const JSON&) { return FakeNode::result(JSON()); });
    // Cancelled once the first poll has reached the node: mid-poll or in the wait after it, the wait ends.
    std::stop_source stop;
    std::jthread canceller([&](std::stop_token done) {
      if (node.waitForRequests(1, done)) stop.request_stop();
    });
    // The 10 s interval and 60 s limit are far longer than the cancel takes, so the error must
    // come from the token and not from the clock.
    EXPECT_EQ(thrown([&] {
                clientFor(node).waitForReceipt(hash, std::chrono::seconds(60), std::chrono::seconds(10),
                                               stop.get_token());
              }),
              WalletError::cancelled());
  }
}

TEST(ENS, NameRecognitionAndNamehash) {
  struct Case {
    std::string text;
    bool name;
  };
  // Text is trimmed and lowercased before the suffix test. A 0x prefix rules a name out even with
  // .eth at the end, and a bare "eth" lacks the dot. This is a first look, not validation: ".eth"
  // passes.
  const Case cases[] = {{"  VITALIK.ETH\t", true}, {"0xabc.eth", false}, {"foo.xyz", false}, {"eth", false},
                        {"a.b.eth", true},         {"", false},          {".eth", true}};
  for (const auto& c : cases) EXPECT_EQ(ENS::looksLikeName(c.text), c.name) << c.text;

  // The empty name is the root, defined as 32 zero bytes, and longer names are hashed up from it.
  EXPECT_EQ(platform::hexEncode(ENS::namehash("")), std::string(64, '0'));
  EXPECT_EQ(platform::hexEncode(ENS::namehash("eth")),
            "93cdeb708b7545dc668eb9280176169d1c33cfd8ed6f04690a0bcc88a93fc4ae");
  EXPECT_EQ(platform::hexEncode(ENS::namehash("foo.eth")),
            "de9b09fd7c5f901e23a3f19fecc54828e9c848539801e86591bd9801b019f84f");
  // Hashing skips empty labels, so it cannot tell these two names apart; resolve() has to refuse
  // such names itself, as the next test checks.
  EXPECT_EQ(ENS::namehash("foo..eth"), ENS::namehash("foo.eth"));
  // Rebuilds one step by hand: the parent's 32 bytes, here the root, followed by the hash of the
  // label, then hashed together.
  Bytes joined(32, 0);
  const auto label = platform::keccak256(platform::asBytes("eth"));
  joined.insert(joined.end(), label.begin(), label.end());
  EXPECT_EQ(ENS::namehash("eth"), platform::keccak256(joined));
  EXPECT_EQ(ENS::registry().checksummed(), "0x00000000000C2E074eC69A0dFb2997BA6C7d2e1e");
}

TEST(ENS, ResolvesThroughRegistryAndResolver) {
  const EVMAddress resolver = *EVMAddress::parse("0x4976fb03C32e5B8cfe2b6cCB31c09Ba78EBaBa41");
  const EVMAddress target = *EVMAddress::parse("0xd8dA6BF26964aF9D7eEd9e03E53415D37aA96045");
  // Kept without 0x because it is appended to a selector to form the calldata.
  const std::string node = platform::hexEncode(ENS::namehash("vitalik.eth"));
  // An address as an ABI word: 24 zero digits are 12 bytes of padding before the 20 address bytes.
  auto wordOf = [](const EVMAddress& a) {
    return "0x" + std::string(24, '0') + platform::hexEncode(a.bytes());
  };

  FakeNode fake;
  fake.respondWith([&](const JSON& request) {
    const JSON& call = request.at("params").at(0);
    const std::string to = call.value("to", "");
    const std::string data = call.value("data", "");
    // Matches target and full calldata, so a wrong selector, node or contract falls through to the
    // zero word and the lookup fails.
    if (to == ENS::registry().checksummed() &&
        data == platform::hexEncode0x(ERC20::selector("resolver(bytes32)")) + node) {
      return FakeNode::result(wordOf(resolver));
    }
    if (to == resolver.checksummed() &&
        data == platform::hexEncode0x(ERC20::selector("addr(bytes32)")) + node) {
      return FakeNode::result(wordOf(target));
    }
    return FakeNode::result("0x" + std::string(64, '0'));
  });
  const EVMClient client = clientFor(fake);
  // The node hash above was computed from the trimmed lowercase name, so this resolves just when
  // the input is normalised first.
  EXPECT_EQ(ENS::resolve(" Vitalik.ETH ", client), target);
  EXPECT_EQ(fake.requests().size(), 2u);
  EXPECT_EQ(fake.requests()[0].at("params").at(1), JSON("latest"));

  // Unregistered name: the registry answers 32 zero bytes.
  EXPECT_EQ(thrown([&] { ENS::resolve("nobody.eth", client); }), WalletError::nameNotFound("nobody.eth"));

  // Names with characters outside the allowed set fail before any request.
  const std::size_t before = fake.requests().size();
  // The error carries the name as the caller passed it.
  for (const std::string bad : {"foo_bar.eth", "café.eth", "a..b.eth"}) {
    EXPECT_EQ(thrown([&] { ENS::resolve(bad, client); }), WalletError::nameNotFound(bad)) << bad;
  }
  EXPECT_EQ(fake.requests().size(), before);

  struct Answer {
    JSON registry;
    std::string failure;  // "" for nameNotFound, else the badResponse label
  };
  // The second row has the right length, 2 + 22 + 40 = 64 digits, but the bytes above the address
  // are not zero. Both malformed words read as an unknown name, while a non-string answer stays a
  // bad response.
  const Answer answers[] = {
      {JSON("0x" + std::string(62, '0')), ""},                                            // 31 bytes
      {JSON("0x01" + std::string(22, '0') + platform::hexEncode(resolver.bytes())), ""},  // dirty upper bytes
      {JSON(12), "eth_call"},
  };
  for (const auto& a : answers) {
    FakeNode registry;
    registry.pushResult(a.registry);
    const WalletError expected =
        a.failure.empty() ? WalletError::nameNotFound("x.eth") : WalletError::badResponse(a.failure);
    EXPECT_EQ(thrown([&] { ENS::resolve("x.eth", clientFor(registry)); }), expected) << a.registry.dump();
  }
}

}  // namespace
}  // namespace brisel::wallet
