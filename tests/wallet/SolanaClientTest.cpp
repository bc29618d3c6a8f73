// The Solana RPC client against a scripted JSON-RPC server on 127.0.0.1 (the program's own libcurl
// transport): the exact requests it sends, and how it reads good, odd and malformed answers.

#include "RpcTestSupport.h"

#include "platform/Base64.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/ShortVec.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaWireError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <variant>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Thirty-two equal bytes, so different fills give different keys and a failure is easy to trace
// back to its fill.
SolanaPublicKey key(std::uint8_t fill) {
  SolanaPublicKey::Bytes32 b{};
  b.fill(fill);
  return SolanaPublicKey(b);
}
// The key in the text form used in the JSON. The same text serves as a blockhash, which is why
// text(0x44) is read back as 32 bytes of 0x44.
std::string text(std::uint8_t fill) { return key(fill).description(); }

// Each test queues the node's answers, calls the client, then compares the result and the recorded
// requests. Waits go to a callback that notes the seconds and returns at once, so polling tests
// take no real time.
class SolanaClientTest : public ::testing::Test {
 protected:
  SolanaClientTest()
      : client_(node_.url(), test::testTransport(),
                [this](double seconds, std::stop_token) { sleeps_.push_back(seconds); }) {}

  // Queues one successful answer for a coming request, so it has to be called before the client
  // is.
  void answer(const json& result) {
    node_.push({200, json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump(), {}});
  }
  // The error travels in the body of an HTTP 200 answer, so the client has to find it in the JSON
  // and not in the status.
  void answerError(int code, const std::string& message) {
    node_.push({200,
                json{{"jsonrpc", "2.0"}, {"id", 1}, {"error", {{"code", code}, {"message", message}}}}.dump(),
                {}});
  }
  // Covers each request since the test began, not just the last call, so tests compare counts or
  // look at the last entry.
  std::vector<json> requests() const {
    std::vector<json> out;
    for (const auto& body : node_.rawRequests()) out.push_back(json::parse(body));
    return out;
  }

  // One token account in the node's jsonParsed form. The amount is a json value so that a case can
  // use a number or broken text where digits in a string are expected.
  static json tokenEntry(const std::string& mint, const json& amount) {
    return {{"pubkey", text(0x99)},
            {"account",
             {{"lamports", 2039280},
              {"data",
               {{"parsed",
                 {{"info", {{"mint", mint}, {"tokenAmount", {{"amount", amount}, {"decimals", 6}}}}},
                  {"type", "account"}}},
                {"program", "spl-token"}}}}}};
  }
  // Built from fixed keys and a fixed blockhash, so its base64 text can be compared with what was
  // sent.
  static SolanaTransaction sampleTransaction() {
    return SolanaTransaction(
        SolanaMessage(key(0x11), {SolanaInstruction::transfer(key(0x11), key(0x22), 5)}, Bytes(32, 0xBB)));
  }

  // Order matters: members are initialised as declared, and client_ takes the node's URL and a
  // callback that writes to sleeps_, so both must exist before it.
  test::FakeNode node_;
  std::vector<double> sleeps_;
  SolanaClient client_;
};

