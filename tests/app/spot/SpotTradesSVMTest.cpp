// Spot buys and sells carried out on a real runtime: LiteSVM behind the local JSON-RPC node that
// scripts/with-services starts (BRISEL_TEST_SVM_RPC). Jupiter's quote and swap endpoints are a local
// stand-in whose swap transactions the test builds: the aggregator's program is the SPL Token
// program's code loaded at its address, which moves tokens between the wallet's accounts and pool
// accounts the wallet may spend from. The swaps go through the wallet service's own swap path, with a
// stand-in between the service and the node that can hold a broadcast's answer until the app quits.
// Each row checks what the trade left: the spend against the daily limit, the activity row and the
// spot book.

#include "SpotFixture.h"

#include "../../wallet/ApiFake.h"
#include "../../wallet/LocalSvmNode.h"
#include "../../wallet/SvmNodeProxy.h"

#include "app/activity/ActivityLedger.h"
#include "app/kit/TradeFormat.h"
#include "app/spot/TradeBuy.h"
#include "platform/Base64.h"
#include "platform/UserDefaults.h"
#include "support/ScriptedAuthenticator.h"
#include "platform/TaskGroup.h"
#include "wallet/WalletError.h"
#include "wallet/defi/JupiterChecks.h"
#include "wallet/defi/JupiterSwap.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/SendLog.h"
#include "wallet/service/SpendLimit.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaTransaction.h"

#include <QCoreApplication>

#include <atomic>

namespace brisel::app {
namespace {

namespace Jup = wallet::Jupiter;
using nlohmann::json;
using wallet::SolanaInstruction;
using wallet::SolanaPublicKey;
using wallet::test::ApiFake;
using Kind = Toasts::Kind;

// Both the wallet's creation and each swap's signing are preceded by handing this to the scripted
// authenticator.
constexpr const char* kPassword = "correct horse";
constexpr std::uint64_t kLamports = 1'000'000'000;
// A million tokens at six decimals, far above what the swaps here take out, so a pool never runs
// dry.
constexpr std::uint64_t kPool = 1'000'000'000'000;

// Nine bytes of instruction data: the tag, then the value with its lowest byte first. le64(3, 258)
// gives 3, 2, 1 and six zeros.
platform::Bytes le64(std::uint8_t tag, std::uint64_t value) {
  platform::Bytes data{tag};
  for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return data;
}

// Runs the app's own trade, holdings, ledger and wallet code against the node. A test calls fund
// for a wallet, serve for the quote and the transaction, then starts a trade; settle waits for its
// review or toast, and approve carries the review out. That order matters: serve needs the
// accounts fund made, and a trade needs the answers serve set. Spends, rows and booked trades pile
// up across fund calls, so looping tests compare with counts taken before.
class SpotOnSVM : public wallet::test::LocalSvmTest {
 protected:
  void SetUp() override {
    LocalSvmTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this one has to stop
    // by itself. TearDown still runs then, with the proxy null.
    if (HasFatalFailure()) return;
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    std::filesystem::create_directories(home.cacheHome());
    auth = std::make_shared<support::ScriptedAuthenticator>();
    vault = std::make_shared<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth));
    proxy = std::make_unique<wallet::test::SvmNodeProxy>(url_, &main);
    defaults = std::make_shared<platform::UserDefaults>(settingsFile());
    // The service takes its node address from the settings, so this has to be stored for its
    // requests to pass through the proxy. The holdings model is given the node's own address and
    // is not affected when the proxy holds an answer.
    defaults->set(wallet::Chain::rpcSettingKey(wallet::Chain::solana().id), proxy->origin());
    // One limit is shared by the service, which records spends in it, and the policy, which judges
    // by it. With two, a swap's spend would not show in spentToday.
    limit = std::make_shared<wallet::SpendLimit>(defaults);
    service = serviceOn(defaults, limit);
    // The wallet's pending book, whose outcomes reach the activity rows as in the app.
    pending = service->pendingSends();
    pending->setSettled(ledger.settledListener());
    swaps = std::make_unique<wallet::WalletSwaps>(main, *service, jupiter());
    policy.emplace(limit, std::make_shared<wallet::AddressBook>(defaults), defaults);

    // On Solana only the program that owns an account may change its data. The mints and token
    // accounts are therefore created under the aggregator's address, which is passed along in each
    // call below, or the copied program could not move them.
    admin("brisel_copyProgram",
          {std::string(Jup::aggregatorProgram), "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA"});
    const std::string aggregator(Jup::aggregatorProgram);
    mint = wallet::test::Keypair::random().key;
    poolOwner = wallet::test::Keypair::random().key;
    // Six decimals, as test() declares. USDC has six too, so a rate between the two reads the same
    // in tokens as in base units; SOL has nine, so there it does not.
    admin("brisel_createMint",
          {mint.description(), 6, wallet::test::Keypair::random().key.description(), aggregator});
    admin("brisel_createMint",
          {std::string(Jup::usdcMint), 6, wallet::test::Keypair::random().key.description(), aggregator});
  }

