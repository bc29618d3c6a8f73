// A page's approval host over a real app model on the manual main loop: what closes, when the
// approval is handed over, and which follow-up runs when the approval sheet closes.

#include "app/AppModelFixture.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/ApprovalVariant.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

core::Approval payment(std::string title) {
  return core::Approval("Send on Local", std::move(title), {{"To", "0xabc"}}, {"Address checked"}, "Sent.",
                        std::nullopt, std::nullopt, {}, [] { return std::string("0x1"); });
}

class ApprovalHostTest : public AppModelTest {
 protected:
  void SetUp() override { model = make(false); }

  // A page's host that counts its sheet closings and marks which follow-ups ran.
  struct Page {
    std::unique_ptr<ApprovalHost> host = std::make_unique<ApprovalHost>();
    int closings = 0;
    std::vector<std::string> ran;
  };
  std::unique_ptr<Page> page(bool sheetOpen = false) {
    auto p = std::make_unique<Page>();
    p->host->setModel(model.get());
    p->host->setSheetOpen(sheetOpen);
    // Closing the sheets turns the page's flag off, as a page's own binding would.
    QObject::connect(p->host.get(), &ApprovalHost::closeSheets, p->host.get(), [raw = p.get()] {
      ++raw->closings;
      raw->host->setSheetOpen(false);
    });
    return p;
  }
  void ask(Page& p, const std::string& title) {
    p.host->ask(payment(title), [&p, title] { p.ran.push_back(title); });
  }
  // The user approves the shown approval and it is carried out.
  void approve() {
    const core::Approval shown = *model->approval();
    model->approved(shown, std::string("0x1"));
    main.drain();
  }
  // The user closes the approval sheet without approving.
  void dismiss() {
    model->setApproval(std::nullopt);
    main.drain();
  }
  // Runs the shown approval's operation as the approval sheet does, so that it counts as signing.
  void startSigning() {
    (*model->approval()->perform)();
    main.drain();
  }
  std::string shownTitle() const { return model->approval() ? model->approval()->title : std::string(); }

  std::unique_ptr<AppModel> model;
};

TEST_F(ApprovalHostTest, WithoutAnOpenSheetTheApprovalShowsOnTheNextTurn) {
  auto p = page();
  ask(*p, "Send 5 USDC");
  EXPECT_EQ(p->closings, 1);  // the page's sheets close all the same
  EXPECT_FALSE(p->host->waiting());
  EXPECT_FALSE(model->hasApproval());  // not before the next turn of the loop
  main.drain();
  EXPECT_EQ(shownTitle(), "Send 5 USDC");
  EXPECT_TRUE(p->host->holdsFollowUp());
}

TEST_F(ApprovalHostTest, FromAnOpenSheetTheApprovalWaitsForTheSheetToClose) {
  auto p = page(true);
  ask(*p, "Send 5 USDC");
  EXPECT_EQ(p->closings, 1);
  EXPECT_TRUE(p->host->waiting());
  main.drain();
  EXPECT_FALSE(model->hasApproval());
  p->host->finishWait();
  EXPECT_FALSE(p->host->waiting());
  EXPECT_EQ(shownTitle(), "Send 5 USDC");
  approve();
  EXPECT_EQ(p->ran, std::vector<std::string>{"Send 5 USDC"});
}

