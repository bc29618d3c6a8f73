// The app root over fixtures: what it builds and how it joins its objects.

#include "app/AppRoot.h"
#include "app/wallets/WalletsPageModel.h"
#include "app/wallets/FixedWalletSource.h"
#include "cloud/client/CloudSettings.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "ui/fixtures/Doubles.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

// Hands out the silent agent and records each one asked for; lets a test present a swap as an
// agent's tools would.
class RecordingAgents final : public AgentFactory {
 public:
  std::shared_ptr<core::Agent> make(std::optional<long long> backgroundRun) override {
    asked.push_back(backgroundRun);
    return std::make_shared<fixtures::SilentAgent>();
  }
  void presentAsTools(const wallet::SwapIntent& swap, std::optional<long long> run) { present(swap, run); }
  std::vector<std::optional<long long>> asked;
};

wallet::SwapIntent swap() {
  return wallet::SwapIntent(wallet::Chain::ethereum(), "ETH",
                            wallet::IntentsPlace::chain(wallet::Chain::base()), "USDC", "0.1",
                            wallet::ActionOrigin::agent, wallet::PolicyVerdict{});
}

class AppRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto agents = std::make_unique<RecordingAgents>();
    factory = agents.get();
    // A new user's one wallet.
    auto source = std::make_shared<FixedWalletSource>();
    source->records.push_back(fixtures::walletRecord("Main", 1));
    auto parts = fixtures::rootParts(
        main, defaults, settings, [] { return cloud::VeskAICloud(cloud::VeskAICloud::Options{}); },
        std::make_shared<fixtures::SilentAgent>(), std::move(source), home.root() / "data");
    parts.agents = std::move(agents);
    root = std::make_unique<AppRoot>(std::move(parts));
  }

  test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.root() / "defaults.json");
  cloud::CloudSettings settings{*defaults};
  RecordingAgents* factory = nullptr;
  std::unique_ptr<AppRoot> root;
};

TEST_F(AppRootTest, BuildsEachObjectOnceAndTheChatsAgentFirst) {
  EXPECT_NE(root->toasts(), nullptr);
  EXPECT_NE(root->memory(), nullptr);
  EXPECT_NE(root->cloud(), nullptr);
  EXPECT_NE(root->connectors(), nullptr);
  EXPECT_TRUE(root->connectors()->servers().empty());  // a root that does not persist reads no file
  EXPECT_NE(root->wallets(), nullptr);
  EXPECT_NE(root->hyperliquid(), nullptr);
  EXPECT_NE(root->model(), nullptr);
  EXPECT_NE(root->passwords(), nullptr);
  EXPECT_EQ(root->automations(), nullptr);  // fixtures run without the scheduler
  EXPECT_EQ(factory->asked, (std::vector<std::optional<long long>>{std::nullopt}));
  // The views reach every member through the root's properties.
  for (const char* name : {"toasts", "memory", "cloud", "connectors", "wallets", "model", "passwords"})
    EXPECT_NE(root->property(name).value<QObject*>(), nullptr) << name;
}

TEST_F(AppRootTest, ASwapFromTheChatOpensItsReviewOnTheWalletsPage) {
  QSignalSpy pending(root->wallets(), &WalletsViewModel::pendingSwapChanged);
  const auto prepared = swap();
  factory->presentAsTools(prepared, std::nullopt);
  ASSERT_TRUE(root->wallets()->pendingSwap().has_value());
  EXPECT_EQ(root->wallets()->pendingSwap()->id, prepared.id);
  EXPECT_EQ(pending.count(), 1);
  EXPECT_EQ(root->model()->route(), Route::wallets);
}

TEST_F(AppRootTest, ASwapFromARunThatIsNotGoingOnIsDropped) {
  factory->presentAsTools(swap(), root->model()->backgroundGeneration());
  EXPECT_FALSE(root->wallets()->pendingSwap().has_value());
  EXPECT_TRUE(root->model()->heldSwaps().empty());
}

