/*
 * Drives an automation scheduler on a clock that the tests move by hand, and checks which prompts
 * run, when, and what is left behind. The model and the scheduler share the clock and the toasts,
 * so a wakeup that finds a due automation sends its prompt to the echo agent on another thread,
 * and the reply comes back through the main executor. It ends as a chat, a note in the
 * automation's thread, a notification and a toast. Tests call start() first, then advance(), which
 * settles a running reply before it lets the clock reach the next wakeup.
 */
#include "app/assistant/AutomationScheduler.h"
#include "app/workspace/WorkspaceRecords.h"
#include "app/AppModelFixture.h"
#include "app/ClockWakeups.h"

#include <future>
#include <map>
#include <mutex>

namespace brisel::app::test {
namespace {

using platform::Date;

// Keeps what the scheduler asked for so that a test can compare it later. There is no lock, so the
// calls must come on the thread that reads the lists.
class FakeNotes : public AutomationNotes {
 public:
  void requestPermission() override { ++permissions; }
  void schedule(const std::vector<Reminder>& reminders) override { scheduled.push_back(reminders); }
  void postRan(const std::string& name, const std::string& chat, bool needsApproval,
               const std::string& time) override {
    ran.push_back({name, chat, needsApproval, time});
  }
  struct Ran {
    std::string name, chat;
    bool needsApproval;
    std::string time;
  };
  int permissions = 0;
  // One entry per schedule() call, holding the whole list passed then: the size counts refreshes,
  // and back() is the set of reminders wanted now.
  std::vector<std::vector<Reminder>> scheduled;
  std::vector<Ran> ran;
};

// Answers every prompt with its text; "approve" prompts prepare a batch, "silent" ones say nothing.
class EchoAgent : public RecordingAgent {
 public:
  // Runs away from the test's thread, which is why the prompt is stored under the lock. It is
  // stored before any branch, so a silent or still held prompt already counts as seen.
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token) override {
    {
      std::lock_guard lock(mutex);
      prompts.push_back(prompt);
    }
    if (prompt == "silent") return;
    if (prompt == "held") held.wait();
    sink(core::AgentEvent::status("Checking the price\u2026"));
    // The bold markers are there to be removed: the tests expect the automation's record to read
    // "Done: soon", without the asterisks.
    sink(core::AgentEvent::text("**Done**: " + prompt));
    if (prompt == "approve") {
      core::Action action;
      action.title = "Review";
      // This link is what makes the run count as waiting for approval in ApprovalsAreToldApart;
      // the other prompts send no action.
      action.open = "batch:7";
      sink(core::AgentEvent::actions({action}));
    }
  }
  // Returns a copy made under the lock, so a test can go through it while a later run adds to the
  // original.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return prompts;
  }
  std::mutex mutex;
  std::vector<std::string> prompts;
  // A "held" prompt answers only once the test lets it go, so the test can act in the middle of a run.
  std::promise<void> release;
  // Must stay below release, whose future it takes when the members are initialised in order. Once
  // the promise is set it stays ready, so a later "held" prompt passes without blocking.
  std::shared_future<void> held = release.get_future().share();
};

// Builds an automation that is on and has never run. Due times count from since: "In 1 minute"
// with since 50 seconds ago is due in 10 seconds.
Automation automation(std::string name, std::string trigger, std::string prompt, Date since) {
  Automation a;
  a.name = std::move(name);
  a.trigger = std::move(trigger);
  a.action = "the action";
  a.prompt = std::move(prompt);
  a.limit = "No spending";
  a.on = true;
  a.last = "Not run yet";
  a.since = since;
  return a;
}

