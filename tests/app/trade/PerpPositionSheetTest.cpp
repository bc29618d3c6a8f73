// The position sheet: its texts by table (signed values with the minus sign U+2212, the funding
// states, the funding line, the explorer link's safe form), and its state end to end over local
// stand-ins of Hyperliquid's info endpoints (prices, and the account with its exchange), a wallet in
// a real vault and a scripted password: the closed state, the funding read and its failure, one
// close at a time, one cancel per order, and a result that comes back after the sheet went.

#include "PerpTestSupport.h"

#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/PerpPositionSheetState.h"
#include "app/trade/PerpSheetTexts.h"
#include "platform/DecimalText.h"
#include "app/trade/TradeTerminalState.h"
#include "platform/DecimalText.h"
#include "support/ManualExecutor.h"
#include "support/PerpInfoFake.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/HyperliquidFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <mutex>

namespace brisel::app {
namespace {

namespace T = PerpSheetTexts;
namespace HL = wallet::Hyperliquid;
using nlohmann::json;
using Answer = wallet::test::HyperliquidFake::Answer;

const double nan = std::numeric_limits<double>::quiet_NaN();

// The sign of `size` carries the direction: above zero is long, below is short. `cross` keeps its
// default, which the subtitle test reads as cross margin.
HL::Position position(double size, double value, double pnl = 0, double margin = 10) {
  HL::Position p;
  p.coin = "HYPE";
  p.size = size;
  p.entry = 40;
  p.value = value;
  p.pnl = pnl;
  p.margin = margin;
  p.leverage = 5;
  return p;
}

TEST(PerpSheetTexts, SignedFiguresUseTheMinusSign) {
  struct Case {
    const char* name;
    T::Tinted got, expected;
  };
  // The return is profit over margin: 12.5 / 50 is +25% and -1 / 3 is −33.33%. A margin of zero,
  // below zero or not a number is never divided by and gives the hint instead. ROE arrives as a
  // fraction, so 0.1 shows as +10%.
  const Case cases[] = {
      {"zero profit", T::pnl(0, "en_US"), {"+$0.00", "green"}},
      {"gain", T::pnl(1234.5, "en_US"), {"+$1,234.50", "green"}},
      {"loss", T::pnl(-3.2, "en_US"), {"\u2212$3.20", "red"}},
      {"profit not a number", T::pnl(nan, "en_US"), {"\u2014", "faint"}},
      {"return", T::marginReturn(12.5, 50, "en_US"), {"+25% of the margin it uses", "green"}},
      {"negative return", T::marginReturn(-1, 3, "en_US"), {"\u221233.33% of the margin it uses", "red"}},
      {"no margin", T::marginReturn(5, 0, "en_US"), {"No margin reported", "hint"}},
      {"negative margin", T::marginReturn(5, -2, "en_US"), {"No margin reported", "hint"}},
      {"margin not a number", T::marginReturn(5, nan, "en_US"), {"No margin reported", "hint"}},
      {"roe", T::roe(0.1, "en_US"), {"+10%", "green"}},
      {"negative roe", T::roe(-0.045, "en_US"), {"\u22124.5%", "red"}},
      {"roe not a number", T::roe(nan, "en_US"), {"\u2014", "faint"}},
      {"German loss", T::pnl(-1234.5, "de_DE"), {"\u2212$1.234,50", "red"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(PerpSheetTexts, FundingTextsAndLine) {
  struct Since {
    bool read;
    std::optional<double> funding;
    T::Tinted expected;
  };
  // The read flag is decided first: before a read even a known 2.0 shows the dash. After it, a
  // missing figure or one that is not a number is "Not available". A positive amount was paid and
  // a negative one received, while 0.004 rounds to $0.00 and so gets neither word nor color.
  const Since since[] = {
      {false, 2.0, {"\u2014", "text"}},        {true, std::nullopt, {"Not available", "muted"}},
      {true, nan, {"Not available", "muted"}}, {true, 0.004, {"$0.00", "text"}},
      {true, -0.004, {"$0.00", "text"}},       {true, -1.5, {"Got $1.50", "green"}},
      {true, 2.0, {"Paid $2.00", "red"}},      {true, 1234.567, {"Paid $1,234.57", "red"}},
  };
  for (const auto& c : since) EXPECT_EQ(T::fundingSince(c.read, c.funding, "en_US"), c.expected);

  // The rate is a fraction per hour, so 0.00001 shows as 0.001%.
  EXPECT_EQ(T::fundingRate(0.00001, "en_US"), "0.001%");
  // A negative rate keeps the plain hyphen, unlike the profit and return texts with their U+2212.
  EXPECT_EQ(T::fundingRate(-0.000125, "en_US"), "-0.0125%");  // no sign of its own is added
  EXPECT_EQ(T::fundingRate(std::nullopt, "en_US"), "\u2014");

  struct Line {
    std::optional<double> rate;
    double size, value;
    std::string expected;
  };
  // The amount is rate times value: 0.0001 × 10,000 is $1.00. The holder pays when rate and size
  // have the same sign and earns when the signs differ. At a value of 40 the result is $0.004,
  // which rounds to nothing, so the line names no direction. A missing rate or a value that is not
  // a number gives no line.
  const Line lines[] = {
      {0.0001, 2, 10000, "At the current rate you pay about $1.00 an hour in funding."},
      {0.0001, -2, 10000, "At the current rate you earn about $1.00 an hour in funding."},
      {-0.0001, 2, 10000, "At the current rate you earn about $1.00 an hour in funding."},
      {-0.0001, -2, 10000, "At the current rate you pay about $1.00 an hour in funding."},
      {0.0001, 2, 40, "Funding is about $0 an hour at the current rate."},
      {std::nullopt, 2, 10000, ""},
      {0.0001, 2, nan, ""},
  };
  for (const auto& c : lines)
    EXPECT_EQ(T::fundingLine(c.rate, position(c.size, c.value), "en_US"), c.expected);

  // The nine figures: the six of the card with "Notional", then ROE and the two funding figures.
  auto p = position(2, 80, 1, 16);
  // Agrees with the rest of the position: a profit of 1 on a margin of 16 is 0.0625.
  p.roe = 0.0625;
  // The read is done but neither funding figure is there. The two then differ: the hourly rate
  // shows a dash, the sum since opening says "Not available".
  const auto stats = T::stats(p, std::nullopt, true, std::nullopt, "en_US");
  // Guards the indexed reads below, which go up to 8.
  ASSERT_EQ(stats.size(), 9u);
  EXPECT_EQ(stats[1].label, "Notional");
  EXPECT_EQ(stats[6].value, "+6.25%");
  EXPECT_EQ(stats[7].label, "Funding / h");
  EXPECT_EQ(stats[7].value, "\u2014");
  EXPECT_EQ(stats[8].value, "Not available");
  EXPECT_EQ(stats[8].tone, "muted");
}

TEST(PerpSheetTexts, HeaderTitlesAndClosedState) {
  // Titles use the symbol alone; the prefix only decides the venue in the subtitle.
  EXPECT_EQ(T::title("HYPE"), "HYPE perp");
  EXPECT_EQ(T::title("xyz:TSLA"), "TSLA perp");
  EXPECT_EQ(T::subtitle("HYPE", position(1, 40), "XYZ"), "Long 5x, cross on Hyperliquid");
  // A size below zero reads "Short", and `cross` set to false reads "isolated".
  auto isolated = position(-1, 40);
  isolated.coin = "xyz:TSLA";
  isolated.cross = false;
  EXPECT_EQ(T::subtitle("xyz:TSLA", isolated, "XYZ"), "Short 5x, isolated on XYZ");
  // With no position there is no side, leverage or margin mode to tell, so only the venue is left.
  EXPECT_EQ(T::subtitle("xyz:TSLA", std::nullopt, "XYZ"), "XYZ");
  EXPECT_EQ(T::ordersTitle("xyz:TSLA"), "Open TSLA orders");
  EXPECT_EQ(T::closedTitle("HYPE"), "No open HYPE position");
}

TEST(PerpSheetTexts, TheExplorerLinkIsHttpsToAnEvmAddressOrNothing) {
  const std::string address = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";
  struct Case {
    std::string base, address, expected;
  };
  // The base must be https with a host. A port and a path are kept and a trailing slash is not
  // doubled, while a query, a fragment or a user name gives no link. An address all in lower case
  // is accepted and written in its checksum form; one in mixed case must already match its
  // checksum. The last row is one digit short.
  const Case cases[] = {
      {"https://app.hyperliquid.xyz", address, "https://app.hyperliquid.xyz/explorer/address/" + address},
      {"https://app.hyperliquid.xyz/", "0x9858effd232b4033e47d90003d41ec34ecaeda94",
       "https://app.hyperliquid.xyz/explorer/address/" + address},
      {"https://example.org:8443/hl", address, "https://example.org:8443/hl/explorer/address/" + address},
      {"http://app.hyperliquid.xyz", address, ""},
      {"javascript:alert(1)", address, ""},
      {"file:///etc/passwd", address, ""},
      {"https://app.hyperliquid.xyz?next=evil", address, ""},
      {"https://app.hyperliquid.xyz#x", address, ""},
      {"https://user@app.hyperliquid.xyz", address, ""},
      {"", address, ""},
      {"https://app.hyperliquid.xyz", "", ""},
      {"https://app.hyperliquid.xyz", "0x9858EFFD232b4033e47d90003d41ec34ecaeda94", ""},  // bad checksum
      {"https://app.hyperliquid.xyz", "../../x?y=0x9858effd232b4033e47d90003d41ec34ecaeda94", ""},
      {"https://app.hyperliquid.xyz", "0x9858effd232b4033e47d90003d41ec34ecaeda9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + " " + c.address);
    EXPECT_EQ(T::explorerLink(c.base, c.address), c.expected);
  }
}

// ---- the sheet's state over the stand-ins ----

json state(const json& positions = json::array()) {
  // An account holding $1,000 and, by default, no positions. The amounts are strings, as in
  // Hyperliquid's own answers.
  return {{"marginSummary", {{"accountValue", "1000"}, {"totalMarginUsed", "0"}}},
          {"withdrawable", "1000"},
          {"assetPositions", positions}};
}

// One HYPE position at 5x. The margin is a fifth of the value, so 80 gives 16, while profit and
// ROE stay fixed at -3.2 and -0.04 whatever the size. Tests that check percentages rely on these
// numbers.
json held(double szi, double value, std::optional<double> sinceOpen = std::nullopt) {
  json p = {{"coin", "HYPE"},
            {"szi", platform::fixedDecimal(szi, 6)},
            {"entryPx", "40"},
            {"positionValue", platform::fixedDecimal(value, 6)},
            {"unrealizedPnl", "-3.2"},
            {"returnOnEquity", "-0.04"},
            {"marginUsed", platform::fixedDecimal(value / 5, 6)},
            {"leverage", {{"type", "cross"}, {"value", 5}}}};
  // Without `sinceOpen` the answer has no `cumFunding` at all, rather than one of zero.
  if (sinceOpen) p["cumFunding"] = {{"sinceOpen", platform::shortestDecimal(*sinceOpen)}, {"allTime", "0"}};
  return json::array({{{"position", p}}});
}

// `trigger` sets three flags together: trigger order, reduce-only and position TP/SL. That one
// argument decides whether the sheet lists the order under its protections or its other orders.
json openOrder(std::int64_t oid, const std::string& type, bool trigger) {
  return {{"coin", "HYPE"},    {"oid", oid},
          {"side", "A"},       {"limitPx", "45"},
          {"sz", "1"},         {"reduceOnly", trigger},
          {"orderType", type}, {"isTrigger", trigger},
          {"triggerPx", "45"}, {"isPositionTpsl", trigger},
          {"timestamp", 0}};
}

// Runs the real feed, store, terminal and sheet over two local servers: `perps_` serves the market
// data and `hl_` the account and the exchange. Tests change what the servers answer, then run
// `main_` until the sheet shows the effect.
class PositionSheet : public ::testing::Test {
 public:
  void SetUp() override {
    trading_.open();
    // The funding of 0.0001 is what the sheet later shows as 0.01% an hour.
    perps_.setMarkets({{"HYPE", 40, 38, 0.0001, 1000, 5e8, 10}});
    hl_.respondWith([this](const std::string& path, const json& body) -> Answer {
      // Tests take the same mutex when they change `held_` or `script_`, so a request sees the
      // answers from before or after a change, never halfway.
      std::lock_guard lock(mutex_);
      // A close or a cancel draws its answer from `script_`, so a test fills it before anything is
      // sent.
      if (path == "exchange") return test::nextScripted(script_);
      const std::string type = body.value("type", "");
      // Requests that name a `dex` get an empty account and no orders, so the HYPE position and
      // its orders are reported once and not once per venue.
      const bool dex = body.contains("dex");
      if (type == "meta")
        return Answer::json(
            {{"universe", json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}})}});
      if (type == "perpDexs") return Answer::json(json::array({nullptr}));
      if (type == "clearinghouseState") return dex ? Answer::json(state()) : held_;
      if (type == "frontendOpenOrders") return Answer::json(dex ? json::array() : orders_);
      if (type == "spotClearinghouseState") return Answer::json({{"balances", json::array()}});
      if (type == "userAbstraction") return Answer::json("default");
      return {404, "not here"};
    });
    // Only the info endpoint leads to `perps_`. The account comes from `hl_`, so a test can make
    // one fail while the other still answers.
    endpoints_.info = perps_.origin();
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_,
        [this] { return now_; });
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_, [this] { return now_; }});
    // Jobs the store schedules for later are dropped by the empty `after`, so no delayed read can
    // change the account in the middle of a test.
    store_ = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main_,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = hl_.api(),
        .wallets = [this] { return std::vector<WalletAccount>{WalletAccount{trading_.record}}; },
        .vault = [this] { return trading_.vault.get(); },
        .after = [](std::chrono::milliseconds, std::function<void()>) {}});
    // Toasts are collected in `toasts_`, where a test can still read them after the sheet is gone.
    terminal_ = std::make_unique<TradeTerminalState>(
        TradeTerminalState::Services{.main = main_,
                                     .wakeups = wakeups_,
                                     .feed = *feed_,
                                     .account = *store_,
                                     .api = *api_,
                                     .builderDexName = "XYZ",
                                     .now = [this] { return now_; },
                                     .locale = [] { return std::string("en_US"); },
                                     .toast = [this](const std::string& text) { toasts_.push_back(text); }});
    sheet_ = std::make_unique<PerpPositionSheetState>(wakeups_);
  }
  void TearDown() override {
    perps_.release();
    // The sheet goes before the terminal, whose raw pointer it was given in `setTerminal`.
    sheet_.reset();
    terminal_.reset();
  }
  // `main_` is a manual executor: jobs posted to it wait until they are run here, so a result
  // reaches the sheet only during such a wait.
  void until(const std::function<bool()>& done) { test::runMainUntil(main_, done); }
  // The account answers `answer` from now on, and is read once.
  void account(const json& answer) {
    {
      // The lock ends with this block. The load below makes the server take the same mutex, and
      // waiting for it with the lock held would never end.
      std::lock_guard lock(mutex_);
      held_ = Answer::json(answer);
    }
    bool read = false;
    // The callback's success flag is ignored: it counts as read once the load has ended, whether
    // it worked or not. The wait below also keeps `read` alive until the callback has written to
    // it.
    store_->load([&](bool) { read = true; });
    until([&] { return read; });
  }
  // The sheet for HYPE comes on screen: both polls run once.
  void show() {
    // Terminal and coin are set before the sheet turns active, since turning active is what starts
    // the polls.
    sheet_->setTerminal(terminal_.get());
    sheet_->setCoin("HYPE");
    sheet_->setActive(true);
    until([&] { return !sheet_->fundingPoll().working() && !sheet_->perpsPoll().working(); });
  }
  // Finds a figure by its label, so tests do not depend on its place. "missing" means no such
  // figure exists, which differs from a figure that shows a dash.
  QString stat(const QString& label) const {
    for (const auto& s : sheet_->stats()) {
      const auto m = s.toMap();
      if (m.value("label").toString() == label) return m.value("value").toString();
    }
    return "missing";
  }

  test::TempHome home_;
  test::TradingWallet trading_;
  test::PerpInfoFake perps_;
  wallet::test::HyperliquidFake hl_;
  // Guards `held_`, `orders_` and `script_`, which the request handler reads while a test runs.
  std::mutex mutex_;
  Answer held_ = Answer::json(state());
  json orders_ = json::array();
  std::vector<Answer> script_;
  std::vector<std::string> toasts_;
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  test::NoWakeups wakeups_;
  // Never moves during a test; the API, the feed and the terminal all read this one time.
  platform::Date now_ = platform::Date::fromUnix(1'800'000'000);
  // Declared in the order they are built. Members are destroyed in reverse, so each goes before
  // the ones it holds references to.
  std::unique_ptr<wallet::TradeAPI> api_;
  std::unique_ptr<MarketFeed> feed_;
  std::unique_ptr<HyperliquidStore> store_;
  std::unique_ptr<TradeTerminalState> terminal_;
  std::unique_ptr<PerpPositionSheetState> sheet_;
};

