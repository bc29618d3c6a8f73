// Paying a scheduled payment now, end to end against the local EVM node (ganache, started by
// scripts/with-services): the stored weekly payment goes to the Send sheet prefilled; approved as
// prefilled (on the local chain) it lands and moves the payment seven days on; a send of another
// amount lands too but leaves the payment due. A process killed the moment the node took the payment
// leaves it on record, and the next process pays it no second time.

#include "wallet/EvmNodeProxy.h"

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

#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>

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

// This test program again, as another process over the same data folder and keyring session, paying
// the stored payment `id` through the endpoint `rpc` (PaySendNodeProcess below). Output goes to `log`.
pid_t startPayProcess(const std::string& id, const std::string& rpc, const std::filesystem::path& log) {
  return brisel::test::startSelf("PaySendNodeProcess.PaysTheStoredPayment",
                                 {"BRISEL_PAY_CHILD=" + id, "BRISEL_PAY_RPC=" + rpc}, log);
}

using brisel::test::textOf;

// The wallet service and the app's wallet list over `defaults`, on the wallets already in the vault.
struct PayStack {
  PayStack(support::ManualExecutor& main, std::shared_ptr<platform::UserDefaults> defaults,
           std::shared_ptr<support::ScriptedAuthenticator> auth, const wallet::Chain& chain,
           std::function<platform::Date()> now = platform::Date::now) {
    auto rpc = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>());
    auto vault = std::make_shared<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), std::move(auth)));
    book = std::make_shared<wallet::AddressBook>(defaults);
    log = std::make_shared<wallet::SendLog>(defaults);
    service = std::make_unique<wallet::WalletService>(main, vault, book,
                                                      std::make_shared<wallet::SpendLimit>(defaults), log,
                                                      defaults, rpc, std::move(now));
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    source->setAaveChains({});
    vm = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {chain}});
  }
  std::shared_ptr<wallet::AddressBook> book;
  std::shared_ptr<wallet::SendLog> log;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<WalletsViewModel> vm;
};