TEST_F(ApprovalHostTest, TheWaitIsATimerOfAboutHalfASecond) {
  auto p = page(true);
  const auto start = std::chrono::steady_clock::now();
  ask(*p, "Send 5 USDC");
  QEventLoop loop;
  QObject::connect(p->host.get(), &ApprovalHost::waitingChanged, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(std::chrono::steady_clock::now() - start, ApprovalHost::sheetCloseWait);
  EXPECT_EQ(shownTitle(), "Send 5 USDC");
}

TEST_F(ApprovalHostTest, TheFollowUpRunsOnceAfterApprovalAndNeverAfterADismissal) {
  auto p = page();
  ask(*p, "Send 5 USDC");
  main.drain();
  approve();
  EXPECT_EQ(p->ran, std::vector<std::string>{"Send 5 USDC"});
  EXPECT_FALSE(p->host->holdsFollowUp());
  // A later close runs nothing again.
  model->setApproval(payment("Other"));
  dismiss();
  EXPECT_EQ(p->ran.size(), 1u);

  ask(*p, "Send 6 USDC");
  main.drain();
  dismiss();
  EXPECT_EQ(p->ran.size(), 1u);
  EXPECT_FALSE(p->host->holdsFollowUp());
}

TEST_F(ApprovalHostTest, ASecondRequestWhileTheFirstShowsReplacesIt) {
  auto p = page();
  ask(*p, "Send 5 USDC");
  main.drain();
  ask(*p, "Send 6 USDC");
  main.drain();
  EXPECT_EQ(shownTitle(), "Send 6 USDC");
  approve();
  EXPECT_EQ(p->ran, std::vector<std::string>{"Send 6 USDC"});
}

TEST_F(ApprovalHostTest, ASecondRequestWhileTheFirstIsSigningIsRefused) {
  auto p = page();
  ask(*p, "Send 5 USDC");
  main.drain();
  startSigning();
  ask(*p, "Send 6 USDC");
  main.drain();
  EXPECT_EQ(shownTitle(), "Send 5 USDC");
  approve();
  EXPECT_EQ(p->ran, std::vector<std::string>{"Send 5 USDC"});
}

TEST_F(ApprovalHostTest, OnlyTheHostWhoseApprovalWasCarriedOutRunsItsFollowUp) {
  // Two hosts on screen: a page's asks first, then the window's replaces it before it is approved.
  auto wallets = page();
  auto root = page();
  ask(*wallets, "Send 5 USDC");
  main.drain();
  ask(*root, "Swap 1 ETH");
  main.drain();
  EXPECT_TRUE(wallets->host->holdsFollowUp());
  approve();
  EXPECT_EQ(root->ran, std::vector<std::string>{"Swap 1 ETH"});
  // The page's payment was never sent: comparing counts alone would have marked it paid.
  EXPECT_TRUE(wallets->ran.empty());
  EXPECT_FALSE(wallets->host->holdsFollowUp());
}

TEST_F(ApprovalHostTest, AHostArrivingWhileAnApprovalShowsRunsNothingWhenItCloses) {
  model->setApproval(payment("Send 5 USDC"));
  auto p = page();
  approve();
  EXPECT_TRUE(p->ran.empty());
  EXPECT_EQ(p->closings, 0);
}

TEST_F(ApprovalHostTest, WithoutAModelARequestDoesNothing) {
  ApprovalHost host;
  int closings = 0;
  QObject::connect(&host, &ApprovalHost::closeSheets, [&] { ++closings; });
  bool ran = false;
  host.ask(payment("Send 5 USDC"), [&] { ran = true; });
  main.drain();
  EXPECT_EQ(closings, 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(model->hasApproval());
}

TEST_F(ApprovalHostTest, APageLeftDuringTheWaitStillHandsItsApprovalOver) {
  auto p = page(true);
  ask(*p, "Send 5 USDC");
  p.reset();
  EXPECT_EQ(shownTitle(), "Send 5 USDC");
  approve();  // nothing is left to run, and nothing breaks
}

TEST_F(ApprovalHostTest, FromQmlTheApprovalComesInAVariantAndAnythingElseIsIgnored) {
  auto p = page();
  p->host->ask(QVariant(QStringLiteral("not an approval")), QJSValue());
  main.drain();
  EXPECT_FALSE(model->hasApproval());
  EXPECT_EQ(p->closings, 0);
  p->host->ask(approvalVariant(payment("Send 5 USDC")), QJSValue());
  main.drain();
  EXPECT_EQ(shownTitle(), "Send 5 USDC");
}

}  // namespace
}  // namespace brisel::app::test
