/*
 * Reads, watches and writes the desktop calendar through Evolution Data Server. A private thread
 * runs its own GLib loop, and the registry, clients and views are used there alone; events() and
 * add() queue jobs for it, so their blocking calls don't hold up the caller. Results travel back
 * through the main executor and are dropped if the calendar is gone by then. Source and view
 * signals are gathered into one change notice, and a source change also makes the next job read
 * the list of calendars again. Shutdown cancels running calls, quits the loop and joins the thread
 * before freeing the loop.
 */
#include "platform/eds/EdsCalendar.h"

#include "platform/Log.h"

#include <libecal/libecal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace brisel::platform {

namespace {

const Log& log() {
  static const Log instance("calendar");
  return instance;
}

constexpr const char* kSourcesName = "org.gnome.evolution.dataserver.Sources5";
// Change notices within this long of the first one make one notice.
constexpr guint kNoticeGatherMs = 150;

std::string take(GError*& error) {
  std::string text = error && error->message ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// Logs a failure, unless it is the calendar stopping.
void warn(const std::string& what, GError*& error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_clear_error(&error);
    return;
  }
  log().warning(what + ": " + take(error));
}

// "#rrggbb" or "#rgb", as the desktop keeps a calendar's colour.
std::optional<std::uint32_t> parseColor(const char* text) {
  if (!text || text[0] != '#') return std::nullopt;
  std::string hex(text + 1);
  // "#f80" becomes "ff8800", so both forms go through the same six-digit loop and the result stays
  // within 24 bits.
  if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
  if (hex.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : hex) {
    const int digit = g_ascii_xdigit_value(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Where the session bus looks for the files of the services it starts: the user's data folder,
// the system's data folders, and the bus's own.
std::vector<std::string> serviceFolders() {
  // The order matters: serviceProgramInstalled lets the first readable file decide, so a user's
  // own file wins over the system's. A folder listed twice changes nothing.
  std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/dbus-1/services"};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
    folders.push_back(std::string(*dir) + "/dbus-1/services");
  folders.emplace_back("/usr/share/dbus-1/services");
  return folders;
}

// Whether the calendar service runs on the session bus or can be started there.
bool serviceOnBus(GCancellable* cancel) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancel, &error);
  if (!bus) {
    log().info("no session bus, so no desktop calendar: " + take(error));
    return false;
  }
  bool found = false;
  // A service that is already running needs no further check. If this call fails, its error is
  // cleared, since the next call needs a null error, and the startable names are still tried.
  if (GVariant* owner = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "NameHasOwner",
                                                    g_variant_new("(s)", kSourcesName), G_VARIANT_TYPE("(b)"),
                                                    G_DBUS_CALL_FLAGS_NONE, 5000, cancel, &error)) {
    gboolean has = FALSE;
    g_variant_get(owner, "(b)", &has);
    found = has;
    g_variant_unref(owner);
  } else {
    g_clear_error(&error);
  }
  if (!found) {
    if (GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                      cancel, &error)) {
      GVariantIter* iter = nullptr;
      const gchar* name = nullptr;
      g_variant_get(names, "(as)", &iter);
      while (g_variant_iter_loop(iter, "&s", &name))
        if (std::strcmp(name, kSourcesName) == 0) found = true;
      g_variant_iter_free(iter);
      g_variant_unref(names);
    } else {
      g_clear_error(&error);
    }
    // The client library brings the service's file with it, so the bus lists the service as
    // startable even where the service itself isn't installed: its program must be there too.
    if (found && !EdsCalendar::serviceProgramInstalled(kSourcesName, serviceFolders())) found = false;
  }
  g_object_unref(bus);
  if (!found) log().info("the desktop calendar service is not installed");
  return found;
}

// Rounds down for negative times too: -0.5 gives -1, where a plain cast would give 0.
time_t toTime(Date date) { return static_cast<time_t>(std::floor(date.unixSeconds())); }

}  // namespace

struct EdsCalendar::Impl {
  // What jobs posted to the main executor reach; gone once the calendar is.
  struct Front {
    std::function<void()> changed;
  };
  // Owns a reference to `client` and to `view` but has no destructor: an entry must pass through
  // release(), or be moved on and blanked. A plain copy would leave two entries sharing one
  // reference.
  struct Client {
    std::string uid;
    ECalClient* client = nullptr;
    ECalClientView* view = nullptr;
    std::string title;
    std::optional<std::uint32_t> color;
  };
  struct Walk {
    Impl* self;
    const Client* client;
    std::vector<DeviceEvent>* out;
  };

