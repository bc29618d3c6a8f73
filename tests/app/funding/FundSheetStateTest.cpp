// One add-funds sheet's state over fixed wallets: the stage it opens on for each goal and after the
// any-chain request, the appearance check that moves an empty source list to the receive stage, the
// first wallet's sources and addresses, the watch that runs while the receive stage shows (and
// starts again for a new family), the arrival with its activity row, and Done or Continue.

#include "app/funding/FundingFixture.h"

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::UInt128;

class FundSheet : public FundingTest {};

TEST_F(FundSheet, OpensOnTheStageItsGoalCallsFor) {
  hold(first, Chain::base(), "USDC", 50'000'000);
  load();
  struct Row {
    FundGoal goal;
    const char* stage;
  };
  const Row rows[] = {{FundGoal::wallet, "receive"},
                      {FundGoal::hyperliquid, "source"},
                      {FundGoal::token("arbitrum", "USDC"), "source"}};
  for (const auto& row : rows) {
    model->setFundGoal(row.goal);
    EXPECT_EQ(funding.goalID().toStdString(), fundGoalID(row.goal));
    EXPECT_EQ(sheet()->stageName().toStdString(), row.stage);
  }
  // The any-chain request opens the next sheet there, with Back to the receive stage; once.
  model->setFundGoal(FundGoal::wallet);
  funding.requestAnyChain();
  auto any = sheet();
  EXPECT_EQ(any->stageName(), "anyChain");
  any->back();
  EXPECT_EQ(any->stageName(), "receive");
  EXPECT_EQ(sheet()->stageName(), "receive");
  funding.close();
  EXPECT_FALSE(model->fundGoal());
  EXPECT_EQ(funding.goalID(), "");
}

