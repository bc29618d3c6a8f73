// The VESK Intents review's rules: the price guard in 128-bit integers (expected values worked out
// with JavaScript's BigInt), the short address form, and the approval card's lines, checks and
// warnings for the cases that change it.
#include "SwapTestSupport.h"
#include "app/swap/IntentsReview.h"
#include "app/swap/SwapClients.h"
#include "app/swap/SwapSheetState.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/WalletError.h"

#include <gtest/gtest.h>

#include <thread>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::IntentsPlace;
using wallet::UInt128;
namespace R = IntentsReview;

// Reads a decimal string digit by digit, because C++ has no integer literal wide enough for the
// larger rows: "12" gives 1, then 1 * 10 + 2 = 12. It expects digits alone, and an empty string
// gives 0. A value above 2^128 - 1 would wrap round without notice.
UInt128 big(std::string_view text) {
  UInt128 out = 0;
  for (const char c : text) out = out * 10 + static_cast<UInt128>(c - '0');
  return out;
}

// The permitted drop is p / 100 in integer division, so it is rounded down and the guard gets
// slightly stricter: 12345 / 100 is 123, which puts the threshold at 12345 - 123 = 12222.
TEST(IntentsReviewGuard, ThresholdMatchesBigInt) {
  struct Case {
    const char* preview;
    const char* threshold;  // BigInt: p - p / 100n
  };
  // The first row is the largest 128-bit value. It comes out right only if no step overflows,
  // which a formula such as p * 99 / 100 would do.
  const Case cases[] = {
      {"340282366920938463463374607431768211455", "336879543251729078828740861357450529341"},
      {"1000000000000000000000000000007", "990000000000000000000000000007"},
      {"990000", "980100"},
      {"12345", "12222"},
      {"199", "198"},
      {"100", "99"},
      {"99", "99"},  // below 100 units the preview itself: any drop fails
      {"1", "1"},
      {"0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preview);
    const UInt128 preview = big(c.preview), threshold = big(c.threshold);
    EXPECT_EQ(R::threshold(preview), threshold);
    EXPECT_TRUE(R::priceHolds(preview, threshold));  // equal passes
    // The type is unsigned, so for a threshold of 0 the subtraction would wrap to the largest
    // value instead of landing one unit below.
    if (threshold > 0) {
      EXPECT_FALSE(R::priceHolds(preview, threshold - 1));  // one unit below fails
    }
    EXPECT_TRUE(R::priceHolds(preview, preview));
    // At the largest preview, adding 1 would wrap to 0 and turn the better price into the worst
    // one.
    if (preview < ~UInt128(0)) {
      EXPECT_TRUE(R::priceHolds(preview, preview + 1));  // better always passes
    }
  }
}

TEST(IntentsReviewText, ShortAddress) {
  EXPECT_EQ(R::shortAddress(""), "");
  EXPECT_EQ(R::shortAddress("abcdefghijklmn"), "abcdefghijklmn");  // 14 stay whole
  EXPECT_EQ(R::shortAddress("abcdefghijklmno"), "abcdef…lmno");    // 15 become 6 + … + 4
  // The 0x prefix counts toward the six leading characters, so four hex digits remain in front.
  EXPECT_EQ(R::shortAddress("0x1234567890abcdef1234567890abcdef12345678"), "0x1234…5678");
  // Each é takes two bytes in UTF-8, so this text has 15 characters but 25 bytes. A cut that
  // counted bytes would keep three é in front and two behind.
  EXPECT_EQ(R::shortAddress("ééééééxxxxxéééé"), "éééééé…éééé");  // counted in characters
}

class IntentsReviewCard : public testing::Test {
 protected:
  // Builds one consistent swap, USDC on Base to USDC on Arbitrum, asked for by the user. A test
  // changes just the part it is about and then calls card().
  IntentsReviewCard() {
    snap.walletID = platform::Uuid::random();
    snap.fromChain = Chain::base();
    snap.fromToken = Chain::base().token("USDC");
    snap.to = IntentsPlace::chain(Chain::arbitrum());
    snap.toSym = "USDC";
    // In the token's smallest units: at USDC's six decimals 1'500'000 / 10^6 = 1.5, which has to
    // agree with amountText below.
    snap.amount = 1'500'000;
    snap.amountText = "1.5";
    snap.fromSym = "USDC";
    snap.previewOut = 990000;
    snap.bridging = true;
    fresh = intentsQuote("1.4851", 1'450'000, 1.5, 1.485, 0, 90);
    // The deposit address differs from the wallet's at both ends, so the shortened forms on the
    // card show which one was used: 0xdead…beef against 0xa11c…0001.
    fresh.depositAddress = "0xdead00000000000000000000000000000000beef";
    fresh.request.recipient = "0xa11ce00000000000000000000000000000000001";
    fresh.request.refundTo = "0xa11ce00000000000000000000000000000000001";
    deposit.send.chain = Chain::base();
    // In wei: 630'000'000'000'000 / 10^18 = 0.00063 ETH.
    deposit.send.networkFee = 630'000'000'000'000ULL;
    // The warning sits between two passes, so the card has to sort the checks by status and still
    // keep the passes in their order.
    deposit.send.checks = {{"Recipient looks normal", wallet::HazardCheck::Status::pass, ""},
                           {"New contract", wallet::HazardCheck::Status::warn, "First time you pay it"},
                           {"Amount checked", wallet::HazardCheck::Status::pass, ""}};
    deposit.verdict.passed = {"Within your daily limit"};
    deposit.verdict.warnings = {"Large move"};
  }
  // Builds a new card from the fixture's present values on each call, so changes must be made
  // before it. The lambda is the operation the card carries; its fixed hash lets a test recognise
  // it when it runs a.perform.
  core::Approval card() {
    return R::card(snap, fresh, deposit, [] { return std::string("0xhash"); });
  }
  static std::vector<std::string> labels(const core::Approval& a) {
    std::vector<std::string> out;
    for (const auto& line : a.lines) out.push_back(line[0]);
    return out;
  }

  R::Snapshot snap;
  wallet::IntentsQuote fresh = intentsQuote("1");
  wallet::WalletService::IntentsDeposit deposit;
};

TEST_F(IntentsReviewCard, ABridgeByTheUser) {
  const auto a = card();
  EXPECT_EQ(a.kind, "Bridge via VESK Intents");
  EXPECT_EQ(a.title, "1.5 USDC to USDC");
  EXPECT_EQ(a.success, "Deposit sent. Tracking the swap.");
  // Cost and network fee are taken from the same functions the card is expected to use, so these
  // two rows check that the texts agree, not how they are worded. The other rows are spelled out,
  // and the order counts.
  const std::vector<std::vector<std::string>> lines{
      {"You pay", "1.5 USDC on Base"},
      {"You get", "about 1.49 USDC on Arbitrum"},
      {"Route", "VESK Intents (Drovo)"},
      {"Deposit to", "0xdead…beef"},
      {"Cost", SwapSheetState::costText(fresh)},
      {"Network fee", "up to " + deposit.send.feeText()},
      {"Time", "About 2 min"},
      {"Refunds to", "0xa11c…0001"},
  };
  EXPECT_EQ(a.lines, lines);
  // The origin comes first, then what the verdict passed, then the passing send checks.
  EXPECT_EQ(a.checks, (std::vector<std::string>{"Requested by you", "Within your daily limit",
                                                "Recipient looks normal", "Amount checked"}));
  // Verdict warnings come before those of the send checks. A send check is written as its label, a
  // colon and its detail.
  EXPECT_EQ(a.warnings, (std::vector<std::string>{"Large move", "New contract: First time you pay it"}));
  // An ASSERT, since the next line dereferences perform.
  ASSERT_TRUE(a.perform);
  EXPECT_EQ((*a.perform)(), "0xhash");
  EXPECT_FALSE(a.receipt);
}

TEST_F(IntentsReviewCard, TheCasesThatChangeTheCard) {
  struct Case {
    const char* name;
    // Runs after the fixture has been reset, and changes it through the captured this.
    std::function<void()> set;
    std::vector<std::string> labels;
    std::vector<std::string> extra;  // label and value of the line the case adds
  };
  const std::string pepe = "0x6982508145454ce325ddbe47a25d4ec3d2311933";
  const std::vector<Case> cases{
      {"assistant origin",
       [&] { snap.origin = wallet::ActionOrigin::agent; },
       {"Prepared by", "You pay", "You get", "Route", "Deposit to", "Cost", "Network fee", "Time",
        "Refunds to"},
       {"Prepared by", "Brisel assistant"}},
      {"Bitcoin payout",
       [&] {
         snap.to = IntentsPlace::bitcoin();
         snap.toSym = "BTC";
         fresh.request.recipient = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
       },
       {"You pay", "You get", "BTC to", "Route", "Deposit to", "Cost", "Network fee", "Time", "Refunds to"},
       {"BTC to", "bc1qw5…f3t4"}},
      {"unlisted token with a contract",
       [&] {
         snap.to = IntentsPlace::chain(Chain::base());
         snap.toSym = "PEPE";
         // The entry is found by chain and symbol, and its contract is what the card shows in
         // short form. The next case leaves such an entry out and gets "none listed".
         snap.tokens = {{"base:pepe", 18, "base", "PEPE", 0.01, pepe}};
       },
       {"You pay", "You get", "Token contract", "Route", "Deposit to", "Cost", "Network fee", "Time",
        "Refunds to"},
       {"Token contract", "0x6982…1933"}},
      {"unlisted token nobody lists",
       [&] {
         snap.to = IntentsPlace::chain(Chain::base());
         snap.toSym = "PEPE";
       },
       {"You pay", "You get", "Token contract", "Route", "Deposit to", "Cost", "Network fee", "Time",
        "Refunds to"},
       {"Token contract", "none listed"}},
      {"confidential",
       [&] { snap.confidential = true; },
       {"You pay", "You get", "Route", "Deposit to", "Cost", "Network fee", "Time", "Refunds to", "Privacy"},
       {"Privacy", "Confidential"}},
  };
  // Kept so that every case starts from the constructor's values. Without the reset, the PEPE
  // entry of one case would still be there in the next, which expects no contract to be found.
  const auto base = snap;
  const auto baseQuote = fresh;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    snap = base;
    fresh = baseQuote;
    c.set();
    const auto a = card();
    EXPECT_EQ(labels(a), c.labels);
    bool found = false;
    // Compares the whole line, label and value, so a right label with a wrong value does not
    // count.
    for (const auto& line : a.lines) found = found || line == c.extra;
    EXPECT_TRUE(found);
  }
  // The last case left the snapshot confidential, so it is reset before the origin is tried.
  snap = base;
  snap.origin = wallet::ActionOrigin::agent;
  EXPECT_EQ(card().checks.front(), "Requested by the assistant, approved by you");
  snap = base;
  // The destination is still Arbitrum here, yet the card says "Swap": its kind follows this flag
  // and is not worked out from the two chains.
  snap.bridging = false;
  EXPECT_EQ(card().kind, "Swap via VESK Intents");
}

