// VESK Intents swaps through the wallet service: the quote request for a wallet, the deposit review
// under the spending policy and its refusals, and one swap from quote to final status: quoted by a
// local stand-in of Drovo, its signature checked, the deposit paid on the local EVM node (ganache,
// BRISEL_TEST_EVM_RPC) as a "Base" row, submitted, and followed in the ledger to its end.

#include "DrovoFake.h"
#include "LocalEvmNode.h"
#include "RpcTestSupport.h"
#include "ServiceHarness.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "support/LocalServer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/intents/IntentsAssets.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::wallet {
namespace {

using test::DrovoFake;

constexpr const char* kPassword = "correct horse";
// The amount the requests ask to swap: 0.01 ETH.
const UInt128 kAsked{10000000000000000ull};
using test::kFunder;
using test::NodeLock;
using test::nodeURL;

// The price service: ETH at 3000 dollars.
class Prices {
 public:
  // The handler ignores the query and answers with ether's price alone, so a value in dollars can
  // come only from an amount of ETH.
  Prices() {
    server_ = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Get("/api/v3/simple/price", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ethereum":{"usd":3000}})", "application/json");
      });
    });
  }
  std::string host() const { return server_->origin(); }

 private:
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// The token list the stand-in serves: Base's ETH and USDC, Solana's SOL, wrapped VESK and bitcoin.
const char* const kTokens = R"([
  {"assetId":"nep141:base-eth","decimals":18,"blockchain":"base","symbol":"ETH","price":3000},
  {"assetId":"nep141:base-usdc","decimals":6,"blockchain":"base","symbol":"USDC","price":1,
   "contractAddress":"0x833589fcd6edb6e08f4c7c32d4f71b54bda02913"},
  {"assetId":"nep141:sol","decimals":9,"blockchain":"sol","symbol":"SOL","price":150},
  {"assetId":"vep141:wrap.vesk","decimals":24,"blockchain":"vesk","symbol":"wVESK","price":3},
  {"assetId":"vep141:btc.brdg.vesk","decimals":8,"blockchain":"btc","symbol":"BTC","price":90000},
  {"assetId":"zvq_v1:hypercore:hip1:0x6d1e7cde53ba9467b783cb7c530ce054","decimals":6,"blockchain":"hypercore",
   "symbol":"USDC","price":1}
])";

using IntentsDeposit = WalletService::IntentsDeposit;