// The account does list HYPE here, but with a size of 0, which must count as no position at all.
TEST_F(PositionSheet, AnEntryOfSizeZeroIsTheClosedState) {
  account(state(held(0, 0)));
  show();
  EXPECT_FALSE(sheet_->hasPosition());
  EXPECT_EQ(sheet_->closedTitle(), "No open HYPE position");
  EXPECT_EQ(sheet_->subtitle(), "Hyperliquid");
  EXPECT_TRUE(sheet_->stats().isEmpty());
  // A close button can start nothing there.
  int asks = 0;
  // The callback would receive the approval to show. It must not be called, not even later, as
  // there is nothing to close.
  sheet_->close(1.0, [&](core::Approval, std::function<void()>) { ++asks; });
  EXPECT_FALSE(sheet_->closing());
  EXPECT_EQ(asks, 0);
}

TEST_F(PositionSheet, FundingShowsItsReadAndNotAvailableAfterAnyFailedRead) {
  account(state(held(2, 80, 2.0)));
  ASSERT_EQ(sheet_->stats().size(), 0);  // no terminal yet
  // The account loaded above already carries a funding of 2.0, yet the figure stays a dash: it
  // waits for the sheet's own funding read, which starts once the sheet is active.
  sheet_->setTerminal(terminal_.get());
  sheet_->setCoin("HYPE");
  EXPECT_EQ(stat("Funding since open"), "\u2014");  // before the first read
  sheet_->setActive(true);
  until([&] { return sheet_->fundingRead() && !sheet_->perpsPoll().working(); });
  EXPECT_EQ(sheet_->subtitle(), "Long 5x, cross on Hyperliquid");
  EXPECT_EQ(sheet_->pnlText(), "\u2212$3.20");
  EXPECT_EQ(sheet_->pnlTone(), "red");
  // -3.2 on a margin of 80 / 5 = 16 is −20%. The ROE below is −4%, since it comes from the
  // account's `returnOnEquity` and is not worked out from the margin.
  EXPECT_EQ(sheet_->marginReturnText(), "\u221220% of the margin it uses");
  EXPECT_EQ(stat("ROE"), "\u22124%");
  EXPECT_EQ(stat("Funding since open"), "Paid $2.00");
  EXPECT_EQ(stat("Funding / h"), "0.01%");
  // 0.0001 × 80 is $0.008, which rounds to $0.01; a long pays while the rate is positive.
  EXPECT_EQ(sheet_->fundingLine(), "At the current rate you pay about $0.01 an hour in funding.");
  EXPECT_EQ(sheet_->explorerLink().toStdString(),
            "https://app.hyperliquid.xyz/explorer/address/" + trading_.record.evmAddress);

  // A failed read after a good one: "Not available" while the position stays on screen.
  {
    std::lock_guard lock(mutex_);
    held_ = {500, "down"};
  }
  sheet_->setActive(false);
  sheet_->setActive(true);  // back on screen: the polls run again at once
  until([&] { return stat("Funding since open") == "Not available"; });
  // The position comes from the store's last good read, so a failed funding read does not empty
  // the sheet.
  EXPECT_TRUE(sheet_->hasPosition());

  // A market the feed does not list: the em dash, and no funding line.
  perps_.setMarkets({{"BTC", 64000, 65000, 0.0001, 10, 2e9, 40}});
  sheet_->setActive(false);
  sheet_->setActive(true);
  until([&] { return stat("Funding / h") == "\u2014"; });
  EXPECT_EQ(sheet_->fundingLine(), "");
}

