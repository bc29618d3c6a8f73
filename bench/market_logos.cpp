// A market list scrolled with its logos: 2,000 rows of network logos (each row a coin the local
// stand-in of the coin-icon service serves), offscreen, scrolled one row a frame from top to bottom
// twice. The first pass loads every logo through the icon loader (requests on its workers while the
// list scrolls); the second pass finds them in memory (or, past the memory's 400 logos, on disk)
// and asks the network nothing. Each frame is timed from the scroll step to the frame's swap on the
// single-threaded render loop. Prints, per pass, the requests sent and the frame-time distribution,
// for a list of 300 distinct coins (all fit the memory) and of 2,000 (most come back from disk).
// A row scrolled out of view before its logo arrived cancels its load, which marks nothing and keeps
// nothing: a later row of the same coin (or the second pass) asks for it again.
//   bench_market_logos   (build in Release)

#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/trade/MarketLogo.h"
#include "support/IconServer.h"
#include "ui/Fonts.h"
#include "ui/IconProvider.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

// A smoke run scrolls 100 rows.
const int rows = brisel::bench::sized(2000, 100);
constexpr int rowHeight = 44;

const char* listQml = R"(
import QtQuick
import Brisel
ListView {
    id: list
    property int distinct: 300
    property int rows: 2000
    model: rows
    clip: true
    delegate: Item {
        required property int index
        width: list.width
        height: 44
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            MarketLogo { name: "c" + (index % list.distinct); size: 30 }
            Text { text: "Coin " + (index % list.distinct); font.pixelSize: 14 }
        }
    }
}
)";

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

struct Pass {
  std::vector<double> frames;
  int requests = 0;
};

// Scrolls the list from the top to the bottom one row a frame, timing each frame.
Pass scroll(QQuickView& view, QQuickItem& list, const brisel::test::IconServer& server) {
  Pass pass;
  const int before = server.total();
  list.setProperty("contentY", 0);
  const double end = rows * rowHeight - view.height();
  QElapsedTimer clock;
  bool started = false;
  QEventLoop loop;
  const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
    if (started) pass.frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    started = true;
    const double y = list.property("contentY").toDouble();
    if (y >= end) {
      loop.quit();
      return;
    }
    clock.restart();
    list.setProperty("contentY", std::min(end, y + rowHeight));
    view.update();
  });
  view.update();
  loop.exec();
  QObject::disconnect(connection);
  // The loads still running for the last rows finish before the count is read.
  for (int quiet = 0, last = -1; quiet < 5;) {
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    const int now = server.total();
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
  pass.requests = server.total() - before;
  return pass;
}

void print(const char* title, Pass pass) {
  std::sort(pass.frames.begin(), pass.frames.end());
  const auto over = std::count_if(pass.frames.begin(), pass.frames.end(), [](double f) { return f >= 16.0; });
  std::printf("%-22s %8d %6zu %7.2f %7.2f %7.2f %7.2f %8lld\n", title, pass.requests, pass.frames.size(),
              percentile(pass.frames, 0.5), percentile(pass.frames, 0.9), percentile(pass.frames, 0.99),
              pass.frames.empty() ? 0.0 : pass.frames.back(), static_cast<long long>(over));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();
  QTemporaryDir folder;
  const QString file = folder.path() + "/List.qml";
  {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(listQml);
  }

  std::printf(
      "market list: %d rows of network logos, 30 points, scrolled one row (%d px) a frame, offscreen "
      "420x800\n",
      rows, rowHeight);
  std::printf("%-22s %8s %6s %7s %7s %7s %7s %8s\n", "pass", "requests", "frames", "p50 ms", "p90 ms",
              "p99 ms", "max ms", ">=16 ms");
  for (const int distinct : brisel::bench::sized<std::vector<int>>({300, 2000}, {30, 100})) {
    brisel::test::IconServer server;
    const std::string origin = server.url("");
    QQuickView view;
    view.engine()->addImportPath("qrc:/qt/qml");
    brisel::ui::IconProvider::install(
        *view.engine(),
        std::make_shared<brisel::ui::IconLoader>(brisel::ui::IconLoader::Options{
            .cacheFolder = folder.path().toStdString() + "/logos-" + std::to_string(distinct),
            .allowLoopbackHttp = true}),
        brisel::app::LogoOrigins{.coinIcons = origin, .stockLogos = origin});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(420, 800);
    view.setInitialProperties({{"distinct", distinct}, {"rows", rows}});
    view.setSource(QUrl::fromLocalFile(file));
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
      for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
      return 1;
    }
    view.show();
    QQuickItem& list = *view.rootObject();
    const Pass first = scroll(view, list, server);
    const Pass second = scroll(view, list, server);
    print((std::to_string(distinct) + " coins, first").c_str(), first);
    print((std::to_string(distinct) + " coins, again").c_str(), second);
  }
  return 0;
}
