// Paying a scheduled payment now, end to end against the local EVM node (ganache, started by
// scripts/with-services): the stored weekly payment goes to the Send sheet prefilled; approved as
// prefilled (on the local chain) it lands and moves the payment seven days on; a send of another
// amount lands too but leaves the payment due.

#include "wallet/LocalEvmNode.h"

#include "app/AppModelFixture.h"
#include "app/kit/ApprovalHost.h"
#include "app/payments/PayScheduleForm.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/SendSheetState.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Random.h"
#include "support/ScriptedAuthenticator.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::app::test {
namespace {

using wallet::UInt128;
constexpr const char* kPassword = "correct horse";
constexpr UInt128 kEther = 1'000'000'000'000'000'000ULL;

class PaySendNode : public AppModelTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(wallet::test::nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    lock_.emplace(wallet::test::nodeURL());
    ASSERT_TRUE(lock_->held());
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auto rpc = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>());
    node_.emplace(wallet::test::nodeURL(), rpc);
    chain_ = wallet::test::localChain(wallet::test::nodeURL());
    auto store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth_);
    auto vault = std::make_shared<wallet::KeyVault>(store);
    auth_->willAnswer(kPassword);
    sender_ = vault->create("Sender", 12);
    service_ =
        std::make_unique<wallet::WalletService>(main, vault, std::make_shared<wallet::AddressBook>(defaults),
                                                std::make_shared<wallet::SpendLimit>(defaults),
                                                std::make_shared<wallet::SendLog>(defaults), defaults, rpc);
    service_->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service_; }, nullptr);
    source->setAaveChains({});
    vm_ = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {chain_}});
    wallet::test::sendFromNodeAccount(*node_, {{"from", wallet::test::kFunder},
                                               {"to", sender_.evmAddress},
                                               {"value", wallet::quantityText(kEther)}});
    model_ = make(false);
    host_.setModel(model_.get());
    payments_ = std::make_unique<PaymentsStore>(files_, CalendarData("Europe/Berlin"), vm_.get());
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
  }
  void TearDown() override { review_.reset(); }

  void runUntil(const std::function<bool()>& finished) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!finished()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
      QCoreApplication::processEvents();
    }
  }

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
    sheet.setWallets(vm_.get());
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
    auth_->willAnswer(kPassword);
    const auto before = node_->balance(wallet::EVMAddress::parse(p.addr).value());
    review_->approve();
    runUntil([&] {
      return node_->balance(wallet::EVMAddress::parse(p.addr).value()) != before ||
             !review_->failure().isEmpty();
    });
    ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();
    runUntil([&] { return !model_->hasApproval(); });
    for (int i = 0; i < 20; ++i) {
      main.drain();
      QCoreApplication::processEvents();
    }
  }

  std::optional<wallet::test::NodeLock> lock_;
  std::optional<wallet::EVMClient> node_;
  wallet::Chain chain_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_ = std::make_shared<support::ScriptedAuthenticator>();
  wallet::WalletRecord sender_;
  std::unique_ptr<wallet::WalletService> service_;
  std::unique_ptr<WalletsViewModel> vm_;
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
  EXPECT_EQ(node_->balance(wallet::EVMAddress::parse(p.addr).value()), kEther / 100);
}

TEST_F(PaySendNode, ASendOfAnotherAmountLeavesThePaymentDue) {
  const auto p = weekly();
  payAndApprove(p, "0.02");
  EXPECT_EQ(node_->balance(wallet::EVMAddress::parse(p.addr).value()), kEther / 50);
  EXPECT_EQ(payments_->payment(p.id), p);
}

}  // namespace
}  // namespace brisel::app::test
