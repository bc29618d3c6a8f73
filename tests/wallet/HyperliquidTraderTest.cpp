// The Hyperliquid trader end to end: a wallet in a real vault (sealed files, the wallet password asked
// through a scripted prompt), the exchange a local stand-in. Orders with protections, closes and
// cancels are signed behind one prompt that names the trade, posted in order with increasing nonces,
// and each posted signature equals the published SDK's for the same action, nonce and key. Every
// refusal of the stand-in ends in its plain sentence, and nothing is posted after a refusal.

#include "HyperliquidFake.h"

#include "support/NodePeer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/HyperliquidTrader.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::wallet {
namespace {

namespace HL = Hyperliquid;
using nlohmann::json;
using nlohmann::ordered_json;
using Answer = test::HyperliquidFake::Answer;

// Scripts a whole trade from both ends: a test queues HTTP answers with answer() and a password on
// the authenticator, calls trader(), then reads back the prompts and the posted bodies. The
// fixture seals the phrase before each test, which already takes one password and one prompt.
// Answers are used up one per request, so a post beyond the script gets a 500 and ends in an
// error. The clock stands still, which makes the nonces exact. posted() covers the whole test, so
// tests that trade in a loop count from a starting size.
constexpr const char* kPassword = "correct horse";
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
// The phrase's EVM key (m/44'/60'/0'/0/0), given to the SDK only.
constexpr const char* kKey = "0x1ab42cc412b618bdea3a599e3c9bae199ebf030895b039e9db1e30dafb12b727";
// The frozen clock's milliseconds. The first action takes this value as its nonce and later ones
// count up from it.
constexpr std::uint64_t kNow = 1'734'567'890'123;

// The second value is the number that goes out as the asset in an action, 0 and 110003 here. The
// last flag marks a market with isolated margin only: for kNVDA the leverage update says isCross
// false even when cross was asked.
const HL::Asset kBTC{"BTC", 0, 5, 40, false};
const HL::Asset kNVDA{"xyz:NVDA", 110003, 2, 10, true};

HL::Order makeOrder(HL::Asset asset, bool isBuy, double price, double size) {
  HL::Order o;
  o.asset = std::move(asset);
  o.isBuy = isBuy;
  o.price = price;
  o.size = size;
  return o;
}

// Leverage and margin mode are what a leverage update is decided on, so only they vary. The coin
// stays BTC even in the xyz:NVDA cases and plays no part in what they check.
HL::Position positionWith(int leverage, bool cross) {
  HL::Position p;
  p.coin = "BTC";
  p.size = 0.5;
  p.leverage = leverage;
  p.cross = cross;
  return p;
}

// The statuses hold one entry per order sent, in the order sent: the main order first, then its
// protections.
json ok(const json& statuses) {
  return {{"status", "ok"}, {"response", {{"type", "order"}, {"data", {{"statuses", statuses}}}}}};
}
json okDefault() { return {{"status", "ok"}, {"response", {{"type", "default"}}}}; }

class HyperliquidTrading : public ::testing::Test {
 protected:
  // The password has to be queued before importPhrase, because the import asks for it while
  // sealing the phrase. That prompt stays in the list, which is why a test with one trade counts
  // two.
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth_ = std::make_shared<support::ScriptedAuthenticator>();
    vault_ = std::make_unique<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth_, true));
    auth_->willAnswer(kPassword);
    wallet_ = vault_->importPhrase(kPhrase, "Trading");
    fake_.respondWith([this](const std::string& path, const json& body) -> Answer {
      if (path != "exchange" || !body.is_object()) return {404, "not here"};
      // Takes the same mutex as answer(), so a request handled on another thread never meets a
      // half-replaced script.
      std::lock_guard lock(mutex_);
      // An unplanned post would show up as "Unexpected response: out of script", as the server
      // error case shows for its own text, instead of passing unnoticed.
      if (script_.empty()) return {500, "out of script"};
      Answer next = script_.front();
      script_.erase(script_.begin());
      return next;
    });
  }

  // Replaces what is left of the old script and does not append to it, so unused answers can't
  // leak into the next case of a loop.
  void answer(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    script_ = std::move(answers);
  }
  // Each call builds a new trader, yet nonces must go on across calls: three cancels expect kNow,
  // kNow + 1 and kNow + 2. The count therefore has to live in nonces_ and not in the trader.
  HyperliquidTrader trader() { return HyperliquidTrader(*vault_, wallet_, client_, nonces_); }
  // Parses the raw text as ordered_json because plain json sorts its keys, and the member order is
  // part of what is checked and signed. The list holds every exchange request since the test
  // began.
  std::vector<ordered_json> posted() const {
    std::vector<ordered_json> out;
    for (const auto& r : fake_.requests("exchange")) out.push_back(ordered_json::parse(r.raw));
    return out;
  }
  // The SDK's signatures for the actions exactly as they were posted (member order included).
  void expectSignaturesOfTheSDK() const {
    json input = json::array();
    const auto bodies = posted();
    for (const auto& body : bodies) {
      // The action travels as text. Put in as an object, it would have its members sorted by the
      // plain json around it, and the peer would sign something other than what was posted.
      input.push_back(
          {{"action", body["action"].dump()}, {"nonce", body["nonce"].get<std::uint64_t>()}, {"key", kKey}});
    }
    const json peer = brisel::test::runNodePeer("hyperliquid-crosscheck.mjs", input);
    // The loop below indexes both lists together, so a short answer from the peer has to stop
    // here.
    ASSERT_EQ(peer.size(), bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      // Comparing the dumped text checks the order r, s, v as well as the values.
      EXPECT_EQ(bodies[i]["signature"].dump(),
                ordered_json({{"r", peer[i]["r"]}, {"s", peer[i]["s"]}, {"v", peer[i]["v"]}}).dump())
          << i;
      // The member must be there and be null. The key list below would fail if it were left out or
      // moved.
      EXPECT_TRUE(bodies[i]["vaultAddress"].is_null());
      EXPECT_EQ(std::vector<std::string>({"action", "nonce", "signature", "vaultAddress"}), [&] {
        std::vector<std::string> keys;
        for (auto& [k, v] : bodies[i].items()) keys.push_back(k);
        return keys;
      }());
    }
  }
  // Turns a WalletError into its sentence for comparison. Other exceptions pass through and fail
  // the test, and a call that succeeds gives "(no error)", which matches no expected sentence.
  std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const WalletError& e) {
      return e.description();
    }
    return "(no error)";
  }

  // Declared first so that it is destroyed last: the vault keeps its files in this home and has to
  // be gone before the directory is.
  brisel::test::TempHome home_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_;
  std::unique_ptr<KeyVault> vault_;
  WalletRecord wallet_;
  // The mutex and the script stand before fake_ because its handler uses both, so they must
  // outlive it. client_ must follow fake_, as its initializer asks fake_ for the address.
  std::mutex mutex_;
  std::vector<Answer> script_;
  test::HyperliquidFake fake_;
  HL::Client client_{fake_.api(), std::make_shared<platform::HttpSession>()};
  std::uint64_t now_ = kNow;
  HL::NonceSource nonces_{[this] { return now_; }};
};