  MainExecutor& main;
  std::string zoneName;
  std::shared_ptr<Front> front = std::make_shared<Front>();
  // Written on the loop's thread and read by available() on the caller's, hence atomic.
  std::atomic<bool> found{false};

  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GCancellable* cancel = g_cancellable_new();
  std::thread thread;

  // Touched on the loop's thread only.
  ICalTimezone* zone = nullptr;  // the library's, not ours to free
  ESourceRegistry* registry = nullptr;
  bool stale = true;  // the list of calendars must be read again
  std::vector<Client> clients;
  std::optional<std::pair<time_t, time_t>> viewRange;
  guint notice = 0;

  Impl(MainExecutor& m, std::string z) : main(m), zoneName(std::move(z)) {}

  // Queues `job` on the loop. An idle source rather than g_main_context_invoke, which would run the
  // job on the caller's thread while the loop is not running.
  void run(std::function<void()> job) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(job)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
  }

  void post(std::function<void()> job) {
    // Holds only a weak pointer, so a queued answer doesn't keep Front alive; once the calendar is
    // destroyed the job is skipped and its `done` is not called.
    main.post([weak = std::weak_ptr<Front>(front), job = std::move(job)] {
      if (weak.lock()) job();
    });
  }

  void postChanged() {
    main.post([weak = std::weak_ptr<Front>(front)] {
      if (auto alive = weak.lock(); alive && alive->changed) {
        // Called through a copy, since the callback may itself call watch() and replace the
        // function while it runs.
        auto changed = alive->changed;
        changed();
      }
    });
  }

  void start() {
    thread = std::thread([this] {
      // GLib objects made on this thread then deliver their signals to this context. That keeps
      // signal handlers and jobs on one thread, so the members they share need no lock.
      g_main_context_push_thread_default(context);
      zone = i_cal_timezone_get_builtin_timezone(zoneName.c_str());
      if (!zone) zone = i_cal_timezone_get_utc_timezone();
      // Runs before the loop, so jobs queued meanwhile wait and see the final value of `found`.
      // available() gives false until then; the notice reports the switch to true.
      if (serviceOnBus(cancel)) {
        found = true;
        postChanged();
      }
      g_main_loop_run(loop);
      teardown();
      g_main_context_pop_thread_default(context);
    });
  }

  void stop() {
    // Cancelling first makes a blocking call in the current job return early, so the join doesn't
    // have to wait for its timeout. The quit goes through the queue, because g_main_loop_quit on a
    // loop that hasn't started yet would be lost when g_main_loop_run begins.
    g_cancellable_cancel(cancel);
    run([this] { g_main_loop_quit(loop); });
    if (thread.joinable()) thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);  // drops the requests still queued, unanswered
    g_object_unref(cancel);
  }

  void teardown() {
    if (notice) {
      // Looked up in this context by hand, as g_source_remove searches only the default one.
      if (GSource* source = g_main_context_find_source_by_id(context, notice)) g_source_destroy(source);
      notice = 0;
    }
    for (auto& c : clients) release(c);
    clients.clear();
    if (registry) {
      g_signal_handlers_disconnect_by_data(registry, this);
      g_object_unref(registry);
      registry = nullptr;
    }
  }

  void dropView(Client& c) {
    if (!c.view) return;
    g_signal_handlers_disconnect_by_data(c.view, this);
    e_cal_client_view_stop(c.view, nullptr);
    g_object_unref(c.view);
    c.view = nullptr;
  }

  void release(Client& c) {
    dropView(c);
    if (c.client) g_object_unref(c.client);
    c.client = nullptr;
  }

  // A nonzero `notice` means a timer is already running, and later changes join it. Changes at 0,
  // 40 and 120 ms give one notice at about 150 ms; one at 200 ms starts a new timer. A steady
  // stream of changes therefore can't put the notice off for ever.
  void scheduleNotice() {
    if (notice) return;
    GSource* source = g_timeout_source_new(kNoticeGatherMs);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<Impl*>(data);
          self->notice = 0;
          self->postChanged();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    notice = g_source_attach(source, context);
    g_source_unref(source);
  }

  static void sourceChanged(ESourceRegistry*, ESource* source, gpointer data) {
    // The registry also holds sources of other kinds, such as address books and mail accounts;
    // those don't make the list stale.
    if (!e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR)) return;
    auto* self = static_cast<Impl*>(data);
    self->stale = true;
    self->scheduleNotice();
  }

  static void viewChanged(ECalClientView*, gpointer, gpointer data) {
    static_cast<Impl*>(data)->scheduleNotice();
  }

  bool ensureRegistry() {
    if (registry) return true;
    if (!found) return false;
    GError* error = nullptr;
    registry = e_source_registry_new_sync(cancel, &error);
    if (!registry) {
      warn("the desktop calendar's sources could not be read", error);
      return false;
    }
    for (const char* signal :
         {"source-added", "source-removed", "source-enabled", "source-disabled", "source-changed"})
      g_signal_connect(registry, signal, G_CALLBACK(sourceChanged), this);
    return true;
  }

  // Gives a client that the caller must unref, or null after passing the error to warn(). The
  // default zone set here is what the library uses for times that carry none of their own.
  ECalClient* connect(ESource* source) {
    GError* error = nullptr;
    // No wait for a remote calendar to come online: what it has cached is read at once.
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                static_cast<guint32>(-1), cancel, &error);
    if (!client) {
      warn(std::string("the calendar \"") + e_source_get_display_name(source) + "\" could not be opened",
           error);
      return nullptr;
    }
    e_cal_client_set_default_timezone(E_CAL_CLIENT(client), zone);
    return E_CAL_CLIENT(client);
  }

  // Brings `clients` in line with the enabled calendars while keeping open connections. With A and
  // B open and B and C enabled, B is moved over with its view, C is connected and A is released.
  void ensureClients() {
    if (!ensureRegistry() || !stale) return;
    stale = false;
    std::vector<Client> next;
    GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
    for (GList* l = sources; l; l = l->next) {
      ESource* source = E_SOURCE(l->data);
      const std::string uid = e_source_get_uid(source);
      Client c;
      if (auto it =
              std::find_if(clients.begin(), clients.end(), [&](const Client& k) { return k.uid == uid; });
          it != clients.end()) {
        // The blank left behind has null pointers, so the clean-up loop below passes over it and
        // doesn't drop the references that moved.
        c = std::exchange(*it, Client{});
      } else {
        c.uid = uid;
        c.client = connect(source);
        if (!c.client) continue;
      }
      const char* title = e_source_get_display_name(source);
      c.title = title ? title : "";
      auto* selectable =
          static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
      gchar* color = e_source_selectable_dup_color(selectable);
      c.color = parseColor(color);
      g_free(color);
      next.push_back(std::move(c));
    }
    g_list_free_full(sources, g_object_unref);
    for (auto& gone : clients) release(gone);
    clients = std::move(next);
  }

  // Each client watches [from, to) for changes; a new range replaces the views.
  void updateViews(time_t from, time_t to) {
    const auto wanted = std::pair(from, to);
    gchar* start = isodate_from_time_t(from);
    gchar* end = isodate_from_time_t(to);
    const std::string sexp =
        std::string("(occur-in-time-range? (make-time \"") + start + "\") (make-time \"" + end + "\"))";
    g_free(start);
    g_free(end);
    for (auto& c : clients) {
      // With the same range, a live view is kept. A newly added client, or one whose view failed
      // before, has none and gets one even when the range is unchanged.
      if (c.view && viewRange == wanted) continue;
      dropView(c);
      GError* error = nullptr;
      ECalClientView* view = nullptr;
      if (!e_cal_client_get_view_sync(c.client, sexp.c_str(), &view, cancel, &error)) {
        warn("changes to \"" + c.title + "\" can't be followed", error);
        continue;
      }
      // Only changes: the events there now are read separately.
      e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
      for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
        g_signal_connect(view, signal, G_CALLBACK(viewChanged), this);
      e_cal_client_view_start(view, &error);
      if (error) {
        warn("changes to \"" + c.title + "\" can't be followed", error);
        g_signal_handlers_disconnect_by_data(view, this);
        g_object_unref(view);
        continue;
      }
      c.view = view;
    }
    // Set after the loop, which still compares with the previous range.
    viewRange = wanted;
  }

  // A time in UTC or with its own zone is converted from that; an all-day date or a time without a
  // zone is taken in `zone`. With `zone` two hours ahead of UTC, a zoneless 09:00 becomes 07:00
  // UTC and an all-day date starts at 22:00 UTC the day before.
  Date toDate(const ICalTime* t) const {
    ICalTimezone* in = zone;
    if (!i_cal_time_is_date(t)) {
      if (i_cal_time_is_utc(t)) {
        in = i_cal_timezone_get_utc_timezone();
      } else if (ICalTimezone* own = i_cal_time_get_timezone(t)) {
        in = own;
      }
    }
    return Date::fromUnix(static_cast<double>(i_cal_time_as_timet_with_zone(t, in)));
  }

  // Called by the library for each occurrence, with repeating events already expanded; occurrences
  // of one event share its id. `out` is common to all clients, so the limit applies to the total,
  // and FALSE ends the current client's walk.
  static gboolean instance(ICalComponent* comp, ICalTime* start, ICalTime* end, gpointer data, GCancellable*,
                           GError**) {
    auto* walk = static_cast<Walk*>(data);
    if (walk->out->size() >= maxEvents) return FALSE;
    DeviceEvent e;
    e.allDay = i_cal_time_is_date(start);
    e.start = walk->self->toDate(start);
    e.end = end && !i_cal_time_is_null_time(end) ? walk->self->toDate(end) : *e.start;
    if (e.allDay && *e.end <= *e.start) {
      // A day's event without an end: it ends at the next midnight.
      ICalTime* next = i_cal_time_clone(start);
      // Steps by calendar day, not by 86400 seconds, so the end is right even on a day when the
      // clocks change.
      i_cal_time_adjust(next, 1, 0, 0, 0);
      e.end = walk->self->toDate(next);
      g_object_unref(next);
    }
    const char* summary = i_cal_component_get_summary(comp);
    e.title = summary ? summary : "";
    const char* uid = i_cal_component_get_uid(comp);
    e.id = uid ? uid : "";
    if (const char* location = i_cal_component_get_location(comp); location && *location)
      e.location = location;
    e.calendar = walk->client->title;
    e.color = walk->client->color;
    walk->out->push_back(std::move(e));
    return TRUE;
  }

  std::optional<std::vector<DeviceEvent>> read(Date from, Date to) {
    ensureClients();
    if (!registry) return std::nullopt;
    const time_t start = toTime(from);
    // Rounded up, as the start is rounded down, so the whole-second query covers the full range;
    // the exact bounds are applied at the end.
    const time_t end = static_cast<time_t>(std::ceil(to.unixSeconds()));
    updateViews(start, end);
    std::vector<DeviceEvent> out;
    for (const auto& c : clients) {
      Walk walk{this, &c, &out};
      e_cal_client_generate_instances_sync(c.client, start, end, cancel, &Impl::instance, &walk);
    }
    // Applies the exact bounds. With from = 10, an event from 8 to 10 is dropped because it only
    // touches the range, while a zero-length event at 10 is kept by the second test on its start.
    std::erase_if(
        out, [&](const DeviceEvent& e) { return !(*e.start < to && (*e.end > from || *e.start >= from)); });
    return out;
  }

  bool write(const NewDeviceEvent& event) {
    ensureClients();
    if (!registry) return false;
    ESource* source = e_source_registry_ref_default_calendar(registry);
    if (!source) return false;
    const std::string uid = e_source_get_uid(source);
    ECalClient* client = nullptr;
    // Whether `client` was opened just for this write; one borrowed from `clients` must not be
    // unreferenced here.
    bool own = false;
    for (const auto& c : clients)
      if (c.uid == uid) client = c.client;
    if (!client) {
      client = connect(source);
      own = true;
    }
    g_object_unref(source);
    if (!client) return false;

    ICalComponent* comp = i_cal_component_new_vevent();
    gchar* id = e_util_generate_uid();
    i_cal_component_set_uid(comp, id);
    g_free(id);
    i_cal_component_set_summary(comp, event.title.c_str());
    ICalTimezone* utc = i_cal_timezone_get_utc_timezone();
    ICalTime* stamp = i_cal_time_new_current_with_zone(utc);
    i_cal_component_set_dtstamp(comp, stamp);
    g_object_unref(stamp);
    // Timed events are stored in UTC. An all-day event takes its date in `zone`: local midnight
    // two hours ahead of UTC is 22:00 UTC on the day before, and read as UTC it would give the
    // wrong date.
    ICalTime* start =
        i_cal_time_new_from_timet_with_zone(toTime(event.start), event.allDay, event.allDay ? zone : utc);
    ICalTime* end =
        i_cal_time_new_from_timet_with_zone(toTime(event.end), event.allDay, event.allDay ? zone : utc);
    if (event.allDay && i_cal_time_compare_date_only(end, start) <= 0) {
      // A calendar's all-day event ends on the day after its last day.
      g_object_unref(end);
      end = i_cal_time_clone(start);
      i_cal_time_adjust(end, 1, 0, 0, 0);
    }
    i_cal_component_set_dtstart(comp, start);
    i_cal_component_set_dtend(comp, end);
    g_object_unref(start);
    g_object_unref(end);

    GError* error = nullptr;
    gchar* created = nullptr;
    const bool ok =
        e_cal_client_create_object_sync(client, comp, E_CAL_OPERATION_FLAG_NONE, &created, cancel, &error);
    if (!ok) warn("the new event could not be written", error);
    g_free(created);
    g_object_unref(comp);
    if (own) g_object_unref(client);
    return ok;
  }
};

