// The wallets view model: refreshes folded into at most one more, the total's trust rules (an
// unreachable main network, a holding without a price, testnets never counted), and a removed
// wallet's rows leaving at once.

#include "app/wallets/WalletsViewModel.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::PriceQuote;
using wallet::UInt128;
using wallet::WalletRecord;
using wallet::WalletService;

constexpr unsigned long long oneEther = 1'000'000'000'000'000'000ULL;

WalletRecord record(unsigned char tag) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = "Wallet " + std::to_string(tag);
  return out;
}

// Answers when the test says so, so that a test can act while a load is under way.
class HeldSource final : public WalletsViewModel::Source {
 public:
  std::vector<WalletRecord> records;
  std::map<std::string, WalletService::BalanceMap> balances;  // by wallet id text
  std::set<std::string> failing;
  std::map<std::string, PriceQuote> prices;
  int balanceReads = 0;
  int priceReads = 0;

  std::vector<WalletRecord> wallets() override { return records; }
  void fetchBalances(const WalletRecord& wallet, const std::vector<Chain>& chains,
                     std::function<void(WalletService::FetchedBalances)> done) override {
    ++balanceReads;
    pending.push_back([this, wallet, chains, done] {
      WalletService::FetchedBalances out;
      for (const auto& chain : chains) {
        if (failing.count(chain.id)) {
          out.failed.push_back(chain);
        } else if (balances[wallet.id.uuidString()].count(chain.id)) {
          out.balances[chain.id] = balances[wallet.id.uuidString()][chain.id];
        }
      }
      done(out);
    });
  }
  void quotes(std::function<void(std::map<std::string, PriceQuote>)> done) override {
    ++priceReads;
    pending.push_back([this, done] { done(prices); });
  }
  // Answers everything asked so far and whatever those answers ask next.
  void answerAll() {
    while (!pending.empty()) {
      auto next = std::move(pending.front());
      pending.pop_front();
      next();
    }
  }
  std::deque<std::function<void()>> pending;
};

class WalletsViewModelTest : public testing::Test {
 public:
  void hold(const WalletRecord& wallet, const Chain& chain, UInt128 amount, const char* symbol = nullptr) {
    std::optional<wallet::Token> token;
    if (symbol) {
      token = wallet::Token{};
      token->symbol = symbol;
      token->decimals = 6;
    }
    source->balances[wallet.id.uuidString()][chain.id].push_back({chain, token, amount});
  }

 protected:
  void refreshNow() {
    model.refresh();
    source->answerAll();
  }

  std::shared_ptr<HeldSource> source = std::make_shared<HeldSource>();
  WalletsViewModel model{source};
};

TEST_F(WalletsViewModelTest, RefreshesAskedForDuringALoadMakeExactlyOneMore) {
  source->records = {record(1)};
  int firstDone = 0, secondDone = 0, thirdDone = 0;
  model.refresh([&] { ++firstDone; });
  EXPECT_TRUE(model.refreshing());
  model.refresh([&] { ++secondDone; });
  model.refresh([&] { ++thirdDone; });
  source->answerAll();
  EXPECT_EQ(source->balanceReads, 2);
  EXPECT_EQ(source->priceReads, 2);
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(thirdDone, 1);
  EXPECT_FALSE(model.refreshing());
  EXPECT_TRUE(model.loaded());
}

