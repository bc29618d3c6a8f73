// What a failed broadcast says about its transaction, the one rule for every sender: only an answer
// known to mean the node turned it away (by its code or its words), or a failure before any byte of
// the request went out, leaves it unsent. Everything else (a stop as the app quits, a time-out, a
// reset, a lost answer, a gateway's error status, a node's internal error or its own time-out, an
// error without a cause) leaves its outcome unknown, and its record on the pending book. A refusal
// that says the node already has the transaction keeps its record too.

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
#include <stdexcept>
#include <string>
#include <vector>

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
    // The node's own refusal, in the words and codes known to mean it: the nonce, the fee, the funds,
    // the signature or the parameters, a failed preflight, a request turned away unread.
    {"a JSON-RPC error", [] { throw WalletError::rpc(-32000, "nonce too low"); }, Outcome::unsent},
    {"Besu's nonce refusal", [] { throw WalletError::rpc(-32001, "NONCE_TOO_LOW"); }, Outcome::unsent},
    {"Nethermind's nonce refusal", [] { throw WalletError::rpc(-32010, "OldNonce"); }, Outcome::unsent},
    {"geth's funds refusal",
     [] { throw WalletError::rpc(-32000, "insufficient funds for gas * price + value"); }, Outcome::unsent},
    {"Nethermind's fee refusal", [] { throw WalletError::rpc(-32010, "FeeTooLow"); }, Outcome::unsent},
    {"geth's base fee refusal",
     [] { throw WalletError::rpc(-32000, "max fee per gas less than block base fee: address 0xab"); },
     Outcome::unsent},
    {"geth's fee cap",
     [] { throw WalletError::rpc(-32000, "tx fee (1.10 ether) exceeds the configured cap"); },
     Outcome::unsent},
    {"geth's intrinsic gas", [] { throw WalletError::rpc(-32000, "intrinsic gas too low"); },
     Outcome::unsent},
    {"geth's sender refusal", [] { throw WalletError::rpc(-32000, "invalid sender"); }, Outcome::unsent},
    {"invalid parameters", [] { throw WalletError::rpc(-32602, "missing value for required argument 0"); },
     Outcome::unsent},
    {"a rejected transaction", [] { throw WalletError::rpc(-32003, "Transaction rejected"); },
     Outcome::unsent},
    {"a limit exceeded", [] { throw WalletError::rpc(-32005, "daily request count exceeded"); },
     Outcome::unsent},
    {"a Solana preflight",
     [] { throw WalletError::rpc(-32002, "Transaction simulation failed: Blockhash not found"); },
     Outcome::unsent},
    {"a Solana signature refusal",
     [] { throw WalletError::rpc(-32003, "Transaction signature verification failure"); }, Outcome::unsent},
    {"a Solana transaction that doesn't sanitize",
     [] {
       throw WalletError::rpc(-32602, "invalid transaction: Transaction failed to sanitize accounts offsets");
     },
     Outcome::unsent},
    {"a rate limit that never lifted", [] { throw WalletError::rpc(429, "busy"); }, Outcome::unsent},
    {"a wait between rate-limited tries, stopped", [] { throw WalletError::cancelled(); }, Outcome::unsent},
    {"the VESK chain turned it away", [] { throw VeskClient::RPCError("INVALID_TRANSACTION", "bad"); },
     Outcome::unsent},
    {"the VESK node couldn't read the request", [] { throw VeskClient::RPCError("PARSE_ERROR", "bad"); },
     Outcome::unsent},
    // JSON-RPC errors that prove nothing: the node may have taken it.
    {"a node's internal error", [] { throw WalletError::rpc(-32603, "Internal error"); }, Outcome::unknown},
    {"a gateway's time-out", [] { throw WalletError::rpc(-32000, "request timed out"); }, Outcome::unknown},
    {"a node's deadline", [] { throw WalletError::rpc(-32000, "context deadline exceeded"); },
     Outcome::unknown},
    {"an answer from upstream it couldn't read",
     [] { throw WalletError::rpc(-32000, "invalid response from upstream"); }, Outcome::unknown},
    {"an error of a small code", [] { throw WalletError::rpc(3, "execution reverted"); }, Outcome::unknown},
    {"an error without a message", [] { throw WalletError::rpc(-1, "error"); }, Outcome::unknown},
    {"the VESK node's internal error", [] { throw VeskClient::RPCError("INTERNAL_ERROR", "oops"); },
     Outcome::unknown},
    {"a VESK error without a cause", [] { throw VeskClient::RPCError("ERROR", "VESK RPC error"); },
     Outcome::unknown},
    {"a refusal the node couldn't be asked about", [] { throw WalletError::pending("0xab", std::nullopt); },
     Outcome::unknown},
    // Nothing of the request went out.
    {"refused before sending", [] { throw http(Kind::invalidRequest, false); }, Outcome::unsent},
    {"stopped before it went out", [] { throw http(Kind::cancelled, false); }, Outcome::unsent},
    {"no connection", [] { throw http(Kind::cannotConnect, false); }, Outcome::unsent},
    {"a failed handshake", [] { throw http(Kind::tls, false); }, Outcome::unsent},
    {"a key that isn't pinned", [] { throw http(Kind::pinnedKeyMismatch, false); }, Outcome::unsent},
    {"a connection that timed out", [] { throw http(Kind::timedOut, false); }, Outcome::unsent},
    // The node says it has the transaction already, in each node's words.
    {"geth, erigon, reth", [] { throw WalletError::rpc(-32000, "already known"); }, Outcome::known},
    {"geth before 1.9.11",
     [] { throw WalletError::rpc(-32000, "known transaction: 5b2f0c84d5a6e1d2c0b3a1f4e6d7c8b9a0f1e2d3"); },
     Outcome::known},
    {"Nethermind", [] { throw WalletError::rpc(-32010, "AlreadyKnown"); }, Outcome::known},
    {"Besu", [] { throw WalletError::rpc(-32000, "Known transaction"); }, Outcome::known},
    {"OpenEthereum",
     [] { throw WalletError::rpc(-32010, "Transaction with the same hash was already imported."); },
     Outcome::known},
    {"a Solana node",
     [] {
       throw WalletError::rpc(-32002,
                              "Transaction simulation failed: This transaction has already been processed");
     },
     Outcome::known},
    // Refusals that don't say so: the nonce may be another transaction's (a node that has ours under
    // its hash is looked up by the EVM client), and "unknown" is not "known".
    {"nonce too low", [] { throw WalletError::rpc(-32000, "nonce too low: address 0xab, tx: 4 state: 5"); },
     Outcome::unsent},
    {"ganache's nonce refusal",
     [] {
       throw WalletError::rpc(
           -32000, "the tx doesn't have the correct nonce. account has nonce of: 5 tx has nonce of: 4");
     },
     Outcome::unsent},
    {"geth's replacement refusal",
     [] { throw WalletError::rpc(-32000, "replacement transaction underpriced"); }, Outcome::unsent},
    {"ganache's replacement refusal", [] { throw WalletError::rpc(-32003, "transaction underpriced"); },
     Outcome::unsent},
    {"an unknown transaction", [] { throw WalletError::rpc(-32000, "Unknown transaction type"); },
     Outcome::unsent},
    {"a gateway's error status that reads like it", [] { throw WalletError::rpc(502, "already known"); },
     Outcome::unknown},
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
  // The caller's own record beside the book follows the same rule.
  std::vector<std::string> beside;
  const SendRecorder recorder = SendRecorder(book, "ethereum", platform::Uuid::random(), "0xsigner")
                                    .alongside({[&](const std::string& hash) { beside.push_back(hash); },
                                                [&](const std::string& hash) { std::erase(beside, hash); }});
  for (const auto& c : cases) {
    recorder.ahead("0xhash", 7);
    try {
      c.fail();
    } catch (const std::exception& error) {
      EXPECT_EQ(recorder.unsentAfter("0xhash", error), c.outcome == Outcome::unsent) << c.name;
    }
    EXPECT_EQ(book->contains("0xhash"), c.outcome != Outcome::unsent) << c.name;
    EXPECT_EQ(beside,
              c.outcome == Outcome::unsent ? std::vector<std::string>{} : std::vector<std::string>{"0xhash"})
        << c.name;
    book->remove(std::string("0xhash"));
    beside.clear();
  }
  // Without a book nothing is recorded, and the answer is the rule's alone.
  const SendRecorder none;
  EXPECT_TRUE(none.unsentAfter("0xhash", http(Kind::cannotConnect, false)));
  EXPECT_FALSE(none.unsentAfter("0xhash", http(Kind::cancelled, true)));
}