// Pays `id` as the user does: the payment goes to the Send sheet prefilled, the sheet's review is
// approved with the wallet password. Returns once the approval is under way.
void payThroughTheSheet(AppModel& model, WalletsViewModel& vm, PaymentsStore& payments, ApprovalHost& host,
                        const platform::Uuid& id, const wallet::Chain& chain, support::ManualExecutor& main,
                        std::unique_ptr<ApprovalReview>& review) {
  ASSERT_TRUE(payStored(model, vm, payments, id));
  ASSERT_TRUE(vm.sendPrefill.has_value());
  vm.sendPrefill->chain = chain;  // the local node stands in for the main network
  SendSheetState sheet;
  sheet.setWallets(&vm);
  sheet.setHost(&host);
  sheet.start(std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(sheet.canReview());
  sheet.review();
  runLoopsUntil(main, [&] { return model.hasApproval() || sheet.error(); });
  ASSERT_FALSE(sheet.error()) << *sheet.error();
  review = std::make_unique<ApprovalReview>();
  review->setApp(&model);
  review->scan();
  ASSERT_TRUE(review->canApprove());
  review->approve();
}

class PayKilledAtBroadcast : public AppModelTest {
 protected:
  void TearDown() override { review_.reset(); }

  // The sender's wallet on the node behind `proxy`, funded, and a weekly payment of 0.01 ETH to a
  // fresh address, due since an hour before today began, stored in the data folder.
  core::ScheduledPayment storeDuePayment(const wallet::FaultProxy& proxy) {
    chain_ = wallet::test::localChain(proxy.url());
    nodes_.open(main, defaults, {"Sender"}, chain_);
    if (HasFatalFailure()) return {};
    nodes_.fund(nodes_.records[0].evmAddress, kEther);
    std::filesystem::create_directories(dataFolder_);
    core::ScheduledPayment p;
    LocalJSON files{dataFolder_, toasts, main};
    PaymentsStore payments(files, CalendarData("Europe/Berlin"), nodes_.vm.get());
    p.id = platform::Uuid::random();
    p.payee = "Cleaner";
    p.addr = NodeWallets::freshAddress().checksummed();
    p.amount = 0.01;
    p.exact = "0.01";
    p.token = "ETH";
    p.next = payments.calendar().day(0).adding(-3600);
    p.repeats = core::PayRepeat::weekly;
    payments.save(p);
    EXPECT_TRUE(payments.isDue(p));
    nodes_.vm.reset();
    nodes_.service.reset();
    return p;
  }
  // Another process pays `p` through the endpoint of `proxy` and is killed outright (as a crash or
  // a power cut would) by whoever calls kill on the pid `running` names.
  void payInAnotherProcess(const wallet::FaultProxy& proxy, const core::ScheduledPayment& p,
                           std::atomic<pid_t>& running) {
    const auto log = home.root() / "pay-process.log";
    running = startPayProcess(p.id.uuidString(), proxy.url(), log);
    ASSERT_GT(running, 0);
    int status = 0;
    ASSERT_EQ(waitpid(running, &status, 0), running);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << textOf(log);
  }

  NodeWallets nodes_;
  wallet::Chain chain_;
  std::filesystem::path dataFolder_ = home.dataHome() / "Brisel";
  std::unique_ptr<ApprovalReview> review_;
};

// The payment is approved and the process is killed outright the moment the node took its
// transaction, before the process heard back (as a crash or a power cut would). The next process
// finds the send on record: the payment isn't due while it confirms and can't be paid again; the
// refresh settles it into the send log and the address book and marks the payment paid. The node saw
// exactly one transaction.
TEST_F(PayKilledAtBroadcast, TheNextProcessSettlesThePaymentAndNeverPaysItTwice) {
  wallet::FaultProxy proxy(wallet::test::nodeURL());
  const core::ScheduledPayment p = storeDuePayment(proxy);
  if (HasFatalFailure()) return;
  const wallet::Chain chain = chain_;
  const auto dataFolder = dataFolder_;

  std::atomic<pid_t> running{-1};
  proxy.afterBroadcast([&](int forwarded) {
    if (forwarded == 1 && running > 0) kill(running, SIGKILL);
  });
  payInAnotherProcess(proxy, p, running);
  if (HasFatalFailure()) return;
  ASSERT_EQ(proxy.forwardedBroadcasts(), 1);
  const auto payee = wallet::EVMAddress::parse(p.addr).value();
  EXPECT_EQ(nodes_.node->balance(payee), kEther / 100);

  // The next start: everything built again from what is on disk.
  defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  PayStack stack(main, defaults, nodes_.auth, chain);
  const std::string pays = PaymentsStore::paysOf(p);
  const auto pending = stack.service->pendingSends()->entries();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].pays, pays);
  EXPECT_EQ(pending[0].recipient, p.addr);
  EXPECT_EQ(pending[0].nonce, 0u);
  ASSERT_EQ(stack.log->entries().size(), 1u);
  EXPECT_EQ(stack.log->entries()[0].hash, pending[0].hash);

  LocalJSON files{dataFolder, toasts, main};
  PaymentsStore payments(files, CalendarData("Europe/Berlin"), stack.vm.get());
  auto model = make(false);
  ApprovalHost host;
  host.setModel(model.get());
  // Before any look-up: still confirming, so neither due nor payable.
  ASSERT_EQ(payments.payment(p.id), p);
  EXPECT_FALSE(payments.isDue(p));
  EXPECT_TRUE(payments.sending(p));
  EXPECT_EQ(payments.whenText(p), "Confirming");
  EXPECT_FALSE(payStored(*model, *stack.vm, payments, p.id));
  EXPECT_EQ(toasts.shown.back().first,
            "Sent, still confirming. It may still go through, so don't send it again.");
  EXPECT_FALSE(stack.vm->sendPrefill.has_value());

  // The refresh settles it: a payment to the payee, in the log (and so in the activity feed), and
  // the payment moves one week on.
  stack.vm->refresh();
  runLoopsUntil(main, [&] { return !stack.vm->refreshing() && payments.payment(p.id) != p; });
  EXPECT_TRUE(stack.service->pendingSends()->entries().empty());
  ASSERT_EQ(stack.log->entries().size(), 1u);
  EXPECT_EQ(stack.log->entries()[0].amount, "0.01");
  EXPECT_EQ(stack.log->entries()[0].pays, pays);
  const auto paid = stack.book->entry(p.addr, wallet::ChainKind::evm);
  ASSERT_TRUE(paid.has_value());
  EXPECT_EQ(paid->payments, 1);
  const auto moved = payments.payment(p.id);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->next, payments.calendar().addingDays(p.next, 7));
  EXPECT_FALSE(payments.isDue(*moved));

  // A send of the date already paid, from a review prepared before the restart, is refused.
  std::optional<wallet::PreparedSend> again;
  stack.service->prepareSend(nodes_.records[0].id, chain, p.addr, kEther / 100, std::nullopt,
                             [&](wallet::WalletService::Outcome<wallet::PreparedSend>& outcome) {
                               again = outcome.get();
                             });
  runLoopsUntil(main, [&] { return again.has_value(); });
  again->pays = pays;
  std::optional<std::string> refused;
  stack.service->execute(*again, [&](wallet::WalletService::Outcome<wallet::TxReceipt>& outcome) {
    try {
      outcome.get();
      refused = "";
    } catch (const std::exception& e) {
      refused = e.what();
    }
  });
  runLoopsUntil(main, [&] { return refused.has_value(); });
  EXPECT_TRUE(refused->starts_with(wallet::WalletService::paidAlreadyText)) << *refused;
  EXPECT_EQ(proxy.forwardedBroadcasts(), 1);
  EXPECT_EQ(nodes_.node->balance(payee), kEther / 100);
  EXPECT_EQ(nodes_.node->nonce(*wallet::EVMAddress::parse(nodes_.records[0].evmAddress)), 1u);
}

