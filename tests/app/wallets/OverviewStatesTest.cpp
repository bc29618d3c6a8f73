// The overview's states over a wallets view model on fixed wallets: the balance card through its
// loads, the token list with its filter, the allocation and the wallet rows, each list under the
// model tester.

#include "app/kit/RecordListModel.h"
#include "app/wallets/AllWalletsState.h"
#include "app/wallets/AllocationState.h"
#include "app/wallets/BalanceCardState.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/TokenListState.h"
#include "app/wallets/WalletsViewModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::Chain;
// One coin in its smallest units, 10 to the 18th. It fits into 64 bits, but 250 of them don't, so
// larger amounts are multiplied as wallet::UInt128.
constexpr unsigned long long kEther = 1'000'000'000'000'000'000ULL;

// The tag fills the id's bytes and becomes the digit repeated in the address. Tags must differ
// between wallets, since balances are filed under the id, and stay within 0 to 9 to give a digit.
wallet::WalletRecord record(unsigned char tag, std::string name, bool backedUp = false) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = std::move(name);
  out.evmAddress = "0x" + std::string(40, static_cast<char>('0' + tag));
  out.backedUp = backedUp;
  return out;
}

// Tests change the source and then call load(). The view model holds the same source object, so
// the next refresh sees the change.
class OverviewStates : public ::testing::Test {
 protected:
  void SetUp() override {
    main = record(1, "Main");
    savings = record(2, "Savings", true);
    // The records must be in place before reloadLocal() reads them. No balances are loaded here,
    // so tests begin in the state before the first load.
    source->records = {main, savings};
    vm.reloadLocal();
  }
  // Adds to what the wallet already holds on that network and doesn't replace it. Without a token
  // the amount is the network's own coin. Nothing shows until load() runs.
  void hold(const wallet::WalletRecord& w, const Chain& chain, wallet::UInt128 units,
            std::optional<wallet::Token> token = std::nullopt) {
    source->balances[w.id.uuidString()][chain.id].push_back({chain, token, units});
  }
  // The refresh reports back through the event loop, so the loop has to be driven here. The limit
  // of 200 rounds turns a refresh that never ends into a failed test instead of a hang.
  void load() {
    bool done = false;
    vm.refresh([&] { done = true; });
    for (int i = 0; i < 200 && !done; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done);
  }
  // The cast is unchecked: the object passed in must really be a RecordListModel.
  static RecordListModel& rows(QObject* model) { return *static_cast<RecordListModel*>(model); }

  wallet::WalletRecord main, savings;
  // Must stay declared before vm. Members are built in order of declaration, and vm takes this
  // pointer when it is built.
  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  WalletsViewModel vm{source};
};

std::vector<QString> words(const QVariantList& actions) {
  std::vector<QString> out;
  for (const auto& a : actions) out.push_back(a.toMap()["word"].toString());
  return out;
}

TEST_F(OverviewStates, TheBalanceCardFollowsTheModel) {
  BalanceCardState card;
  // Fixes the form of amounts and times, so the expected texts don't depend on the machine's
  // language.
  card.setLocale("en_US");
  card.setWallets(&vm);
  EXPECT_EQ(card.amountText(), "$\u2014");
  EXPECT_FALSE(card.amountKnown());
  EXPECT_EQ(card.status(), "Mainnet value.");
  // Before any load no funds are known, so the card offers the quote instead of swap and bridge.
  EXPECT_EQ(words(card.actions()), (std::vector<QString>{"receive", "send", "quote"}));
  EXPECT_EQ(card.actions()[0].toMap()["title"], "Deposit");

  hold(main, Chain::ethereum(), wallet::UInt128(3) * kEther);
  hold(savings, Chain::base(), wallet::UInt128(kEther / 2));
  source->prices["ETH"] = {3000, 1.5};
  // Created after the card is connected, so it counts only signals sent from here on, not those
  // from the setup.
  QSignalSpy shown(&card, &BalanceCardState::shownChanged);
  load();
  EXPECT_GT(shown.count(), 0);
  // 3 coins and half a coin at 3000 give 9000 + 1500.
  EXPECT_EQ(card.amountText(), "$10,500");
  EXPECT_TRUE(card.amountKnown());
  // The load uses the real clock, so only the part before the time can be compared.
  EXPECT_TRUE(card.status().startsWith("Mainnet value, updated ")) << card.status().toStdString();
  EXPECT_FALSE(card.statusRed());
  EXPECT_FALSE(card.refreshing());
  EXPECT_EQ(words(card.actions()), (std::vector<QString>{"receive", "send", "swap", "bridge"}));

  // One wallet's card: its own amount and "Add funds".
  card.setWalletID(QString::fromStdString(savings.id.uuidString()));
  // The switch to one wallet needs no new load: 0.5 times 3000 comes from the balances already
  // there.
  EXPECT_EQ(card.amountText(), "$1,500");
  EXPECT_EQ(card.actions()[0].toMap()["title"], "Add funds");

  // A main network that fails hides the amount (this wallet's too) and turns the status red.
  source->failing = {Chain::ethereum().id, Chain::sepolia().id};
  load();
  // The chosen wallet holds coins on Base only, which can be reached, yet its amount hides because
  // the overall total is unknown.
  EXPECT_EQ(card.amountText(), "$\u2014");
  // Sepolia fails as well but is not named, being a testnet.
  EXPECT_EQ(card.status(), "Couldn't reach Ethereum. Total unknown.");
  EXPECT_TRUE(card.statusRed());
}

