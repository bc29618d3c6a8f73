// The send and transfer sheets end to end against the local EVM node (ganache, started by
// scripts/with-services): a prefilled send filled in the sheet goes through the page's approval
// host to the app model's approval, is approved on the approval sheet's state with the scripted
// wallet password, lands on the node, and only then tells the prefill's callback, once, with the
// three texts; Max of the native coin is refused at the review (the fee); a transfer between the
// user's two wallets reaches the approval titled as one.

#include "app/AppModelFixture.h"
#include "app/NodeWallets.h"
#include "app/kit/ApprovalHost.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/SendSheetState.h"
#include "app/wallets/TransferSheetState.h"
#include "platform/Text.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::UInt128;
constexpr const char* kPassword = NodeWallets::password;
constexpr UInt128 kEther = NodeWallets::ether;

class SendSheetNode : public AppModelTest {
 protected:
  void SetUp() override {
    nodes_.open(main, defaults, {"Sender", "Other"});
    if (HasFatalFailure()) return;
    chain_ = nodes_.chain;
    sender_ = nodes_.records[0];
    other_ = nodes_.records[1];
    vm_ = nodes_.vm.get();
    nodes_.fund(sender_.evmAddress, kEther);
    model_ = make(false);
    host_.setModel(model_.get());
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
  }
  void TearDown() override {
    // The approval sheet's worker and the loops go before the model they report to.
    review_.reset();
  }
  void runUntil(const std::function<bool()>& finished) { runLoopsUntil(main, finished); }
  static wallet::EVMAddress freshAddress() { return NodeWallets::freshAddress(); }

  NodeWallets nodes_;
  Chain chain_;
  wallet::WalletRecord sender_, other_;
  WalletsViewModel* vm_ = nullptr;
  std::unique_ptr<AppModel> model_;
  ApprovalHost host_;
  std::unique_ptr<ApprovalReview> review_;
};

TEST_F(SendSheetNode, APrefilledSendIsApprovedWithThePasswordLandsAndThenTellsThePrefill) {
  const auto to = freshAddress();
  const std::string typed = " " + platform::asciiLowercased(to.checksummed());
  std::vector<std::vector<std::string>> told;
  vm_->sendPrefill =
      WalletsViewModel::SendPrefill{typed,
                                    "0.01",
                                    std::string("ETH"),
                                    chain_,
                                    "Rent",
                                    [&](const std::string& a, const std::string& b, const std::string& c) {
                                      told.push_back({a, b, c});
                                    },
                                    vm_->now()};
  SendSheetState sheet;
  sheet.setWallets(vm_);
  sheet.setHost(&host_);
  sheet.start(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(sheet.chain(), chain_);
  EXPECT_EQ(sheet.address(), typed);
  EXPECT_EQ(sheet.statusText().toStdString(), "New address. Double-check before sending.");
  ASSERT_TRUE(sheet.canReview());
  sheet.review();
  EXPECT_TRUE(sheet.busy());
  runUntil([&] { return model_->hasApproval() || sheet.error(); });
  ASSERT_FALSE(sheet.error()) << *sheet.error();
  EXPECT_FALSE(sheet.busy());
  EXPECT_EQ(model_->approval()->kind, "Send on Local");
  EXPECT_EQ(model_->approval()->title, "Send 0.01 ETH");
  EXPECT_TRUE(told.empty()) << "nothing is told before the approval is carried out";

  review_ = std::make_unique<ApprovalReview>();
  review_->setApp(model_.get());
  review_->scan();
  ASSERT_TRUE(review_->canApprove());
  nodes_.auth->willAnswer(kPassword);
  review_->approve();
  runUntil([&] { return !told.empty() || !review_->failure().isEmpty(); });
  ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();
  EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{typed, "0.01", "ETH"}}));
  EXPECT_EQ(nodes_.auth->prompts().back(), "Send 0.01 ETH on Local");
  EXPECT_EQ(nodes_.node->balance(to), kEther / 100);
  EXPECT_FALSE(model_->hasApproval());
  // Nothing tells the prefill a second time.
  for (int i = 0; i < 20; ++i) {
    main.drain();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(told.size(), 1u);
}

