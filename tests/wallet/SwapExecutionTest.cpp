// The outcomes of carrying a swap or a bridge out, against local stand-ins of the aggregator, the
// bridge service and a Solana node whose answers each case chooses: refusals before anything is
// asked, a test run that shows nothing, a send that is not confirmed in time, a swap that lands with
// an error, and the bridge's steps, network mapping and spend record.

#include "ApiFake.h"
#include "RpcTestSupport.h"

#include "platform/Base64.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/JupiterChecks.h"
#include "wallet/defi/JupiterSwap.h"
#include "wallet/defi/RelayExecution.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/service/SpendRule.h"
#include "support/RefusingDefaults.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaTransaction.h"
#include "wallet/solana/SolanaWireTransaction.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using test::ApiFake;

// The fixture's one wallet is created under this password. A case that signs has to queue it again
// with `willAnswer`, because the authenticator is scripted and is handed its reply in advance.
constexpr const char* kPassword = "correct horse";
// Stands for a transaction other than ours. The answers that return it check that a foreign
// signature in a `sendTransaction` reply neither replaces our own nor counts as a refusal.
const std::string kSignature =
    "5VERYLongSignatureTextxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxQ";
// A scripted sendTransaction answer that stands for the signature of the transaction sent; in an
// expected outcome, that signature.
const std::string kOwn = "{own}";

