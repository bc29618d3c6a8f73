// The trade preparation tool over a fixture account desk and live market reads from a local info
// endpoint: the refusals in their order, leverage clamps, the margin checks on the main markets and
// on the "xyz" builder markets, the policy, the card's rows (with and without the Leverage and
// Contract rows), the triggers as the exchange carries them, and the exact answer. An approved card
// places its order on a local exchange stand-in and books its margin once; a refused order books
// nothing.
#include "wallet/tools/TradeTool.h"

#include "wallet/tools/BriselToolbox.h"
#include "wallet/tools/ToolNumbers.h"
#include "wallet/defi/HyperliquidOutlook.h"

#include "HyperliquidFake.h"
#include "core/records/Approval.h"
#include "core/tools/ToolJson.h"
#include "support/LocalServer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

namespace HL = Hyperliquid;
using nlohmann::json;
using Margin = HyperliquidAccountReads::DexMargin;

constexpr const char* kPassword = "correct horse";
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

json contextsReply(const std::vector<std::pair<std::string, std::string>>& marks, int maxLeverage = 20) {
  json universe = json::array(), contexts = json::array();
  for (const auto& [name, mark] : marks) {
    universe.push_back({{"name", name}, {"maxLeverage", maxLeverage}});
    contexts.push_back({{"markPx", mark}, {"prevDayPx", mark}, {"dayNtlVlm", "1000"}, {"funding", "0"}});
  }
  return json::array({{{"universe", universe}}, contexts});
}

// The account side of a trade as the app's stores would answer it.
class FixtureDesk final : public TradeDesk {
 public:
  std::optional<HyperliquidTrader> signer;
  std::map<std::string, HL::Asset> assets;
  std::optional<HL::Account> held;
  Margin xyz = Margin::unified();
  PolicyVerdict policy;
  std::vector<std::string> calls;
  std::shared_ptr<SpendRule> rule;

  std::optional<HyperliquidTrader> trader(std::stop_token) override {
    calls.push_back("trader");
    return signer;
  }
  std::optional<HL::Asset> asset(const std::string& coin, std::stop_token) override {
    calls.push_back("asset " + coin);
    const auto it = assets.find(coin);
    return it == assets.end() ? std::nullopt : std::optional<HL::Asset>(it->second);
  }
  std::optional<HL::Account> loadAccount(std::stop_token) override {
    calls.push_back("load");
    return held;
  }
  std::optional<HL::Account> account(std::stop_token) override { return held; }
  Margin margin(const std::string& dex, std::stop_token) override {
    calls.push_back("margin " + dex);
    return xyz;
  }
  PolicyVerdict verdict(double marginUSD, std::stop_token) override {
    calls.push_back("verdict " + HL::wire(marginUSD));
    return policy;
  }
  std::shared_ptr<SpendRule> spendRule(std::stop_token) override { return rule; }
};

class TradeTool : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth_ = std::make_shared<support::ScriptedAuthenticator>();
    vault_ = std::make_unique<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth_, true));
    auth_->willAnswer(kPassword);
    wallet_ = vault_->importPhrase(kPhrase, "Trading");
    desk.signer = HyperliquidTrader(*vault_, wallet_, client_, nonces_);
    desk.assets = {{"BTC", {"BTC", 0, 5, 40, false}},     {"ETH", {"ETH", 1, 4, 20, false}},
                   {"kPEPE", {"kPEPE", 2, 0, 10, false}}, {"ZERO", {"ZERO", 3, 0, 5, false}},
                   {"ISO", {"ISO", 4, 2, 10, true}},      {"xyz:TSLA", {"xyz:TSLA", 110000, 2, 10, true}}};
    HL::Account account;
    account.withdrawable = 1000;
    desk.held = account;
    desk.policy.passed = {"Within your daily limit"};
    desk.rule = std::make_shared<SpendRule>(limit_, nullptr);
    info_ = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Post("/info", [](const httplib::Request& request, httplib::Response& response) {
        const auto body = json::parse(request.body);
        const json reply = body.value("dex", "") == "xyz" ? contextsReply({{"xyz:TSLA", "250"}}, 10)
                                                          : contextsReply({{"BTC", "100000"},
                                                                           {"ETH", "100"},
                                                                           {"kPEPE", "0.012"},
                                                                           {"ZERO", "0"},
                                                                           {"ETHW", "2"},
                                                                           {"ISO", "10"}},
                                                                          40);
        response.set_content(reply.dump(), "application/json");
      });
    });
    markets_ = std::make_shared<ToolMarkets>(ToolMarkets::Options{.info = info_->origin()});
  }

  core::ToolOutcome run(const json& arguments) {
    return prepareTrade(arguments, "Brisel on this device, from your message", *markets_, desk,
                        {.builderDexName = "XYZ"});
  }
  // The answer text, or "! " and the refusal.
  std::string answer(const json& arguments) {
    try {
      return run(arguments).content;
    } catch (const core::ToolError& error) {
      return "! " + error.description();
    }
  }
  static json order(const std::string& coin, const std::string& side, double size, double leverage) {
    return {
        {"coin", coin}, {"side", side}, {"size_usd", size}, {"leverage", leverage}, {"order_type", "market"}};
  }
  static std::vector<std::string> labels(const core::Approval& card) {
    std::vector<std::string> out;
    for (const auto& line : card.lines) out.push_back(line[0]);
    return out;
  }
  static std::string row(const core::Approval& card, const std::string& label) {
    for (const auto& line : card.lines) {
      if (line[0] == label) return line[1];
    }
    return "(none)";
  }
  void position(const std::string& coin, int leverage, bool cross) {
    HL::Position p;
    p.coin = coin;
    p.size = 1;
    p.entry = 90000;
    p.leverage = leverage;
    p.cross = cross;
    desk.held->positions = {p};
  }

  // The dollars on the spend ledger, oldest first.
  std::vector<std::string> booked() const {
    std::vector<std::string> out;
    for (const auto& spend : limit_->spends()) out.push_back(spend.usd.text());
    return out;
  }

  brisel::test::TempHome home_;
  std::shared_ptr<SpendLimit> limit_ = std::make_shared<SpendLimit>(
      std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json"));
  std::shared_ptr<support::ScriptedAuthenticator> auth_;
  std::unique_ptr<KeyVault> vault_;
  WalletRecord wallet_;
  test::HyperliquidFake exchange_;
  HL::Client client_{exchange_.api(), std::make_shared<platform::HttpSession>()};
  HL::NonceSource nonces_{[] { return std::uint64_t{1'734'567'890'123}; }};
  std::unique_ptr<brisel::test::LocalServer> info_;
  std::shared_ptr<ToolMarkets> markets_;
  FixtureDesk desk;
};