// The position stands at 3x and the order asks for 5x, so an updateLeverage goes out before the
// order. The three statuses then answer the main order, the take profit and the stop loss. A
// refused protection doesn't fail the order: the result is still resting, with the reason beside
// "Stop loss".
TEST_F(HyperliquidTrading, OrderWithProtectionsAfterALeverageChange) {
  HL::Order order = makeOrder(kBTC, true, 64000, 0.01);
  order.takeProfit = 70000;
  order.stopLoss = 60000;
  answer(
      {Answer::json(okDefault()),
       Answer::json(ok(json::parse(
           R"([{"resting": {"oid": 77}}, "waitingForTrigger", {"error": "Order must have minimum value of $10."}])")))});
  auth_->willAnswer(kPassword);
  const HL::OrderResult result = trader().place(order, 5, true, positionWith(3, true));

  EXPECT_EQ(result, HL::OrderResult::resting(77, {{"Take profit", std::nullopt},
                                                  {"Stop loss", "Orders must be worth at least $10."}}));
  EXPECT_EQ(result.summary(),
            "Order placed. Take profit set. Stop loss not set: Orders must be worth at least $10.");
  // One prompt for both actions, naming the trade.
  EXPECT_EQ(auth_->prompts().back(), "Long 0.01 BTC on Hyperliquid at 5x");
  EXPECT_EQ(auth_->prompts().size(), 2u);  // choosing the password at the import, then this trade
  const auto bodies = posted();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["action"].dump(), R"({"type":"updateLeverage","asset":0,"isCross":true,"leverage":5})");
  EXPECT_EQ(bodies[0]["nonce"], kNow);
  EXPECT_EQ(bodies[1]["nonce"], kNow + 1);
  // An order with protections is one action holding all three orders, grouped as normalTpsl. The
  // lone close in the next test has the grouping "na".
  EXPECT_EQ(bodies[1]["action"]["grouping"], "normalTpsl");
  EXPECT_EQ(bodies[1]["action"]["orders"].size(), 3u);
  expectSignaturesOfTheSDK();
}