// The record beside the book entry can fail on its own: one that can't be written sends nothing and
// leaves no book entry; one that can't be taken back keeps the book entry too, so the transaction
// counts as possibly sent until a look-up settles both.
TEST(BroadcastOutcome, ARecordBesideTheBookThatFailsKeepsTheTwoInStep) {
  const test::TempHome home;
  const auto book = std::make_shared<PendingSends>(
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json"));
  const auto failing = [](const std::string&) { throw std::runtime_error("disk full"); };
  const auto fine = [](const std::string&) {};
  const SendRecorder unwritable =
      SendRecorder(book, "ethereum", platform::Uuid::random(), "0xsigner").alongside({failing, fine});
  try {
    unwritable.ahead("0xone", 1);
    ADD_FAILURE() << "went on record without its record beside";
  } catch (const WalletError& error) {
    EXPECT_EQ(error.description(), std::string(SendRecorder::notRecordedText) + " (disk full)");
  }
  EXPECT_FALSE(book->contains("0xone"));

  const SendRecorder stuck =
      SendRecorder(book, "ethereum", platform::Uuid::random(), "0xsigner").alongside({fine, failing});
  stuck.ahead("0xtwo", 2);
  EXPECT_FALSE(stuck.unsentAfter("0xtwo", WalletError::rpc(-32000, "refused")));
  EXPECT_TRUE(book->contains("0xtwo"));
}

// An entry that leaves the book by its outcome is told first, while the book still holds it; a
// listener that can't take it in keeps the entry for the next look-up; a replaced listener hears
// nothing more.
TEST(BroadcastOutcome, TheBookTellsEachOutcomeBeforeTheEntryGoes) {
  const test::TempHome home;
  const auto book = std::make_shared<PendingSends>(
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json"));
  const SendRecorder recorder(book, "solana", platform::Uuid::random(), "signer");
  struct Told {
    std::string hash;
    bool landed;
    bool onBook;
  };
  std::vector<Told> told;
  bool refuse = false;
  book->setSettled([&](const std::string& hash, bool landed) {
    told.push_back({hash, landed, book->contains(hash)});
    if (refuse) throw std::runtime_error("disk full");
  });
  recorder.ahead("landed");
  recorder.ahead("failed");
  recorder.settled("landed", true);
  book->settle("failed", false);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].hash, "landed");
  EXPECT_TRUE(told[0].landed);
  EXPECT_TRUE(told[0].onBook);
  EXPECT_EQ(told[1].hash, "failed");
  EXPECT_FALSE(told[1].landed);
  EXPECT_TRUE(told[1].onBook);
  EXPECT_TRUE(book->entries().empty());

  refuse = true;
  recorder.ahead("kept");
  recorder.settled("kept", true);  // swallowed: the recorder never throws
  EXPECT_TRUE(book->contains("kept"));
  EXPECT_THROW(book->settle("kept", true), std::runtime_error);
  EXPECT_TRUE(book->contains("kept"));

  book->setSettled({});
  const auto before = told.size();
  book->settle("kept", true);
  EXPECT_EQ(told.size(), before);
  EXPECT_FALSE(book->contains("kept"));
}

}  // namespace
}  // namespace brisel::wallet