// Builds a wallet service over real stores in a temporary home, with local servers for Drovo and
// for prices. SetUp makes the parts, and start() joins them into the service, so a test can still
// change a part or leave out the wallet in between. The helpers request(), quote() and deposit()
// fill in the arguments that the tests seldom vary.
class IntentsSwap : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    // One defaults object backs the address book, the limit, the send log and the service, so a
    // switch that a test sets here is seen by the service at its next check.
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    book = std::make_shared<AddressBook>(defaults);
    limit = std::make_shared<SpendLimit>(defaults);
    log = std::make_shared<SendLog>(defaults);
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    fake.setTokens(kTokens);
    tokens = IntentsToken::listFromJSON(readJSON(kTokens));
    // The local node plays Base: a main network, so the intents names apply.
    base = Chain::base();
    // Signed transactions carry this number, so it has to be the node's own. The chain's
    // identifier stays "base", which is what the ledger records.
    base.chainId = 1337;
    // Without a node the chain still gets a well-formed URL, at a port where no node is expected,
    // so the tests that never reach the chain run anyway.
    base.rpc = nodeURL().empty() ? "http://127.0.0.1:1" : nodeURL();
  }

  // Must be called once before the helpers that use the service. With false, `wallet` stays an
  // empty record and the vault holds no wallet, which the refusal tests use as their last stop.
  void start(bool withWallet = true) {
    if (withWallet) {
      // The answer has to be queued first, because creating the wallet makes the key store ask for
      // a password.
      auth->willAnswer(kPassword);
      wallet = vault->create("Sender", 12);
    }
    // The clock reads the fixture's `now` at each call. Time stands still during a test, so
    // deadlines can be compared exactly.
    service = std::make_unique<WalletService>(executor, vault, book, limit, log, defaults,
                                              test::testTransport(), [this] { return now; });
    service->setPriceFeed(
        std::make_shared<PriceFeed>(std::make_shared<platform::HttpSession>(), prices.host()));
    // The first figure is how long a deposit waits for its receipt before it is reported as
    // pending. Thirty seconds leave the node ample time to mine.
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
  }

  // Always asks from Base's own coin, since no token is passed, with a slippage of 100 and without
  // confidentiality. Leaving out the recipient lets the service choose the wallet's own address.
  IntentsQuoteRequest request(const IntentsPlace& to, const std::string& symbol,
                              std::optional<std::string> recipient = std::nullopt, bool dry = false) {
    return service->intentsRequest(wallet.id, base, std::nullopt, to, symbol, UInt128(10000000000000000ull),
                                   recipient, dry, 100, false, tokens);
  }
  // A quote as the service would read it, from members of "quote" and of the request echo.
  IntentsQuote quote(const std::string& members, bool dry = false, UInt128 asked = kAsked,
                     IntentsQuoteRequest::SwapType type = IntentsQuoteRequest::SwapType::exactInput) {
    // Carries no signature, so signatureValid is false. That doesn't hinder the tests using it:
    // preparing a deposit reports a bad signature as a failed check, and only approving or
    // executing refuses it.
    IntentsQuoteRequest r;
    r.dry = dry;
    r.swapType = type;
    r.amount = asked;
    r.originAsset = "nep141:base-eth";
    r.destinationAsset = "nep141:sol";
    // Empty when the fixture was started without a wallet.
    r.refundTo = wallet.evmAddress;
    return IntentsQuote(r, readJSON("{\"quote\":{" + members + "}}"), fake.publicKey());
  }
  // Turns the callback into a plain return value. A refusal comes out as a thrown WalletError,
  // which is what failure() and the catch blocks rely on.
  IntentsDeposit deposit(const IntentsQuote& q, ActionOrigin origin = ActionOrigin::user) {
    return await<WalletService::IntentsDeposit>([&](auto done) {
      service->prepareIntentsDeposit(wallet.id, base, std::nullopt, q, std::nullopt, origin, done);
    });
  }

  brisel::test::TempHome home;
  // The two servers are declared before the service. Members are destroyed in reverse order, so
  // the service is gone before the servers it calls.
  DrovoFake fake;
  Prices prices;
  // Read once when the fixture is built. Tests derive deadlines from it, such as now + 59 seconds,
  // without racing the real clock.
  platform::Date now = platform::Date::now();
  Chain base;
  std::vector<IntentsToken> tokens;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SpendLimit> limit;
  std::shared_ptr<SendLog> log;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  std::unique_ptr<WalletService> service;
};

