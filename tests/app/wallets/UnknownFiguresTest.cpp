// Every figure the wallet views draw says what is known of it: "—" (or "$—") until a read has
// answered, the failure's sentence once the reads failed rather than loading for ever, the age of
// stale prices, and the sentence of a refused endpoint setting where that network's failure shows.
// A wallet imported a moment ago, holding 998 ETH that no read has seen, is worth no "$0" anywhere.
// A balance the reads couldn't reach is unknown where it is used too: the send's "available" and its
// check of the amount, the network a payment starts on, and the sum the removal dialog names.

#include "app/kit/RecordListModel.h"
#include "app/wallets/AllWalletsState.h"
#include "app/wallets/BalanceCardState.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/NetworksCardState.h"
#include "app/wallets/RemoveWalletState.h"
#include "app/wallets/SendSheetState.h"
#include "app/wallets/TokenListState.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using wallet::Chain;
constexpr unsigned long long kEther = 1'000'000'000'000'000'000ULL;
const QString dash = QStringLiteral("\u2014");
const QString dollarDash = QStringLiteral("$\u2014");

wallet::WalletRecord record(unsigned char tag, std::string name) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = std::move(name);
  out.evmAddress = "0x" + std::string(40, static_cast<char>('0' + tag));
  return out;
}

// What the wallet views show of one wallet.
struct Shown {
  QString cardAmount, cardStatus, ethereumRow, listNote, walletRow;
};

class UnknownFigures : public ::testing::Test {
 public:
  void SetUp() override { fresh(); }
  // A model and views with nothing read: the wallet just imported, every setting and stand-in as new.
  void fresh() {
    defaults->remove("brisel.rpc.ethereum");
    defaults->remove("brisel.market.prices");
    source = std::make_shared<FixedWalletSource>();
    source->records = {imported};
    source->balances[id()][Chain::ethereum().id].push_back(
        {Chain::ethereum(), std::nullopt, wallet::UInt128(998) * kEther});
    source->prices["ETH"] = {3000, 1.0};
    card.reset();
    networks.reset();
    list.reset();
    overview.reset();
    vm = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults});
    vm->reloadLocal();
    card = std::make_unique<BalanceCardState>();
    networks = std::make_unique<NetworksCardState>();
    list = std::make_unique<TokenListState>();
    overview = std::make_unique<AllWalletsState>();
    card->setLocale("en_US");
    card->setWallets(vm.get());
    networks->setWallets(vm.get());
    list->setWallets(vm.get());
    overview->setWallets(vm.get());
    const QString walletID = QString::fromStdString(id());
    card->setWalletID(walletID);
    networks->setWalletID(walletID);
    list->setWalletID(walletID);
  }
  std::string id() const { return imported.id.uuidString(); }
  void load() {
    bool done = false;
    vm->refresh([&] { done = true; });
    for (int i = 0; i < 200 && !done; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done);
  }
  Shown shown() {
    QString ethereum;
    for (const auto& row : networks->rows()) {
      if (row.toMap()["chainID"] == "ethereum") ethereum = row.toMap()["text"].toString();
    }
    auto& rows = *static_cast<RecordListModel*>(overview->rows());
    return {card->amountText(), card->status(), ethereum, list->emptyText(),
            rows.count() > 0 ? rows.get(0)["total"].toString() : QString()};
  }

  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  wallet::WalletRecord imported = record(1, "Imported");
  std::shared_ptr<FixedWalletSource> source;
  std::unique_ptr<WalletsViewModel> vm;
  std::unique_ptr<BalanceCardState> card;
  std::unique_ptr<NetworksCardState> networks;
  std::unique_ptr<TokenListState> list;
  std::unique_ptr<AllWalletsState> overview;
};