// Owns the clock, the fakes and the scheduler, while each test owns its model. The model gets a
// plain pointer to the scheduler, so the scheduler has to outlive it; as a fixture member it does,
// because the test body's locals go first.
class AutomationSchedulerTest : public AppModelTest {
 protected:
  // Comes before start(), so a model is built over defaults that already hold these values.
  void SetUp() override {
    defaults->set("brisel.userName", "Ada");
    defaults->set("brisel.chatMode", "cloud");
    setDataVersion(2);
  }
  // The model reads the time through the same wakeups.now as the scheduler, so both agree on what
  // is due after a test moves the clock.
  std::unique_ptr<AppModel> start(std::vector<Automation> list) {
    auto model = std::make_unique<AppModel>(AppModel::Services{main,
                                                               echo,
                                                               defaults,
                                                               memory,
                                                               toasts,
                                                               nullptr,
                                                               &scheduler,
                                                               [this] { return wakeups.now; },
                                                               std::nullopt,
                                                               true,
                                                               {}});
    model->setAutomations(std::move(list));
    return model;
  }
  // Runs every wakeup due by `seconds` from now, letting each background run finish first.
  void advance(double seconds) {
    // Fixed before the loop, because running wakeups moves the clock and a limit taken later would
    // drift with it.
    const Date until = wakeups.now.adding(seconds);
    while (true) {
      // Without this the clock could pass the next due time while a reply is still out, and the
      // run would be recorded at the wrong time.
      settle();
      if (!wakeups.runNext(until)) break;
    }
    settle();
    // The last wakeup may lie before the limit, so the rest of the span is added here; max keeps
    // the clock from going backwards.
    wakeups.now = std::max(wakeups.now, until);
  }
  // Waits for a running background reply to be folded and recorded.
  void settle() {
    // Jobs already queued go first, then the loop alternates between waiting for a job and running
    // it, since the reply is folded on this thread and running() stays set until that has
    // happened.
    main.drain();
    while (scheduler.running()) {
      // These ten seconds are real time, not the fake clock, and bound how long a stuck reply can
      // hold up the test.
      ASSERT_TRUE(main.waitForJob(std::chrono::seconds(10))) << "the background run never finished";
      main.drain();
    }
  }
  // Formats in the user's calendar, so the expected text does not depend on the time zone of the
  // computer running the tests.
  std::string hhmm(Date at) const { return UserCalendar::current().format(at, "HH:mm"); }

  // The scheduler below is built from wakeups and notes, so both are declared before it and
  // destroyed after it.
  ClockWakeups wakeups{Date{launchTime}};
  FakeNotes notes;
  std::shared_ptr<EchoAgent> echo = std::make_shared<EchoAgent>();
  AutomationScheduler scheduler{{wakeups, notes, toasts, [this] { return wakeups.now; }}};
};