TEST_F(TradeTool, RefusesInItsOrder) {
  struct Row {
    json arguments;
    std::function<void(FixtureDesk&)> change;
    std::string expected;
  };
  auto limit = [](json o, double price) {
    o["order_type"] = "LIMIT";
    o["limit_price"] = price;
    return o;
  };
  auto with = [](json o, const char* key, json value) {
    o[key] = std::move(value);
    return o;
  };
  const std::string longCoin(10000, 'q');
  const std::vector<Row> rows = {
      {json::object(), {}, "! Needs coin, side, size_usd and leverage"},
      {with(order("BTC", "long", 100, 5), "size_usd", "100"),
       {},
       "! Needs coin, side, size_usd and leverage"},
      {with(order("BTC", "long", 100, 5), "size_usd", json::array({100})),
       {},
       "! Needs coin, side, size_usd and leverage"},
      {with(order("BTC", "long", 100, 5), "leverage", json::object()),
       {},
       "! Needs coin, side, size_usd and leverage"},
      {with(order("BTC", "up", 0, 5), "coin", 7), {}, "! Needs coin, side, size_usd and leverage"},
      // The side comes before the amounts, the amounts before the wallet.
      {order("BTC", "up", 0, 5), [](auto& d) { d.signer.reset(); }, "! side must be long or short"},
      {order("BTC", "long", 0, 5), [](auto& d) { d.signer.reset(); },
       "! size_usd and leverage must be positive"},
      {order("BTC", "long", -100, 5), {}, "! size_usd and leverage must be positive"},
      {order("BTC", "long", 100, -1), {}, "! size_usd and leverage must be positive"},
      {order("DOGE", "long", 100, 5), [](auto& d) { d.signer.reset(); },
       "! No wallet on this computer to trade with"},
      {order("doge", "long", 100, 5), {}, "! DOGE isn't tradable on Hyperliquid"},
      {order(longCoin, "long", 100, 5),
       {},
       "! " + std::string(10000, 'Q') + " isn't tradable on Hyperliquid"},
      {order("ETHW", "long", 100, 5), {}, "! ETHW isn't tradable on Hyperliquid"},
      {order("ZERO", "long", 100, 5), {}, "! No price for ZERO"},
      {order("TSLA", "long", 100, 5), [](auto& d) { d.xyz = Margin::unavailable(); },
       "! Couldn't read your XYZ balance on Hyperliquid. Try again."},
      {limit(order("BTC", "long", 100, 5), 0), {}, "! A limit order needs a positive limit_price"},
      {with(order("BTC", "long", 100, 5), "order_type", "Limit"),
       {},
       "! A limit order needs a positive limit_price"},
      {limit(order("pepe", "long", 100, 5), 0.00001),
       {},
       "! kPEPE prices are per 1,000 PEPE: the mark is 0.012. Give limit_price, take_profit and stop_loss in "
       "that "
       "unit."},
      {with(order("pepe", "short", 100, 5), "stop_loss", 0.0001),
       {},
       "! kPEPE prices are per 1,000 PEPE: the mark is 0.012. Give limit_price, take_profit and stop_loss in "
       "that "
       "unit."},
      {with(limit(order("ETH", "long", 100, 5), 100), "take_profit", 100),
       {},
       "! take_profit must be above the entry (100) for a long"},
      {with(limit(order("ETH", "long", 100, 5), 100), "take_profit", 0),
       {},
       "! take_profit must be above the entry (100) for a long"},
      {with(limit(order("ETH", "short", 100, 5), 100), "take_profit", 101),
       {},
       "! take_profit must be below the entry (100) for a short"},
      {with(limit(order("ETH", "long", 100, 5), 100), "stop_loss", 100.5),
       {},
       "! stop_loss must be below the entry (100) for a long"},
      {with(limit(order("ETH", "short", 100, 5), 100), "stop_loss", 99),
       {},
       "! stop_loss must be above the entry (100) for a short"},
      // Triggers are checked as the exchange rounds them (two decimals here): these land on the entry.
      {with(limit(order("ETH", "long", 100, 5), 100), "take_profit", 100.004),
       {},
       "! take_profit must be above the entry (100) for a long"},
      {with(limit(order("ETH", "short", 100, 5), 100), "stop_loss", 100.001),
       {},
       "! stop_loss must be above the entry (100) for a short"},
      {order("BTC", "long", 0.5, 1), {}, "! Size too small for BTC"},
  };
  for (const auto& r : rows) {
    const auto signer = desk.signer;
    const auto xyz = desk.xyz;
    if (r.change) r.change(desk);
    EXPECT_EQ(answer(r.arguments), r.expected) << r.arguments.dump().substr(0, 200);
    desk.signer = signer;
    desk.xyz = xyz;
  }
}