// A failed check stops the card with an exception whose message is the check's detail alone,
// without the label that a warning carries. The passes and the warning from the fixture are still
// in the list, so one failure is enough.
TEST_F(IntentsReviewCard, AFailingCheckRefusesTheCard) {
  deposit.send.checks.push_back({"Recipient", wallet::HazardCheck::Status::fail, "This address is flagged."});
  try {
    card();
    FAIL() << "a card was made";
  } catch (const wallet::WalletError& e) {
    EXPECT_STREQ(e.what(), "This address is flagged.");
  }
}

// Routes whose deposit answers what the test sets, on the main thread.
class DepositRoutes final : public SwapRoutes {
 public:
  // Chooses the answer: a value makes the deposit succeed with that hash, and an empty one makes
  // it fail.
  std::optional<std::string> hash;
  std::thread::id ranOn;
  std::string from, to;
  std::vector<wallet::IntentsToken> tokens(std::stop_token) override { return {}; }
  wallet::IntentsQuote intentsQuote(const wallet::IntentsQuoteRequest&, std::stop_token) override {
    throw wallet::WalletError::blocked("none");
  }
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  wallet::UInt128, const std::string&, const std::string&,
                                  std::stop_token) override {
    throw wallet::WalletError::blocked("none");
  }
  wallet::IntentsQuoteRequest intentsRequest(const platform::Uuid&, const Chain&,
                                             const std::optional<wallet::Token>&, const IntentsPlace&,
                                             const std::string&, wallet::UInt128,
                                             const std::optional<std::string>&, bool, std::int64_t, bool,
                                             const std::vector<wallet::IntentsToken>&) override {
    return {};
  }
  bool partnerKey() override { return false; }
  void addVeskAccount(const platform::Uuid&, Done done) override { done(std::nullopt); }
  // Answers before it returns, on the calling thread, and records that thread and both texts for
  // the test to compare.
  void executeIntentsDeposit(const wallet::PreparedSend&, const wallet::IntentsQuote&, std::string from_,
                             std::string to_, const IntentsPlace&,
                             wallet::WalletService::Completion<std::string> done,
                             wallet::HandedOver) override {
    ranOn = std::this_thread::get_id();
    from = std::move(from_);
    to = std::move(to_);
    wallet::WalletService::Outcome<std::string> out;
    if (hash) {
      out.value = *hash;
    } else {
      // Nothing has been thrown at this point, so the exception pointer is made directly from the
      // error.
      out.error =
          std::make_exception_ptr(wallet::WalletError::blocked("Not enough ETH for the network fee."));
    }
    done(out);
  }
};

