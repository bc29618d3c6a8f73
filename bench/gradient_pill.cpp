// What the home page's hero pill costs per frame while its band of light sweeps: the blob field is
// painted once (five radial gradients over the base) and kept; the sweep repaints only the band's
// small item. Prints, for the pill the balance card shows ("Create a wallet", hugging its label) and
// a full-width one, milliseconds per frame of the offscreen window (scene sync, render and read
// back, on the single-threaded loop, paced at 60 Hz) with the sheen running, the frames while the
// band crosses apart, and with reduce motion on; then the paint of each
// layer alone at one and two pixels a point, beside the holo foil's paint of the same size (the
// app's other animated surface), and the 16.7 ms a frame has at 60 Hz.
//   bench_gradient_pill [FRAMES]   (build in Release)

#include "Smoke.h"
#include "app/QmlTypes.h"
#include "ui/Fonts.h"
#include "ui/HoloFoilPaint.h"
#include "ui/MeshBlobs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// Frames of the window paced at 60 Hz, so the sweep's animation runs on its own clock: each one
// the time to sync, render and read back the frame. With a band to watch, the frames drawn while it
// crosses the pill are kept apart too.
struct Frames {
  std::vector<double> all, sweeping;
};
Frames frames(QQuickWindow& window, int count, QObject* band) {
  Frames out;
  for (int i = 0; i < count; ++i) {
    QThread::msleep(16);
    QCoreApplication::processEvents();
    const double offset = band ? band->property("offset").toDouble() : -1;
    QElapsedTimer clock;
    clock.start();
    const auto image = window.grabWindow();
    (void)image;
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    out.all.push_back(ms);
    if (offset > -1 && offset < 1) out.sweeping.push_back(ms);
  }
  return out;
}

double paintMs(double w, double h, double scale, const std::function<void(QPainter&)>& paint) {
  QImage image(static_cast<int>(w * scale), static_cast<int>(h * scale), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    image.fill(Qt::transparent);
    const auto start = Clock::now();
    QPainter painter(&image);
    painter.scale(scale, scale);
    paint(painter);
    painter.end();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return percentile(ms, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : brisel::bench::sized(480, 10);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();

  QQmlEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Brisel
Item {
    property alias hug: hug
    property alias full: full
    property bool reduce: false
    Binding { target: Holo; property: "reduceMotion"; value: reduce }
    GradientPill { id: hug; x: 24; y: 20; text: "Create a wallet"; symbol: "plus" }
    GradientPill { id: full; x: 24; y: 80; width: 432; full: true; text: "Create a wallet" }
}
)",
                    QUrl("qrc:/bench/GradientPill.qml"));
  auto* root = qobject_cast<QQuickItem*>(component.create());
  if (!root) {
    std::fprintf(stderr, "bench_gradient_pill: the scene did not load: %s\n",
                 component.errorString().toUtf8().constData());
    return 1;
  }
  QQuickWindow view;
  view.setColor(Qt::white);
  view.resize(480, 140);
  root->setParentItem(view.contentItem());
  view.show();
  const auto sizeOf = [&](const char* name) {
    auto* item = root->property(name).value<QQuickItem*>();
    return std::pair{item->width(), item->height()};
  };
  const auto [hugW, hugH] = sizeOf("hug");
  const auto [fullW, fullH] = sizeOf("full");

  root->setProperty("reduce", false);
  auto* band = root->property("hug").value<QQuickItem*>()->findChild<QObject*>("pillSheen");
  const auto moving = frames(view, count, band);
  root->setProperty("reduce", true);
  const auto still = frames(view, count / 4, nullptr);

  std::printf(
      "hero pill, offscreen window 480 x 140 (a %.0f x %.0f pill and a %.0f x %.0f one), %d frames at 60 "
      "Hz\n",
      hugW, hugH, fullW, fullH, count);
  std::printf("%-34s %10s %10s %10s\n", "window frame", "ms median", "ms p90", "ms worst");
  for (const auto& [name, series] : {std::pair{"sheen running, every frame", &moving.all},
                                     std::pair{"sheen running, band crossing", &moving.sweeping},
                                     std::pair{"reduce motion (no sweep)", &still.all}}) {
    if (series->empty()) continue;
    std::printf("%-34s %10.3f %10.3f %10.3f  (%zu frames)\n", name, percentile(*series, 0.5),
                percentile(*series, 0.9), *std::max_element(series->begin(), series->end()), series->size());
  }

  std::printf("\n%-34s %6s %10s\n", "one layer's paint (median of 200)", "scale", "ms");
  const auto& dusk = brisel::ui::MeshBlobs::dusk();
  const std::array<QColor, 3> bases{QColor(Qt::white), QColor(247, 244, 255), QColor(Qt::white)};
  for (const double scale : {1.0, 2.0}) {
    for (const auto& [w, h, label] : {std::tuple{hugW, hugH, "hugging"}, std::tuple{fullW, fullH, "full"}}) {
      char name[64];
      std::snprintf(name, sizeof name, "blob field, %s %.0f x %.0f", label, w, h);
      std::printf("%-34s %6.0f %10.4f\n", name, scale, paintMs(w, h, scale, [&, w = w, h = h](QPainter& p) {
                    brisel::ui::MeshBlobs::paint(p, w, h, dusk, h / 2);
                  }));
      std::snprintf(name, sizeof name, "sheen band, %s", label);
      std::printf("%-34s %6.0f %10.4f\n", name, scale, paintMs(w, h, scale, [&, w = w, h = h](QPainter& p) {
                    brisel::ui::PillSheen::paint(p, w, h, 0);
                  }));
      std::snprintf(name, sizeof name, "holo foil, same size (peer)");
      QImage foil;
      std::vector<double> ms;
      for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        brisel::ui::HoloFoilPaint::render(foil, w, h, scale, bases, QPointF(0.5, 0.4), 0.5);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      std::printf("%-34s %6.0f %10.4f\n", name, scale, percentile(ms, 0.5));
    }
  }
  std::printf("\na frame at 60 Hz has 16.7 ms\n");
  return 0;
}
