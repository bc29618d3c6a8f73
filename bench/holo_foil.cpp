// What the holo foil costs the processor: it is computed pixel by pixel on every frame of the holo
// clock (at most 30 a second) while a card shows. Prints milliseconds per frame for the sizes the app
// shows (the model prompt, the sidebar's compact card, a round button's fourth look), with the share of
// one core that 30 frames a second take; the budget of a frame at 60 Hz is 16.7 ms. The app computes
// the foil at one pixel a point on every screen; two pixels a point is shown for comparison.
//   bench_holo_foil

#include "ui/HoloFoilPaint.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  struct Size {
    const char* name;
    double w, h;
  };
  const Size sizes[] = {{"model prompt 520 x 68", 520, 68},
                        {"compact card 248 x 52", 248, 52},
                        {"button look 38 x 38", 38, 38}};
  const std::array<QColor, 3> bases{QColor(Qt::white), QColor(247, 244, 255), QColor(Qt::white)};
  std::printf("%-24s %6s %10s %10s %12s\n", "surface", "scale", "ms median", "ms worst", "core @30fps");
  for (const auto& size : sizes) {
    for (const double scale : {1.0, 2.0}) {
      QImage frame;
      std::vector<double> ms;
      for (int i = 0; i < 120; ++i) {
        const auto start = Clock::now();
        brisel::ui::HoloFoilPaint::render(frame, size.w, size.h, scale, bases,
                                          QPointF(0.5 + 0.3 * (i % 7) / 7.0, 0.4), 0.5);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      std::sort(ms.begin(), ms.end());
      const double median = ms[ms.size() / 2];
      std::printf("%-24s %6.0f %10.3f %10.3f %11.1f%%\n", size.name, scale, median, ms.back(),
                  median * 30 / 10.0);
    }
  }
  return 0;
}