TEST_F(SolanaClientTest, EveryOperationSendsItsMethodAndParams) {
  const auto tx = sampleTransaction();
  const std::string txText = tx.base64();
  // One call with the scripted result that lets it finish, and the method and params it must send.
  // The result has to be acceptable to the client, or the call would throw before the request is
  // compared.
  struct Case {
    const char* method;
    json result;
    std::function<void(const SolanaClient&)> call;
    json params;
  };
  const Case cases[] = {
      {"getBalance",
       {{"value", 1}},
       [](auto& c) { c.balance(key(1)); },
       {text(1), {{"commitment", "confirmed"}}}},
      {"getTokenAccountsByOwner",
       {{"value", json::array()}},
       [](auto& c) { c.tokenBalance(key(1), key(2)); },
       {text(1), {{"mint", text(2)}}, {{"encoding", "jsonParsed"}, {"commitment", "confirmed"}}}},
      {"getAccountInfo",
       {{"value", nullptr}},
       [](auto& c) { c.accountExists(key(3)); },
       {text(3), {{"encoding", "base64"}, {"commitment", "confirmed"}}}},
      {"getLatestBlockhash",
       {{"value", {{"blockhash", text(4)}, {"lastValidBlockHeight", 9}}}},
       [](auto& c) { c.latestBlockhash(); },
       {{{"commitment", "confirmed"}}}},
      {"getRecentPrioritizationFees", json::array(),
       [](auto& c) {
         // The expected params below spell out json::array because nlohmann's braces turn a list
         // of pairs that start with a string into an object: {{text(5), text(6)}} would become a
         // key and its value.
         c.priorityFee({key(5), key(6)});
       },
       json::array({json::array({text(5), text(6)})})},
      {"getRecentPrioritizationFees", json::array(), [](auto& c) { c.priorityFee({}); }, {json::array()}},
      {"simulateTransaction",
       {{"value", nullptr}},
       [&](auto& c) { c.simulate(tx, {}); },
       {txText,
        {{"encoding", "base64"},
         {"sigVerify", false},
         {"replaceRecentBlockhash", true},
         {"commitment", "confirmed"}}}},
      {"simulateTransaction",
       {{"value", nullptr}},
       [&](auto& c) {
         // With addresses the request gains an "accounts" entry; the case above, with an empty
         // list, must leave that entry out.
         c.simulate(tx, {key(7), key(8)});
       },
       {txText,
        {{"encoding", "base64"},
         {"sigVerify", false},
         {"replaceRecentBlockhash", true},
         {"commitment", "confirmed"},
         {"accounts", {{"encoding", "jsonParsed"}, {"addresses", {text(7), text(8)}}}}}}},
      {"getFeeForMessage",
       {{"value", 5000}},
       [&](auto& c) { c.fee(tx.message); },
       {platform::base64Encode(tx.message.serialized()), {{"commitment", "confirmed"}}}},
      {"sendTransaction",
       "sig",
       [&](auto& c) { c.send(tx); },
       {txText, {{"encoding", "base64"}, {"preflightCommitment", "confirmed"}, {"maxRetries", 5}}}},
      {"getSignatureStatuses",
       {{"value", {{{"slot", 3}, {"confirmationStatus", "confirmed"}, {"err", nullptr}}}}},
       [](auto& c) { c.waitForConfirmation("sig", std::chrono::seconds(5)); },
       {{"sig"}, {{"searchTransactionHistory", false}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The node keeps the requests of earlier cases, so growth by exactly one shows that the call
    // made a single request.
    const std::size_t before = node_.rawRequests().size();
    answer(c.result);
    c.call(client_);
    const auto sent = requests();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back()["method"], c.method);
    EXPECT_EQ(sent.back()["params"], c.params);
    EXPECT_EQ(sent.back()["jsonrpc"], "2.0");
  }
}

using Outcome = std::variant<UInt128, WalletError>;

// Runs the call and compares its value or its WalletError with the expected side; the wrong kind
// of result is reported with what came instead. Any other exception escapes and fails the test.
void expectOutcome(const std::function<UInt128()>& call, const Outcome& expected) {
  try {
    const UInt128 value = call();
    if (const auto* want = std::get_if<UInt128>(&expected)) {
      EXPECT_TRUE(value == *want) << decimalString(value);
    } else {
      ADD_FAILURE() << "got " << decimalString(value);
    }
  } catch (const WalletError& e) {
    if (const auto* want = std::get_if<WalletError>(&expected)) {
      EXPECT_EQ(e, *want) << e.description();
    } else {
      ADD_FAILURE() << e.description();
    }
  }
}

TEST_F(SolanaClientTest, BalanceAndFeeAcceptOnlyExactIntegers) {
  const auto bad = WalletError::badResponse("getBalance");
  // 9007199254740992 is 2^53, beyond which a double can no longer hold each integer, so large
  // balances must not lose digits. A fraction, a negative, text, null or a missing value is
  // refused, not rounded or taken as zero.
  const std::pair<json, Outcome> balances[] = {
      {{{"value", 0}}, UInt128{0}},
      {{{"value", 9007199254740992ULL}}, UInt128{9007199254740992ULL}},
      {{{"value", 1.5}}, bad},
      {{{"value", -1}}, bad},
      {{{"value", "5"}}, bad},
      {{{"value", nullptr}}, bad},
      {{{"context", {{"slot", 1}}}}, bad},
      {json::array({1}), bad},
  };
  for (const auto& [result, expected] : balances) {
    SCOPED_TRACE(result.dump());
    answer(result);
    expectOutcome([&] { return UInt128{client_.balance(key(1))}; }, expected);
  }
  // These errors are labelled "fee" and not with the RPC method, unlike the balance errors above.
  // 1e20 is a whole number but lies above the 64-bit limit of about 1.8e19.
  const std::pair<json, Outcome> fees[] = {
      {{{"value", 5000}}, UInt128{5000}},
      {{{"value", nullptr}}, WalletError::badResponse("fee")},
      {{{"value", 1e20}}, WalletError::badResponse("fee")},
  };
  for (const auto& [result, expected] : fees) {
    SCOPED_TRACE(result.dump());
    answer(result);
    expectOutcome([&] { return UInt128{client_.fee(sampleTransaction().message)}; }, expected);
  }
}

TEST_F(SolanaClientTest, TokenBalanceIsTheWholeSumOrABadResponse) {
  const std::string m = text(2);
  const auto bad = WalletError::badResponse("getTokenAccountsByOwner");
  // All 128 bits set, that is 2^128 - 1, the largest amount that can be reported.
  const UInt128 max = ~UInt128{0};
  // Amounts are added over all accounts of the mint: "5" and "7" give 12, and "+5" with "-0" gives
  // 5. The number 5 is refused because amounts must be text, and
  // 340282366920938463463374607431768211456 is 2^128, one too large for the type.
  const std::pair<json, Outcome> cases[] = {
      {{{"value", json::array()}}, UInt128{0}},
      {{{"value", {tokenEntry(m, "5"), tokenEntry(m, "7")}}}, UInt128{12}},
      {{{"value", {tokenEntry(m, "+5"), tokenEntry(m, "-0")}}}, UInt128{5}},
      {{{"value", {tokenEntry(m, decimalString(max))}}}, max},
      // A balance that cannot be read in full is not reported as a smaller one.
      {{{"value", {tokenEntry(m, "5"), tokenEntry(m, "abc")}}}, bad},
      {{{"value", {tokenEntry(m, "-5")}}}, bad},
      {{{"value", {tokenEntry(m, "")}}}, bad},
      {{{"value", {tokenEntry(m, 5)}}}, bad},
      {{{"value", {tokenEntry(m, "340282366920938463463374607431768211456")}}}, bad},
      {{{"value", {tokenEntry(m, decimalString(max)), tokenEntry(m, "1")}}}, bad},  // the sum would wrap
      {{{"value", {{{"pubkey", "x"}, {"account", {{"data", {"AAAA", "base64"}}}}}}}}, bad},
      {{{"value", nullptr}}, bad},
      {{{"context", {{"slot", 1}}}}, bad},
      {"nonsense", bad},
  };
  for (const auto& [result, expected] : cases) {
    SCOPED_TRACE(result.dump());
    answer(result);
    expectOutcome([&] { return client_.tokenBalance(key(1), key(2)); }, expected);
  }
}

TEST_F(SolanaClientTest, TokenBalancesAddBothProgramsForTheRequestedMints) {
  // Both requests run at once, so the answers go by the program each asks for.
  const std::string spl = SolanaPublicKey::tokenProgram().description();
  json splAnswer = {{"value", {tokenEntry(text(2), "3"), tokenEntry(text(9), "100")}}};
  json token2022Answer = {{"value", {tokenEntry(text(2), "4"), tokenEntry(text(3), "6")}}};
  // The callback holds both answers by reference, so assigning to splAnswer or token2022Answer
  // later in the test changes what the node returns without registering it again.
  node_.respondWith([&](const JSON& request) {
    const json body = json::parse(request.dump());
    const bool isSpl = body["params"][1]["programId"] == spl;
    return test::ScriptedAnswer{
        200, json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", isSpl ? splAnswer : token2022Answer}}.dump(), {}};
  });
  // Mint 2 is held under both programs, 3 + 4 = 7, and is listed twice in the request but counted
  // once. Mint 3 is found under one program, mint 4 under neither and still appears as 0, and mint
  // 9 was not asked for, so it is left out.
  EXPECT_EQ(client_.tokenBalances(key(1), {key(2), key(3), key(4), key(2)}),
            (std::map<SolanaPublicKey, UInt128>{{key(2), 7}, {key(3), 6}, {key(4), 0}}));
  auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  // The two requests may arrive in either order, so their programs are compared as a set.
  std::set<json> programs{sent[0]["params"][1], sent[1]["params"][1]};
  EXPECT_EQ(programs,
            (std::set<json>{{{"programId", spl}}, {{"programId", SolanaClient::kToken2022Program}}}));

  EXPECT_TRUE(client_.tokenBalances(key(1), {}).empty());
  EXPECT_EQ(requests().size(), 4u);  // an empty list still asks both programs

  // One unreadable amount of a requested mint fails the whole call, even though the other
  // program's answer is good.
  token2022Answer = {{"value", {tokenEntry(text(2), "oops")}}};
  EXPECT_THROW(client_.tokenBalances(key(1), {key(2)}), WalletError);
  token2022Answer = {{"value", {tokenEntry(text(8), "oops")}}};  // an unrequested mint is not read
  EXPECT_EQ(client_.tokenBalances(key(1), {key(2)}), (std::map<SolanaPublicKey, UInt128>{{key(2), 3}}));
  // A value that is not a list is refused instead of being read as no accounts, which would show a
  // balance too low.
  splAnswer = {{"value", "nope"}};
  EXPECT_THROW(client_.tokenBalances(key(1), {key(2)}), WalletError);
}

// One program answers with a good, empty list and the other with an error. The call must pass on
// that error with its code and message, not report zero from the half that worked.
TEST_F(SolanaClientTest, TokenBalancesFailWhenEitherRequestFails) {
  node_.respondWith([](const JSON& request) {
    const json body = json::parse(request.dump());
    if (body["params"][1]["programId"] == SolanaClient::kToken2022Program)
      return test::FakeNode::error(-32005, "node is behind");
    return test::ScriptedAnswer{
        200, json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"value", json::array()}}}}.dump(), {}};
  });
  try {
    client_.tokenBalances(key(1), {key(2)});
    ADD_FAILURE();
  } catch (const WalletError& e) {
    EXPECT_EQ(e, WalletError::rpc(-32005, "node is behind"));
  }
}

