/*
 * Drives AppModel through the rules that build up a reply and through the life of an automation:
 * run, record, rename, delete and switch on or off. The reply rules are static functions applied
 * to a bare core::Message. The other tests mostly load automations into a model, call one action,
 * then read back the list, the toasts and the scheduler's counters. Toasts and scheduler belong to
 * the fixture and are shared by the models a test builds, so tests clear them or compare counts
 * before and after. Times are worked out from launchTime, and automations are found by name.
 */
#include "app/AppModelFixture.h"
#include "core/records/Card.h"
#include "core/text/TextPattern.h"

namespace brisel::app::test {
namespace {

// Adds whole pieces, so a piece made of several code points is never split. A count of zero gives
// an empty string.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Leaves approval unset, so in the approval tests the prefix of open alone decides unless a test
// adds an approval itself.
core::Action link(std::string open) {
  core::Action a;
  a.title = "Go";
  a.open = std::move(open);
  return a;
}

// One message carries through the whole test, so each check rests on the folds above it and the
// steps can't be reordered.
TEST(ReplyRules, FoldPutsEachEventInItsPlace) {
  core::Message m;
  AppModel::fold(core::AgentEvent::status("Thinking about it"), m);
  AppModel::fold(core::AgentEvent::status("Checking the price\u2026"), m);
  AppModel::fold(core::AgentEvent::status("Checking the price\u2026"), m);
  EXPECT_EQ(m.status, "Checking the price\u2026");
  // The first status has no closing ellipsis and stays out of tools. The other two lose theirs and
  // are both kept, so repeats are not merged.
  EXPECT_EQ(m.tools, (std::vector<std::string>{"Checking the price", "Checking the price"}));
  // Folding a step count also clears the live status.
  AppModel::fold(core::AgentEvent::steps(2), m);
  EXPECT_EQ(m.steps, 2);
  EXPECT_FALSE(m.status.has_value());

  AppModel::fold(core::AgentEvent::text("Hello"), m);
  AppModel::fold(core::AgentEvent::text(" there"), m);
  EXPECT_EQ(m.text, "Hello there");
  AppModel::fold(core::AgentEvent::block(core::TextBlock{"Block"}), m);
  // Text joins the last block while that is a TextBlock. Otherwise it is appended to m.text, as it
  // was before the block came and is again once an ActionsBlock stands last.
  AppModel::fold(core::AgentEvent::text(" more"), m);
  EXPECT_EQ(std::get<core::TextBlock>(m.blocks.back()).value, "Block more");
  EXPECT_EQ(m.text, "Hello there");
  AppModel::fold(core::AgentEvent::block(core::ActionsBlock{{link("chat:1")}}), m);
  AppModel::fold(core::AgentEvent::text("!"), m);
  EXPECT_EQ(m.text, "Hello there!");

  AppModel::fold(core::AgentEvent::actions({link("a:1"), link("a:2")}), m);
  // A later actions event replaces the earlier list instead of adding to it, so a:1 and a:2 are
  // gone.
  AppModel::fold(core::AgentEvent::actions({link("a:3")}), m);
  ASSERT_EQ(m.actions.size(), 1u);
  EXPECT_EQ(m.actions[0].open, "a:3");
}

TEST(ReplyRules, NeedsApprovalLooksAtActionsCardsAndBlocks) {
  core::Message plain;
  plain.actions = {link("chat:12")};
  EXPECT_FALSE(AppModel::needsApproval(plain));
  for (const char* open : {"batch:1", "earn-deposit:x", "agent-swap:y"}) {
    core::Message m;
    // The link that needs approval is second in its block, and the block is second in the message,
    // so a rule that looked at just the first of either would fail here.
    m.blocks = {core::TextBlock{"t"}, core::ActionsBlock{{link("chat:1"), link(open)}}};
    EXPECT_TRUE(AppModel::needsApproval(m)) << open;
    core::Message direct;
    direct.actions = {link(open)};
    EXPECT_TRUE(AppModel::needsApproval(direct)) << open;
  }
  core::Message approval;
  core::Action review = link("chat:1");
  // An approval on the action is enough by itself: a chat link without one gave false above.
  review.approval = core::Approval{};
  approval.actions = {review};
  EXPECT_TRUE(AppModel::needsApproval(approval));
}

TEST(ReplyRules, PreviewIsOneCleanLine) {
  core::Message m;
  m.text = "## Title\n\n**Bold**  `code`\t> quote";
  // Markup marks are dropped, and runs of spaces, tabs and newlines shrink to one space.
  EXPECT_EQ(AppModel::preview(m, 160), "Title Bold code quote");
  core::Message blockOnly;
  blockOnly.blocks = {core::TextBlock{"  From a block "}};
  EXPECT_EQ(AppModel::preview(blockOnly, 160), "From a block");
  core::Message fifteen;
  // With a limit of 5, four characters and the ellipsis fit. The first four are "abc ", and the
  // trailing space goes before the ellipsis is added. Text of exactly 5 characters is left uncut.
  fifteen.text = "abc defghijklmn";
  EXPECT_EQ(AppModel::preview(fifteen, 5), "abc\u2026");
  fifteen.text = "abcde";
  EXPECT_EQ(AppModel::preview(fifteen, 5), "abcde");
  fifteen.text = "h\xC3\xA9llo w\xC3\xB6rld";  // characters, not bytes
  EXPECT_EQ(AppModel::preview(fifteen, 7), "h\xC3\xA9llo\u2026");
}

// The clock stands at Sunday 21 December 2025, 08:53:20 UTC; the user's calendar is UTC in en_US.
class AutomationActions : public AppModelTest {
 protected:
  // Builds a model on the fixture's services and loads the list. Toasts are cleared last, so
  // shown() holds just what the test itself causes. The calendar callback owns a copy of the
  // locale, so it doesn't depend on the caller's pointer when it is called after start() has
  // returned.
  std::unique_ptr<AppModel> start(std::vector<Automation> list, const char* locale = "en_US") {
    scheduler.attached = nullptr;  // the scheduler serves the newest model
    auto s = services();
    s.calendar = [locale = std::string(locale)] { return UserCalendar("UTC", locale); };
    auto model = std::make_unique<AppModel>(std::move(s));
    model->setAutomations(std::move(list));
    toasts.shown.clear();
    return model;
  }
  // Sets neither since nor lastRun, so tests of the schedule must add them. A null prompt and a
  // blank one are different cases: running with a null prompt sends the action text, while a blank
  // one is refused.
  static Automation named(std::string name, std::optional<std::string> prompt = "Brief me") {
    Automation a;
    a.name = std::move(name);
    a.trigger = "Every hour";
    a.action = "the action";
    a.prompt = std::move(prompt);
    a.limit = "No spending";
    a.on = true;
    a.last = "Not run yet";
    return a;
  }
  using Toast = std::pair<std::string, std::optional<Toasts::Kind>>;
  std::vector<Toast> shown() const { return toasts.shown; }
};

// ICU 72's English times put a narrow no-break space before the day period.
const std::string runDate =
    "Dec 21, 8:53\u202F"
    "AM";

TEST_F(AutomationActions, RecordRunWritesTheRunMessageAndTheLastRun) {
  // The first string has 160 characters, exactly the limit, and is stored whole. Of the 161 in the
  // second, the first 159 are 158 a's and a space; the space is trimmed and the ellipsis takes its
  // place.
  const std::string long160 = std::string(150, 'a') + " " + std::string(9, 'b');
  const std::string long161 = std::string(158, 'a') + " bb";
  struct Case {
    std::string reply;
    bool needsApproval;
    std::string text;
  };
  // The approval prefix stands before the one-line preview. A reply with nothing left once its
  // marks are dropped falls back to the time of the run, and still takes the prefix when approval
  // is needed.
  const std::vector<Case> cases{
      {"All **good**", false, "All good"},
      {"## Done\n\n> moved `nothing`", true, "Needs your approval: Done moved nothing"},
      {long160, false, long160},
      {long161, false, std::string(158, 'a') + "\u2026"},
      {"** ## ` >\n\t", false, "Ran at 08:53."},
      {"", true, "Needs your approval: Ran at 08:53."},
      // A claim the reply's correction answers: the cut keeps the correction, not the claim alone.
      {"Paid! 5 USDC went to your landlord " + std::string(120, '.') +
           "\n\nTo be clear: I can't see approvals or results from here, so I don't know whether that went "
           "through. Activity in Wallets shows what actually happened.",
       false,
       "To be clear: I can't see approvals or results from here, so I don't know whether that went through. "
       "Activity in Wallets shows what actually happened. Paid! 5 U\u2026"},
  };
  // In the last case the correction and the space after it take 150 of the 160 characters. The
  // claim then gets nine, "Paid! 5 U", and the ellipsis takes the last one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    auto model = start({named("Other"), named("Brief")});
    // Read after start(), so whatever loading the list adds to the counter is left out.
    const int reschedules = scheduler.reschedules;
    core::Message reply;
    reply.text = c.reply;
    model->recordRun("Brief", "chat-1", reply, c.needsApproval, platform::Date{launchTime});
    EXPECT_EQ(scheduler.reschedules, reschedules + 1);  // one assignment
    // Brief is second in the list on purpose: the run must be filed by name, and Other, in first
    // place, must keep an empty thread.
    const auto& stored = model->automations()[1];
    EXPECT_EQ(stored.lastRun, platform::Date{launchTime});
    EXPECT_EQ(stored.last, "Last run " + runDate);
    ASSERT_EQ(stored.thread.size(), 1u);
    const auto& run = stored.thread[0];
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.role, core::Message::Role::assistant);
    EXPECT_EQ(run.run, runDate);
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(run.note);
    ASSERT_EQ(run.actions.size(), 1u);
    EXPECT_EQ(run.actions[0].title, "Open the chat");
    EXPECT_EQ(run.actions[0].open, "chat:chat-1");
    EXPECT_FALSE(run.actions[0].primary);
    EXPECT_TRUE(model->automations()[0].thread.empty());
    EXPECT_TRUE(shown().empty());
  }
}

