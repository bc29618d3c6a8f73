// The Relay review's rules: the 20 s freshness edge, the price guard in decimals (expected values
// worked out with decimal.js), the transaction count, the approval card and the settled notices.
#include "SwapTestSupport.h"
#include "app/swap/RelayReview.h"
#include "app/swap/SwapClients.h"
#include "wallet/WalletError.h"

#include <gtest/gtest.h>

#include <mutex>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::IntentsPlace;
namespace R = RelayReview;

// Pins the rules that decide whether a Relay quote may still be used, what the approval card says
// and which toast ends the move. The first tests call RelayReview's functions directly with plain
// values. The last one runs SwapClients::relaySent, which waits on a wake-up, has the routes
// settle the request and turns the status into a toast. SettleRoutes and RecordedToasts stand at
// either end of that path, so the test sets a status, runs the wake-up by hand and looks at what
// comes out.
TEST(RelayReviewRules, AQuoteIsFreshUpToTwentySeconds) {
  const platform::Date at{1000};
  EXPECT_FALSE(R::stale(at, at));
  EXPECT_FALSE(R::stale(at, at.adding(20)));
  EXPECT_TRUE(R::stale(at, at.adding(20.001)));
}

TEST(RelayReviewRules, PriceGuardMatchesDecimalJs) {
  struct Case {
    const char* before;
    const char* after;
    // Empty when either price isn't a plain decimal number, which is a different answer from
    // false, a price that fell too far.
    std::optional<bool> holds;
  };
  // The limit is 99 % of the earlier price, edge included: 0.98 × 0.99 = 0.9702 holds and
  // 0.97019999999 does not. The two long rows differ by 0.00000000001 in a number of 20 digits,
  // finer than a double can tell, so the comparison has to be made in decimals. A higher price
  // holds too.
  const Case cases[] = {
      {"1", "0.99", true},  // exactly 1 % below
      {"1", "0.98999999", false},
      {"0.98", "0.9702", true},
      {"0.98", "0.97019999999", false},
      {"123456789.123456789", "122222221.23222222111", true},
      {"123456789.123456789", "122222221.2322222211", false},
      {"0.000000000000000001", "0.00000000000000000099", true},
      {"0.000000000000000001", "0.000000000000000000989", false},
      {"2", "2.5", true},
      {"?", "1", std::nullopt},
      {"1", "about 1", std::nullopt},
      {"1", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " → " + c.after);
    EXPECT_EQ(R::priceHolds(c.before, c.after), c.holds);
  }
}

// The steps are replaced whole, so the count depends on nothing the support quote brings along.
wallet::Relay::Quote withSteps(std::vector<wallet::Relay::Step> steps) {
  auto q = relayQuote("0.98");
  q.steps = std::move(steps);
  return q;
}