TEST_F(SolanaClientTest, AccountExistsOnlyForANonNullValue) {
  // What counts is a value that is present and not null, so an empty object means the account
  // exists. Answers of an odd shape read as false here, where the balance calls would throw.
  const std::pair<json, bool> cases[] = {
      {{{"value", nullptr}}, false},
      {{{"value", json::object()}}, true},
      {{{"value", {{"lamports", 1}}}}, true},
      {json::object(), false},
      {"text", false},
      {nullptr, false},
  };
  for (const auto& [result, expected] : cases) {
    answer(result);
    EXPECT_EQ(client_.accountExists(key(1)), expected) << result.dump();
  }
}

TEST_F(SolanaClientTest, LatestBlockhashNeedsThirtyTwoBytesAndAnExactHeight) {
  answer({{"value", {{"blockhash", text(0x44)}, {"lastValidBlockHeight", 77}}}});
  EXPECT_EQ(client_.latestBlockhash(), (SolanaBlockhash{Bytes(32, 0x44), 77}));
  // The error names the field that failed. The blockhash must decode to exactly 32 bytes: the
  // first case has 31, and "0OIl" is made of the four characters that Base58 leaves out. With a
  // good blockhash, a negative or missing height is blamed instead.
  const std::pair<json, WalletError> cases[] = {
      {{{"value", {{"blockhash", Base58::encode(Bytes(31, 1))}, {"lastValidBlockHeight", 1}}}},
       WalletError::badResponse("blockhash")},
      {{{"value", {{"blockhash", "0OIl"}, {"lastValidBlockHeight", 1}}}},
       WalletError::badResponse("blockhash")},
      {{{"value", {{"lastValidBlockHeight", 1}}}}, WalletError::badResponse("blockhash")},
      {{{"value", "x"}}, WalletError::badResponse("blockhash")},
      {{{"value", {{"blockhash", text(1)}, {"lastValidBlockHeight", -1}}}},
       WalletError::badResponse("lastValidBlockHeight")},
      {{{"value", {{"blockhash", text(1)}}}}, WalletError::badResponse("lastValidBlockHeight")},
  };
  for (const auto& [result, expected] : cases) {
    SCOPED_TRACE(result.dump());
    answer(result);
    try {
      client_.latestBlockhash();
      // Reached when nothing was thrown, which would otherwise let the case pass unnoticed.
      ADD_FAILURE();
    } catch (const WalletError& e) {
      EXPECT_EQ(e, expected);
    }
  }
}