TEST_F(FundSheet, AnEmptySourceListMovesToReceiveAfterTheFirstLoad) {
  hold(first, Chain::base(), "USDC", 500'000);  // $0.50: no source
  wallets.reloadLocal();
  ASSERT_FALSE(wallets.loaded());
  model->setFundGoal(FundGoal::hyperliquid);
  auto state = sheet();
  EXPECT_EQ(state->stageName(), "receive");
  EXPECT_EQ(state->sourcesLabel(), "Your wallet is empty");
  EXPECT_FALSE(state->receiveBack());  // nothing to go back to

  // With no wallet at all the sheet stays on the source list.
  source->records.clear();
  wallets.reloadLocal();
  auto none = sheet();
  EXPECT_EQ(none->stageName(), "source");
  EXPECT_TRUE(none->sources().isEmpty());
}

TEST_F(FundSheet, SourcesAreTheFirstWalletsAndPickingOneOpensTheAmount) {
  hold(first, Chain::arbitrum(), "USDC", 10'000'000);
  hold(first, Chain::base(), "USDC", 500'000'000);
  hold(second, Chain::ethereum(), std::nullopt,
       UInt128(5) * 1'000'000'000'000'000'000ull);  // 5 ETH elsewhere
  load();
  model->setFundGoal(FundGoal::hyperliquid);
  auto state = sheet();
  ASSERT_EQ(state->stageName(), "source");
  const auto rows = state->sources();
  ASSERT_EQ(rows.size(), 2);
  const auto top = rows[0].toMap();
  EXPECT_EQ(top["title"].toString(), "USDC on Arbitrum");
  EXPECT_EQ(top["amountText"].toString(), "10 USDC");
  EXPECT_EQ(top["valueText"].toString(), "$10.00");
  EXPECT_EQ(top["hint"].toString(), "Straight into Hyperliquid's bridge, about $0.01");
  EXPECT_TRUE(top["best"].toBool());
  EXPECT_EQ(top["logoKey"].toString(), "USDC");
  EXPECT_EQ(rows[1].toMap()["title"].toString(), "USDC on Base");
  EXPECT_EQ(state->sourcesLabel(), "Or add more");

  state->pick(1);
  EXPECT_EQ(state->stageName(), "amount");
  EXPECT_EQ(state->picked()["symbol"].toString(), "USDC");
  EXPECT_EQ(state->picked()["chainName"].toString(), "Base");
  state->back();
  EXPECT_EQ(state->stageName(), "source");
  // The exchange row, and Back from there (sources exist).
  state->showReceive();
  EXPECT_TRUE(state->receiveBack());
  state->back();
  EXPECT_EQ(state->stageName(), "source");
  state->showAnyChain();
  state->back();
  EXPECT_EQ(state->stageName(), "source");
}

TEST_F(FundSheet, ReceiveShowsTheFirstWalletsAddressPerFamily) {
  load();
  model->setFundGoal(FundGoal::wallet);
  auto state = sheet();
  EXPECT_EQ(state->goalTitle(), "Add funds");
  EXPECT_EQ(state->receiveTitle(), "Add funds");
  EXPECT_EQ(state->primary(), "Done");
  EXPECT_EQ(state->family(), "EVM networks");
  EXPECT_EQ(state->address().toStdString(), first.evmAddress);
  EXPECT_EQ(state->addressLine(), QString::fromUtf8("0xf39Fd6\u2026b92266"));
  EXPECT_EQ(state->familyLogo(), "ethereum");
  EXPECT_EQ(state->chainLogos().size(), 6);  // no Robinhood Chain
  state->setFamily("Solana");
  EXPECT_EQ(state->address().toStdString(), first.solanaAddress);
  EXPECT_TRUE(state->chainLogos().isEmpty());
  EXPECT_EQ(state->waitingNetwork(), "Solana");
  state->setFamily("solana");  // no family's raw value
  EXPECT_EQ(state->family(), "Solana");
  state->setFamily("VESK");
  EXPECT_EQ(state->address().toStdString(), *first.veskAccount);
  // A wallet without a VESK account has no address there.
  source->records = {second, first};
  wallets.reloadLocal();
  EXPECT_EQ(state->address(), "");
  EXPECT_EQ(state->addressLine(), "");
  state->copied();
  state->copied();
  EXPECT_EQ(state->copies(), 2);
  EXPECT_TRUE(state->mailDraft().startsWith("mailto:?subject=My%20wallet%20address"));
}

// Opened over one wallet's page, the sheet funds that wallet and names it; its sources are that
// wallet's holdings. A wallet no longer in the list falls back to the first.
TEST_F(FundSheet, TheWalletOnScreenIsTheOneFunded) {
  hold(first, Chain::base(), "USDC", 500'000'000);
  hold(second, Chain::arbitrum(), "USDC", 20'000'000);
  load();
  funding.setShownWallet(QString::fromStdString(second.id.uuidString()));
  model->setFundGoal(FundGoal::wallet);
  auto state = sheet();
  EXPECT_EQ(state->address().toStdString(), second.evmAddress);
  EXPECT_EQ(state->walletLine(), "Wallet: Other");
  model->setFundGoal(std::nullopt);
  model->setFundGoal(FundGoal::hyperliquid);
  state = sheet();
  const auto rows = state->sources();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toMap()["title"].toString(), "USDC on Arbitrum");

  funding.setShownWallet("no-such-wallet");
  EXPECT_EQ(funding.fundedWallet()->id, first.id);
  funding.setShownWallet("");
  EXPECT_EQ(funding.fundedWallet()->id, first.id);
  // One wallet: nothing to tell apart.
  source->records = {first};
  wallets.reloadLocal();
  EXPECT_EQ(state->walletLine(), "");
}

TEST_F(FundSheet, TheWatchRunsWhileReceiveShowsAndAFamilySwitchRestartsIt) {
  hold(first, Chain::base(), "USDC", 50'000'000);
  load();
  model->setFundGoal(FundGoal::token("base", "ETH"));
  auto state = sheet();
  ASSERT_EQ(state->stageName(), "source");
  EXPECT_FALSE(state->watching());
  state->showReceive();
  EXPECT_TRUE(state->watching());
  EXPECT_EQ(state->watches(), 1);
  state->setFamily("Solana");
  EXPECT_TRUE(state->watching());
  EXPECT_EQ(state->watches(), 2);
  state->setActive(false);
  EXPECT_FALSE(state->watching());
  state->setActive(true);
  EXPECT_EQ(state->watches(), 3);
  state->back();
  EXPECT_FALSE(state->watching());
}

