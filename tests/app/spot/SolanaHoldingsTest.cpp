// The Solana holdings over local stand-ins of a Solana node and Jupiter: a load's holdings with
// names, logos and prices from the verified list, the name lookups and the price API, their order,
// the 10-second throttle and waiting refreshes, failures that keep what is shown, a new first wallet,
// the cost-basis positions and the refreshes after a trade.

#include "SpotFixture.h"

#include "wallet/solana/SolanaClient.h"

#include <QCoreApplication>

namespace brisel::app {
namespace {

using nlohmann::json;
using Held = brisel::test::SpotFake::Held;
using brisel::test::spotToken;

constexpr const char* kOwner = "Owner1111111111111111111111111111111111111";

class Holdings : public spot_test::SpotTest {
 protected:
  void SetUp() override {
    wallets = {wallet(kOwner)};
    std::lock_guard guard(fake.lock);
    fake.verified = json::array({spotToken("Vmint", "VER", 2, 1e6), spotToken("Zmint", "ZERO", 0.5, 1e6)});
  }
  void hold(std::vector<Held> held) {
    std::lock_guard guard(fake.lock);
    fake.holdings[kOwner] = std::move(held);
  }
  static std::vector<std::string> ids(const std::vector<SolanaHoldings::Holding>& items) {
    std::vector<std::string> out;
    for (const auto& h : items) out.push_back(h.id);
    return out;
  }
};

TEST_F(Holdings, LoadNamesPricesAndOrdersTheWalletsTokens) {
  loadVerified();
  hold({{"Vmint", "10000000"},                // 10 VER at $2: $20 (the price API's)
        {"Zmint", "3000000", 6, true, true},  // on the list, priced 0 by the API: the list's $0.5
        {"Fmint", "5000000"},                 // found by the search, $1: $5
        {"Bmint", "1000000"},                 // found, no price anywhere
        {"Amint", "1000000"},                 // found, no price anywhere
        {"Nmint", "7"}});                     // not found
  {
    std::lock_guard guard(fake.lock);
    fake.prices = {{"Vmint", 2}, {"Fmint", 1}};
    fake.search["Amint,Bmint,Fmint,Nmint"] = json::array(
        {spotToken("Fmint", "FND", 1, 100, 0, {}, false), spotToken("Bmint", "Abc", 0, 10, 0, {}, false),
         spotToken("Amint", "ABC", 0, 10, 0, {}, true), spotToken("Elsewhere", "X", 1, 1)});
  }
  auto h = holdings();
  EXPECT_EQ(h->state(), FeedState::loading);
  refresh(*h, false);
  EXPECT_EQ(h->state(), FeedState::ready);
  EXPECT_EQ(ids(h->items()),
            (std::vector<std::string>{"Vmint", "Fmint", "Zmint", "Amint", "Bmint", "Nmint"}));
  const auto& ver = h->items()[0];
  EXPECT_EQ(ver.symbol, "VER");
  EXPECT_EQ(ver.name, "VER token");
  EXPECT_TRUE(ver.verified);
  EXPECT_EQ(ver.price, 2);
  EXPECT_EQ(h->holding("Zmint")->price, 0.5);
  EXPECT_TRUE(h->holding("Zmint")->frozen);
  EXPECT_EQ(h->holding("Fmint")->symbol, "FND");
  EXPECT_FALSE(h->holding("Fmint")->verified);
  EXPECT_TRUE(h->holding("Amint")->verified);
  EXPECT_EQ(h->holding("Nmint")->symbol, "Nmin\u2026");
  EXPECT_EQ(h->holding("Nmint")->name, "Unknown token");
  EXPECT_EQ(h->holding("Nmint")->amount, wallet::UInt128(7));
  EXPECT_DOUBLE_EQ(h->totalValue(), 20 + 5 + 1.5);
  EXPECT_EQ(h->priced().size(), 3u);
  EXPECT_EQ(h->unpriced().size(), 3u);
  // The search's rows of held tokens; its names in the cache, the one not found marked so.
  EXPECT_TRUE(h->rows().count("Fmint"));
  EXPECT_FALSE(h->rows().count("Elsewhere"));
  using Metas = std::map<std::string, SolanaHoldings::Meta>;
  const auto saved = cache.load<Metas>("spot-meta", 2592000);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 4u);
  EXPECT_FALSE(saved->at("Nmint").found);
  EXPECT_TRUE(saved->at("Fmint").found);
  EXPECT_EQ(h->updated(), now);
  EXPECT_FALSE(h->pricesOld());

