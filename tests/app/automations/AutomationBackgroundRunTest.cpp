// From one sentence to a recorded background run: the thread saves the draft, the scheduler runs it
// when it falls due on its own clock, and the run's message lands in the thread with its chat link.

#include "app/AppModelFixture.h"
#include "app/ClockWakeups.h"
#include "app/assistant/AutomationScheduler.h"
#include "app/automations/AutomationThread.h"

#include <algorithm>
#include <map>

namespace brisel::app::test {
namespace {

using platform::Date;

class QuietNotes : public AutomationNotes {
 public:
  void requestPermission() override { ++permissions; }
  void schedule(const std::vector<Reminder>&) override {}
  void postRan(const std::string& name, const std::string& chat, bool, const std::string&) override {
    ran.emplace_back(name, chat);
  }
  int permissions = 0;
  std::vector<std::pair<std::string, std::string>> ran;
};

// The assistant of the runs: a fixed answer that prepares nothing.
class ScriptedAnswer : public RecordingAgent {
 public:
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token) override {
    prompts.push_back(prompt);
    sink(core::AgentEvent::status("Checking the price\u2026"));
    sink(core::AgentEvent::text("**BTC** is at $97,000. Nothing was moved."));
  }
  std::vector<std::string> prompts;  // written on the reply thread, read after it ended
};

class AutomationBackgroundRun : public AppModelTest {
 protected:
  void SetUp() override {
    defaults->set("brisel.userName", "Ada");
    defaults->set("brisel.chatMode", "cloud");  // a reply needs no model on the device
    setDataVersion(2);
  }
  void advance(double seconds) {
    const Date until = wakeups.now.adding(seconds);
    while (true) {
      settle();
      if (!wakeups.runNext(until)) break;
    }
    settle();
    wakeups.now = std::max(wakeups.now, until);
  }
  void settle() {
    main.drain();
    while (runner.running()) {
      ASSERT_TRUE(main.waitForJob(std::chrono::seconds(10))) << "the background run never finished";
      main.drain();
    }
  }

  ClockWakeups wakeups{Date{launchTime}};
  QuietNotes notes;
  std::shared_ptr<ScriptedAnswer> answer = std::make_shared<ScriptedAnswer>();
  AutomationScheduler runner{{wakeups, notes, toasts, [this] { return wakeups.now; }}};
};

TEST_F(AutomationBackgroundRun, ASentenceDueInTwoMinutesRunsAndIsRecordedInItsThread) {
  AppModel model(AppModel::Services{main,
                                    answer,
                                    defaults,
                                    memory,
                                    toasts,
                                    nullptr,
                                    &runner,
                                    [this] { return wakeups.now; },
                                    std::nullopt,
                                    true,
                                    {}});
  AutomationThread thread(
      {model, AppModel::NewAutomation{"in 2 min tell me the BTC price"},
       [this](std::chrono::milliseconds, std::function<void()> job) { main.post(std::move(job)); }});
  thread.load();
  main.drain();
  ASSERT_EQ(thread.count(), 2);
  thread.saveDraftAt(1);
  main.drain();
  ASSERT_EQ(model.automations().size(), 1u);
  const Automation saved = model.automations().front();
  EXPECT_EQ(saved.name, "Tell me the BTC price");
  EXPECT_TRUE(saved.trigger.starts_with("Once at ")) << saved.trigger;
  EXPECT_TRUE(saved.on);
  EXPECT_EQ(notes.permissions, 1);

  // Not yet due a minute on; run once in the third minute.
  advance(60);
  EXPECT_TRUE(answer->prompts.empty());
  advance(120);
  advance(600);
  EXPECT_EQ(answer->prompts, std::vector<std::string>{"Tell me the BTC price"});

  const Automation after = model.automations().front();
  ASSERT_EQ(after.thread.size(), 3u);  // the sentence, the saved reply, the run
  const core::Message& run = after.thread.back();
  // A reply that names money closes with the window's own line.
  EXPECT_EQ(run.text, "BTC is at $97,000. Nothing was moved. Nothing is waiting for your approval, and nothing was sent.");
  ASSERT_TRUE(after.lastRun.has_value());
  EXPECT_EQ(run.run, model.runDateText(*after.lastRun));
  EXPECT_EQ(after.last, "Last run " + *run.run);
  const auto chat = AutomationThread::chatID(run);
  ASSERT_TRUE(chat.has_value());
  ASSERT_EQ(model.conversations().size(), 1u);
  EXPECT_EQ(model.conversations()[0].id, *chat);
  EXPECT_EQ(notes.ran, (std::vector<std::pair<std::string, std::string>>{{"Tell me the BTC price", *chat}}));
  // The open thread shows the run as it was recorded, once.
  ASSERT_EQ(thread.count(), 4);
  EXPECT_EQ(std::get<core::Message>(thread.items().back()), run);
  // It ran once: the schedule says so.
  EXPECT_EQ(after.nextText(wakeups.now), "Ran once. Run now runs it again.");
}

}  // namespace
}  // namespace brisel::app::test
