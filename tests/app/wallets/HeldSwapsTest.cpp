// Swaps the assistant prepares while a reply runs: a background run holds them behind "Review the
// swap" buttons, a chat reply opens the Wallets page's review at once. The agent hands its swaps to
// the app model the way the wallet tools do: on the main executor, waiting until they were taken.

#include "app/AppModelFixture.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/WalletsViewModel.h"

#include <condition_variable>
#include <future>
#include <mutex>

namespace brisel::app::test {
namespace {

using core::AgentEvent;
using namespace std::chrono_literals;

wallet::SwapIntent swapOf(std::string amount) {
  return wallet::SwapIntent(wallet::Chain::ethereum(), "ETH",
                            wallet::IntentsPlace::chain(wallet::Chain::base()), "USDC", std::move(amount),
                            wallet::ActionOrigin::agent, wallet::PolicyVerdict{});
}

// Prepares its swaps, then answers "Prepared."; with `hold`, it then waits until it is stopped, and
// then hands over `late` without waiting, as a tool call that was under way when the reply stopped.
class SwapAgent : public core::Agent {
 public:
  SwapAgent(platform::MainExecutor& main, std::vector<wallet::SwapIntent> swaps, bool hold = false,
            std::optional<wallet::SwapIntent> late = std::nullopt)
      : main_(main), swaps_(std::move(swaps)), hold_(hold), late_(std::move(late)) {}

  void reply(const std::string&, const core::AgentEventSink& sink, std::stop_token stop) override {
    for (const auto& swap : swaps_) {
      std::promise<void> taken;
      main_.post([this, &swap, &taken] {
        present(swap);
        taken.set_value();
      });
      taken.get_future().wait();
    }
    sink(AgentEvent::text("Prepared."));
    if (hold_) {
      std::mutex mutex;
      std::unique_lock lock(mutex);
      std::condition_variable_any wake;
      wake.wait(lock, stop, [] { return false; });
      if (late_) main_.post([this, swap = *late_] { present(swap); });
    }
  }
  void reset() override {}
  void setContext(const std::string&, const std::vector<std::string>&) override {}

  std::function<void(const wallet::SwapIntent&)>
      present;  // the wallet tools' handler, set once the model is up

 private:
  platform::MainExecutor& main_;
  std::vector<wallet::SwapIntent> swaps_;
  bool hold_;
  std::optional<wallet::SwapIntent> late_;
};

class HeldSwaps : public AppModelTest {
 protected:
  std::unique_ptr<AppModel> start(std::shared_ptr<SwapAgent> chat, std::shared_ptr<SwapAgent> background) {
    auto s = services();
    s.agent = chat;
    // Like the app's: each background run's agent hands its swaps over with the run they belong to.
    s.backgroundAgent = [this, background]() -> std::shared_ptr<core::Agent> {
      background->present = [m = current, run = current->backgroundGeneration()](
                                const wallet::SwapIntent& swap) { m->presentSwap(swap, run); };
      return background;
    };
    s.reviewSwap = [this](const wallet::SwapIntent& swap) { wallets.setPendingSwap(swap); };
    auto model = std::make_unique<AppModel>(std::move(s));
    current = model.get();
    chat->present = [m = current](const wallet::SwapIntent& swap) { m->presentSwap(swap); };
    return model;
  }

  template <class Condition>
  bool pump(Condition done) {
    main.drain();
    while (!done()) {
      if (!main.waitForJob(20s)) return false;
      main.drain();
    }
    return true;
  }

  static core::Action link(std::string open) {
    return core::Action("Go", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                        std::move(open));
  }

