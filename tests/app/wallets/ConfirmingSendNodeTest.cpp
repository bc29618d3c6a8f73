// A send that waits for its block, through the app's own objects over the real wallet service and
// the local EVM node (ganache, started by scripts/with-services) with its miner stopped: once the
// password is given the sheet is confirming (the hash, its explorer link, closable), the activity
// feed shows the send as "Confirming" with no refresh, and once the block is mined the pending book
// settles it by itself: the row reads "Confirmed", the balance is read again, and the recipient is
// paid once, whether the sheet stayed open or was closed at once.

#include "app/AppModelFixture.h"
#include "app/NodeWallets.h"
#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityLedger.h"
#include "app/stores/LocalJSON.h"
#include "app/wallets/ApprovalReview.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::UInt128;
constexpr UInt128 kEther = NodeWallets::ether;

class ConfirmingSendNode : public AppModelTest {
 protected:
  void SetUp() override {
    nodes_.open(main, defaults, {"Sender"});
    if (testing::Test::HasFatalFailure()) return;
    nodes_.fund(nodes_.records[0].evmAddress, kEther);
    // The pending book's own poll, as the program runs it.
    nodes_.service->startPendingPoll(std::vector<wallet::Chain>{nodes_.chain}, {.every = std::chrono::milliseconds(20)});
    vm_ = nodes_.vm.get();
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
    model_ = make(false);
    QObject::connect(vm_, &WalletsViewModel::sendsSettled, &feed_, [this] { feed_.rebuild(); });
  }
  void TearDown() override {
    if (nodes_.node) {
      nodes_.node->rpc().call("miner_start", {});  // a test that stopped the miner leaves it running
      nodes_.node->rpc().call("evm_mine", {});
    }
  }
  void runUntil(const std::function<bool()>& finished) { runLoopsUntil(main, finished); }

  // The feed's row of `hash`; none while it has none.
  std::optional<ActivityItem> row(const std::string& hash) const {
    for (const auto& item : feed_.items())
      if (item.id == hash) return item;
    return std::nullopt;
  }
  double balance() const {
    const auto rows = vm_->holdings(nodes_.records[0].id.uuidString(), nodes_.chain);
    return rows.empty() ? -1 : rows[0].amount;
  }

  NodeWallets nodes_;
  WalletsViewModel* vm_ = nullptr;
  std::unique_ptr<AppModel> model_;
  LocalJSON files_{std::nullopt, toasts, main};
  ActivityLedger ledger_{files_, nullptr};
  ActivityFeed feed_{{.main = main,
                      .ledger = ledger_,
                      .wallets =
                          [this] {
                            std::vector<wallet::WalletRecord> records;
                            for (const auto& account : vm_->wallets()) records.push_back(account.record);
                            return records;
                          },
                      // The feed names a send's network from the chain table, which the local
                      // node's chain is not in: its sends stand on the table's Ethereum.
                      .sendLog =
                          [this] {
                            auto entries = vm_->source().sendLog();
                            for (auto& entry : entries)
                              if (entry.chainID == nodes_.chain.id) entry.chainID = wallet::Chain::ethereum().id;
                            return entries;
                          },
                      .pendingHashes =
                          [this] {
                            std::vector<std::string> hashes;
                            for (const auto& entry : vm_->source().pendingSends()) hashes.push_back(entry.hash);
                            return hashes;
                          }}};
};

TEST_F(ConfirmingSendNode, ASendWaitingForItsBlockIsConfirmingAtOnceAndSettlesByItself) {
  struct Case {
    std::string name;
    bool closeAtOnce;
  };
  for (const Case& c : {Case{"the sheet stays open", false}, Case{"the sheet is closed at once", true}}) {
    SCOPED_TRACE(c.name);
    const auto to = NodeWallets::freshAddress();
    std::optional<wallet::PreparedSend> send;
    vm_->prepareSend(nodes_.records[0].id.uuidString(), nodes_.chain, to.checksummed(), "0.01", "eth",
                     [&](WalletsViewModel::Outcome<wallet::PreparedSend>& outcome) {
                       ASSERT_FALSE(outcome.error);
                       send = std::move(*outcome.value);
                     });
    runUntil([&] { return send.has_value(); });
    model_->setApproval(vm_->approval(*send));
    const double before = balance();

    auto sheet = std::make_unique<ApprovalReview>();
    sheet->setApp(model_.get());
    QSignalSpy closed(sheet.get(), &ApprovalReview::closed);
    sheet->scan();
    ASSERT_TRUE(sheet->canApprove());
    nodes_.node->rpc().call("miner_stop", {});
    nodes_.auth->willAnswer(NodeWallets::password);
    sheet->approve();
    EXPECT_EQ(sheet->phaseValue(), ApprovalReview::Phase::signing);
    EXPECT_TRUE(sheet->locked());

    // On the network, not in a block: confirming, with its hash and link, and closable.
    runUntil([&] { return sheet->phaseValue() != ApprovalReview::Phase::signing; });
    ASSERT_EQ(sheet->phaseValue(), ApprovalReview::Phase::confirming) << sheet->failure().toStdString();
    const std::string hash = sheet->txHash().toStdString();
    const auto entries = vm_->source().pendingSends();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].hash, hash);
    EXPECT_FALSE(sheet->locked());
    EXPECT_FALSE(sheet->canApprove());
    EXPECT_EQ(sheet->outcome(), "pending");
    EXPECT_EQ(sheet->outcomeText().toStdString(),
              "Sent, still confirming. It may still go through, so don't send it again. Hash: " + hash +
                  "\nhttps://explorer.test/tx/" + hash);
    // In the activity as confirming, with no refresh asked for.
    runUntil([&] { return row(hash).has_value(); });
    ASSERT_TRUE(row(hash)) << "the send is not in the activity";
    EXPECT_EQ(row(hash)->status, ActivityFeed::confirmingText);
    EXPECT_EQ(nodes_.node->balance(to), 0u);

    if (c.closeAtOnce) {
      sheet->close();
      EXPECT_EQ(closed.count(), 1);
      EXPECT_FALSE(model_->hasApproval()) << "the closed sheet's move was not handed to the app";
      sheet.reset();  // its worker is stopped and joined; the send goes on without it
    }

    // The block: settled by itself, everywhere.
    nodes_.node->rpc().call("miner_start", {});
    nodes_.node->rpc().call("evm_mine", {});
    runUntil([&] { return row(hash) && row(hash)->status != ActivityFeed::confirmingText; });
    ASSERT_TRUE(row(hash));
    EXPECT_EQ(row(hash)->status, "Confirmed");
    EXPECT_TRUE(vm_->source().pendingSends().empty());
    EXPECT_EQ(nodes_.node->balance(to), kEther / 100);
    runUntil([&] { return !vm_->refreshing() && balance() < before; });
    const auto paid = vm_->source().addressBook();
    const auto entry = std::find_if(paid.begin(), paid.end(), [&](const wallet::AddressBook::Entry& e) {
      return e.address == to.checksummed();
    });
    ASSERT_NE(entry, paid.end());
    EXPECT_EQ(entry->payments, 1) << "paid as often as its outcome was seen";

    if (!c.closeAtOnce) {
      // The open sheet hears the receipt through its own operation, and hands the move on.
      runUntil([&] { return closed.count() == 1; });
      EXPECT_EQ(sheet->outcomeValue(), ApprovalReview::Outcome::success);
      EXPECT_FALSE(model_->hasApproval());
    }
  }
}

}  // namespace
}  // namespace brisel::app::test