TEST_F(AppRootTest, LinksThatPagesClaimReachThemFromTheModel) {
  std::vector<std::string> followed;
  root->links().add("batch:", [&](const std::string& link) {
    followed.push_back(link);
    return true;
  });
  root->model()->run(core::Action("Open", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                  std::nullopt, "batch:42"));
  EXPECT_EQ(followed, (std::vector<std::string>{"batch:42"}));
  // Nobody claims the other prefix: the model's own fallback, a toast, and no follow.
  root->model()->run(core::Action("Open", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                  std::nullopt, "earn-deposit:1"));
  EXPECT_EQ(followed.size(), 1u);
}

TEST_F(AppRootTest, ABatchLinkOpensTheStoredPlansReview) {
  wallet::BatchPlan plan;
  plan.id = "4B0C2A7E-1111-4C55-9C51-2B0D5F0C4A11";
  plan.chainID = "base";
  root->batches()->add(plan);
  root->model()->run(core::Action("Review batch send", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  true, std::string("list.bullet.rectangle"), "batch:" + plan.id));
  EXPECT_EQ(root->batches()->reviewing(), plan.id);
}

// A second plan for the same payees ("make it 2 usdc each") leaves one plan to approve: the first
// is gone from the store, so its button can no longer open it.
TEST_F(AppRootTest, ANewPlanForTheSamePayeesRetiresTheFirst) {
  const auto planFor = [](std::string id, std::string amount) {
    wallet::BatchPlan plan;
    plan.id = std::move(id);
    plan.chainID = "base";
    for (const char* address :
         {"0x1111111111111111111111111111111111111111", "0x2222222222222222222222222222222222222222"}) {
      wallet::BatchRow row;
      row.line = static_cast<std::int64_t>(plan.rows.size() + 1);
      row.input = row.address = address;
      row.amount = amount;
      row.status = wallet::BatchRow::Status::ready;
      plan.rows.push_back(row);
    }
    return plan;
  };
  const auto first = planFor("4B0C2A7E-1111-4C55-9C51-2B0D5F0C4A11", "1");
  const auto second = planFor("4B0C2A7E-2222-4C55-9C51-2B0D5F0C4A11", "2");
  root->batches()->add(first);
  root->batches()->add(second);
  EXPECT_EQ(root->batches()->plans().size(), 1u);
  EXPECT_TRUE(root->batches()->plans().contains(second.id));
  root->model()->run(core::Action("Review batch send", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  true, std::string("list.bullet.rectangle"), "batch:" + first.id));
  EXPECT_FALSE(root->batches()->reviewing());
}

// The sheets over the window (Add funds, a swap's status) belong to the page they were opened on.
// Leaving the page closes them; a sheet the next page opens as it appears stays, whichever of the
// route's observers runs first (the window builds the next page before any other observer runs).
TEST_F(AppRootTest, AWindowSheetBelongsToThePageItWasOpenedOn) {
  auto* model = root->model();
  // Opened on Home, closed by going to Wallets.
  model->setFundGoal(AppModel::FundGoal::wallet);
  root->intents()->setFocus(std::string("deposit-address"));
  model->open(Route::wallets, std::nullopt);
  EXPECT_FALSE(model->fundGoal());
  EXPECT_FALSE(root->intents()->focus());

  // Home's Receive: the Wallets page is built as the route changes and opens Add funds as it
  // appears, as the window's page loader does.
  model->open(Route::home, std::nullopt);
  std::unique_ptr<WalletsPageModel> page;
  const auto build = QObject::connect(model, &AppModel::routeChanged, [&] {
    if (model->route() != Route::wallets) return page.reset();
    page = std::make_unique<WalletsPageModel>(model, root->wallets(), [](auto, auto) {});
    page->appeared();
  });
  model->open(Route::wallets, "receive");
  ASSERT_TRUE(page);
  EXPECT_EQ(model->fundGoal(), AppModel::FundGoal::wallet);
  EXPECT_FALSE(model->tabRequest());
  // Opened on the same page again (the page's own "Add funds"), then left: closed.
  model->open(Route::home, std::nullopt);
  EXPECT_FALSE(model->fundGoal());
  QObject::disconnect(build);
}

}  // namespace
}  // namespace brisel::app