TEST_F(WalletsViewModelTest, ALoadWithoutWalletsIsLoadedWithoutATotalOrNetwork) {
  int loadedSignals = 0;
  QObject::connect(&model, &WalletsViewModel::loadedChanged, [&] { ++loadedSignals; });
  bool done = false;
  model.refresh([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_TRUE(model.loaded());
  EXPECT_FALSE(model.refreshing());
  EXPECT_FALSE(model.totalUSD());
  EXPECT_EQ(source->priceReads, 0);
  EXPECT_EQ(loadedSignals, 1);
}

struct TotalCase {
  const char* name;
  std::function<void(WalletsViewModelTest&, HeldSource&)> setUp;
  std::optional<double> total;
};

TEST_F(WalletsViewModelTest, TheTotalIsTrustedOnlyWhenEveryMainNetworkAnsweredAndEveryHoldingHasAPrice) {
  const auto a = record(1);
  const auto b = record(2);
  const std::vector<TotalCase> cases{
      {"two wallets, priced",
       [&](auto& t, auto& s) {
         t.hold(a, Chain::ethereum(), UInt128(2) * oneEther);
         t.hold(b, Chain::base(), 12'500'000, "USDC");
         s.prices = {{"ETH", {3000, std::nullopt}}, {"USDC", {1, std::nullopt}}};
       },
       6012.5},
      {"a testnet holding never counts, even with a price",
       [&](auto& t, auto& s) {
         t.hold(a, Chain::ethereum(), oneEther);
         t.hold(a, Chain::sepolia(), UInt128(50) * oneEther);
         s.prices = {{"ETH", {3000, std::nullopt}}};
       },
       3000},
      {"a main-network holding without a price",
       [&](auto& t, auto& s) {
         t.hold(a, Chain::ethereum(), oneEther);
         t.hold(a, Chain::base(), 5'000'000, "NEWCOIN");
         s.prices = {{"ETH", {3000, std::nullopt}}};
       },
       std::nullopt},
      {"a zero holding needs no price",
       [&](auto& t, auto& s) {
         t.hold(a, Chain::ethereum(), oneEther);
         t.hold(a, Chain::base(), 0, "NEWCOIN");
         s.prices = {{"ETH", {3000, std::nullopt}}};
       },
       3000},
      {"an unreachable main network",
       [&](auto& t, auto& s) {
         t.hold(a, Chain::ethereum(), oneEther);
         s.failing = {Chain::base().id};
         s.prices = {{"ETH", {3000, std::nullopt}}};
       },
       std::nullopt},
      {"only a testnet unreachable",
       [&](auto& t, auto& s) {
         t.hold(a, Chain::ethereum(), oneEther);
         s.failing = {Chain::sepolia().id};
         s.prices = {{"ETH", {3000, std::nullopt}}};
       },
       3000},
      {"wallets holding nothing", [](auto&, auto&) {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source = std::make_shared<HeldSource>();
    source->records = {a, b};
    WalletsViewModel fresh(source);
    EXPECT_FALSE(fresh.totalUSD());
    c.setUp(*this, *source);
    fresh.refresh();
    source->answerAll();
    ASSERT_TRUE(fresh.loaded());
    ASSERT_EQ(fresh.totalUSD().has_value(), c.total.has_value());
    if (c.total) {
      EXPECT_DOUBLE_EQ(*fresh.totalUSD(), *c.total);
    }
    EXPECT_EQ(fresh.totalUSDValue().isNull(), !c.total.has_value());
  }
}

TEST_F(WalletsViewModelTest, AnUnreachableNetworkKeepsItsLastRowsAndARemovedWalletLosesItsRowsAtOnce) {
  const auto a = record(1);
  const auto b = record(2);
  source->records = {a, b};
  hold(a, Chain::base(), oneEther);
  hold(b, Chain::ethereum(), oneEther);
  source->prices = {{"ETH", {2000, std::nullopt}}};
  refreshNow();
  ASSERT_EQ(model.holdings().size(), 2u);

  // Base stops answering: its rows of the last load stay, and the total is not trusted.
  source->failing = {Chain::base().id};
  source->balances.clear();
  hold(b, Chain::ethereum(), UInt128(2) * oneEther);
  refreshNow();
  ASSERT_EQ(model.unreachable().size(), 1u);
  EXPECT_EQ(model.unreachable()[0].id, Chain::base().id);
  EXPECT_FALSE(model.totalUSD());
  ASSERT_EQ(model.holdings().size(), 2u);
  const auto kept = std::find_if(model.holdings().begin(), model.holdings().end(),
                                 [&](const auto& h) { return h.chain.id == Chain::base().id; });
  ASSERT_NE(kept, model.holdings().end());
  EXPECT_EQ(kept->walletID, a.id.uuidString());

  // Wallet a is removed: before any network answer, its rows are gone.
  source->records = {b};
  model.reloadLocal();
  EXPECT_EQ(model.walletCount(), 1);
  for (const auto& h : model.holdings()) EXPECT_EQ(h.walletID, b.id.uuidString());
}

// What is known is told per wallet and network: a wallet added since the last load is not read
// yet (whatever the model's first load said), a network that never answered is unknown rather than
// empty, and a failure after a good read keeps the network known.
TEST_F(WalletsViewModelTest, BalancesAreKnownPerWalletAndNetwork) {
  const auto a = record(1);
  const auto b = record(2);
  source->records = {a};
  source->failing = {Chain::base().id};
  refreshNow();
  ASSERT_TRUE(model.loaded());
  EXPECT_TRUE(model.walletLoaded(a.id.uuidString()));
  EXPECT_TRUE(model.balanceKnown(a.id.uuidString(), Chain::ethereum().id));
  EXPECT_FALSE(model.balanceKnown(a.id.uuidString(), Chain::base().id));

  // A wallet imported now: the model stays loaded, the new wallet is not read until its load ends.
  int told = 0;
  QObject::connect(&model, &WalletsViewModel::loadedChanged, [&] { ++told; });
  source->records = {a, b};
  model.reloadLocal();
  EXPECT_FALSE(model.walletLoaded(b.id.uuidString()));
  EXPECT_FALSE(model.balanceKnown(b.id.uuidString(), Chain::ethereum().id));
  source->failing.clear();
  refreshNow();
  EXPECT_TRUE(model.walletLoaded(b.id.uuidString()));
  EXPECT_TRUE(model.balanceKnown(a.id.uuidString(), Chain::base().id));
  EXPECT_EQ(told, 1);

  EXPECT_FALSE(model.balanceFailed(b.id.uuidString(), std::nullopt));

  // Offline: what was read stays known, and a wallet never read stays unread: its reads failed, which
  // is news to the views (they stop saying it loads).
  const auto c = record(3);
  source->records = {a, b, c};
  model.reloadLocal();
  EXPECT_FALSE(model.balanceFailed(c.id.uuidString(), std::nullopt));  // not asked yet
  for (const auto& chain : model.chains()) source->failing.insert(chain.id);
  refreshNow();
  EXPECT_TRUE(model.balanceKnown(a.id.uuidString(), Chain::base().id));
  EXPECT_FALSE(model.walletLoaded(c.id.uuidString()));
  EXPECT_TRUE(model.balanceFailed(c.id.uuidString(), std::nullopt));
  EXPECT_TRUE(model.balanceFailed(c.id.uuidString(), Chain::base().id));
  EXPECT_FALSE(model.balanceFailed(a.id.uuidString(), std::nullopt));  // known from before
  EXPECT_FALSE(model.balanceFailed(a.id.uuidString(), Chain::base().id));
  EXPECT_EQ(told, 2);
  // Another failed load tells nothing new.
  refreshNow();
  EXPECT_EQ(told, 2);
}

TEST_F(WalletsViewModelTest, ALateAnswerAfterTheModelIsGoneDoesNothing) {
  source->records = {record(1)};
  {
    WalletsViewModel shortLived(source);
    shortLived.refresh();
  }
  source->answerAll();
  SUCCEED();
}

}  // namespace
}  // namespace brisel::app::test