TEST_F(AutomationSchedulerTest, RunsDueAutomationsThroughDaysOfSchedule) {
  const Date t0 = wakeups.now;
  // The three triggers share one start time, so "Soon" at 5 minutes comes before the first quarter
  // hour at 15, and the front() checks further down can name it.
  auto model = start({automation("Quarterly", "Every 15 minutes", "quarter", t0),
                      automation("Daily", "Every day at 08:00", "daily", t0),
                      automation("Soon", "In 5 minutes", "soon", t0)});
  advance(3 * 24 * 3600);
  // 15-minute runs over three days, one daily run a day, the one-time run once.
  const auto prompts = echo->seen();
  const auto count = [&](const std::string& p) { return std::count(prompts.begin(), prompts.end(), p); };
  EXPECT_EQ(count("soon"), 1);
  EXPECT_EQ(count("daily"), 3);
  // Three days hold 3 * 24 * 4 = 288 quarter hours. The count may fall two short, but going over
  // 288 would mean that some time ran twice.
  EXPECT_GE(count("quarter"), 3 * 24 * 4 - 2);
  EXPECT_LE(count("quarter"), 3 * 24 * 4);
  // Each run made a chat, was recorded with a link to it and told about it.
  EXPECT_EQ(model->conversations().size(), prompts.size());
  for (const auto& a : model->automations()) {
    ASSERT_FALSE(a.thread.empty()) << a.name;
    const auto& note = a.thread.back();
    ASSERT_EQ(note.actions.size(), 1u);
    EXPECT_EQ(note.actions[0].title, "Open the chat");
    // open is optional, so it is tested before it is dereferenced; the prefix check also makes the
    // cut at 5, the length of "chat:", valid.
    ASSERT_TRUE(note.actions[0].open && note.actions[0].open->starts_with("chat:"));
    const std::string id = note.actions[0].open->substr(5);
    EXPECT_TRUE(std::any_of(model->conversations().begin(), model->conversations().end(),
                            [&](const core::Conversation& c) { return c.id == id; }));
    EXPECT_TRUE(a.lastRun.has_value());
    EXPECT_TRUE(a.last.starts_with("Last run ")) << a.last;
  }
  const auto& soon = *std::find_if(model->automations().begin(), model->automations().end(),
                                   [](const Automation& a) { return a.name == "Soon"; });
  EXPECT_EQ(soon.thread.back().text, "Done: soon");
  EXPECT_EQ(notes.ran.size(), prompts.size());
  EXPECT_EQ(notes.ran.front().name, "Soon");
  // "In 5 minutes" counted from t0 is t0 plus 300 seconds, so the notice carries the time at which
  // the run was due.
  EXPECT_EQ(notes.ran.front().time, hhmm(t0.adding(300)));
  EXPECT_EQ(toasts.shown.front().first, "Soon ran");
  EXPECT_EQ(toasts.shown.front().second, Toasts::Kind::success);
}

TEST_F(AutomationSchedulerTest, AClockSetBackDuringARunDoesNotRunTheSameTimeAgain) {
  const Date t0 = wakeups.now;
  auto model = start({automation("Morning", "Every day at 09:00", "held", t0)});
  // The wanted time is computed from the trigger, not written down, so the test holds whatever the
  // launch time is.
  const Date nine = *Automation::nextRun("Every day at 09:00", t0);
  wakeups.now = nine;
  // Called directly because advance() would settle, and settling cannot end while the held prompt
  // blocks the run.
  scheduler.tick();
  ASSERT_EQ(scheduler.running(), std::optional<std::string>("Morning"));
  // Six seconds into the run the wall clock is stepped back 90 s, then the run finishes.
  wakeups.now = nine.adding(6 - 90);
  // Has to come before settle(), which would otherwise wait for a reply that nothing lets go.
  echo->release.set_value();
  settle();
  ASSERT_TRUE(model->automations()[0].lastRun.has_value());
  // The clock now shows 08:58:36, 84 seconds before nine. Recording that as the last run would
  // leave 09:00 still ahead and due again, so the record may not lie before the time that was run.
  EXPECT_GE(*model->automations()[0].lastRun, nine);
  EXPECT_FALSE(model->automations()[0].isDue(wakeups.now.adding(90)));
  // Passes 09:00 on the clock for the second time; the single prompt shows that the time was not
  // run again.
  advance(3600);
  EXPECT_EQ(echo->seen(), std::vector<std::string>{"held"});
  // The next morning runs as usual.
  advance(24 * 3600);
  EXPECT_EQ(echo->seen().size(), 2u);
}

TEST_F(AutomationSchedulerTest, PausesFollowTheNextDueTime) {
  const Date t0 = wakeups.now;
  auto model = start({});
  // With nothing to wait for, the pause is at its upper limit of 30 seconds.
  EXPECT_EQ(scheduler.secondsToNextCheck(), 30);
  model->setAutomations({automation("Soon", "In 1 minute", "soon", t0.adding(-50))});
  // Due 60 seconds after a start 50 seconds ago, so 10 seconds remain; the extra half second puts
  // the check just past the due time.
  EXPECT_DOUBLE_EQ(scheduler.secondsToNextCheck(), 10.5);
  model->setAutomations({automation("Late", "In 1 minute", "late", t0.adding(-120))});
  // This one was due 60 seconds ago. An overdue automation gives a short fixed pause, not zero or
  // a negative one.
  EXPECT_EQ(scheduler.secondsToNextCheck(), 5);
  // A blank prompt does not shorten the pause, even with an action.
  model->setAutomations({automation("Blank", "In 1 minute", " \n ", t0.adding(-50))});
  EXPECT_EQ(scheduler.secondsToNextCheck(), 30);
  model->setAutomations({automation("Far", "Every day at 08:00", "far", t0)});
  // The distance from the launch time to 08:00 is not fixed here, so only the limits of 1 and 30
  // seconds are checked.
  EXPECT_LE(scheduler.secondsToNextCheck(), 30);
  EXPECT_GE(scheduler.secondsToNextCheck(), 1);
}

