/*
 * A new thread turns each sentence into a draft card and stores nothing until a card is saved; a
 * thread on a saved automation changes, pauses or runs it by message. The tests drive both over an
 * AppModel with fake services. User messages show at once, while answers wait as jobs on main
 * until drain() or runOne(), so the state in between can be checked too. A test puts its
 * automations in the model before it opens a thread, sends sentences, drains, then compares the
 * thread's items with what the model stored.
 */
#include "app/automations/AutomationThread.h"
#include "app/AppModelFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <chrono>

namespace brisel::app::test {
namespace {

using namespace std::chrono_literals;
using Thread = AutomationThread;

// The clock stands at Sunday 21 December 2025, 08:53:20 UTC; the user's calendar is UTC in en_US.
class AutomationThreadTest : public AppModelTest {
 protected:
  // Tests that need automations either assign a new model from start() or fill this empty one with
  // setAutomations().
  void SetUp() override { model = start({}); }

  // The caller's assignment destroys the old model after the new one is built, so for a moment
  // both exist. That is why the scheduler is detached before anything else happens here.
  std::unique_ptr<AppModel> start(std::vector<Automation> list) {
    scheduler.attached = nullptr;  // the scheduler serves the newest model
    auto s = services();
    // Expected texts such as "Sun 08:58" and "Mon 07:00" depend on time zone and locale. The
    // calendar has to be set before s is moved into the model.
    s.calendar = [] { return UserCalendar("UTC", "en_US"); };
    auto made = std::make_unique<AppModel>(std::move(s));
    made->setAutomations(std::move(list));
    return made;
  }
  // A thread whose pauses are recorded and whose replies wait on the main loop until it is drained.
  std::unique_ptr<Thread> open(AppModel::AutomationOpen start) {
    // The thread gets *model as it is at this call, so a test that replaces the model must do so
    // before opening. In the loops the previous thread goes out of scope before the next pass
    // assigns a new model.
    auto thread = std::make_unique<Thread>(
        Thread::Services{*model, std::move(start), [this](std::chrono::milliseconds delay, auto job) {
                           // The delay is noted but not waited for: the job runs whenever main is
                           // drained. A changed pause therefore shows up in delays and nowhere
                           // else.
                           delays.push_back(delay);
                           main.post(std::move(job));
                         }});
    // Loading sends the opening sentence, so for a NewAutomation with text the list already holds
    // one message, and delays one entry, when open() returns.
    thread->load();
    return thread;
  }
  // An automation that is on gets the fixture's launch time as since; one that is off has none.
  // Action and prompt start out equal, and the command test expects them to stay equal after a
  // change.
  static Automation automation(std::string name, std::string trigger, bool on) {
    Automation a;
    a.name = std::move(name);
    a.trigger = std::move(trigger);
    a.action = "Brief me";
    a.prompt = "Brief me";
    a.limit = "No spending";
    a.on = on;
    a.last = "Not run yet";
    if (on) a.since = platform::Date{launchTime};
    return a;
  }
  // The list as lines: "> " for the user's messages, "< " for replies and records, "[trigger]" for
  // draft cards.
  static std::vector<std::string> lines(const Thread& thread) {
    // An item that is not a Message is read as a DraftItem; std::get throws if it is some other
    // kind.
    std::vector<std::string> out;
    for (const auto& item : thread.items()) {
      if (const auto* m = std::get_if<core::Message>(&item))
        out.push_back((m->role == core::Message::Role::user ? "> " : "< ") + m->text);
      else
        out.push_back("[" + std::get<Thread::DraftItem>(item).draft.trigger + "]");
    }
    return out;
  }
  // Names are compared exactly, including letter case. An empty result means either that no
  // automation has the name or that its thread has no messages, so it cannot prove that the
  // automation exists.
  static std::vector<std::string> stored(const AppModel& model, const std::string& name) {
    for (const auto& a : model.automations()) {
      if (a.name != name) continue;
      std::vector<std::string> out;
      for (const auto& m : a.thread)
        out.push_back((m.role == core::Message::Role::user ? "> " : "< ") + m.text);
      return out;
    }
    return {};
  }
  // Keeps the texts and drops the kinds; tests that care about the kind read toasts.shown
  // directly.
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> out;
    for (const auto& t : toasts.shown) out.push_back(t.first);
    return out;
  }

