/*
 * Shows automation reminders and run notices through blocking calls on the session bus, and turns
 * the service's signals into calls on the main thread. schedule() arms timers; when one ends,
 * fire() shows the reminder unless the app is in front, then runs the due handler. show() records
 * the service's id in serverIDs_ and the contents in shown_, which clicked() and closed() look up.
 * Signals arrive on the Bus thread, which only posts jobs to the main executor, so the maps are
 * touched on the main thread alone and carry no lock.
 */
#include "app/host/DesktopNotifications.h"

#include "app/host/DesktopEntry.h"
#include "app/host/GlibLoopThread.h"
#include "platform/Log.h"

#include <gio/gio.h>

#include <atomic>

namespace brisel::app {

namespace {

const platform::Log& log() {
  static const platform::Log instance("automations");
  return instance;
}

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
// Bounds how long one bus call can hold up the calling thread. postRan() may make two calls, a
// close and a show, so it can block for up to about 4 seconds.
constexpr int callTimeoutMs = 2000;

}  // namespace

// The session bus connection and a thread that runs its signal callbacks.
struct DesktopNotifications::Bus {
  GDBusConnection* connection = nullptr;
  GMainContext* context = nullptr;
  guint actionSignal = 0;
  guint closedSignal = 0;
  std::unique_ptr<GlibLoopThread> thread;

