// The gas list's rows: the kind of network chosen, the empty coin in amber, the value or its stand-in.

#include "app/kit/RecordListModel.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/GasListState.h"
#include "app/wallets/GasRows.h"
#include "app/wallets/WalletsViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::Chain;

// Makes one tank for each chain in the table, in table order. `held` maps a chain id to its amount
// and the dollar value of that whole amount; a chain not named there gets zero and no value, and
// an id the table lacks is silently ignored.
std::vector<GasTank> tanks(std::map<std::string, std::pair<double, std::optional<double>>> held) {
  std::vector<GasTank> out;
  for (const auto& chain : Chain::all()) {
    GasTank tank{chain, 0, std::nullopt};
    if (const auto found = held.find(chain.id); found != held.end()) {
      tank.amount = found->second.first;
      tank.usd = found->second.second;
    }
    out.push_back(tank);
  }
  return out;
}

TEST(GasRows, EmptyCoinsWarnAndValuesFallBack) {
  const auto all =
      tanks({{"arbitrum", {0.0042, 12.6}}, {"polygon", {3, std::nullopt}}, {"sepolia", {0.5, std::nullopt}}});
  const auto main = GasRow::rows(all, false);
  // The cases below index up to row 7, so a wrong count must stop the test first.
  ASSERT_EQ(main.size(), 9u);
  std::vector<std::string> ids;
  for (const auto& row : main) ids.push_back(row.chainID);
  EXPECT_EQ(ids, (std::vector<std::string>{"ethereum", "base", "bnb", "monad", "arbitrum", "polygon",
                                           "robinhood", "solana", "vesk"}));
  struct Case {
    std::size_t at;
    std::string balance;
    bool empty;
    std::string value;
  };
  // `at` is a position in the id order checked above: 1 is Base, 4 Arbitrum, 5 Polygon, 7 Solana.
  // The dash stands in wherever there is no dollar value, whether the coin is empty or just
  // unquoted.
  const Case cases[] = {
      {1, "Empty: sends on Base need ETH for fees", true, "\u2014"},
      {4, "0.0042 ETH", false, "$12.60"},
      {5, "3 POL", false, "\u2014"},  // held, no quote
      {7, "Empty: sends on Solana need SOL for fees", true, "\u2014"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(main[c.at].balance, c.balance) << c.at;
    EXPECT_EQ(main[c.at].empty, c.empty) << c.at;
    EXPECT_EQ(main[c.at].value, c.value) << c.at;
  }
  const auto test = GasRow::rows(all, true);
  ASSERT_EQ(test.size(), 7u);
  EXPECT_EQ(test[0].chainID, "sepolia");
  EXPECT_EQ(test[0].balance, "0.5 ETH");
  // Test networks show this word in place of a value, both for the funded Sepolia row and for the
  // empty ones.
  for (const auto& row : test) EXPECT_EQ(row.value, "Testnet") << row.chainID;
  EXPECT_EQ(test.back().balance, "Empty: sends on Solana Devnet need SOL for fees");
  // Any amount but zero shows the balance, however small.
  EXPECT_FALSE(GasRow::rows(tanks({{"base", {1e-12, std::nullopt}}}), false)[1].empty);
}

TEST(GasRows, TheStateSwitchesKindsAndFollowsTheHoldings) {
  auto source = std::make_shared<FixedWalletSource>();
  platform::Uuid::Bytes bytes{};
  bytes.fill(1);
  wallet::WalletRecord record;
  record.id = platform::Uuid(bytes);
  record.name = "Main";
  source->records = {record};
  // Declared before the state, which receives a pointer to it, so it is destroyed after the state.
  WalletsViewModel vm(source);
  GasListState state;
  // Watches the model through every change below and aborts the test on an inconsistent row or
  // signal.
  QAbstractItemModelTester tester(static_cast<QAbstractItemModel*>(state.rows()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  state.setWallets(&vm);
  auto* rows = static_cast<RecordListModel*>(state.rows());
  // Nothing has been refreshed yet, but every main network already has its row, reading as empty.
  EXPECT_EQ(rows->count(), 9);
  EXPECT_EQ(rows->get(0)["balance"], "Empty: sends on Ethereum need ETH for fees");
  state.setTestnets(true);
  EXPECT_EQ(rows->count(), 7);
  EXPECT_EQ(rows->get(0)["chainID"], "sepolia");
  state.setTestnets(false);
  EXPECT_EQ(rows->count(), 9);

  // The amount is in the coin's smallest unit: 2 * 10^18 at 18 decimals is 2 ETH, which at the
  // price of 3000 gives $6,000.00.
  source->balances[record.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(2'000'000'000'000'000'000ULL)}};
  source->prices["ETH"] = {3000, std::nullopt};
  bool done = false;
  vm.refresh([&] { done = true; });
  QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
  // The refresh finishes through the event loop, so it has to be pumped; the cap of 200 passes
  // turns a refresh that never ends into a failed assertion instead of a hang.
  for (int i = 0; i < 200 && !done; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(done);
  // The state was not called again after the refresh: the same row model picks up the new balance
  // by itself.
  EXPECT_EQ(rows->get(0)["balance"], "2 ETH");
  EXPECT_EQ(rows->get(0)["value"], "$6,000.00");
  EXPECT_EQ(rows->get(0)["empty"], false);
}

}  // namespace
}  // namespace brisel::app