TEST(RelayReviewRules, TransactionsAndTheStepsLine) {
  R::Snapshot snap{.walletID = {},
                   .amountText = "1",
                   .fromSym = "USDC",
                   .toSym = "USDC",
                   .fromChain = Chain::base(),
                   .to = IntentsPlace::chain(Chain::arbitrum()),
                   .bridging = true};
  // One step can carry several transactions: the two calls here count as two, while a Solana step
  // counts as one.
  const wallet::Relay::EvmStep two{8453, {wallet::ContractCall{}, wallet::ContractCall{}}};
  const wallet::Relay::SolanaStep one{};
  struct Case {
    const char* name;
    std::vector<wallet::Relay::Step> steps;
    int count;
    std::string line;
  };
  // An empty list counts 0, yet the card still says "One transaction"; the plural wording starts
  // at two.
  const std::vector<Case> cases{
      {"one EVM step of two calls", {two}, 2, "2 transactions, one approval with your wallet password each"},
      {"one Solana step", {one}, 1, "One transaction"},
      {"no steps", {}, 0, "One transaction"},
      {"both", {two, one}, 3, "3 transactions, one approval with your wallet password each"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto q = withSteps(c.steps);
    EXPECT_EQ(R::transactions(q), c.count);
    const auto card = R::card(snap, q, {}, {});
    // Index 4 rests on this quote having no minimum: pay, get, fee and time come first. With a
    // minimum, as in the next test, Steps moves to 5.
    EXPECT_EQ(card.lines[4], (std::vector<std::string>{"Steps", c.line}));
  }
}

TEST(RelayReviewRules, TheCard) {
  R::Snapshot snap{.walletID = {},
                   .amountText = "1.5",
                   .fromSym = "USDC",
                   .toSym = "ETH",
                   .fromChain = Chain::base(),
                   .to = IntentsPlace::chain(Chain::arbitrum()),
                   .bridging = true};
  // Output, minimum, fee in dollars and time in seconds; the card turns the 45 into "Under a
  // minute".
  auto q = relayQuote("0.00051", "0.0005", 0.42, 45);
  wallet::PolicyVerdict verdict;
  verdict.passed = {"Within your daily limit"};
  verdict.warnings = {"Large move"};
  // The last argument becomes the card's perform, which is called further down to see that its
  // hash comes through.
  const auto a = R::card(snap, q, verdict, [] { return std::string("0xlast"); });
  EXPECT_EQ(a.kind, "Bridge");
  EXPECT_EQ(a.title, "1.5 USDC to ETH");
  EXPECT_EQ(a.success, "On its way to Arbitrum");
  const std::vector<std::vector<std::string>> lines{
      {"You pay", "1.5 USDC on Base"},
      {"You get", "about 0.00051 ETH on Arbitrum"},
      {"You get at least", "0.0005 ETH"},
      {"Fee", "$0.42"},
      {"Time", "Under a minute"},
      {"Steps", "One transaction"},
      {"Route", "Relay"},
  };
  EXPECT_EQ(a.lines, lines);
  // Two fixed checks lead, and what the policy passed follows them.
  EXPECT_EQ(a.checks, (std::vector<std::string>{"Every step is simulated before it's signed",
                                                "Signed on this computer with your wallet's key",
                                                "Within your daily limit"}));
  EXPECT_EQ(a.warnings, verdict.warnings);
  EXPECT_EQ((*a.perform)(), "0xlast");
  // Without a minimum there is no third line; a swap on one network is named after it.
  q.minAmountOut.reset();
  snap.bridging = false;
  snap.to = IntentsPlace::chain(Chain::base());
  const auto b = R::card(snap, q, {}, {});
  // Seven lines less the minimum, so Fee moves up from index 3 to 2.
  EXPECT_EQ(b.lines.size(), 6u);
  EXPECT_EQ(b.lines[2][0], "Fee");
  EXPECT_EQ(b.kind, "Swap on Base");
  EXPECT_EQ(b.success, "Swapped USDC to ETH");
  // The policy weighs the output's value with the fees, or nothing without a value.
  q.amountOutUSD = 1.5;
  // 1.5 for the output plus the quote's 0.42 fee.
  EXPECT_EQ(R::value(q), std::optional<double>(1.92));
  q.amountOutUSD.reset();
  EXPECT_EQ(R::value(q), std::nullopt);
}

// Both "refund" and "refunded" give the same notice. A status that isn't final, or none at all,
// gives no notice.
TEST(RelayReviewRules, EachFinalStatusGivesItsNotice) {
  using Kind = Toasts::Kind;
  using Notice = std::optional<std::pair<std::string, Kind>>;
  EXPECT_EQ(R::notice("success", "Arbitrum"), Notice({"Arrived on Arbitrum", Kind::success}));
  EXPECT_EQ(R::notice("refund", "Arbitrum"), Notice({"Relay refunded it to your wallet", Kind::info}));
  EXPECT_EQ(R::notice("refunded", "Arbitrum"), Notice({"Relay refunded it to your wallet", Kind::info}));
  EXPECT_EQ(R::notice("failure", "Arbitrum"),
            Notice({"Relay couldn't fill it. Check Activity.", Kind::error}));
  EXPECT_EQ(R::notice("pending", "Arbitrum"), std::nullopt);
  EXPECT_EQ(R::notice(std::nullopt, "Arbitrum"), std::nullopt);
}

// Routes whose Relay request settles with the status the test sets.
class SettleRoutes final : public NoSwapRoutes {
 public:
  std::optional<std::string> status;
  // Guards asked, which settleRelay fills while the test polls it. status is set before the
  // clients exist and isn't changed after that.
  std::mutex lock;
  std::vector<std::string> asked;
  std::optional<std::string> settleRelay(const std::string& requestID, double every, double timeout,
                                         std::stop_token) override {
    std::lock_guard guard(lock);
    // Interval and timeout go into one string, cut to whole numbers, so the test can compare the
    // whole request at once.
    asked.push_back(requestID + " every " + std::to_string(int(every)) + " for " +
                    std::to_string(int(timeout)));
    return status;
  }
};

class RecordedToasts final : public Toasts {
 public:
  // There is no lock here, so toasts have to arrive on the thread that reads shown.
  void show(const std::string& text, std::optional<Kind> kind) override { shown.push_back({text, kind}); }
  std::vector<std::pair<std::string, std::optional<Kind>>> shown;
};

TEST(RelaySettlement, EachFinalStatusGivesItsToast) {
  using Kind = Toasts::Kind;
  struct Case {
    std::optional<std::string> status;
    std::optional<std::pair<std::string, std::optional<Kind>>> toast;
  };
  const std::vector<Case> cases{
      {"success", std::pair{std::string("Arrived on Arbitrum"), std::optional(Kind::success)}},
      {"refunded", std::pair{std::string("Relay refunded it to your wallet"), std::optional(Kind::info)}},
      {"failure",
       std::pair{std::string("Relay couldn't fill it. Check Activity."), std::optional(Kind::error)}},
      {"waiting", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.value_or("none"));
    // Routes, wake-ups and toasts are new for each case, so nothing carries over. toasts is
    // declared before clients, which is given a pointer to it and so has to be destroyed first.
    auto routes = std::make_shared<SettleRoutes>();
    routes->status = c.status;
    SwapWakeups wakeups;
    RecordedToasts toasts;
    SwapClients clients(routes, wakeups);
    clients.setToasts(&toasts);
    clients.relaySent("Arbitrum", "0xreq", nullptr);
    // Runs the pause at once without waiting it out, and shows that it was the only one and 3 s
    // long.
    EXPECT_EQ(wakeups.runAll(), std::vector<double>{3.0});
    ASSERT_TRUE(spinUntil([&] {
      std::lock_guard guard(routes->lock);
      return !routes->asked.empty();
    }));
    EXPECT_EQ(routes->asked.front(), "0xreq every 4 for 180");
    if (c.toast) {
      ASSERT_TRUE(spinUntil([&] { return !toasts.shown.empty(); }));
      EXPECT_EQ(toasts.shown, (std::vector{*c.toast}));
    } else {
      // A toast that must not come can't be waited for, so pending events are run once and the
      // list has to be empty still.
      QCoreApplication::processEvents();
      EXPECT_TRUE(toasts.shown.empty());
    }
  }
  // Without a request id nothing is asked after the refresh.
  auto routes = std::make_shared<SettleRoutes>();
  SwapWakeups wakeups;
  SwapClients clients(routes, wakeups);
  clients.relaySent("Arbitrum", std::nullopt, nullptr);
  // The wake-up is run here too, so that the empty list comes from the missing id and not from a
  // pause that never ended.
  wakeups.runAll();
  QCoreApplication::processEvents();
  EXPECT_TRUE(routes->asked.empty());
}

}  // namespace
}  // namespace brisel::app::test