class SwapExecution : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument overwrites a value the environment may already have. Nothing in the
    // fixture unsets the variable, so it holds for the rest of the process, later tests included.
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth_ = std::make_shared<support::ScriptedAuthenticator>();
    vault_ = std::make_unique<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth_));
    // Queued before `create`, so the answer is there when the vault first needs the password.
    auth_->willAnswer(kPassword);
    record_ = vault_->create("Swaps", 12);
    wallet_ = *SolanaPublicKey::parse(record_->solanaAddress);
    // Taken after the wallet was created, so a prompt raised by the set-up isn't counted among a
    // test's own in `newPrompts`.
    prompts_ = auth_->prompts().size();
    // The handler looks `answers_` up when a request arrives, so a test can assign a new map
    // between two runs without installing the handler again. The method is noted before the
    // look-up, so a call nobody scripted still shows in `methods_`.
    node_.respondWith([this](const ApiFake::Request& request) {
      const json body = json::parse(request.body);
      const std::string method = body["method"];
      methods_.push_back(method);
      const auto found = answers_.find(method);
      // A method without a script gets an HTTP error and not an empty result. The case "the test
      // run cannot be made" rests on this: with no answers at all, the simulation fails and the
      // swap has to stop before signing.
      if (found == answers_.end()) return ApiFake::Answer{500, "unscripted " + method};
      json result = found->second;
      if (method == "sendTransaction") {
        // The first parameter is the signed transaction in base64. A Solana transaction is known
        // by its first signature, so taking it from the bytes sent gives the hash to expect
        // without trusting anything the code under test reports.
        const auto bytes = platform::base64Decode(body["params"][0].get<std::string>());
        sent_ = Base58::encode(SolanaWireTransaction::parse(*bytes).signatures.at(0));
        if (result == kOwn) result = sent_;
      }
      return ApiFake::Answer{200, json{{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", result}}.dump()};
    });
    // What the aggregator hands back for signing: the wallet pays the fee and transfers 1000
    // lamports, the same amount as the quote's input, to the aggregator's program address. That
    // address is therefore among the message's accounts. The 32 bytes of 9 are its blockhash.
    const SolanaTransaction tx(SolanaMessage(
        wallet_,
        {SolanaInstruction::transfer(wallet_, *SolanaPublicKey::parse(Jupiter::aggregatorProgram), 1000)},
        platform::Bytes(32, 9)));
    // Encoded once and captured by value below, because the handler outlives this function.
    const std::string encoded = platform::base64Encode(tx.serialized());
    jupiter_.respondWith([encoded](const ApiFake::Request&) {
      return ApiFake::Answer{200, json{{"swapTransaction", encoded}}.dump()};
    });
    // Amounts are in the smallest units: 1000 lamports for 150 millionths of a USDC.
    // `balances(-1000, 150)` is the simulation that matches this quote exactly, so changing either
    // number here means changing the scripted simulations too.
    quote_.input = Jupiter::sol();
    quote_.output = Jupiter::usdc();
    quote_.inAmount = 1000;
    quote_.outAmount = 150;
    quote_.raw = "{}";
  }

  // Runs the quote through the real swap code and returns the signature, or lets its exception
  // through. Without a `wallet` it uses the fixture's own; a random id stands for a wallet that
  // was removed. A `wait` of zero makes an unconfirmed transaction end as pending at once, where
  // the default would keep looking for 90 seconds.
  std::string swap(bool allowMainnet = true, std::optional<platform::Uuid> wallet = std::nullopt,
                   std::chrono::duration<double> wait = std::chrono::seconds(90)) {
    const Jupiter::Client jupiter(jupiter_.api(), std::make_shared<platform::HttpSession>());
    std::vector<WalletRecord> wallets = vault_->wallets();
    return JupiterSwap::execute(
        quote_, wallet.value_or(record_->id), {allowMainnet, wallets}, jupiter, solana_, *vault_,
        [this] { ++refreshed_; }, wait);
  }
  // Turns the way a call ended into text that a table can compare. An exception of another type
  // gets the prefix "other: ", so it can't pass for a wallet sentence with the same words, and a
  // call that didn't throw gives "(no error)" and not an empty text.
  std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const WalletError& e) {
      return e.description();
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
    return "(no error)";
  }
  // A simulation answer in which the wallet's holdings change by the given amounts. The wallet is
  // account 0, starting at 5'000'000'000 lamports, and its USDC account is account 2, starting at
  // 1000. So `balances(-1000, 150)` shows 4'999'999'000 lamports and 1150 USDC units afterwards.
  // The token amounts are text, as Solana's RPC gives them; a case below puts a bare number there
  // to make a list unreadable.
  json balances(std::int64_t sol, std::int64_t usdc) const {
    const auto token = [&](std::int64_t amount) {
      return json::array({{{"accountIndex", 2},
                           {"mint", std::string(Jupiter::usdcMint)},
                           {"owner", wallet_.description()},
                           {"uiTokenAmount", {{"amount", std::to_string(amount)}, {"decimals", 6}}}}});
    };
    return {{"context", {{"slot", 1}}},
            {"value",
             {{"err", nullptr},
              {"preBalances", {5'000'000'000, 0, 1}},
              {"postBalances", {5'000'000'000 + sol, 0, 1}},
              {"preTokenBalances", token(1000)},
              {"postTokenBalances", token(1000 + usdc)}}}};
  }
  // A simulation answer with one token list changed: removed, replaced, or one entry's member
  // (in "uiTokenAmount" for "amount") removed or replaced.
  static json tokenList(json simulation, const std::string& list) {
    simulation["value"].erase(list);
    return simulation;
  }
  // The replacement needn't be a list: a plain text here makes the answer one whose member is
  // present but of the wrong type, which is another failure than a missing member.
  static json tokenList(json simulation, const std::string& list, json replacement) {
    simulation["value"][list] = std::move(replacement);
    return simulation;
  }
  static json tokenList(json simulation, const std::string& list, std::size_t entry, const std::string& key,
                        std::optional<json> replacement = std::nullopt) {
    // A reference, so that the change lands in `simulation` itself. The amount is one level deeper
    // than an entry's other members, hence the choice.
    json& owner = key == "amount" ? simulation["value"][list][entry]["uiTokenAmount"]
                                  : simulation["value"][list][entry];
    if (replacement) {
      owner[key] = *replacement;
    } else {
      owner.erase(key);
    }
    return simulation;
  }
  // The prompts raised since `prompts_` was last set, which a test running several cases moves
  // forward before each.
  std::vector<std::string> newPrompts() const {
    const auto all = auth_->prompts();
    return {all.begin() + static_cast<std::ptrdiff_t>(prompts_), all.end()};
  }

  // A bridge run under a booking of `usd` on a spend ledger of its own, as the wallet's swaps book it:
  // `run` gets the booking, and a failure of it ends the booking. The failure's sentence ("(no
  // error)" for none), and whether the dollars still count afterwards.
  struct Booked {
    std::string outcome;
    bool counted = false;
  };
  // Books the dollars first, then runs, the order in which a real swap does it. The ledger file is
  // shared by the calls within one test, so each call books under a fresh random id, and `counted`
  // speaks of that booking alone.
  Booked underBooking(const std::string& usd, const std::function<void(const BookedSpend&)>& run) {
    const auto defaults =
        std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "ledger.json");
    const auto limit = std::make_shared<SpendLimit>(defaults);
    const auto rule = std::make_shared<SpendRule>(limit, std::make_shared<PendingSends>(defaults));
    const platform::Uuid review = platform::Uuid::random();
    const BookedSpend booked = rule->book({review, Decimal::parse(usd)});
    Booked out;
    out.outcome = failure([&] {
      try {
        run(booked);
      } catch (...) {
        // Ended before the exception goes on, so that the ledger is settled when `counted` is
        // read. Whether the dollars stay depends on what the run told the booking about its sends:
        // with nothing handed to a broadcast they are dropped, otherwise they remain.
        booked.ended();
        throw;
      }
    });
    out.counted = limit->contains(review);
    return out;
  }

  brisel::test::TempHome home_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_;
  std::unique_ptr<KeyVault> vault_;
  std::optional<WalletRecord> record_;
  SolanaPublicKey wallet_{SolanaPublicKey::Bytes32{}};
  std::size_t prompts_ = 0;
  int refreshed_ = 0;
  // Results by RPC method name. The handler wraps each in the JSON-RPC envelope with the request's
  // id, so only the "result" member is written here.
  std::map<std::string, json> answers_;
  std::vector<std::string> methods_;
  std::string sent_;  // the signature of the transaction sent last
  ApiFake node_;
  ApiFake jupiter_;
  // Initialised from `node_`, so it has to stay declared after it: members are constructed in the
  // order of their declaration.
  SolanaClient solana_{node_.api("/"), test::testTransport(), [](double, std::stop_token) {}};
  Jupiter::Quote quote_;
};

// Walks one swap through its possible ends, from the earliest check to confirmation. Each case
// states the result, whether the password is asked, and, through the same flag, whether anything
// is broadcast: the two must go together, since a swap that stops before signing may not reach
// `sendTransaction`.
TEST_F(SwapExecution, OutcomesOfASwap) {
  const std::string swapFailed =
      "The swap failed on Solana, so nothing was swapped. Only the network fee was paid. Transaction "
      "{short}.";
  // One null entry for the one signature asked about: the node answered, but it doesn't know the
  // transaction. That is not a failure, so the swap has to be reported as possibly still on its
  // way.
  const json unconfirmed = {{"context", {{"slot", 1}}}, {"value", {nullptr}}};
  // Confirmed and failed at once: the transaction is in a block, but its instruction at index 2
  // returned an error. The status alone therefore doesn't prove a swap; "err" has to be null as
  // well.
  const json landedWithError = {{"context", {{"slot", 1}}},
                                {"value",
                                 {{{"slot", 7},
                                   {"err", {{"InstructionError", {2, {{"Custom", 6001}}}}}},
                                   {"confirmationStatus", "confirmed"}}}}};
  const json landed = {{"context", {{"slot", 1}}},
                       {"value", {{{"slot", 7}, {"err", nullptr}, {"confirmationStatus", "confirmed"}}}}};
  // The cases with a changed token list start from `balances(-1000, 150)`, which would pass
  // untouched, so the one change is what stops them. In the shortfall case the wallet gains 100
  // where the quote promised 150.
  const struct Case {
    const char* name;
    bool allowMainnet;
    bool unknownWallet;
    std::map<std::string, json> answers;
    double wait;
    std::string outcome;  // the signature, or the sentence shown
    bool asksPassword;
  } cases[] = {
      {"mainnet off", false, false, {}, 90, JupiterSwap::mainnetOffText, false},
      {"wallet gone", true, true, {}, 90, "That wallet is gone.", false},
      {"the test run cannot be made", true, false, {}, 90, JupiterSwap::untestedText, false},
      {"the test run shows no balances",
       true,
       false,
       {{"simulateTransaction",
         {{"context", {{"slot", 1}}}, {"value", {{"err", nullptr}, {"logs", json::array()}}}}}},
       90,
       JupiterSwap::noBalancesText,
       false},
      // A token list that can't be read is no list of nothing: read as empty, an unreadable "before"
      // list would count what the wallet already holds as the swap's gain.
      {"the test run's before list is unreadable",
       true,
       false,
       {{"simulateTransaction", tokenList(balances(-1000, 150), "preTokenBalances", 0, "amount", 1000)}},
       90,
       JupiterSwap::noBalancesText,
       false},
      {"the test run's before list is missing",
       true,
       false,
       {{"simulateTransaction", tokenList(balances(-1000, 150), "preTokenBalances")}},
       90,
       JupiterSwap::noBalancesText,
       false},
      {"the test run's after list is no list",
       true,
       false,
       {{"simulateTransaction", tokenList(balances(-1000, 150), "postTokenBalances", "none")}},
       90,
       JupiterSwap::noBalancesText,
       false},
      {"the test run's after list lacks a mint",
       true,
       false,
       {{"simulateTransaction", tokenList(balances(-1000, 150), "postTokenBalances", 0, "mint")}},
       90,
       JupiterSwap::noBalancesText,
       false},
      {"the test run pays the wrong token",
       true,
       false,
       {{"simulateTransaction", balances(-1000, 100)}},
       90,
       "A test run of Jupiter's transaction doesn't match the quote: you'd get less USDC than quoted. "
       "Nothing was "
       "signed.",
       false},
      {"not confirmed in time",
       true,
       false,
       {{"simulateTransaction", balances(-1000, 150)},
        {"sendTransaction", kOwn},
        {"getSignatureStatuses", unconfirmed}},
       0,
       "Sent, still confirming. It may still go through, so don't send it again. Hash: {own}\n{explorer}",
       true},
      {"landed with an error",
       true,
       false,
       {{"simulateTransaction", balances(-1000, 150)},
        {"sendTransaction", kOwn},
        {"getSignatureStatuses", landedWithError}},
       90,
       swapFailed,
       true},
      {"confirmed",
       true,
       false,
       {{"simulateTransaction", balances(-1000, 150)},
        {"sendTransaction", kOwn},
        {"getSignatureStatuses", landed}},
       90,
       kOwn,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers_ = c.answers;
    methods_.clear();
    sent_.clear();
    prompts_ = auth_->prompts().size();
    refreshed_ = 0;
    // Queued only where a prompt is expected, so no unused answer is left over for a later case to
    // consume.
    if (c.asksPassword) auth_->willAnswer(kPassword);
    std::string outcome;
    try {
      outcome = swap(c.allowMainnet, c.unknownWallet ? std::optional(platform::Uuid::random()) : std::nullopt,
                     std::chrono::duration<double>(c.wait));
    } catch (const WalletError& e) {
      outcome = e.description();
    }
    // The signature exists only once the swap has signed, so the marks are filled in after the
    // run. For the confirmed case the whole expectation is "{own}" and becomes the signature; the
    // pending sentence gets both the hash and the explorer's link. Refusals contain no marks and
    // stay as written.
    std::string expected = c.outcome;
    const std::pair<std::string, std::string> marks[] = {
        {kOwn, sent_},
        {"{short}", Jupiter::shortForm(sent_)},
        {"{explorer}", Chain::solana().explorerTxURL(sent_).value_or("")},
    };
    for (const auto& [mark, text] : marks) {
      for (auto at = expected.find(mark); at != std::string::npos; at = expected.find(mark))
        expected.replace(at, mark.size(), text);
    }
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(newPrompts(),
              c.asksPassword ? std::vector<std::string>{"Buy USDC on Solana"} : std::vector<std::string>{});
    // The refresh callback runs once for a confirmed swap and not at all for the other ends, a
    // pending or failed one included.
    EXPECT_EQ(refreshed_, c.outcome == kOwn ? 1 : 0);
    const bool sent = std::find(methods_.begin(), methods_.end(), "sendTransaction") != methods_.end();
    EXPECT_EQ(sent, c.asksPassword);
  }
}

// A broadcast whose answer is lost may still have reached the network: the swap is followed under the
// transaction's own signature and never reported as a failure that a second swap would answer. Only
// the node's own refusal means nothing went out.
TEST_F(SwapExecution, ASwapWhoseSendAnswerIsLostIsFollowedUnderItsOwnSignature) {
  const json unconfirmed = {{"context", {{"slot", 1}}}, {"value", {nullptr}}};
  const json landed = {{"context", {{"slot", 1}}},
                       {"value", {{{"slot", 7}, {"err", nullptr}, {"confirmationStatus", "confirmed"}}}}};
  // The refusal comes with HTTP 200 and is told only by the "error" member. That sets it apart
  // from the 502 of the gateway case, after which the transaction may still be out.
  const ApiFake::Answer refusal{
      200, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"Transaction simulation failed"}})"};
  const struct Case {
    const char* name;
    // The complete HTTP answer to the broadcast and not just a result, so that it can be cut
    // short, be no JSON, or carry a result of the wrong type.
    ApiFake::Answer send;
    json status;
    double wait;
    std::string outcome;  // "signature" for the transaction's own, "pending" for still confirming
  } cases[] = {
      {"an answer cut off, then it lands", {200, R"({"jsonrpc":"2.0",)"}, landed, 90, "signature"},
      {"a gateway error, then nothing in time", {502, "bad gateway"}, unconfirmed, 0, "pending"},
      {"an answer that is no signature, then it lands",
       {200, R"({"jsonrpc":"2.0","id":1,"result":7})"},
       landed,
       90,
       "signature"},
      // A node that names some other transaction proves nothing about ours, which may well be out.
      {"an answer naming another transaction, then it lands",
       {200, json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", kSignature}}.dump()},
       landed,
       90,
       "signature"},
      {"an answer naming another transaction, then nothing in time",
       {200, json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", kSignature}}.dump()},
       unconfirmed,
       0,
       "pending"},
      {"refused by the node", refusal, landed, 90, "Network error: Transaction simulation failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers_ = {{"simulateTransaction", balances(-1000, 150)}, {"getSignatureStatuses", c.status}};
    methods_.clear();
    refreshed_ = 0;
    std::optional<std::string> own;
    std::vector<std::string> followed;
    // Replaces the fixture's handler, which can only give well-formed results. It captures this
    // iteration's variables by reference, so it has to be installed anew for each case.
    node_.respondWith([&](const ApiFake::Request& request) {
      const json body = json::parse(request.body);
      const std::string method = body["method"];
      methods_.push_back(method);
      // The first parameter is a list of signatures, and the swap asks about one, so `[0][0]` is
      // the transaction being followed.
      if (method == "getSignatureStatuses") followed.push_back(body["params"][0][0]);
      if (method == "sendTransaction") {
        const auto bytes = platform::base64Decode(body["params"][0].get<std::string>());
        own = Base58::encode(SolanaWireTransaction::parse(*bytes).signatures.at(0));
        return c.send;
      }
      return ApiFake::Answer{
          200, json{{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", answers_.at(method)}}.dump()};
    });
    auth_->willAnswer(kPassword);
    std::string outcome;
    try {
      outcome = swap(true, std::nullopt, std::chrono::duration<double>(c.wait));
    } catch (const WalletError& e) {
      outcome = e.description();
    } catch (const std::exception& e) {
      outcome = std::string("other: ") + e.what();
    }
    ASSERT_TRUE(own);
    // Sent once, never again, and followed under its own signature only.
    EXPECT_EQ(std::count(methods_.begin(), methods_.end(), "sendTransaction"), 1);
    // Also true when nothing was followed, so it proves only that no foreign signature was asked
    // about. That a look-up took place shows in the outcome, and that a refused swap is not looked
    // up is checked separately below.
    EXPECT_TRUE(
        std::all_of(followed.begin(), followed.end(), [&](const std::string& s) { return s == *own; }));
    const bool looked = !followed.empty();
    if (c.outcome == "signature") {
      EXPECT_EQ(outcome, *own);
      EXPECT_EQ(refreshed_, 1);
    } else if (c.outcome == "pending") {
      EXPECT_EQ(outcome, "Sent, still confirming. It may still go through, so don't send it again. Hash: " +
                             *own + "\n" + *Chain::solana().explorerTxURL(*own));
    } else {
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_FALSE(looked);
    }
  }
}

// Each route's transaction is on the pending book, under its own signature, with the wallet that
// signs it and the height past which it can't land, from before its broadcast until its outcome. One
// whose record can't be written is never broadcast; one the node refused is taken off again; one still
// confirming stays for a later look-up.
TEST_F(SwapExecution, EachRouteIsOnRecordBeforeItsBroadcast) {
  const json unconfirmed = {{"context", {{"slot", 1}}}, {"value", {nullptr}}};
  const json landed = {{"context", {{"slot", 1}}},
                       {"value", {{{"slot", 7}, {"err", nullptr}, {"confirmationStatus", "confirmed"}}}}};
  const json blockhash = {
      {"context", {{"slot", 1}}},
      {"value", {{"blockhash", Base58::encode(platform::Bytes(32, 7))}, {"lastValidBlockHeight", 500}}}};
  const ApiFake::Answer refusal{
      200, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"Transaction simulation failed"}})"};
  // The switch for a full disk: while it is true, writing the defaults fails. It is shared with
  // the store, so a case can turn it on just for its own run.
  auto refuse = std::make_shared<std::atomic<bool>>(false);
  auto defaults = brisel::test::refusingDefaults(home_.configHome() / "Brisel" / "defaults.json", refuse);
  auto book = std::make_shared<PendingSends>(defaults);
  // Ties what is recorded to one chain, wallet and signing address. The same recorder serves both
  // routes, so the entries they leave can be checked with the same expectations.
  const SendRecorder onRecord(book, Chain::solana().id, record_->id, record_->solanaAddress);
  const std::function<std::string(double)> jupiter = [&](double wait) {
    const Jupiter::Client client(jupiter_.api(), std::make_shared<platform::HttpSession>());
    return JupiterSwap::execute(quote_, record_->id, {true, vault_->wallets()}, client, solana_, *vault_, {},
                                std::chrono::duration<double>(wait), {}, onRecord);
  };
  // The smallest bridge that needs a signature: one Solana step moving 1 lamport from the wallet
  // to itself. The callback for EVM steps is left empty because the quote has none.
  const std::function<std::string(double)> bridge = [&](double wait) {
    Relay::Quote quote;
    quote.steps = {Relay::SolanaStep{{SolanaInstruction::transfer(wallet_, wallet_, 1)}}};
    return RelayExecution::execute(
        quote, record_->id, {true, vault_->wallets()}, {},
        [this](const Chain&) -> const SolanaClient& { return solana_; }, *vault_, {},
        std::chrono::duration<double>(wait), {}, onRecord);
  };
  enum class Outcome { confirmed, refused, unrecorded, confirming };
  const struct Route {
    const char* name;
    std::function<std::string(double)> run;
    // The scripted node reports 500. The bridge records that number as it is, while the swap adds
    // `aggregatorLeadBlocks`: its transaction came from the aggregator with a blockhash already in
    // it, not the one this node names.
    std::uint64_t lastValid;  // on record: the swap's with the aggregator's lead, the bridge's own
  } routes[] = {{"Jupiter swap", jupiter, 500 + JupiterSwap::aggregatorLeadBlocks},
                {"Relay from Solana", bridge, 500}};
  const struct Case {
    const char* name;
    Outcome outcome;
  } cases[] = {{"confirmed", Outcome::confirmed},
               {"refused by the node", Outcome::refused},
               {"the book can't be written", Outcome::unrecorded},
               {"still confirming", Outcome::confirming}};
  for (const auto& route : routes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(route.name) + ", " + c.name);
      methods_.clear();
      std::optional<std::string> own;
      std::vector<PendingSends::Entry> atBroadcast;
      refuse->store(c.outcome == Outcome::unrecorded);
      node_.respondWith([&](const ApiFake::Request& request) {
        const json body = json::parse(request.body);
        const std::string method = body["method"];
        methods_.push_back(method);
        const auto reply = [&](const json& result) {
          return ApiFake::Answer{200,
                                 json{{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", result}}.dump()};
        };
        if (method == "sendTransaction") {
          // Read inside the node's handler, when the broadcast has arrived but isn't answered yet.
          // An entry found here must have been written before the send; reading the book after the
          // run couldn't show that order.
          atBroadcast = book->entries();
          const auto bytes = platform::base64Decode(body["params"][0].get<std::string>());
          own = Base58::encode(SolanaWireTransaction::parse(*bytes).signatures.at(0));
          return c.outcome == Outcome::refused ? refusal : reply(*own);
        }
        if (method == "simulateTransaction") return reply(balances(-1000, 150));
        if (method == "getLatestBlockhash") return reply(blockhash);
        // Far below 500, so in no case here can the transaction count as expired.
        if (method == "getBlockHeight") return reply(10);
        if (method == "getSignatureStatuses")
          return reply(c.outcome == Outcome::confirming ? unconfirmed : landed);
        return ApiFake::Answer{500, "unscripted " + method};
      });
      auth_->willAnswer(kPassword);
      const std::string outcome =
          failure([&] { (void)route.run(c.outcome == Outcome::confirming ? 0 : 90); });
      // Writing has to work again before the checks, because the clean-up of a case still
      // confirming removes an entry from the same book.
      refuse->store(false);
      switch (c.outcome) {
        case Outcome::confirmed:
          EXPECT_EQ(outcome, "(no error)");
          break;
        case Outcome::refused:
          EXPECT_EQ(outcome, "Network error: Transaction simulation failed");
          break;
        case Outcome::unrecorded:
          EXPECT_EQ(outcome, std::string(SendRecorder::notRecordedText) + " (No space left on device)");
          EXPECT_EQ(std::count(methods_.begin(), methods_.end(), "sendTransaction"), 0);
          EXPECT_TRUE(book->entries().empty());
          // Nothing was broadcast, so `own` and `atBroadcast` are empty and the checks below don't
          // apply.
          continue;
        case Outcome::confirming:
          EXPECT_TRUE(outcome.starts_with("Sent, still confirming.")) << outcome;
          break;
      }
      ASSERT_TRUE(own);
      ASSERT_EQ(atBroadcast.size(), 1u);
      EXPECT_EQ(atBroadcast[0].hash, *own);
      EXPECT_EQ(atBroadcast[0].chainID, Chain::solana().id);
      EXPECT_EQ(atBroadcast[0].walletID, record_->id);
      EXPECT_EQ(atBroadcast[0].signer, record_->solanaAddress);
      EXPECT_EQ(atBroadcast[0].lastValidBlockHeight, route.lastValid);
      const auto after = book->entries();
      if (c.outcome == Outcome::confirming) {
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].hash, *own);
        // The entry rightly outlives the run. Without removing it here, the next route's first
        // case would find two entries at its broadcast where one is expected.
        book->remove(*own);
      } else {
        EXPECT_TRUE(after.empty());
      }
    }
  }
}

// A bridge's Solana step counts its dollars once it was handed to its broadcast, whatever ends it
// then (its landing failed included), unless it certainly stayed unsent: the node refused it, or it
// expired unseen. One that never went out counts nothing.
TEST_F(SwapExecution, ABridgesSolanaStepCountsOnceItMayHaveGone) {
  const json blockhash = {
      {"context", {{"slot", 1}}},
      {"value", {{"blockhash", Base58::encode(platform::Bytes(32, 7))}, {"lastValidBlockHeight", 500}}}};
  // A landed transaction's status: a null `err` is success, anything else a failure on chain.
  const auto status = [](json err) {
    return json{{"context", {{"slot", 1}}},
                {"value", {{{"slot", 7}, {"err", std::move(err)}, {"confirmationStatus", "confirmed"}}}}};
  };
  const json unseen = {{"context", {{"slot", 1}}}, {"value", {nullptr}}};
  const ApiFake::Answer refusal{
      200, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"Transaction simulation failed"}})"};
  auto refuse = std::make_shared<std::atomic<bool>>(false);
  auto book = std::make_shared<PendingSends>(
      brisel::test::refusingDefaults(home_.configHome() / "Brisel" / "defaults.json", refuse));
  const SendRecorder onRecord(book, Chain::solana().id, record_->id, record_->solanaAddress);
  Relay::Quote quote;
  quote.steps = {Relay::SolanaStep{{SolanaInstruction::transfer(wallet_, wallet_, 1)}}};
  quote.amountInUSD = 12.5;
  enum class Node { confirms, refuses, keepsConfirming, landsFailed, letsItExpire };
  const struct Case {
    const char* name;
    Node node;
    // The row that uses this has a node that would confirm, so the missing record is the only
    // thing that can stop the send.
    bool unrecorded;  // the pending book can't be written
    std::string error;
    bool counted;
  } cases[] = {
      {"confirmed", Node::confirms, false, "(no error)", true},
      {"refused by the node", Node::refuses, false, "Network error: Transaction simulation failed", false},
      {"still confirming", Node::keepsConfirming, false, "Sent, still confirming.", true},
      {"landed failed", Node::landsFailed, false, "The Solana transaction failed (", true},
      {"expired unseen", Node::letsItExpire, false, SolanaSender::expiredText, false},
      {"the book can't be written", Node::confirms, true, SendRecorder::notRecordedText, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int sends = 0;
    node_.respondWith([&](const ApiFake::Request& request) {
      const json body = json::parse(request.body);
      const std::string method = body["method"];
      const auto reply = [&](const json& result) {
        return ApiFake::Answer{200, json{{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", result}}.dump()};
      };
      if (method == "sendTransaction") {
        ++sends;
        if (c.node == Node::refuses) return refusal;
        const auto bytes = platform::base64Decode(body["params"][0].get<std::string>());
        return reply(Base58::encode(SolanaWireTransaction::parse(*bytes).signatures.at(0)));
      }
      if (method == "getLatestBlockhash") return reply(blockhash);
      // The blockhash is good up to height 500, so 501 is the first height at which an unseen
      // transaction can no longer land. At 10 the same unseen transaction is still open, which is
      // all that separates "expired unseen" from "still confirming".
      if (method == "getBlockHeight") return reply(c.node == Node::letsItExpire ? 501 : 10);
      if (method == "getSignatureStatuses") {
        if (c.node == Node::confirms) return reply(status(nullptr));
        if (c.node == Node::landsFailed) return reply(status({{"InstructionError", {0, "Custom"}}}));
        return reply(unseen);
      }
      return ApiFake::Answer{500, "unscripted " + method};
    });
    auth_->willAnswer(kPassword);
    // The full wait is given where the node reports a final status. The unseen cases get zero, or
    // the test would sit through the wait.
    const bool waits = c.node == Node::confirms || c.node == Node::landsFailed;
    refuse->store(c.unrecorded);
    // The booking has the same 12.5 dollars as the quote. `onRecord.spending(booked)` links the
    // two books, so that putting the transaction on record also tells the booking that its money
    // may be gone.
    const Booked run = underBooking("12.5", [&](const BookedSpend& booked) {
      (void)RelayExecution::execute(
          quote, record_->id, {true, vault_->wallets()}, {},
          [this](const Chain&) -> const SolanaClient& { return solana_; }, *vault_, {},
          std::chrono::duration<double>(waits ? 90 : 0), {}, onRecord.spending(booked));
    });
    refuse->store(false);
    EXPECT_TRUE(run.outcome.starts_with(c.error)) << run.outcome;
    EXPECT_EQ(sends, c.unrecorded ? 0 : 1);
    EXPECT_EQ(run.counted, c.counted);
    // A send still confirming stays on the book by design; clearing it lets the next case start
    // empty.
    for (const auto& entry : book->entries()) book->remove(entry.hash);
  }
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class SwapExecutionInLocale : public brisel::test::InLocale<SwapExecution> {};
// Applies only to the `TEST_P` cases of this class. The `TEST_F` cases above run once, in whatever
// locale the process has.
INSTANTIATE_TEST_SUITE_P(Locales, SwapExecutionInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

TEST_P(SwapExecutionInLocale, BridgeStepsRunInOrderAndRecordTheSpend) {
  Relay::Quote quote;
  ContractCall call{EVMAddress(EVMAddress::Bytes20{}), {1, 2, 3, 4}, 0, "Move funds with Relay"};
  // Two networks and unequal numbers of calls, so that a swapped order, a wrong mapping from chain
  // id to network or a lost call would show in `ran`: "base:2", then "arbitrum:1".
  quote.steps = {Relay::EvmStep{8453, {call, call}}, Relay::EvmStep{42161, {call}}};
  quote.amountInUSD = 25.5;
  std::vector<std::string> ran;
  // The EVM steps' calls as the contract-call executor makes them: each put on record before it goes
  // out (and its booking told), then settled; a refused one taken back as unsent.
  const auto book = std::make_shared<PendingSends>(
      std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "calls.json"));
  enum class Call { lands, failsOnChain, staysPending, refused, failsBeforeSending };
  // Acts out one call. The point that decides the spend is `ahead`: a failure before it leaves the
  // booking untold, one after it leaves the dollars counted, unless `unsent` takes the record
  // back. A pending call throws without `back`, so its entry stays on the book.
  const auto send = [&](const SendRecorder& onRecord, const std::string& hash, Call how) {
    if (how == Call::failsBeforeSending) throw std::runtime_error("connection lost");
    onRecord.ahead(hash, 0);
    if (how == Call::staysPending) throw WalletError::pending(hash, std::nullopt);
    if (how == Call::refused) {
      (void)onRecord.unsent(hash);
      throw WalletError::rpc(-32000, "nonce too low");
    }
    onRecord.back(hash);
    if (how == Call::failsOnChain)
      throw WalletError::blocked("Move funds with Relay failed on chain (" + hash + ").");
  };
  // `calls` reads this and `outcome` by reference. Both must be set before a run starts, or the
  // calls would report to the booking of an earlier one.
  BookedSpend booking;
  std::function<Call(const Chain&, std::size_t)> outcome = [](const Chain&, std::size_t) {
    return Call::lands;
  };
  const std::function<std::vector<std::string>(const Chain&, const std::vector<ContractCall>&)> calls =
      [&](const Chain& chain, const std::vector<ContractCall>& list) {
        // Noted before any call is made, so a step that fails is still counted, and `ran.size()`
        // below is the running step's number starting at 1.
        ran.push_back(chain.id + ":" + std::to_string(list.size()));
        const SendRecorder onRecord = SendRecorder(book, chain.id, record_->id, "0xsigner").spending(booking);
        std::vector<std::string> hashes;
        for (std::size_t i = 0; i < list.size(); ++i) {
          // The returned hash has no index, while the recorded one does: the first Base call is
          // recorded as "0xhash-base-0" and returned as "0xhash-base". Hence the on-chain failure
          // sentences end in "-0" and the successful run's result doesn't.
          hashes.push_back("0xhash-" + chain.id);
          send(onRecord, hashes.back() + "-" + std::to_string(i), outcome(chain, ran.size()));
        }
        return hashes;
      };
  const auto run = [&] {
    return underBooking("25.5", [&](const BookedSpend& booked) {
      booking = booked;
      EXPECT_EQ(RelayExecution::execute(
                    quote, record_->id, {true, vault_->wallets()}, calls,
                    [this](const Chain&) -> const SolanaClient& { return solana_; }, *vault_),
                "0xhash-arbitrum");
    });
  };
  // The run ends with the hash of the last step, on Arbitrum, though Base had more calls.
  const Booked done = run();
  EXPECT_EQ(done.outcome, "(no error)");
  EXPECT_EQ(ran, (std::vector<std::string>{"base:2", "arbitrum:1"}));
  EXPECT_TRUE(done.counted);

  // A run stops at its first failing step; the steps before it stay sent. Once a call was handed to
  // its broadcast, the spend counts whatever stopped the run after it (a call that landed failed, or
  // one still confirming, included), unless that call certainly stayed unsent. A run where nothing went
  // out counts nothing.
  const struct Case {
    const char* name;
    std::int64_t first, second;  // the chain ids of the two steps
    std::size_t failing;         // the step whose call fails (0 for none)
    Call how;
    std::string error;
    // How many steps reached `calls`, the failing one included. A network that isn't known stops
    // the run before its step's calls, so 8453 followed by 1337 gives 1, and 1337 first gives 0.
    std::size_t ran;
    bool counted;
  } cases[] = {
      {"unknown network after a sent step", 8453, 1337, 0, Call::lands, "Unknown network 1337", 1, true},
      {"test network after a sent step", 8453, 84532, 0, Call::lands, "Unknown network 84532", 1, true},
      {"unknown network first", 1337, 8453, 0, Call::lands, "Unknown network 1337", 0, false},
      {"later step fails on chain", 8453, 42161, 2, Call::failsOnChain,
       "Move funds with Relay failed on chain (0xhash-arbitrum-0).", 2, true},
      {"later step fails before it goes out", 8453, 42161, 2, Call::failsBeforeSending,
       "other: connection lost", 2, true},
      {"later step refused", 8453, 42161, 2, Call::refused, "Network error: nonce too low", 2, true},
      {"later step still confirming", 8453, 42161, 2, Call::staysPending, "Sent, still confirming.", 2, true},
      {"first step fails on chain", 8453, 42161, 1, Call::failsOnChain,
       "Move funds with Relay failed on chain (0xhash-base-0).", 1, true},
      {"first step fails before it goes out", 8453, 42161, 1, Call::failsBeforeSending,
       "other: connection lost", 1, false},
      {"first step refused", 8453, 42161, 1, Call::refused, "Network error: nonce too low", 1, false},
      {"first step still confirming", 8453, 42161, 1, Call::staysPending, "Sent, still confirming.", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quote.steps = {Relay::EvmStep{c.first, {call}}, Relay::EvmStep{c.second, {call}}};
    ran.clear();
    // Steps count from 1, so a `failing` of 0 matches none and every call lands.
    outcome = [&](const Chain&, std::size_t step) { return step == c.failing ? c.how : Call::lands; };
    const Booked failed = underBooking("25.5", [&](const BookedSpend& booked) {
      booking = booked;
      (void)RelayExecution::execute(
          quote, record_->id, {true, vault_->wallets()}, calls,
          [this](const Chain&) -> const SolanaClient& { return solana_; }, *vault_);
    });
    EXPECT_TRUE(failed.outcome.starts_with(c.error)) << failed.outcome;
    EXPECT_EQ(ran.size(), c.ran);
    EXPECT_EQ(failed.counted, c.counted);
  }

  // Solana steps: the mainnet switch and the wallet are checked before anything is read.
  quote.steps = {Relay::SolanaStep{{SolanaInstruction::transfer(wallet_, wallet_, 1)}}};
  // Emptied so that the check after both refusals shows the node wasn't asked at all, not even for
  // a blockhash.
  methods_.clear();
  EXPECT_EQ(failure([&] {
              RelayExecution::execute(
                  quote, record_->id, {false, vault_->wallets()}, calls,
                  [this](const Chain&) -> const SolanaClient& { return solana_; }, *vault_);
            }),
            "Mainnet transactions are off in this build.");
  EXPECT_EQ(failure([&] {
              RelayExecution::execute(
                  quote, platform::Uuid::random(), {true, vault_->wallets()}, calls,
                  [this](const Chain&) -> const SolanaClient& { return solana_; }, *vault_);
            }),
            "That wallet is gone.");
  EXPECT_TRUE(methods_.empty());
  EXPECT_TRUE(newPrompts().empty());
}

// The bridge's instructions may bring compute budget settings of their own. Solana rejects a
// transaction that has two of the same kind, so theirs have to be taken out and not just preceded
// by ours. Their limit is kept up to 1'400'000 units and defaults to 300'000, but their price is
// always dropped for 50'000 micro-lamports a unit. That bounds the priority fee: 1'400'000 ×
// 50'000 micro-lamports is 70'000 lamports.
TEST(RelayComputeBudget, OneLimitAndOurPriceLead) {
  const SolanaPublicKey a = *SolanaPublicKey::parse("11111111111111111111111111111111");
  const auto transfer = SolanaInstruction::transfer(a, a, 5);
  // Belongs to the same program as the limit and the price but is neither, so it shows that
  // instructions are picked out by their kind and not by their program.
  const auto heap = SolanaInstruction{SolanaPublicKey::computeBudgetProgram(), {}, {1, 0, 0, 1, 0}};
  const struct Case {
    const char* name;
    std::vector<SolanaInstruction> given;
    std::vector<SolanaInstruction> signed_;
  } cases[] = {
      {"none of theirs",
       {transfer},
       {SolanaInstruction::setComputeUnitLimit(300'000), SolanaInstruction::setComputeUnitPrice(50'000),
        transfer}},
      {"their limit and price",
       {SolanaInstruction::setComputeUnitPrice(9'000'000), transfer,
        SolanaInstruction::setComputeUnitLimit(120'000)},
       {SolanaInstruction::setComputeUnitLimit(120'000), SolanaInstruction::setComputeUnitPrice(50'000),
        transfer}},
      {"a limit beyond the runtime's",
       {SolanaInstruction::setComputeUnitLimit(5'000'000), transfer},
       {SolanaInstruction::setComputeUnitLimit(1'400'000), SolanaInstruction::setComputeUnitPrice(50'000),
        transfer}},
      {"other budget settings stay",
       {heap, transfer},
       {SolanaInstruction::setComputeUnitLimit(300'000), SolanaInstruction::setComputeUnitPrice(50'000), heap,
        transfer}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison includes the order: limit, price, then the remaining instructions as they
    // were given. In the second case their price of 9'000'000 disappears, while their limit of
    // 120'000 moves from last place to first.
    EXPECT_EQ(RelayExecution::withComputeBudget(c.given), c.signed_);
  }
}

}  // namespace
}  // namespace brisel::wallet
