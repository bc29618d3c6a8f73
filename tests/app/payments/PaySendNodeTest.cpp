// Paying a scheduled payment now, end to end against the local EVM node (ganache, started by
// scripts/with-services): the stored weekly payment goes to the Send sheet prefilled; approved as
// prefilled (on the local chain) it lands and moves the payment seven days on; a send of another
// amount lands too but leaves the payment due.

#include "app/AppModelFixture.h"
#include "app/NodeWallets.h"
#include "app/kit/ApprovalHost.h"
#include "app/payments/PayScheduleForm.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/SendSheetState.h"
#include "platform/Random.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::app::test {
namespace {

using wallet::UInt128;
constexpr const char* kPassword = NodeWallets::password;
constexpr UInt128 kEther = NodeWallets::ether;

class PaySendNode : public AppModelTest {
 protected:
  void SetUp() override {
    nodes_.open(main, defaults, {"Sender"});
    if (HasFatalFailure()) return;
    chain_ = nodes_.chain;
    sender_ = nodes_.records[0];
    vm_ = nodes_.vm.get();
    nodes_.fund(sender_.evmAddress, kEther);
    model_ = make(false);
    host_.setModel(model_.get());
    payments_ = std::make_unique<PaymentsStore>(files_, CalendarData("Europe/Berlin"), vm_);
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
  }
  void TearDown() override { review_.reset(); }

  void runUntil(const std::function<bool()>& finished) { runLoopsUntil(main, finished); }

  // A weekly payment of 0.01 ETH to a fresh address, due in two days.
  core::ScheduledPayment weekly() {
    wallet::Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    core::ScheduledPayment p;
    p.id = platform::Uuid::random();
    p.payee = "Cleaner";
    p.addr = wallet::EVMAddress(bytes).checksummed();
    p.amount = 0.01;
    p.exact = "0.01";
    p.token = "ETH";
    p.next = payments_->calendar().day(2);
    p.repeats = core::PayRepeat::weekly;
    payments_->save(p);
    return p;
  }

  // Pays `p` now through the Send sheet, on the local chain, with `amount` typed over the prefill
  // when given; returns once the send has landed.
  void payAndApprove(const core::ScheduledPayment& p, std::optional<std::string> amount = std::nullopt) {
    ASSERT_TRUE(payStored(*model_, *vm_, *payments_, p.id));
    ASSERT_TRUE(vm_->sendPrefill.has_value());
    EXPECT_EQ(vm_->sendPrefill->address, p.addr);
    EXPECT_EQ(vm_->sendPrefill->amount, "0.01");
    EXPECT_EQ(vm_->sendPrefill->token, "ETH");
    vm_->sendPrefill->chain = chain_;  // the local node stands in for the main network
    SendSheetState sheet;
    sheet.setWallets(vm_);
    sheet.setHost(&host_);
    sheet.start(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(sheet.address(), p.addr);
    EXPECT_EQ(sheet.amount(), "0.01");
    if (amount) sheet.setAmount(*amount);
    ASSERT_TRUE(sheet.canReview());
    sheet.review();
    runUntil([&] { return model_->hasApproval() || sheet.error(); });
    ASSERT_FALSE(sheet.error()) << *sheet.error();
    review_ = std::make_unique<ApprovalReview>();
    review_->setApp(model_.get());
    review_->scan();
    ASSERT_TRUE(review_->canApprove());
    nodes_.auth->willAnswer(kPassword);
    const auto before = nodes_.node->balance(wallet::EVMAddress::parse(p.addr).value());
    review_->approve();
    runUntil([&] {
      return nodes_.node->balance(wallet::EVMAddress::parse(p.addr).value()) != before ||
             !review_->failure().isEmpty();
    });
    ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();
    runUntil([&] { return !model_->hasApproval(); });
    for (int i = 0; i < 20; ++i) {
      main.drain();
      QCoreApplication::processEvents();
    }
  }

  NodeWallets nodes_;
  wallet::Chain chain_;
  wallet::WalletRecord sender_;
  WalletsViewModel* vm_ = nullptr;
  std::unique_ptr<AppModel> model_;
  LocalJSON files_{std::nullopt, toasts, main};
  std::unique_ptr<PaymentsStore> payments_;
  ApprovalHost host_;
  std::unique_ptr<ApprovalReview> review_;
};

TEST_F(PaySendNode, AWeeklyPaymentSentAsPrefilledMovesSevenDaysOn) {
  const auto p = weekly();
  payAndApprove(p);
  const auto paid = payments_->payment(p.id);
  ASSERT_TRUE(paid.has_value());
  EXPECT_EQ(paid->next, payments_->calendar().addingDays(p.next, 7));
  EXPECT_TRUE(paid->lastPaid.has_value());
  EXPECT_EQ(nodes_.node->balance(wallet::EVMAddress::parse(p.addr).value()), kEther / 100);
}

TEST_F(PaySendNode, ASendOfAnotherAmountLeavesThePaymentDue) {
  const auto p = weekly();
  payAndApprove(p, "0.02");
  EXPECT_EQ(nodes_.node->balance(wallet::EVMAddress::parse(p.addr).value()), kEther / 50);
  EXPECT_EQ(payments_->payment(p.id), p);
}

}  // namespace
}  // namespace brisel::app::test
