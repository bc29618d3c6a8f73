/*
 * Hands reminders to the systemd user manager over D-Bus and, in the process that such a timer
 * starts, shows the notification and waits for a click. replace() stops our existing timers first
 * and then creates a timer and service pair for each reminder still ahead. The name travels as hex
 * in the unit name and in the argument, and postReminderAndWait() decodes and checks it again. The
 * D-Bus method calls block the calling thread, for at most callTimeoutMs each. In the reminder's
 * process a main loop runs until a click, a close or the timeout ends it.
 */
#include "app/host/UserTimers.h"

#include "app/host/DesktopEntry.h"

#include "platform/Log.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace brisel::app {

namespace {

const platform::Log& log() {
  static const platform::Log instance("automations");
  return instance;
}

constexpr const char* manager = "org.freedesktop.systemd1";
constexpr const char* managerPath = "/org/freedesktop/systemd1";
constexpr const char* managerInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* notifications = "org.freedesktop.Notifications";
constexpr const char* notificationsPath = "/org/freedesktop/Notifications";
constexpr int callTimeoutMs = 5000;

// Takes over `error` and frees it, so the caller must not use it afterwards; null is logged as
// "unknown".
void logError(const char* what, GError* error) {
  log().notice(std::string(what) + ": " + (error ? error->message : "unknown"));
  if (error) g_error_free(error);
}

// A call to the manager; the reply (or none on failure, logged).
GVariant* callManager(GDBusConnection* connection, const char* method, GVariant* parameters,
                      const GVariantType* reply) {
  // The caller owns a reply that isn't null and must unref it. Floating `parameters` are consumed
  // by the call, and a reply of another type than `reply` counts as a failure.
  GError* error = nullptr;
  GVariant* result =
      g_dbus_connection_call_sync(connection, manager, managerPath, managerInterface, method, parameters,
                                  reply, G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
  if (!result) logError((std::string("The user manager refused ") + method).c_str(), error);
  return result;
}

}  // namespace

UserTimers::UserTimers(std::filesystem::path executable, const std::string& busAddress)
    : executable_(std::move(executable)) {
  // The link names the running program's file, so the timers start this same program however it
  // was launched.
  if (executable_.empty()) {
    std::error_code error;
    executable_ = std::filesystem::read_symlink("/proc/self/exe", error);
  }
  GError* error = nullptr;
  // GLib doesn't add the flags itself for a given address: one makes this side authenticate as a
  // client, the other makes it register with the message bus. On failure connection_ stays null
  // and available() answers false.
  connection_ = busAddress.empty()
                    ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                    : g_dbus_connection_new_for_address_sync(
                          busAddress.c_str(),
                          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, &error);
  if (!connection_) logError("No session bus for reminder timers", error);
}

UserTimers::~UserTimers() {
  if (connection_) g_object_unref(connection_);
}

// Asks the bus whether the manager's name has an owner, which doesn't start a manager as a call to
// that name could. A failed call counts as no and isn't logged.
bool UserTimers::available() const {
  if (!connection_) return false;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", manager), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
  if (!reply) {
    if (error) g_error_free(error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Needs a connection; replace() makes sure of it through available(). A failed call gives an empty
// list.
std::vector<std::string> UserTimers::ourTimers() const {
  std::vector<std::string> names;
  // Only timer units match, so the service of a reminder that is showing now is not in the list
  // and keeps running.
  const std::string pattern = std::string(unitPrefix) + "*.timer";
  const char* patterns[] = {pattern.c_str(), nullptr};
  GVariant* reply = callManager(connection_, "ListUnitsByPatterns",
                                g_variant_new("(@as^as)", g_variant_new_strv(nullptr, 0), patterns),
                                G_VARIANT_TYPE("(a(ssssssouso))"));
  if (!reply) return names;
  GVariant* units = g_variant_get_child_value(reply, 0);
  GVariantIter iter;
  g_variant_iter_init(&iter, units);
  while (GVariant* unit = g_variant_iter_next_value(&iter)) {
    const gchar* name = nullptr;
    // "&s" lends a pointer into the unit's data, so the name is copied before the unref.
    g_variant_get_child(unit, 0, "&s", &name);
    if (std::string(name).starts_with(unitPrefix)) names.emplace_back(name);
    g_variant_unref(unit);
  }
  g_variant_unref(units);
  g_variant_unref(reply);
  return names;
}

void UserTimers::replace(const std::vector<AutomationNotes::Reminder>& reminders, platform::Date now) {
  if (!available()) return;
  for (const auto& unit : ourTimers()) {
    if (GVariant* reply = callManager(connection_, "StopUnit", g_variant_new("(ss)", unit.c_str(), "replace"),
                                      G_VARIANT_TYPE("(o)"))) {
      g_variant_unref(reply);
    }
  }
  for (const auto& reminder : reminders) {
    // A name of 100 bytes gives 200 hex digits; with the 16 byte prefix, a dash, ten digits of
    // seconds and ".service" that makes 235 bytes. One reminder that fails here is skipped and the
    // others still get their timers.
    if (reminder.name.empty() || reminder.name.size() > maxNameBytes || !validTime(reminder.time)) {
      log().notice("A reminder whose name or time can't be kept by a timer stays in the app");
      continue;
    }
    // The calendar time names a full date, so a moment already past would not come round again.
    if (reminder.fire.secondsSince(now) <= 0) continue;
    const std::string hex = encodeName(reminder.name);
    // The fire time in the name: a reminder still showing from an earlier timer keeps its unit.
    const std::string base = std::string(unitPrefix) + hex + "-" +
                             std::to_string(static_cast<long long>(std::floor(reminder.fire.unixSeconds())));
    // The timer names no unit to start, and a timer then starts the service with its own base
    // name; the two names must differ only in their suffix.
    const std::string timer = base + ".timer";
    const std::string service = base + ".service";
    const std::string exe = executable_.string();

    GVariantBuilder calendar;
    g_variant_builder_init(&calendar, G_VARIANT_TYPE("a(ss)"));
    g_variant_builder_add(&calendar, "(ss)", "OnCalendar", calendarTime(reminder.fire).c_str());
    GVariantBuilder timerProps;
    g_variant_builder_init(&timerProps, G_VARIANT_TYPE("a(sv)"));
    g_variant_builder_add(&timerProps, "(sv)", "Description",
                          g_variant_new_string("Brisel automation reminder"));
    // g_variant_builder_end gives a floating value that the outer builder takes over, so none of
    // these values is unreffed here.
    g_variant_builder_add(&timerProps, "(sv)", "TimersCalendar", g_variant_builder_end(&calendar));
    // In microseconds: one second, where the manager's default accuracy would let the reminder
    // come up to a minute late.
    g_variant_builder_add(&timerProps, "(sv)", "AccuracyUSec", g_variant_new_uint64(1000000));
    // Lets the manager unload the timer once it has elapsed.
    g_variant_builder_add(&timerProps, "(sv)", "RemainAfterElapsed", g_variant_new_boolean(FALSE));

    // The order is the one the reminder's run expects: the flag, the hex name, the time. The array
    // must end in null, and its pointers borrow from strings that live until the end of this pass.
    const char* argv[] = {exe.c_str(), reminderFlag, hex.c_str(), reminder.time.c_str(), nullptr};
    GVariantBuilder exec;
    g_variant_builder_init(&exec, G_VARIANT_TYPE("a(sasb)"));
    g_variant_builder_add(&exec, "(s^asb)", exe.c_str(), argv, FALSE);
    GVariantBuilder serviceProps;
    g_variant_builder_init(&serviceProps, G_VARIANT_TYPE("a(sv)"));
    g_variant_builder_add(&serviceProps, "(sv)", "Description",
                          g_variant_new_string("Brisel automation reminder"));
    g_variant_builder_add(&serviceProps, "(sv)", "ExecStart", g_variant_builder_end(&exec));
    // Unloads the service after a failed run as well, so an exit status of 1 or 2 leaves no failed
    // unit behind.
    g_variant_builder_add(&serviceProps, "(sv)", "CollectMode", g_variant_new_string("inactive-or-failed"));
    // The service goes along as an auxiliary unit, so a single call creates both it and the timer.
    GVariantBuilder aux;
    g_variant_builder_init(&aux, G_VARIANT_TYPE("a(sa(sv))"));
    g_variant_builder_add(&aux, "(s@a(sv))", service.c_str(), g_variant_builder_end(&serviceProps));

    if (GVariant* reply =
            callManager(connection_, "StartTransientUnit",
                        g_variant_new("(ss@a(sv)@a(sa(sv)))", timer.c_str(), "fail",
                                      g_variant_builder_end(&timerProps), g_variant_builder_end(&aux)),
                        G_VARIANT_TYPE("(o)"))) {
      g_variant_unref(reply);
    }
  }
}

// Two digits per byte, high half first: "Tea" is 54 65 61 and gives "546561". The bytes are read
// as unsigned, since a negative char from a non-ASCII name would index outside `digits`.
std::string UserTimers::encodeName(const std::string& name) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(name.size() * 2);
  for (const unsigned char c : name) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

// Accepts only the form encodeName() writes: "c3a9" gives "é", while "C3A9" (upper case) and "c3a"
// (odd length) give nothing.
std::optional<std::string> UserTimers::decodeName(const std::string& hex) {
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() > maxNameBytes * 2) return std::nullopt;
  const auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string name;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = value(hex[i]);
    const int low = value(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    name.push_back(static_cast<char>(high * 16 + low));
  }
  // D-Bus strings must be UTF-8, so "ff" is refused. A zero byte ("00") fails this check too,
  // which keeps the later c_str() calls from cutting the name short.
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return std::nullopt;
  return name;
}

// "23:59" passes; "24:00", "12:60" and "9:05" don't. The digits are checked before the arithmetic
// relies on them.
bool UserTimers::validTime(const std::string& time) {
  if (time.size() != 5 || time[2] != ':') return false;
  for (const std::size_t i : {0u, 1u, 3u, 4u}) {
    if (time[i] < '0' || time[i] > '9') return false;
  }
  return (time[0] - '0') * 10 + (time[1] - '0') < 24 && time[3] < '6';
}

// Rounds down to the whole second, as the number in the unit name does: 86399.9 gives "1970-01-01
// 23:59:59 UTC". Naming UTC keeps the moment fixed when the user's time zone changes.
std::string UserTimers::calendarTime(platform::Date when) {
  const auto seconds = static_cast<std::time_t>(std::floor(when.unixSeconds()));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

namespace {

// What the signal callback and postReminderAndWait() share. `id` is set from the reply to Notify,
// before the loop first runs, and `clicked` tells a click from a close or a timeout.
struct Waiting {
  GMainLoop* loop;
  guint32 id = 0;
  bool clicked = false;
};

}  // namespace

// Returns 2 for bad arguments, 1 when the bus, the notification or the start of the app fails, and
// 0 when the reminder is closed or the wait runs out. After a click that opens the app it doesn't
// return.
int postReminderAndWait(const std::string& hexName, const std::string& time, const std::filesystem::path& app,
                        double wait) {
  const auto name = UserTimers::decodeName(hexName);
  if (!name || !UserTimers::validTime(time)) {
    std::fprintf(stderr, "brisel: not a reminder: a name in hex digits and a time as HH:mm are needed\n");
    return 2;
  }
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    logError("No session bus for the reminder", error);
    return 1;
  }
  // GLib delivers signal callbacks in the context that is the thread's default at the time of
  // subscribing, so this one is pushed before the subscriptions and is the one the loop runs.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Waiting waiting{g_main_loop_new(context, FALSE)};
  const auto onSignal = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                            GVariant* parameters, gpointer data) {
    auto* state = static_cast<Waiting*>(data);
    guint32 id = 0;
    // The type is checked first because g_variant_get requires a format that fits the value. The
    // service's signals also tell of other programs' notifications, hence the comparison of ids.
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      g_variant_get(parameters, "(u&s)", &id, nullptr);
      if (id != state->id) return;
      state->clicked = true;
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      g_variant_get(parameters, "(uu)", &id, nullptr);
      if (id != state->id) return;
    } else {
      return;
    }
    g_main_loop_quit(state->loop);
  };
  // Subscribed before Notify, so a quick click isn't missed: its callback waits in the context
  // until the loop runs, and by then the id is known.
  const guint actions = g_dbus_connection_signal_subscribe(
      connection, notifications, notifications, "ActionInvoked", notificationsPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onSignal, &waiting, nullptr);
  const guint closes = g_dbus_connection_signal_subscribe(
      connection, notifications, notifications, "NotificationClosed", notificationsPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onSignal, &waiting, nullptr);
  GVariantBuilder actionList;
  g_variant_builder_init(&actionList, G_VARIANT_TYPE("as"));
  // Actions come in pairs of key and label; "default" is the key for a click on the notification
  // itself.
  g_variant_builder_add(&actionList, "s", "default");
  g_variant_builder_add(&actionList, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  addAutomationHints(hints);
  const std::string body = AutomationNotes::dueBody(time);
  // 0 replaces no earlier notification and -1 leaves the expiry to the notification service.
  // g_variant_new consumes both builders.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, notifications, notificationsPath, notifications, "Notify",
      g_variant_new("(susssasa{sv}i)", "Brisel", 0u, desktopEntryId, name->c_str(), body.c_str(), &actionList, &hints,
                    -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
  int status = 0;
  if (!reply) {
    logError("Couldn't show the reminder", error);
    status = 1;
  } else {
    g_variant_get(reply, "(u)", &waiting.id);
    g_variant_unref(reply);
    // Whole seconds and at least one: a `wait` of 0.2 becomes 1.
    GSource* timeout = g_timeout_source_new_seconds(static_cast<guint>(std::max(1.0, wait)));
    g_source_set_callback(
        timeout,
        +[](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        waiting.loop, nullptr);
    g_source_attach(timeout, context);
    g_main_loop_run(waiting.loop);
    // After a click or a close the source is still attached and has to be removed; after a timeout
    // this does nothing more.
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
  // Both subscriptions hold the address of `waiting`, so they end before it does.
  g_dbus_connection_signal_unsubscribe(connection, actions);
  g_dbus_connection_signal_unsubscribe(connection, closes);
  g_main_loop_unref(waiting.loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(connection);
  if (!waiting.clicked) return status;
  // The app takes this process's place, so it stays when the timer's service ends.
  const std::string exe = app.string();
  // execl returns only on failure, so the lines after it are the error path.
  execl(exe.c_str(), exe.c_str(), "--open-automation", hexName.c_str(), static_cast<char*>(nullptr));
  std::perror("brisel: couldn't open the app");
  return 1;
}

int runReminder(const std::string& hexName, const std::string& time, const char* argv0) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return postReminderAndWait(hexName, time, error ? std::filesystem::path(argv0) : self);
}

}  // namespace brisel::app