// The process is killed after the payment went on record but before its transaction reached the
// node. The next process shows it confirming and pays it no second time while the node might yet
// learn of it; once the node still doesn't know it ten minutes after it went on record, with the
// account still at its nonce, the refresh gives it up: the payment is due again (nothing was sent in
// its place), and paying it again as the user does sends exactly one transaction.
TEST_F(PayKilledAtBroadcast, ASendTheNodeNeverReceivedIsGivenUpAndThePaymentIsDueAgain) {
  wallet::FaultProxy proxy(wallet::test::nodeURL());
  const core::ScheduledPayment p = storeDuePayment(proxy);
  if (HasFatalFailure()) return;
  const auto sender = *wallet::EVMAddress::parse(nodes_.records[0].evmAddress);
  const auto payee = wallet::EVMAddress::parse(p.addr).value();

  std::atomic<pid_t> running{-1};
  proxy.set(wallet::Fault::swallowed, 1);
  proxy.beforeBroadcast([&](int arrived) {
    if (arrived == 1 && running > 0) kill(running, SIGKILL);
  });
  payInAnotherProcess(proxy, p, running);
  if (HasFatalFailure()) return;
  EXPECT_EQ(proxy.forwardedBroadcasts(), 0);
  EXPECT_EQ(nodes_.node->balance(payee), 0u);
  EXPECT_EQ(nodes_.node->nonce(sender), 0u);

  // The next start, its clock set by the test.
  auto later = std::make_shared<std::atomic<double>>(0);
  defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  PayStack stack(main, defaults, nodes_.auth, chain_,
                 [later] { return platform::Date::now().adding(later->load()); });
  const std::string pays = PaymentsStore::paysOf(p);
  ASSERT_EQ(stack.service->pendingSends()->entries().size(), 1u);
  EXPECT_EQ(stack.service->pendingSends()->entries()[0].pays, pays);
  LocalJSON files{dataFolder_, toasts, main};
  PaymentsStore payments(files, CalendarData("Europe/Berlin"), stack.vm.get());
  auto model = make(false);
  ApprovalHost host;
  host.setModel(model.get());
  EXPECT_EQ(payments.whenText(p), "Confirming");

  // Within its time a look-up leaves it confirming: the node might still learn of it.
  bool looked = false;
  stack.service->settlePendingSends(std::vector<wallet::Chain>{chain_}, [&] { looked = true; });
  runLoopsUntil(main, [&] { return looked; });
  EXPECT_EQ(stack.service->pendingSends()->entries().size(), 1u);
  EXPECT_FALSE(payments.isDue(p));
  EXPECT_FALSE(payStored(*model, *stack.vm, payments, p.id));

  // Past it, the refresh gives it up: off the books, and the payment due again.
  later->store(wallet::WalletService::unknownToNodeAfter.count() + 60.0);
  stack.vm->refresh();
  runLoopsUntil(main,
                [&] { return !stack.vm->refreshing() && stack.service->pendingSends()->entries().empty(); });
  EXPECT_TRUE(stack.log->entries().empty());
  ASSERT_EQ(payments.payment(p.id), p);
  EXPECT_FALSE(payments.sending(p));
  EXPECT_TRUE(payments.isDue(p));
  EXPECT_NE(payments.whenText(p), "Confirming");
  EXPECT_EQ(proxy.forwardedBroadcasts(), 0);

  // Paid again as the user does: one transaction, and the payment moves a week on.
  proxy.set(wallet::Fault::none);
  nodes_.auth->willAnswer(kPassword);
  payThroughTheSheet(*model, *stack.vm, payments, host, p.id, chain_, main, review_);
  if (HasFatalFailure()) return;
  runLoopsUntil(main, [&] { return payments.payment(p.id) != p; });
  EXPECT_EQ(proxy.forwardedBroadcasts(), 1);
  EXPECT_EQ(nodes_.node->balance(payee), kEther / 100);
  EXPECT_EQ(nodes_.node->nonce(sender), 1u);
  const auto moved = payments.payment(p.id);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->next, payments.calendar().addingDays(p.next, 7));
}