  // A new first wallet holding `lamports` and `usdc` base units of USDC, with empty token accounts
  // and pools of both tokens it may spend from.
  void TearDown() override {
    // An operation a failed check left running ends first: its held answer goes, main runs.
    if (proxy) proxy->quit();
    // An operation may need jobs run on main before it can end, so main is drained while waiting.
    // A plain wait here could block for good.
    while (running > 0) {
      if (main.waitForJob(std::chrono::milliseconds(10))) main.drain();
    }
    // The count drops before the task posts its last job to main, so the task itself must still be
    // waited for.
    sheet.wait();
  }

  // The one settings file of a run. Opening it again with a new UserDefaults shows what has
  // reached the disk, which is how the quit test plays the next start.
  std::filesystem::path settingsFile() const { return home.configHome() / "defaults.json"; }
  // Settings and limit are parameters so that a second service can be built on copies read afresh
  // from the file, while the vault stays shared. Its clock is the fixture's fixed `now`.
  std::unique_ptr<wallet::WalletService> serviceOn(std::shared_ptr<platform::UserDefaults> settings,
                                                   std::shared_ptr<wallet::SpendLimit> spends) {
    return std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(settings), std::move(spends),
        std::make_shared<wallet::SendLog>(settings), settings, wallet::test::testTransport(),
        [this] { return now; });
  }

  void fund(std::uint64_t lamports, std::uint64_t usdc = 0) {
    const std::string aggregator(Jup::aggregatorProgram);
    // The answer has to be lined up before create, which runs through at once with no one to type.
    auth->willAnswer(kPassword);
    record = vault->create("Spot " + std::to_string(++made), 12);
    // The wallet was made in the vault directly, behind the service's back, so the service has to
    // read the vault again to know it.
    service->reload();
    owner = *SolanaPublicKey::parse(record->solanaAddress);
    if (lamports) admin("brisel_airdrop", {owner.description(), lamports});
    // Mints `amount` into a token account of `who` and returns that account's address. An amount
    // of 0 still gives an account, which a swap needs as a place for its output.
    const auto account = [&](const SolanaPublicKey& who, const std::string& m, std::uint64_t amount,
                             std::optional<SolanaPublicKey> delegate = std::nullopt) {
      json params = {who.description(), m, amount, aggregator};
      if (delegate) params.push_back(delegate->description());
      return *SolanaPublicKey::parse(admin("brisel_mintTo", params).get<std::string>());
    };
    // The pool belongs to poolOwner with the wallet as delegate. The token program accepts a
    // delegate as a transfer's authority, so the wallet's single signature covers both legs of a
    // swap: what it pays and what the pool pays out.
    testPool = account(poolOwner, mint.description(), kPool, owner);
    usdcPool = account(poolOwner, std::string(Jup::usdcMint), kPool, owner);
    walletTest = account(owner, mint.description(), 0);
    walletUSDC = account(owner, std::string(Jup::usdcMint), usdc);
    // The holdings come first because TradeBuy is built on a reference to them. Whoever replaces
    // the model must build the trades again too.
    holdingsModel = holdingsOn(url_);
    trades = tradesOn(*holdingsModel);
    wallets = {*record};
  }

  std::unique_ptr<SolanaHoldings> holdingsOn(const std::string& rpc) { return holdingsOn(rpc, book); }
  // Takes the book so that a test can pair a model with one read again from the files, instead of
  // the fixture's.
  std::unique_ptr<SolanaHoldings> holdingsOn(const std::string& rpc, SpotBook& spotBook) {
    return std::make_unique<SolanaHoldings>(SolanaHoldings::Services{
        .main = main,
        .wakeups = wakeups,
        .tokens = tokens,
        .book = spotBook,
        .wallets = [this] { return wallets; },
        .reads = std::make_shared<wallet::SolanaTokenReads>(wallet::SolanaTokenReads::Options{
            .rpc = rpc,
            .transport = wallet::test::testTransport(),
            .http = std::make_shared<wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
            .priceBase = jupiterAPI.api(),
            .pause = [](double, std::stop_token) {}}),
        .now = [this] { return now; },
        .landed = [this](const std::string& signature, std::stop_token stop) -> std::optional<bool> {
          // Three answers are kept apart: none while the node doesn't know the signature, true
          // when it landed and worked, false when it landed and failed. Turning "unknown" into
          // false would treat a swap still under way as a failed one.
          const auto status = client().signatureStatus(signature, stop, true);
          if (!status) return std::nullopt;
          return status->success;
        }});
  }

  std::unique_ptr<TradeBuy> tradesOn(SolanaHoldings& model) {
    return std::make_unique<TradeBuy>(TradeBuy::Services{
        .main = main,
        .toasts = toasts,
        .tokens = tokens,
        .holdings = model,
        .ledger = ledger,
        .funds = [this]() -> std::optional<TradeBuy::Funds> {
          // The stand-in program's accounts are read one by one: the node lists only the token
          // programs' accounts of an owner.
          return TradeBuy::Funds{
              record->id, owner.description(), static_cast<double>(client().balance(owner)) / 1e9,
              static_cast<double>(client().tokenAccountAmount(walletUSDC).value_or(0)) / 1e6};
        },
        .walletSOLPrice = [] { return std::optional<double>(150); },
        .policy = [this] { return policy; },
        .approve = [this](core::Approval a) { approval = std::move(a); },
        .fund = [this](TradeBuy::FundGoal g) { goal = std::move(g); },
        .quote = [this](const Jup::Token& from, const Jup::Token& to, std::uint64_t amount, int bps,
                        std::stop_token stop) { return jupiter().quote(from, to, amount, bps, stop); },
        .execute =
            [this](const Jup::Quote& quote, const platform::Uuid& walletID,
                   const wallet::ReviewedSpend& spend, std::stop_token stop,
                   const wallet::SendRecorder::Alongside& row) {
              // Signing asks for the password again, so each execution gets an answer of its own.
              auth->willAnswer(kPassword);
              return swaps->executeJupiter(quote, walletID, spend, stop, row);
            },
        .now = [this] { return now; },
        .locale = [] { return std::string("en_US"); }});
  }

  // SetUp hands such a client to the swaps before any serve call. The answers are picked as
  // requests come in, so a later serve still applies to it.
  Jup::Client jupiter() const {
    return Jup::Client(jupiterAPI.api(), std::make_shared<platform::HttpSession>());
  }
  // The mint is the one created on the node, so the quote's output and the chain's accounts agree.
  // Passing false brings in the warnings for unverified tokens.
  Jup::Token test(bool verified = true) const {
    return {mint.description(), "TEST", "Test token", 6, verified};
  }

  // The token program's Transfer: source, destination, then the authority. The two flags are
  // signer and writable, so both accounts are written and only the wallet signs. Amounts are in
  // base units.
  SolanaInstruction move(const SolanaPublicKey& from, const SolanaPublicKey& to, std::uint64_t amount) const {
    return SolanaInstruction{*SolanaPublicKey::parse(Jup::aggregatorProgram),
                             {{from, false, true}, {to, false, true}, {owner, true, false}},
                             le64(3, amount)};
  }
  // Jupiter's stand-in: quotes what is asked at `rate` output units per input unit with `impact`,
  // and answers each swap request with `instructions` as the wallet's unsigned transaction.
  void serve(std::vector<SolanaInstruction> steps, double rate, std::string impact = "0.001") {
    std::vector<SolanaInstruction> all = {SolanaInstruction::setComputeUnitLimit(200'000),
                                          SolanaInstruction::setComputeUnitPrice(1000)};
    all.insert(all.end(), steps.begin(), steps.end());
    // Built once, here, with the wallet, its accounts and the blockhash of this moment, so fund
    // has to come before serve. The same bytes answer each later swap request whatever amount was
    // quoted: the caller's steps must match the amount the test types.
    const wallet::SolanaTransaction tx(
        wallet::SolanaMessage(owner, std::move(all), client().latestBlockhash().hash));
    const std::string encoded = platform::base64Encode(tx.serialized());
    // Captured by copy, because requests arrive after serve has returned.
    jupiterAPI.respondWith([=](const ApiFake::Request& request) {
      if (request.path != "/swap/v1/quote")
        return ApiFake::Answer{200, json{{"swapTransaction", encoded}}.dump()};
      std::map<std::string, std::string> q(request.query.begin(), request.query.end());
      // Both sides are base units, and the result is cut to a whole number. 1 SOL is 1,000,000,000
      // in, times 0.25 is 250,000,000 out, or 250 TEST; 10 USDC is 10,000,000 in and 2,500,000
      // out, or 2.5 TEST.
      const auto in = std::stoull(q["amount"]);
      return ApiFake::Answer{200, json{{"inputMint", q["inputMint"]},
                                       {"inAmount", q["amount"]},
                                       {"outputMint", q["outputMint"]},
                                       {"outAmount", std::to_string(static_cast<std::uint64_t>(in * rate))},
                                       {"swapMode", "ExactIn"},
                                       {"slippageBps", 50},
                                       {"priceImpactPct", impact}}
                                      .dump()};
    });
  }

  // Waits for the quote task to end in a review or a toast (the rows clear the toasts first).
  void settle() {
    // Running out of time ends the wait without a failure, so callers check the approval or the
    // toasts right after.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The "quoting" toast is only a stage on the way, so it doesn't count as an end. An approval
    // left from an earlier trade does, and would end the wait at once: reset it before starting
    // another trade.
    const auto waiting = [&] {
      return !approval && (toasts.shown.empty() || toasts.shown.back() == TradeBuy::quotingText);
    };
    while (waiting() && std::chrono::steady_clock::now() < deadline) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
  }
  // Like settle, but for a given condition, and it fails on a timeout. The ASSERT leaves only this
  // function; the calling test runs on. The short waits let a condition set by another thread be
  // noticed even when no job reaches main.
  void until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
    ASSERT_TRUE(done());
  }
  // The approval sheet's part: the operation on a task of its own, which quitting stops, while the
  // main thread runs here. Its signature, or its failure's sentence.
  struct Performed {
    std::string out, failure = "(none)";
    // Set after `out` or `failure` is written. A reader that sees it true may read both strings
    // without a lock.
    std::atomic<bool> done = false;
  };
  std::shared_ptr<Performed> perform() {
    auto performed = std::make_shared<Performed>();
    ++running;
    // The task holds its own copies of the result pointer and of the operation, so resetting
    // `approval` meanwhile doesn't pull them away.
    sheet.spawn([this, performed, operation = approval->perform](std::stop_token) {
      try {
        performed->out = (*operation)();
      } catch (const std::exception& e) {
        performed->failure = e.what();
      }
      performed->done = true;
      --running;
      // An empty job that wakes main from waitForJob, so the end is noticed without sitting out
      // the wait.
      main.post([] {});
    });
    return performed;
  }
  std::string finish(const std::shared_ptr<Performed>& performed) {
    until([&] { return performed->done.load(); });
    // Runs what the operation posted to main just before it ended, so the rows and books are up to
    // date when the caller looks.
    main.drain();
    return performed->out.empty() ? performed->failure : performed->out;
  }
  // Gives a signature or a failure's sentence in the same string. Tests expecting success
  // therefore look the result up on the node, where a sentence would not be found.
  std::string approve() { return finish(perform()); }
  // Measured at the fixed `now`, the service's clock too, so no spend slips out of the 24-hour
  // window during a slow run.
  double spentToday() const { return limit->spentLast24h(now)->toDouble(); }

  // Members are built in this order: the home before what opens files in it, the files before the
  // book and the ledger that read them.
  brisel::test::TempHome home;
  // Runs its jobs only when a test drains it, so nothing changes on main between two checks.
  support::ManualExecutor main;
  spot_test::SpotWakeups wakeups;
  spot_test::SpotToasts toasts;
  platform::Date now = platform::Date::now();
  LocalJSON files{home.dataHome() / "Brisel", toasts, main};
  SpotBook book{files};
  ActivityLedger ledger{files, nullptr};
  JupiterTokens tokens{{.main = main, .api = nullptr, .cache = std::nullopt}};
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<wallet::KeyVault> vault;
  // Between the service and the node: passes every request on, and holds a broadcast's answer (the
  // node has the transaction) when asked to, until the app quits.
  std::unique_ptr<wallet::test::SvmNodeProxy> proxy;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::SpendLimit> limit;
  std::unique_ptr<wallet::WalletService> service;
  std::shared_ptr<wallet::PendingSends> pending;
  std::unique_ptr<wallet::WalletSwaps> swaps;
  std::optional<wallet::SpendPolicy> policy;
  ApiFake jupiterAPI;
  SolanaPublicKey mint{SolanaPublicKey::Bytes32{}}, poolOwner{SolanaPublicKey::Bytes32{}};
  SolanaPublicKey owner{SolanaPublicKey::Bytes32{}}, testPool{SolanaPublicKey::Bytes32{}},
      usdcPool{SolanaPublicKey::Bytes32{}}, walletTest{SolanaPublicKey::Bytes32{}},
      walletUSDC{SolanaPublicKey::Bytes32{}};
  std::optional<wallet::WalletRecord> record;
  std::vector<wallet::WalletRecord> wallets;
  int made = 0;
  std::unique_ptr<SolanaHoldings> holdingsModel;
  std::unique_ptr<TradeBuy> trades;
  std::optional<core::Approval> approval;
  std::optional<TradeBuy::FundGoal> goal;
  std::atomic<int> running = 0;
  platform::TaskGroup sheet;  // last: its operations stop and end before the rest goes
};

