// The wallets view model's state over a fake wallet source: rows priced only on main networks, token
// groups and their order, gas rows for every network, what is held in Aave (a stablecoin without a
// quote at one dollar), the extras line, the price feed's state copied, saved addresses and own
// wallets, and the list models that views read, changed row by row.

#include "WalletSourceFake.h"

#include "app/kit/RecordListModel.h"
#include "platform/Text.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::ChainKind;
using wallet::UInt128;

// One coin at 18 decimals. An unsigned 64-bit integer holds about 18.4 of these, so the tests
// build multiples in UInt128 first and the product cannot wrap.
constexpr unsigned long long oneEther = 1'000'000'000'000'000'000ULL;
// The letters are in mixed case on purpose: lower-casing changes the text, so a lookup that still
// finds it has to ignore case.
const std::string kEvmA = "0xAbCdEf0123456789aBcDeF0123456789AbCdEf01";
const std::string kEvmB = "0xB0b0000000000000000000000000000000000b0b";
const std::string kSolA = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";

// Members are built in declaration order, and the constructor body runs after all of them. The
// model therefore exists before the source has records or prices, and a test has to call
// refreshNow or reloadLocal before the model shows any.
class WalletsModelState : public testing::Test {
 protected:
  WalletsModelState() {
    // Only a has a Solana address. The source keeps its own copies, so changing a wallet later
    // means editing source->records, not a or b.
    source->records = {a, b};
    // Each entry is a price and an optional change. USDC and DAI share the price of 1, so equal
    // amounts of them tie in value and the order of their groups rests on the tie rule.
    source->prices = {{"ETH", {2000, 1.5}}, {"USDC", {1, std::nullopt}}, {"DAI", {1, -0.1}}};
  }
  // The fake holds its answers back until answerAll, so a refresh alone brings no balances. After
  // both calls the results are in place and can be checked without waiting.
  void refreshNow() {
    model.refresh();
    source->answerAll();
  }

  wallet::WalletRecord a = record(1, kEvmA, kSolA);
  wallet::WalletRecord b = record(2, kEvmB);
  std::shared_ptr<WalletSourceFake> source = std::make_shared<WalletSourceFake>();
  WalletsViewModel model{source};
};

// Turns each group into one short text, so a single vector comparison checks the order, the number
// of parts and the split between main networks and testnets. Two main-network ETH rows and one
// testnet row give "ETH x2" and "ETH (test) x1".
std::vector<std::string> groupNames(const std::vector<TokenGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups)
    out.push_back(g.symbol + (g.testnet ? " (test)" : "") + " x" + std::to_string(g.parts.size()));
  return out;
}