  // The order matters: the subscriptions go first, then the thread is joined, and only then are
  // the context and connection it used released. Without a bus each member is still null or zero
  // and nothing is done.
  ~Bus() {
    if (connection) {
      if (actionSignal) g_dbus_connection_signal_unsubscribe(connection, actionSignal);
      if (closedSignal) g_dbus_connection_signal_unsubscribe(connection, closedSignal);
    }
    thread.reset();  // no callback runs after this
    if (context) g_main_context_unref(context);
    if (connection) g_object_unref(connection);
  }
};

struct SignalTarget {
  platform::MainExecutor* main;
  std::weak_ptr<int> alive;
  DesktopNotifications* owner;
};

DesktopNotifications::DesktopNotifications(Services services)
    : main_(services.main),
      wakeups_(services.wakeups),
      appActive_(std::move(services.appActive)),
      clock_(std::move(services.clock)),
      bus_(std::make_unique<Bus>()) {
  GError* error = nullptr;
  bus_->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // A missing bus is not fatal: show() returns early on connected(), while the timers and the due
  // handler go on working.
  if (!bus_->connection) {
    log().notice(std::string("No session bus for notifications: ") + (error ? error->message : "unknown"));
    if (error) g_error_free(error);
    return;
  }
  bus_->context = g_main_context_new();
  // Signal callbacks run on the context that is the thread default while subscribing: ours.
  g_main_context_push_thread_default(bus_->context);
  // Runs on the Bus thread. The parameter type is checked before unpacking, because
  // g_variant_get() requires a format that matches the value.
  const auto onSignal = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                            GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    guint32 id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const gchar* key = nullptr;
      // The & borrows the string from parameters, so key needs no freeing. Only the id is passed
      // on, since show() offers a single action.
      g_variant_get(parameters, "(u&s)", &id, &key);
      // The posted job may run after this object is gone. The weak pointer has then expired, and
      // as the destructor and the job both run on the main thread, the check can't race with it.
      const std::weak_ptr<int> alive = self->alive_;
      self->main_.post([self, alive, id] {
        if (!alive.expired()) self->clicked(id);
      });
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      const std::weak_ptr<int> alive = self->alive_;
      self->main_.post([self, alive, id] {
        if (!alive.expired()) self->closed(id);
      });
    }
  };
  bus_->actionSignal =
      g_dbus_connection_signal_subscribe(bus_->connection, service, service, "ActionInvoked", objectPath,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
  bus_->closedSignal =
      g_dbus_connection_signal_subscribe(bus_->connection, service, service, "NotificationClosed", objectPath,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
  g_main_context_pop_thread_default(bus_->context);
  bus_->thread = std::make_unique<GlibLoopThread>(bus_->context);
}

DesktopNotifications::~DesktopNotifications() {
  for (const auto& [identifier, timer] : pending_) wakeups_.cancel(timer);
  bus_.reset();  // stops the signal thread before the maps go
}

bool DesktopNotifications::connected() const { return bus_ && bus_->connection; }

// The list replaces the previous one as a whole. With timers for A and B pending, a call with B
// and C cancels and re-arms B, arms C, and cancels A, which is left over in pending_. An empty
// list cancels everything.
void DesktopNotifications::schedule(const std::vector<Reminder>& reminders) {
  wanted_ = reminders;
  std::map<std::string, Wakeups::Id> kept;
  for (const auto& reminder : reminders) {
    const std::string identifier = dueIdentifierPrefix + reminder.name;
    if (const auto it = pending_.find(identifier); it != pending_.end()) {
      wakeups_.cancel(it->second);
      pending_.erase(it);
    }
    // A reminder already past is due at once: 30 seconds late gives -30, which is raised to 0.
    const double pause = std::max(0.0, reminder.fire.secondsSince(clock_ ? clock_() : platform::Date::now()));
    const std::weak_ptr<int> alive = alive_;
    kept[identifier] = wakeups_.after(pause, [this, alive, reminder, identifier] {
      if (alive.expired()) return;
      // The timer is spent, so its id is dropped before fire(); the due handler may lead to
      // schedule(), which would otherwise cancel it.
      pending_.erase(identifier);
      fire(reminder);
    });
  }
  // Reminders no longer wanted never show.
  for (const auto& [identifier, timer] : pending_) wakeups_.cancel(timer);
  pending_ = std::move(kept);
}

// The due handler runs whether or not the reminder was shown. An empty appActive_ counts as not in
// front.
void DesktopNotifications::fire(const Reminder& reminder) {
  if (!(appActive_ && appActive_())) {
    show(dueIdentifierPrefix + reminder.name, reminder.name, dueBody(reminder.time),
         Shown{dueIdentifierPrefix + reminder.name, reminder.name, "due", std::nullopt});
  }
  if (handlers_.due) handlers_.due();
}

void DesktopNotifications::postRan(const std::string& name, const std::string& chat, bool needsApproval,
                                   const std::string& time) {
  // The run has overtaken its due reminder, so that one is taken down before the result is shown.
  close(dueIdentifierPrefix + name);
  show(ranIdentifierPrefix + name, name, ranBody(time, needsApproval),
       Shown{ranIdentifierPrefix + name, name, "ran", chat});
}

void DesktopNotifications::show(const std::string& identifier, const std::string& title,
                                const std::string& body, Shown info) {
  if (!connected()) return;
  // Zero asks the service for a new notification. An identifier shown before passes its last id,
  // so a second run of one automation replaces its earlier notice instead of adding another.
  std::uint32_t replaces = 0;
  if (const auto it = serverIDs_.find(identifier); it != serverIDs_.end()) replaces = it->second;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The array alternates key and label; "default" is the key for a click on the notification
  // itself.
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  addAutomationHints(hints);
  // A ran notice while the app is in front goes to the list quietly.
  if (info.kind == "ran" && appActive_ && appActive_()) {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(0));
  }
  GError* error = nullptr;
  // The call takes over the floating parameters, which also use up both builders, so neither needs
  // clearing on any path. An expiry of -1 leaves the duration to the service.
  GVariant* reply = g_dbus_connection_call_sync(
      bus_->connection, service, objectPath, service, "Notify",
      g_variant_new("(susssasa{sv}i)", "Brisel", replaces, desktopEntryId, title.c_str(), body.c_str(), &actions, &hints,
                    -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
  if (!reply) {
    log().notice(std::string("Couldn't show a notification: ") + (error ? error->message : "unknown"));
    if (error) g_error_free(error);
    return;
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  // The service may answer with another id than the one to be replaced. If 7 was passed and 9
  // comes back, the entry for 7 is dropped; if 7 comes back, its entry is simply overwritten
  // below.
  if (replaces && replaces != id) shown_.erase(replaces);
  serverIDs_[identifier] = id;
  shown_[id] = std::move(info);
}

void DesktopNotifications::close(const std::string& identifier) {
  const auto it = serverIDs_.find(identifier);
  if (it == serverIDs_.end()) return;
  const std::uint32_t id = it->second;
  // Both maps forget the notification before the call, so the NotificationClosed signal that
  // follows finds nothing in closed(), and a failed call leaves no stale entry.
  serverIDs_.erase(it);
  shown_.erase(id);
  if (!connected()) return;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus_->connection, service, objectPath, service,
                                                "CloseNotification", g_variant_new("(u)", id), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);  // already gone: nothing to close
}

void DesktopNotifications::clicked(std::uint32_t id) {
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;  // not one of ours
  // Copied because the handler may post or close notifications, which can erase this entry while
  // it is in use.
  const Shown info = it->second;
  if (handlers_.tapped) handlers_.tapped(info.name, info.chat);
}

void DesktopNotifications::closed(std::uint32_t id) {
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;
  // The identifier is forgotten only while it still maps to this id, so a late signal for an older
  // notification can't unlink a newer one.
  if (const auto known = serverIDs_.find(it->second.identifier);
      known != serverIDs_.end() && known->second == id) {
    serverIDs_.erase(known);
  }
  shown_.erase(it);
}

}  // namespace brisel::app
