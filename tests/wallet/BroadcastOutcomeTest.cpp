// What a failed broadcast says about its transaction, the one rule for every sender: only the node's
// own refusal, or a failure before any byte of the request went out, leaves it unsent. Everything
// after the request went out (a stop as the app quits, a time-out, a reset, a lost answer, a gateway's
// error status) leaves its outcome unknown, and its record on the pending book.

#include "platform/Http.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/service/BroadcastFailure.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/vesk/VeskClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace brisel::wallet {
namespace {

using Kind = platform::HttpError::Kind;
using Outcome = BroadcastOutcome;

platform::HttpError http(Kind kind, bool sent) { return platform::HttpError(kind, "failed", 0, sent); }

struct Case {
  const char* name;
  std::function<void()> fail;
  Outcome outcome;
};

const Case cases[] = {
    // The node's own refusal.
    {"a JSON-RPC error", [] { throw WalletError::rpc(-32000, "nonce too low"); }, Outcome::unsent},
    {"a JSON-RPC error of a small code", [] { throw WalletError::rpc(3, "execution reverted"); },
     Outcome::unsent},
    {"a rate limit that never lifted", [] { throw WalletError::rpc(429, "busy"); }, Outcome::unsent},
    {"a wait between rate-limited tries, stopped", [] { throw WalletError::cancelled(); }, Outcome::unsent},
    {"the VESK chain turned it away", [] { throw VeskClient::RPCError("INVALID_TRANSACTION", "bad"); },
     Outcome::unsent},
    // Nothing of the request went out.
    {"refused before sending", [] { throw http(Kind::invalidRequest, false); }, Outcome::unsent},
    {"stopped before it went out", [] { throw http(Kind::cancelled, false); }, Outcome::unsent},
    {"no connection", [] { throw http(Kind::cannotConnect, false); }, Outcome::unsent},
    {"a failed handshake", [] { throw http(Kind::tls, false); }, Outcome::unsent},
    {"a key that isn't pinned", [] { throw http(Kind::pinnedKeyMismatch, false); }, Outcome::unsent},
    {"a connection that timed out", [] { throw http(Kind::timedOut, false); }, Outcome::unsent},
    // It went out: the node may have it.
    {"stopped once it went out (quitting)", [] { throw http(Kind::cancelled, true); }, Outcome::unknown},
    {"no answer in time", [] { throw http(Kind::timedOut, true); }, Outcome::unknown},
    {"the connection reset", [] { throw http(Kind::transport, true); }, Outcome::unknown},
    {"a gateway's error status", [] { throw WalletError::rpc(502, "HTTP 502 from node"); }, Outcome::unknown},
    {"a server error status", [] { throw WalletError::rpc(500, "HTTP 500 from node"); }, Outcome::unknown},
    {"an answer cut off",
     [] {
       const auto answer = nlohmann::json::parse("{\"jsonrpc\":\"2.0\",");
       (void)answer;
     },
     Outcome::unknown},
    {"an answer without a result", [] { throw WalletError::badResponse("send"); }, Outcome::unknown},
    {"the VESK node stopped waiting", [] { throw VeskClient::RPCError("TIMEOUT_ERROR", "timeout"); },
     Outcome::unknown},
    {"anything else", [] { throw std::runtime_error("odd"); }, Outcome::unknown},
};

TEST(BroadcastOutcome, OnlyARefusalOrNothingSentLeavesATransactionUnsent) {
  for (const auto& c : cases) {
    try {
      c.fail();
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const std::exception& error) {
      EXPECT_EQ(broadcastOutcome(error), c.outcome) << c.name;
      EXPECT_EQ(refusedUnsent(error), c.outcome == Outcome::unsent) << c.name;
    }
  }
}

TEST(BroadcastOutcome, TheRecorderTakesOnlyAnUnsentTransactionOffTheBook) {
  const test::TempHome home;
  const auto defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  const auto book = std::make_shared<PendingSends>(defaults);
  const SendRecorder recorder(book, "ethereum", platform::Uuid::random(), "0xsigner");
  for (const auto& c : cases) {
    recorder.ahead("0xhash", 7);
    try {
      c.fail();
    } catch (const std::exception& error) {
      EXPECT_EQ(recorder.unsentAfter("0xhash", error), c.outcome == Outcome::unsent) << c.name;
    }
    EXPECT_EQ(book->contains("0xhash"), c.outcome == Outcome::unknown) << c.name;
    book->remove(std::string("0xhash"));
  }
  // Without a book nothing is recorded, and the answer is the rule's alone.
  const SendRecorder none;
  EXPECT_TRUE(none.unsentAfter("0xhash", http(Kind::cannotConnect, false)));
  EXPECT_FALSE(none.unsentAfter("0xhash", http(Kind::cancelled, true)));
}

}  // namespace
}  // namespace brisel::wallet