TEST_F(PositionSheet, OneCloseAtATimeAndTheClosedStateAfterIt) {
  account(state(held(2.5, 100)));
  show();
  std::optional<core::Approval> asked;
  // Approval and follow-up are kept, so the test can play the confirming step by hand: first
  // `perform`, then `then`.
  std::function<void()> then;
  int asks = 0;
  QSignalSpy done(sheet_.get(), &PerpPositionSheetState::done);
  // The first argument is the share to close, 1.0 being all of it. The order is only prepared
  // here; nothing is sent until `perform` runs.
  sheet_->close(1.0, [&](core::Approval approval, std::function<void()> next) {
    ++asks;
    asked = std::move(approval);
    then = std::move(next);
  });
  sheet_->close(0.5, [&](core::Approval, std::function<void()>) { ++asks; });  // ignored: one runs
  EXPECT_EQ(sheet_->closing(), 1.0);
  // `closing` ends when the approval has been handed over, not when the order fills.
  until([&] { return !sheet_->closing(); });
  ASSERT_EQ(asks, 1);
  // On failure this prints the sheet's own error, which tells why no approval came.
  ASSERT_TRUE(asked) << sheet_->error().value_or("");
  EXPECT_EQ(asked->title, "Close HYPE long");
  EXPECT_FALSE(sheet_->error());

  {
    std::lock_guard lock(mutex_);
    script_ = {Answer::json(
        {{"status", "ok"},
         {"response",
          {{"type", "order"},
           {"data",
            {{"statuses", json::array({{{"filled", {{"totalSz", "2.5"}, {"avgPx", "38.1"}}}}})}}}}}})};
  }
  // Queued before `perform`, which needs the password to sign the order.
  trading_.auth->willAnswer(test::kTradingPassword);
  EXPECT_EQ((*asked->perform)(), "Filled 2.5 at $38.1");
  // `done` is checked after the follow-up has run, and must have been emitted exactly once, with a
  // title and a sentence.
  then();
  ASSERT_EQ(done.size(), 1);
  EXPECT_EQ(done[0][0].toString(), "Closed HYPE 2.5");
  EXPECT_EQ(done[0][1].toString(), "Your HYPE long is closed");

  // The store reads the account again on its own; the sheet follows it into the closed state.
  account(state());
  EXPECT_FALSE(sheet_->hasPosition());
  EXPECT_EQ(sheet_->closedTitle(), "No open HYPE position");
}