  // Within the next day and ten minutes nothing is looked up again.
  now = now.adding(11);
  refresh(*h, false);
  EXPECT_EQ(fake.count("search"), 1);
  // A new model starts from the cache.
  auto again = holdings();
  EXPECT_EQ(again->meta().size(), 4u);
}

TEST_F(Holdings, ThrottleAndRefreshesThatWait) {
  hold({{"Vmint", "1000000"}});
  auto h = holdings();
  refresh(*h, false);
  EXPECT_EQ(fake.count("rpc"), 2);
  now = now.adding(10);
  refresh(*h, false);
  EXPECT_EQ(fake.count("rpc"), 2) << "10 s after the last load: no load";
  now = now.adding(0.1);
  refresh(*h, false);
  EXPECT_EQ(fake.count("rpc"), 4);

  // While a load runs: an unforced refresh ends with it; a forced one loads once more after it.
  fake.hold("rpc");
  now = now.adding(11);
  bool first = false, unforced = false, forced = false;
  h->refresh(false, [&] { first = true; });
  h->refresh(false, [&] { unforced = true; });
  h->refresh(true, [&] { forced = true; });
  until([&] { return fake.count("rpc") == 6; });
  fake.release();
  until([&] { return first && unforced && forced; });
  EXPECT_EQ(fake.count("rpc"), 8);
}

TEST_F(Holdings, FailuresKeepWhatIsShown) {
  auto h = holdings();
  fake.fail("rpc");
  refresh(*h, true);
  EXPECT_EQ(h->state(), FeedState::failed);
  EXPECT_TRUE(h->lastFailed());
  fake.fail("rpc", false);
  hold({{"Vmint", "1000000"}, {"Other", "1"}});
  {
    std::lock_guard guard(fake.lock);
    fake.prices = {{"Vmint", 3}, {"Other", 4}};
  }
  refresh(*h, true);
  EXPECT_EQ(h->state(), FeedState::ready);
  EXPECT_FALSE(h->lastFailed());
  EXPECT_EQ(h->items().size(), 2u);
  // The account read fails: the list stays, state too.
  fake.fail("rpc");
  refresh(*h, true);
  EXPECT_EQ(h->state(), FeedState::ready);
  EXPECT_TRUE(h->lastFailed());
  EXPECT_EQ(h->items().size(), 2u);
  // Every price request fails: last prices stay, and they are marked old.
  fake.fail("rpc", false);
  fake.fail("price");
  refresh(*h, true);
  EXPECT_TRUE(h->pricesOld());
  EXPECT_EQ(h->holding("Vmint")->price, 3);
  EXPECT_EQ(h->holding("Other")->price, 4);
}

TEST_F(Holdings, ANewFirstWalletEmptiesTheListBeforeItsTokensAreRead) {
  hold({{"Vmint", "1000000"}});
  {
    std::lock_guard guard(fake.lock);
    fake.holdings["Second11111111111111111111111111111111111"] = {{"Smint", "5"}};
  }
  auto h = holdings();
  refresh(*h, true);
  ASSERT_EQ(h->items().size(), 1u);
  wallets = {wallet("Second11111111111111111111111111111111111")};
  fake.hold("rpc");
  bool done = false;
  h->refresh(true, [&] { done = true; });
  EXPECT_TRUE(h->items().empty());
  EXPECT_EQ(h->state(), FeedState::loading);
  fake.release();
  until([&] { return done; });
  EXPECT_EQ(ids(h->items()), std::vector<std::string>{"Smint"});

  // A load whose wallet stops being first meanwhile leaves no trace.
  fake.hold("price");
  done = false;
  h->refresh(true, [&] { done = true; });
  until([&] { return fake.count("price") >= 3; });
  wallets = {wallet(kOwner)};
  fake.release();
  until([&] { return done; });
  EXPECT_EQ(ids(h->items()), std::vector<std::string>{"Smint"});
  // No wallet: empty and ready, nothing asked.
  wallets.clear();
  const int asked = fake.count("rpc");
  refresh(*h, true);
  EXPECT_TRUE(h->items().empty());
  EXPECT_EQ(h->state(), FeedState::ready);
  EXPECT_EQ(fake.count("rpc"), asked);
  EXPECT_FALSE(h->hasWallet());
}

TEST_F(Holdings, NamesAreLookedUp120ALoadIn40sAndAFailedBatchKeepsEarlierOnes) {
  std::vector<Held> held;
  for (int i = 0; i < 130; ++i)
    held.push_back({"M" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i), "1"});
  hold(held);
  auto h = holdings();
  refresh(*h, true);
  {
    std::lock_guard guard(fake.lock);
    ASSERT_EQ(fake.queries.size(), 3u);
    EXPECT_TRUE(fake.queries[0].starts_with("M000,M001,"));
    EXPECT_EQ(std::count(fake.queries[2].begin(), fake.queries[2].end(), ','), 39);
  }
  EXPECT_EQ(h->meta().size(), 120u);
  refresh(*h, true);
  {
    std::lock_guard guard(fake.lock);
    ASSERT_EQ(fake.queries.size(), 4u);
    EXPECT_TRUE(fake.queries[3].starts_with("M120,"));
  }
  EXPECT_EQ(h->meta().size(), 130u);