TEST_F(TradeTool, ClampsAndTruncatesLeverage) {
  for (const auto& [asked, shown, margin] :
       std::vector<std::tuple<double, std::string, std::string>>{{50, "20x", "$5.00 at 20x"},
                                                                 {2.9, "2x", "$50.00 at 2x"},
                                                                 {0.5, "1x", "$100.00 at 1x"},
                                                                 {5, "5x", "$20.00 at 5x"}}) {
    const auto outcome = run(order("ETH", "long", 100, asked));
    ASSERT_TRUE(outcome.action && outcome.action->approval) << asked;
    EXPECT_EQ(row(*outcome.action->approval, "Margin"), margin);
    EXPECT_EQ(row(*outcome.action->approval, "Leverage"), "Sets ETH to " + shown);
  }
}

TEST_F(TradeTool, ChecksTheMarginOnBothDexes) {
  desk.held->withdrawable = 15;
  const auto poor = run(order("BTC", "long", 100, 5));
  EXPECT_EQ(poor.content,
            R"({"prepared":false,"error":"Not enough margin: 15.00 USDC available, 20.00 needed"})");
  ASSERT_TRUE(poor.action);
  EXPECT_EQ(poor.action->title, "Add funds to Hyperliquid");
  EXPECT_TRUE(poor.action->primary);
  EXPECT_EQ(poor.action->symbol, "plus.circle");
  EXPECT_EQ(poor.action->open, "fund-hyperliquid");
  EXPECT_FALSE(poor.action->approval);
  // No account loaded counts as nothing free.
  desk.held.reset();
  EXPECT_EQ(answer(order("BTC", "long", 100, 5)),
            R"({"prepared":false,"error":"Not enough margin: 0.00 USDC available, 20.00 needed"})");
  HL::Account account;
  account.withdrawable = 20;  // equal amounts pass
  desk.held = account;
  EXPECT_TRUE(run(order("BTC", "long", 100, 5)).action->approval);

  // The builder dex: its own balance, one balance for all, or unreadable (refused above).
  desk.xyz = Margin::freeAmount(10);
  EXPECT_EQ(
      answer(order("TSLA", "long", 100, 5)),
      R"({"note":"Nothing was prepared. Tell the user why. Moving USDC to XYZ from Brisel is coming soon.",)"
      R"("prepared":false,"reasons":["XYZ has its own balance: 10.00 USDC there, 20.00 needed"],"status":"blocked"})");
  desk.xyz = Margin::freeAmount(20);
  EXPECT_TRUE(run(order("TSLA", "long", 100, 5)).action->approval);
  desk.xyz = Margin::unified();
  EXPECT_TRUE(run(order("xyz:TSLA", "long", 100, 5)).action->approval);
  // The main dex's check holds for builder markets too.
  desk.held->withdrawable = 5;
  EXPECT_EQ(answer(order("TSLA", "long", 100, 5)),
            R"({"prepared":false,"error":"Not enough margin: 5.00 USDC available, 20.00 needed"})");
}

