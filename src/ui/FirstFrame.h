#pragma once

#include "platform/DecimalText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QQuickWindow>

#include <cstdio>

namespace brisel::ui {

// How a window's start-up is measured, by the app's test hook and by the start-up bench's empty
// window alike: once `window` has drawn its first frame, "first frame 12.3 ms" is printed (the time
// since `sinceStart`, with a "." whatever the desktop's locale, for the bench reads it) and the
// application quits. The time is read where the frame is swapped (the render thread, maybe): what
// the main thread does next, such as starting the welcome's film, comes after the frame and is not
// counted. Header only, so that the bench needs none of the views' library.
inline void quitAfterFirstFrame(QQuickWindow& window, const QElapsedTimer& sinceStart) {
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&sinceStart] {
        const double ms = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [ms] {
          std::printf("first frame %s ms\n", platform::fixedDecimal(ms, 1).c_str());
          std::fflush(stdout);
          QCoreApplication::quit();
        });
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

}  // namespace brisel::ui
