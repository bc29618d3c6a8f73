/*
 * Runs the JSON-RPC client against a scripted local node and checks what it sends, how it reads
 * answers and when it tries again. A test queues the node's answers first, makes its calls, then
 * inspects the requests the node recorded. Rate-limit waits go through a sleeper handed to the
 * client, so they are recorded or blocked on instead of slept through. Failures come in separate
 * kinds: WalletError for what a node reports or answers wrongly, and other exceptions for
 * unparsable text, unwritable params and a broken connection.
 */
#include "RpcTestSupport.h"

#include "core/json/JsonCoding.h"
#include "wallet/rpc/JSONRPCClient.h"
#include "wallet/WalletError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using test::ScriptedAnswer;
using test::testTransport;

// Records the waits instead of sleeping, so retry behaviour is checked without spending the time.
struct RecordedSleeps {
  // The lock covers the writes made through the sleeper. Tests read `seconds` without it, once the
  // call has returned.
  std::mutex mutex;
  std::vector<double> seconds;
  // The returned function points back to this object, so the object has to outlive the client that
  // holds it.
  JSONRPCClient::Sleeper sleeper() {
    return [this](double s, std::stop_token) {
      std::lock_guard lock(mutex);
      seconds.push_back(s);
    };
  }
};

// Catches WalletError alone. Any other exception passes through and fails the test under its own
// name.
WalletError callError(const JSONRPCClient& client, const std::string& method = "eth_chainId") {
  try {
    client.call(method, {});
  } catch (const WalletError& error) {
    return error;
  }
  ADD_FAILURE() << "no WalletError";
  // Reached after the failure is noted, only to give the caller something to compare.
  return WalletError::cancelled();
}

TEST(JSONRPCClient, SendsOnePostWithTheFourMembers) {
  FakeNode node;
  node.pushResult("0x1");
  JSONRPCClient client(node.url(), testTransport());
  EXPECT_EQ(client.call("eth_chainId", {}), JSON("0x1"));
  node.pushResult(true);
  client.call("eth_getBalance", {"0xabc", "latest"});

  const auto requests = node.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(
      requests[0],
      JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "eth_chainId"}, {"params", JSON::array({})}}));
  // An extra member would already break the comparison above; the count states the rule by itself.
  EXPECT_EQ(requests[0].size(), 4u);
  // Looked up in the raw text because parsed JSON numbers compare by value, and 1.0 would equal 1.
  EXPECT_NE(node.rawRequests()[0].find("\"id\":1"), std::string::npos);  // written as an integer
  EXPECT_EQ(requests[1].at("params"), JSON::array({"0xabc", "latest"}));
  EXPECT_EQ(node.contentTypes()[0], "application/json");
}

TEST(JSONRPCClient, MapsAnswersToResultsAndErrors) {
  struct Case {
    std::string name;
    std::string body;
    // An expected null result is an optional holding JSON null. An empty optional means that the
    // row expects the error instead.
    std::optional<JSON> result;
    std::optional<WalletError> error;
  };
  // A null "error" counts as no error. A code that isn't an integer becomes -1 and a message that
  // isn't text becomes "error", each by itself, so code 7 with message 3 gives 7 and "error". The
  // largest 64-bit integer must come back exactly, which a double can't do. The 20000 open
  // brackets are never closed, yet the depth cap is what gets reported, so reading stops there.
  const Case cases[] = {
      {"null error with result", R"({"error":null,"result":"0x2"})", JSON("0x2"), {}},
      {"null result", R"({"result":null})", JSON(), {}},
      {"object error",
       R"({"error":{"code":-32000,"message":"nonce too low"}})",
       {},
       WalletError::rpc(-32000, "nonce too low")},
      {"string error", R"({"error":"boom"})", {}, WalletError::rpc(-1, "error")},
      {"fractional code, no message", R"({"error":{"code":1.5}})", {}, WalletError::rpc(-1, "error")},
      {"code without message", R"({"error":{"code":7,"message":3}})", {}, WalletError::rpc(7, "error")},
      {"empty object", R"({})", {}, WalletError::badResponse("eth_call")},
      {"batch array", R"([{"result":1}])", {}, WalletError::badResponse("eth_call")},
      {"bare value", R"(5)", {}, WalletError::badResponse("eth_call")},
      {"integer past 2^53", R"({"result":18446744073709551615})", JSON(18446744073709551615u), {}},
      {"members in the node's order", R"({"result":{"z":1,"a":2}})", JSON::parse(R"({"z":1,"a":2})"), {}},
      // A node cannot make the wallet read deeper than the cap, however deep its answer.
      {"answer past the nesting cap",
       R"({"result":)" + std::string(20000, '[') + "}",
       {},
       WalletError::badResponse("JSON nested deeper than 128 levels")},
      {"error past the nesting cap",
       R"({"error":{"data":)" + std::string(129, '[') + std::string(129, ']') + "}}",
       {},
       WalletError::badResponse("JSON nested deeper than 128 levels")},
  };
  for (const auto& c : cases) {
    FakeNode node;
    node.push({200, c.body, {}});
    JSONRPCClient client(node.url(), testTransport());
    if (c.result) {
      EXPECT_EQ(client.call("eth_call", {}), *c.result) << c.name;
    } else {
      EXPECT_EQ(callError(client, "eth_call"), *c.error) << c.name;
    }
  }
}