// Covers how the origin, the recipient, the refund address and the deadline are derived from the
// wallet and the two places, then the inputs for which no request is built at all.
TEST_F(IntentsSwap, TheRequestForAWallet) {
  start();
  const auto live = request(IntentsPlace::chain(Chain::solana()), "SOL");
  EXPECT_FALSE(live.dry);
  EXPECT_EQ(live.originAsset, "nep141:base-eth");
  EXPECT_EQ(live.destinationAsset, "nep141:sol");
  // The recipient follows the destination, here the wallet's Solana address, while refunds follow
  // the origin and go to its EVM address.
  EXPECT_EQ(live.recipient, wallet.solanaAddress);
  EXPECT_EQ(live.refundTo, wallet.evmAddress);
  // A live quote is asked for with half an hour to pay it, a preview below with ten minutes.
  EXPECT_EQ(live.deadline, now.adding(1800));
  EXPECT_EQ(live.confidentiality, IntentsQuoteRequest::Confidentiality::publicSwap);
  EXPECT_EQ(request(IntentsPlace::chain(Chain::solana()), "SOL", std::nullopt, true).deadline,
            now.adding(600));
  // Hyperliquid accounts are EVM addresses, so the wallet already has a recipient there. It has
  // none for bitcoin, which is why that place needs one typed in.
  EXPECT_EQ(request(IntentsPlace::hyperliquid(), "USDC").recipient, wallet.evmAddress);
  // The fixed bitcoin recipient for previews passes the address check unchanged.
  EXPECT_EQ(
      request(IntentsPlace::bitcoin(), "BTC", std::string(IntentsAssets::dryQuoteBitcoinRecipient)).recipient,
      IntentsAssets::dryQuoteBitcoinRecipient);
  // Spaces around a typed address are removed before it is checked and sent.
  EXPECT_EQ(request(IntentsPlace::bitcoin(), "BTC", "  3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy ").recipient,
            "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy");
  // Called in full because the token, the slippage of 50 and the confidential flag all differ from
  // what request() fills in.
  const auto confidential = service->intentsRequest(wallet.id, base, Chain::base().token("USDC"),
                                                    IntentsPlace::chain(Chain::solana()), "SOL", 5,
                                                    std::nullopt, false, 50, true, tokens);
  EXPECT_EQ(confidential.originAsset, "nep141:base-usdc");
  EXPECT_EQ(confidential.slippageBps, 50);
  EXPECT_EQ(confidential.confidentiality, IntentsQuoteRequest::Confidentiality::basic);
  // VESK's coin travels as wrapped VESK, refunded to the wallet's VESK account.
  const auto fromVesk =
      service->intentsRequest(wallet.id, Chain::vesk(), std::nullopt, IntentsPlace::chain(Chain::solana()),
                              "SOL", 1, std::nullopt, false, 100, false, tokens);
  EXPECT_EQ(fromVesk.originAsset, IntentsAssets::wrappedVesk);
  EXPECT_EQ(fromVesk.refundTo, wallet.veskAccount);

  struct Case {
    std::string name;
    std::function<void()> call;
    std::string error;
  };
  // Each refusal happens while the request is being built, before any quote is fetched. Text that
  // is blank after trimming gets the same sentence as no address at all.
  const std::vector<Case> refused = {
      {"origin not listed",
       [&] {
         // The token list has ETH on Base only. A symbol listed for another chain doesn't count.
         service->intentsRequest(wallet.id, Chain::ethereum(), std::nullopt,
                                 IntentsPlace::chain(Chain::solana()), "SOL", 1, std::nullopt, false, 100,
                                 false, tokens);
       },
       "VESK Intents doesn't list ETH on Ethereum."},
      {"destination not listed", [&] { request(IntentsPlace::chain(Chain::solana()), "BONK"); },
       "Brisel can't swap to BONK on Solana. VESK Intents doesn't list it, or it has no reliable price."},
      {"bitcoin without an address", [&] { request(IntentsPlace::bitcoin(), "BTC"); },
       "Enter the Bitcoin address to receive at."},
      {"empty recipient", [&] { request(IntentsPlace::bitcoin(), "BTC", std::string(" ")); },
       "Enter the Bitcoin address to receive at."},
      {"bad bitcoin checksum",
       [&] {
         // The address has the right prefix, length and alphabet, so nothing short of verifying
         // the checksum can refuse it.
         request(IntentsPlace::bitcoin(), "BTC", std::string("bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5"));
       },
       "That isn't a valid Bitcoin address."},
      {"testnet bitcoin",
       [&] {
         // This one is well formed for the test network, so the prefix has to be looked at as well
         // as the checksum.
         request(IntentsPlace::bitcoin(), "BTC", std::string("tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx"));
       },
       "That isn't a valid Bitcoin address."},
      {"EVM address for Solana",
       [&] { request(IntentsPlace::chain(Chain::solana()), "SOL", wallet.evmAddress); },
       "That isn't a valid Solana address."},
      {"Solana key for Hyperliquid",
       [&] { request(IntentsPlace::hyperliquid(), "USDC", wallet.solanaAddress); },
       "That isn't a valid Hyperliquid address."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "not refused";
    } catch (const WalletError& e) {
      // The kind is checked beside the text: these are refusals by the wallet, not failures of the
      // network.
      EXPECT_EQ(e.kind(), WalletError::Kind::blocked);
      EXPECT_STREQ(e.what(), c.error.c_str());
    }
  }
}

