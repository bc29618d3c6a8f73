// A toolbox whose tools wait for the main thread, the way the wallet tools read the wallet: behind
// the stoppable toolbox, a stopped reply gets its answer without the main thread, which the app
// may be blocking while it joins the reply's thread.

#include "app/assistant/StoppableToolbox.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace brisel::app::test {
namespace {

using namespace std::chrono_literals;

// Answers with the tool's name and arguments after a job on the main executor ran; throws for "boom".
class MainWaitingTools : public core::AgentToolbox {
 public:
  explicit MainWaitingTools(platform::MainExecutor& main) : main_(main) {}
  core::ToolOutcome run(const std::string& name, const std::string& arguments,
                        std::stop_token stop) override {
    std::promise<void> ran;
    main_.post([&ran] { ran.set_value(); });
    ran.get_future().wait();
    sawStop = stop.stop_requested();
    if (name == "boom") throw std::runtime_error("boom");
    return core::ToolOutcome(name + " " + arguments);
  }
  std::atomic<bool> sawStop = false;

 private:
  platform::MainExecutor& main_;
};

TEST(StoppableToolbox, AnswersWhatTheToolsAnswerAndNeverThrows) {
  support::ManualExecutor main;
  auto tools = std::make_shared<MainWaitingTools>(main);
  StoppableToolbox box(tools);
  const std::vector<std::pair<std::string, std::string>> cases{
      {"get_balances", "get_balances {}"},
      {"boom", R"({"error":"The tool failed."})"},
  };
  for (const auto& [name, answer] : cases) {
    SCOPED_TRACE(name);
    auto outcome = std::async(std::launch::async, [&, name = name] { return box.run(name, "{}", {}); });
    ASSERT_TRUE(main.waitForJob(20s));  // the tool's one job on the main thread
    main.drain();
    EXPECT_EQ(outcome.get().content, answer);
  }
}

TEST(StoppableToolbox, AStoppedCallIsAnsweredWithoutTheMainThread) {
  support::ManualExecutor main;
  auto tools = std::make_shared<MainWaitingTools>(main);
  {
    StoppableToolbox box(tools);
    std::stop_source stop;
    auto outcome =
        std::async(std::launch::async, [&] { return box.run("get_balances", "{}", stop.get_token()); });
    ASSERT_TRUE(main.waitForJob(20s));  // the tool now waits for the main thread
    stop.request_stop();
    EXPECT_EQ(outcome.get().content, StoppableToolbox::stoppedAnswer);
    // Once the main thread runs again, the left call ends, seeing the stop it was handed.
    main.drain();
  }
  EXPECT_TRUE(tools->sawStop);
}

}  // namespace
}  // namespace brisel::app::test