// The live dot: on only while the watch's reads answer, off again once they stop.
TEST_F(FundSheet, TheWatchIsLiveOnlyWhileItsReadsAnswer) {
  hold(first, Chain::solana(), std::nullopt, 1'000'000'000);
  load();
  source->failing = {Chain::solana().id};
  model->setFundGoal(FundGoal::wallet);
  auto state = sheet();
  state->setFamily("Solana");
  main.drain();
  ASSERT_TRUE(state->watching());
  EXPECT_FALSE(state->live());
  EXPECT_EQ(state->waitingLine(), "Can't reach Solana right now. Trying again.");
  source->failing.clear();
  for (int i = 0; i < 6 && !state->live(); ++i) {
    wakeups.runNext();
    main.drain();
  }
  EXPECT_TRUE(state->live());
  EXPECT_EQ(state->waitingLine(), "Checking Solana live. This screen updates the moment it lands.");
  source->failing = {Chain::solana().id};
  for (int i = 0; i < 6 && state->live(); ++i) {
    wakeups.runNext();
    main.drain();
  }
  EXPECT_FALSE(state->live());
  EXPECT_EQ(state->waitingLine(), "Can't reach Solana right now. Trying again.");
  EXPECT_TRUE(state->watching());
}

TEST_F(FundSheet, AnArrivalIsShownRecordedAndDoneCloses) {
  hold(first, Chain::solana(), std::nullopt, 1'000'000'000);  // 1 SOL
  load();
  model->setFundGoal(FundGoal::wallet);
  auto state = sheet();
  state->setFamily("Solana");
  ASSERT_TRUE(state->watching());
  main.drain();
  wakeups.runNext();  // cycle 1: nothing new
  main.drain();
  EXPECT_FALSE(state->arrived());
  hold(first, Chain::solana(), std::nullopt, 3'500'000'000);  // 2.5 SOL more
  wakeups.runNext();
  main.drain();
  ASSERT_TRUE(state->arrived());
  EXPECT_FALSE(state->watching());
  EXPECT_DOUBLE_EQ(state->arrivalAmount(), 2.5);
  EXPECT_EQ(state->arrivalLine(), QString::fromUtf8("\u2248 $375, on Solana"));
  EXPECT_EQ(state->countText(1.25), "+1.25 SOL");
  ASSERT_FALSE(ledger.items().empty());
  const auto row = ledger.items().front();
  EXPECT_EQ(row.id, "seen-solana-SOL-1800000000");
  EXPECT_EQ(row.kind, ActivityItem::Kind::received);
  EXPECT_EQ(row.walletID, first.id.uuidString());
  EXPECT_EQ(row.what, "Received 2.5 SOL");
  EXPECT_EQ(row.detail, "Seen arriving in Add funds");
  EXPECT_EQ(row.status, "Confirmed");
  ASSERT_TRUE(row.link);
  EXPECT_NE(row.link->find(first.solanaAddress), std::string::npos);
  // An arrival stays: the watch does not start again.
  state->setFamily("EVM networks");
  EXPECT_FALSE(state->watching());
  state->finish();
  EXPECT_FALSE(model->fundGoal());
}

TEST_F(FundSheet, ContinueMakesTheArrivedTokenTheSourceOrCloses) {
  hold(first, Chain::solana(), std::nullopt, 1'000'000'000);
  hold(first, Chain::arbitrum(), "USDC", 20'000'000);
  load();
  for (const bool stillThere : {true, false}) {
    SCOPED_TRACE(stillThere);
    hold(first, Chain::solana(), std::nullopt, 1'000'000'000);
    load();
    model->setFundGoal(FundGoal::hyperliquid);
    auto state = sheet();
    state->showReceive();
    state->setFamily("Solana");
    main.drain();
    hold(first, Chain::solana(), std::nullopt, 2'000'000'000);
    wakeups.runNext();
    main.drain();
    ASSERT_TRUE(state->arrived());
    EXPECT_EQ(state->primary(), "Continue");
    if (!stillThere) source->balances[first.id.uuidString()].erase("solana");
    state->finish();
    main.drain();
    if (stillThere) {
      EXPECT_FALSE(state->arrived());
      EXPECT_EQ(state->stageName(), "amount");
      EXPECT_EQ(state->picked()["symbol"].toString(), "SOL");
      EXPECT_TRUE(model->fundGoal());
    } else {
      EXPECT_FALSE(model->fundGoal());
    }
  }
}

TEST_F(FundSheet, AnArrivalAfterLeavingTheReceiveStageIsDropped) {
  hold(first, Chain::solana(), std::nullopt, 1'000'000'000);
  hold(first, Chain::base(), "USDC", 50'000'000);
  load();
  model->setFundGoal(FundGoal::hyperliquid);
  auto state = sheet();
  state->showReceive();
  state->setFamily("Solana");
  main.drain();
  state->back();  // the watch is cancelled with the stage
  hold(first, Chain::solana(), std::nullopt, 2'000'000'000);
  while (wakeups.runNext()) main.drain();
  EXPECT_FALSE(state->arrived());
  EXPECT_TRUE(ledger.items().empty());
}

}  // namespace
}  // namespace brisel::app::test