TEST_F(SolanaClientTest, PriorityFeeIsTheUpperMedianWithinItsBounds) {
  // Wraps each value in an entry as the node sends it. The values are json so that text and null
  // can be mixed in.
  const auto fees = [](std::vector<json> values) {
    json out = json::array();
    for (auto& v : values) out.push_back({{"slot", 1}, {"prioritizationFee", v}});
    return out;
  };
  // The fee is the middle of the sorted values, the upper one for an even count, held between
  // 1,000 and 5,000,000: 2000 and 8000 give 8000, and 1000, 3000, 9000 give 3000. Entries without
  // a numeric fee are skipped, not counted as zero, so "7000", null and 2500.9 leave 2500. With
  // nothing usable the answer is the lower bound, not an error.
  const std::pair<json, std::uint64_t> cases[] = {
      {json::array(), 1000},
      {fees({0, 0}), 1000},
      {fees({500}), 1000},
      {fees({2000, 8000}), 8000},
      {fees({9000, 1000, 3000}), 3000},
      {fees({10'000'000}), 5'000'000},
      {fees({1e300}), 5'000'000},
      {fees({"7000", nullptr, 2500.9}), 2500},
      {json::array({{{"slot", 1}}, "x", 3, {{"prioritizationFee", 4000}}}), 4000},
      {{{"value", 1}}, 1000},
  };
  for (const auto& [result, expected] : cases) {
    answer(result);
    EXPECT_EQ(client_.priorityFee({}), expected) << result.dump();
  }
}

