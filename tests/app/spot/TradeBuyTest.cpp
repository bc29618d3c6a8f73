// Buying and selling over local stand-ins of Jupiter's quotes and a Solana node: the checks before
// a quote (each one toast, or the funding sheet), the quote's policy and impact limits, the review's
// lines, checks and warnings, and what an approved trade leaves behind: the spend, the activity row,
// the spot book's trade and the result the screen shows, also when the swap ends pending.

#include "SpotFixture.h"

#include "app/activity/ActivityLedger.h"
#include "app/kit/TradeFormat.h"
#include "app/spot/TradeBuy.h"
#include "platform/UserDefaults.h"
#include "wallet/WalletError.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/SpendLimit.h"
#include "support/ProcessLocale.h"

#include <QCoreApplication>

namespace brisel::app {
namespace {

namespace Jup = wallet::Jupiter;
using brisel::test::spotToken;
using nlohmann::json;
using Kind = Toasts::Kind;

// Real Solana keys, so the node's balance reads are asked.
constexpr const char* kOwner = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
constexpr const char* kMint = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";
constexpr const char* kSig =
    "5sigXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";

// The services are lambdas over the fixture's members, read when the trade calls them, so a test
// can change funds, price or outcome after SetUp and the next trade sees it. The execute lambda
// plays the wallet: it calls the trade's record hooks in order and copies what the files hold at
// that moment.
class Trades : public spot_test::SpotTest {
 protected:
  void SetUp() override {
    wallets = {wallet(kOwner)};
    pause = [](double, std::stop_token) {};
    // A signature listed in outcomes gets its own answer, even an empty one; others get the shared
    // outcome. True is landed, false is failed, and empty is not seen yet.
    landed = [this](const std::string& tx, std::stop_token) -> std::optional<bool> {
      std::lock_guard guard(lookups);
      if (const auto found = outcomes.find(tx); found != outcomes.end()) return found->second;
      return outcome;
    };
    model = holdings();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "defaults.json");
    limit = std::make_shared<wallet::SpendLimit>(defaults);
    // The policy shares the limit object and the defaults with the test, so a daily limit set
    // through `limit` later on is the one a trade is judged by.
    policy.emplace(limit, std::make_shared<wallet::AddressBook>(defaults), defaults);
    // Built last, since the services take *model by dereference and copy the policy on request;
    // both must exist before a trade runs.
    trade = std::make_unique<TradeBuy>(TradeBuy::Services{
        .main = main,
        .toasts = toasts,
        .tokens = tokens,
        .holdings = *model,
        .ledger = ledger,
        .funds = [this] { return funds; },
        .walletSOLPrice = [this] { return solUSD; },
        .policy = [this] { return policy; },
        .approve = [this](core::Approval a) { approval = std::move(a); },
        .fund = [this](TradeBuy::FundGoal g) { goal = std::move(g); },
        .quote = [this](const Jup::Token& from, const Jup::Token& to, std::uint64_t amount, int bps,
                        std::stop_token stop) { return quotes.quote(from, to, amount, bps, stop); },
        .execute = [this](const Jup::Quote& q, const platform::Uuid& id, const wallet::ReviewedSpend& spend,
                          std::stop_token, const wallet::SendRecorder::Alongside& record) -> std::string {
          executed.push_back(q);
          reviews.push_back(spend.review);
          EXPECT_EQ(id, funds->walletID);
          // As the wallet does: the review's dollars and the swap's records on record right before the
          // broadcast, all taken back when the node refused it, or when a record can't be written.
          // What the files hold then is what a start after a quit or a kill would read.
          if (!record.ahead || !record.unsent) throw std::runtime_error("no record beside the book");
          // A spend without a dollar value books nothing. The booking comes before the record
          // hooks, so the failure paths below have something to take back.
          if (spend.usd) spent.push_back(spend.usd->toDouble());
          try {
            // This hook writes the waiting trade and the activity row. If it throws, the error
            // goes on to the caller before any broadcast is imitated, and the dollars just booked
            // are dropped.
            record.ahead(kSig);
          } catch (...) {
            spent.clear();
            throw;
          }
          // A new ledger and a new book over the same files read what was really written, not what
          // the fixture's own ledger and book hold in memory.
          atBroadcast = ActivityLedger(files, nullptr).items();
          waitingAtBroadcast = SpotBook(files).waiting();
          // A refusal comes after the records were made, so unsent has to take back the row and
          // the waiting trade before the error leaves.
          if (refusedSwap) {
            record.unsent(kSig);
            spent.clear();
            throw wallet::WalletError::rpc(-32002, "Transaction simulation failed");
          }
          // The balance changes before the signature is returned, so a read made after the swap
          // finds the new amount. With arrives empty the balance stays as it was.
          if (arrives) hold({{kMint, *arrives}});
          // Pending is thrown with neither unsent nor a cleared spend: the swap may still land, so
          // its row, waiting trade and dollars must stay.
          if (pendingSwap) throw wallet::WalletError::pending(kSig, std::nullopt);
          return kSig;
        },
        .now = [this] { return now; },
        .locale = [] { return std::string("en_US"); }});
  }

