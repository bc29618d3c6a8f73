#include "app/automations/AutomationsViewModel.h"
#include "app/AppModelFixture.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

namespace brisel::app::test {
namespace {

// The clock stands at Sunday 21 December 2025, 08:53:20 UTC; the user's calendar is UTC in en_US.
class AutomationsPage : public AppModelTest {
 protected:
  void SetUp() override {
    auto s = services();
    s.calendar = [] { return UserCalendar("UTC", "en_US"); };
    model = std::make_unique<AppModel>(std::move(s));
    page = std::make_unique<AutomationsViewModel>(AutomationsViewModel::Services{
        *model, [this](std::chrono::milliseconds, std::function<void()> job) { main.post(std::move(job)); }});
  }
  static Automation automation(std::string name, std::string trigger, bool on) {
    Automation a;
    a.name = std::move(name);
    a.trigger = std::move(trigger);
    a.prompt = "Brief me";
    a.on = on;
    a.last = "Not run yet";
    if (on) a.since = platform::Date{launchTime};
    return a;
  }
  RecordListModel& rows() { return *qobject_cast<RecordListModel*>(page->rows()); }

  std::unique_ptr<AppModel> model;
  std::unique_ptr<AutomationsViewModel> page;
};

TEST_F(AutomationsPage, RowsShowEachAutomationsScheduleAndRun) {
  QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(page->count(), 0);
  Automation ran = automation("Brief", "Every day 09:00", true);
  ran.last =
      "Last run Dec 20, 9:00\u202F"
      "AM";
  model->setAutomations(
      {ran, automation("Manual", "When you run it", false), automation("Off", "Every hour", false)});
  ASSERT_EQ(page->count(), 3);
  const auto brief = rows().get(0), manual = rows().get(1), off = rows().get(2);
  EXPECT_EQ(brief["symbol"], "clock");
  EXPECT_EQ(brief["subtitle"], "Every day 09:00");
  EXPECT_EQ(brief["nextLine"], "Next run Sun 09:00");
  EXPECT_EQ(brief["lastLine"], QString::fromStdString(ran.last));
  EXPECT_EQ(brief["toggleTip"], "Pause");
  EXPECT_EQ(manual["symbol"], "bolt");
  EXPECT_FALSE(manual["scheduled"].toBool());
  EXPECT_EQ(manual["subtitle"], "Runs when you press Run now");
  EXPECT_EQ(manual["nextLine"], "No schedule");
  EXPECT_EQ(off["nextLine"], "Paused");
  EXPECT_EQ(off["toggleTip"], "Switch on");

  // While the scheduler runs one, its row says so.
  QSignalSpy running(page.get(), &AutomationsViewModel::runningChanged);
  scheduler.runningName = "Brief";
  page->refreshRunning();
  EXPECT_EQ(running.count(), 1);
  EXPECT_EQ(page->runningText(), "Brief");
  EXPECT_TRUE(rows().get(0)["running"].toBool());
  EXPECT_EQ(rows().get(0)["nextLine"], "Running now\u2026");
  EXPECT_FALSE(rows().get(1)["running"].toBool());
  scheduler.runningName.reset();
  page->refreshRunning();
  EXPECT_EQ(rows().get(0)["nextLine"], "Next run Sun 09:00");

  // A rename gives the row a new key.
  model->renameAutomation("Brief", "Morning");
  EXPECT_EQ(rows().get(0)["key"], "Morning");
}

TEST_F(AutomationsPage, EachOpenValueGetsAFreshThread) {
  EXPECT_EQ(page->thread(), nullptr);
  EXPECT_EQ(page->starterTexts().size(), 4);
  QSignalSpy changed(page.get(), &AutomationsViewModel::threadChanged);
  page->openNew(page->starterTexts().last());
  ASSERT_NE(page->thread(), nullptr);
  // Loaded at once: the sentence is sent, its draft follows.
  EXPECT_EQ(page->thread()->count(), 1);
  main.drain();
  EXPECT_EQ(page->thread()->count(), 2);
  EXPECT_TRUE(model->conversations().empty());  // nothing goes to a chat

  // The describe field: an empty sentence opens nothing, any other opens an editor on exactly it.
  page->close();
  page->describe("");
  EXPECT_EQ(page->thread(), nullptr);
  page->describe(" Every day at 7 ");
  ASSERT_NE(page->thread(), nullptr);
  EXPECT_EQ(page->thread()->start(), AppModel::AutomationOpen(AppModel::NewAutomation{" Every day at 7 "}));
  main.drain();

  model->setAutomations({automation("Brief", "Every hour", true)});
  const QPointer<AutomationThread> first = page->thread();
  page->openAutomation("Brief");
  ASSERT_NE(page->thread(), nullptr);
  EXPECT_NE(page->thread(), first.data());
  EXPECT_EQ(page->thread()->name(), "Brief");
  EXPECT_EQ(changed.count(), 4);
  // The same value again keeps the thread and its state.
  page->thread()->send("pause");
  const QPointer<AutomationThread> brief = page->thread();
  model->setAutomationOpen(AppModel::ExistingAutomation{"Brief"});
  EXPECT_EQ(page->thread(), brief.data());

  // Back to the list while the reply is pending: the reply is still stored.
  page->close();
  EXPECT_EQ(page->thread(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(brief.isNull());
  main.drain();
  const auto& stored = model->automations().front().thread;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].text, "Paused. It won't run until you switch it back on.");
}

}  // namespace
}  // namespace brisel::app::test