EdsCalendar::EdsCalendar(MainExecutor& main, Options options)
    : impl_(std::make_unique<Impl>(main, std::move(options.zone))) {
  impl_->start();
}

EdsCalendar::~EdsCalendar() { impl_->stop(); }

bool EdsCalendar::available() const { return impl_->found; }

// Finds the program named by the service file's Exec line: "/usr/bin/tool --flag" tests
// /usr/bin/tool, and a bare name is searched for in PATH. A readable file without a usable Exec
// gives false.
bool EdsCalendar::serviceProgramInstalled(const std::string& name, const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    const std::string file = folder + "/" + name + ".service";
    GKeyFile* keys = g_key_file_new();
    const bool read = g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr);
    gchar* exec = read ? g_key_file_get_string(keys, "D-BUS Service", "Exec", nullptr) : nullptr;
    g_key_file_free(keys);
    if (!read) continue;
    // The first file the bus would read decides.
    gint argc = 0;
    gchar** argv = nullptr;
    bool installed = false;
    if (exec && g_shell_parse_argv(exec, &argc, &argv, nullptr) && argc > 0) {
      gchar* program = g_path_is_absolute(argv[0]) ? g_strdup(argv[0]) : g_find_program_in_path(argv[0]);
      installed = program && g_file_test(program, G_FILE_TEST_IS_EXECUTABLE);
      g_free(program);
    }
    g_strfreev(argv);
    g_free(exec);
    return installed;
  }
  // A service whose file is named otherwise can't be looked into: the bus's word stands.
  return true;
}

// Tasks on the main executor read the stored function without a lock, so this has to be called on
// the executor's thread.
void EdsCalendar::watch(std::function<void()> changed) { impl_->front->changed = std::move(changed); }

void EdsCalendar::events(Date from, Date to,
                         std::function<void(std::optional<std::vector<DeviceEvent>>)> done) {
  // The bare pointer is enough: the destructor joins the loop's thread and drops the queued jobs
  // before Impl goes away. The answer is nullopt when the registry can't be opened, and a list,
  // possibly empty, otherwise.
  impl_->run([impl = impl_.get(), from, to, done = std::move(done)]() mutable {
    auto events = impl->read(from, to);
    impl->post([done = std::move(done), events = std::move(events)]() mutable { done(std::move(events)); });
  });
}

void EdsCalendar::add(NewDeviceEvent event, std::function<void(bool)> done) {
  impl_->run([impl = impl_.get(), event = std::move(event), done = std::move(done)]() mutable {
    const bool ok = impl->write(event);
    impl->post([done = std::move(done), ok] { done(ok); });
  });
}

}  // namespace brisel::platform