TEST_F(WalletsModelState, RowsArePricedOnMainNetworksOnlyAndGroupInTheirOrder) {
  source->hold(a, Chain::ethereum(), oneEther);
  source->hold(a, Chain::base(), oneEther / 2);
  // The test tokens count in millionths here: 10'000'000 is 10 USDC, which the total below adds as
  // 10 dollars.
  source->hold(a, Chain::base(), 10'000'000, token(Chain::base(), "USDC"));
  source->hold(a, Chain::sepolia(), UInt128(2) * oneEther);
  source->hold(b, Chain::arbitrum(), 5'000'000, token(Chain::arbitrum(), "USDC"));
  source->hold(b, Chain::ethereum(), UInt128(15) * 1'000'000, token(Chain::ethereum(), "DAI"));
  // A zero balance is still a row of the plain holdings() list, but the filtered overload drops
  // it. The counts of 7 and 6 below differ by this row.
  source->hold(b, Chain::base(), 0, token(Chain::base(), "ZZZ"));
  source->stale = true;
  source->updated = platform::Date::fromUnix(1'700'000'000);
  refreshNow();

  ASSERT_EQ(model.holdings().size(), 7u);
  for (const auto& h : model.holdings()) {
    SCOPED_TRACE(h.id());
    if (h.chain.isTestnet) {
      EXPECT_FALSE(h.price) << "a testnet row is never priced, even with a quote for its symbol";
      EXPECT_FALSE(h.change);
    } else if (h.symbol == "ETH") {
      EXPECT_EQ(h.price, 2000);
      EXPECT_EQ(h.change, 1.5);
    }
  }
  EXPECT_EQ(model.holdings(std::nullopt, std::nullopt).size(), 6u) << "the zero row is left out";
  // Wallet a on Base holds 0.5 ETH and 10 USDC. Its Ethereum and Sepolia rows fail the network
  // filter, and b's rows fail the wallet filter.
  EXPECT_EQ(model.holdings(a.id.uuidString(), Chain::base()).size(), 2u);

  // ETH on two main networks is one group; its testnet rows a second one, after every main group.
  // DAI and USDC are worth the same and go by symbol.
  EXPECT_EQ(groupNames(model.tokenGroups(std::nullopt, std::nullopt)),
            (std::vector<std::string>{"ETH x2", "DAI x1", "USDC x2", "ETH (test) x1"}));
  // ETH leads because 0.5 at 2000 is worth 1000, against 10 for the USDC. Each group has one part,
  // since the filters apply before rows are grouped.
  EXPECT_EQ(groupNames(model.tokenGroups(a.id.uuidString(), Chain::base())),
            (std::vector<std::string>{"ETH x1", "USDC x1"}));
  EXPECT_EQ(model.tokenGroups(std::nullopt, Chain::base()).front().chain, Chain::base());

  // Gas: one row per network of the table, testnets and empty networks included.
  const auto gas = model.gas(a.id.uuidString());
  // An assertion rather than an expectation: the loop checks just the tanks it is given, so with
  // an empty list it would pass without testing anything.
  ASSERT_EQ(gas.size(), Chain::all().size());
  for (const auto& tank : gas) {
    SCOPED_TRACE(tank.chain.id);
    if (tank.chain == Chain::ethereum()) {
      EXPECT_EQ(tank.amount, 1);
      EXPECT_EQ(tank.usd, 2000);
    } else if (tank.chain == Chain::base()) {
      EXPECT_EQ(tank.amount, 0.5);
      EXPECT_EQ(tank.usd, 1000);
    } else if (tank.chain == Chain::sepolia()) {
      EXPECT_EQ(tank.amount, 2);
      // The amount of 2 is still shown. Priced at the ETH quote it would read 4000, which is the
      // mistake this line catches.
      EXPECT_FALSE(tank.usd) << "its coin has no price on a testnet";
    } else {
      EXPECT_EQ(tank.amount, 0);
      EXPECT_FALSE(tank.usd);
    }
  }
  EXPECT_TRUE(model.hasFunds());
  EXPECT_TRUE(model.pricesStale());
  EXPECT_EQ(model.pricesAt(), source->updated);
  EXPECT_TRUE(model.lastUpdated());
  ASSERT_TRUE(model.totalUSD());
  // The terms are 1 ETH, 0.5 ETH, 10 USDC, 5 USDC and 15 DAI, 3030 in all. The 2 Sepolia ETH add
  // nothing and do not keep the total from being given.
  EXPECT_DOUBLE_EQ(*model.totalUSD(), 2000 + 1000 + 10 + 5 + 15);
  // Wallet b alone: 5 USDC on Arbitrum and 15 DAI on Ethereum.
  EXPECT_DOUBLE_EQ(model.total(b.id.uuidString()), 20);
}

TEST_F(WalletsModelState, AavePositionsCountAtTheirQuoteOrAtOneDollarForAStablecoin) {
  const auto position = [](const wallet::WalletRecord& w, const Chain& chain, const std::string& symbol,
                           UInt128 amount) {
    return wallet::AavePosition{w.id, chain, token(chain, symbol), amount, std::nullopt};
  };
  // The quote is set off one dollar so that it can be told from the stablecoin fallback: 20 USDT
  // give 19.8 at the quote and 20 at the fallback.
  source->prices["USDT"] = {0.99, std::nullopt};
  source->aave.positions = {position(a, Chain::arbitrum(), "USDC.e", 100'000'000),  // no quote: $1
                            position(a, Chain::base(), "WEIRD", 50'000'000),        // no quote: $0
                            position(b, Chain::ethereum(), "USDT", 20'000'000)};    // its quote
  source->aave.failed = {Chain::base()};                                            // ignored
  source->hold(a, Chain::ethereum(), oneEther);
  refreshNow();

  // 100 USDC.e at one dollar plus 50 WEIRD at nothing. A token that is neither quoted nor a known
  // stablecoin adds zero and leaves the wallet's other positions standing.
  EXPECT_DOUBLE_EQ(model.aaveUSD().at(a.id.uuidString()), 100);
  EXPECT_DOUBLE_EQ(model.aaveUSD().at(b.id.uuidString()), 19.8);
  EXPECT_DOUBLE_EQ(model.extrasUSD(std::nullopt), 119.8);
  EXPECT_DOUBLE_EQ(model.total(a.id.uuidString()), 2100);
  // 2000 for the ETH balance, 100 for a's positions and 19.8 for b's. The balance rows and the
  // Aave sums are kept apart and meet only in the totals.
  EXPECT_DOUBLE_EQ(*model.totalUSD(), 2119.8);
  EXPECT_EQ(model.extrasLine(a.id.uuidString()), "Includes $100.00 in Aave");
  EXPECT_EQ(model.extrasLine(std::nullopt), "Includes $119.80 in Aave");
  // A wallet without positions gets no line at all, not one that reads $0.00.
  EXPECT_EQ(model.extrasLine(record(9).id.uuidString()), std::nullopt);
  EXPECT_TRUE(model.unreachable().empty()) << "the Aave read's failures are not the balances'";

  // With no quotes at all, only the stablecoins keep a value.
  source->prices.clear();
  refreshNow();
  // The same 20 USDT as before, now at the fallback: 20 instead of 19.8. The value follows the
  // quotes of the latest refresh, not those of the first.
  EXPECT_DOUBLE_EQ(model.aaveUSD().at(b.id.uuidString()), 20);
  // The total is empty rather than 120. Aave still has a value, but showing it alone would pass
  // off a part as the whole.
  EXPECT_FALSE(model.totalUSD()) << "the ETH row has no price now";
}

TEST_F(WalletsModelState, SavedAddressesAndOwnWallets) {
  source->book = {
      {"0xDeaDbeefdEAdbeefdEadbEEFdeadbeEFdEaDbeeF", ChainKind::evm, "Eve", 0, std::nullopt, std::nullopt},
      {kSolA, ChainKind::solana, "Sol", 2, std::nullopt, std::nullopt},
      {"0x1111111111111111111111111111111111111111", ChainKind::evm, std::nullopt, 0, std::nullopt,
       std::nullopt}};
  // Saved addresses and wallet records are local data, so reloadLocal is enough and no answer from
  // the source has to be released.
  model.reloadLocal();
  ASSERT_EQ(model.whitelist().size(), 2u) << "entries without a label are not saved addresses";

  // An empty saved means that no entry may be found; otherwise it is the label of the entry that
  // must match.
  struct Case {
    std::string text;
    std::optional<std::string> saved;
  };
  const std::vector<Case> cases{
      {"0xdeadbeefdeadbeefdeadbeefdeadbeefdeadbeef", "Eve"},  // EVM: any letter case
      {" \t0xDEADBEEFDEADBEEFDEADBEEFDEADBEEFDEADBEEF ", "Eve"},
      {"0xdeadbeefdeadbeefdeadbeefdeadbeefdeadbeef\n", std::nullopt},  // line breaks are not trimmed
      {kSolA, "Sol"},
      {platform::asciiLowercased(kSolA), std::nullopt},  // Solana: exact letters only
      {"0x1111111111111111111111111111111111111111", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto found = model.saved(c.text);
    EXPECT_EQ(found ? std::optional(found->label) : std::nullopt, c.saved);
  }

  // This edits the source's copy of wallet b. The model keeps its earlier state until the reload
  // on the next line.
  source->records[1].veskAccount = std::string(64, 'a');
  model.reloadLocal();
  // ownWallet is stricter than saved: saved strips spaces and tabs around the text, while here one
  // leading space is enough to miss. Letter case is ignored for EVM addresses and VESK accounts,
  // but not for Solana, where another case is another address.
  const std::vector<std::pair<std::string, std::optional<std::string>>> own{
      {platform::asciiLowercased(kEvmA), "Wallet 1"},
      {kSolA, "Wallet 1"},
      {platform::asciiLowercased(kSolA), std::nullopt},
      {std::string(64, 'A'), "Wallet 2"},  // a VESK account compared lower-cased
      {" " + kEvmB, std::nullopt},         // no trimming
  };
  for (const auto& [text, name] : own) {
    SCOPED_TRACE(text);
    const auto found = model.ownWallet(text);
    EXPECT_EQ(found ? std::optional(found->record.name) : std::nullopt, name);
  }
  EXPECT_EQ(model.wallet(b.id.uuidString())->record.name, "Wallet 2");
  EXPECT_FALSE(model.wallet(" " + b.id.uuidString()));
  EXPECT_FALSE(model.wallet(std::nullopt));
  // Nothing was held or refreshed in this test, so the network's own coin is offered first even
  // without a balance.
  EXPECT_EQ(model.tokens(Chain::solana()).front(), "SOL");
}

TEST_F(WalletsModelState, TheListsChangeRowByRow) {
  auto* holdings = qobject_cast<RecordListModel*>(model.holdingList());
  auto* wallets = qobject_cast<RecordListModel*>(model.walletList());
  // qobject_cast gives null when the list is of another type, so this has to stop the test before
  // the pointers are used.
  ASSERT_TRUE(holdings && wallets);
  model.reloadLocal();
  // The testers check the model on every signal it sends, and in Fatal mode an inconsistent row
  // signal ends the run at that point. They must be attached before the changes below to watch
  // them.
  QAbstractItemModelTester holdingsTester(holdings, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester walletsTester(wallets, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(wallets->count(), 2);

  source->hold(a, Chain::ethereum(), oneEther);
  source->hold(b, Chain::base(), oneEther);
  refreshNow();
  ASSERT_EQ(holdings->count(), 2);

  // The spies start after the first load, so the two rows it inserted are not counted and each
  // count begins at zero.
  QSignalSpy inserted(holdings, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(holdings, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(holdings, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(holdings, &QAbstractItemModel::modelReset);
  // Only b's amount changes: one row changes, nothing is inserted or removed.
  source->balances.clear();
  source->hold(a, Chain::ethereum(), oneEther);
  source->hold(b, Chain::base(), UInt128(3) * oneEther);
  refreshNow();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(reset.count(), 0);
  // Row b stays at index 1 although it is now worth 6000 against 2000 for a. The list does not
  // sort by value, so a new amount needs no move.
  EXPECT_EQ(holdings->get(1).value("amount").toDouble(), 3.0);

  // The same answer again changes nothing at all.
  QSignalSpy holdingsSignal(&model, &WalletsViewModel::holdingsChanged);
  refreshNow();
  // Counts add up over the life of a spy: the 1 is the earlier change, and a second needless one
  // would make it 2.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(holdingsSignal.count(), 0);

  // A wallet removed: its row goes at once, before any network answer.
  source->records = {b};
  // answerAll is not called here, so the row's removal can come only from the local reload.
  model.reloadLocal();
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(holdings->count(), 1);
  EXPECT_EQ(wallets->count(), 1);
}

// Checks that setRows compares rows by key and turns the difference into the smallest set of row
// signals, which lets a view keep its scroll position and delegates.
TEST(RecordListModel, NewOrdersArriveAsMovesInsertsAndRemovals) {
  RecordListModel list({"v"});
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto rows = [](std::vector<std::pair<const char*, int>> items) {
    std::vector<RecordListModel::Row> out;
    for (auto [key, v] : items) out.push_back({key, {{"v", v}}});
    return out;
  };
  list.setRows(rows({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
  QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
  // From a b c d: b goes, d moves to the front, e comes in before c, and c takes the value 30. For
  // a repeated key the first row wins, so "a" keeps 1 and the 9 causes no second dataChanged.
  list.setRows(rows({{"d", 4}, {"a", 1}, {"e", 5}, {"c", 30}, {"a", 9}}));  // the second "a" is dropped
  std::vector<QString> keys;
  for (const auto& row : list.rows()) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<QString>{"d", "a", "e", "c"}));
  EXPECT_EQ(removed.count(), 1);   // b
  EXPECT_EQ(moved.count(), 1);     // d to the front
  EXPECT_EQ(inserted.count(), 1);  // e
  EXPECT_EQ(changed.count(), 1);   // c's value
  // Roles are numbered from Qt::UserRole + 1 in the order given to the constructor, so "v" is the
  // first. Row 3 is c.
  EXPECT_EQ(list.data(list.index(3), Qt::UserRole + 1).toInt(), 30);
  list.setRows({});
  EXPECT_EQ(list.count(), 0);
}

TEST(RecordListModel, AChangedRowNamesTheRolesThatChanged) {
  RecordListModel list({"a", "b"});
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setRows({{"x", {{"a", 1}, {"b", 2}}}, {"y", {{"a", 1}, {"b", 2}}}});
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
  QSignalSpy sets(&list, &RecordListModel::rowsSet);
  // y's "b" and a value that is no role: only "b" of y is announced, and both values are kept.
  list.setRows({{"x", {{"a", 1}, {"b", 2}, {"extra", 3}}}, {"y", {{"a", 1}, {"b", 20}}}});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0].at(0).toModelIndex().row(), 1);
  // The third argument of dataChanged is the list of roles. "b" is the second role, hence
  // Qt::UserRole + 2; an empty list would tell views that everything may have changed.
  EXPECT_EQ(changed[0].at(2).value<QList<int>>(), (QList<int>{Qt::UserRole + 2}));
  EXPECT_EQ(sets.count(), 1);
  // A value without a role cannot be read through data(), but get() returns the whole row,
  // including it.
  EXPECT_EQ(list.get(0).value("extra").toInt(), 3);
  EXPECT_EQ(list.data(list.index(1), Qt::UserRole + 2).toInt(), 20);
}

}  // namespace
}  // namespace brisel::app::test