  std::unique_ptr<AppModel> model;
  // Grows for the whole test, so a test clears it just before the step whose pause it checks.
  std::vector<std::chrono::milliseconds> delays;
};

TEST_F(AutomationThreadTest, ASentenceGivesADraftHalfASecondLater) {
  auto thread = open(AppModel::NewAutomation{"every day at 7 check gas"});
  EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> every day at 7 check gas"}));
  EXPECT_TRUE(thread->typing());
  EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{500ms});
  main.drain();
  EXPECT_FALSE(thread->typing());
  EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> every day at 7 check gas", "[Every day 07:00]"}));
  const auto& card = std::get<Thread::DraftItem>(thread->items()[1]);
  // The card holds exactly what AutomationDraft::from() makes of the sentence.
  EXPECT_EQ(card.draft, AutomationDraft::from("every day at 7 check gas"));
  // Loading again does nothing; nothing is stored before saving.
  thread->load();
  // If the second load() sent the sentence again, its message would be added at once and the count
  // would be 3, so no drain is needed to see it.
  EXPECT_EQ(thread->count(), 2);
  EXPECT_TRUE(model->automations().empty());
  EXPECT_FALSE(thread->name().has_value());
}

TEST_F(AutomationThreadTest, ThreeSentencesGiveThreeCards) {
  auto thread = open(AppModel::NewAutomation{""});
  EXPECT_EQ(thread->count(), 0);
  EXPECT_FALSE(thread->typing());
  // All three are sent before an answer can land, so the list ends up with three messages followed
  // by three cards. An answer goes to the end of the list, not below its own sentence.
  thread->send("every day at 7 check gas");
  thread->send("every day at 7 check gas");
  thread->send("every hour check BTC");
  EXPECT_TRUE(thread->typing());
  // Typing ends when the first answer lands, while the others still wait.
  ASSERT_TRUE(main.runOne());
  EXPECT_FALSE(thread->typing());
  main.drain();
  EXPECT_EQ(lines(*thread),
            (std::vector<std::string>{"> every day at 7 check gas", "> every day at 7 check gas",
                                      "> every hour check BTC", "[Every day 07:00]", "[Every day 07:00]",
                                      "[Every hour]"}));
  // Two cards of one sentence are two items.
  EXPECT_NE(Thread::id(thread->items()[3]), Thread::id(thread->items()[4]));
  // The first two cards come from the same sentence and show the same text, yet they must compare
  // unequal, so equality has to take more than the draft into account.
  EXPECT_NE(thread->items()[3], thread->items()[4]);
}