TEST_F(AutomationActions, RecordRunOfAGoneAutomationChangesNothing) {
  auto model = start({named("Brief")});
  // This is a copy; a reference could follow the model's own list and compare it with itself.
  const auto before = model->automations();
  const int reschedules = scheduler.reschedules;
  // The lower-case name matches nothing, because letter case counts. A miss leaves the list
  // unassigned, so the scheduler is not told to plan again.
  model->recordRun("brief", "chat-1", core::Message{}, false, platform::Date{launchTime});
  EXPECT_EQ(model->automations(), before);
  EXPECT_EQ(scheduler.reschedules, reschedules);
  EXPECT_TRUE(shown().empty());
}

// The order of day and month, the month's name and the 12 or 24 hour clock come from the locale of
// the calendar the model was given. Compare runDate, which is the same instant in en_US.
TEST_F(AutomationActions, TheRunDateFollowsTheUsersLocale) {
  auto model = start({named("Brief")}, "en_GB");
  EXPECT_EQ(model->runDateText(platform::Date{launchTime}), "21 Dec, 08:53");
  model = start({named("Brief")}, "de_DE");
  EXPECT_EQ(model->runDateText(platform::Date{launchTime}), "21. Dez., 08:53");
}

TEST_F(AutomationActions, NextTextWordsTheSchedule) {
  const platform::Date now{launchTime};
  const UserCalendar calendar("UTC", "en_US");
  struct Case {
    const char* what;
    std::string trigger;
    bool on;
    std::optional<platform::Date> since, lastRun;
    std::string text;
  };
  // A trigger without a schedule says so whether it is on or off, so "Paused" is kept for real
  // schedules. In the Monday case the last run was on Monday 15 December at 08:53:20, so the next
  // is on the 22nd at 07:30. Counted from since, Sunday the 14th, the time on the 15th would look
  // missed and the text would say it is overdue.
  const std::vector<Case> cases{
      {"no schedule, off", "When you run it", false, std::nullopt, std::nullopt, "No schedule"},
      {"no schedule, on", "When you run it", true, now, std::nullopt, "No schedule"},
      {"paused", "Every hour", false, now, std::nullopt, "Paused"},
      {"overdue", "Every hour", true, now.adding(-7200), std::nullopt, "Runs as soon as Brisel is free"},
      {"next run", "Every day 09:00", true, now, std::nullopt, "Next run Sun 09:00"},
      {"next run after the last", "Every Monday 07:30", true, now.adding(-86400 * 7), now.adding(-86400 * 6),
       "Next run Mon 07:30"},
      {"once, ahead", "Once at 08:00", true, now, std::nullopt, "Next run Mon 08:00"},
      {"ran once", "Once at 08:00", true, now.adding(-3 * 3600), now.adding(-50 * 60),
       "Ran once. Run now runs it again."},
      {"ran once in minutes", "In 5 minutes", true, now.adding(-600), now.adding(-300),
       "Ran once. Run now runs it again."},
  };
  // A one-off at 08:00 set at 08:53:20 waits for Monday, while one set at 05:53:20 and run at
  // 08:03:20 is finished. "In 5 minutes" set at 08:43:20 falls due at 08:48:20, the very second of
  // its last run, and that counts as run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Automation a = named("Brief");
    a.trigger = c.trigger;
    a.on = c.on;
    a.since = c.since;
    a.lastRun = c.lastRun;
    EXPECT_EQ(a.nextText(now, calendar), c.text);
  }
}