TEST_F(SolanaClientTest, SimulationReadsErrorsLogsUnitsAndAccounts) {
  const auto tx = sampleTransaction();
  answer(
      {{"value",
        {{"err", {{"InstructionError", {0, {{"Custom", 1}}}}}},
         {"logs", {"Program 111 invoke [1]", 5, "Program 111 failed"}},
         {"unitsConsumed", 150.9},
         {"accounts",
          {nullptr,
           json::object(),
           {{"lamports", 890880}, {"data", {"", "base64"}}},
           {{"lamports", 2039280}, {"data", {{"parsed", {{"info", {{"tokenAmount", {{"amount", "42"}}}}}}}}}},
           {{"lamports", 1}, {"data", {{"parsed", {{"info", {{"tokenAmount", {{"amount", "x"}}}}}}}}}},
           {{"lamports", "many"}}}}}}});
  // Six accounts come back although one address was asked for; the result follows the answer's
  // list, entry by entry.
  const SolanaSimulation sim = client_.simulate(tx, {key(1)});
  ASSERT_TRUE(sim.error);
  // The error is kept as JSON text, so it is parsed before comparing and spacing does not matter.
  EXPECT_EQ(json::parse(*sim.error), (json{{"InstructionError", {0, {{"Custom", 1}}}}}));
  // The number 5 among the log lines is dropped, and the lines around it keep their order.
  EXPECT_EQ(sim.logs, (std::vector<std::string>{"Program 111 invoke [1]", "Program 111 failed"}));
  EXPECT_EQ(sim.unitsConsumed, 150u);
  using A = SolanaSimulation::Account;
  // Positions are kept: null, an object without lamports and unreadable lamports each leave an
  // empty slot. An account with plain data, or with a token amount that cannot be read, keeps its
  // lamports but has no token amount.
  EXPECT_EQ(sim.accounts, (std::vector<std::optional<A>>{std::nullopt, std::nullopt, A{890880, std::nullopt},
                                                         A{2039280, 42}, A{1, std::nullopt}, std::nullopt}));

  // Negative units become 0 instead of failing the simulation, since err is null and the run
  // itself succeeded.
  answer({{"value", {{"err", nullptr}, {"unitsConsumed", -3}}}});
  const SolanaSimulation ok = client_.simulate(tx, {});
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.unitsConsumed, 0u);
  EXPECT_TRUE(ok.accounts.empty());

  // A value that is present but null or empty gives a default result. The cases after this one
  // show the limit: without a "value" entry, or with a result that is not an object, the call
  // throws.
  for (const json& empty : {json{{"value", nullptr}}, json{{"value", json::object()}}}) {
    answer(empty);
    EXPECT_EQ(client_.simulate(tx, {}), SolanaSimulation{});
  }
  for (const json& bad : {json{{"context", 1}}, json("x")}) {
    answer(bad);
    try {
      client_.simulate(tx, {});
      ADD_FAILURE();
    } catch (const WalletError& e) {
      EXPECT_EQ(e, WalletError::badResponse("simulate"));
    }
  }
}