TEST_F(AutomationThreadTest, SaveNumbersATakenNameAndCarriesTheConversationOver) {
  // The draft's name would be "Check gas". That is taken, and so is "Check gas 2", so the next
  // number tried is 3.
  model->setAutomations({automation("Check gas", "Every hour", true),
                         automation("Check gas 2", "Every hour", true),
                         automation("check gas 3", "Every hour", true)});
  auto thread = open(AppModel::NewAutomation{"every day at 7 check gas"});
  thread->send("make it at 7");
  main.drain();
  // The list is two messages at 0 and 1, then two cards at 2 and 3. saveDraftAt() takes an index
  // into this whole list, so 2 means the first card.
  ASSERT_EQ(thread->count(), 4);
  // Sending already recorded its own pauses. Clearing both lists leaves just what the save causes.
  delays.clear();
  toasts.shown.clear();
  // Only the difference is compared, since setting up the automations may already have asked for
  // permission.
  const int asked = scheduler.permissionRequests;
  thread->saveDraftAt(2);

  // "check gas 3" differs only in letter case: the name is free.
  EXPECT_EQ(thread->name(), "Check gas 3");
  // The new automation is placed in front of the three existing ones. It is copied here, so the
  // reply stored by the later drain does not alter what is checked.
  const Automation saved = model->automations().front();
  EXPECT_EQ(saved.name, "Check gas 3");
  EXPECT_EQ(saved.trigger, "Every day 07:00");
  EXPECT_EQ(saved.prompt, "Check gas");
  EXPECT_EQ(saved.action, "Check gas");
  EXPECT_EQ(saved.limit, "No spending");
  EXPECT_TRUE(saved.on);
  EXPECT_EQ(saved.since, platform::Date{launchTime});
  EXPECT_EQ(saved.last, "Not run yet");
  EXPECT_FALSE(saved.lastRun.has_value());
  EXPECT_EQ(scheduler.permissionRequests, asked + 1);
  EXPECT_EQ(
      toasts.shown,
      (std::vector<std::pair<std::string, std::optional<Toasts::Kind>>>{{"Automation saved", std::nullopt}}));
  // The confirmation after a save waits 300 ms, where the answer to a sentence waits 500 ms.
  EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{300ms});
  main.drain();
  // The clock reads Sunday 08:53, so 07:00 has passed for today and the next run is Monday.
  const std::string reply =
      "< Saved. Next run Mon 07:00. It runs on this computer while Brisel is open. Reply here to change the "
      "time or the prompt.";
  // Draft cards stay on screen and are never stored.
  EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> every day at 7 check gas", "> make it at 7",
                                                      "[Every day 07:00]", "[Every day 07:00]", reply}));
  // The messages sent before the save move into the new automation, and the confirmation is added
  // after them. The screen has five items and the store three.
  EXPECT_EQ(stored(*model, "Check gas 3"),
            (std::vector<std::string>{"> every day at 7 check gas", "> make it at 7", reply}));
}

