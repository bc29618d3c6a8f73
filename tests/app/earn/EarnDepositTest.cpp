// The pieces of an Aave deposit that need no chain: the reserve answer's checks in the order they
// are made, the review card built from the parsed amount (one or two calls by the allowance, the
// rewards row, the dollars booked for stablecoins only), and the deposit links followed over a local
// yields service and a reserve read on chain.

#include "wallet/MarketFake.h"

#include "app/AppModelFixture.h"
#include "app/appmodel/AppLinks.h"
#include "app/earn/AaveReserveCheck.h"
#include "app/earn/EarnDepositCard.h"
#include "app/earn/EarnRules.h"
#include "app/earn/EarnViewModel.h"
#include "app/stores/YieldsFeed.h"
#include "platform/DecimalText.h"
#include "platform/MainActor.h"
#include "platform/TaskGroup.h"
#include "support/TempHome.h"
#include "support/NodePeer.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::EVMAddress;
using wallet::UInt128;
using Answer = wallet::test::MarketFake::Answer;

// Builds a reserve answer of fifteen 32-byte words by default, zero except for the two things the
// check reads. Callers pass a smaller size to make a truncated answer, so each write is bounded by
// size.
platform::Bytes reserve(std::uint8_t flags, UInt128 rate, std::size_t size = 15 * 32) {
  platform::Bytes data(size, 0);
  // Words are big-endian, so byte 24 of the first word holds bits 56 to 63. In flags, 0x01 is
  // therefore bit 56 (active), 0x02 bit 57 (frozen) and 0x10 bit 60 (paused).
  if (size > 24) data[24] = flags;
  // The rate goes into the low 16 bytes of the third word, bytes 80 to 95, lowest byte last. A
  // rate of 0x0102 puts 0x02 at byte 95 and 0x01 at byte 94, then the loop stops because nothing
  // is left to shift.
  for (int i = 95; i >= 80 && rate > 0 && static_cast<std::size_t>(i) < size; --i, rate >>= 8)
    data[static_cast<std::size_t>(i)] = rate & 0xff;
  return data;
}

TEST(AaveReserveCheck, ReadsTheFlagsThenTheRate) {
  // 50,000,000 times 10^18 is 5 * 10^25, which is 0.05 in ray (10^27 is one). Compounded by the
  // second over a year, that gives about e^0.05 - 1 = 0.05127, the value expected below, rather
  // than a flat 0.05.
  const UInt128 rate = UInt128(50'000'000) * 1'000'000'000'000'000'000ull;
  struct Case {
    const char* what;
    platform::Bytes data;
    // Also picks the branch in the loop: with no kind the rate is compared and sentence is
    // ignored.
    std::optional<wallet::WalletError::Kind> kind;  // none: the rate reads
    std::string sentence;
  };
  auto tooLarge = reserve(0x01, rate);
  // Byte 79 sits just above the 16 bytes that reserve() fills, so setting it to 1 adds 2^128 to
  // the rate. That is the smallest addition that no longer fits in a UInt128, and it must be
  // refused rather than cut down to the low half.
  tooLarge[79] = 1;
  // The flag cases all carry a good rate, so a refusal can only come from the flags. 0x03 is
  // active and frozen together, and 0x11 is active and paused, which has its own sentence. 287
  // bytes is one short of nine words: the flags and the rate are both still there, yet the length
  // alone must refuse it.
  const std::vector<Case> cases{
      {"active", reserve(0x01, rate), std::nullopt, ""},
      {"active with other bits", reserve(0x05, rate), std::nullopt, ""},
      {"frozen", reserve(0x03, rate), wallet::WalletError::Kind::blocked,
       "Aave isn't taking USDC deposits on Base right now. Nothing was sent."},
      {"inactive", reserve(0x00, rate), wallet::WalletError::Kind::blocked,
       "Aave isn't taking USDC deposits on Base right now. Nothing was sent."},
      {"paused while active", reserve(0x11, rate), wallet::WalletError::Kind::blocked,
       "Aave has paused USDC on Base. Nothing was sent."},
      {"287 bytes", reserve(0x01, rate, 287), wallet::WalletError::Kind::badResponse,
       "Unexpected response: Aave's reserve for USDC didn't read right."},
      {"2^128", tooLarge, wallet::WalletError::Kind::badResponse,
       "Unexpected response: Aave's rate for USDC didn't read right."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.kind) {
      EXPECT_NEAR(AaveReserveCheck::supplyAPY(c.data, "USDC", "Base"), 0.05127, 1e-5);
      continue;
    }
    // A call that returns normally reaches ADD_FAILURE, so a missing throw is reported. An
    // exception of another type isn't caught here and fails the whole test.
    try {
      AaveReserveCheck::supplyAPY(c.data, "USDC", "Base");
      ADD_FAILURE() << "accepted";
    } catch (const wallet::WalletError& error) {
      EXPECT_EQ(error.kind(), *c.kind);
      EXPECT_EQ(std::string(error.what()), c.sentence);
    }
  }
}