// Two automations come due at the same moment, and the list order decides, not the names. The
// blank one stands first to show that it neither runs nor holds up those behind it.
TEST_F(AutomationSchedulerTest, TiesRunInListOrderAndBlankPromptsNever) {
  const Date t0 = wakeups.now;
  auto model =
      start({automation("Blank", "In 1 minute", "  ", t0), automation("Second", "In 1 minute", "second", t0),
             automation("First", "In 1 minute", "first", t0.adding(0))});
  advance(120);
  EXPECT_EQ(echo->seen(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(model->conversations().size(), 2u);
  EXPECT_TRUE(model->automations()[0].thread.empty());
}

TEST_F(AutomationSchedulerTest, ARunThatSaysNothingIsStillFiledAndNotRepeated) {
  const Date t0 = wakeups.now;
  auto model = start({automation("Quiet", "In 1 minute", "silent", t0)});
  // Due at 60 seconds, with two more for the check that finds it.
  advance(62);
  // An assistant that says nothing still gives a reply (empty), which is filed and recorded.
  EXPECT_EQ(echo->seen().size(), 1u);
  ASSERT_EQ(model->automations()[0].thread.size(), 1u);
  // With no reply text to quote, the note falls back to the time of the run; it still has to be
  // written, or the automation would look as if it had not run.
  EXPECT_TRUE(model->automations()[0].thread[0].text.starts_with("Ran at "))
      << model->automations()[0].thread[0].text;
  advance(10);
  EXPECT_EQ(echo->seen().size(), 1u);
}

TEST_F(AutomationSchedulerTest, WaitsThirtySecondsAfterTheUsersLastSend) {
  const Date t0 = wakeups.now;
  auto model = start({automation("Soon", "In 1 minute", "soon", t0)});
  // The automation is due at 60 seconds, but the quiet time after this send lasts until 55 + 30 =
  // 85. Nothing has run at 70, and the prompt is there at 90.
  model->setLastSend(t0.adding(55));
  advance(70);
  EXPECT_TRUE(echo->seen().empty());
  advance(20);
  EXPECT_EQ(echo->seen(), std::vector<std::string>{"soon"});
}

TEST_F(AutomationSchedulerTest, ApprovalsAreToldApart) {
  const Date t0 = wakeups.now;
  auto model = start({automation("Payroll", "In 1 minute", "approve", t0)});
  advance(70);
  ASSERT_EQ(notes.ran.size(), 1u);
  EXPECT_TRUE(notes.ran[0].needsApproval);
  // A run that waits for the user gets its own sentence and the info kind, where a finished one
  // says "ran" with success.
  EXPECT_EQ(toasts.shown.back().first, "Payroll needs your approval");
  EXPECT_EQ(toasts.shown.back().second, Toasts::Kind::info);
  // "Done" claims more than the window shows: its line on what waits goes first.
  const auto& record = model->automations()[0].thread.back().text;
  EXPECT_TRUE(record.starts_with("Needs your approval: Waiting for your approval: Review.")) << record;
  EXPECT_NE(record.find("Done: approve"), std::string::npos) << record;
}

TEST_F(AutomationSchedulerTest, RemindersFollowTheAutomationsAfterADebounce) {
  const Date t0 = wakeups.now;
  auto model =
      start({automation("Daily", "Every day at 08:00", "daily", t0),
             automation("Off", "Every hour", "off", t0), automation("Manual", "When you run it", "m", t0)});
  // A copy, so the edits reach the model only through setAutomations().
  auto list = model->automations();
  list[1].on = false;
  model->setAutomations(list);
  // Two changes have been made by now, the one in start() and this one, yet nothing is sent until
  // the debounce has passed.
  EXPECT_TRUE(notes.scheduled.empty());
  advance(0.6);
  ASSERT_EQ(notes.scheduled.size(), 1u);  // one refresh for the burst
  const auto due = *Automation::nextRun("Every day at 08:00", t0);
  // Only "Daily" is left: "Off" is switched off and "Manual" has no time. The reminder fires 180
  // seconds after the due time but shows the due time itself, which leaves the run a chance to
  // happen first.
  EXPECT_EQ(notes.scheduled[0],
            (std::vector<AutomationNotes::Reminder>{{"Daily", due.adding(180), hhmm(due)}}));

  // Renamed: the new name is wanted, the old one no more.
  list = model->automations();
  list[0].name = "Morning";
  model->setAutomations(list);
  advance(1);
  ASSERT_EQ(notes.scheduled.back().size(), 1u);
  EXPECT_EQ(notes.scheduled.back()[0].name, "Morning");
}

TEST_F(AutomationSchedulerTest, TapsOpenTheRunChatTheRunOrThePage) {
  const Date t0 = wakeups.now;
  // A tap before any model is attached waits for the first check.
  AutomationScheduler early{{wakeups, notes, toasts, [this] { return wakeups.now; }}};
  early.tapped("Gone", std::nullopt);
  EXPECT_TRUE(toasts.shown.empty());

  // An hourly automation counted from two hours ago is already overdue, so three seconds are
  // enough for its run.
  auto model = start({automation("Hourly", "Every hour", "hourly", t0.adding(-7200))});
  advance(3);
  ASSERT_EQ(model->conversations().size(), 1u);
  const std::string chat = model->conversations()[0].id;

  // Moves away from the run's chat; otherwise it would already be the current one and the tap
  // would prove nothing.
  model->newChat(std::nullopt);
  scheduler.tapped("Whatever", chat);  // a ran notice whose chat exists opens it, automation or not
  EXPECT_EQ(model->currentID(), chat);

  scheduler.tapped("Gone", std::nullopt);
  EXPECT_EQ(toasts.shown.back().first, "That automation was deleted");

  // Not due: its newest run chat that still exists, else its page.
  model->newChat(std::nullopt);
  // The chat named in the tap does not exist, so the tap falls back to the newest chat still
  // linked from the automation's thread.
  scheduler.tapped("Hourly", std::string("deleted-chat"));
  EXPECT_EQ(model->currentID(), chat);
  // With its only run chat gone, the same tap has just the automation's page left to open.
  model->deleteConversation(chat);
  scheduler.tapped("Hourly", std::nullopt);
  EXPECT_EQ(model->route(), Route::automations);
  EXPECT_EQ(model->automationOpen(), AppModel::AutomationOpen(AppModel::ExistingAutomation{"Hourly"}));

  // Due while the user just sent: waits, then opens the run's chat when it finishes.
  wakeups.now = wakeups.now.adding(3600);
  model->setLastSend(wakeups.now);
  scheduler.tapped("Hourly", std::nullopt);
  EXPECT_EQ(toasts.shown.back().first, "Hourly runs as soon as Brisel is free");
  EXPECT_EQ(toasts.shown.back().second, Toasts::Kind::progress);
  advance(31);
  // The earlier chat was deleted, so the one counted here comes from the new run, and the waiting
  // tap has made it current.
  ASSERT_EQ(model->conversations().size(), 1u);
  EXPECT_EQ(model->currentID(), model->conversations()[0].id);
}

}  // namespace
}  // namespace brisel::app::test
