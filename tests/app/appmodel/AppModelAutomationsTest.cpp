#include "app/AppModelFixture.h"
#include "core/records/Card.h"

namespace brisel::app::test {
namespace {

core::Action link(std::string open) {
  core::Action a;
  a.title = "Go";
  a.open = std::move(open);
  return a;
}

TEST(ReplyRules, FoldPutsEachEventInItsPlace) {
  core::Message m;
  AppModel::fold(core::AgentEvent::status("Thinking about it"), m);
  AppModel::fold(core::AgentEvent::status("Checking the price\u2026"), m);
  AppModel::fold(core::AgentEvent::status("Checking the price\u2026"), m);
  EXPECT_EQ(m.status, "Checking the price\u2026");
  EXPECT_EQ(m.tools, (std::vector<std::string>{"Checking the price", "Checking the price"}));
  AppModel::fold(core::AgentEvent::steps(2), m);
  EXPECT_EQ(m.steps, 2);
  EXPECT_FALSE(m.status.has_value());

  AppModel::fold(core::AgentEvent::text("Hello"), m);
  AppModel::fold(core::AgentEvent::text(" there"), m);
  EXPECT_EQ(m.text, "Hello there");
  AppModel::fold(core::AgentEvent::block(core::TextBlock{"Block"}), m);
  AppModel::fold(core::AgentEvent::text(" more"), m);
  EXPECT_EQ(std::get<core::TextBlock>(m.blocks.back()).value, "Block more");
  EXPECT_EQ(m.text, "Hello there");
  AppModel::fold(core::AgentEvent::block(core::ActionsBlock{{link("chat:1")}}), m);
  AppModel::fold(core::AgentEvent::text("!"), m);
  EXPECT_EQ(m.text, "Hello there!");

  AppModel::fold(core::AgentEvent::actions({link("a:1"), link("a:2")}), m);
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
    m.blocks = {core::TextBlock{"t"}, core::ActionsBlock{{link("chat:1"), link(open)}}};
    EXPECT_TRUE(AppModel::needsApproval(m)) << open;
    core::Message direct;
    direct.actions = {link(open)};
    EXPECT_TRUE(AppModel::needsApproval(direct)) << open;
  }
  core::Message approval;
  core::Action review = link("chat:1");
  review.approval = core::Approval{};
  approval.actions = {review};
  EXPECT_TRUE(AppModel::needsApproval(approval));
}

TEST(ReplyRules, PreviewIsOneCleanLine) {
  core::Message m;
  m.text = "## Title\n\n**Bold**  `code`\t> quote";
  EXPECT_EQ(AppModel::preview(m, 160), "Title Bold code quote");
  core::Message blockOnly;
  blockOnly.blocks = {core::TextBlock{"  From a block "}};
  EXPECT_EQ(AppModel::preview(blockOnly, 160), "From a block");
  core::Message fifteen;
  fifteen.text = "abc defghijklmn";
  EXPECT_EQ(AppModel::preview(fifteen, 5), "abc\u2026");
  fifteen.text = "abcde";
  EXPECT_EQ(AppModel::preview(fifteen, 5), "abcde");
  fifteen.text = "h\xC3\xA9llo w\xC3\xB6rld";  // characters, not bytes
  EXPECT_EQ(AppModel::preview(fifteen, 7), "h\xC3\xA9llo\u2026");
}

class AppModelAutomations : public AppModelTest {};

TEST_F(AppModelAutomations, RecordRunAddsANoteWithTheChatLink) {
  auto model = make();
  Automation a;
  a.name = "Brief";
  a.trigger = "Every hour";
  a.on = true;
  model->setAutomations({a});
  core::Message reply;
  reply.text = "All **good**";
  model->recordRun("Brief", "chat-1", reply, false, platform::Date{launchTime});
  model->recordRun("Missing", "chat-2", reply, false, platform::Date{launchTime});
  const auto& stored = model->automations()[0];
  EXPECT_EQ(stored.lastRun, platform::Date{launchTime});
  EXPECT_TRUE(stored.last.starts_with("Last run "));
  ASSERT_EQ(stored.thread.size(), 1u);
  EXPECT_EQ(stored.thread[0].text, "All good");
  EXPECT_EQ(stored.thread[0].actions[0].open, "chat:chat-1");
  model->recordRun("Brief", "chat-3", core::Message{}, true, platform::Date{launchTime});
  EXPECT_TRUE(model->automations()[0].thread[1].text.starts_with("Needs your approval: Ran at "));
  EXPECT_GE(scheduler.reschedules, 1);
}

TEST_F(AppModelAutomations, ToggleCountsTheScheduleFromNow) {
  auto model = make();
  Automation a;
  a.name = "Brief";
  a.trigger = "Every hour";
  model->setAutomations({a});
  model->toggleAutomation("Brief");
  EXPECT_TRUE(model->automations()[0].on);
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
  model->toggleAutomation("Brief");
  EXPECT_EQ(scheduler.permissionRequests, 1);
}

TEST_F(AppModelAutomations, SavedIsShownOnlyForNotesThatWereWritten) {
  auto model = make();
  memory.notes = {"Old"};
  memory.writes = false;
  EXPECT_FALSE(model->saveMemory("- New"));
  EXPECT_TRUE(std::none_of(toasts.shown.begin(), toasts.shown.end(),
                           [](const auto& t) { return t.first == "Saved, used from your next chat"; }));
  memory.writes = true;
  const auto contexts = agent->contexts.size();
  EXPECT_TRUE(model->saveMemory("- New"));
  EXPECT_EQ(toasts.shown.back().first, "Saved, used from your next chat");
  EXPECT_EQ(agent->contexts.size(), contexts + 1);
}

}  // namespace
}  // namespace brisel::app::test
