#include "ui/WindowForward.h"

#include <QWindow>

namespace brisel::ui {

void bringForward(QWindow& window) {
  // show() alone leaves a minimised window minimised.
  if (const auto states = window.windowStates(); states & Qt::WindowMinimized)
    window.setWindowStates(states & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.requestActivate();
}

}  // namespace brisel::ui