TEST_F(OverviewStates, TheFirstLoadSpinsAndSaysSo) {
  // Keeps the refresh from finishing, so the state in the middle can be looked at. That is why the
  // test calls vm.refresh() itself: load() would wait for an end that doesn't come.
  source->holdBalances = true;
  BalanceCardState card;
  card.setWallets(&vm);
  vm.refresh();
  EXPECT_TRUE(card.refreshing());
  EXPECT_EQ(card.status(), "Loading balances\u2026");
  EXPECT_EQ(card.amountText(), "$\u2014");
  card.refresh();  // does nothing while one runs
  EXPECT_TRUE(vm.refreshing());
}

TEST_F(OverviewStates, StalePricesGiveTheirAge) {
  hold(main, Chain::ethereum(), kEther);
  source->prices["ETH"] = {3000, std::nullopt};
  source->stale = true;
  // Measured from the real clock. 150 s reads as 2 min until 180 s are reached, so a slow run has
  // 30 s to spare.
  source->pricesAt = platform::Date::now().adding(-150);
  BalanceCardState card;
  card.setWallets(&vm);
  load();
  EXPECT_EQ(card.status(), "Prices from 2 min ago. Testnet coins count as $0.");
}

TEST_F(OverviewStates, DamagedQuotesCountNothing) {
  hold(main, Chain::ethereum(), kEther);
  hold(main, Chain::base(), kEther);
  // The price is not a number and the change is infinite, so both checks on a quote are needed.
  source->prices["ETH"] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  load();
  EXPECT_EQ(vm.totalUSD(), std::nullopt);  // the quote reads as no price
  // total() gives a plain 0 where totalUSD() gives no value, so only the latter tells "unknown"
  // from "nothing".
  EXPECT_EQ(vm.total(std::nullopt), 0);
  for (const auto& h : vm.holdings()) {
    EXPECT_FALSE(h.price) << h.id();
    EXPECT_FALSE(h.change) << h.id();
  }
}

