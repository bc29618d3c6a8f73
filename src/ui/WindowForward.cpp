/*
 * Brings a window to the front and, on X11, gets it the focus. bringForward() restores, shows and
 * raises the window through Qt, then splits by platform: X11 goes through activateOnX11(), any
 * other platform through Qt's own activation request. The X11 path opens a short-lived connection,
 * settles on a time stamp, asks for the focus, and then sends the pieces that
 * startupRemoveMessages() cut from the startup id. One scratch window on that connection serves
 * both the time query and those messages, so it is made first and destroyed last.
 */
#include "ui/WindowForward.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace brisel::ui {

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Waits one round trip for the answer. The 0 is "only if exists" turned off, so the server makes a
// name it doesn't know yet, and XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                       &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The server's time now: a property changed on a window of this connection comes back as a notice
// with the server's time stamp. Read on a connection of its own, whose events nothing else reads.
xcb_timestamp_t serverTime(xcb_connection_t* connection, xcb_window_t scratch) {
  const char byte = 0;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, scratch, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, &byte);
  // The requests so far, the scratch window's creation among them, may still sit in the buffer.
  // Unsent, they would bring no notice and the wait below would not end.
  xcb_flush(connection);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    const bool property = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
    const xcb_timestamp_t time = property ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
    std::free(event);
    if (property) return time;
  }
  // The wait gives null only when the connection has broken.
  return XCB_CURRENT_TIME;
}

// Looks for `active` in the list of features the window manager publishes on the root window. At
// most 4096 atoms are read.
bool managerActivates(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t active) {
  const auto cookie = xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  // A missing property still gets a reply, but with format 0, so it ends here as well.
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes and an atom takes four: 240 bytes are 60 atoms.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == active) return true;
  }
  return false;
}

// Asks for the focus for `window` as of `time` (the server's now when none), through the window
// manager where one runs, else from the server; and completes the startup `startupId`.
void activateOnX11(xcb_window_t window, std::optional<std::uint32_t> time, const QString& startupId) {
  Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  // xcb_connect gives a connection object even when it fails, so the error is asked for here, and
  // the unique_ptr releases that object too.
  if (xcb_connection_has_error(connection.get())) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  if (!screen) return;
  const xcb_window_t scratch = xcb_generate_id(connection.get());
  // serverTime() waits for a property notice on the scratch window, which the server sends only
  // with this mask selected.
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, scratch, screen->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_timestamp_t stamp = time ? *time : serverTime(connection.get(), scratch);

  const xcb_atom_t active = atom(connection.get(), "_NET_ACTIVE_WINDOW");
  if (active != XCB_ATOM_NONE && managerActivates(connection.get(), screen->root, active)) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 1;  // from an application
    message.data.data32[1] = stamp;
    // Sent to the root window with the masks a window manager listens on; the message's `window`
    // field names the one to activate.
    xcb_send_event(connection.get(), 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  } else {
    xcb_set_input_focus(connection.get(), XCB_INPUT_FOCUS_PARENT, window, stamp);
  }

  // An empty id gives no pieces, so nothing is sent.
  const auto pieces = startupRemoveMessages(startupId);
  if (!pieces.empty()) {
    const xcb_atom_t begin = atom(connection.get(), "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection.get(), "_NET_STARTUP_INFO");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      xcb_client_message_event_t message{};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 8;
      message.window = scratch;
      // The first piece has a type of its own, which marks where the text starts. All pieces carry
      // the same window, by which a receiver joins them.
      message.type = i == 0 ? begin : more;
      std::memcpy(message.data.data8, pieces[i].constData(), 20);
      xcb_send_event(connection.get(), 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                     reinterpret_cast<const char*>(&message));
    }
  }
  xcb_destroy_window(connection.get(), scratch);
  xcb_flush(connection.get());
  // The requests reach the server before the connection closes.
  std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
}

}  // namespace

// The last "_TIME" counts, since the id's free text may hold one too: "a_TIME5_TIME42" gives 42.
std::optional<std::uint32_t> startupTime(const QString& startupId) {
  const QByteArray id = startupId.toUtf8();
  const qsizetype at = id.lastIndexOf("_TIME");
  if (at < 0) return std::nullopt;
  const char* first = id.constData() + at + 5;
  const char* last = id.constData() + id.size();
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Digits must fill the rest of the id: "_TIME12x", a bare "_TIME" and a number over 32 bits all
  // give none. Zero does too, as X reads it as "now" and not as a moment.
  if (error != std::errc() || end != last || first == last || value == 0) return std::nullopt;
  return value;
}

std::vector<QByteArray> startupRemoveMessages(const QString& startupId) {
  if (startupId.isEmpty()) return {};
  QByteArray text = "remove: ID=\"";
  for (const char c : startupId.toUtf8()) {
    // Comparing single bytes is enough, as no byte of a multi-byte UTF-8 character equals a quote
    // or a backslash.
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += '"';
  // The closing zero is part of the text, so a text of exactly 20 bytes before it takes a second
  // piece. A 10-byte id with nothing to escape makes 12 + 10 + 2 = 24 bytes: one full piece, then
  // 4 bytes and 16 zeros.
  text += '\0';
  std::vector<QByteArray> pieces;
  for (qsizetype at = 0; at < text.size(); at += 20) {
    QByteArray piece = text.mid(at, 20);
    piece.append(QByteArray(20 - piece.size(), '\0'));
    pieces.push_back(piece);
  }
  return pieces;
}

void bringForward(QWindow& window, const QString& startupId) {
  // show() alone leaves a minimised window minimised.
  if (const auto states = window.windowStates(); states & Qt::WindowMinimized)
    window.setWindowStates(states & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  // The interface is null when Qt runs on another platform than X11.
  if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    activateOnX11(static_cast<xcb_window_t>(window.winId()), startupTime(startupId), startupId);
    return;
  }
  window.requestActivate();
}

}  // namespace brisel::ui