TEST_F(AutomationActions, RunNowIsRefusedWithAToast) {
  struct Case {
    const char* what;
    std::optional<std::string> prompt;
    bool replying;
    std::optional<std::string> running;
    Toast toast;
  };
  // The blank prompt is refused although the automation has an action text, so the fallback to the
  // action is for a null prompt and not for an empty-looking one.
  const std::vector<Case> cases{
      {"a reply running",
       "Brief me",
       true,
       std::nullopt,
       {"Brisel is still answering. Try again in a moment.", std::nullopt}},
      {"this automation running", "Brief me", false, "Brief", {"It's running now", Toasts::Kind::info}},
      {"a blank prompt, even with an action",
       " \n\t",
       false,
       std::nullopt,
       {"This automation has no prompt yet", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = start({named("Brief", c.prompt)});
    model->setAutomationOpen(AppModel::ExistingAutomation{"Brief"});
    // Sending makes the model busy, which is what refuses the run. The chats and the current id
    // are copied after this step, because the send may change both and the test wants the effect
    // of runAutomation alone.
    if (c.replying) model->send("What's my balance?");
    scheduler.runningName = c.running;
    const auto chats = model->conversations();
    const auto open = model->currentID();
    toasts.shown.clear();
    model->runAutomation("Brief");
    EXPECT_EQ(shown(), std::vector<Toast>{c.toast});
    EXPECT_EQ(model->conversations(), chats);
    EXPECT_EQ(model->currentID(), open);
    EXPECT_TRUE(model->automations()[0].thread.empty());
    EXPECT_EQ(model->automations()[0].last, "Not run yet");
    // A refused run leaves the editor open, while one that starts closes it and goes to the home
    // page.
    EXPECT_TRUE(model->automationOpen().has_value());
  }
  scheduler.runningName.reset();
  auto model = start({named("Brief")});
  // An unknown name is dropped without a toast and without opening a chat.
  model->runAutomation("Nobody");
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(model->conversations().empty());
}

TEST_F(AutomationActions, RunNowThatCannotStartRecordsNothing) {
  auto model = start({named("Brief")});
  // The automation goes while the send starts the reply.
  QObject::connect(model.get(), &AppModel::busyChanged, model.get(), [&] {
    // The slot runs inside the send, before runAutomation can write its record, so the name is
    // gone by the time the record is due. Testing busy() limits the removal to the change into the
    // busy state.
    if (model->busy()) model->setAutomations({});
  });
  model->runAutomation("Brief");
  EXPECT_EQ(shown(), (std::vector<Toast>{{"Couldn't start the run. Try again.", std::nullopt}}));
  EXPECT_TRUE(model->automations().empty());
}

TEST_F(AutomationActions, RunNowSendsThePromptInANewChatAndRecordsIt) {
  struct Case {
    const char* what;
    std::optional<std::string> prompt;
    std::optional<std::string> running;  // another automation in the background
    std::string sent;
  };
  const std::vector<Case> cases{
      {"the prompt, trimmed", "  Brief me on the market \n", std::nullopt, "Brief me on the market"},
      {"no prompt: the action", std::nullopt, std::nullopt, "the action"},
      {"while another runs in the background", "Brief me", "Other", "Brief me"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = start({named("Other"), named("Brief", c.prompt)});
    model->setAutomationOpen(AppModel::ExistingAutomation{"Brief"});
    model->setRoute(Route::automations);
    // A run in the background blocks a second run of the same name only, so Brief starts while
    // Other is running.
    scheduler.runningName = c.running;
    const int reschedules = scheduler.reschedules;
    model->runAutomation("Brief");
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(model->automationOpen().has_value());
    EXPECT_EQ(model->route(), Route::home);
    // The reply is still running here. The record checked below is therefore written when the
    // prompt is sent, and it holds a fixed text instead of a preview of the answer.
    ASSERT_TRUE(model->busy());
    // These are ASSERTs because the id is dereferenced and messages()[0] is read below. The prompt
    // being message 0 shows that the chat is a new one.
    ASSERT_TRUE(model->currentID().has_value());
    ASSERT_FALSE(model->messages().empty());
    EXPECT_EQ(model->messages()[0].text, c.sent);
    const auto& brief = model->automations()[1];
    EXPECT_EQ(brief.lastRun, platform::Date{launchTime});
    EXPECT_EQ(brief.last, "Last run " + runDate);
    ASSERT_EQ(brief.thread.size(), 1u);
    EXPECT_EQ(brief.thread[0].text, "Sent to Brisel in a new chat.");
    EXPECT_EQ(brief.thread[0].run, runDate);
    ASSERT_EQ(brief.thread[0].actions.size(), 1u);
    EXPECT_EQ(brief.thread[0].actions[0].open, "chat:" + *model->currentID());
    EXPECT_TRUE(model->automations()[0].thread.empty());
    EXPECT_EQ(scheduler.reschedules, reschedules + 1);
  }
  scheduler.runningName.reset();
}

TEST_F(AutomationActions, RenameKeepsNamesUnique) {
  struct Case {
    const char* what;
    std::string to;
    std::optional<std::string> running;
    std::vector<std::string> names;  // after
    std::vector<Toast> toasts;
  };
  // A taken name is reported before a run in progress, as the case with both shows. Letter case
  // counts, so OTHER does not clash with Other. A blank or unchanged name ends the rename without
  // a toast.
  const std::vector<Case> cases{
      {"trimmed", "  Morning\t\n", std::nullopt, {"Other", "Morning"}, {{"Renamed", Toasts::Kind::success}}},
      {"the same name with spaces", " Brief  ", std::nullopt, {"Other", "Brief"}, {}},
      {"blank", " \n ", std::nullopt, {"Other", "Brief"}, {}},
      {"a name taken",
       "Other",
       std::nullopt,
       {"Other", "Brief"},
       {{"Another automation has that name", Toasts::Kind::error}}},
      {"a name taken, while running",
       "Other",
       "Brief",
       {"Other", "Brief"},
       {{"Another automation has that name", Toasts::Kind::error}}},
      {"letter case only", "OTHER", std::nullopt, {"Other", "OTHER"}, {{"Renamed", Toasts::Kind::success}}},
      // A name is bounded where it is typed: a pasted page keeps its first 200 characters.
      {"ten thousand characters",
       std::string(10'000, 'n'),
       std::nullopt,
       {"Other", std::string(200, 'n')},
       {{"Renamed", Toasts::Kind::success}}},
      {"cut after a space",
       "  " + std::string(199, 'n') + " tail",
       std::nullopt,
       {"Other", std::string(199, 'n')},
       {{"Renamed", Toasts::Kind::success}}},
      {"two hundred emoji and more",
       repeated("\U0001F44B\U0001F3FD", 201),
       std::nullopt,
       {"Other", repeated("\U0001F44B\U0001F3FD", 200)},
       {{"Renamed", Toasts::Kind::success}}},
      {"bounded to a name taken",
       "Other" + std::string(300, ' ') + "x",
       std::nullopt,
       {"Other", "Brief"},
       {{"Another automation has that name", Toasts::Kind::error}}},
      {"running",
       "Morning",
       "Brief",
       {"Other", "Brief"},
       {{"Wait for this run to finish", Toasts::Kind::info}}},
  };
  // The bound works on the trimmed name: the two leading spaces go first, then 199 n's and a space
  // fill the 200, and that space is trimmed too. A hand with a skin tone is two code points but
  // counts as one character, so 200 pairs stay. "Other" with 300 spaces is cut to "Other" and 195
  // spaces and trims to a taken name, so uniqueness is tested after the cut.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = start({named("Other"), named("Brief")});
    model->setAutomationOpen(AppModel::ExistingAutomation{"Brief"});
    scheduler.runningName = c.running;
    model->renameAutomation("Brief", QString::fromStdString(c.to));
    std::vector<std::string> names;
    for (const auto& a : model->automations()) names.push_back(a.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(shown(), c.toasts);
    // An open editor refers to its automation by name, so it must move to the new name after a
    // rename and keep Brief otherwise. The expected toast tells which; the check for empty guards
    // toasts[0].
    const bool renamed = !c.toasts.empty() && c.toasts[0].first == "Renamed";
    const std::string follows = renamed ? c.names[1] : "Brief";
    EXPECT_EQ(model->automationOpen(), AppModel::AutomationOpen(AppModel::ExistingAutomation{follows}));
  }
  scheduler.runningName.reset();
  // An unknown name, and an editor of another automation that stays where it is.
  auto model = start({named("Other"), named("Brief")});
  // The text is the same but the type is not: a NewAutomation holding "Brief" is not the
  // automation Brief and must not follow its rename.
  model->setAutomationOpen(AppModel::NewAutomation{"Brief"});
  model->renameAutomation("Nobody", "Morning");
  EXPECT_TRUE(shown().empty());
  model->renameAutomation("Brief", "Morning");
  EXPECT_EQ(model->automationOpen(), AppModel::AutomationOpen(AppModel::NewAutomation{"Brief"}));
}

TEST_F(AutomationActions, DeleteClosesOnlyItsOwnEditor) {
  struct Case {
    const char* what;
    std::optional<AppModel::AutomationOpen> open;
    std::string name;
    std::vector<std::string> left;
    bool closes;
  };
  // The editor closes when it holds an ExistingAutomation of exactly the deleted name. The list
  // has Brief twice to show that both go, and "brief" removes neither.
  const std::vector<Case> cases{
      {"its own editor", AppModel::ExistingAutomation{"Brief"}, "Brief", {"Other"}, true},
      {"another automation's", AppModel::ExistingAutomation{"Other"}, "Brief", {"Other"}, false},
      {"a new automation's", AppModel::NewAutomation{"Brief"}, "Brief", {"Other"}, false},
      {"letter case differs",
       AppModel::ExistingAutomation{"Brief"},
       "brief",
       {"Brief", "Other", "Brief"},
       false},
      {"an unknown name", std::nullopt, "Nobody", {"Brief", "Other", "Brief"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every automation of the name goes.
    auto model = start({named("Brief"), named("Other"), named("Brief")});
    model->setAutomationOpen(c.open);
    model->deleteAutomation(QString::fromStdString(c.name));
    std::vector<std::string> left;
    for (const auto& a : model->automations()) left.push_back(a.name);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(model->automationOpen(), c.closes ? std::optional<AppModel::AutomationOpen>() : c.open);
    // The toast appears even when no automation had the name, so it can't be used to tell whether
    // something was removed.
    EXPECT_EQ(shown(), (std::vector<Toast>{{"Automation deleted", std::nullopt}}));
  }
}

class AppModelAutomations : public AppModelTest {};

TEST_F(AppModelAutomations, ToggleCountsTheScheduleFromNow) {
  auto model = make();
  Automation a;
  a.name = "Brief";
  a.trigger = "Every hour";
  model->setAutomations({a});
  model->toggleAutomation("Brief");
  EXPECT_TRUE(model->automations()[0].on);
  // Switching on stamps since with the clock, so an hourly trigger is counted from 08:53:20 and
  // hours spent paused are not due.
  EXPECT_EQ(model->automations()[0].since, platform::Date{launchTime});
  model->toggleAutomation("Brief");
  EXPECT_FALSE(model->automations()[0].on);
}

// The clock stands at Sunday 21 December 2025, 08:53:20 UTC.
TEST_F(AppModelAutomations, ToggleToastsTheStateAndTheNextRunInTheUsersLocale) {
  struct Case {
    const char* trigger;
    const char* locale;
    std::optional<platform::Date> lastRun;
    std::vector<std::string> toasts;  // switched on, then off
  };
  // At 08:53:20 the time 09:00 is still ahead on Sunday, but 08:00 has passed and moves to Monday.
  // The day name follows the locale while the words around it stay English. In the overdue case
  // the last run was at 06:53:20, so 07:00 and 08:00 were missed and the toast names 09:00.
  // Without a schedule there is no time to add.
  const std::vector<Case> cases{
      {"Every day at 09:00", "en_US", std::nullopt, {"On. Next run Sun 09:00", "Paused"}},
      {"Every day at 08:00", "en_US", std::nullopt, {"On. Next run Mon 08:00", "Paused"}},
      {"Every Friday at 18:30", "de_DE", std::nullopt, {"On. Next run Fr. 18:30", "Paused"}},
      {"Every hour", "fr_FR", std::nullopt, {"On. Next run dim. 09:00", "Paused"}},
      // Overdue: the missed run is due now, so the toast names the next regular time.
      {"Every hour", "en_US", platform::Date{launchTime - 7200}, {"On. Next run Sun 09:00", "Paused"}},
      {"Run it when I ask", "en_US", std::nullopt, {"On", "Paused"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.trigger) + " in " + c.locale);
    auto s = services();
    s.calendar = [locale = std::string(c.locale)] { return UserCalendar("UTC", locale); };
    AppModel model(std::move(s));
    Automation a;
    a.name = "Brief";
    a.trigger = c.trigger;
    a.lastRun = c.lastRun;
    model.setAutomations({a});
    toasts.shown.clear();
    // The counter lives in the fixture and runs on through the loop, so each case compares with
    // its own starting value.
    const int asked = scheduler.permissionRequests;
    model.toggleAutomation("Brief");
    model.toggleAutomation("Brief");
    ASSERT_EQ(toasts.shown.size(), 2u);
    EXPECT_EQ(toasts.shown[0].first, c.toasts[0]);
    EXPECT_EQ(toasts.shown[0].second, Toasts::Kind::success);
    EXPECT_EQ(toasts.shown[1].first, c.toasts[1]);
    EXPECT_EQ(toasts.shown[1].second, Toasts::Kind::info);
    // Permission is asked when switching on, only of a scheduler that serves this model.
    EXPECT_EQ(scheduler.permissionRequests - asked, scheduler.isAttached(model) ? 1 : 0);
  }
}

TEST_F(AppModelAutomations, ToggleOfAnUnknownNameShowsNothingAndAsksNothing) {
  auto model = make();
  toasts.shown.clear();
  model->toggleAutomation("Nobody");
  EXPECT_TRUE(toasts.shown.empty());
  EXPECT_EQ(scheduler.permissionRequests, 0);
}

TEST_F(AppModelAutomations, SwitchingOnAsksTheAttachedSchedulerForPermission) {
  auto model = make();
  ASSERT_TRUE(scheduler.isAttached(*model));
  Automation a;
  a.name = "Brief";
  a.trigger = "Every hour";
  model->setAutomations({a});
  model->toggleAutomation("Brief");
  EXPECT_EQ(scheduler.permissionRequests, 1);
  // This second toggle switches off, which must not ask again, so the count stays at 1.
  model->toggleAutomation("Brief");
  EXPECT_EQ(scheduler.permissionRequests, 1);
}

TEST_F(AppModelAutomations, SavedIsShownOnlyForNotesThatWereWritten) {
  auto model = make();
  memory.notes = {"Old"};
  memory.writes = false;
  EXPECT_FALSE(model->saveMemory("- New"));
  // Looks for the one toast that must be absent instead of an empty list, since a failed save may
  // show a toast of its own.
  EXPECT_TRUE(std::none_of(toasts.shown.begin(), toasts.shown.end(),
                           [](const auto& t) { return t.first == "Saved, used from your next chat"; }));
  memory.writes = true;
  // Counted after the failed save, so the one extra context comes from the save that worked: a
  // written note is pushed to the agent at once.
  const auto contexts = agent->contexts.size();
  EXPECT_TRUE(model->saveMemory("- New"));
  EXPECT_EQ(toasts.shown.back().first, "Saved, used from your next chat");
  EXPECT_EQ(agent->contexts.size(), contexts + 1);
}

}  // namespace
}  // namespace brisel::app::test