// The process the tests above start: the app's wallet stack and payments over the data folder it was
// given, paying one stored payment through the Send sheet until the process is killed.
TEST(PaySendNodeProcess, PaysTheStoredPayment) {
  const char* id = std::getenv("BRISEL_PAY_CHILD");
  const char* rpcURL = std::getenv("BRISEL_PAY_RPC");
  if (!id || !rpcURL) GTEST_SKIP() << "runs only as a process that another test starts";
  support::ManualExecutor main;
  auto auth = std::make_shared<support::ScriptedAuthenticator>();
  auth->willAnswer(kPassword);
  auto defaults = std::make_shared<platform::UserDefaults>(
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Brisel" / "defaults.json");
  const wallet::Chain chain = wallet::test::localChain(rpcURL);
  PayStack stack(main, defaults, auth, chain);
  stack.vm->refresh();
  runLoopsUntil(main, [&] { return stack.vm->loaded() && !stack.vm->refreshing(); });
  FakeToasts toasts;
  LocalJSON files{std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Brisel", toasts, main};
  PaymentsStore payments(files, CalendarData("Europe/Berlin"), stack.vm.get());
  auto agent = std::make_shared<RecordingAgent>();
  FakeMemory memory;
  FakeScheduler scheduler;
  AppModel model(AppModel::Services{main, agent, defaults, memory, toasts, nullptr, &scheduler,
                                    [] { return platform::Date::now(); }, std::nullopt, false, {}});
  ApprovalHost host;
  host.setModel(&model);
  std::unique_ptr<ApprovalReview> review;
  const auto paymentID = platform::Uuid::parse(id);
  ASSERT_TRUE(paymentID.has_value());
  payThroughTheSheet(model, *stack.vm, payments, host, *paymentID, chain, main, review);
  // Killed at the broadcast; getting this far means nothing stopped it.
  runLoopsUntil(main, [] { return false; });
}

}  // namespace
}  // namespace brisel::app::test
