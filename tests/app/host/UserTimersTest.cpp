// GLib's headers name a field "signals", which Qt's headers make a keyword: they go first.
#include <gio/gio.h>

#include "app/AppModelFixture.h"
#include "app/assistant/AutomationRuntime.h"
#include "app/host/GlibLoopThread.h"
#include "app/host/UserTimers.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

namespace brisel::app {
namespace {

using platform::Date;

// A systemd user manager on a bus of the test's own: it keeps the transient timers it is asked to
// start, lists them by pattern and stops them, and records each started unit's properties.
class FakeUserManager {
 public:
  // One accepted StartTransientUnit request, unpacked into plain strings so that tests can read it
  // after the bus message is gone. path is the program to execute and argv the whole argument
  // vector, so argv[0] repeats the path.
  struct Started {
    std::string timer, calendar, service;
    std::vector<std::string> argv;
    std::string path;
  };

  // Returns once the bus has granted the name or the connection has failed, and after 30 seconds
  // at the latest. It finishes normally in each case, so a test must assert owned() before relying
  // on the manager.
  explicit FakeUserManager(const std::string& address) : address_(address) {
    context_ = g_main_context_new();
    thread_.emplace(context_, GlibLoopThread::Hooks{[this] { start(); }, [this] { stop(); }});
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return owned_ || failed_; });
  }
  // The thread goes first: its callbacks use the mutex, the lists and the context, which must all
  // still exist while it winds down.
  ~FakeUserManager() {
    thread_.reset();
    g_main_context_unref(context_);
  }
  bool owned() {
    std::lock_guard lock(mutex_);
    return owned_;
  }
  // Returns a copy taken under the lock, so a test can inspect it while further calls arrive.
  std::vector<Started> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::vector<std::string> stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }
  std::set<std::string> loaded() {
    std::lock_guard lock(mutex_);
    return loaded_;
  }
  // Enters the unit as loaded without recording a start, so started() still holds only what came
  // over the bus.
  void addForeignTimer(const std::string& name) {
    std::lock_guard lock(mutex_);
    loaded_.insert(name);
  }

 private:
  // GDBus delivers the object's method calls and the name callback to the main context that is
  // thread-default where this runs, which is why it is a hook of the loop thread and not part of
  // the constructor.
  void start() {
    GError* error = nullptr;
    // The connection is this object's own, not the process-wide shared one, so stop() may close
    // it. The message-bus flag makes GLib register with the daemon, without which no name could be
    // owned.
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
      if (error) g_error_free(error);
      // Wakes the constructor at once; otherwise it would sit out its full 30 seconds.
      std::lock_guard lock(mutex_);
      failed_ = true;
      changed_.notify_all();
      return;
    }
    // GDBus checks incoming calls against this description and rejects unknown methods and wrong
    // argument types itself. call() therefore unpacks without checking types, and its last branch
    // can only be ListUnitsByPatterns.
    static const char* xml =
        "<node><interface name='org.freedesktop.systemd1.Manager'>"
        "<method name='StartTransientUnit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='a(sv)' direction='in'/><arg type='a(sa(sv))' direction='in'/>"
        "<arg type='o' direction='out'/></method>"
        "<method name='StopUnit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='o' direction='out'/></method>"
        "<method name='ListUnitsByPatterns'><arg type='as' direction='in'/><arg type='as' direction='in'/>"
        "<arg type='a(ssssssouso)' direction='out'/></method>"
        "</interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable{&FakeUserManager::call, nullptr, nullptr, {}};
    objectID_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/systemd1",
                                                  info->interfaces[0], &vtable, this, nullptr, nullptr);
    // The registration holds its own reference to the interface description, so ours can go now.
    g_dbus_node_info_unref(info);
    // The name is requested only after the object is registered, so a client that sees the name
    // finds the object already answering.
    ownerID_ = g_bus_own_name_on_connection(
        connection_, "org.freedesktop.systemd1", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, gpointer data) {
          auto* self = static_cast<FakeUserManager*>(data);
          std::lock_guard lock(self->mutex_);
          self->owned_ = true;
          self->changed_.notify_all();
        },
        nullptr, this, nullptr);
  }
  // Undoes start() in reverse order. It has nothing to do if the connection never opened, and an
  // ID of 0 means that step did not succeed.
  void stop() {
    if (!connection_) return;
    if (ownerID_) g_bus_unown_name(ownerID_);
    if (objectID_) g_dbus_connection_unregister_object(connection_, objectID_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  static std::optional<std::string> property(GVariant* props, const char* key, const char* type) {
    GVariant* value = g_variant_lookup_value(props, key, G_VARIANT_TYPE(type));
    if (!value) return std::nullopt;
    std::string text = g_variant_print(value, FALSE);
    g_variant_unref(value);
    return text;
  }

  // Handles one method call with the lock held throughout, so a test sees either none or all of
  // its effect. Every path replies exactly once, and the reply consumes the invocation.
  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeUserManager*>(data);
    std::lock_guard lock(self->mutex_);
    if (g_strcmp0(method, "StartTransientUnit") == 0) {
      const gchar *name, *mode;
      GVariant *props, *aux;
      // Strings read with & point into the message and are not freed; values read with @ are new
      // references, released below.
      g_variant_get(parameters, "(&s&s@a(sv)@a(sa(sv)))", &name, &mode, &props, &aux);
      Started started{name, {}, {}, {}, {}};
      // The timer's calendar, and the service's command line as separate arguments.
      GVariantIter* calendar = nullptr;
      for (gsize i = 0; i < g_variant_n_children(props); ++i) {
        const gchar* key;
        GVariant* value;
        g_variant_get_child(props, i, "(&sv)", &key, &value);
        if (g_strcmp0(key, "TimersCalendar") == 0) {
          // Each entry is a pair of strings, of which the second is the calendar expression. With
          // several entries the last one is kept.
          g_variant_get(value, "a(ss)", &calendar);
          const gchar *base, *when;
          while (g_variant_iter_next(calendar, "(&s&s)", &base, &when)) started.calendar = when;
          g_variant_iter_free(calendar);
        }
        g_variant_unref(value);
      }
      // The timer is expected to bring exactly one companion unit, its service. With any other
      // number, service, path and argv stay empty and the test's comparisons fail.
      if (g_variant_n_children(aux) == 1) {
        const gchar* service;
        GVariant* serviceProps;
        g_variant_get_child(aux, 0, "(&s@a(sv))", &service, &serviceProps);
        started.service = service;
        for (gsize i = 0; i < g_variant_n_children(serviceProps); ++i) {
          const gchar* key;
          GVariant* value;
          g_variant_get_child(serviceProps, i, "(&sv)", &key, &value);
          if (g_strcmp0(key, "ExecStart") == 0 && g_variant_n_children(value) == 1) {
            const gchar* path;
            gchar** argv;
            gboolean ignore;
            // The argument list is a deep copy that g_strfreev must release, while path is
            // borrowed from value and so is copied before value is released.
            g_variant_get_child(value, 0, "(&s^asb)", &path, &argv, &ignore);
            started.path = path;
            for (gchar** a = argv; *a; ++a) started.argv.emplace_back(*a);
            g_strfreev(argv);
          }
          g_variant_unref(value);
        }
        g_variant_unref(serviceProps);
      }
      g_variant_unref(props);
      g_variant_unref(aux);
      // A name still loaded is refused and not recorded as started, so a caller has to stop a unit
      // before starting it again under the same name. The variants are already released, so
      // returning here leaks nothing.
      if (self->loaded_.count(name)) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.systemd1.UnitExists",
                                                   "Unit already exists.");
        return;
      }
      self->loaded_.insert(name);
      self->started_.push_back(std::move(started));
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(o)", "/org/freedesktop/systemd1/job/1"));
    } else if (g_strcmp0(method, "StopUnit") == 0) {
      const gchar *name, *mode;
      g_variant_get(parameters, "(&s&s)", &name, &mode);
      // The name is copied before the reply, which consumes the invocation and with it the message
      // that name points into. Stopping a unit that is not loaded is recorded and answered like
      // any other.
      self->stopped_.emplace_back(name);
      self->loaded_.erase(name);
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(o)", "/org/freedesktop/systemd1/job/2"));
    } else {
      gchar** patterns = nullptr;
      // The first argument, a filter on states, is ignored. For the patterns only the array is
      // allocated and its strings are borrowed, hence g_free below and not g_strfreev.
      g_variant_get(parameters, "(^a&s^a&s)", nullptr, &patterns);
      GVariantBuilder units;
      g_variant_builder_init(&units, G_VARIANT_TYPE("a(ssssssouso)"));
      // A unit is listed if at least one pattern matches it, so an empty pattern list yields an
      // empty reply.
      for (const auto& unit : self->loaded_) {
        bool matches = false;
        for (gchar** p = patterns; p && *p; ++p)
          matches = matches || g_pattern_match_simple(*p, unit.c_str());
        if (!matches) continue;
        g_variant_builder_add(&units, "(ssssssouso)", unit.c_str(), "", "loaded", "active", "waiting", "",
                              "/u", 0u, "", "/");
      }
      g_free(patterns);
      // Building the reply consumes the builder, so it needs no clearing.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ssssssouso))", &units));
    }
  }

  std::string address_;
  GMainContext* context_;
  GDBusConnection* connection_ = nullptr;
  guint objectID_ = 0, ownerID_ = 0;
  // Guards owned_, failed_ and the three containers below. The connection and the two IDs are used
  // only by start() and stop(), without it.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool owned_ = false, failed_ = false;
  std::vector<Started> started_;
  std::vector<std::string> stopped_;
  std::set<std::string> loaded_;
  // Optional, so that the constructor can start it when every other member is ready and the
  // destructor can end it while they still exist.
  std::optional<GlibLoopThread> thread_;
};