TEST_F(HyperliquidTrading, CloseWithoutLeverageChangeFills) {
  // A sell at market is a limit set below the price by the slippage: 64000 less 5% is 60800, the
  // "p" expected in the posted order.
  HL::Order close = makeOrder(kBTC, false, HL::marketPrice(64000, false, kBTC, 0.05), 0.5);
  close.reduceOnly = true;
  close.tif = HL::TimeInForce::ioc;
  answer(
      {Answer::json(ok(json::parse(R"([{"filled": {"totalSz": "0.5", "avgPx": "64000.0", "oid": 78}}])")))});
  auth_->willAnswer(kPassword);
  // The position already has 5x and cross margin, so no leverage update is sent and the script
  // needs only one answer. As the order is reduce-only, the prompt says "Close" instead of
  // "Short".
  const auto result = trader().place(close, 5, true, positionWith(5, true));
  EXPECT_EQ(result, HL::OrderResult::filled(78, 0.5, 64000, {}));
  EXPECT_EQ(result.summary(), "Filled 0.5 at $64000");
  EXPECT_EQ(auth_->prompts().back(), "Close 0.5 BTC on Hyperliquid");
  const auto bodies = posted();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(
      bodies[0]["action"].dump(),
      R"({"type":"order","orders":[{"a":0,"b":false,"p":"60800","s":"0.5","r":true,"t":{"limit":{"tif":"Ioc"}}}],"grouping":"na"})");
  expectSignaturesOfTheSDK();
}

TEST_F(HyperliquidTrading, CancelAndItsRefusal) {
  // The first answer has no data at all and still counts as a success. In the third, the extra
  // braces make statuses an array holding one object; with one pair fewer it would be a bare
  // object.
  answer(
      {Answer::json({{"status", "ok"}, {"response", {{"type", "cancel"}}}}),
       Answer::json(
           {{"status", "ok"}, {"response", {{"type", "cancel"}, {"data", {{"statuses", {"success"}}}}}}}),
       Answer::json(
           {{"status", "ok"},
            {"response",
             {{"type", "cancel"},
              {"data",
               {{"statuses", {{{"error", "Order was never placed, already canceled, or filled."}}}}}}}}})});
  auth_->willAnswer(kPassword);
  trader().cancel(0, "BTC", 77);
  auth_->willAnswer(kPassword);
  // The order id is larger than 32 bits can hold (4294967295 at most) and must be posted with all
  // its digits.
  trader().cancel(110003, "xyz:NVDA", 47'000'000'123);
  auth_->willAnswer(kPassword);
  EXPECT_EQ(failure([&] { trader().cancel(0, "BTC", 79); }),
            "Order was never placed, already canceled, or filled.");
  const auto prompts = auth_->prompts();
  EXPECT_EQ(prompts[prompts.size() - 3], "Cancel BTC order");
  EXPECT_EQ(prompts[prompts.size() - 2], "Cancel xyz:NVDA order");
  const auto bodies = posted();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[1]["action"].dump(), R"({"type":"cancel","cancels":[{"a":110003,"o":47000000123}]})");
  // Three trades in one millisecond still get three nonces.
  EXPECT_EQ(bodies[0]["nonce"], kNow);
  EXPECT_EQ(bodies[1]["nonce"], kNow + 1);
  // The refused cancel was posted too and used up its nonce.
  EXPECT_EQ(bodies[2]["nonce"], kNow + 2);
  expectSignaturesOfTheSDK();
}

TEST_F(HyperliquidTrading, RefusalsBecomePlainSentences) {
  const HL::Order order = makeOrder(kBTC, true, 64000, 0.01);
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::string sentence;
    // place() is called below with a leverage and no position, so an update always goes first. A
    // refusal of the update leaves 1 post, a refusal of the order 2.
    std::size_t posted;  // with a leverage change first
  };
  const auto err = [](const json& response) {
    return Answer::json({{"status", "err"}, {"response", response}});
  };
  const Case cases[] = {
      {"no account",
       {err("User or API Wallet 0x9858 does not exist.")},
       "This wallet has no Hyperliquid account yet. Deposit USDC first.",
       1},
      {"status without text", {Answer::json({{"status", "err"}})}, "Hyperliquid refused the order.", 1},
      {"odd text kept", {err("Leverage Too High For Market")}, "Leverage Too High For Market", 1},
      {"answer not an object", {Answer::json(json::array())}, "Unexpected response: Hyperliquid", 1},
      {"server error", {{500, "internal error"}}, "Unexpected response: internal error", 1},
      {"order refused after leverage",
       {Answer::json(okDefault()), err("Insufficient margin to place order.")},
       "Not enough USDC on Hyperliquid for this order. Deposit more or lower the size.",
       2},
      {"first status an error",
       {Answer::json(okDefault()),
        Answer::json(ok(json::parse(R"([{"error": "Order has invalid price."}])")))},
       "Order has invalid price.",
       2},
      {"region",
       {Answer::json(okDefault()),
        Answer::json(ok(json::parse(R"([{"error": "Restricted jurisdiction"}])")))},
       "Hyperliquid isn't available in your region.",
       2},
      {"no statuses",
       {Answer::json(okDefault()), Answer::json({{"status", "ok"}, {"response", {{"type", "order"}}}})},
       "Unexpected response: Hyperliquid order",
       2},
      {"empty statuses",
       {Answer::json(okDefault()), Answer::json(ok(json::array()))},
       "Unexpected response: Hyperliquid order",
       2},
      {"unknown status",
       {Answer::json(okDefault()), Answer::json(ok(json::array({"success"})))},
       "Unexpected response: Hyperliquid order",
       2},
      {"ok without response",
       {Answer::json(okDefault()), Answer::json({{"status", "ok"}})},
       "Unexpected response: Hyperliquid order",
       2},
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    answer(c.answers);
    auth_->willAnswer(kPassword);
    EXPECT_EQ(failure([&] { trader().place(order, 10, true, std::nullopt); }), c.sentence) << c.name;
    const auto bodies = posted();
    EXPECT_EQ(bodies.size() - before, c.posted) << c.name;  // nothing after a refusal
    before = bodies.size();
  }
}