TEST_F(PositionSheet, ARefusedCloseShowsItsSentenceUntilTheNextAction) {
  // A quarter of 0.03 is 0.0075, below the 0.01 step that two size decimals allow, so the close is
  // refused before any approval.
  account(state(held(0.03, 1.2)));
  show();
  sheet_->close(0.25, [](core::Approval, std::function<void()>) { ADD_FAILURE() << "no review"; });
  until([&] { return !sheet_->closing(); });
  EXPECT_EQ(sheet_->errorText(), "25% is smaller than the smallest HYPE order. Close more of it.");
  sheet_->close(1.0, [](core::Approval, std::function<void()>) {});
  // Checked before `main_` runs again, so the old sentence is cleared by the call itself and not
  // by its result.
  EXPECT_EQ(sheet_->errorText(), "");  // cleared as the next action starts
  // Lets the second close finish before the fixture is taken down.
  until([&] { return !sheet_->closing(); });
}

TEST_F(PositionSheet, OneCancelPerOrderAndDifferentOrdersTogether) {
  // The two trigger orders become protections and the limit order goes to the others, hence the
  // counts of 2 and 1 below.
  orders_ = json::array({openOrder(11, "Take Profit Market", true), openOrder(12, "Stop Market", true),
                         openOrder(13, "Limit", false)});
  account(state(held(1, 40)));
  show();
  ASSERT_EQ(sheet_->protections().size(), 2);
  ASSERT_EQ(sheet_->otherOrders().size(), 1);
  EXPECT_EQ(sheet_->ordersTitle(), "Open HYPE orders");
  {
    std::lock_guard lock(mutex_);
    script_ = {Answer::json(test::cancelledAnswer), Answer::json(test::cancelledAnswer)};
  }
  // One password for each of the two cancels that really start.
  trading_.auth->willAnswer(test::kTradingPassword);
  trading_.auth->willAnswer(test::kTradingPassword);
  sheet_->cancel(11);
  sheet_->cancel(11);  // the second press on one order starts nothing
  sheet_->cancel(13);
  sheet_->cancel(99);  // not an order of the sheet
  // Both cancels are under way together. The repeated 11 and the unknown 99 leave no trace in the
  // set.
  EXPECT_EQ(sheet_->cancelling(), (std::set<std::int64_t>{11, 13}));
  until([&] { return sheet_->cancelling().empty(); });
  // Two requests for four calls: the ignored ones never reached the exchange.
  EXPECT_EQ(hl_.requests("exchange").size(), 2u);
  // The two cancels may finish in either order, so the toasts are sorted before comparing.
  std::sort(toasts_.begin(), toasts_.end());
  // The wording follows the order's type: 11 is a take profit, 13 a plain limit order.
  EXPECT_EQ(toasts_, (std::vector<std::string>{"Order cancelled", "Take profit cancelled"}));
  EXPECT_EQ(sheet_->errorText(), "");
}