// The pairs sit on both sides of each limit. Paying 1 SOL needs 1.01, so 1.009 is refused; paying
// USDC needs 0.005 SOL for the fee, so 0.0049 is refused and also sets a goal to fund SOL. A SOL
// buy that is merely too large sets no goal.
TEST_F(SpotOnSVM, BuysPaidWithSOLAndUSDC) {
  struct Case {
    const char* name;
    std::uint64_t lamports, usdc;
    bool payUSDC;
    const char* typed;
    std::optional<std::string> toast;  // the refusal; none: it lands
    std::optional<TradeBuy::FundGoal> goal;
    double usd;          // the spend once landed
    const char* what;    // the activity row
    const char* booked;  // base units booked
  } cases[] = {
      {"1 SOL with 1.01 SOL", 1'010'000'000, 0, false, "1", std::nullopt, std::nullopt, 150,
       "Bought about 250 TEST with 1 SOL", "250000000"},
      {"1 SOL with 1.009 SOL", 1'009'000'000, 0, false, "1",
       "Keep about 0.01 SOL for fees. Try a smaller amount.", std::nullopt, 0, "", ""},
      {"10 USDC with 0.005 SOL", 5'000'000, 20'000'000, true, "10", std::nullopt, std::nullopt, 10,
       "Bought about 2.5 TEST with 10 USDC", "2500000"},
      {"10 USDC with 0.0049 SOL", 4'900'000, 20'000'000, true, "10",
       "Add a little SOL on Solana first. It pays the network fee.",
       TradeBuy::FundGoal::token("solana", "SOL"), 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fund(c.lamports, c.usdc);
    approval.reset();
    goal.reset();
    toasts.shown.clear();
    // The limit, the ledger and the book are shared by all rows of the loop, so only the change a
    // row makes can be checked.
    const double spentBefore = spentToday();
    const auto rowsBefore = ledger.items().size();
    const auto booksBefore = book.trades().size();
    // The steps move what the quote will promise: 10 USDC in and 2.5 TEST out, or 1 SOL in and 250
    // TEST out.
    if (c.payUSDC)
      serve({move(walletUSDC, usdcPool, 10'000'000), move(testPool, walletTest, 2'500'000)}, 0.25);
    else
      serve(
          {SolanaInstruction::transfer(owner, poolOwner, kLamports), move(testPool, walletTest, 250'000'000)},
          0.25);
    trades->buyOnSolana(test(), c.payUSDC, 0, c.typed, std::nullopt);
    settle();
    EXPECT_EQ(goal, c.goal);
    // A refusal must leave no trace: no review, no spend, no row and no booked trade.
    if (c.toast) {
      EXPECT_EQ(toasts.shown, std::vector<std::string>{*c.toast});
      EXPECT_FALSE(approval);
      EXPECT_EQ(spentToday(), spentBefore);
      EXPECT_EQ(ledger.items().size(), rowsBefore);
      EXPECT_EQ(book.trades().size(), booksBefore);
      continue;
    }
    ASSERT_TRUE(approval) << (toasts.shown.empty() ? "" : toasts.shown.back());
    const std::string signature = approve();
    ASSERT_TRUE(client().signatureStatus(signature)) << signature;
    EXPECT_DOUBLE_EQ(spentToday() - spentBefore, c.usd);
    ASSERT_EQ(ledger.items().size(), rowsBefore + 1);
    // The ledger has its newest row first, while the book read below has its newest trade last.
    EXPECT_EQ(ledger.items().front().what, c.what);
    EXPECT_EQ(ledger.items().front().status, "Confirmed");
    EXPECT_EQ(ledger.items().front().id, signature);
    // Booking follows the reading of what arrived, which can end after the operation itself, so it
    // is waited for.
    until([&] { return book.trades().size() == booksBefore + 1; });
    EXPECT_EQ(book.trades().back().tokens, c.booked) << "what arrived on chain";
    EXPECT_EQ(book.trades().back().tx, signature);
    EXPECT_EQ(client().tokenAccountAmount(walletTest), wallet::UInt128{std::stoull(c.booked)});
  }
}

// An impact of exactly 0.15 still passes, with a warning; 0.151 is refused before any review. The
// 1 SOL buy counts as $150, so a daily limit of 100 blocks it and 500 lets it through.
TEST_F(SpotOnSVM, ImpactPolicyAndAnUnverifiedTokensWarnings) {
  struct Case {
    const char* name;
    const char* impact;
    double dailyLimit;
    bool verified;
    // "policy" is a marker, not the text: the sentence expected is asked of the policy itself when
    // the row is checked.
    std::optional<std::string> toast;
    std::vector<std::string> warnings;  // in order; checked when there is no toast
  } cases[] = {
      {"impact 0.15",
       "0.15",
       500,
       true,
       std::nullopt,
       {"Price impact is 15.0%. You get noticeably less than the market price."}},
      {"impact 0.151",
       "0.151",
       500,
       true,
       "Price impact is 15.1%, so Brisel won't send it. Try a smaller amount.",
       {}},
      {"a policy block", "0.001", 100, true, "policy", {}},
      {"an unverified token", "0.06", 500, false, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fund(1'100'000'000);
    // Spends carry over from row to row. The first leaves 150, so the last one brings the day to
    // 300, still under its 500. Further buying rows would need a higher limit.
    limit->setDailyLimitUSD(*wallet::Decimal::fromDouble(c.dailyLimit));
    approval.reset();
    toasts.shown.clear();
    const double spentBefore = spentToday();
    const auto rowsBefore = ledger.items().size();
    const auto booksBefore = book.trades().size();
    serve({SolanaInstruction::transfer(owner, poolOwner, kLamports), move(testPool, walletTest, 250'000'000)},
          0.25, c.impact);
    wallet::TokenCheck audit;
    audit.liquidity = 20'000;  // thin: a warning, no refusal
    audit.mintAuthority = false;
    audit.freezeAuthority = false;
    std::vector<std::string> expected = c.warnings;
    // The order expected is the warning naming the full mint, then the audit's own, then the
    // impact. The audit's line about the verified list is left out, since the first warning
    // already says it.
    if (!c.verified) {
      expected = {
          "TEST is NOT on Jupiter's verified list. Anyone can make a token with this name. Check its full "
          "mint is the one you mean: " +
          mint.description()};
      for (const auto& w : audit.warnings([](double v) { return tradeCompactUSD(v, "en_US"); }, now)) {
        if (!w.starts_with("Not on Jupiter's verified list")) expected.push_back(w);
      }
      expected.push_back("Price impact is 6.0%. You get noticeably less than the market price.");
    }
    trades->buyOnSolana(test(c.verified), false, 0, "1", c.verified ? std::nullopt : std::optional(audit));
    settle();
    if (c.toast) {
      ASSERT_EQ(toasts.shown.size(), 1u);
      // Nothing was spent by the refused trade, so asking the policy now gives the answer the
      // trade got. Only the first block is shown.
      if (*c.toast == "policy")
        EXPECT_EQ(toasts.shown[0],
                  policy->evaluate(150, std::nullopt, wallet::ActionOrigin::user, now).blocks.front());
      else
        EXPECT_EQ(toasts.shown[0], *c.toast);
      EXPECT_FALSE(approval);
      EXPECT_EQ(spentToday(), spentBefore);
      EXPECT_EQ(ledger.items().size(), rowsBefore);
      EXPECT_EQ(book.trades().size(), booksBefore);
      continue;
    }
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->warnings, expected);
    const std::string signature = approve();
    ASSERT_TRUE(client().signatureStatus(signature)) << signature;
    EXPECT_DOUBLE_EQ(spentToday() - spentBefore, 150);
    EXPECT_EQ(ledger.items().size(), rowsBefore + 1);
    until([&] { return book.trades().size() == booksBefore + 1; });
  }
}

// The refusals run first and must not ask for a quote. After them come a real sale of one base
// unit and a USDC sale that stops at its review.
TEST_F(SpotOnSVM, Sales) {
  fund(1'000'000'000);
  const auto three = *SolanaPublicKey::parse(admin("brisel_mintTo", {owner.description(), mint.description(),
                                                                     3, std::string(Jup::aggregatorProgram)})
                                                 .get<std::string>());
  // The wallet's test tokens may be in another account now: the holding is read from the chain.
  const auto held = [&](wallet::UInt128 amount, bool frozen = false, std::string id = "") {
    // Built by hand rather than read from the model, so amount, frozen state and mint can be set
    // freely, even to what the wallet doesn't hold.
    SolanaHoldings::Holding h;
    h.id = id.empty() ? mint.description() : id;
    h.symbol = id == Jup::usdcMint ? "USDC" : "TEST";
    h.name = h.symbol;
    h.decimals = 6;
    h.amount = amount;
    h.frozen = frozen;
    h.verified = true;
    return h;
  };
  // 25% of 3 base units is 0.75, cut to 0, hence the "too little" toast. 30% would be cut to 0 as
  // well, yet ends without a toast: that percentage is turned away before the amount is looked at.
  struct Case {
    const char* name;
    SolanaHoldings::Holding holding;
    int percent;
    std::optional<std::string> toast;
    std::optional<Kind> kind;
  } cases[] = {
      {"25% of 3", held(3), 25, "That's too little TEST to sell", Kind::info},
      {"30%", held(3), 30, std::nullopt, std::nullopt},
      {"frozen", held(3, true), 100, std::string(TradeBuy::frozenText), Kind::error},
      {"wrapped SOL", held(3, false, std::string(Jup::solMint)), 100, std::string(TradeBuy::wrappedText),
       Kind::info},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.shown.clear();
    toasts.kinds.clear();
    const auto asked = jupiterAPI.requests().size();
    trades->sellOnSolana(c.holding, c.percent, true);
    main.drain();
    EXPECT_EQ(jupiterAPI.requests().size(), asked) << "no quote";
    if (c.toast) {
      EXPECT_EQ(toasts.shown, std::vector<std::string>{*c.toast});
      EXPECT_EQ(toasts.kinds.front(), c.kind);
    } else {
      EXPECT_TRUE(toasts.shown.empty());
    }
  }
  EXPECT_TRUE(ledger.items().empty());
  EXPECT_TRUE(book.trades().empty());

  // 50 % of 3 base units sells 1, for USDC from the pool.
  serve({move(three, testPool, 1), move(usdcPool, walletUSDC, 2'000'000)}, 2'000'000);
  const auto tokensBefore = *client().tokenAccountAmount(three);
  toasts.shown.clear();
  // 3 × 50% is 1.5, cut to 1. The quote answers 1 × 2,000,000 base units, which is 2 USDC, and the
  // sale counts as $2 against the daily limit.
  trades->sellOnSolana(held(3), 50, true);
  settle();
  ASSERT_TRUE(approval) << (toasts.shown.empty() ? "" : toasts.shown.back());
  EXPECT_EQ(approval->kind, "Sell");
  // Shows what will really be sold, one base unit at six decimals, beside the percentage that was
  // asked.
  EXPECT_EQ(approval->lines[0], (std::vector<std::string>{"You sell", "0.000001 TEST (50%)"}));
  const std::string signature = approve();
  ASSERT_TRUE(client().signatureStatus(signature)) << signature;
  EXPECT_EQ(*client().tokenAccountAmount(three), tokensBefore - 1);
  EXPECT_DOUBLE_EQ(spentToday(), 2);
  ASSERT_EQ(ledger.items().size(), 1u);
  EXPECT_EQ(ledger.items()[0].what, "Sold 0.000001 TEST for about 2 USDC");
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_TRUE(book.trades()[0].sell);
  EXPECT_EQ(book.trades()[0].tokens, "1");
  EXPECT_EQ(book.trades()[0].usd, 2);
  ASSERT_TRUE(holdingsModel->lastDone());
  EXPECT_EQ(holdingsModel->lastDone()->detail, "Sold 0.000001 TEST");

  // USDC is sold for SOL whatever the payout asked.
  serve({}, 0.01);
  // The finished sale's review is still stored, and settle would take it for the new one.
  approval.reset();
  toasts.shown.clear();
  const auto asked = jupiterAPI.requests().size();
  // The wallet holds less USDC than this. That doesn't matter here, as the review is never
  // approved and only the quote request is looked at.
  trades->sellOnSolana(held(5'000'000, false, std::string(Jup::usdcMint)), 100, true);
  settle();
  ASSERT_TRUE(approval);
  const auto requests = jupiterAPI.requests();
  ASSERT_GT(requests.size(), asked);
  // The count taken before the sale is the index of the first request after it, the quote. The
  // check above keeps that index in range.
  std::map<std::string, std::string> q(requests[asked].query.begin(), requests[asked].query.end());
  EXPECT_EQ(q["inputMint"], Jup::usdcMint);
  EXPECT_EQ(q["outputMint"], Jup::solMint);
}

// Two records wait for this swap and settle by separate ways: the wallet's pending book, which
// turns the row to "Confirmed", and the spot book's waiting list, which only a holdings refresh
// empties.
TEST_F(SpotOnSVM, APendingSwapIsBookedOnceFoundLanded) {
  fund(1'100'000'000);
  service->setConfirmationWait(std::chrono::duration<double>(0));  // sent, never seen confirmed in time
  serve({SolanaInstruction::transfer(owner, poolOwner, kLamports), move(testPool, walletTest, 250'000'000)},
        0.25);
  trades->buyOnSolana(test(), false, 0, "1", std::nullopt);
  settle();
  ASSERT_TRUE(approval);
  // Comes back as a failure although the node has the transaction, because the wait for its
  // confirmation is zero.
  const std::string failure = approve();
  ASSERT_EQ(ledger.items().size(), 1u);
  EXPECT_EQ(ledger.items()[0].status, "Confirming");
  const std::string signature = ledger.items()[0].id;
  // Its book entry stays for a look-up, which tells its row as it lets the entry go.
  ASSERT_EQ(pending->entries().size(), 1u);
  EXPECT_EQ(pending->entries()[0].hash, signature);
  // Plays the look-up's part by reporting the signature as landed.
  pending->settle(signature, true);
  EXPECT_EQ(ledger.items()[0].status, "Confirmed");
  EXPECT_TRUE(pending->entries().empty());
  EXPECT_NE(failure.find("Sent, still confirming"), std::string::npos) << failure;
  // The spend stays counted while the outcome is unknown, and the trade is not booked even now
  // that the row is confirmed.
  EXPECT_DOUBLE_EQ(spentToday(), 150);
  EXPECT_TRUE(book.trades().empty());
  EXPECT_FALSE(holdingsModel->lastDone());
  ASSERT_EQ(book.waiting().size(), 1u);

  bool refreshed = false;
  holdingsModel->refresh(true, [&] { refreshed = true; });
  // Both conditions are needed: the refresh may report back while waiting trades are still being
  // looked up.
  until([&] { return refreshed && !holdingsModel->settling(); });
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_EQ(book.trades()[0].tx, signature);
  EXPECT_EQ(book.trades()[0].tokens, "250000000");
  EXPECT_TRUE(book.waiting().empty());
}

TEST_F(SpotOnSVM, NoArrivalSeenFallsBackToTheQuote) {
  fund(1'100'000'000);
  // The holdings' reads reach no node: what arrived can't be read.
  holdingsModel = holdingsOn("http://127.0.0.1:9");
  // The trades held a reference to the model just replaced, so they are built again on the new
  // one.
  trades = tradesOn(*holdingsModel);
  serve({SolanaInstruction::transfer(owner, poolOwner, kLamports), move(testPool, walletTest, 250'000'000)},
        0.2);
  trades->buyOnSolana(test(), false, 0, "1", std::nullopt);
  settle();
  ASSERT_TRUE(approval);
  approve();
  // The quote says 200 TEST at this rate while the transaction moves 250, so the booked amount
  // shows which of the two was used.
  until([&] { return book.trades().size() == 1; });
  EXPECT_EQ(book.trades()[0].tokens, "200000000") << "the quote's amount, not the 250 that came";
  ASSERT_TRUE(holdingsModel->lastDone());
  EXPECT_EQ(holdingsModel->lastDone()->got, 200);
}

// Quitting while the node holds a buy's answer, then the next start. Everything that counts the swap
// is in the files from before the broadcast, so a kill at that moment leaves what a quit leaves: its
// spend, its pending-book entry under its review, its row reading "Confirming" and its trade waiting.
// The next start settles them from the chain: the row reads confirmed, the trade is booked once, and
// the spend counts once.
TEST_F(SpotOnSVM, ABuyQuitDuringItsBroadcastIsCountedOnceThroughTheNextStart) {
  fund(1'100'000'000);
  serve({SolanaInstruction::transfer(owner, poolOwner, kLamports), move(testPool, walletTest, 250'000'000)},
        0.25);
  trades->buyOnSolana(test(), false, 0, "1", std::nullopt);
  settle();
  ASSERT_TRUE(approval);
  // Has to be set before the operation starts, or the broadcast could pass with its answer already
  // given.
  proxy->set(wallet::test::SvmNodeProxy::Broadcast::heldUntilQuit);
  // Not approve(), which would wait for an end that the held answer keeps from coming.
  const auto performed = perform();
  // From here on the node has the transaction and the app has no answer.
  until([&] { return proxy->taken(); });

  // What the next start reads from the files, as a kill now would leave them.
  const auto onDisk = [&] {
    // Each call opens the files anew and copies out what they hold, so it shows what was saved and
    // not what the fixture's objects have in memory.
    struct {
      std::optional<wallet::Decimal> spent;
      std::vector<wallet::PendingSends::Entry> pending;
      std::vector<ActivityItem> rows;
      std::vector<SpotTrade> waiting, booked;
    } files_{};
    const auto settings = std::make_shared<platform::UserDefaults>(settingsFile());
    files_.spent = wallet::SpendLimit(settings).spentLast24h(now);
    files_.pending = wallet::PendingSends(settings).entries();
    files_.rows = ActivityLedger(files, nullptr).items();
    const SpotBook onFile(files);
    files_.waiting = onFile.waiting();
    files_.booked = onFile.trades();
    return files_;
  };
  const auto atBroadcast = onDisk();
  ASSERT_EQ(atBroadcast.pending.size(), 1u);
  // The signature is taken from the saved entry, since the operation has not returned one yet.
  const std::string signature = atBroadcast.pending[0].hash;
  // Run while the answer is held and again after the quit. Both must find the same state, 1 SOL at
  // 150 being the spend of 150.
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const auto left = onDisk();
    EXPECT_EQ(left.spent, wallet::Decimal(150));
    ASSERT_EQ(left.pending.size(), 1u);
    EXPECT_EQ(left.pending[0].hash, signature);
    EXPECT_TRUE(left.pending[0].review);
    ASSERT_EQ(left.rows.size(), 1u);
    EXPECT_EQ(left.rows[0].id, signature);
    EXPECT_EQ(left.rows[0].status, "Confirming");
    ASSERT_EQ(left.waiting.size(), 1u);
    EXPECT_EQ(left.waiting[0].tx, signature);
    EXPECT_EQ(left.waiting[0].tokens, "250000000") << "the quote's amount";
    EXPECT_EQ(left.waiting[0].usd, 150);
    EXPECT_TRUE(left.booked.empty());
  };
  check("as the broadcast went out");

  sheet.requestStop();  // the app quits
  proxy->quit();
  // The quit must read as sent and not as failed; a failure could take back a spend that did go
  // out.
  EXPECT_NE(finish(performed).find("Sent, still confirming"), std::string::npos);
  check("after the quit");

  // The next start: the wallet, the activity and the spot book read again from the files.
  trades.reset();
  // Users go before what they refer to: the trades before the holdings, the swaps before the
  // service.
  holdingsModel.reset();
  swaps.reset();
  service.reset();
  const auto settings = std::make_shared<platform::UserDefaults>(settingsFile());
  const auto spends = std::make_shared<wallet::SpendLimit>(settings);
  ActivityLedger rows(files, nullptr);
  SpotBook spotBook(files);
  const auto next = serviceOn(settings, spends);
  // The listener has to be in place before the look-up starts, or an outcome found then would not
  // reach the row.
  next->pendingSends()->setSettled(rows.settledListener());
  bool looked = false;
  next->settlePendingSends(std::vector<wallet::Chain>{wallet::Chain::solana()}, [&] { looked = true; });
  until([&] { return looked; });
  EXPECT_TRUE(next->pendingSends()->entries().empty());
  ASSERT_EQ(rows.items().size(), 1u);
  EXPECT_EQ(rows.items()[0].status, "Confirmed");
  // The wallet's look-up settled only the row. The trade is booked by this model, which works on
  // the newly read book.
  const auto model = holdingsOn(url_, spotBook);
  bool refreshed = false;
  model->refresh(true, [&] { refreshed = true; });
  until([&] { return refreshed && !model->settling(); });
  ASSERT_EQ(spotBook.trades().size(), 1u);
  EXPECT_EQ(spotBook.trades()[0].tx, signature);
  EXPECT_TRUE(spotBook.waiting().empty());
  // Read through the new limit, so it shows that settling the entry did not add the spend a second
  // time.
  EXPECT_EQ(spends->spentLast24h(now), wallet::Decimal(150)) << "counted once";
  // A second swap would have left 500,000,000 here.
  EXPECT_EQ(client().tokenAccountAmount(walletTest), wallet::UInt128{250'000'000}) << "landed once";
}

// A buy whose trade can't be put in the waiting file is never signed into a broadcast: nothing is
// spent, no row stays, and the wallet keeps its tokens.
TEST_F(SpotOnSVM, ABuyWhoseWaitingTradeCantBeWrittenIsNotSent) {
  fund(1'100'000'000);
  serve({SolanaInstruction::transfer(owner, poolOwner, kLamports), move(testPool, walletTest, 250'000'000)},
        0.25);
  files.hold(SpotBook::waitingFile);  // as after a read error: no save this run
  trades->buyOnSolana(test(), false, 0, "1", std::nullopt);
  settle();
  // The review still appears, because the waiting trade is written only once the operation runs.
  ASSERT_TRUE(approval);
  // The recorder's sentence with the spot book's reason in brackets, so the user learns both that
  // nothing was sent and why.
  EXPECT_EQ(approve(), std::string(wallet::SendRecorder::notRecordedText) + " (" +
                           std::string(SpotBook::notKeptText) + ")");
  EXPECT_DOUBLE_EQ(spentToday(), 0);
  EXPECT_TRUE(ledger.items().empty());
  EXPECT_TRUE(pending->entries().empty());
  // The node would have taken this transaction, so an empty account shows that it was not
  // broadcast.
  EXPECT_EQ(client().tokenAccountAmount(walletTest), wallet::UInt128{0});
}

}  // namespace
}  // namespace brisel::app