TEST_F(AutomationThreadTest, SaveWithoutATimeOrWithARelativeOne) {
  struct Case {
    std::string sentence;
    std::string trigger;
    bool on;
    std::string reply;
  };
  // A sentence without a time saves an automation that is off, with since empty. With one it is
  // on: 08:53:20 plus 5 minutes is 08:58:20, kept to the minute as "Once at 08:58".
  const std::vector<Case> cases{
      {"tell me a joke", "When you run it", false,
       "Saved. It runs when you press Run now. Reply here to change the prompt, or give it a time."},
      // Counted from now, fixed to the time it names.
      {"in 5 min remind me to stretch", "Once at 08:58", true,
       "Saved. Next run Sun 08:58. It runs on this computer while Brisel is open. Reply here to change the "
       "time or the prompt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    // A new model for each case means front() is the automation this case saved, with no name
    // clash from the case before.
    model = start({});
    auto thread = open(AppModel::NewAutomation{c.sentence});
    main.drain();
    // Item 0 is the sentence and item 1 its card.
    thread->saveDraftAt(1);
    main.drain();
    const auto& saved = model->automations().front();
    EXPECT_EQ(saved.trigger, c.trigger);
    EXPECT_EQ(saved.on, c.on);
    EXPECT_EQ(saved.since.has_value(), c.on);
    EXPECT_EQ(lines(*thread).back(), "< " + c.reply);
  }
}

// A saved automation changed by message: each case starts from one automation and one sentence.
TEST_F(AutomationThreadTest, CommandsRunPauseResumeAndChangeTheAutomation) {
  // promptAfter defaults to the prompt that automation() sets, so a row that leaves it out checks
  // that the prompt did not change. reply is dereferenced in the loop, so each row must give one.
  struct Case {
    std::string sentence;
    std::string trigger;  // before
    bool on;              // before
    std::optional<std::string> reply;
    std::string triggerAfter;
    bool onAfter;
    std::string promptAfter = "Brief me";
    std::optional<platform::Date> lastRun = std::nullopt;
  };
  const platform::Date now{launchTime};
  // A new schedule switches on an automation that had none, but one that was paused stays paused:
  // "every day at 7" turns "When you run it" on and leaves a paused "Every hour" off. Next runs
  // follow from Sunday 08:53, so 09:00 is still today and 07:00 is Monday. The "unpause" row has a
  // last run a day ahead of the clock, which leaves "Once at 09:00" without a next run, so its
  // reply names none.
  const std::vector<Case> cases{
      // Pause, also when words follow; a sentence that only contains the word is a new prompt.
      {"pause", "Every hour", true, "Paused. It won't run until you switch it back on.", "Every hour", false},
      {"Stop sending me news", "Every hour", true, "Paused. It won't run until you switch it back on.",
       "Every hour", false},
      {"turn it off", "Every hour", false, "It's already paused.", "Every hour", false},
      {"switch off", "When you run it", false,
       "It only runs when you press Run now, so there's nothing to pause.", "When you run it", false},
      {"please stop", "Every hour", true, "Updated. Each run now asks: please stop", "Every hour", true,
       "please stop"},
      // Resume: a command even with a schedule after it.
      {"resume", "Every day 09:00", false, "On again. Next run Sun 09:00.", "Every day 09:00", true},
      {"Start every day at 9", "Every day 10:00", false, "On again. Next run Sun 10:00.", "Every day 10:00",
       true},
      {"unpause", "Once at 09:00", false, "On again.", "Once at 09:00", true, "Brief me", now.adding(86400)},
      {"turn on", "Every day 09:00", true, "It's already on. Next run Sun 09:00.", "Every day 09:00", true},
      {"switch it on", "When you run it", false,
       "It has no schedule yet. Tell me when to run it, for example \"every day at 8\".", "When you run it",
       false},
      // Schedule words: a new time, with or without a new prompt.
      {"Every day at 7", "When you run it", false, "Updated. Every day 07:00. Next run Mon 07:00.",
       "Every day 07:00", true},
      {"every day at 7", "Every hour", false, "Updated. Every day 07:00. Paused.", "Every day 07:00", false},
      {"every day at 7, summarise my portfolio", "Every hour", true,
       "Updated. Every day 07:00. Next run Mon 07:00. Each run asks: Summarise my portfolio.",
       "Every day 07:00", true, "Summarise my portfolio"},
      {"in 5 min", "When you run it", false, "Updated. Once at 08:58. Next run Sun 08:58.", "Once at 08:58",
       true},
      {"every 2 hours check gas", "Every hour", true,
       "Updated. Every hour. Next run Sun 09:00. Brisel can't plan \"every 2 hours\" yet, so it runs when "
       "you "
       "press Run now.",
       "Every hour", true},
      {"teach me", "When you run it", false, "Updated. Runs when you press Run now.", "When you run it",
       false},
      // No schedule words: the sentence, as typed, is the new prompt.
      {"Summarise my open positions", "Every hour", true,
       "Updated. Each run now asks: Summarise my open positions", "Every hour", true,
       "Summarise my open positions"},
      {" run it now", "Every hour", true, "Updated. Each run now asks:  run it now", "Every hour", true,
       " run it now"},
      {"run it now please", "Every hour", true, "Updated. Each run now asks: run it now please", "Every hour",
       true, "run it now please"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    Automation a = automation("Brief", c.trigger, c.on);
    a.since = now.adding(-60);
    a.lastRun = c.lastRun;
    model = start({a});
    auto thread = open(AppModel::ExistingAutomation{"Brief"});
    // Leaves just the pause of the reply to this sentence.
    delays.clear();
    thread->send(c.sentence);
    EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{500ms});
    EXPECT_TRUE(thread->typing());
    main.drain();
    // One list serves for both screen and store: on a saved automation the sentence and its reply
    // are both stored, and no draft card appears.
    const std::vector<std::string> expected{"> " + c.sentence, "< " + *c.reply};
    EXPECT_EQ(lines(*thread), expected);
    EXPECT_EQ(stored(*model, "Brief"), expected);
    const auto& after = model->automations().front();
    EXPECT_EQ(after.trigger, c.triggerAfter);
    EXPECT_EQ(after.on, c.onAfter);
    EXPECT_EQ(after.prompt, c.promptAfter);
    EXPECT_EQ(after.action, c.promptAfter);
    // The reply is a note.
    const auto& reply = std::get<core::Message>(thread->items()[1]);
    EXPECT_TRUE(reply.note);
    EXPECT_EQ(reply.role, core::Message::Role::assistant);
  }
}

// There is no drain here. The change to the automation, its since and the permission request all
// take place inside send(); just the reply is delayed. since was empty before, because the
// automation was off.
TEST_F(AutomationThreadTest, ANewScheduleCountsFromNow) {
  // The model the scheduler serves.
  model->setAutomations({automation("Brief", "When you run it", false)});
  auto thread = open(AppModel::ExistingAutomation{"Brief"});
  const int asked = scheduler.permissionRequests;
  thread->send("every day at 7");
  EXPECT_EQ(model->automations().front().since, platform::Date{launchTime});
  EXPECT_EQ(scheduler.permissionRequests, asked + 1);
}

TEST_F(AutomationThreadTest, RunCommandsRunWithoutAReplyAndTheRunAppearsOnce) {
  // Letter case and a closing "!" or "." do not matter. A leading space or an extra word does: the
  // table above expects " run it now" and "run it now please" to become prompts.
  for (const std::string sentence : {"Run it now", "run", "test it!", "RUN NOW."}) {
    SCOPED_TRACE(sentence);
    // Each run leaves the model busy, so every sentence needs a model of its own.
    model = start({automation("Brief", "Every hour", true)});
    auto thread = open(AppModel::ExistingAutomation{"Brief"});
    delays.clear();
    thread->send(sentence);
    // No reply is scheduled. The record of the run is in the list as soon as send() returns,
    // without a drain.
    EXPECT_TRUE(delays.empty());
    EXPECT_FALSE(thread->typing());
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> " + sentence, "< Sent to Brisel in a new chat."}));
    EXPECT_EQ(stored(*model, "Brief"), lines(*thread));
  }
}

TEST_F(AutomationThreadTest, ARunRecordedWhileTheThreadIsOpenAppearsOnce) {
  Automation a = automation("Brief", "Every hour", true);
  // Messages already stored are shown when the thread opens, without being sent again.
  a.thread = {AutomationThread::userMessage("every hour brief me")};
  model = start({a});
  auto thread = open(AppModel::ExistingAutomation{"Brief"});
  EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> every hour brief me"}));
  core::Message reply;
  reply.text = "Markets are calm.";
  // The open thread picks up the recorded run from the model by itself. The next two steps make it
  // compare its list with the stored one again, which would double the row if messages it already
  // shows were not skipped.
  model->recordRun("Brief", "chat-9", reply, false, platform::Date{launchTime});
  model->setAutomations(model->automations());  // another assignment, same thread
  thread->syncThread();
  EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> every hour brief me", "< Markets are calm."}));
  // The chat that recordRun() was given can be read back from the message, which is how a run's
  // row finds its chat.
  EXPECT_EQ(Thread::chatID(std::get<core::Message>(thread->items()[1])), "chat-9");
  // Another automation's run does not reach this thread.
  model->setAutomations({model->automations().front(), automation("Other", "Every hour", true)});
  model->recordRun("Other", "chat-10", reply, false, platform::Date{launchTime});
  EXPECT_EQ(thread->count(), 2);
}

TEST_F(AutomationThreadTest, ASentenceToAGoneAutomationStartsANewOne) {
  model = start({automation("Brief", "Every hour", true)});
  auto thread = open(AppModel::ExistingAutomation{"Brief"});
  model->deleteAutomation("Brief");
  // With the automation gone, "pause" is no longer a command. It is read as the first sentence of
  // a new automation, has no time in it, and so gives a "When you run it" card.
  thread->send("pause");
  main.drain();
  EXPECT_EQ(lines(*thread), (std::vector<std::string>{"> pause", "[When you run it]"}));
  EXPECT_TRUE(model->automations().empty());
}

TEST_F(AutomationThreadTest, AReplyThatLandsAfterTheThreadWentIsStoredByName) {
  model = start({automation("Brief", "Every hour", true)});
  auto thread = open(AppModel::ExistingAutomation{"Brief"});
  thread->send("pause");
  // The message is stored by now, and the reply job is still queued. The job therefore has to work
  // without the thread and find the automation through its name in the model.
  thread.reset();
  main.drain();
  EXPECT_EQ(stored(*model, "Brief"),
            (std::vector<std::string>{"> pause", "< Paused. It won't run until you switch it back on."}));
  // A new automation's draft goes with its screen.
  auto fresh = open(AppModel::NewAutomation{"every hour check BTC"});
  // This thread has no automation to store anything in, so its queued job must end without effect
  // once the thread is gone.
  fresh.reset();
  EXPECT_NO_FATAL_FAILURE(main.drain());
}

TEST_F(AutomationThreadTest, AppendAndChangeReachOnlyTheNamedAutomation) {
  model = start({automation("Brief", "Every hour", true)});
  auto fresh = open(AppModel::NewAutomation{""});
  // Before a save the thread has no name. append() then reaches the screen alone, and
  // setAutomation() does not call through to an automation, so "Brief" keeps its empty thread and
  // stays on.
  fresh->append(AutomationThread::reply("only on screen"));
  fresh->setAutomation([](Automation& a) { a.on = false; });
  EXPECT_EQ(fresh->count(), 1);
  EXPECT_TRUE(model->automations().front().thread.empty());
  EXPECT_TRUE(model->automations().front().on);
  auto existing = open(AppModel::ExistingAutomation{"Brief"});
  existing->setAutomation([](Automation& a) { a.on = false; });
  EXPECT_FALSE(model->automations().front().on);
}

TEST_F(AutomationThreadTest, TheListGrowsRowByRowAndFollowsTheChats) {
  auto thread = open(AppModel::NewAutomation{""});
  auto* list = qobject_cast<RecordListModel*>(thread->list());
  ASSERT_NE(list, nullptr);
  // The tester checks the model's rows and signals against Qt's rules as they change, and aborts
  // the test on the first breach.
  QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Views drop their state, such as the selection, on a reset, so the list must grow by
  // insertions. Three messages and three cards make six of them, and the reset count must still be
  // 0 at the end of the test.
  QSignalSpy resets(list, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(list, &QAbstractItemModel::rowsInserted);
  EXPECT_EQ(thread->title(), "New automation");
  EXPECT_EQ(thread->placeholder(), "Describe an automation");
  EXPECT_FALSE(thread->saved());

  thread->send("in 5 min remind me to stretch");
  thread->send("tell me a joke");
  thread->send("every monday and friday at 10:30 check my positions");
  main.drain();
  ASSERT_EQ(list->count(), 6);
  EXPECT_EQ(inserts.count(), 6);
  EXPECT_EQ(resets.count(), 0);
  // Fetches the row anew on each call, so the checks further down see current values after a save
  // or a deletion.
  const auto row = [&](int i) { return list->get(i); };
  EXPECT_EQ(row(0)["kind"], "message");
  EXPECT_EQ(row(0)["role"], "user");
  EXPECT_EQ(row(3)["kind"], "draft");
  EXPECT_EQ(row(3)["index"], 3);
  // Until it is saved, the card keeps the time relative. Saving fixes it, and the schedule line
  // below then reads "Once at 08:58".
  EXPECT_EQ(row(3)["when"], "In 5 minutes");
  EXPECT_EQ(row(3)["firstRun"], "in 5 minutes after you save");
  EXPECT_EQ(
      row(3)["draftNote"],
      "Runs on this computer while Brisel is open, each time in a new chat. If Brisel is closed, you get a "
      "reminder and it runs when you open it.");
  EXPECT_EQ(row(4)["when"], "When you press Run now");
  EXPECT_FALSE(row(4)["scheduled"].toBool());
  EXPECT_EQ(row(4)["firstRun"], "");
  EXPECT_EQ(row(4)["draftNote"], "It runs when you press Run now.");
  EXPECT_EQ(row(5)["draftNote"],
            "Brisel can't plan \"Monday and Friday\" yet, so it runs when you press Run now.");

  // Saved: every card turns saved together, the header and the composer take the saved texts.
  QSignalSpy changed(thread.get(), &Thread::automationChanged);
  thread->saveDraftAt(3);
  // At least one signal is required; how many the save emits is left open.
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(thread->saved());
  EXPECT_EQ(thread->title(), "Remind me to stretch");
  EXPECT_EQ(thread->scheduleLine(), "Once at 08:58. Next run Sun 08:58");
  EXPECT_TRUE(thread->scheduled());
  EXPECT_TRUE(thread->isOn());
  EXPECT_EQ(thread->placeholder(), "Change the time or the prompt, or \"run it now\"");
  EXPECT_EQ(thread->dictation(), "Run it now");

  // "Edit" asks what to change after 300 ms.
  delays.clear();
  thread->editDraft();
  EXPECT_TRUE(thread->typing());
  EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{300ms});
  main.drain();
  EXPECT_EQ(lines(*thread).back(), "< Tell me what to change: the time or what to ask.");

  // A run's row shows its chat while it exists, and what was recorded once it is gone.
  core::Message answer;
  answer.role = core::Message::Role::assistant;
  answer.text = "Stretch **now**.";
  // The chat has to exist before the run is recorded, so that the row can link to it while it is
  // there.
  model->setConversations({conversation("c1", "Stretch", std::nullopt, {answer})});
  model->recordRun("Remind me to stretch", "c1", answer, true, platform::Date{launchTime});
  const int last = list->count() - 1;
  EXPECT_EQ(row(last)["kind"], "run");
  EXPECT_EQ(row(last)["chat"], "c1");
  // The line is plain text: the Markdown stars around "now" are removed.
  EXPECT_EQ(row(last)["line"], "Stretch now.");
  EXPECT_TRUE(row(last)["needsApproval"].toBool());
  // Deleting the chat empties the row's link but leaves the row and its line in place, so the
  // index in last still holds.
  model->deleteConversation("c1");
  EXPECT_EQ(row(last)["chat"], "");
  EXPECT_EQ(row(last)["line"], "Stretch now.");
  EXPECT_EQ(resets.count(), 0);
}

TEST_F(AutomationThreadTest, MessagesAreDrawnAsTypedAndAnEmptySentenceIsNone) {
  auto thread = open(AppModel::NewAutomation{""});
  auto* list = qobject_cast<RecordListModel*>(thread->list());
  // Empty input adds no message and starts no typing, so no answer is pending either.
  thread->sendText("");
  EXPECT_EQ(thread->count(), 0);
  EXPECT_FALSE(thread->typing());
  thread->sendText("<b>every</b> day & night\nat 7");
  main.drain();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->get(0)["form"], "user");
  // text is the sentence unchanged. richText escapes the markup characters and turns the line
  // break into <br>, so typed tags show as characters rather than taking effect.
  EXPECT_EQ(list->get(0)["text"], "<b>every</b> day & night\nat 7");
  EXPECT_EQ(list->get(0)["richText"], "&lt;b&gt;every&lt;/b&gt; day &amp; night<br>at 7");
  // Every row has every value, whatever its kind.
  EXPECT_EQ(list->get(1)["form"], "");
  EXPECT_EQ(list->get(1)["run"], "");
  thread->editDraft();
  main.drain();
  EXPECT_EQ(list->get(2)["form"], "note");
}