TEST_F(SolanaClientTest, SendGivesTheNodesSignatureAndPassesRefusalsOn) {
  answer("5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW");
  EXPECT_EQ(client_.send(sampleTransaction()),
            "5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW");
  // A successful answer without a signature text is an error, because the caller would have
  // nothing to follow the transaction by.
  answer(nullptr);
  EXPECT_THROW(
      {
        try {
          client_.send(sampleTransaction());
        } catch (const WalletError& e) {
          EXPECT_EQ(e, WalletError::badResponse("sendTransaction"));
          // Rethrown because EXPECT_THROW fails unless the exception leaves the block; the inner
          // catch is there to compare the exact error first.
          throw;
        }
      },
      WalletError);
  // The node's own refusal keeps its code and sentence, so it can be told apart from an answer the
  // client could not read.
  answerError(-32002, "Transaction simulation failed: Blockhash not found");
  try {
    client_.send(sampleTransaction());
    ADD_FAILURE();
  } catch (const WalletError& e) {
    EXPECT_EQ(e, WalletError::rpc(-32002, "Transaction simulation failed: Blockhash not found"));
  }
}

TEST_F(SolanaClientTest, ConfirmationWaitPollsUntilConfirmedAndRetriesFailedPolls) {
  const auto status = [](const json& entry) { return json{{"context", {{"slot", 1}}}, {"value", {entry}}}; };
  // Six polls are scripted: status unknown, not yet confirmed, an RPC error, an HTTP 503, an
  // answer of the wrong shape, then confirmed. None of the first five may end the wait.
  answer(status(nullptr));
  answer(status({{"slot", 10}, {"confirmationStatus", "processed"}, {"err", nullptr}}));
  answerError(-32005, "busy");
  node_.push({503, "down", {}});
  answer("garbage");
  answer(status({{"slot", 12.7}, {"confirmationStatus", "confirmed"}, {"err", nullptr}}));
  // The slot 12.7 is cut to 12.
  EXPECT_EQ(client_.waitForConfirmation("sig", std::chrono::seconds(90)),
            (SolanaConfirmation{true, 12, std::nullopt}));
  EXPECT_EQ(requests().size(), 6u);
  // Five waits of 1.5 seconds for six polls: the client pauses between polls, also after failed
  // ones, and not after the last.
  EXPECT_EQ(sleeps_, std::vector<double>(5, 1.5));

  // A transaction that landed but failed is returned as a result, not thrown. The wait ends at
  // once, and the node's error object is replaced by a fixed sentence.
  answer(status(
      {{"slot", 30}, {"confirmationStatus", "finalized"}, {"err", {{"InstructionError", {0, "Custom"}}}}}));
  EXPECT_EQ(client_.waitForConfirmation("sig", std::chrono::seconds(90)),
            (SolanaConfirmation{false, 30, "failed on chain"}));
}

