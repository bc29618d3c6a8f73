// What one frame of the perp terminal's candle chart costs: the whole chart (five price rows, every
// candle's wick and body, three level lines with their pills) is recomputed and painted on each draw,
// nothing kept between draws. Prints milliseconds per frame for 96, 500 and 2,000 candles on a
// 640 x 240 point chart at one and two pixels a point (median and worst of 200 frames), beside the
// 16.7 ms a frame has at 60 Hz.
//   bench_candle_chart

#include "ui/CandlePaint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

std::vector<brisel::app::Candle> series(int count) {
  std::vector<brisel::app::Candle> out;
  double price = 64000;
  for (int i = 0; i < count; ++i) {
    const double open = price;
    const double close = open + std::sin(i * 0.37) * 180 + std::cos(i * 0.11) * 120;
    out.push_back(
        {open, std::max(open, close) + 60 + (i % 5) * 15, std::min(open, close) - 50 - (i % 3) * 20, close});
    price = close;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QSizeF size(640, 240);
  const brisel::ui::CandlePaint::Colours colours;
  std::printf("%-8s %6s %10s %10s %14s\n", "candles", "scale", "ms median", "ms worst", "share of 60Hz");
  for (const int count : {96, 500, 2000}) {
    const auto data = series(count);
    const double last = data.back().c;
    const std::vector<brisel::ui::CandlePaint::Level> levels{
        {{last, "Mark"}, QColor(0x12, 0x12, 0x12)},
        {{last * 1.5, "TP 96,000"}, QColor(0x15, 0x80, 0x3D)},
        {{last * 0.5, "SL 32,000"}, QColor(0xC5, 0x30, 0x30)}};
    const std::vector<double> padTo{last};
    for (const double scale : {1.0, 2.0}) {
      QImage frame((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
      frame.setDevicePixelRatio(scale);
      std::vector<double> ms;
      for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        brisel::ui::CandlePaint::draw(painter, size, data, levels, padTo, colours);
        painter.end();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      std::sort(ms.begin(), ms.end());
      const double median = ms[ms.size() / 2];
      std::printf("%-8d %6.0f %10.3f %10.3f %13.1f%%\n", count, scale, median, ms.back(),
                  median / 16.7 * 100);
    }
  }
  return 0;
}