// A message bus of the test's own, so no other test on the shared bus meets the fake manager.
class PrivateBus {
 public:
  PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) { g_test_dbus_up(bus_); }
  ~PrivateBus() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  std::string address() const { return g_test_dbus_get_bus_address(bus_); }

 private:
  GTestDBus* bus_;
};

const Date now = Date::fromUnix(1797000000);  // 2026-12-11 14:40:00 UTC

TEST(UserTimers, KeepEachReminderAsATimerThatRunsTheAppWithCheckedArguments) {
  PrivateBus bus;
  // Built before the manager exists and used again once it does, so availability cannot be fixed
  // at construction.
  UserTimers timers("/opt/brisel/bin/brisel", bus.address());
  EXPECT_FALSE(timers.available());                                    // no manager on the bus yet
  timers.replace({{"Morning brief", now.adding(600), "08:00"}}, now);  // does nothing, fails nothing

  FakeUserManager manager(bus.address());
  ASSERT_TRUE(manager.owned());
  ASSERT_TRUE(timers.available());
  manager.addForeignTimer("backup.timer");
  // A name a shell would act on goes in hex; a reminder already past or with a bad time stays out.
  const std::string odd = "Pay $HOME; rm -rf ~ `x` %h";
  // Of these five only the first two may reach the manager: the third is five seconds past, the
  // fourth has a malformed time, and the last name is one byte over the limit.
  timers.replace({{"Morning brief", now.adding(600), "08:00"},
                  {odd, now.adding(3600), "09:00"},
                  {"Past", now.adding(-5), "07:00"},
                  {"Bad time", now.adding(60), "8 o'clock"},
                  {std::string(UserTimers::maxNameBytes + 1, 'x'), now.adding(60), "08:00"}},
                 now);
  auto started = manager.started();
  ASSERT_EQ(started.size(), 2u);
  const std::string hex = UserTimers::encodeName("Morning brief");
  // Two lower-case digits a byte: M is 4d, o is 6f, and the 13 bytes of the name give 26 digits.
  EXPECT_EQ(hex, "4d6f726e696e67206272696566");
  // The unit name ends in the due time in Unix seconds: 1797000000 + 600.
  EXPECT_EQ(started[0].timer, "brisel-reminder-" + hex + "-1797000600.timer");
  EXPECT_EQ(started[0].service, "brisel-reminder-" + hex + "-1797000600.service");
  EXPECT_EQ(started[0].calendar, UserTimers::calendarTime(now.adding(600)));
  EXPECT_EQ(started[0].path, "/opt/brisel/bin/brisel");
  EXPECT_EQ(started[0].argv,
            (std::vector<std::string>{"/opt/brisel/bin/brisel", "--automation-reminder", hex, "08:00"}));
  EXPECT_EQ(started[1].argv[2], UserTimers::encodeName(odd));
  EXPECT_EQ(UserTimers::decodeName(started[1].argv[2]), odd);
  // The cast matters because isalnum is undefined for negative char values. The check also rules
  // out %, which systemd expands in unit settings.
  for (const char c : started[1].argv[2] + started[1].timer) {
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') << c;
  }

  // The next list replaces ours and leaves other programs' timers alone.
  timers.replace({{"Morning brief", now.adding(700), "08:01"}}, now);
  EXPECT_EQ(manager.loaded(),
            (std::set<std::string>{"backup.timer", "brisel-reminder-" + hex + "-1797000700.timer"}));
  const auto stopped = manager.stopped();
  // Both are from the first list: when that was sent, only the foreign timer was loaded, so there
  // was nothing of ours to stop.
  EXPECT_EQ(stopped.size(), 2u);
  // Empty: none of ours is left.
  timers.replace({}, now);
  EXPECT_EQ(manager.loaded(), std::set<std::string>{"backup.timer"});
}