// The wallet is looked up after all the other checks in this table. The error about a missing
// wallet therefore proves that a quote got through them, and any other text names the check that
// stopped it.
TEST_F(IntentsSwap, DepositsAreRefusedInTheirOrder) {
  start(false);  // no wallet: a quote that passes every earlier check stops at the wallet
  // The two deadlines lie on either side of a minute: a quote with 59 seconds left is refused and
  // one with 61 passes. A quote without a deadline isn't refused for it, as the rows without one
  // show.
  const std::string soon = Drovo::dateText(now.adding(59));
  const std::string later = Drovo::dateText(now.adding(61));
  // The amount in equals kAsked, so a row that only appends members passes the amount check and
  // tests what it adds.
  const std::string amounts = R"("amountIn":"10000000000000000","amountOut":"9","depositAddress":"0xdep")";
  struct Case {
    std::string name;
    std::string members;
    bool dry;
    ActionOrigin origin;
    std::string error;
    // Comes last and has a default, so only the exact-output row has to name it. There the quote
    // decides the input, and an amountIn of 1 passes although 10000000000000000 was asked.
    IntentsQuoteRequest::SwapType type = IntentsQuoteRequest::SwapType::exactInput;
  };
  const std::string noWallet = "Create or import a wallet first.";
  // The loss guard holds for the assistant alone and starts above 10%. From $10 to $9 is exactly
  // 0.10 and passes; from $10 to $8.90 is 0.11 and is refused. The same figures pass for a user.
  const std::vector<Case> cases = {
      {"preview", amounts, true, ActionOrigin::user, "That was a preview quote. Get a live quote first."},
      // An exact-input swap pays what was asked, not what the quote says it takes.
      {"takes more than asked", R"("amountIn":"10000000000000001","amountOut":"9","depositAddress":"0xdep")",
       false, ActionOrigin::user, WalletService::amountNotAskedText},
      {"takes less than asked", R"("amountIn":"1","amountOut":"9","depositAddress":"0xdep")", false,
       ActionOrigin::user, WalletService::amountNotAskedText},
      {"exact output takes what it needs", R"("amountIn":"1","amountOut":"9","depositAddress":"0xdep")",
       false, ActionOrigin::user, noWallet, IntentsQuoteRequest::SwapType::exactOutput},
      {"no deposit address", R"("amountIn":"1","amountOut":"1")", false, ActionOrigin::user,
       "That was a preview quote. Get a live quote first."},
      {"memo", amounts + R"(,"depositMemo":"42")", false, ActionOrigin::user,
       "This route needs a deposit memo, which Brisel can't attach on Base."},
      {"expiring", amounts + R"(,"deadline":")" + soon + "\"", false, ActionOrigin::user,
       "The quote is about to expire. Get a new one."},
      {"not expiring", amounts + R"(,"deadline":")" + later + "\"", false, ActionOrigin::user, noWallet},
      // Valued locally at 0.01 ETH × $3000 = $30 although the quote says $1: over a $20 limit.
      {"valued locally", amounts + R"(,"amountInUsd":"1","amountOutUsd":"1")", false, ActionOrigin::user,
       "Over your daily limit: $20 of $20 left today."},
      {"agent loses exactly 10 %", amounts + R"(,"amountInUsd":"10","amountOutUsd":"9")", false,
       ActionOrigin::agent, noWallet},
      {"agent loses more", amounts + R"(,"amountInUsd":"10","amountOutUsd":"8.9")", false,
       ActionOrigin::agent,
       "You get about $8.90 for $10.00, a loss of 11.0%. Brisel's assistant won't prepare it."},
      {"user loses more", amounts + R"(,"amountInUsd":"10","amountOutUsd":"8.9")", false, ActionOrigin::user,
       noWallet},
      // Without both of the quote's figures, or with an input of $0, the loss guard does not apply.
      {"agent without the quote's figures", amounts, false, ActionOrigin::agent, noWallet},
      {"agent with an input of $0", amounts + R"(,"amountInUsd":"0","amountOutUsd":"0")", false,
       ActionOrigin::agent, noWallet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The deposit is worth $30 locally, so a limit of $1000 keeps the spending policy out of the
    // other rows and $20 makes it the check that stops this one.
    limit->setDailyLimitUSD(c.name == "valued locally" ? Decimal(20) : Decimal(1000));
    try {
      deposit(quote(c.members, c.dry, kAsked, c.type), c.origin);
      ADD_FAILURE() << "not refused";
    } catch (const WalletError& e) {
      EXPECT_EQ(e.description(), c.error);
    }
  }
}

