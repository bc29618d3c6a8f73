#pragma once

class QWindow;

namespace brisel::ui {

// Brings a window to the front the way the desktop asks of a program that is started again or
// activated: restored when it is minimised (its other states, maximised or full screen, kept), shown,
// raised and given the focus.
void bringForward(QWindow& window);

}  // namespace brisel::ui
