// The send and transfer sheets end to end against the local EVM node (ganache, started by
// scripts/with-services): a prefilled send filled in the sheet goes through the page's approval
// host to the app model's approval, is approved on the approval sheet's state with the scripted
// wallet password, lands on the node, and only then tells the prefill's callback, once, with the
// three texts; Max of the native coin is refused at the review (the fee); a transfer between the
// user's two wallets reaches the approval titled as one.

#include "wallet/LocalEvmNode.h"

#include "app/AppModelFixture.h"
#include "app/kit/ApprovalHost.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/SendSheetState.h"
#include "app/wallets/TransferSheetState.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Random.h"
#include "platform/Text.h"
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

using wallet::Chain;
using wallet::UInt128;
constexpr const char* kPassword = "correct horse";
constexpr UInt128 kEther = 1'000'000'000'000'000'000ULL;

class SendSheetNode : public AppModelTest {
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
    auth_->willAnswer(kPassword);  // the first wallet chooses the wallet password
    sender_ = vault->create("Sender", 12);
    other_ = vault->create("Other", 12);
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
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });
  }
  void TearDown() override {
    // The approval sheet's worker and the loops go before the model they report to.
    review_.reset();
  }

  // Runs the loops (the wallet service's and the app model's, and Qt's) until `finished`.
  void runUntil(const std::function<bool()>& finished) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!finished()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
      QCoreApplication::processEvents();
    }
  }
  static wallet::EVMAddress freshAddress() {
    wallet::Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    return wallet::EVMAddress(bytes);
  }

  std::optional<wallet::test::NodeLock> lock_;
  std::optional<wallet::EVMClient> node_;
  Chain chain_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_ = std::make_shared<support::ScriptedAuthenticator>();
  wallet::WalletRecord sender_, other_;
  std::unique_ptr<wallet::WalletService> service_;
  std::unique_ptr<WalletsViewModel> vm_;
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
  sheet.setWallets(vm_.get());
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
  auth_->willAnswer(kPassword);
  review_->approve();
  runUntil([&] { return !told.empty() || !review_->failure().isEmpty(); });
  ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();
  EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{typed, "0.01", "ETH"}}));
  EXPECT_EQ(auth_->prompts().back(), "Send 0.01 ETH on Local");
  EXPECT_EQ(node_->balance(to), kEther / 100);
  EXPECT_FALSE(model_->hasApproval());
  // Nothing tells the prefill a second time.
  for (int i = 0; i < 20; ++i) {
    main.drain();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(SendSheetNode, MaxOfTheNativeCoinIsRefusedAtTheReview) {
  SendSheetState sheet;
  sheet.setWallets(vm_.get());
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
  sheet.setWallets(vm_.get());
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