// Only rate limits are tried again. A 503 ends the call after one request, and its message names
// the host without the port.
TEST(JSONRPCClient, HttpFailuresAreReportedWithoutRetry) {
  FakeNode node;
  node.push({503, "unavailable", {}});
  JSONRPCClient client(node.url(), testTransport());
  const WalletError error = callError(client);
  EXPECT_EQ(error, WalletError::rpc(503, "HTTP 503 from 127.0.0.1"));
  EXPECT_EQ(node.requests().size(), 1u);

  // A body that isn't JSON surfaces as the parser's exception, unlike valid JSON of the wrong
  // shape, which gives badResponse.
  node.push({200, "not json", {}});
  EXPECT_THROW(client.call("eth_chainId", {}), nlohmann::json::exception);

  // A transport failure is the transport's own error, not a WalletError.
  JSONRPCClient closed("http://127.0.0.1:1/", testTransport());
  EXPECT_THROW(closed.call("eth_chainId", {}), platform::HttpError);
}

TEST(JSONRPCClient, UnwritableParamsSendNothing) {
  FakeNode node;
  JSONRPCClient client(node.url(), testTransport());
  // JSON has no form for NaN. The call ends before anything is posted, so the node never sees a
  // null in place of the number.
  EXPECT_THROW(client.call("eth_call", {JSON(std::numeric_limits<double>::quiet_NaN())}),
               core::EncodingError);
  EXPECT_TRUE(node.requests().empty());
}

TEST(JSONRPCClient, RetriesRateLimitsFourTimes) {
  {
    FakeNode node;
    // The first try and four more make five posts, so four refusals still leave one post for the
    // answer.
    for (int i = 0; i < 4; ++i) node.push({429, "", {}});
    node.pushResult("0x5");
    RecordedSleeps sleeps;
    JSONRPCClient client(node.url(), testTransport(), sleeps.sleeper());
    EXPECT_EQ(client.call("eth_chainId", {}), JSON("0x5"));
    ASSERT_EQ(sleeps.seconds.size(), 4u);
    // No header: attempt x 0.5 s plus up to 0.25 s.
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(sleeps.seconds[static_cast<std::size_t>(i)], 0.5 * (i + 1));
      EXPECT_LE(sleeps.seconds[static_cast<std::size_t>(i)], 0.5 * (i + 1) + 0.25);
    }
  }
  {
    FakeNode node;
    // The fifth refusal ends the call. There is no wait after it, hence four waits for five
    // requests.
    for (int i = 0; i < 5; ++i) node.push({429, "", {}});
    RecordedSleeps sleeps;
    JSONRPCClient client(node.url(), testTransport(), sleeps.sleeper());
    EXPECT_EQ(callError(client), WalletError::rpc(429, "The network is busy. Try again in a few seconds."));
    EXPECT_EQ(sleeps.seconds.size(), 4u);
    EXPECT_EQ(node.requests().size(), 5u);
  }
}

TEST(JSONRPCClient, RateLimitWaitFollowsTheAnswerHeaders) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    double low;
  };
  // Retry-After goes first, then x-ratelimit-method-reset, then x-ratelimit-reset, with names in
  // any case. A value that is no number of seconds, like the date, passes the turn to the next
  // header. A wait of 120 is cut to 5, and -1 counts as no header, which leaves the 0.5 of a first
  // attempt.
  const Case cases[] = {
      {{{"Retry-After", "2"}}, 2.0},
      {{{"Retry-After", "120"}}, 5.0},
      {{{"Retry-After", "-1"}}, 0.5},
      {{{"retry-after", " 1.5\t"}}, 1.5},
      {{{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}, {"X-RateLimit-Reset", "3"}}, 3.0},
      {{{"x-ratelimit-reset", "4"}, {"x-ratelimit-method-reset", "1"}}, 1.0},
      {{{"Retry-After", "0.25"}, {"x-ratelimit-method-reset", "4"}}, 0.25},
  };
  for (const auto& c : cases) {
    FakeNode node;
    node.push({429, "", c.headers});
    node.pushResult("0x1");
    RecordedSleeps sleeps;
    JSONRPCClient client(node.url(), testTransport(), sleeps.sleeper());
    client.call("eth_chainId", {});
    ASSERT_EQ(sleeps.seconds.size(), 1u);
    // The random part is added to waits taken from a header too, so 2 seconds may become up to
    // 2.25.
    EXPECT_GE(sleeps.seconds[0], c.low) << c.headers[0].second;
    EXPECT_LE(sleeps.seconds[0], c.low + 0.25) << c.headers[0].second;
  }
}