// A deposit passes the same gates as an ordinary send. The quote is acceptable in itself, so each
// refusal comes from the one switch that was changed.
TEST_F(IntentsSwap, DepositsPassTheSendGates) {
  start();
  const IntentsQuote q = quote(R"("amountIn":"10000000000000000","amountOut":"9","depositAddress":"0xdep")");
  // A one-time deposit address can't be in the address book, so this setting blocks every swap. It
  // is turned off again before the next gate is tried.
  defaults->set(WalletService::whitelistOnlyKey, true);
  EXPECT_EQ(failure([&] { deposit(q); }), WalletService::notSavedText);
  defaults->set(WalletService::whitelistOnlyKey, false);
  service->setAllowMainnetSends(false);
  // The sentence names a network the same switch allows.
  EXPECT_EQ(failure([&] { deposit(q); }), "Sends on Base are off during the beta. Use Base Sepolia.");
  service->setAllowMainnetSends(true);
  // Zero is asked as well as quoted, so the two agree and the refusal comes from the amount
  // itself. With the usual amount asked, the mismatch would be reported instead.
  EXPECT_EQ(failure([&] {
              deposit(quote(R"("amountIn":"0","amountOut":"0","depositAddress":"0xdep")", false, 0));
            }),
            WalletError::invalidAmount("0").what());
}

