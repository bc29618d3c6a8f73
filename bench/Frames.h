#pragma once

// Frame times of a window, on the single-threaded render loop so that all of a frame is on one clock:
// before each frame `prepare` runs untimed, then `change` (which asks for the frame); the frame is
// timed from the start of `change` to the frame being swapped. The first swapped frame lays the
// window out and is not counted. Runs the event loop until `count` frames are timed.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QQuickWindow>
#include <QVariant>

#include <functional>
#include <vector>

namespace brisel::bench {

inline std::vector<double> timeFrames(QQuickWindow& window, int count, const std::function<void()>& prepare,
                                      const std::function<void()>& change) {
  std::vector<double> frames;
  frames.reserve(static_cast<std::size_t>(count));
  QElapsedTimer clock;
  bool warm = false;
  auto next = [&] {
    prepare();
    clock.restart();
    change();
    window.update();
  };
  const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
    if (warm) frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    warm = true;
    if (static_cast<int>(frames.size()) >= count) {
      QCoreApplication::quit();
      return;
    }
    next();
  });
  window.update();
  QCoreApplication::exec();
  QObject::disconnect(connection);
  return frames;
}

// The frames of a scroll through `flickable`: 40 points a frame, back to the top after its end.
inline std::vector<double> scrollFrames(QQuickWindow& window, QObject& flickable, int count) {
  const double end = flickable.property("contentHeight").toDouble() - flickable.property("height").toDouble();
  double y = 0;
  return timeFrames(
      window, count, [&] { y = y + 40 > end ? 0 : y + 40; }, [&] { flickable.setProperty("contentY", y); });
}

}  // namespace brisel::bench