TEST_F(PositionSheet, AResultAfterTheSheetWentIsDropped) {
  orders_ = json::array({openOrder(13, "Limit", false)});
  account(state(held(1, 40)));
  show();
  {
    std::lock_guard lock(mutex_);
    script_ = {Answer::json(test::cancelledAnswer)};
  }
  trading_.auth->willAnswer(test::kTradingPassword);
  sheet_->cancel(13);
  sheet_.reset();  // dismissed while the cancel runs: the cancel still finishes
  // The sheet can no longer be asked, so the wait is on the toast, which comes through the
  // terminal that is still there.
  until([&] { return !toasts_.empty(); });
  EXPECT_EQ(toasts_, (std::vector<std::string>{"Order cancelled"}));
}

TEST_F(PositionSheet, NoLinkUnderABaseThatIsNotHttps) {
  // The sheet has not been given a terminal yet, so replacing it here leaves no old pointer
  // behind.
  terminal_.reset();
  terminal_ = std::make_unique<TradeTerminalState>(
      TradeTerminalState::Services{.main = main_,
                                   .wakeups = wakeups_,
                                   .feed = *feed_,
                                   .account = *store_,
                                   .api = *api_,
                                   .explorerBase = "http://app.hyperliquid.xyz",
                                   .locale = [] { return std::string("en_US"); }});
  sheet_->setTerminal(terminal_.get());
  // An http base gives an empty link, the same rule the explorer table checks on the text
  // function.
  EXPECT_EQ(sheet_->explorerLink(), "");
}

}  // namespace
}  // namespace brisel::app