// Holds the node for the test (the lock the other node tests take), so no two tests race on a nonce.
// Drovo signs the request it was given. A request changed on its way gets a genuine quote that pays
// someone else, so the signature counts only for the swap that was asked for.
TEST_F(IntentsSwap, ASignedQuoteCountsOnlyForTheRequestSent) {
  start();
  const struct Case {
    std::string name;
    const char* key;
    JSON value;
    bool trusted;
  } cases[] = {
      {"as sent", "correlationId", "c-2", true},
      {"the refund address in lower case", "refundTo", platform::asciiLowercased(wallet.evmAddress), true},
      {"another recipient", "recipient", "7Np41oeYqPefeNQEHSv1UDhYrehxin3NStELsSKCT4K2", false},
      {"another refund address", "refundTo", "0x000000000000000000000000000000000000bEEF", false},
      {"another destination asset", "destinationAsset", "nep141:eth.omft.near", false},
      {"another origin asset", "originAsset", "nep141:base-usdc", false},
      {"another amount", "amount", "1", false},
      {"an exact output", "swapType", "EXACT_OUTPUT", false},
      {"refunds elsewhere", "refundType", "INTENTS", false},
      {"a preview", "dry", true, false},
      {"no recipient", "recipient", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrovoFake changed;
    changed.setEcho(c.key, c.value);
    const IntentsQuote q = changed.client().quote(request(IntentsPlace::chain(Chain::solana()), "SOL"));
    // Such a quote is still returned, with signatureValid false, rather than thrown away. Refusing
    // to pay it is the service's part.
    EXPECT_EQ(q.signatureValid, c.trusted);
  }
}

// Adds a funded wallet and a fresh deposit address on the local node. Tests here really sign and
// send, so they need the node's URL and its lock.
class IntentsSwapOnNode : public IntentsSwap {
 protected:
  void SetUp() override {
    IntentsSwap::SetUp();
    // A fatal failure in SetUp skips the test's body, but TearDown still runs. That is why `node`
    // is optional and tested there.
    ASSERT_FALSE(nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    ASSERT_TRUE(lock.held());
    node.emplace(nodeURL(), test::testTransport());
    start();
    // The wallet is new and empty. One ether covers the 0.01 ETH deposit and its gas many times
    // over.
    nodeSend({{"from", kFunder}, {"to", wallet.evmAddress}, {"value", "0xde0b6b3a7640000"}});  // 1 ETH
    // A random address has no history on a node shared by many tests, so its balance starts at 0
    // and can be compared exactly with what a test paid.
    platform::Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    depositAddress = EVMAddress(bytes).checksummed();
    // Served in lower case, while the review shows the checksummed form. The tests thereby see
    // that the service converts it.
    fake.setDepositAddress(platform::asciiLowercased(depositAddress));
  }
  void TearDown() override {
    // Undoes the miner_stop of the pending test even when that test fails. Otherwise transactions
    // of later tests on this node would stay unmined.
    if (node) node->rpc().call("miner_start", {});
  }
  std::string nodeSend(const nlohmann::json& tx) { return test::sendFromNodeAccount(*node, tx); }
  // Quoted live by the stand-in: 0.01 ETH on Base to SOL on Solana.
  IntentsQuote liveQuote() {
    return fake.client().quote(request(IntentsPlace::chain(Chain::solana()), "SOL"));
  }

  // Held from construction until after TearDown, so mining is running again before another test
  // can take the node.
  NodeLock lock{nodeURL()};
  std::optional<EVMClient> node;
  std::string depositAddress;
};

std::vector<std::string> titles(const PreparedSend& send) {
  std::vector<std::string> out;
  for (const auto& check : send.checks) out.push_back(check.title);
  return out;
}

// Follows one swap through its whole life in the order the service needs: quote, review,
// execution, then status refreshes. The review is passed on unchanged to execution together with
// the quote it came from.
TEST_F(IntentsSwapOnNode, ASwapFromQuoteToItsFinalStatus) {
  const Drovo drovo = fake.client();
  ASSERT_EQ(drovo.tokens(false), tokens);
  const IntentsQuote q = liveQuote();
  EXPECT_TRUE(q.signatureValid);
  ASSERT_EQ(q.depositAddress, platform::asciiLowercased(depositAddress));

  // The review has already checked and simulated the transfer, but nothing is signed or recorded
  // yet.
  const IntentsDeposit review = deposit(q);
  const PreparedSend& send = review.send;
  EXPECT_EQ(review.verdict.decision, PolicyVerdict::Decision::allow);
  // The order matters beyond this line: index 3 is the signature check and index 4 the refund
  // check, and the tests read them by position.
  EXPECT_EQ(titles(send),
            (std::vector<std::string>{"Simulation matches summary", "Exact-amount token approval",
                                      "One-time Drovo deposit address", "Quote signed by Drovo",
                                      "Refunds come back to you"}));
  // An address has 42 characters. The detail shows the first six, "0x" included, then an ellipsis
  // and the last four, from position 38.
  EXPECT_EQ(send.checks[4].detail, "If solvers can't fill it, Drovo refunds " +
                                       wallet.evmAddress.substr(0, 6) + "\u2026" +
                                       wallet.evmAddress.substr(38) + ".");
  EXPECT_EQ(send.recipientInput, "Drovo deposit");
  EXPECT_EQ(send.recipient, depositAddress);
  EXPECT_EQ(send.amount, q.amountIn);
  EXPECT_EQ(send.usdEstimate, Decimal(30));  // the local value, larger than the quote's $1
  EXPECT_TRUE(send.canSend());
  EXPECT_NO_THROW(service->approval(send));

  // One answer is used up by each refresh below, in this order, so the list has to stay as long as
  // `steps`.
  fake.setStatuses(
      {R"({"status":"PROCESSING","swapDetails":{"amountOutFormatted":"0.5","refundedAmount":"7"}})",
       "not json", R"({"status":"EXPIRED"})",
       R"({"status":"SUCCESS","swapDetails":{"amountOutFormatted":"0.99"}})",
       R"({"status":"PENDING_DEPOSIT"})"});
  // Signing asks for the password again; the answer queued in start() was for creating the wallet.
  auth->willAnswer(kPassword);
  const std::string hash = await<std::string>([&](auto done) {
    service->executeIntentsDeposit(send, q, "0.01 ETH on Base", "SOL on Solana",
                                   IntentsPlace::chain(Chain::solana()), drovo, done);
  });
  // The whole quoted input arrived, with the gas paid on top by the wallet.
  EXPECT_EQ(node->balance(*EVMAddress::parse(depositAddress)), q.amountIn);
  // The ledger finds a swap by its deposit address, in the spelling the quote used.
  const auto tracked = service->intentsLedger().swap(*q.depositAddress);
  ASSERT_TRUE(tracked);
  EXPECT_EQ(tracked->txHash, hash);
  // The deposit is mined, but Drovo hasn't been asked yet, so the swap begins in this state
  // whatever the chain says.
  EXPECT_EQ(tracked->status, IntentsStatus::pendingDeposit);
  EXPECT_EQ(tracked->walletID, wallet.id);
  EXPECT_EQ(tracked->fromChainID, "base");
  EXPECT_EQ(tracked->toPlaceName, "Solana");
  EXPECT_EQ(tracked->deadline, q.deadline);
  EXPECT_FALSE(tracked->external);
  // Drovo is told the transaction once, with the address exactly as quoted and the hash that was
  // returned to the caller.
  const auto submitted = fake.seen("/v0/deposit/submit");
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0].body,
            R"({"depositAddress":")" + *q.depositAddress + R"(","txHash":")" + hash + "\"}");
  // The spend is booked at the local $30, so a low figure in a quote can't stretch the daily
  // limit.
  ASSERT_EQ(limit->spends().size(), 1u);
  EXPECT_EQ(limit->spends()[0].usd, Decimal(30));

  // Followed to its end: an unreadable or unknown answer keeps what is known, and the final status stays.
  struct Step {
    // `answered` is what a refresh hands to its caller, `stored` what the ledger holds afterwards.
    // The two differ when an answer is worth less than what is already known.
    IntentsStatus answered;
    IntentsStatus stored;
    std::optional<std::string> delivered;
    std::optional<std::string> refunded;
  };
  // The text "not json" and the unknown EXPIRED both read as pendingDeposit, and the ledger keeps
  // processing with its amounts. SUCCESS then replaces 0.5 by 0.99 and drops the refund of 7. The
  // last answer would step back from a final status, so it changes nothing.
  const std::vector<Step> steps = {
      {IntentsStatus::processing, IntentsStatus::processing, "0.5",
       "7"},  // base units without formatted text
      {IntentsStatus::pendingDeposit, IntentsStatus::processing, "0.5", "7"},
      {IntentsStatus::pendingDeposit, IntentsStatus::processing, "0.5", "7"},
      {IntentsStatus::success, IntentsStatus::success, "0.99", std::nullopt},  // no refund data clears it
      {IntentsStatus::pendingDeposit, IntentsStatus::success, "0.99", std::nullopt}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const auto state = await<IntentsSwapState>(
        [&](auto done) { service->refreshIntentsStatus(*q.depositAddress, drovo, done); });
    EXPECT_EQ(state.status, steps[i].answered);
    // Read anew after each refresh. The name hides the fixture's clock inside this loop.
    const auto now = service->intentsLedger().swap(*q.depositAddress);
    EXPECT_EQ(now->status, steps[i].stored);
    EXPECT_EQ(now->delivered, steps[i].delivered);
    EXPECT_EQ(now->refunded, steps[i].refunded);
  }
  EXPECT_EQ(fake.seen("/v0/status")[0].query, "depositAddress=" + *q.depositAddress);
}