TEST_F(SolanaClientTest, ConfirmationWaitEndsAtItsDeadlineOrWhenStopped) {
  try {
    // With no time allowed the wait ends before its first poll, so nothing reaches the node.
    client_.waitForConfirmation("sig", std::chrono::seconds(0));
    ADD_FAILURE();
  } catch (const WalletError& e) {
    EXPECT_EQ(e.kind(), WalletError::Kind::timeout);
  }
  EXPECT_TRUE(node_.rawRequests().empty());

  std::stop_source stop;
  // The stop is requested before the call, so the wait must notice it ahead of the first request
  // and report cancelled, not timeout.
  stop.request_stop();
  try {
    client_.waitForConfirmation("sig", std::chrono::seconds(90), stop.get_token());
    ADD_FAILURE();
  } catch (const WalletError& e) {
    EXPECT_EQ(e.kind(), WalletError::Kind::cancelled);
  }
  EXPECT_TRUE(node_.rawRequests().empty());
}

// Builds a version 0 message by hand that loads one writable address from each given table. A
// table may be repeated, which lets a test check that it is fetched once.
SolanaWireMessage v0WithLookups(std::initializer_list<std::uint8_t> tables) {
  // 0x80 marks version 0; the next three bytes are the header: one signature, no read-only signer,
  // one read-only account that does not sign. Two account keys and the blockhash follow.
  Bytes m{0x80, 1, 0, 1};
  appendShortvec(m, 2);
  m.insert(m.end(), 32, 0x11);
  m.insert(m.end(), 32, 0x33);
  m.insert(m.end(), 32, 0xBB);
  m.push_back(0);  // no instructions
  // The number of lookups comes before them. Each is a table key of 32 bytes, a count of one
  // writable index, the index 0, and a read-only count of zero.
  appendShortvec(m, tables.size());
  for (auto t : tables) {
    m.insert(m.end(), 32, t);
    m.insert(m.end(), {1, 0, 0});  // writable [0], readonly []
  }
  return SolanaWireMessage::parse(m);
}

// A lookup table account as the node returns it in base64. The owner can be changed to show that
// the right data under another program is refused.
json tableAccount(std::initializer_list<std::uint8_t> addresses,
                  const std::string& owner = "AddressLookupTab1e1111111111111111111111111") {
  // The addresses start after a header of 56 bytes, 32 bytes each, so a table of two takes 56 + 64
  // = 120 bytes. The leading 1 marks an initialised lookup table.
  Bytes data(56, 0);
  data[0] = 1;
  for (auto a : addresses) data.insert(data.end(), 32, a);
  return {{"owner", owner},
          {"lamports", 1},
          {"data", {platform::base64Encode(data), "base64"}},
          {"executable", false}};
}