// The rate a reserve answer reads as, next to Aave's own math library (big-number ray powers) over
// sample liquidity rates: from one ray unit to five times the principal a year. The shown APY text
// must be the same; the fraction agrees to a millionth of itself (the library rounds every ray step).
TEST(AaveReserveCheck, RateCompoundsAsAavesMathLibraryDoes) {
  const UInt128 ray = UInt128(1'000'000'000) * 1'000'000'000'000'000'000ull;
  // Zero is in the list too. The rest run from 1 unit through 0.1%, 0.25%, about 3.12%, 5%, 12.5%
  // and 100% up to 500% a year, so both the tiny and the steep ends of the compounding are
  // compared.
  const std::vector<UInt128> rates{0,
                                   1,
                                   UInt128(1'000'000'000'000'000'000ull),
                                   ray / 400,
                                   UInt128(31'234'567'890'123'456) * 1'000'000'000,
                                   ray / 20,
                                   ray / 8,
                                   ray,
                                   ray * 5};
  nlohmann::json input = nlohmann::json::array();
  // Sent as decimal text because a JSON number read as a double can't hold a value near 10^27
  // exactly, and both sides must start from the same integer.
  for (const UInt128 rate : rates) input.push_back(wallet::decimalString(rate));
  const auto peer = brisel::test::runNodePeer("aave-rate-crosscheck.mjs", input);
  // Must stop the test when it fails, since the loop indexes peer by the position in rates.
  ASSERT_EQ(peer.size(), rates.size());
  for (std::size_t i = 0; i < rates.size(); ++i) {
    SCOPED_TRACE(wallet::decimalString(rates[i]));
    // Text that doesn't read as a number becomes -1, which no rate of zero or more can come near,
    // so a broken peer answer fails instead of passing as 0.
    const double expected = platform::readDouble(peer[i].get<std::string>()).value_or(-1);
    const double apy = AaveReserveCheck::supplyAPY(reserve(0x01, rates[i]), "USDC", "Base");
    // The floor of 1e-9 is for the smallest rates: at 0 the relative tolerance would be 0, and at
    // one ray unit about 1e-33, finer than the arithmetic can be held to.
    EXPECT_NEAR(apy, expected, std::max(expected * 1e-6, 1e-9));
    EXPECT_EQ(EarnPoolRow::pct(apy * 100, "en_US"), EarnPoolRow::pct(expected * 100, "en_US"));
  }
}

// A card input for the given base units, with the allowance second. It leaves unitUSD and the
// pool's apyReward unset, so tests that need a price or a rewards row add them afterwards. The
// last field is the rate as a fraction: 0.0412 shows as 4.12%.
EarnDepositCard::Input input(UInt128 amount, UInt128 allowance, std::string symbol = "USDC",
                             int decimals = 6) {
  wallet::EarnData::Pool pool;
  pool.pool = "p";
  pool.chain = "Base";
  pool.project = "aave-v3";
  pool.symbol = symbol;
  EarnDepositCard::Input in{
      pool,
      wallet::Chain::base(),
      wallet::Token{"base", symbol, symbol, "0x833589fCD6eDb6E08f4c7C32D4f71b54bdA02913", decimals},
      amount,
      *EVMAddress::parse("0x8ba1f109551bD432803012645Ac136ddd64DBA72"),
      *EVMAddress::parse("0xA238Dd80C259a72e81d7e4664a9801593F98d1c5"),
      allowance,
      platform::Uuid::random(),
      0.0412};
  return in;
}

// Gives the text of the first row with this label. A missing row reads as "(none)", so a test can
// check that a row is absent with the same comparison it uses for the row's text.
std::string line(const core::Approval& card, const std::string& label) {
  for (const auto& row : card.lines)
    if (row.at(0) == label) return row.at(1);
  return "(none)";
}

TEST(EarnDepositCard, WritesTheParsedAmountAndTheStepsTheAllowanceCalls) {
  support::ManualExecutor main;
  struct Case {
    UInt128 allowance;
    std::string steps;
  };
  // The amount is 1,500,000 base units, 1.5 USDC at six decimals. An allowance of exactly that is
  // enough for one step, and one unit less already needs two, which pins the comparison at its
  // edge.
  for (const auto& c : std::vector<Case>{{1'500'000, "Deposit"},
                                         {1'499'999, "Allow, then deposit (two wallet password prompts)"},
                                         {0, "Allow, then deposit (two wallet password prompts)"}}) {
    // The wallet can be null because this test only looks at the card's texts and never runs
    // perform.
    const auto card = EarnDepositCard::approval(input(1'500'000, c.allowance), nullptr, main, "en_US");
    EXPECT_EQ(line(card, "Steps"), c.steps);
    EXPECT_EQ(card.kind, "Deposit on Base");
    EXPECT_EQ(card.title, "Deposit 1.5 USDC into Aave");
    EXPECT_EQ(card.success, "Deposited 1.5 USDC");
    EXPECT_EQ(line(card, "Pool"), "Aave v3, Base");
    EXPECT_EQ(line(card, "Amount"), "1.5 USDC");
    EXPECT_EQ(line(card, "Rate now"), "4.12% APY, variable, from Aave");
    EXPECT_EQ(line(card, "Rewards"), "(none)");
    EXPECT_EQ(line(card, "Contract"), "0xA238…d1c5");
    EXPECT_EQ(card.checks, (std::vector<std::string>{"Each step is simulated before it's signed",
                                                     "Signed on this computer with your wallet's key"}));
    EXPECT_TRUE(card.perform);
  }
  auto rewarded = input(1, 1);
  // The reward is already in percent, so 0.35 shows as 0.35%, unlike the card's own rate, which is
  // a fraction.
  rewarded.pool.apyReward = 0.35;
  EXPECT_EQ(line(EarnDepositCard::approval(rewarded, nullptr, main, "en_US"), "Rewards"),
            "0.35% extra, not collected by Brisel");
  // A reward that is present but zero must leave the row out, just as an unset one does.
  rewarded.pool.apyReward = 0;
  EXPECT_EQ(line(EarnDepositCard::approval(rewarded, nullptr, main, "en_US"), "Rewards"), "(none)");
  // A stablecoin's dollars come from the base units; another token's at the price its review saw,
  // and none without one.
  EXPECT_EQ(EarnDepositCard::dollars(input(1'500'000, 0)), wallet::Decimal::parse("1.5"));
  EXPECT_FALSE(EarnDepositCard::dollars(input(1'500'000, 0, "WETH", 18)));
  // 15 times 10^17 is 1.5 * 10^18 base units, or 1.5 WETH at 18 decimals. At the 2000 set below,
  // that makes 3000 dollars.
  auto weth = input(UInt128(15) * 100'000'000'000'000'000ull, 0, "WETH", 18);
  weth.unitUSD = wallet::Decimal(2000);
  EXPECT_EQ(EarnDepositCard::dollars(weth), wallet::Decimal(3000));
}

// A wallet that records the calls and the spends they were handed, and answers each run as told.
class RecordingWallet final : public EarnWallet {
 public:
  std::shared_ptr<const wallet::EVMClient> evm(const wallet::Chain&) override { return nullptr; }
  void executeCalls(const platform::Uuid&, const wallet::Chain&, std::vector<wallet::ContractCall> list,
                    const wallet::ReviewedSpend& spend, Sent done, wallet::HandedOver) override {
    // Both lists grow before any answer is given, so a held or failed run is recorded as well and
    // calls[i] belongs to spends[i].
    calls.push_back(std::move(list));
    spends.push_back(spend);
    if (hold) return held.push_back(std::move(done));  // not answered yet: the broadcast is out
    if (failure) return done({}, failure);
    // Two hashes are answered whatever the number of calls, which lets a test tell the last hash
    // from the first.
    done({"0x1", "0x2"}, nullptr);
  }
  std::optional<wallet::SpendPolicy> policy() override { return std::nullopt; }
  std::shared_ptr<const wallet::PendingSends> pendingSends() override { return book; }
  ReserveReader reserveReader(const wallet::Chain&, const wallet::Token&) override {
    // The reader looks at reserveRate when it runs, not when it is made, so a test sets the rate
    // before following a link. It keeps a plain pointer to this wallet, which has to outlive the
    // read.
    return [this](std::stop_token) -> std::optional<wallet::AaveV3::Reserve> {
      if (!reserveRate) return std::nullopt;
      return wallet::AaveV3::Reserve{EVMAddress(EVMAddress::Bytes20{1}), *reserveRate};
    };
  }
  std::vector<std::vector<wallet::ContractCall>> calls;
  std::vector<wallet::ReviewedSpend> spends;
  // Null until a test sets it, and pendingSends() then answers null too.
  std::shared_ptr<wallet::PendingSends> book;
  // Checked before failure, so while it is set no run is answered, not even with an error.
  bool hold = false;
  // Keeps the unanswered callbacks alive, so a held run stays open for as long as the wallet
  // exists.
  std::vector<Sent> held;
  std::exception_ptr failure;
  // A fraction a year, as in 0.0412 for 4.12%. Empty stands for a reserve that couldn't be read.
  std::optional<double> reserveRate;
};

// The card hands the wallet its review and the dollars that review showed (the wallet books them
// under the daily limit's rule), a new review for every card; it answers the last call's hash, or
// the wallet's error as it is.
TEST(EarnDepositCard, TheOperationHandsTheWalletItsReviewAndItsDollars) {
  support::ManualExecutor main;
  auto wallet = std::make_shared<RecordingWallet>();
  // Runs perform on a worker because it blocks until a job on the main executor has answered. The
  // test thread plays the main thread: it waits for that job, runs it with drain, and joins.
  // Calling perform directly here would wait for a job that nobody runs.
  const auto run = [&](const core::Approval& card) {
    std::exception_ptr error;
    std::string hash;
    std::thread worker([&] {
      try {
        hash = (*card.perform)();
      } catch (...) {
        error = std::current_exception();
      }
    });
    while (!main.waitForJob(std::chrono::milliseconds(10))) {}
    main.drain();
    // The join has to come before hash and error are read, since the worker writes both without a
    // lock.
    worker.join();
    return std::pair(hash, error);
  };
  auto [hash, error] = run(EarnDepositCard::approval(input(2'000'000, 0), wallet, main, "en_US"));
  EXPECT_EQ(hash, "0x2");
  EXPECT_FALSE(error);
  ASSERT_EQ(wallet->calls.size(), 1u);
  // An allowance of 0 means two calls, the allowance and then the deposit. The card's hash is the
  // second one, "0x2".
  EXPECT_EQ(wallet->calls[0].size(), 2u);
  ASSERT_EQ(wallet->spends.size(), 1u);
  EXPECT_EQ(wallet->spends[0].usd, wallet::Decimal(2));

  // Stays set until it is cleared further down, so each run in between fails with this same error.
  wallet->failure = std::make_exception_ptr(wallet::WalletError::pending("0xabc", std::nullopt));
  std::tie(hash, error) = run(EarnDepositCard::approval(input(3'000'000, 3'000'000), wallet, main, "en_US"));
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error);
  } catch (const wallet::WalletError& e) {
    EXPECT_EQ(e.kind(), wallet::WalletError::Kind::pending) << "the wallet's error, as it is";
  }
  ASSERT_EQ(wallet->spends.size(), 2u);
  EXPECT_EQ(wallet->spends[1].usd, wallet::Decimal(3));
  EXPECT_NE(wallet->spends[1].review, wallet->spends[0].review);

  wallet->failure = nullptr;
  // 5 * 10^18 base units are 5 WETH. Without a price the spend carries no dollars, and with 2500.5
  // set below it carries 5 * 2500.5 = 12502.5.
  auto priced = input(UInt128(5) * 1'000'000'000'000'000'000ull, 0, "WETH", 18);
  std::tie(hash, error) = run(EarnDepositCard::approval(priced, wallet, main, "en_US"));
  EXPECT_FALSE(error);
  EXPECT_EQ(wallet->spends.back().usd, std::nullopt) << "a token without a price hands no dollars";
  priced.unitUSD = wallet::Decimal::parse("2500.5");
  std::tie(hash, error) = run(EarnDepositCard::approval(priced, wallet, main, "en_US"));
  EXPECT_EQ(wallet->spends.back().usd, wallet::Decimal::parse("12502.5"));
}

// The app quits while the deposit's call is out: its wait for the wallet is called off. A call on the
// pending book under the card's review may be on the network, so the deposit reads as sent and
// pending under its hash; with nothing on the book the wait reads as cancelled before anything went
// out.
TEST(EarnDepositCard, AWaitCalledOffAfterACallWentOnRecordReadsAsPending) {
  brisel::test::TempHome home;
  support::ManualExecutor main;
  auto wallet = std::make_shared<RecordingWallet>();
  // Backed by a defaults file inside the temporary home, so the entry added below never reaches
  // the user's own settings.
  wallet->book = std::make_shared<wallet::PendingSends>(
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json"));
  // With no answer from the wallet, perform can only end by being stopped, which is the case under
  // test.
  wallet->hold = true;
  // The order matters. The book isn't emptied between the rounds, so the second still finds the
  // first round's entry there, but under another card's review. Reading as cancelled then shows
  // that only an entry with the card's own review counts.
  for (const bool onRecord : {true, false}) {
    SCOPED_TRACE(onRecord ? "a call on record" : "nothing on record");
    const auto card = EarnDepositCard::approval(input(2'000'000, 0), wallet, main, "en_US");
    // Declared outside the block so that it outlives the group. It may be read only after the
    // block has ended, when the worker that writes it has been joined.
    std::string sentence;
    {
      platform::TaskGroup group;
      group.spawn([&](std::stop_token) {
        try {
          (void)(*card.perform)();
        } catch (const std::exception& e) {
          sentence = e.what();
        }
      });
      while (!main.waitForJob(std::chrono::milliseconds(10))) {}
      main.drain();  // the wallet took the calls and holds them
      // Guards the back() below, and shows that the calls were handed over before the stop.
      ASSERT_FALSE(wallet->spends.empty());
      if (onRecord) {
        // The last field ties the entry to this card: it is the review the wallet was just handed.
        // The entry's own id is random and plays no part in the match.
        wallet->book->add(wallet::PendingSends::Entry{
            "0xfeed", "base", platform::Uuid::random(), "", std::nullopt, platform::Date::now(), std::nullopt,
            std::nullopt, std::nullopt, wallet->spends.back().review});
      }
    }  // stopped, then joined: the app quits
    if (onRecord) {
      EXPECT_EQ(sentence,
                wallet::WalletError::pending("0xfeed", wallet::Chain::base().explorerTxURL("0xfeed"))
                    .description());
    } else {
      EXPECT_EQ(sentence, platform::MainWaitCancelled().what());
    }
  }
}

// One feed row as the yields service sends it, with rates in percent and the network by its shown
// name ("Base"), not its id ("base").
nlohmann::json feedRow(const std::string& id, const std::string& chain, const std::string& symbol) {
  return {{"pool", id}, {"chain", chain}, {"project", "aave-v3"}, {"symbol", symbol},    {"tvlUsd", 5e7},
          {"apy", 4.5}, {"apyBase", 4.5}, {"stablecoin", true},   {"exposure", "single"}};
}

// Joins the real link path over a fake service: AppModel runs an action, AppLinks picks the
// handler by prefix, and EarnViewModel looks the pool up in YieldsFeed or through the wallet's
// reserve reader. Tests steer it with rows_ and wallet_->reserveRate, both set before the link is
// followed.
class EarnLinks : public AppModelTest {
 protected:
  EarnLinks() {
    // Reads rows_ at each request, so a test can replace the rows after the fixture is built.
    fake_.respondWith([this](const auto&) { return Answer::json({{"data", rows_}}); });
    yields_ = std::make_unique<YieldsFeed>(YieldsFeed::Services{
        main,
        std::make_shared<const wallet::EarnAPI>(
            std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), fake_.origin())});
    earn_ = std::make_unique<EarnViewModel>(EarnViewModel::Services{main, *yields_, toasts, wallet_});
    links_.add("earn-deposit:", [this](const std::string& link) {
      earn_->open(link);
      return true;
    });
    auto s = services(false);
    s.links = [this](const std::string& link) { return links_.follow(link); };
    model_ = std::make_unique<AppModel>(std::move(s));
    // Closes a circle: the model needs the links, their handler needs earn_, and earn_ needs the
    // model. It can only be set once the model exists.
    earn_->setModel(model_.get());
  }
  // Follows the link as the chat's button does, and waits for the lookup.
  void follow(const std::string& link) {
    core::Action action("Review deposit");
    action.open = link;
    model_->run(action);
    // The lookup's fetch and read run on workers that post their answers; quiet for 300 ms is done.
    for (int quiet = 0; quiet < 15;) {
      // A job that arrived or a feed fetch still running sets the count back to 0, so it takes 15
      // silent waits of 20 ms in a row to finish. fetching() speaks for the feed alone, so a
      // reserve read is covered by the silence only.
      quiet = main.waitForJob(std::chrono::milliseconds(20)) || yields_->fetching() ? 0 : quiet + 1;
      main.drain();
      QCoreApplication::processEvents();
    }
  }

  wallet::test::MarketFake fake_;
  nlohmann::json rows_ = nlohmann::json::array({feedRow("base-usdc", "Base", "USDC")});
  std::shared_ptr<RecordingWallet> wallet_ = std::make_shared<RecordingWallet>();
  std::unique_ptr<YieldsFeed> yields_;
  // Built on *yields_ and so declared after it: members are destroyed in reverse, and the feed
  // outlives the view model.
  std::unique_ptr<EarnViewModel> earn_;
  AppLinks links_;
  std::unique_ptr<AppModel> model_;
};

TEST_F(EarnLinks, ALinkPresetsTheAmountSetsThePoolAndOpensSavings) {
  // The lower-case symbol must still find the feed's "USDC" row.
  follow("earn-deposit:base:usdc:250");
  ASSERT_TRUE(earn_->deposit());
  EXPECT_EQ(earn_->deposit()->pool, "base-usdc");
  EXPECT_EQ(earn_->amount(), "250");
  EXPECT_EQ(model_->route(), Route::earn);
  EXPECT_EQ(model_->tabRequest(), "save");
  // amount() only looks, while takeAmount() hands the preset over and empties it.
  EXPECT_EQ(earn_->takeAmount(), "250");
  EXPECT_EQ(earn_->takeAmount(), "") << "a preset is taken once";

  for (const char* link : {"earn-deposit:base:USDC", "earn-deposit:base:USDC:"}) {
    // A leftover amount from before. A link whose amount is missing or empty must clear it, or the
    // old 9 would be offered for the new deposit.
    earn_->setAmount("9");
    follow(link);
    EXPECT_FALSE(earn_->amount()) << link;
  }
}

TEST_F(EarnLinks, ABadLinkOpensTheEarnPageWithoutATab) {
  // One link each for an empty network, too few pieces to parse, and a network that doesn't exist.
  for (const char* link : {"earn-deposit::USDC", "earn-deposit:base", "earn-deposit:nowhere:USDC"}) {
    model_->setRoute(Route::home);
    // Set beforehand so the checks can see a change: the link has to drop this request, not merely
    // add none.
    model_->setTabRequest("keep");
    follow(link);
    EXPECT_EQ(model_->route(), Route::earn) << link;
    EXPECT_FALSE(model_->tabRequest()) << link;
    EXPECT_FALSE(earn_->deposit()) << link;
  }
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(EarnLinks, APoolMissingFromTheFeedIsReadOnChainOrSaidToBeMissing) {
  rows_ = nlohmann::json::array();
  wallet_->reserveRate = 0.0412;
  follow("earn-deposit:base:usdc:1");
  ASSERT_TRUE(earn_->deposit());
  const auto token = *wallet::Chain::base().token("USDC");
  EXPECT_EQ(earn_->deposit()->pool, "aave-v3-base-" + token.symbol);
  EXPECT_EQ(earn_->deposit()->tvlUsd, 0);
  // The reserve's fraction becomes the pool's percent: 0.0412 * 100 = 4.12.
  EXPECT_DOUBLE_EQ(earn_->deposit()->apy, 4.12);

  // Clears what the first link left behind, so the empty deposit and amount checked below are the
  // work of the failed lookup.
  earn_->setDeposit(std::nullopt);
  earn_->setAmount(std::nullopt);
  wallet_->reserveRate.reset();
  follow("earn-deposit:arbitrum:USDC:5");
  EXPECT_FALSE(earn_->deposit());
  EXPECT_FALSE(earn_->amount());
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "Couldn't load the Aave pool on Arbitrum");
  EXPECT_FALSE(toasts.shown[0].second) << "the toast center classes it by its words";
  EXPECT_FALSE(model_->tabRequest());
  // A symbol Aave does not list there is not read at all.
  follow("earn-deposit:base:NOPE");
  EXPECT_EQ(toasts.shown.size(), 2u);
}

TEST_F(EarnLinks, TheTabRequestIsTakenOnlyWhenThePageKnowsIt) {
  const std::vector<std::pair<std::string, QString>> cases{{"positions", "positions"},
                                                           {"defi", "explore"},
                                                           {"arb", "explore"},
                                                           {"reverse", "explore"},
                                                           {"save", "save"}};
  for (const auto& [word, tab] : cases) {
    // A known word is removed from the model as it is taken. An unknown one stays there, as the
    // second loop checks, so that another page can still claim it. "Explore" counts as unknown
    // because case matters.
    model_->setTabRequest(word);
    EXPECT_EQ(earn_->takeTabRequest(), tab);
    EXPECT_FALSE(model_->tabRequest());
  }
  for (const char* word : {"send", "Explore"}) {
    model_->setTabRequest(word);
    EXPECT_EQ(earn_->takeTabRequest(), QString());
    EXPECT_EQ(model_->tabRequest(), word);
  }
}

TEST_F(EarnLinks, TheDepositNotifiesOnlyRealChanges) {
  int changes = 0;
  QObject::connect(earn_.get(), &EarnViewModel::depositChanged, [&] { ++changes; });
  // Going from none to none is no change, so nothing is signalled.
  earn_->setDeposit(std::nullopt);
  EXPECT_EQ(changes, 0);
  wallet::EarnData::Pool p;
  p.pool = "x";
  earn_->setDeposit(p);
  earn_->setDeposit(p);
  EXPECT_EQ(changes, 1);
  // The pool's id stays "x" and only its rate differs, yet this counts as a change: the whole pool
  // is compared, not just the id.
  p.apy = 1;
  earn_->setDeposit(p);
  EXPECT_EQ(changes, 2);
  earn_->closeDeposit();
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace brisel::app::test