  AppModel* current = nullptr;
  WalletsViewModel wallets{std::make_shared<FixedWalletSource>()};
};

TEST_F(HeldSwaps, ASwapWaitsForTheUserOnlyWhileABackgroundRunIsGoing) {
  struct Case {
    const char* name;
    bool background;
    std::vector<std::string> amounts;
    std::vector<std::string> buttons;  // the titles under the filed reply
  };
  const std::vector<Case> cases{
      {"background, one swap", true, {"1"}, {"Review the swap"}},
      {"background, three swaps",
       true,
       {"1", "2", "3"},
       {"Review the swap", "Review swap 2", "Review swap 3"}},
      {"background, none", true, {}, {}},
      {"chat reply", false, {"0.5"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<wallet::SwapIntent> swaps;
    for (const auto& amount : c.amounts) swaps.push_back(swapOf(amount));
    auto quiet = std::make_shared<SwapAgent>(main, std::vector<wallet::SwapIntent>{});
    auto preparing = std::make_shared<SwapAgent>(main, swaps);
    wallets.setPendingSwap(std::nullopt);
    auto model = c.background ? start(quiet, preparing) : start(preparing, quiet);
    model->setUser("Ada");

    if (!c.background) {
      model->send("Swap half an ETH to USDC on Base");
      ASSERT_TRUE(pump([&] { return !model->busy(); }));
      // The review opens at once, and nothing is held.
      ASSERT_TRUE(wallets.pendingSwap());
      EXPECT_EQ(wallets.pendingSwap()->id, swaps[0].id);
      EXPECT_EQ(model->route(), Route::wallets);
      EXPECT_EQ(model->tabRequest(), "agent-swap");
      EXPECT_TRUE(model->heldSwaps().empty());
      for (const auto& block : model->messages().back().blocks) {
        EXPECT_FALSE(std::holds_alternative<core::ActionsBlock>(block));
      }
      continue;
    }

    std::optional<std::optional<AppModel::BackgroundReply>> result;
    model->runInBackground("Rebalance my wallet", "Rebalance", [&](auto r) { result = std::move(r); });
    ASSERT_TRUE(pump([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    // Nothing opened on top of the user's page.
    EXPECT_EQ(model->route(), Route::home);
    EXPECT_FALSE(model->tabRequest());
    EXPECT_FALSE(wallets.pendingSwap());
    EXPECT_TRUE(model->heldNow().empty());
    EXPECT_EQ(model->heldSwaps().size(), swaps.size());

    const auto& reply = (*result)->reply;
    EXPECT_EQ(reply.text, "Prepared.");
    EXPECT_EQ((*result)->needsApproval, !swaps.empty());
    EXPECT_EQ(model->conversations().front().messages.back(), reply);
    if (swaps.empty()) {
      EXPECT_TRUE(reply.blocks.empty());
      continue;
    }
    ASSERT_EQ(reply.blocks.size(), 1u);
    const auto* row = std::get_if<core::ActionsBlock>(&reply.blocks[0]);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->value.size(), c.buttons.size());
    for (std::size_t i = 0; i < swaps.size(); ++i) {
      const auto& button = row->value[i];
      EXPECT_EQ(button.title, c.buttons[i]);
      EXPECT_TRUE(button.primary);
      EXPECT_EQ(button.symbol, "arrow.left.arrow.right");
      EXPECT_FALSE(button.approval);
      ASSERT_TRUE(button.open && button.open->starts_with("agent-swap:"));

      // Each button opens its own swap, in the order they were prepared, as often as asked.
      for (int again = 0; again < 2; ++again) {
        model->setRoute(Route::home);
        model->run(button);
        EXPECT_EQ(model->route(), Route::wallets);
        EXPECT_EQ(model->takeTabRequest(), "agent-swap");
        const auto taken = wallets.takePendingSwap();
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->id, swaps[i].id);
        EXPECT_EQ(taken->amount, c.amounts[i]);
        EXPECT_FALSE(wallets.pendingSwap());
      }
    }
    EXPECT_TRUE(toasts.shown.empty());
  }
}

TEST_F(HeldSwaps, AReviewLinkWithoutItsSwapHasExpired) {
  auto quiet = std::make_shared<SwapAgent>(main, std::vector<wallet::SwapIntent>{});
  auto held =
      std::make_shared<SwapAgent>(main, std::vector<wallet::SwapIntent>{swapOf("1")}, true, swapOf("2"));
  auto model = start(quiet, held);
  model->setUser("Ada");

  // The run holds its swap, then the user sends a message: the run is cancelled and its swap goes. A
  // swap of that run arriving afterwards is dropped rather than opened over the chat.
  std::optional<std::optional<AppModel::BackgroundReply>> result;
  model->runInBackground("Rebalance my wallet", "Rebalance", [&](auto r) { result = std::move(r); });
  ASSERT_TRUE(pump([&] { return model->heldNow().size() == 1; }));
  const std::string key = model->heldNow()[0];
  EXPECT_EQ(model->heldSwaps().count(key), 1u);
  model->send("hello");
  ASSERT_TRUE(pump([&] { return result.has_value() && !model->busy(); }));
  EXPECT_FALSE(*result);
  main.drain();
  EXPECT_TRUE(model->heldSwaps().empty());
  EXPECT_FALSE(wallets.pendingSwap());
  EXPECT_EQ(model->route(), Route::home);
  EXPECT_TRUE(model->heldNow().empty());

  for (const std::string& open :
       {"agent-swap:" + key, std::string("agent-swap:"), std::string("agent-swap:x")}) {
    SCOPED_TRACE(open);
    toasts.shown.clear();
    model->setRoute(Route::home);
    model->run(link(open));
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0], std::make_pair(std::string("That review has expired. Ask Brisel again."),
                                              std::optional(Toasts::Kind::info)));
    EXPECT_EQ(model->route(), Route::home);
    EXPECT_FALSE(wallets.pendingSwap());
  }
}

}  // namespace
}  // namespace brisel::app::test
