#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QWindow;

namespace brisel::ui {

// Brings a window to the front the way the desktop asks of a program that is started again or
// activated: restored when it is minimised (its other states, maximised or full screen, kept), shown,
// raised and given the focus.
//
// On X11 the focus is asked for with a time stamp of the moment of the request: the one in the
// launcher's startup id (`startupId`, "…_TIME<stamp>") when the new start had one, else the X
// server's time now. A window manager (and, without one, the server itself) refuses the focus to a
// request older than the last focus change, and the program's own last event is older than the click
// that started it again. A given startup id is also completed, so the launcher stops showing that
// start as busy.
void bringForward(QWindow& window, const QString& startupId = {});

// The X server time stamp in a startup id ("…_TIME<decimal>" at its end); none without one.
std::optional<std::uint32_t> startupTime(const QString& startupId);

// The client messages (20 bytes each, the last padded with zeros) that tell the desktop a startup
// is complete: "remove: ID=\"<id>\"", the id's quotes and backslashes escaped.
std::vector<QByteArray> startupRemoveMessages(const QString& startupId);

}  // namespace brisel::ui