TEST_F(UnknownFigures, EachStateOfTheReadsShowsWhatIsKnown) {
  std::set<std::string> everyNetwork;
  for (const auto& chain : Chain::all()) everyNetwork.insert(chain.id);
  struct Case {
    const char* name;
    std::function<void(UnknownFigures&)> arrange;
    Shown expected;
  };
  const std::vector<Case> cases = {
      // Nothing read yet: dashes, and the list says it is loading.
      {"unknown",
       [](UnknownFigures&) {},
       {dollarDash, "Mainnet value.", dash, "Loading balances\u2026", dollarDash}},
      // Offline from the start: the reads failed, and every line says so rather than loading for ever.
      {"failed",
       [&](UnknownFigures& t) {
         t.source->failing = everyNetwork;
         t.load();
       },
       {dollarDash,
        "Couldn't reach Ethereum, Base, BNB Chain, Monad, Arbitrum, Polygon, Robinhood Chain, Solana, VESK. "
        "Total unknown.",
        dash, "Couldn't reach any network. What's held there is unknown.", dollarDash}},
      // Read, then Ethereum down: the figure is no longer known, the rows hold what was read.
      {"read, then Ethereum down",
       [](UnknownFigures& t) {
         t.load();
         t.source->failing = {Chain::ethereum().id};
         t.load();
       },
       {dollarDash, "Couldn't reach Ethereum. Total unknown.", dash, "", dollarDash}},
      // Prices from earlier: the figures stand, and the status says how old they are.
      {"stale prices",
       [](UnknownFigures& t) {
         t.source->stale = true;
         t.source->pricesAt = t.vm->now().adding(-5 * 60);
         t.load();
       },
       {"$2,994,000", "Prices from 5 min ago. Testnet coins count as $0.", "$2,994,000", "",
        "$2,994,000.00"}},
      // No price at all: the holding stays, its worth unknown.
      {"no prices",
       [](UnknownFigures& t) {
         t.source->prices.clear();
         t.load();
       },
       {dollarDash, "Prices unavailable right now.", dash, "", dollarDash}},
      // The user's own node for Ethereum, written in a form that is refused: the failure says why.
      {"a refused endpoint",
       [](UnknownFigures& t) {
         t.defaults->set("brisel.rpc.ethereum", "127.0.0.1:8545");
         t.source->failing = {Chain::ethereum().id};
         t.load();
       },
       {dollarDash,
        "The setting brisel.rpc.ethereum isn't an http or https address. Correct it in the settings file and "
        "start Brisel again.",
        dash, "Couldn't reach Ethereum. What's held there is unknown.", dollarDash}},
      // The price service's setting refused.
      {"a refused price service",
       [](UnknownFigures& t) {
         t.defaults->set("brisel.market.prices", "coingecko");
         t.source->prices.clear();
         t.load();
       },
       {dollarDash,
        "The setting brisel.market.prices isn't an http or https address. Correct it in the settings file "
        "and "
        "start Brisel again.",
        dash, "", dollarDash}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fresh();
    row.arrange(*this);
    const Shown got = shown();
    EXPECT_EQ(got.cardAmount, row.expected.cardAmount);
    EXPECT_EQ(got.cardStatus, row.expected.cardStatus);
    EXPECT_EQ(got.ethereumRow, row.expected.ethereumRow);
    EXPECT_EQ(got.listNote, row.expected.listNote);
    EXPECT_EQ(got.walletRow, row.expected.walletRow);
  }
}

TEST_F(UnknownFigures, EveryRefusedNetworkIsNamed) {
  for (const char* key : {"brisel.rpc.base", "brisel.rpc.arbitrum", "brisel.rpc.solana"})
    defaults->set(key, "node.example:8545");
  source->failing = {Chain::base().id, Chain::arbitrum().id, Chain::solana().id, Chain::polygon().id};
  load();
  EXPECT_EQ(card->status(),
            "The settings brisel.rpc.base, brisel.rpc.arbitrum and brisel.rpc.solana aren't http or https "
            "addresses. Correct them in the settings file and start Brisel again.");
  for (const char* key : {"brisel.rpc.base", "brisel.rpc.arbitrum", "brisel.rpc.solana"}) defaults->remove(key);
}

TEST_F(UnknownFigures, OneNetworkReadAndTheOthersFailedSaysWhichIsUnknown) {
  source->failing = {Chain::base().id, Chain::arbitrum().id};
  load();
  list->setChainID("base");
  EXPECT_EQ(list->emptyText(), "Couldn't reach Base. What's held there is unknown.");
  list->setChainID("polygon");
  EXPECT_EQ(list->emptyText(),
            "No tokens on Polygon yet. Deposit to your address to get started; on testnets, use a faucet.");
  // The network comes back: what it holds is known, and so is that nothing is there.
  source->failing.clear();
  load();
  list->setChainID("base");
  EXPECT_EQ(list->emptyText(),
            "No tokens on Base yet. Deposit to your address to get started; on testnets, use a faucet.");
}

wallet::Token usdcOn(const Chain& chain) {
  for (const auto& token : chain.tokens())
    if (token.symbol == "USDC") return token;
  ADD_FAILURE() << "no USDC on " << chain.name;
  return {};
}

TEST_F(UnknownFigures, TheSendSaysABalanceThatCouldNotBeReadIsUnknown) {
  source->balances[id()][Chain::base().id].push_back({Chain::base(), usdcOn(Chain::base()), 40'000'000});
  source->failing = {Chain::base().id, Chain::arbitrum().id};
  load();
  SendSheetState send;
  send.setWallets(vm.get());
  send.start(id(), Chain::base(), std::string("USDC"));
  EXPECT_EQ(send.availableText(), "Balance unknown");
  send.setAddress("0x70997970C51812dc3A010C7d01b50e0d17dc79C8");
  send.setAmount("25");
  EXPECT_EQ(send.line(), (SendSheetState::Line{"shortfall", "Couldn't read your USDC balance on Base."}));
  EXPECT_FALSE(send.canReview());
  // A share of a balance nobody read would be a guess: the chips leave the amount alone.
  send.tapChip("Max");
  EXPECT_EQ(send.amount(), "25");
  // Where the balance was read, it is a figure again.
  send.setChain(Chain::ethereum());
  EXPECT_EQ(send.availableText(), "0 available");
  send.setToken("ETH");
  EXPECT_EQ(send.availableText(), "998 available");
  send.setToken("USDC");
  send.setChain(Chain::polygon());
  EXPECT_EQ(send.availableText(), "0 available");
  EXPECT_EQ(send.line(), (SendSheetState::Line{"shortfall", "Only 0 USDC in Imported on Polygon."}));
  // The network's own setting refused: its sentence says why.
  defaults->set("brisel.rpc.base", "ftp://node.example");
  send.setChain(Chain::base());
  EXPECT_EQ(send.line(), (SendSheetState::Line{"shortfall", "The setting brisel.rpc.base isn't an http or https "
                                                            "address. Correct it in the settings file and start "
                                                            "Brisel again."}));
  defaults->remove("brisel.rpc.base");
  // Read again, the held USDC is what is available.
  source->failing.clear();
  load();
  EXPECT_EQ(send.availableText(), "40 available");
  EXPECT_TRUE(send.canReview());
}

// A payment opens where a read holding pays it in full; where none does, a network whose balance
// couldn't be read may, so it is picked (and says so) before one known to fall short.
TEST_F(UnknownFigures, APaymentStartsOnANetworkThatCouldNotBeReadRatherThanOneKnownToFallShort) {
  struct Case {
    const char* name;
    wallet::UInt128 onEthereum;  // USDC, six decimals
    std::set<std::string> failing;
    Chain chain;
    const char* available;
  };
  const std::vector<Case> cases{
      {"a read network pays in full", 100'000'000, {Chain::base().id}, Chain::ethereum(), "100 available"},
      {"the read one falls short, Base unread", 10'000'000, {Chain::base().id}, Chain::base(), "Balance unknown"},
      {"the read one falls short, all read", 10'000'000, {}, Chain::ethereum(), "10 available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    source->balances[id()][Chain::ethereum().id].push_back(
        {Chain::ethereum(), usdcOn(Chain::ethereum()), c.onEthereum});
    source->failing = c.failing;
    load();
    vm->sendPrefill = WalletsViewModel::SendPrefill{
        .address = "0x70997970C51812dc3A010C7d01b50e0d17dc79C8", .amount = "25", .token = "USDC",
        .chain = Chain::base(), .label = std::nullopt, .onSent = {}, .made = vm->now(),
        .chains = {Chain::base(), Chain::ethereum(), Chain::arbitrum()}};
    SendSheetState send;
    send.setWallets(vm.get());
    send.start(id(), std::nullopt, std::nullopt);
    EXPECT_EQ(send.chain(), c.chain);
    EXPECT_EQ(send.token(), "USDC");
    EXPECT_EQ(send.availableText(), c.available);
  }
}

TEST_F(UnknownFigures, TheRemovalNamesWhatItCouldNotRead) {
  RemoveWalletState removal;
  removal.setWallets(vm.get());
  removal.setWalletID(QString::fromStdString(id()));
  const QString body = "Its words aren't backed up: once removed, this wallet and anything on it can't be recovered.";
  load();
  EXPECT_EQ(removal.message(), "It holds $2,994,000.00. " + body);
  source->failing = {Chain::base().id, Chain::arbitrum().id, Chain::sepolia().id};
  load();
  EXPECT_EQ(removal.message(),
            "It holds at least $2,994,000.00, but what it holds on Base and Arbitrum is unknown. " + body);
  source->failing.clear();
  source->prices.clear();
  load();
  EXPECT_EQ(removal.message(), "The worth of its ETH is unknown. " + body);
}

}  // namespace
}  // namespace brisel::app