// The rule without its random part: a usable header, else 0.5 times the attempt, and in both cases
// at most 5 seconds. Attempt 20 would give 10 and is cut to 5. "nan", "inf" and "2 s" are
// unusable, while "0" is a valid wait of nothing and wins over a reset of 3.
TEST(JSONRPCClient, DeterministicRetryRule) {
  struct Case {
    std::optional<std::string> retryAfter, reset;
    int attempt;
    double seconds;
  };
  const Case cases[] = {
      {{}, {}, 1, 0.5},    {{}, {}, 3, 1.5},  {{}, {}, 20, 5.0},  {"7", {}, 1, 5.0},   {"nan", "2", 1, 2.0},
      {"inf", {}, 2, 1.0}, {"", "x", 4, 2.0}, {"0", "3", 1, 0.0}, {"1e0", {}, 1, 1.0}, {"2 s", {}, 1, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(JSONRPCClient::retrySeconds(c.retryAfter, c.reset, c.attempt), c.seconds)
        << c.retryAfter.value_or("-") << " " << c.reset.value_or("-");
  }
  // The user part, port, path and query are left out, and an IPv6 host loses its brackets. A URL
  // without a host gives the word "node", so messages always have a name to show.
  EXPECT_EQ(JSONRPCClient::hostOf("https://user@rpc.example.org:8443/v1?x"), "rpc.example.org");
  EXPECT_EQ(JSONRPCClient::hostOf("http://[::1]:8545"), "::1");
  EXPECT_EQ(JSONRPCClient::hostOf("file:///tmp/x"), "node");
}

TEST(JSONRPCClient, CancellationEndsARateLimitWait) {
  FakeNode node;
  node.push({429, "", {{"Retry-After", "5"}}});
  node.pushResult("0x1");
  // This sleeper blocks until the stop arrives and lets the other thread learn that the client is
  // waiting. The stop thus lands in the wait and not in the post before it.
  test::RateLimitWait wait;
  JSONRPCClient client(node.url(), testTransport(), wait.sleeper());
  std::stop_source stop;
  // The thread's own token lets it give up if the client never waits; the destructor would
  // otherwise join it forever. It is declared after the objects it uses, so it ends before they
  // do.
  std::jthread canceller([&](std::stop_token done) {
    if (wait.waitUntilWaiting(done)) stop.request_stop();
  });
  try {
    client.call("eth_chainId", {}, stop.get_token());
    ADD_FAILURE() << "not cancelled";
  } catch (const WalletError& error) {
    EXPECT_EQ(error.kind(), WalletError::Kind::cancelled);
  }
  // The queued answer was never fetched: a stop during the wait prevents the next try.
  EXPECT_EQ(node.requests().size(), 1u);
}

// A broadcast asks its transport to let it hear its answer a while after a stop, once it went out;
// any other call is cut off at once. Tries after a rate limit ask the same.
TEST(JSONRPCClient, OnlyABroadcastWaitsForItsAnswerAfterAStop) {
  struct Recording : RpcTransport {
    std::vector<std::chrono::milliseconds> graces;
    // The first post is refused with a wait of 0 and the second succeeds, so every call records
    // two graces, one for each try.
    int limited = 1;
    RpcAnswer post(const RpcRequest& request, std::stop_token) override {
      graces.push_back(request.stopGrace);
      if (limited-- > 0) return {429, {{"Retry-After", "0"}}, ""};
      return {200, {}, R"({"jsonrpc":"2.0","id":1,"result":"0x1"})"};
    }
  };
  RecordedSleeps sleeps;
  const auto transport = std::make_shared<Recording>();
  const JSONRPCClient client("http://node.test", transport, sleeps.sleeper());
  EXPECT_EQ(client.call("eth_chainId", {}), JSON("0x1"));
  EXPECT_EQ(transport->graces, (std::vector<std::chrono::milliseconds>{{}, {}}));
  transport->graces.clear();
  // Used up by the first call, so it is set again to make the broadcast go through a retry as
  // well.
  transport->limited = 1;
  EXPECT_EQ(client.broadcast("eth_sendRawTransaction", {"0x02"}), JSON("0x1"));
  const std::chrono::milliseconds grace = JSONRPCClient::kBroadcastStopGrace;
  EXPECT_EQ(transport->graces, (std::vector<std::chrono::milliseconds>{grace, grace}));
  EXPECT_GT(grace, std::chrono::milliseconds(0));
  EXPECT_LT(grace, std::chrono::seconds(3));  // a quit ends within about three seconds
}

}  // namespace
}  // namespace brisel::wallet