TEST_F(TradeTool, AsksThePolicyWithTheMargin) {
  desk.policy.decision = PolicyVerdict::Decision::block;
  desk.policy.blocks = {"Above the assistant's $100 per move"};
  const auto blocked = run(order("BTC", "long", 1000, 2));
  EXPECT_EQ(
      blocked.content,
      R"({"note":"Nothing was prepared. Tell the user why.","reasons":["Above the assistant's $100 per move"],"status":"blocked"})");
  EXPECT_FALSE(blocked.action);
  EXPECT_EQ(desk.calls, (std::vector<std::string>{"trader", "asset BTC", "load", "verdict 500"}));
}

TEST_F(TradeTool, BuildsTheCard) {
  desk.policy.decision = PolicyVerdict::Decision::warn;
  desk.policy.warnings = {"A large share of today's limit"};
  const auto outcome = run(order("BTC", "long", 100, 5));
  EXPECT_EQ(
      outcome.content,
      R"({"status":"review_opened","kind":"trade","executed":false,"note":"Waiting for the user to approve with your wallet password."})");
  ASSERT_TRUE(outcome.action && outcome.action->approval);
  EXPECT_EQ(outcome.action->title, "Review long BTC");
  EXPECT_FALSE(outcome.action->open);
  const auto& card = *outcome.action->approval;
  EXPECT_EQ(card.kind, "Hyperliquid order");
  EXPECT_EQ(card.title, "Long BTC");
  EXPECT_EQ(card.success, "Long BTC sent");
  EXPECT_EQ(card.lines, (std::vector<std::vector<std::string>>{
                            {"Market", "BTC perp on Hyperliquid"},
                            {"Side", "Long"},
                            {"Size", "0.001 BTC, about $100.00"},
                            {"Margin", "$20.00 at 5x"},
                            {"Leverage", "Sets BTC to 5x"},
                            {"Worst price", "$105000"},
                            {"Liquidation, est.", "$81012.66"},
                            {"Asked for by", "Brisel on this device, from your message"},
                        }));
  EXPECT_EQ(card.checks, (std::vector<std::string>{"Within your daily limit",
                                                   "Signed on this computer with your wallet's key"}));
  EXPECT_EQ(card.warnings, (std::vector<std::string>{"A large share of today's limit",
                                                     "Leveraged trades can lose all their margin"}));
  EXPECT_TRUE(card.perform);

  // A short limit order with both triggers, shown as the exchange carries them.
  json shortLimit = order("ETH", "sell", 250, 10);
  shortLimit["order_type"] = "limit";
  shortLimit["limit_price"] = 101.234;
  shortLimit["take_profit"] = 90.00001;
  shortLimit["stop_loss"] = 105.5;
  const auto second = run(shortLimit);
  const auto& limitCard = *second.action->approval;
  EXPECT_EQ(second.action->title, "Review short ETH");
  EXPECT_EQ(limitCard.title, "Short ETH");
  EXPECT_EQ(labels(limitCard),
            (std::vector<std::string>{"Market", "Side", "Size", "Margin", "Leverage", "Limit price",
                                      "Liquidation, est.", "Take profit", "Stop loss", "Asked for by"}));
  EXPECT_EQ(row(limitCard, "Size"), "2.4695 ETH, about $250.00");
  EXPECT_EQ(row(limitCard, "Limit price"), "$101.23");
  EXPECT_EQ(row(limitCard, "Take profit"), "$90.0");
  EXPECT_EQ(row(limitCard, "Stop loss"), "$105.5");
  EXPECT_EQ(row(limitCard, "Liquidation, est."), "$108.64");
}

// A limit that crosses the mark fills at once at the mark, so it is sized and valued there, while a
// buy's margin checks and policy count its limit, the most it may fill at; a resting limit is sized and shown at its limit while the margin checks and the policy count
// the larger of its limit and the mark. A limit more than 10% from the mark says so, and which way
// it goes.
TEST_F(TradeTool, LimitsAreValuedWhereTheyFillAndFarOnesWarned) {
  struct Case {
    std::string name, coin, side;
    double sizeUSD, leverage, limit;
    std::string size, margin, verdict;
    std::optional<std::string> far;
  };
  const Case cases[] = {
      {"a sell far below the mark fills at it", "BTC", "short", 90, 3, 30000, "0.0009 BTC, about $90.00",
       "$30.00 at 3x", "verdict 30",
       "The limit is 70% below the mark of $100000: it fills at once near the mark, not at the limit."},
      {"a buy far below the mark waits", "ETH", "long", 100, 5, 50, "2 ETH, about $100.00", "$20.00 at 5x",
       "verdict 40", "The limit is 50% below the mark of $100: the order waits there and may never fill."},
      {"a buy far above the mark fills at it, and may fill up to its limit", "ETH", "long", 120, 4, 120,
       "1.2 ETH, about $120.00", "$30.00 at 4x", "verdict 36",
       "The limit is 20% above the mark of $100: it fills at once near the mark, not at the limit."},
      {"a sell far above the mark waits", "ETH", "short", 150, 5, 150, "1 ETH, about $150.00", "$30.00 at 5x",
       "verdict 30", "The limit is 50% above the mark of $100: the order waits there and may never fill."},
      {"a sell just below the mark fills at it", "ETH", "short", 95, 5, 95, "0.95 ETH, about $95.00",
       "$19.00 at 5x", "verdict 19", std::nullopt},
      {"a buy at 10% below is not far", "ETH", "long", 90, 3, 90, "1 ETH, about $90.00", "$30.00 at 3x",
       "verdict 33.33333333", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desk.calls.clear();
    json arguments = order(c.coin, c.side, c.sizeUSD, c.leverage);
    arguments["order_type"] = "limit";
    arguments["limit_price"] = c.limit;
    const auto outcome = run(arguments);
    ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
    const auto& card = *outcome.action->approval;
    EXPECT_EQ(row(card, "Size"), c.size);
    EXPECT_EQ(row(card, "Margin"), c.margin);
    EXPECT_EQ(desk.calls.at(3), c.verdict);
    const auto far = std::find_if(card.warnings.begin(), card.warnings.end(),
                                  [](const std::string& w) { return w.starts_with("The limit is "); });
    EXPECT_EQ(far == card.warnings.end() ? std::nullopt : std::optional(*far), c.far);
  }

  // A resting buy below the mark meets the cap at the mark: $100 at 1x rests at $50 for 2 ETH, which
  // the policy counts as $200.
  desk.policy.decision = PolicyVerdict::Decision::block;
  desk.policy.blocks = {"Above the assistant's $100 per move"};
  desk.calls.clear();
  json capped = order("ETH", "long", 100, 1);
  capped["order_type"] = "limit";
  capped["limit_price"] = 50;
  EXPECT_FALSE(run(capped).action);
  EXPECT_EQ(desk.calls.back(), "verdict 200");
  // Not enough free margin is said at the same count.
  desk.policy = {};
  desk.held->withdrawable = 150;
  EXPECT_EQ(answer(capped), R"({"prepared":false,"error":"Not enough margin: 150.00 USDC available, 200.00 needed"})");
}

// The triggers and the liquidation of a limit are judged at the price it fills at: ETH at $100 on a
// 20x market, $100 at 5x.
TEST_F(TradeTool, LimitsAreCheckedWhereTheyFill) {
  const auto liq = [](double at, bool isLong) {
    const double q = HL::liquidation(at, 5, 20, isLong);
    return "$" + toolnumbers::fixed(q, 2);
  };
  struct Case {
    std::string name, side;
    double limit;
    std::optional<double> tp, sl;
    std::string expected;  // the refusal, or the liquidation row
  };
  const Case cases[] = {
      {"a long above the mark, its stop above the mark", "long", 120, std::nullopt, 110,
       "! stop_loss must be below the entry (100) for a long"},
      {"a long above the mark, its take profit below the limit", "long", 120, 110, 95, liq(100, true)},
      {"a short below the mark, its take profit under the mark", "short", 80, 90, 105, liq(100, false)},
      {"a short below the mark, its stop under the mark", "short", 80, std::nullopt, 95,
       "! stop_loss must be above the entry (100) for a short"},
      {"a short below the mark, its take profit above the mark", "short", 80, 101, std::nullopt,
       "! take_profit must be below the entry (100) for a short"},
      {"a resting long below the mark", "long", 50, 60, 45, liq(50, true)},
      {"a resting long, its stop under the mark but above the limit", "long", 50, std::nullopt, 55,
       "! stop_loss must be below the entry (50) for a long"},
      {"a resting short above the mark", "short", 150, 140, 160, liq(150, false)},
      {"a resting short, its take profit above the mark", "short", 150, 120, std::nullopt, liq(150, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json arguments = order("ETH", c.side, 100, 5);
    arguments["order_type"] = "limit";
    arguments["limit_price"] = c.limit;
    if (c.tp) arguments["take_profit"] = *c.tp;
    if (c.sl) arguments["stop_loss"] = *c.sl;
    if (c.expected.starts_with("! ")) {
      EXPECT_EQ(answer(arguments), c.expected);
      continue;
    }
    const auto outcome = run(arguments);
    ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
    const auto& card = *outcome.action->approval;
    EXPECT_EQ(row(card, "Liquidation, est."), c.expected);
    EXPECT_EQ(row(card, "Limit price"), "$" + HL::wire(c.limit));
  }
  // A long limit above the mark is never estimated to liquidate above the mark.
  json above = order("ETH", "long", 100, 5);
  above["order_type"] = "limit";
  above["limit_price"] = 150;
  EXPECT_EQ(row(*run(above).action->approval, "Liquidation, est."), liq(100, true));
}

// The account holds one position per market: an order against it says what it closes, and its
// liquidation is that of what stays open (no row once nothing does). ETH at $100, $6,169 at 1x is
// 61.69 ETH.
TEST_F(TradeTool, OrdersAgainstTheOpenPositionSayWhatTheyClose) {
  struct Case {
    std::string name, side;
    double held;
    std::optional<std::string> position, liquidation;
  };
  desk.held->withdrawable = 1e6;
  const auto liq = [](double at, bool isLong) { return "$" + toolnumbers::fixed(HL::liquidation(at, 2, 20, isLong), 2); };
  const Case cases[] = {
      {"against a larger long", "short", 100, "Closes 61.69 ETH of your 100 ETH long", liq(80, true)},
      {"against an equal long", "short", 61.69, "Closes your 61.69 ETH long", std::nullopt},
      {"against a smaller long", "short", 61.66, "Closes your long and opens a 0.03 ETH short",
       liq(100, false)},
      {"against a smaller short", "long", -61.6, "Closes your short and opens a 0.09 ETH long",
       liq(100, true)},
      {"beside a long", "long", 5, "Adds 61.69 ETH to your 5 ETH long, 66.69 ETH in all",
       "$" + toolnumbers::fixed(HL::liquidation((5 * 80 + 61.69 * 100) / 66.69, 2, 20, true), 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HL::Position open;
    open.coin = "ETH";
    open.size = c.held;
    open.entry = 80;
    open.leverage = 2;
    desk.held->positions = {open};
    const auto outcome = run(order("ETH", c.side, 6169, 2));
    ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
    const auto& card = *outcome.action->approval;
    EXPECT_EQ(row(card, "Size"), "61.69 ETH, about $6169.00");
    EXPECT_EQ(row(card, "Position"), c.position.value_or("(none)"));
    EXPECT_EQ(row(card, "Liquidation, est."), c.liquidation.value_or("(none)"));
    std::vector<std::string> expected{"Market", "Side"};
    if (c.position) expected.push_back("Position");
    for (const char* label : {"Size", "Margin", "Worst price"}) expected.push_back(label);
    if (c.liquidation) expected.push_back("Liquidation, est.");
    expected.push_back("Asked for by");
    EXPECT_EQ(labels(card), expected);
  }
  // With a leverage to set as well, its row keeps its place after the margin.
  desk.held->positions[0].size = 61.66;
  desk.held->positions[0].leverage = 3;
  const auto card = *run(order("ETH", "short", 6169, 2)).action->approval;
  EXPECT_EQ(labels(card), (std::vector<std::string>{"Market", "Side", "Position", "Size", "Margin", "Leverage",
                                                    "Worst price", "Liquidation, est.", "Asked for by"}));
  EXPECT_EQ(card.warnings.back(), "This also changes the leverage of your open ETH position.");
}

// An order that adds to a position is checked against the liquidation of all of it: a stop between
// the order's own liquidation and the whole position's never triggers before it. ETH at $100, a long
// of 10 entered at $110 and a short of 10 entered at $90, each added to with $1,000 at 5x.
TEST_F(TradeTool, AnAddsStopIsCheckedAgainstTheWholePosition) {
  desk.held->withdrawable = 1e6;
  const double longAlone = HL::liquidation(100, 5, 20, true), longWhole = HL::liquidation(105, 5, 20, true);
  const double shortAlone = HL::liquidation(100, 5, 20, false),
               shortWhole = HL::liquidation(95, 5, 20, false);
  struct Case {
    std::string name, side;
    double held, entry, stop;
    std::string expected;  // the refusal, or the liquidation row
  };
  const Case cases[] = {
      {"a long's stop between the two", "long", 10, 110, (longAlone + longWhole) / 2,
       "! stop_loss must be above the estimated liquidation (" + toolnumbers::fixed(longWhole, 2) +
           ") for a long"},
      {"a long's stop above the whole position's", "long", 10, 110, longWhole + 1,
       "$" + toolnumbers::fixed(longWhole, 2)},
      {"a short's stop between the two", "short", -10, 90, (shortAlone + shortWhole) / 2,
       "! stop_loss must be below the estimated liquidation (" + toolnumbers::fixed(shortWhole, 2) +
           ") for a short"},
      {"a short's stop below the whole position's", "short", -10, 90, shortWhole - 1,
       "$" + toolnumbers::fixed(shortWhole, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HL::Position open;
    open.coin = "ETH";
    open.size = c.held;
    open.entry = c.entry;
    open.leverage = 5;
    desk.held->positions = {open};
    json arguments = order("ETH", c.side, 1000, 5);
    arguments["stop_loss"] = c.stop;
    if (c.expected.starts_with("! ")) {
      EXPECT_EQ(answer(arguments), c.expected);
      continue;
    }
    const auto outcome = run(arguments);
    ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
    EXPECT_EQ(row(*outcome.action->approval, "Liquidation, est."), c.expected);
    EXPECT_EQ(row(*outcome.action->approval, "Position"),
              "Adds 10 ETH to your 10 ETH " + std::string(c.side) + ", 20 ETH in all");
  }
}

TEST_F(TradeTool, OrdersTheRowsOfContractsAndOpenPositions) {
  // A 1,000-unit contract: Contract second, Leverage before Margin, a liquidation below 1.
  const auto pepe = run(order("pepe", "long", 100, 5));
  const auto& card = *pepe.action->approval;
  EXPECT_EQ(labels(card),
            (std::vector<std::string>{"Market", "Contract", "Side", "Size", "Leverage", "Margin",
                                      "Worst price", "Liquidation, est.", "Asked for by"}));
  EXPECT_EQ(row(card, "Contract"), "1 kPEPE = 1,000 PEPE, prices are per 1,000");
  EXPECT_EQ(row(card, "Liquidation, est."), "$0.010105");

  // An open cross position at the same leverage: no Leverage row, no warning.
  position("BTC", 5, true);
  const auto same = *run(order("BTC", "long", 100, 5)).action->approval;
  EXPECT_EQ(labels(same), (std::vector<std::string>{"Market", "Side", "Position", "Size", "Margin",
                                                    "Worst price", "Liquidation, est.", "Asked for by"}));
  EXPECT_EQ(same.warnings, (std::vector<std::string>{"Leveraged trades can lose all their margin"}));
  // Another leverage, or isolated margin where cross is possible: the row and the warning.
  for (const auto& [leverage, cross] : std::vector<std::pair<int, bool>>{{3, true}, {5, false}}) {
    position("BTC", leverage, cross);
    const auto changed = *run(order("BTC", "long", 100, 5)).action->approval;
    EXPECT_EQ(row(changed, "Leverage"), "Sets BTC to 5x");
    EXPECT_EQ(changed.warnings.back(), "This also changes the leverage of your open BTC position.");
  }
  // An isolated-only asset: an isolated position at the same leverage keeps its mode.
  position("ISO", 5, false);
  EXPECT_EQ(row(*run(order("ISO", "long", 100, 5)).action->approval, "Leverage"), "(none)");
}

TEST_F(TradeTool, ApprovedOrdersArePlacedAndBookTheirMarginOnce) {
  using Answer = test::HyperliquidFake::Answer;
  std::vector<Answer> script = {
      Answer::json({{"status", "ok"}, {"response", {{"type", "default"}}}}),
      Answer::json({{"status", "ok"},
                    {"response",
                     {{"type", "order"},
                      {"data",
                       {{"statuses",
                         json::parse(R"([{"filled":{"totalSz":"0.001","avgPx":"100100","oid":9}}])")}}}}}}),
      Answer::json({{"status", "ok"}, {"response", {{"type", "default"}}}}),
      Answer::json(
          {{"status", "ok"},
           {"response",
            {{"type", "order"},
             {"data",
              {{"statuses", json::parse(R"([{"error":"Insufficient margin to place order."}])")}}}}}}),
  };
  std::mutex scriptMutex;
  exchange_.respondWith([&](const std::string& path, const json&) -> Answer {
    std::lock_guard lock(scriptMutex);
    if (path != "exchange" || script.empty()) return {500, "out of script"};
    auto next = script.front();
    script.erase(script.begin());
    return next;
  });
  const auto card = *run(order("BTC", "long", 100, 5)).action->approval;
  auth_->willAnswer(kPassword);
  EXPECT_EQ((*card.perform)(), "Filled 0.001 at $100100");
  EXPECT_EQ(booked(), (std::vector<std::string>{"20"}));
  const auto posted = exchange_.requests("exchange");
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(json::parse(posted[0].raw)["action"]["leverage"], 5);
  const auto placed = json::parse(posted[1].raw)["action"]["orders"][0];
  EXPECT_EQ(placed["p"], "105000");
  EXPECT_EQ(placed["s"], "0.001");
  EXPECT_EQ(placed["t"]["limit"]["tif"], "Ioc");

  // The exchange refuses the next one: the failure reaches the approval, nothing is booked.
  const auto refused = *run(order("BTC", "long", 100, 5)).action->approval;
  auth_->willAnswer(kPassword);
  EXPECT_THROW((*refused.perform)(), std::exception);
  EXPECT_EQ(booked(), (std::vector<std::string>{"20"}));
}

// The exchange stand-in answering every leverage update with success and every order with `order`
// (or `leverage` for the update); the orders that reached it.
using ExchangeAnswer = test::HyperliquidFake::Answer;
ExchangeAnswer okAnswer() {
  return ExchangeAnswer::json({{"status", "ok"}, {"response", {{"type", "default"}}}});
}
ExchangeAnswer statusesAnswer(const char* statuses) {
  return ExchangeAnswer::json(
      {{"status", "ok"}, {"response", {{"type", "order"}, {"data", {{"statuses", json::parse(statuses)}}}}}});
}
ExchangeAnswer filledAnswer() {
  return statusesAnswer(R"([{"filled":{"totalSz":"0.001","avgPx":"100100","oid":9}}])");
}

std::size_t ordersIn(const test::HyperliquidFake& exchange) {
  std::size_t n = 0;
  for (const auto& request : exchange.requests("exchange")) n += request.body["action"]["type"] == "order";
  return n;
}

std::string failureOf(const core::Approval& card) {
  try {
    (*card.perform)();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(it went through)";
}

// Two orders reviewed together, each within what was left when it was reviewed, can't pass the daily
// limit together: the margin is checked against what is left once a card is approved, and booked
// before the order leaves, so the second is refused at its approval and never reaches the exchange.
TEST_F(TradeTool, TwoOrdersReviewedTogetherCantPassTheDailyLimitTogether) {
  limit_->setDailyLimitUSD(Decimal(30));
  exchange_.respondWith([](const std::string& path, const json& body) -> ExchangeAnswer {
    if (path != "exchange") return {500, "out of script"};
    return body["action"]["type"] == "order" ? filledAnswer() : okAnswer();
  });
  const auto first = *run(order("BTC", "long", 100, 5)).action->approval;
  const auto second = *run(order("BTC", "long", 100, 5)).action->approval;
  auth_->willAnswer(kPassword);
  EXPECT_EQ((*first.perform)(), "Filled 0.001 at $100100");
  EXPECT_EQ(failureOf(second), "Only $10 of your $30 daily limit is left.");
  EXPECT_EQ(ordersIn(exchange_), 1u);
  EXPECT_EQ(booked(), (std::vector<std::string>{"20"}));
}

// The margin goes back only when the exchange certainly didn't take the order: its refusal of the
// order, or of the leverage update before it (the order then never left). An answer that failed or
// can't be read may hide a placed order: the margin stays booked, and approving the card again places
// nothing more.
TEST_F(TradeTool, TheMarginGoesBackOnlyWhenTheExchangeCertainlyDidntTakeTheOrder) {
  struct Row {
    const char* what;
    ExchangeAnswer leverage;
    ExchangeAnswer order;
    bool kept;
    std::size_t orders;
  };
  const auto refusal = [](const char* text) {
    return ExchangeAnswer::json({{"status", "err"}, {"response", text}});
  };
  const std::vector<Row> rows = {
      {"the exchange refuses the order", okAnswer(), refusal("Insufficient margin to place order."), false,
       1},
      {"the order's own status is an error", okAnswer(),
       statusesAnswer(R"([{"error":"Order must have minimum value of $10."}])"), false, 1},
      {"the leverage update is refused", refusal("Invalid leverage value"), filledAnswer(), false, 0},
      {"the exchange answers 500", okAnswer(), {500, "busy"}, true, 1},
      {"the answer names no status for the order", okAnswer(), statusesAnswer("[]"), true, 1},
      {"the answer isn't an object", okAnswer(), {200, "[]"}, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    exchange_.respondWith([&row](const std::string& path, const json& body) -> ExchangeAnswer {
      if (path != "exchange") return {500, "out of script"};
      return body["action"]["type"] == "order" ? row.order : row.leverage;
    });
    const std::size_t spendsBefore = booked().size();
    const std::size_t ordersBefore = ordersIn(exchange_);
    const auto card = *run(order("BTC", "long", 100, 5)).action->approval;
    auth_->willAnswer(kPassword);
    EXPECT_NE(failureOf(card), "(it went through)");
    EXPECT_EQ(ordersIn(exchange_) - ordersBefore, row.orders);
    EXPECT_EQ(booked().size() - spendsBefore, row.kept ? 1u : 0u);
    if (row.kept) {
      EXPECT_EQ(failureOf(card), SpendRule::reviewUsedText);
      EXPECT_EQ(ordersIn(exchange_) - ordersBefore, row.orders)
          << "no second order while the first may stand";
    }
  }
}

// A reduce-only order works against the open position and never opens the other side: it needs a
// position on the other side, is cut to its size, keeps its leverage, puts up no margin and books none.
TEST_F(TradeTool, AReduceOnlyOrderOnlyReducesTheOpenPosition) {
  auto reduce = [](const std::string& side, double size) {
    auto arguments = order("ETH", side, size, 20);
    arguments["reduce_only"] = true;
    return arguments;
  };
  EXPECT_EQ(answer(reduce("short", 500)), "! There is no open ETH position to reduce");
  HL::Position open;
  open.coin = "ETH";
  open.size = 10;
  open.entry = 80;
  open.leverage = 3;
  desk.held->positions = {open};
  EXPECT_EQ(answer(reduce("long", 500)), "! A reduce-only order must go against the open ETH long: side short");

  // Far more than is open, with no free margin at all: cut to the position, which it closes.
  desk.held->withdrawable = 0;
  desk.calls.clear();
  const auto outcome = run(reduce("short", 5000));
  ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
  const auto& card = *outcome.action->approval;
  EXPECT_EQ(labels(card), (std::vector<std::string>{"Market", "Side", "Position", "Reduce only", "Size",
                                                    "Worst price", "Asked for by"}));
  EXPECT_EQ(row(card, "Size"), "10 ETH, about $1000.00");
  EXPECT_EQ(row(card, "Position"), "Closes your 10 ETH long");
  EXPECT_NE(std::find(desk.calls.begin(), desk.calls.end(), "verdict 0"), desk.calls.end());

  using Answer = test::HyperliquidFake::Answer;
  exchange_.respondWith([&](const std::string& path, const json&) -> Answer {
    if (path != "exchange") return {500, "out of script"};
    return Answer::json(
        {{"status", "ok"},
         {"response",
          {{"type", "order"},
           {"data", {{"statuses", json::parse(R"([{"filled":{"totalSz":"10","avgPx":"100","oid":9}}])")}}}}}});
  });
  auth_->willAnswer(kPassword);
  (*card.perform)();
  const auto posted = exchange_.requests("exchange");
  ASSERT_EQ(posted.size(), 1u);  // the order alone: the position's leverage stays
  const auto placed = json::parse(posted[0].raw)["action"]["orders"][0];
  EXPECT_EQ(placed["r"], true);
  EXPECT_EQ(placed["b"], false);
  EXPECT_EQ(placed["s"], "10");
  EXPECT_TRUE(booked().empty());
}

// Through the dispatch: the two agents' toolboxes prepare the same card but for who asked.
TEST_F(TradeTool, BothLabelsPrepareTheSameCardButForWhoAsked) {
  auto shared = std::shared_ptr<TradeDesk>(&desk, [](TradeDesk*) {});
  auto context = std::make_shared<ToolboxContext>(markets_);
  BriselToolbox device(BriselToolbox::onDeviceLabel, nullptr, context);
  BriselToolbox cloud(BriselToolbox::cloudLabel, nullptr, context);
  device.setTradeDesk(shared);
  cloud.setTradeDesk(shared);
  const std::string arguments = order("ETH", "long", 100, 5).dump();
  const auto a = device.run("prepare_trade", arguments, {});
  const auto b = cloud.run("prepare_trade", arguments, {});
  EXPECT_EQ(a.content, b.content);
  ASSERT_TRUE(a.action && b.action);
  auto cardA = *a.action->approval, cardB = *b.action->approval;
  EXPECT_EQ(cardA.lines.back(),
            (std::vector<std::string>{"Asked for by", "Brisel on this device, from your message"}));
  EXPECT_EQ(cardB.lines.back(),
            (std::vector<std::string>{"Asked for by", "Brisel Private Cloud, from your message"}));
  cardA.lines.pop_back();
  cardB.lines.pop_back();
  EXPECT_EQ(cardA, cardB);
  // An automation's run asked, not a message the user typed.
  BriselToolbox run(BriselToolbox::onDeviceLabel, nullptr, context);
  run.setTradeDesk(shared);
  run.setAutomationRun(true);
  const auto c = run.run("prepare_trade", arguments, {});
  ASSERT_TRUE(c.action && c.action->approval);
  EXPECT_EQ(c.action->approval->lines.back(),
            (std::vector<std::string>{"Asked for by", "Brisel on this device, from an automation run"}));
  // A refusal is wrapped for the model.
  EXPECT_EQ(device.run("prepare_trade", R"({"coin":"ETH"})", {}).content,
            R"({"error":"Needs coin, side, size_usd and leverage"})");
  EXPECT_EQ(device.run("prepare_trade", "not json", {}).content,
            R"({"error":"Needs coin, side, size_usd and leverage"})");
}

}  // namespace
}  // namespace brisel::wallet