// A saved address still on hold, with Whitelist only off: typed, pasted or picked, the review itself
// says it is on hold before the user approves.
TEST_F(SendSheetNode, AHeldAddressIsSaidInTheReviewHoweverItWasEntered) {
  vm_->setWhitelistOnly(false);
  const auto to = freshAddress();
  vm_->addAddress("Landlord", to.checksummed(), wallet::ChainKind::evm);
  ASSERT_TRUE(vm_->saved(to.checksummed()));
  ASSERT_TRUE(vm_->saved(to.checksummed())->hold(vm_->now()));
  const std::string line = SendSheetState::holdLine("Landlord");
  for (const std::string how : {"typed", "pasted", "picked"}) {
    SCOPED_TRACE(how);
    SendSheetState sheet;
    sheet.setWallets(vm_);
    sheet.setHost(&host_);
    sheet.start(sender_.id.uuidString(), chain_, "ETH");
    if (how == "typed") sheet.setAddress(platform::asciiLowercased(to.checksummed()));
    if (how == "pasted") sheet.paste(QString::fromStdString(" " + to.checksummed() + "\n"));
    if (how == "picked") sheet.pick(*vm_->saved(to.checksummed()));
    sheet.setAmount("0.01");
    ASSERT_TRUE(sheet.canReview());
    sheet.review();
    runUntil([&] { return model_->hasApproval() || sheet.error(); });
    ASSERT_FALSE(sheet.error()) << *sheet.error();
    const auto& warnings = model_->approval()->warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), line), 1);
    model_->setApproval(std::nullopt);
  }
  EXPECT_EQ(line, "Landlord was saved less than 24 hours ago and is still on hold. Check the address before "
                  "you approve.");
}

TEST_F(SendSheetNode, MaxOfTheNativeCoinIsRefusedAtTheReview) {
  SendSheetState sheet;
  sheet.setWallets(vm_);
  sheet.setHost(&host_);
  sheet.start(sender_.id.uuidString(), chain_, "ETH");
  sheet.setAddress(freshAddress().checksummed());
  sheet.tapChip("Max");
  EXPECT_EQ(sheet.amount(), "1");
  ASSERT_TRUE(sheet.canReview());
  sheet.review();
  runUntil([&] { return !sheet.busy(); });
  ASSERT_TRUE(sheet.error()) << "the fee does not fit beside the whole balance";
  EXPECT_EQ(*sheet.error(), "Not enough ETH for the amount and network fee (have 1).");
  EXPECT_EQ(sheet.line().kind, "error");
  for (int i = 0; i < 10; ++i) {
    main.drain();
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(model_->hasApproval()) << "refused before any approval: nothing is broadcast";
}

TEST_F(SendSheetNode, ATransferBetweenTheTwoWalletsIsTitledAsOne) {
  TransferSheetState sheet;
  sheet.setWallets(vm_);
  sheet.setHost(&host_);
  sheet.start(sender_.id.uuidString());
  EXPECT_EQ(sheet.toID(), other_.id.uuidString());
  sheet.setChain(chain_);
  EXPECT_EQ(sheet.destination(), other_.evmAddress);
  sheet.setAmount("0.02");
  ASSERT_TRUE(sheet.canReview());
  sheet.review();
  runUntil([&] { return model_->hasApproval() || sheet.error(); });
  ASSERT_FALSE(sheet.error()) << *sheet.error();
  EXPECT_EQ(model_->approval()->kind, "Transfer between your wallets");
  EXPECT_EQ(model_->approval()->title, "Send 0.02 ETH");
  model_->setApproval(std::nullopt);
}

}  // namespace
}  // namespace brisel::app::test