TEST(IntentsReviewAfter, TheOperationRunsTheDepositOnTheMainThread) {
  auto routes = std::make_shared<DepositRoutes>();
  SwapWakeups wakeups;
  SwapClients clients(routes, wakeups);
  const auto perform = clients.intentsDeposit({}, intentsQuote("1"), "1 USDC on Base",
                                              "about 0.99 BTC on Bitcoin", IntentsPlace::bitcoin());
  // Calls the blocking operation from a worker while the main thread stays in spinUntil, where the
  // deposit has to run. Joining first would leave each thread waiting for the other.
  const auto run = [&]() {
    std::optional<std::string> answer, error;
    std::thread worker([&] {
      try {
        answer = perform();
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
    const bool ended = spinUntil([&] { return answer || error; });
    worker.join();
    // Checked after the join, because destroying a std::thread that is still joinable ends the
    // process.
    EXPECT_TRUE(ended);
    return std::make_pair(answer, error);
  };
  routes->hash = "0xfeed";
  const auto [hash, none] = run();
  EXPECT_EQ(hash, std::optional<std::string>("0xfeed"));
  EXPECT_FALSE(none);
  EXPECT_EQ(routes->ranOn, std::this_thread::get_id());
  EXPECT_EQ(routes->from, "1 USDC on Base");
  EXPECT_EQ(routes->to, "about 0.99 BTC on Bitcoin");
  // The same operation is run again and now fails, so the answer is not remembered from the first
  // run.
  routes->hash.reset();
  const auto [nothing, error] = run();  // the service's sentence, unchanged
  EXPECT_FALSE(nothing);
  EXPECT_EQ(error, std::optional<std::string>("Not enough ETH for the network fee."));
}

TEST(IntentsReviewAfter, AnApprovedDepositIsTrackedAfterAPause) {
  SwapWakeups wakeups;
  SwapClients clients(std::make_shared<NoSwapRoutes>(), wakeups);
  std::vector<std::string> tracked;
  clients.setTracker([&](const std::string& address) { tracked.push_back(address); });
  clients.depositSent("0xdeposit", nullptr);
  EXPECT_TRUE(tracked.empty());
  // runAll returns the delays of the wake-ups it ran, so equality with one element also proves
  // that a single pause was scheduled.
  EXPECT_EQ(wakeups.runAll(), std::vector<double>{0.55});
  EXPECT_EQ(tracked, std::vector<std::string>{"0xdeposit"});
}

}  // namespace
}  // namespace brisel::app::test
