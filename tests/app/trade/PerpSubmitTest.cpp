// The submission block's rules by table: the face for each account state, the deposit note's three
// forms, the balance line, the button's title and when it can start a review.

#include "app/trade/PerpSubmit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace S = PerpSubmit;
using wallet::Hyperliquid::Account;

// The first argument is the whole account value and the second the part free to withdraw. Both are
// doubles, so swapping them still compiles. The optional return type lets a case pass std::nullopt
// where no account has loaded.
std::optional<Account> account(double value, double free) {
  Account a;
  a.accountValue = value;
  a.withdrawable = free;
  return a;
}

TEST(PerpSubmit, TheFirstFaceThatApplies) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    bool hasWallet;
    FeedState state;
    std::optional<Account> account;
    double margin;
    bool doneInForm;
    std::string face;
  };
  // Several rows meet more than one condition, and so fix the order of the checks: a missing
  // wallet beats a finished result, and so does too little free money. A failed refresh matters
  // only while there is no account to go on. The margin is compared with the free amount, not the
  // account value: 120 in total with 20 free does not cover 50, while 50 free does. The NaN row
  // matters because every ordered comparison with NaN is false, so a bare "free < margin" test
  // would take it as enough.
  const std::vector<Case> cases{
      {"no wallet", false, FeedState::ready, account(1000, 1000), 50, true, "wallet"},
      {"first load running", true, FeedState::loading, std::nullopt, 50, false, "checking"},
      {"load failed", true, FeedState::failed, std::nullopt, 50, false, "unreachable"},
      {"result set but no account", true, FeedState::loading, std::nullopt, 50, true, "checking"},
      {"nothing free", true, FeedState::ready, account(0, 0), 50, false, "deposit"},
      {"free below the margin", true, FeedState::ready, account(120, 20), 50, false, "deposit"},
      {"deposit wins over a result", true, FeedState::ready, account(120, 20), 50, true, "deposit"},
      {"free not a number", true, FeedState::ready, account(100, nan), 5, false, "deposit"},
      {"free exactly the margin", true, FeedState::ready, account(50, 50), 50, false, "ready"},
      {"a result under the ticket", true, FeedState::ready, account(1000, 1000), 50, true, "done"},
      {"an older account after a failed refresh", true, FeedState::failed, account(1000, 1000), 50, false,
       "ready"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(S::faceName(S::face(c.hasWallet, c.state, c.account, c.margin, c.doneInForm)), c.face)
        << c.name;
}

TEST(PerpSubmit, DepositNoteAndBalanceLine) {
  EXPECT_EQ(
      S::depositNote(account(120, 20), "en_US"),
      "You have $120.00 on Hyperliquid, $20.00 of it free; the rest is backing your open position. Close "
      "it to trade with the full balance, or deposit more.");
  // A gap of 40 cents between value and free does not count as an open position, and the amount
  // shown is the free $20.00, not the $20.40 total.
  EXPECT_EQ(S::depositNote(account(20.4, 20), "en_US"),
            "You have $20.00 on Hyperliquid. Move more from any network, or add it with a QR code.");
  const std::string none =
      "Move USDC or any coin you hold on any network, or add some with a QR code. It lands in about a "
      "minute.";
  EXPECT_EQ(S::depositNote(account(0, 0), "en_US"), none);
  EXPECT_EQ(S::depositNote(std::nullopt, "en_US"), none);
  // NaN must end in the same text as zero or no account, never as a printed amount.
  EXPECT_EQ(S::depositNote(account(std::nan(""), std::nan("")), "en_US"), none);
  // Digits in the user's locale.
  EXPECT_EQ(S::depositNote(account(1234.5, 20), "de_DE"),
            "You have $1.234,50 on Hyperliquid, $20,00 of it free; the rest is backing your open position. "
            "Close it to trade with the full balance, or deposit more.");

  EXPECT_EQ(S::balanceLine(std::nullopt, "en_US"), "Checking your Hyperliquid balance");
  // The line shows the free amount; the 5000 account value must not appear.
  EXPECT_EQ(S::balanceLine(account(5000, 1234.5), "en_US"), "$1,234.50 available on Hyperliquid");
}

TEST(PerpSubmit, TheButton) {
  EXPECT_EQ(S::buttonTitle("long", "HYPE"), "Long HYPE");
  EXPECT_EQ(S::buttonTitle("short", "BTC"), "Short BTC");
  // An empty side falls through to Short.
  EXPECT_EQ(S::buttonTitle("", "TSLA"), "Short TSLA");
  struct Case {
    bool placing;
    std::optional<double> price;
    double margin, lev;
    bool enabled;
  };
  // The minimum applies to margin times leverage, and $10 itself passes. The last two rows come to
  // $1,500, so only the running review or the absent price can disable them.
  const std::vector<Case> cases{
      {false, 40, 4, 2, false},              // $8 is under the minimum
      {false, 40, 4, 3, true},               // $12
      {false, 40, 5, 2, true},               // exactly $10
      {true, 40, 500, 3, false},             // a review runs
      {false, std::nullopt, 500, 3, false},  // no order price
  };
  // These rows have no name, so a failure prints the inputs instead, such as "0 4x2" for the
  // first.
  for (const auto& c : cases)
    EXPECT_EQ(S::canSubmit(c.placing, c.price, c.margin, c.lev), c.enabled)
        << c.placing << " " << c.margin << "x" << c.lev;
}

}  // namespace
}  // namespace brisel::app
