// GLib's headers name a field "signals", which Qt's headers make a keyword: they go first.
#include <gio/gio.h>

#include "app/AppModelFixture.h"
#include "app/assistant/AutomationRuntime.h"
#include "app/host/DesktopNotifications.h"
#include "app/host/GlibLoopThread.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace brisel::app {
namespace {

using platform::Date;

// A notification service on the test's session bus that records what it is asked and can click.
class FakeNotificationServer {
 public:
  // One Notify call as it arrived: replaces is what the caller sent, 0 for a new notice, and id is
  // what the service answered.
  struct Shown {
    std::uint32_t id;
    std::uint32_t replaces;
    std::string title, body;
    std::string app, icon, desktopEntry;
  };

  // Returns once the service has the name, has failed to connect, or has waited 60 seconds for its
  // turn. None of these is reported here, so a test must check owned() before it relies on the
  // service.
  FakeNotificationServer() {
    context_ = g_main_context_new();
    thread_.emplace(context_, GlibLoopThread::Hooks{[this] { start(); }, [this] { stop(); }});
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_; });
    // Without a connection the name can never come, so the wait ends at once instead of running
    // its full time.
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return owned_ || !connection_; });
  }
  // The thread goes first: ending it runs stop(), which still needs the connection and the
  // members. Only then is this object's reference to the context dropped.
  ~FakeNotificationServer() {
    thread_.reset();
    g_main_context_unref(context_);
  }

  bool owned() {
    std::lock_guard lock(mutex_);
    return owned_;
  }
  // Returns a copy taken under the lock, so a test can read it while the service's thread records
  // more.
  std::vector<Shown> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<std::uint32_t> closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Emits a click on notification `id`, as a desktop does.
  void click(std::uint32_t id) {
    // With no destination the signal goes to every listener on the bus, so a receiver has to tell
    // its own notifications by their id. The "default" key stands for a click on the notification
    // itself.
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
    // Emitting only queues the signal; the flush blocks until it has been written out.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  // On the service's thread, before its loop: connect, serve the interface and queue for the name.
  void start() {
    GError* error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection_) {
      // The argument types must agree with what call() unpacks: Notify reads s u s s s as a{sv} i,
      // in that order. GDBus turns away calls that do not match this description, so call() does
      // not check them again.
      static const char* xml =
          "<node><interface name='org.freedesktop.Notifications'>"
          "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
          "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
          "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
          "<arg type='u' direction='out'/></method>"
          "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
          "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
          "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
          "</interface></node>";
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
      static const GDBusInterfaceVTable vtable{&FakeNotificationServer::call, nullptr, nullptr, {}};
      // GDBus delivers calls on the context that is the thread's default at registration, so this
      // has to run on the service's thread. It comes before the name is asked for, so whoever sees
      // the name finds the object there.
      objectID_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                                    info->interfaces[0], &vtable, this, nullptr, nullptr);
      // The registration keeps its own reference to the interface it serves.
      g_dbus_node_info_unref(info);
      // Tests running at the same time on this bus take turns: each waits in the name's queue.
      ownerID_ = g_bus_own_name_on_connection(
          connection_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
          +[](GDBusConnection*, const gchar*, gpointer data) {
            auto* self = static_cast<FakeNotificationServer*>(data);
            {
              // This callback comes from the loop, after start() has returned and set ready_,
              // which is why the constructor waits a second time for owned_.
              std::lock_guard lock(self->mutex_);
              self->owned_ = true;
            }
            self->changed_.notify_all();
          },
          nullptr, this, nullptr);
    } else if (error) {
      g_error_free(error);
    }
    {
      // Set after a failed connection too, or the constructor would wait forever.
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    changed_.notify_all();
  }
  // After the loop: give the name to the next test in the queue.
  void stop() {
    if (!connection_) return;
    // The session connection is shared within the process, so dropping our reference need not
    // close it; the name and the object are given back explicitly.
    if (ownerID_) g_bus_unown_name(ownerID_);
    if (objectID_) g_dbus_connection_unregister_object(connection_, objectID_);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  // Serves both methods on the service's thread and records them under the lock. Each branch must
  // answer the invocation, or the caller would block until its call times out.
  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeNotificationServer*>(data);
    std::lock_guard lock(self->mutex_);
    if (g_strcmp0(method, "Notify") == 0) {
      const gchar *app, *icon, *title, *body;
      guint32 replaces;
      GVariant *actions, *hints;
      gint32 timeout;
      // The & strings are borrowed from the parameters, while the @ values are new references that
      // have to be released below.
      g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &title, &body, &actions,
                    &hints, &timeout);
      const gchar* entry = "";
      // When the hint is missing or is not a string, entry keeps its empty default.
      g_variant_lookup(hints, "desktop-entry", "&s", &entry);
      // A replacement keeps the id it names; only a new notice takes a number. Two new notices get
      // 1 and 2, a third call replacing 1 answers 1 again, and the next new one gets 3.
      const std::uint32_t id = replaces ? replaces : self->next_++;
      // Copies the strings before hints is released, since entry points into it.
      self->shown_.push_back({id, replaces, title, body, app, icon, entry});
      g_variant_unref(actions);
      g_variant_unref(hints);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else {
      // CloseNotification is the only other method in the description. The id is just noted;
      // shown_ keeps the closed notice, as it is a history of calls and not what is on screen.
      guint32 id;
      g_variant_get(parameters, "(u)", &id);
      self->closed_.push_back(id);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  GMainContext* context_;
  GDBusConnection* connection_ = nullptr;
  guint objectID_ = 0;
  guint ownerID_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool owned_ = false;
  // Starts at 1 because 0 in a Notify call means that nothing is replaced.
  std::uint32_t next_ = 1;
  std::vector<Shown> shown_;
  std::vector<std::uint32_t> closed_;
  std::optional<GlibLoopThread> thread_;  // last: stops before the state it serves goes
};

// Timers that never fire by themselves: a job waits with its delay, which tests can inspect, until
// runAll() runs it.
class ManualWakeups : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs[next] = {seconds, std::move(job)};
    return next++;
  }
  // Cancelling an id that has already run or was never given out does nothing.
  void cancel(Id id) override { jobs.erase(id); }
  void runAll() {
    // The jobs are moved out first, so a job that schedules or cancels does not change the map
    // being walked. What it schedules waits for the next runAll(), and a cancel no longer stops a
    // job of the current batch.
    auto all = std::move(jobs);
    jobs.clear();
    for (auto& [id, job] : all) job.second();
  }
  Id next = 1;
  // Ordered by id, so begin() is the job scheduled first and runAll() keeps the order of
  // scheduling.
  std::map<Id, std::pair<double, std::function<void()>>> jobs;
};

class DesktopNotificationsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run the tests through scripts/test (a private bus)";
    ASSERT_TRUE(server.owned()) << "the notification service's name never came free on this bus";
    notes.setHandlers({[this] { ++dues; },
                       [this](const std::string& name, const std::optional<std::string>& chat) {
                         taps.emplace_back(name, chat);
                       }});
  }

  FakeNotificationServer server;
  support::ManualExecutor main;
  ManualWakeups wakeups;
  bool active = false;
  // A fixed clock makes delays exact: a reminder at now.adding(600) must be scheduled 600 seconds
  // ahead.
  Date now{788000000};
  // Declared after the service, the executor and the wakeups, so it is built once the service has
  // finished waiting for its name and goes before them. The two lambdas read active and now at
  // each call, so a test can change them midway.
  DesktopNotifications notes{{main, wakeups, [this] { return active; }, [this] { return now; }}};
  int dues = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> taps;
};

TEST_F(DesktopNotificationsTest, RanNoticesShowAndReplaceTheirOwn) {
  ASSERT_TRUE(notes.connected());
  notes.postRan("Morning brief", "chat-1", false, "08:00");
  notes.postRan("Payroll", "chat-2", true, "09:15");
  notes.postRan("Morning brief", "chat-3", false, "08:05");
  // Read without waiting: the test counts on postRan returning only after the service has recorded
  // the notice.
  const auto shown = server.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Morning brief");
  EXPECT_EQ(shown[0].body, "Ran at 08:00. Open it to read the reply.");
  EXPECT_EQ(shown[1].title, "Payroll");
  EXPECT_EQ(shown[1].body,
            "Ran at 09:15. It prepared something that needs your approval. Nothing has moved.");
  EXPECT_NE(shown[1].id, shown[0].id);
  EXPECT_EQ(shown[2].replaces, shown[0].id);  // the same automation's notice is replaced, others stay
  // Each names the app, its icon and its desktop entry, so that the desktop shows them beside it.
  for (const auto& note : shown) {
    EXPECT_EQ(note.app, "Brisel");
    EXPECT_EQ(note.icon, "app.brisel.Brisel");
    EXPECT_EQ(note.desktopEntry, "app.brisel.Brisel");
  }

  // A click opens the newest run's chat.
  server.click(shown[0].id);
  // The click comes back as a job on main and changes nothing until drain() runs it. The time
  // limit turns a lost signal into a failure instead of a hang.
  ASSERT_TRUE(main.waitForJob(std::chrono::seconds(10)));
  main.drain();
  ASSERT_EQ(taps.size(), 1u);
  // The first and third notices share an id, so clicking it must give chat-3 and no longer chat-1.
  EXPECT_EQ(taps[0], (std::pair<std::string, std::optional<std::string>>{"Morning brief", "chat-3"}));
  // Clicks on notifications of other programs are not ours.
  server.click(999);
  // Signals from one sender arrive in order, so once this click has come through, the foreign one
  // before it has been handled too. A count of two taps then shows that it was ignored.
  server.click(shown[1].id);
  while (taps.size() < 2) {
    ASSERT_TRUE(main.waitForJob(std::chrono::seconds(10)));
    main.drain();
  }
  EXPECT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[1].first, "Payroll");
}