TEST_F(AutomationThreadTest, ARenameFromTheEditorFollowsTheAutomation) {
  // Saved from a new editor: the open value stays "new", and the thread follows by itself.
  auto thread = open(AppModel::NewAutomation{"in 5 min remind me to stretch"});
  model->setAutomationOpen(AppModel::NewAutomation{"in 5 min remind me to stretch"});
  main.drain();
  thread->saveDraftAt(1);
  main.drain();
  ASSERT_EQ(thread->name(), "Remind me to stretch");
  // Works on a copy of the current list, so the automation just saved is still there when "Taken"
  // is added.
  model->setAutomations([&] {
    auto list = model->automations();
    list.push_back(automation("Taken", "Every hour", true));
    return list;
  }());

  struct Case {
    const char* to;
    const char* name;  // the thread's name afterwards
    const char* toast;
  };
  // The rows share one thread and depend on their order. "Taken" is refused, and the blank name
  // changes nothing and shows no toast, so the last toast is still the one from the row before.
  // Spaces around "  Stretch  " are cut, and "stretch" is accepted although it differs from the
  // current name only in case.
  const Case cases[] = {
      {"Taken", "Remind me to stretch", "Another automation has that name"},
      {"  ", "Remind me to stretch", "Another automation has that name"},  // nothing new is shown
      {"  Stretch  ", "Stretch", "Renamed"},
      {"stretch", "stretch", "Renamed"},
  };
  for (const auto& c : cases) {
    thread->rename(QString::fromUtf8(c.to));
    EXPECT_EQ(thread->name(), c.name) << c.to;
    EXPECT_TRUE(thread->saved()) << c.to;
    EXPECT_EQ(toastTexts().back(), c.toast) << c.to;
  }
  EXPECT_EQ(thread->title(), "stretch");
  // The model still holds the value the editor was opened with, so the thread's own name is what
  // ties it to the automation after a save or rename.
  EXPECT_TRUE(std::holds_alternative<AppModel::NewAutomation>(*model->automationOpen()));
  // A name is bounded where it is typed, and the editor follows the name the automation keeps.
  thread->rename(QString(10'000, 'w'));
  // Of the 10,000 characters, the first 200 are kept.
  EXPECT_EQ(thread->name(), std::string(200, 'w'));
  EXPECT_EQ(toastTexts().back(), "Renamed");
  thread->rename("stretch");
  EXPECT_EQ(thread->name(), "stretch");

  // While the scheduler runs it, the rename is refused and the editor stays.
  scheduler.runningName = "stretch";
  thread->rename("Later");
  EXPECT_EQ(thread->name(), "stretch");
  EXPECT_EQ(toastTexts().back(), "Wait for this run to finish");
}

TEST_F(AutomationThreadTest, ARunsRowOpensItsChatOrSaysItIsGone) {
  model = start({automation("Brief", "Every hour", true)});
  core::Message answer;
  answer.role = core::Message::Role::assistant;
  answer.text = "Done.";
  model->setConversations({conversation("c1", "Brief", std::nullopt, {answer})});
  // Recorded before the thread opens, so the run is item 0. The sentence and its reply follow as
  // items 1 and 2, which gives the count of 3.
  model->recordRun("Brief", "c1", answer, false, platform::Date{launchTime});
  auto thread = open(AppModel::ExistingAutomation{"Brief"});
  thread->send("Summarise my open positions");
  main.drain();
  ASSERT_EQ(thread->count(), 3);
  thread->openRunAt(1);  // not a run: nothing
  // An index past the end is ignored as well, with no chat opened.
  thread->openRunAt(7);
  EXPECT_EQ(model->currentID(), std::nullopt);
  thread->openRunAt(0);
  EXPECT_EQ(model->currentID(), "c1");
  EXPECT_EQ(model->route(), Route::home);
  model->deleteConversation("c1");
  // Counted after the deletion, so a toast from deleting would not be mistaken for the one from
  // openRunAt().
  const auto before = toasts.shown.size();
  thread->openRunAt(0);
  ASSERT_EQ(toasts.shown.size(), before + 1);
  EXPECT_EQ(toasts.shown.back().first, "That chat was deleted");
  EXPECT_EQ(toasts.shown.back().second, Toasts::Kind::info);
}

TEST(AutomationThreadItems, ChatIDReadsTheFirstChatLink) {
  // Makes a message with one action per entry, in order; nullopt stands for an action without a
  // link.
  const auto withLinks = [](std::vector<std::optional<std::string>> links) {
    core::Message m;
    for (auto& link : links) {
      core::Action a;
      a.title = "Go";
      a.open = std::move(link);
      m.actions.push_back(std::move(a));
    }
    return m;
  };
  EXPECT_EQ(Thread::chatID(withLinks({})), std::nullopt);
  EXPECT_EQ(Thread::chatID(withLinks({std::nullopt, "batch:1"})), std::nullopt);
  // Actions without a link and links of another kind are passed over, and the first "chat:" link
  // wins, so "chat:b" is not reached.
  EXPECT_EQ(Thread::chatID(withLinks({std::nullopt, "batch:1", "chat:a", "chat:b"})), "a");
  // A link with nothing after the prefix still counts and gives an empty id, which differs from
  // nullopt for no chat link.
  EXPECT_EQ(Thread::chatID(withLinks({"chat:"})), "");
  // The prefix is matched by case, so "Chat:x" is skipped and the id is "y".
  EXPECT_EQ(Thread::chatID(withLinks({"Chat:x", "chat:y"})), "y");
}

}  // namespace
}  // namespace brisel::app::test