// Hands out IDs 1, 2, 3 and drops the callbacks, so no reminder fires during the test and any
// timer the manager receives comes from closing the runtime.
class NoWakeups : public Wakeups {
 public:
  Id after(double, std::function<void()>) override { return next++; }
  void cancel(Id) override {}
  Id next = 1;
};

// The running app keeps its reminders itself; closing hands those still ahead to the manager, and the
// next start takes them back.
TEST(UserTimers, TheAppHandsItsRemindersToTheManagerWhenItCloses) {
  PrivateBus bus;
  FakeUserManager manager(bus.address());
  ASSERT_TRUE(manager.owned());
  // It has the form of the app's own names, with 4142 for "AB" and a due time of 1, so the next
  // runtime has to clear it.
  manager.addForeignTimer("brisel-reminder-4142-1.timer");  // left from the last time
  support::ManualExecutor main;
  NoWakeups wakeups;
  test::FakeToasts toasts;
  // Both runtimes get the same bus and the same fixed clock, so a reminder 600 seconds ahead is
  // still ahead when the first one closes.
  const auto services = [&] {
    return AutomationRuntime::Services{
        main, wakeups, toasts, {}, {}, [] { return now; }, "/usr/bin/brisel", bus.address()};
  };
  {
    AutomationRuntime runtime(services());
    EXPECT_TRUE(runtime.remindersWhileClosed());
    EXPECT_TRUE(manager.loaded().empty());
    runtime.notifications().schedule({{"Morning brief", now.adding(600), "08:00"}});
    EXPECT_TRUE(manager.started().empty());  // the app's own timers while it runs
  }
  // Leaving the scope destroyed the runtime, which is the closing under test. Nothing is drained
  // in between, so the handover must be complete when the destructor returns.
  ASSERT_EQ(manager.started().size(), 1u);
  EXPECT_EQ(manager.started()[0].argv[2], UserTimers::encodeName("Morning brief"));
  {
    AutomationRuntime runtime(services());
    EXPECT_TRUE(manager.loaded().empty());
  }
  EXPECT_TRUE(manager.loaded().empty());  // nothing was scheduled this time
}