TEST_F(DesktopNotificationsTest, DueRemindersWaitForTheirTimeAndFollowTheList) {
  notes.schedule({{"Morning brief", now.adding(600), "08:00"}, {"Old name", now.adding(900), "09:00"}});
  EXPECT_EQ(wakeups.jobs.size(), 2u);
  EXPECT_EQ(wakeups.jobs.begin()->second.first, 600);
  EXPECT_TRUE(server.shown().empty());
  // The list changes: the old name is no longer wanted.
  notes.schedule({{"Morning brief", now.adding(660), "08:01"}});
  // One job and not three: the new list also replaces the earlier 08:00 reminder of the same name.
  ASSERT_EQ(wakeups.jobs.size(), 1u);
  // Runs the job at once, whatever its delay; the fixture's clock does not move.
  wakeups.runAll();
  auto shown = server.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Morning brief");
  EXPECT_EQ(shown[0].body, "Due at 08:01. Open Brisel to run it.");
  // Showing a reminder also calls the due handler, not only the case where the app is in front.
  EXPECT_EQ(dues, 1);
  // The run's notice takes the shown reminder away.
  notes.postRan("Morning brief", "chat-9", false, "08:03");
  EXPECT_EQ(server.closed(), std::vector<std::uint32_t>{shown[0].id});
  // In front, a due reminder only makes the scheduler check.
  active = true;
  notes.schedule({{"Morning brief", now.adding(60), "08:04"}});
  wakeups.runAll();
  EXPECT_EQ(dues, 2);
  EXPECT_EQ(server.shown().size(), 2u);  // the ran notice, no second reminder
  // An empty list drops every pending reminder.
  notes.schedule({{"A", now.adding(60), "08:04"}});
  notes.schedule({});
  EXPECT_TRUE(wakeups.jobs.empty());
}

// The app's wiring: a click on a run's notice opens that chat in the attached model and brings the
// window forward.
TEST(AutomationRuntime, AClickOnARunsNoticeOpensItsChat) {
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run the tests through scripts/test";
  FakeNotificationServer server;
  ASSERT_TRUE(server.owned());
  brisel::test::TempHome home;
  support::ManualExecutor main;
  ManualWakeups wakeups;
  test::FakeToasts toasts;
  test::FakeMemory memory;
  int raised = 0;
  // The window is reported as never in front, and raising it only counts. The runtime is declared
  // before the model, so the scheduler the model is given a pointer to outlives it.
  AutomationRuntime runtime({main, wakeups, toasts, [] { return false; }, [&] { ++raised; }});
  auto defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  AppModel::Services services{main,
                              std::make_shared<test::RecordingAgent>(),
                              defaults,
                              memory,
                              toasts,
                              nullptr,
                              &runtime.scheduler()};
  services.dataFolder = home.dataHome() / "Brisel";
  AppModel model(std::move(services));
  // Building the model with the scheduler among its services is what attaches it; without that a
  // click would have no model to open the chat in.
  ASSERT_TRUE(runtime.scheduler().isAttached(model));
  core::Conversation chat{"chat-7", "Morning brief", std::nullopt, "Today", {}};
  // The model must know chat-7 before the click, or there is no such conversation to select.
  model.setConversations({chat});

  runtime.notifications().postRan("Morning brief", "chat-7", false, "08:00");
  const auto shown = server.shown();
  ASSERT_EQ(shown.size(), 1u);
  server.click(shown[0].id);
  // Waits for the raise rather than for a single job, as a drained job need not be the click's.
  while (raised == 0) {
    ASSERT_TRUE(main.waitForJob(std::chrono::seconds(10)));
    main.drain();
  }
  EXPECT_EQ(model.currentID(), std::optional<std::string>("chat-7"));
  EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace brisel::app