TEST_F(HyperliquidTrading, NothingIsPostedWithoutTheKey) {
  const HL::Order order = makeOrder(kBTC, true, 64000, 0.01);
  // This one answer has to last through the two failed attempts. Had either of them posted, it
  // would be used up and the last place() would get the 500.
  answer({Answer::json(ok(json::parse(R"([{"resting": {"oid": 1}}])")))});
  auth_->willCancel();
  EXPECT_EQ(failure([&] { trader().place(order, std::nullopt, true, std::nullopt); }), "Cancelled.");
  auth_->willAnswer("wrong password");
  // Only checks that a wrong password ends in a WalletError; the wording is left open.
  EXPECT_NE(failure([&] { trader().place(order, std::nullopt, true, std::nullopt); }), "(no error)");
  EXPECT_TRUE(posted().empty());
  // Without a leverage the account's leverage is left alone.
  auth_->willAnswer(kPassword);
  EXPECT_EQ(trader().place(order, std::nullopt, true, std::nullopt), HL::OrderResult::resting(1, {}));
  EXPECT_EQ(auth_->prompts().back(), "Long 0.01 BTC on Hyperliquid");
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_EQ(posted()[0]["action"]["type"], "order");
}

TEST_F(HyperliquidTrading, LeverageUpdateFollowsTheEffectiveMarginMode) {
  // An update is needed when the leverage or the effective margin mode differs from the
  // position's, or when there is no position. The effective mode is cross only if cross was asked
  // and the market allows it.
  struct Case {
    const char* name;
    HL::Asset asset;
    bool cross;
    std::optional<HL::Position> current;
    std::optional<std::string> leverageAction;  // none: only the order is sent
    std::string reason;
  };
  const Case cases[] = {
      {"same leverage and mode", kBTC, true, positionWith(5, true), std::nullopt,
       "Short 2 BTC on Hyperliquid"},
      {"mode change", kBTC, false, positionWith(5, true),
       R"({"type":"updateLeverage","asset":0,"isCross":false,"leverage":5})",
       "Short 2 BTC on Hyperliquid at 5x"},
      {"isolated-only market", kNVDA, true, positionWith(5, true),
       R"({"type":"updateLeverage","asset":110003,"isCross":false,"leverage":5})",
       "Short 2 xyz:NVDA on Hyperliquid at 5x"},
      {"isolated-only, already isolated", kNVDA, true, positionWith(5, false), std::nullopt,
       "Short 2 xyz:NVDA on Hyperliquid"},
      {"no position", kBTC, true, std::nullopt,
       R"({"type":"updateLeverage","asset":0,"isCross":true,"leverage":5})",
       "Short 2 BTC on Hyperliquid at 5x"},
  };
  for (const auto& c : cases) {
    const auto before = posted().size();
    std::vector<Answer> answers;
    // The script must match the expected posts exactly: a needless update would take the order's
    // answer and leave the order itself with the 500.
    if (c.leverageAction) answers.push_back(Answer::json(okDefault()));
    answers.push_back(Answer::json(ok(json::parse(R"([{"resting": {"oid": 5}}])"))));
    answer(answers);
    auth_->willAnswer(kPassword);
    trader().place(makeOrder(c.asset, false, 100, 2), 5, c.cross, c.current);
    // The prompt names the leverage only when this trade changes it.
    EXPECT_EQ(auth_->prompts().back(), c.reason) << c.name;
    const auto bodies = posted();
    ASSERT_EQ(bodies.size() - before, c.leverageAction ? 2u : 1u) << c.name;
    if (c.leverageAction) {
      EXPECT_EQ(bodies[before]["action"].dump(), *c.leverageAction) << c.name;
    }
    EXPECT_EQ(bodies.back()["action"]["type"], "order") << c.name;
  }
}

}  // namespace
}  // namespace brisel::wallet