TEST(UserTimers, ReadOnlyTheirOwnNamesAndTimes) {
  // The zone is written out, so the timer does not depend on the machine's local time.
  EXPECT_EQ(UserTimers::calendarTime(Date::fromUnix(1797000600)), "2026-12-11 14:50:00 UTC");
  const struct {
    std::string hex;
    std::optional<std::string> name;
  } names[] = {
      {"4142", "AB"},
      {"", std::nullopt},
      {"414", std::nullopt},
      {"41G2", std::nullopt},
      {"4D", std::nullopt},  // upper-case digits are not ours
      {"ff", std::nullopt},  // not UTF-8
      {std::string(2 * UserTimers::maxNameBytes + 2, 'a'), std::nullopt},
  };
  for (const auto& c : names) EXPECT_EQ(UserTimers::decodeName(c.hex), c.name) << c.hex;
  for (const char* good : {"00:00", "08:05", "23:59"}) EXPECT_TRUE(UserTimers::validTime(good)) << good;
  for (const char* bad : {"24:00", "08:60", "8:05", "08-05", "08:05 ", ""}) {
    EXPECT_FALSE(UserTimers::validTime(bad)) << bad;
  }
  // The reminder run refuses what is not a reminder before it touches any bus.
  EXPECT_EQ(postReminderAndWait("zz", "08:00", "/bin/false", 1), 2);
  // The name is valid here and the time is not, the reverse of the call above; either one alone
  // gives 2.
  EXPECT_EQ(postReminderAndWait("4142", "8 o'clock", "/bin/false", 1), 2);
}

}  // namespace
}  // namespace brisel::app