  // Another model without a cache of these: the second batch fails, the first is kept and saved.
  std::filesystem::remove_all(home.cacheHome());
  std::filesystem::create_directories(home.cacheHome());
  auto fresh = holdings();
  {
    std::lock_guard guard(fake.lock);
    std::string second;
    for (int i = 40; i < 80; ++i) second += (second.empty() ? "M0" : ",M0") + std::to_string(i);
    fake.failQueries = {second};
  }
  refresh(*fresh, true);
  EXPECT_EQ(fake.count("search"), 6);
  EXPECT_EQ(fresh->meta().size(), 40u);
  using Metas = std::map<std::string, SolanaHoldings::Meta>;
  EXPECT_EQ(cache.load<Metas>("spot-meta", 2592000)->size(), 40u);
}

TEST_F(Holdings, PositionsFromTheBookAndTheTradeThatFinished) {
  const std::string id = wallets.front().id.uuidString();
  book.record({id, "Vmint", "VER", "10000000", 6, 20, false, platform::Date{1}, "buy1"});
  auto h = holdings();
  const auto at = [](const char* amount, std::optional<double> price) {
    SolanaHoldings::Holding holding;
    holding.id = "Vmint";
    holding.decimals = 6;
    holding.amount = *wallet::SolanaClient::tokenAmount(amount);
    holding.price = price;
    return holding;
  };
  using Position = SolanaHoldings::Position;
  const Position averageOnly{2, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(h->position(at("10000000", 3)), (Position{2, 20, 10, 50}));
  const auto full = h->position(at("10200000", 3));  // 10.2 x 0.98 = 9.996: not above 10
  ASSERT_TRUE(full && full->cost);
  EXPECT_NEAR(*full->cost, 20.4, 1e-9);
  EXPECT_NEAR(*full->pnl, 10.2, 1e-9);
  EXPECT_NEAR(*full->pct, 50, 1e-9);
  EXPECT_EQ(h->position(at("10210000", 3)), averageOnly);
  EXPECT_EQ(h->position(at("4000000", 3)), (Position{2, 8, 4, 50}));
  EXPECT_EQ(h->position(at("4000000", std::nullopt)), averageOnly);
  auto other = at("1", 1);
  other.id = "Nothing";
  EXPECT_EQ(h->position(other), std::nullopt);

  // A finished trade without a record: no booking, its result kept, a load now and one 4 s later.
  hold({{"Vmint", "1000000"}});
  SolanaHoldings::Done done{platform::Uuid::random(), "Vmint", "VER", 1, "VER", false, "Bought", now};
  h->finished(std::nullopt, done);
  EXPECT_EQ(h->bookVersion(), 0);
  EXPECT_EQ(h->lastDone(), done);
  until([&] { return !h->loading() && wakeups.scheduled() == 1; });
  EXPECT_EQ(fake.count("rpc"), 2);
  wakeups.advance(4);
  until([&] { return !h->loading() && fake.count("rpc") == 4; });
  // With a record: booked once, the version raised each time.
  h->finished(SpotTrade{id, "Vmint", "VER", "1", 6, 1, false, platform::Date{2}, "buy2"}, done);
  h->finished(SpotTrade{id, "Vmint", "VER", "1", 6, 1, false, platform::Date{2}, "buy2"}, done);
  EXPECT_EQ(h->bookVersion(), 2);
  EXPECT_EQ(book.trades().size(), 2u);
  wallets.clear();
  EXPECT_EQ(h->position(at("1", 1)), std::nullopt);
  until([&] { return !h->loading(); });
}

}  // namespace
}  // namespace brisel::app