TEST_F(OverviewStates, TheTokenListFiltersAndFollows) {
  TokenListState list;
  // Attached before the wallets are set, so the first fill and every later change of rows are
  // checked. A broken model rule aborts the run at once.
  QAbstractItemModelTester tester(static_cast<QAbstractItemModel*>(list.rows()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setWallets(&vm);
  EXPECT_EQ(list.header(), "0 tokens on 0 networks");
  EXPECT_EQ(list.emptyText(), "Loading balances\u2026");

  hold(main, Chain::ethereum(), kEther);
  hold(savings, Chain::base(), kEther / 2);
  hold(main, Chain::sepolia(), kEther);
  hold(main, Chain::base(), 0);  // nothing held: no row
  source->prices["ETH"] = {3000, -0.5};
  load();
  auto& model = rows(list.rows());
  ASSERT_EQ(model.count(), 2);
  // The testnet coin is a row of its own and its network counts too: Ethereum, Base and Sepolia.
  EXPECT_EQ(list.header(), "2 tokens on 3 networks");
  EXPECT_EQ(list.emptyText(), "");
  EXPECT_EQ(model.get(0)["groupID"], "ETH");
  // 1 coin in one wallet and 0.5 in the other, added up in one row.
  EXPECT_EQ(model.get(0)["amount"], "1.5");
  EXPECT_EQ(model.get(0)["chainLogos"].toStringList().size(), 2);
  EXPECT_EQ(model.get(0)["value"], "$4,500");
  EXPECT_EQ(model.get(0)["change"], "\u22120.50%");
  EXPECT_EQ(model.get(1)["groupID"], "ETH-test");
  EXPECT_EQ(model.get(1)["noPrice"], "No value");

  list.setChainID("base");
  ASSERT_EQ(model.count(), 1);
  // With a network chosen, the row's id ends in that network's id, so it differs from the id "ETH"
  // of the row for several networks.
  EXPECT_EQ(model.get(0)["groupID"], "ETHbase");
  EXPECT_EQ(model.get(0)["chainName"], "Base");
  EXPECT_EQ(list.header(), "1 token on Base");
  list.setChainID("polygon");
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(list.header(), "0 tokens on Polygon");
  EXPECT_EQ(list.emptyText(),
            "No tokens on Polygon yet. Deposit to your address to get started; on testnets, use a faucet.");
  // One wallet only.
  list.setChainID("");
  // The network filter was cleared first; with Polygon still chosen the list would stay empty.
  list.setWalletID(QString::fromStdString(savings.id.uuidString()));
  ASSERT_EQ(model.count(), 1);
  EXPECT_EQ(model.get(0)["amount"], "0.5");
  // An id the table does not know is all networks.
  list.setChainID("no-such-chain");
  // The unknown id is not kept: reading it back gives the empty string that stands for all
  // networks.
  EXPECT_EQ(list.chainID(), "");
}

TEST_F(OverviewStates, AllocationAndWalletRows) {
  AllocationState allocation;
  allocation.setWallets(&vm);
  EXPECT_TRUE(allocation.empty());
  AllWalletsState overview;
  QAbstractItemModelTester tester(static_cast<QAbstractItemModel*>(overview.rows()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  overview.setWallets(&vm);
  // The label counts wallet records, so it is right before any balance is loaded.
  EXPECT_EQ(overview.label(), "Total balance, 2 wallets");

  hold(main, Chain::ethereum(), kEther);
  hold(savings, Chain::base(), wallet::UInt128(250) * kEther);
  // At a price of 1 the dollar values equal the coin amounts, which keeps the sums below easy to
  // follow: 1 + 250 = 251.
  source->prices["ETH"] = {1, std::nullopt};
  // A price alone makes no slice: nobody holds USDC here, so one slice is expected.
  source->prices["USDC"] = {1, std::nullopt};
  load();
  ASSERT_EQ(allocation.slices().size(), 1);
  EXPECT_EQ(allocation.slices()[0].toMap()["label"], "ETH");
  EXPECT_EQ(allocation.slices()[0].toMap()["value"], "$251");
  EXPECT_EQ(allocation.slices()[0].toMap()["percent"], "100%");
  EXPECT_EQ(allocation.arcs().size(), 1);
  allocation.setWalletID(QString::fromStdString(main.id.uuidString()));
  EXPECT_EQ(allocation.slices()[0].toMap()["value"], "$1");

  // Rows keep the model's order whatever their totals, with cents always.
  auto& model = rows(overview.rows());
  ASSERT_EQ(model.count(), 2);
  EXPECT_EQ(model.get(0)["name"], "Main");
  // The same dollar reads "$1" in the allocation above, which drops the cents of whole amounts.
  EXPECT_EQ(model.get(0)["total"], "$1.00");
  EXPECT_EQ(model.get(1)["total"], "$250.00");
  // The title follows the record's backedUp flag, which is set only for the second wallet.
  EXPECT_EQ(model.get(0)["phraseTitle"], "Back up words");
  EXPECT_EQ(model.get(1)["phraseTitle"], "Recovery phrase");

  source->records = {main};
  // Reading the records again is enough to update the label and remove the row; no refresh of
  // balances is needed.
  vm.reloadLocal();
  EXPECT_EQ(overview.label(), "Total balance, 1 wallet");
  EXPECT_EQ(model.count(), 1);
}

}  // namespace
}  // namespace brisel::app