// The review can still be prepared and shown, with a failed check that explains the problem. Both
// ways onward, approval and execution, then refuse with the same sentence.
TEST_F(IntentsSwapOnNode, AQuoteWhoseSignatureFailsIsNeverPaid) {
  fake.setTamper(true);
  const IntentsQuote q = liveQuote();
  EXPECT_FALSE(q.signatureValid);
  const IntentsDeposit review = deposit(q);
  ASSERT_EQ(review.send.checks[3].title, "Quote signature not confirmed");
  EXPECT_EQ(review.send.checks[3].status, HazardCheck::Status::fail);
  EXPECT_FALSE(review.send.canSend());
  const std::string refusal =
      "Drovo's signature on this quote didn't check out here, so Brisel won't pay its "
      "deposit address. Get a new quote.";
  EXPECT_EQ(failure([&] { service->approval(review.send); }), refusal);
  // Execution is called without an approval, so it has to check the signature itself instead of
  // relying on the step before it. No password is queued, as the refusal comes before signing.
  EXPECT_EQ(failure([&] {
              await<std::string>([&](auto done) {
                service->executeIntentsDeposit(review.send, q, "a", "b", IntentsPlace::chain(Chain::solana()),
                                               fake.client(), done);
              });
            }),
            refusal);
  // Refused means without a trace: nothing paid, nothing in the ledger, and Drovo not told.
  EXPECT_EQ(node->balance(*EVMAddress::parse(depositAddress)), 0u);
  EXPECT_TRUE(service->intentsLedger().all().empty());
  EXPECT_TRUE(fake.seen("/v0/deposit/submit").empty());
}