  // Replaces the owner's whole list rather than adding to it, under the fake's lock because
  // requests may be answered while a test is running.
  void hold(std::vector<brisel::test::SpotFake::Held> held) {
    std::lock_guard guard(fake.lock);
    fake.holdings[kOwner] = std::move(held);
  }
  Jup::Token token(bool verified = true) const { return {kMint, "BONK", "Bonk", 5, verified}; }
  SolanaHoldings::Holding holding(wallet::UInt128 amount) const {
    SolanaHoldings::Holding h;
    h.id = kMint;
    h.symbol = "BONK";
    h.name = "Bonk";
    h.decimals = 5;
    h.amount = amount;
    h.verified = true;
    return h;
  }
  // Waits for the quote task to end in a review or a toast.
  void settle() {
    // Toasts already shown when the wait starts don't end it, such as the progress toast of a
    // sale. A review left from an earlier round would end it at once, so tests that loop reset
    // approval first.
    const auto toastsBefore = toasts.shown.size();
    until([&] { return approval.has_value() || toasts.shown.size() > toastsBefore; });
  }
  // Approves: runs the review's operation as the approval sheet would, off the main thread.
  std::string approve() {
    std::string out;
    std::exception_ptr failure;
    std::thread worker([&] {
      try {
        out = (*approval->perform)();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    worker.join();
    // Drained before the rethrow, so work that a failed or pending swap posted to the main thread
    // has also run when the test looks at the results.
    main.drain();
    if (failure) std::rethrow_exception(failure);
    return out;
  }
  // Gives the first line with this label. A missing label becomes \"(none)\", so the comparison
  // fails with a readable value instead of a crash; a missing review isn't caught.
  std::string line(const std::string& label) const {
    for (const auto& l : approval->lines) {
      if (l[0] == label) return l[1];
    }
    return "(none)";
  }

  std::unique_ptr<SolanaHoldings> model;
  ActivityLedger ledger{files, nullptr};
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::SpendLimit> limit;
  std::optional<wallet::SpendPolicy> policy;
  Jup::Client quotes{fake.origin(), std::make_shared<platform::HttpSession>()};
  // Holds 2 SOL and 50 USDC, enough for the 1 SOL and 10 USDC buys of the tests that leave it
  // alone.
  std::optional<TradeBuy::Funds> funds =
      TradeBuy::Funds{*platform::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"), kOwner, 2, 50};
  std::optional<double> solUSD = 150;
  std::optional<core::Approval> approval;
  std::optional<TradeBuy::FundGoal> goal;
  std::vector<Jup::Quote> executed;
  std::vector<platform::Uuid> reviews;  // of each swap carried out
  std::vector<double> spent;            // the dollars each swap booked
  // The mint's balance in base units once the swap went out, as text: \"250100000\" at 5 decimals
  // is 2501 BONK.
  std::optional<std::string> arrives;
  bool pendingSwap = false;
  bool refusedSwap = false;
  std::optional<std::vector<ActivityItem>> atBroadcast;  // the file's rows as the swap went out
  std::optional<std::vector<SpotTrade>> waitingAtBroadcast;  // the waiting file then
  std::mutex lookups;
  std::optional<bool> outcome;                          // what a waiting swap's lookup finds
  std::map<std::string, std::optional<bool>> outcomes;  // by signature, before `outcome`
  // Declared last and so destroyed first, while the model, ledger, quote client and policy it
  // reaches through its services still exist.
  std::unique_ptr<TradeBuy> trade;
};

TEST_F(Trades, ABuysChecksStopItBeforeAnyQuote) {
  const auto sol = [](double v) { return std::optional<double>(v); };
  struct Case {
    const char* name;
    bool payUSDC;
    std::optional<std::string> exact;
    std::optional<double> sol, usdc;  // none: no wallet
    std::optional<std::string> toast;
    std::optional<Kind> kind;
    std::optional<TradeBuy::FundGoal> goal;
  } cases[] = {
      {"1 SOL with 1.01 goes on", false, "1", sol(1.01), sol(0), std::nullopt, std::nullopt, std::nullopt},
      {"1 SOL with 1.009 keeps the fee", false, "1", sol(1.009), sol(0),
       "Keep about 0.01 SOL for fees. Try a smaller amount.", std::nullopt, std::nullopt},
      {"USDC with exactly 0.005 SOL", true, "10", sol(0.005), sol(50), std::nullopt, std::nullopt,
       std::nullopt},
      {"USDC with 0.0049 SOL", true, "10", sol(0.0049), sol(50),
       "Add a little SOL on Solana first. It pays the network fee.", std::nullopt,
       TradeBuy::FundGoal::token("solana", "SOL")},
      {"more USDC than held", true, "60", sol(1), sol(50), "Not enough USDC on Solana", std::nullopt,
       std::nullopt},
      {"too many decimals", true, "1.0000001", sol(1), sol(50), "Check the amount: up to 6 decimals for USDC",
       std::nullopt, std::nullopt},
      {"no amount", false, std::nullopt, sol(1), sol(0), "Enter an amount to pay", std::nullopt,
       std::nullopt},
      {"no wallet", true, "1", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       TradeBuy::FundGoal::wallet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.shown.clear();
    toasts.kinds.clear();
    approval.reset();
    goal.reset();
    // A case gives both balances or neither, since usdc is read whenever sol is set.
    if (c.sol) funds->sol = *c.sol, funds->usdc = *c.usdc;
    // The case without a wallet empties funds for the call alone; restoring them gives the next
    // case a wallet to write its balances into.
    const auto keep = funds;
    if (!c.sol) funds.reset();
    // The number is 0 in each case, so the exact text alone decides the amount. With neither, the
    // buy asks for one.
    trade->buyOnSolana(token(), c.payUSDC, 0, c.exact, std::nullopt);
    funds = keep;
    if (c.toast) {
      // Checked without waiting: these toasts have to be shown before buyOnSolana returns, ahead
      // of any quote.
      ASSERT_EQ(toasts.shown, std::vector<std::string>{*c.toast});
      EXPECT_EQ(toasts.kinds.front(), c.kind) << "no kind: the toast center guesses";
    } else if (!c.goal) {
      settle();
      EXPECT_TRUE(approval) << (toasts.shown.empty() ? "" : toasts.shown.back());
    } else {
      // Only the missing wallet gets here: the sheet opens and no toast is shown with it.
      EXPECT_TRUE(toasts.shown.empty());
    }
    // Compared in each case, so a buy that goes on, or is stopped by a toast alone, must not open
    // the funding sheet either.
    EXPECT_EQ(goal, c.goal);
  }
  // Some cases reach a review, but none is approved, and a review by itself must neither spend nor
  // swap.
  EXPECT_TRUE(spent.empty());
  EXPECT_TRUE(executed.empty());
}

// An unverified token needs an audit to be bought. Without one the buy stops because nothing could
// be checked; with one, the audit's own refusal is shown.
TEST_F(Trades, AnUnauditedUnverifiedTokenAndARefusalAreErrors) {
  trade->buyOnSolana(token(false), true, 10, "10", std::nullopt);
  wallet::TokenCheck refused;
  refused.liquidity = 10;  // far too thin to trade
  trade->buyOnSolana(token(false), true, 10, "10", refused);
  ASSERT_EQ(toasts.shown.size(), 2u);
  EXPECT_EQ(toasts.shown[0], "Brisel couldn't check BONK, so it won't buy it. Search for it again.");
  EXPECT_EQ(toasts.kinds[0], Kind::error);
  // The expected sentence is asked of the check itself, with dollars formatted for en_US, so the
  // test follows its wording.
  EXPECT_EQ(toasts.shown[1], *refused.refusal([](double v) { return tradeCompactUSD(v, "en_US"); }));
  EXPECT_EQ(toasts.kinds[1], Kind::error);
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class TradesInLocale : public test::InLocale<Trades> {};
INSTANTIATE_TEST_SUITE_P(Locales, TradesInLocale, test::everyLocale(), test::ProcessLocale::testName);

// The impact arrives as a fraction in text, and both limits belong to the milder side: 0.05 is 5%
// and gives no warning, 0.15 is 15.0% and still only warns, 0.151 is refused. The decimal point
// must hold in each locale, both when reading the fraction and when writing the percentage.
TEST_P(TradesInLocale, PriceImpactWarnsAbove5AndRefusesAbove15) {
  struct Case {
    const char* impact;
    std::optional<std::string> warning, toast;
  } cases[] = {
      {"0.05", std::nullopt, std::nullopt},
      {"0.15", "Price impact is 15.0%. You get noticeably less than the market price.", std::nullopt},
      {"0.151", std::nullopt, "Price impact is 15.1%, so Brisel won't send it. Try a smaller amount."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.impact);
    {
      std::lock_guard guard(fake.lock);
      fake.impact = c.impact;
    }
    approval.reset();
    toasts.shown.clear();
    trade->buyOnSolana(token(), true, 10, "10", std::nullopt);
    settle();
    if (c.toast) {
      // A refusal must replace the review, not stand beside it.
      EXPECT_FALSE(approval);
      EXPECT_EQ(toasts.shown, std::vector<std::string>{*c.toast});
      continue;
    }
    ASSERT_TRUE(approval);
    const bool warned = std::find(approval->warnings.begin(), approval->warnings.end(),
                                  c.warning.value_or("")) != approval->warnings.end();
    EXPECT_EQ(warned, c.warning.has_value());
  }
}

TEST_F(Trades, TheSpendingPolicyBlocksWithItsOwnSentence) {
  // A $10 buy against a $5 daily limit. The block arrives as an error toast and no review opens.
  limit->setDailyLimitUSD(wallet::Decimal(5));
  trade->buyOnSolana(token(), true, 10, "10", std::nullopt);
  settle();
  EXPECT_FALSE(approval);
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.kinds[0], Kind::error);
  // The policy is asked with the same dollars, origin and time, and its first block must be the
  // toast word for word.
  EXPECT_EQ(toasts.shown[0],
            policy->evaluate(10, std::nullopt, wallet::ActionOrigin::user, now).blocks.front());
}

TEST_F(Trades, TheBuysReviewAndWhatItLeavesOnceApproved) {
  {
    std::lock_guard guard(fake.lock);
    // Three venues are given, but the review's route line names the first two only.
    fake.route = {"Raydium", "Orca", "Meteora"};
    fake.impact = "0.0123";
  }
  // The earlier balance matters: what arrived is the difference, 250100000 - 100000 = 250000000
  // base units, or 2500 BONK. Reading the new balance alone would give 2501.
  hold({{kMint, "100000"}});  // 1 BONK before
  arrives = "250100000";      // 2501 BONK after: 2500 arrived
  wallet::TokenCheck audit;
  audit.liquidity = 20000;  // thin: warns, doesn't refuse
  audit.mintAuthority = false;
  audit.freezeAuthority = false;
  trade->buyOnSolana(token(false), false, 1, "1", audit);
  settle();
  ASSERT_TRUE(approval);
  EXPECT_EQ(approval->kind, "buy");
  EXPECT_EQ(approval->title, "Buy BONK");
  EXPECT_EQ(approval->success, "Bought BONK");
  EXPECT_EQ(line("You pay"), "1 SOL on Solana");
  EXPECT_EQ(line("You get, about"), "20000 BONK");  // 2 base units per lamport, 5 decimals
  EXPECT_EQ(line("Price impact"), "1.23%");
  EXPECT_EQ(line("Slippage"), "up to 0.5%");
  EXPECT_EQ(line("Route"), "Jupiter via Raydium, Orca");
  EXPECT_EQ(line("Token"), "Bonk, not verified");
  EXPECT_EQ(line("Mint"), "DezX\u2026B263");
  EXPECT_EQ(approval->checks.front(), "Brisel tests Jupiter's transaction on Solana before it's signed");
  EXPECT_EQ(approval->checks[1], "Signed on this computer with your wallet's key");
  ASSERT_FALSE(approval->warnings.empty());
  EXPECT_EQ(approval->warnings[0],
            "BONK is NOT on Jupiter's verified list. Anyone can make a token with this name. Check its full "
            "mint is the one you mean: " +
                std::string(kMint));
  // The first warning already says the token isn't verified and shows its full mint, so no shorter
  // one may repeat it.
  for (const auto& w : approval->warnings) EXPECT_FALSE(w.starts_with("Not on Jupiter's verified list"));
  EXPECT_EQ(fake.quotePairs.back(), std::string(Jup::solMint) + ">" + kMint);
  // 1 SOL is 1,000,000,000 lamports, and the quote is asked in base units.
  EXPECT_EQ(fake.quoteAmounts.back(), "1000000000");
  EXPECT_TRUE(ledger.items().empty()) << "nothing is recorded before the swap is approved";

  EXPECT_EQ(approve(), kSig);
  EXPECT_EQ(spent, std::vector<double>{150});
  // In the files before the swap went out, pending, written from the worker that sent it: its row,
  // and its trade waiting at the quote's amount.
  ASSERT_TRUE(waitingAtBroadcast);
  // The quote doubles 1,000,000,000 lamports to 2,000,000,000 base units, 20,000 BONK at 5
  // decimals. The trade waits at that amount because nothing has arrived yet, and at the $150 of
  // the 1 SOL paid.
  EXPECT_EQ(*waitingAtBroadcast, (std::vector<SpotTrade>{{"6F9619FF-8B86-D011-B42D-00C04FC964FF", kMint,
                                                          "BONK", "2000000000", 5, 150, false, now, kSig}}));
  ASSERT_TRUE(atBroadcast);
  ASSERT_EQ(atBroadcast->size(), 1u);
  EXPECT_EQ(atBroadcast->front().id, kSig);
  EXPECT_EQ(atBroadcast->front().status, "Confirming");
  EXPECT_EQ(atBroadcast->front().what, "Bought about 20,000 BONK with 1 SOL");
  // Still one row: confirming changes the status of the row written before the broadcast, under
  // the same id, and adds no second one.
  ASSERT_EQ(ledger.items().size(), 1u);
  const auto item = ledger.items().front();
  EXPECT_EQ(item.id, kSig);
  EXPECT_EQ(item.kind, ActivityItem::Kind::swap);
  EXPECT_EQ(item.chainID, "solana");
  EXPECT_EQ(item.walletID, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(item.what, "Bought about 20,000 BONK with 1 SOL");
  EXPECT_EQ(item.detail, "Jupiter");
  // The row keeps the quote's 20,000, in line with its \"about\", though the result and the book
  // below take the 2,500 that arrived.
  EXPECT_EQ(item.amount, 20000);
  EXPECT_EQ(item.symbol, "BONK");
  EXPECT_EQ(item.status, "Confirmed");
  EXPECT_EQ(item.tx, kSig);
  // The result can come after approve has returned, so the test waits for it instead of reading it
  // at once.
  until([&] { return model->lastDone().has_value(); });
  const auto& done = *model->lastDone();
  EXPECT_EQ(done.mint, kMint);
  EXPECT_EQ(done.got, 2500) << "what arrived, not the quote";
  EXPECT_EQ(done.gotSymbol, "BONK");
  EXPECT_FALSE(done.sell);
  EXPECT_EQ(done.detail, "\u2248 $150.00 in SOL");
  ASSERT_EQ(book.trades().size(), 1u);
  // The booked trade has the waiting one's signature, date and dollars; only the tokens changed,
  // from the quoted 2,000,000,000 to the 250,000,000 that arrived.
  EXPECT_EQ(book.trades()[0], (SpotTrade{"6F9619FF-8B86-D011-B42D-00C04FC964FF", kMint, "BONK", "250000000",
                                         5, 150, false, now, kSig}));
  EXPECT_TRUE(book.waiting().empty());
  EXPECT_TRUE(SpotBook(files).waiting().empty());

  // Each review is a swap of its own.
  approval.reset();
  trade->buyOnSolana(token(), true, 10, "10", std::nullopt);
  settle();
  ASSERT_TRUE(approval);
  approve();
  ASSERT_EQ(reviews.size(), 2u);
  // Both swaps have the same wallet and signature here, so the review's id is what tells the two
  // spends apart.
  EXPECT_NE(reviews[0], reviews[1]);
}

TEST_F(Trades, NothingArrivingFallsBackToTheQuote) {
  // The balance is 0 before the swap, and arrives is left empty, so it is 0 afterwards too and
  // there is no gain to measure.
  hold({{kMint, "0"}});
  trade->buyOnSolana(token(), true, 10, "10", std::nullopt);
  settle();
  ASSERT_TRUE(approval);
  approve();
  until([&] { return model->lastDone().has_value(); });
  // $10 is 10,000,000 base units of USDC, quoted at twice that.
  EXPECT_EQ(model->lastDone()->got, 200) << "20,000,000 base units quoted at 5 decimals";
  EXPECT_EQ(model->lastDone()->detail, "\u2248 $10.00 in USDC");
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_EQ(book.trades()[0].tokens, "20000000");
  EXPECT_EQ(book.trades()[0].usd, 10);
}

TEST_F(Trades, APendingSwapIsSpentAndPendingAndBookedOnceItLands) {
  pendingSwap = true;
  trade->buyOnSolana(token(), true, 10, "10", std::nullopt);
  settle();
  ASSERT_TRUE(approval);
  EXPECT_THROW(approve(), wallet::WalletError);
  // Its trade waited from before the broadcast, without the main thread.
  ASSERT_TRUE(waitingAtBroadcast);
  ASSERT_EQ(waitingAtBroadcast->size(), 1u);
  EXPECT_EQ((*waitingAtBroadcast)[0].tx, kSig);
  // The dollars count at once, though the trade isn't booked: the swap may still land, and the
  // limit must not be spent twice meanwhile.
  EXPECT_EQ(spent, std::vector<double>{10});
  ASSERT_EQ(ledger.items().size(), 1u);
  EXPECT_EQ(ledger.items()[0].status, "Confirming");
  EXPECT_EQ(ledger.items()[0].id, kSig);
  // The pending row is in the file as well, so a restart would show it.
  EXPECT_EQ(ActivityLedger(files, nullptr).items(), ledger.items());
  EXPECT_TRUE(book.trades().empty());
  EXPECT_FALSE(model->lastDone());
  ASSERT_EQ(book.waiting().size(), 1u);
  EXPECT_EQ(book.waiting()[0].tokens, "20000000");

  // Not seen yet: it keeps waiting; once found landed, the next refresh books it, once.
  outcome = std::nullopt;
  refresh(*model, true);
  // Waits for the lookup to finish; otherwise the check below would hold simply because nothing
  // had run yet.
  until([&] { return !model->settling(); });
  EXPECT_EQ(book.waiting().size(), 1u);
  outcome = true;
  // Taken before the refresh, so the wait ends only on a change that came after it.
  const auto version = model->bookVersion();
  refresh(*model, true);
  until([&] { return model->bookVersion() > version; });
  EXPECT_TRUE(book.waiting().empty());
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_EQ(book.trades()[0].tx, kSig);
  EXPECT_EQ(book.trades()[0].usd, 10);
  // The waiting trade is in its own file: a new book over the same folder still has none waiting.
  EXPECT_TRUE(SpotBook(files).waiting().empty());
}

// A swap the node refused takes its row and its waiting trade back and counts nothing; one whose row
// or waiting trade can't be written never goes out.
TEST_F(Trades, ASwapThatStayedUnsentLeavesNoRowAndNoSpend) {
  const struct Case {
    const char* name;
    bool refused;
    std::optional<std::string_view> unwritable;  // a file that is held: no save this run
    const char* error;
  } cases[] = {
      {"the node refused it", true, std::nullopt, "Network error: Transaction simulation failed"},
      {"its row can't be written", false, ActivityLedger::file, "the activity list couldn't be saved"},
      {"its waiting trade can't be written", false, SpotBook::waitingFile,
       "the spot trades couldn't be saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refusedSwap = c.refused;
    // The third case runs with the row's file held too, yet expects the waiting trade's error, so
    // that trade has to be written first. In the second case it is therefore already written when
    // the row fails, and must be taken back.
    if (c.unwritable) files.hold(*c.unwritable);  // as after a read error (each case's stays held)
    approval.reset();
    atBroadcast.reset();
    trade->buyOnSolana(token(), true, 10, "10", std::nullopt);
    settle();
    ASSERT_TRUE(approval);
    std::string error;
    try {
      approve();
    } catch (const wallet::WalletError& e) {
      error = e.description();
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    // The copy is made after the record hook returns, so an empty one shows the swap stopped
    // before its broadcast.
    EXPECT_EQ(atBroadcast.has_value(), !c.unwritable) << "broadcast only with its records on record";
    EXPECT_TRUE(spent.empty());
    EXPECT_TRUE(ledger.items().empty());
    EXPECT_TRUE(ActivityLedger(files, nullptr).items().empty());
    EXPECT_TRUE(book.waiting().empty());
    EXPECT_TRUE(SpotBook(files).waiting().empty());
  }
}

TEST_F(Trades, AWaitingTradeThatFailedOrNeverLandedIsDropped) {
  // Puts a trade straight into the waiting list, dated age seconds before now, without any swap
  // behind it.
  const auto kept = [&](const std::string& tx, double age) {
    SpotTrade t{"6F9619FF-8B86-D011-B42D-00C04FC964FF", kMint, "BONK", "5", 5, 1, false, now, tx};
    t.date.secondsSinceReferenceDate -= age;
    book.wait(t);
  };
  kept("failed", 10);
  kept("unseen-young", 10);
  kept("unseen-old", SolanaHoldings::landingSeconds);
  // Only \"failed\" has an answer of its own. The other two fall to the empty outcome, not seen,
  // so their age alone decides: the one as old as landingSeconds is dropped and the 10 second one
  // stays.
  outcomes = {{"failed", false}};
  refresh(*model, true);
  until([&] { return book.waiting().size() == 1; });
  EXPECT_EQ(book.waiting()[0].tx, "unseen-young");
  EXPECT_TRUE(book.trades().empty());
  EXPECT_EQ(SpotBook(files).waiting().size(), 1u) << "the waiting file follows";
}

TEST_F(Trades, SellingShares) {
  funds->sol = 1;
  // Shares round down: half of 3 base units sells 1, and a quarter gives 0, too little to sell.
  // 30% isn't a share on offer and is ignored without a toast. Half of 2^70 is 2^69, more than the
  // 64 bits a quote's amount can hold.
  struct Case {
    const char* name;
    wallet::UInt128 amount;
    int percent;
    bool frozen;
    const char* mint;
    std::optional<std::string> toast;
    std::optional<Kind> kind;
    const char* sold;  // base units quoted; "" for none
  } cases[] = {
      {"50% of 3", 3, 50, false, kMint, std::nullopt, std::nullopt, "1"},
      {"25% of 3", 3, 25, false, kMint, "That's too little BONK to sell", Kind::info, ""},
      {"30%", 300, 30, false, kMint, std::nullopt, std::nullopt, ""},
      {"frozen", 300, 100, true, kMint, std::string(TradeBuy::frozenText), Kind::error, ""},
      {"wrapped SOL", 300, 100, false, Jup::solMint.data(), std::string(TradeBuy::wrappedText), Kind::info,
       ""},
      {"past 64 bits", wallet::UInt128{1} << 70, 50, false, kMint,
       "That's more BONK than one swap can sell. Try 25%.", Kind::error, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.shown.clear();
    toasts.kinds.clear();
    approval.reset();
    // The fake's count runs on over the cases, so a stopped sale is one that leaves it unchanged.
    const auto asked = fake.count("quote");
    auto h = holding(c.amount);
    h.frozen = c.frozen;
    h.id = c.mint;
    trade->sellOnSolana(h, c.percent, true);
    // An empty text starts with its terminating zero, which reads as false: no quote is expected.
    if (*c.sold) {
      settle();
      ASSERT_TRUE(approval);
      EXPECT_EQ(fake.quoteAmounts.back(), c.sold);
      EXPECT_EQ(toasts.shown.front(), TradeBuy::quotingText);
      EXPECT_EQ(toasts.kinds.front(), Kind::progress);
      continue;
    }
    EXPECT_EQ(fake.count("quote"), asked);
    if (c.toast) {
      EXPECT_EQ(toasts.shown, std::vector<std::string>{*c.toast});
      EXPECT_EQ(toasts.kinds.front(), c.kind);
    } else {
      EXPECT_TRUE(toasts.shown.empty());
    }
  }
}

TEST_F(Trades, TheShareOfAHugeAmountIsExact) {
  // The largest 128-bit value. Multiplying it by the percentage before dividing would overflow, so
  // the share has to be worked out another way and still round down: 50% of 199 is 99.
  const wallet::UInt128 top = ~wallet::UInt128{0};
  EXPECT_EQ(TradeBuy::share(top, 100), top);
  EXPECT_EQ(TradeBuy::share(top, 50), top / 2);
  EXPECT_EQ(TradeBuy::share(top, 25), top / 4);
  EXPECT_EQ(TradeBuy::share(199, 50), 99u);
  EXPECT_EQ(TradeBuy::share(3, 50), 1u);
}

TEST_F(Trades, ASaleOfUSDCGetsSOLAndIsBookedAsASale) {
  // 5,000,000 base units at 6 decimals are 5 USDC. The quote gives twice as many lamports,
  // 10,000,000, which is 0.01 SOL.
  auto h = holding(5'000'000);
  h.id = std::string(Jup::usdcMint);
  h.symbol = "USDC";
  h.decimals = 6;
  trade->sellOnSolana(h, 100, true);
  settle();
  ASSERT_TRUE(approval);
  EXPECT_EQ(fake.quotePairs.back(), std::string(Jup::usdcMint) + ">" + std::string(Jup::solMint));
  EXPECT_EQ(approval->kind, "Sell");
  EXPECT_EQ(approval->title, "Sell USDC");
  EXPECT_EQ(line("You sell"), "5 USDC (all of it)");
  EXPECT_EQ(line("You get, about"), "0.01 SOL on Solana");  // 2 lamports per base unit
  approve();
  EXPECT_EQ(spent, std::vector<double>{1.5});  // 0.01 SOL at $150
  EXPECT_EQ(ledger.items()[0].what, "Sold 5 USDC for about 0.01 SOL");
  // Read without waiting, unlike after a buy: a sale's result must be there once approve has
  // drained the main thread.
  ASSERT_TRUE(model->lastDone());
  EXPECT_TRUE(model->lastDone()->sell);
  EXPECT_EQ(model->lastDone()->gotSymbol, "SOL");
  EXPECT_EQ(model->lastDone()->detail, "Sold 5 USDC");
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_TRUE(book.trades()[0].sell);
  // A sale books the tokens that were sold, in their own base units, not the SOL received.
  EXPECT_EQ(book.trades()[0].tokens, "5000000");
}

TEST_F(Trades, SolPriceSkipsAZeroWalletPrice) {
  // Zero means the price isn't known, not that SOL is free. With no verified list loaded either,
  // there is no price at all.
  solUSD = 0;
  EXPECT_EQ(trade->solPrice(), std::nullopt);
  {
    std::lock_guard guard(fake.lock);
    fake.verified = json::array({spotToken(std::string(Jup::solMint), "SOL", 140, 1e9)});
  }
  loadVerified();
  EXPECT_EQ(trade->solPrice(), 140);
  solUSD = 150;
  // A usable wallet price comes before the list's 140 again.
  EXPECT_EQ(trade->solPrice(), 150);
}

TEST(TradeBuyTexts, SlippageAndShortMint) {
  // Basis points become a percentage with at least one decimal, and a second only when needed: 100
  // is \"1.0\", 125 is \"1.25\".
  EXPECT_EQ(TradeBuy::slippagePct(50), "0.5");
  EXPECT_EQ(TradeBuy::slippagePct(100), "1.0");
  EXPECT_EQ(TradeBuy::slippagePct(125), "1.25");
  // Twelve characters stay whole; from thirteen on, the first and last four are kept around an
  // ellipsis.
  EXPECT_EQ(TradeBuy::shortMint("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
  EXPECT_EQ(TradeBuy::shortMint("ABCDEFGHIJKLM"), "ABCD\u2026JKLM");
}

}  // namespace
}  // namespace brisel::app