TEST_F(SolanaClientTest, LookupTablesAreFetchedInOneRequestAndChecked) {
  // A legacy message starts directly with its header and has no lookups, so the client must return
  // an empty result without asking the node.
  Bytes legacy{1, 0, 1, 2};
  legacy.insert(legacy.end(), 32, 0x11);
  legacy.insert(legacy.end(), 32, 0x33);
  legacy.insert(legacy.end(), 32, 0xBB);
  legacy.push_back(0);
  EXPECT_TRUE(client_.lookupTables(SolanaWireMessage::parse(legacy)).empty());
  EXPECT_TRUE(node_.rawRequests().empty());

  answer({{"value", {tableAccount({0xA0, 0xA1}), tableAccount({})}}});
  // Table 0x70 is named twice but must be requested once. Answers are matched to tables by
  // position, and a table without addresses stays in the result with an empty list.
  const auto tables = client_.lookupTables(v0WithLookups({0x70, 0x71, 0x70}));
  EXPECT_EQ(tables, (SolanaLookupTable::Tables{{key(0x70), {key(0xA0), key(0xA1)}}, {key(0x71), {}}}));
  const json sent = requests().back();
  EXPECT_EQ(sent["method"], "getMultipleAccounts");
  EXPECT_EQ(sent["params"],
            (json{{text(0x70), text(0x71)}, {{"encoding", "base64"}, {"commitment", "confirmed"}}}));

  answer({{"value", {tableAccount({0xA0})}}});  // the node answered for one table only
  EXPECT_EQ(client_.lookupTables(v0WithLookups({0x70, 0x71})).size(), 1u);
  // A value that is not a list gives no tables and no error, unlike a null entry inside a list,
  // which is refused below.
  answer({{"value", "none"}});
  EXPECT_TRUE(client_.lookupTables(v0WithLookups({0x70})).empty());

  // An absent table, a wrong owner and data that is not base64 all read as "not found". Data that
  // decodes but does not have a table's layout gets its own sentence.
  const std::pair<json, std::string> refused[] = {
      {{{"value", {nullptr}}}, "lookup table " + text(0x70) + " not found"},
      {{{"value", {tableAccount({0xA0}, SolanaPublicKey::systemProgram().description())}}},
       "lookup table " + text(0x70) + " not found"},
      {{{"value", {{{"owner", "AddressLookupTab1e1111111111111111111111111"}, {"data", {"***", "base64"}}}}}},
       "lookup table " + text(0x70) + " not found"},
      {{{"value",
         {{{"owner", "AddressLookupTab1e1111111111111111111111111"},
           {"data", {platform::base64Encode(Bytes(57, 1)), "base64"}}}}}},
       "not an address lookup table"},
  };
  for (const auto& [result, reason] : refused) {
    SCOPED_TRACE(result.dump());
    answer(result);
    try {
      client_.lookupTables(v0WithLookups({0x70}));
      ADD_FAILURE();
    } catch (const SolanaWireError& e) {
      EXPECT_EQ(e.detail(), reason);
    }
  }
  // A failed request surfaces as WalletError, while the refusals of a table's content above are
  // SolanaWireError, so a caller has to handle both.
  answerError(-32600, "bad request");
  EXPECT_THROW(client_.lookupTables(v0WithLookups({0x70})), WalletError);
}

TEST(SolanaClientReaders, TokenAmountTextIsDigitsWithinOneHundredTwentyEightBits) {
  // A leading plus and leading zeros are accepted, and a minus is accepted for zero.
  EXPECT_EQ(SolanaClient::tokenAmount("0"), UInt128{0});
  EXPECT_EQ(SolanaClient::tokenAmount("+12"), UInt128{12});
  EXPECT_EQ(SolanaClient::tokenAmount("-0"), UInt128{0});
  EXPECT_EQ(SolanaClient::tokenAmount("00042"), UInt128{42});
  EXPECT_EQ(SolanaClient::tokenAmount("340282366920938463463374607431768211455"), ~UInt128{0});
  // Nothing is trimmed or read in part: a space, a fraction, an exponent or a hex prefix refuses
  // the whole text, as does 2^128, one above the largest value accepted before.
  for (const char* bad :
       {"", "+", "-", "-1", "++1", "1.0", "1e3", " 1", "0x10", "340282366920938463463374607431768211456"}) {
    EXPECT_FALSE(SolanaClient::tokenAmount(bad)) << bad;
  }
  // exactU64 takes the full range up to 2^64 - 1. The next line gives 2^64 as a double, which must
  // be refused and not wrapped to 0.
  EXPECT_EQ(SolanaClient::exactU64(json(18446744073709551615ULL)), 18446744073709551615ULL);
  EXPECT_FALSE(SolanaClient::exactU64(json(18446744073709551616.0)));
  EXPECT_FALSE(SolanaClient::exactU64(json(-0.5)));
  // truncatedU64 forgives a fraction, 7.99 giving 7, but still gives nothing for a negative or a
  // number beyond 64 bits. Callers choose their own fallback, such as 0 for negative units in a
  // simulation.
  EXPECT_EQ(SolanaClient::truncatedU64(json(7.99)), 7u);
  EXPECT_FALSE(SolanaClient::truncatedU64(json(-1)));
  EXPECT_FALSE(SolanaClient::truncatedU64(json(1e30)));
}

}  // namespace
}  // namespace brisel::wallet