// Drovo signs whatever it answers, so a genuine quote for an exact-input swap may still take more than
// the user chose to swap. It is never paid, neither by its review nor by a deposit built to match it.
TEST_F(IntentsSwapOnNode, AQuoteTakingOtherThanAskedIsNeverPaid) {
  const IntentsDeposit review = deposit(liveQuote());
  // One wei above the 10000000000000000 asked, the smallest excess there is.
  fake.setAmountIn("10000000000000001");
  const IntentsQuote q = liveQuote();
  // Establishes that the signature is not what stops this quote. Only the comparison with the
  // requested amount is left to do so.
  ASSERT_TRUE(q.signatureValid);
  ASSERT_EQ(q.request.amount, UInt128(10000000000000000ull));
  EXPECT_EQ(failure([&] { deposit(q); }), WalletService::amountNotAskedText);
  // The deposit is made to agree with the quote, so the check of one against the other passes.
  // Execution has to compare the quote with the request once more.
  PreparedSend matching = review.send;
  matching.amount = q.amountIn;
  EXPECT_EQ(failure([&] {
              await<std::string>([&](auto done) {
                service->executeIntentsDeposit(matching, q, "a", "b", IntentsPlace::chain(Chain::solana()),
                                               fake.client(), done);
              });
            }),
            WalletService::amountNotAskedText);
  EXPECT_EQ(node->balance(*EVMAddress::parse(depositAddress)), 0u);
  EXPECT_TRUE(service->intentsLedger().all().empty());
  EXPECT_TRUE(fake.seen("/v0/deposit/submit").empty());
}

TEST_F(IntentsSwapOnNode, ADepositLeftPendingIsTrackedSubmittedAndReported) {
  // To VESK's own coin, which travels as wrapped VESK.
  const IntentsQuote q = fake.client().quote(request(IntentsPlace::chain(Chain::vesk()), "VESK"));
  EXPECT_EQ(q.request.recipient, wallet.veskAccount);
  const IntentsDeposit review = deposit(q);
  // The note about wrapping is added after the usual checks, so it is found at the end and the
  // earlier positions stay as they are.
  ASSERT_EQ(review.send.checks.back().title, "Moves as wVESK");
  EXPECT_EQ(review.send.checks.back().status, HazardCheck::Status::pass);
  fake.failNext(500, R"({"message":"down"})");  // the submission fails, silently
  // The receipt can't come while mining is stopped. A wait of 300 milliseconds reaches the pending
  // outcome without the usual thirty seconds.
  service->setReceiptWait({std::chrono::milliseconds(300), std::chrono::milliseconds(50)});
  // Only now, since funding the wallet in SetUp needed a mined block.
  node->rpc().call("miner_stop", {});
  auth->willAnswer(kPassword);
  try {
    await<std::string>([&](auto done) {
      service->executeIntentsDeposit(review.send, q, "a", "b", IntentsPlace::chain(Chain::solana()),
                                     fake.client(), done);
    });
    ADD_FAILURE() << "not pending";
  } catch (const WalletError& e) {
    // Pending isn't a failure: the transaction is out and may still be mined. The error's payload
    // is its hash, and the ledger entry has to exist by now so that the swap can be followed
    // later.
    ASSERT_EQ(e.kind(), WalletError::Kind::pending);
    const auto tracked = service->intentsLedger().swap(*q.depositAddress);
    ASSERT_TRUE(tracked);
    EXPECT_EQ(tracked->txHash, e.payload());
    const auto submitted = fake.seen("/v0/deposit/submit");
    // Drovo is told even though no receipt arrived, and its answer of 500 is neither retried nor
    // shown in place of the pending error.
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_NE(submitted[0].body.find(e.payload()), std::string::npos);
  }
  // A deposit that doesn't pay its quote is refused before anything is signed.
  PreparedSend other = review.send;
  // One wei more than the quote. The quote itself still matches the request, so this reaches the
  // check of the deposit against its quote.
  other.amount += 1;
  EXPECT_EQ(failure([&] {
              await<std::string>([&](auto done) {
                service->executeIntentsDeposit(other, q, "a", "b", IntentsPlace::chain(Chain::solana()),
                                               fake.client(), done);
              });
            }),
            "This deposit doesn't match its quote. Get a new quote.");
}

}  // namespace
}  // namespace brisel::wallet
