// The transfer tab's payee chips: every saved payee is a chip in one wrapping flow, with no limit,
// and the flow scrolls with the page. With 2,000 payees this times, in a page 900 x 800 offscreen,
// the chips as the tab makes them (only the lines near the visible part, reused as the page
// scrolls) beside every chip made at once in the flow item: the time to build them and show a first
// frame, the frames while the page scrolls, the lines worked out again for a new width (as a resize
// of the page brings), and the pure layout function over the chips' sizes.
//   bench_pay_flow [PAYEES] [PASSES]   (build in Release)

#include "Frames.h"
#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/kit/PayFlowLayout.h"
#include "app/kit/RecordListModel.h"
#include "ui/Fonts.h"
#include "ui/PayChipRows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void row(const char* what, const std::vector<double>& millis) {
  std::printf("%-52s %9.3f %9.3f %9.3f\n", what, percentile(millis, 0.5), percentile(millis, 0.95),
              *std::max_element(millis.begin(), millis.end()));
}

double since(QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// The page around the chips: `flow` is the chips' own QML.
QByteArray page(const char* flow) {
  return QByteArray(R"(
import QtQuick
import Brisel
Flickable {
    property var payees: null
    width: 900
    height: 800
    contentWidth: width
    contentHeight: chips.height + 40
    )") + flow + "\n}\n";
}

const char* const kWindowed = R"(
    PayeeChips { id: chips; x: 20; y: 20; width: 860; chips: parent.parent.payees })";

const char* const kEveryChip = R"(
    PayFlow {
        id: chips
        x: 20
        y: 20
        width: 860
        spacing: 6
        lineSpacing: 6
        Repeater {
            model: chips.parent.parent.payees
            delegate: PayChip {
                id: chip
                text: model.name
                on: model.on
                PayLogo { name: chip.text; size: 16; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    })";

struct Figures {
  double built = 0;
  std::vector<double> frames;
};

Figures run(QQmlEngine& engine, const char* flow, brisel::app::RecordListModel& payees, int frames) {
  QQmlComponent component(&engine);
  component.setData(page(flow), QUrl::fromLocalFile("/bench/pay_flow.qml"));
  if (!component.isReady()) {
    std::fprintf(stderr, "bench_pay_flow: %s\n", qPrintable(component.errorString()));
    std::exit(1);
  }
  QQuickWindow window;
  window.resize(900, 800);
  window.show();
  Figures out;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QObject> object(component.createWithInitialProperties(
      {{"payees", QVariant::fromValue<QObject*>(&payees)}}));
  auto* flickable = qobject_cast<QQuickItem*>(object.get());
  if (!flickable) {
    std::fprintf(stderr, "bench_pay_flow: the page did not load: %s\n", qPrintable(component.errorString()));
    std::exit(1);
  }
  flickable->setParentItem(window.contentItem());
  QCoreApplication::processEvents();
  (void)window.grabWindow();
  out.built = since(clock);
  out.frames = brisel::bench::scrollFrames(window, *flickable, frames);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(2000, 100);
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : brisel::bench::sized(50, 1);
  const int frames = brisel::bench::sized(600, 30);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();

  QQmlEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  brisel::app::RecordListModel payees({"id", "name", "on"});
  {
    const char* names[] = {"Landlord ", "Ana Lopez ", "Studio rent ", "Mom ", "Payroll, Berlin office "};
    std::vector<brisel::app::RecordListModel::Row> rows;
    for (int i = 0; i < count; ++i) {
      const QString id = QString::number(i);
      rows.push_back({id, {{"id", id}, {"name", names[i % 5] + id}, {"on", i == 7}}});
    }
    payees.setRows(std::move(rows));
  }

  const auto windowed = run(engine, kWindowed, payees, frames);
  const auto every = run(engine, kEveryChip, payees, frames);

  // The lines alone, over the same chips: a new width each pass, then the pure layout function.
  QQmlComponent component(&engine);
  component.setData(page(kWindowed), QUrl::fromLocalFile("/bench/pay_flow_lines.qml"));
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"payees", QVariant::fromValue<QObject*>(&payees)}}));
  auto* lines = object ? object->findChild<brisel::ui::PayChipRows*>() : nullptr;
  if (!lines) {
    std::fprintf(stderr, "bench_pay_flow: no lines: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  std::vector<brisel::app::PayFlowLayout::Size> sizes;
  for (const auto& p : payees.rows())
    sizes.push_back({lines->chipWidth(p.values.value("name").toString(), p.values.value("on").toBool()), 28});
  std::vector<double> relayouts;
  std::vector<double> pure;
  QElapsedTimer clock;
  for (int i = 0; i < passes; ++i) {
    clock.restart();
    lines->setWidth(i % 2 == 0 ? 820 : 860);
    relayouts.push_back(since(clock));
    clock.restart();
    const auto placed = brisel::app::PayFlowLayout::layout(sizes, i % 2 == 0 ? 820.0 : 860.0, 6, 6);
    pure.push_back(since(clock));
    if (placed.positions.size() != sizes.size()) return 1;
  }

  const auto over = [](const std::vector<double>& f) {
    return static_cast<long long>(std::count_if(f.begin(), f.end(), [](double t) { return t > 16.7; }));
  };
  std::printf("Payee chips in one flow: %d chips, %d lines at 860 points, %d passes, page 900 x 800 offscreen\n",
              count, lines->count(), passes);
  std::printf("%-52s %9s %9s %9s\n", "milliseconds", "median", "p95", "max");
  row("a frame while the page scrolls 40 points", windowed.frames);
  row("  every chip made at once", every.frames);
  std::printf("%-52s %9.2f   (target: at most 16.7)\n", "  p99 of those frames", percentile(windowed.frames, 0.99));
  std::printf("%-52s %9.2f\n", "  p99, every chip made at once", percentile(every.frames, 0.99));
  std::printf("%-52s %9lld of %zu\n", "  frames over 16.7 ms", over(windowed.frames), windowed.frames.size());
  row("the lines worked out again for a new width", relayouts);
  row("  the layout function alone over the chips' sizes", pure);
  std::printf("%-52s %9.1f   (target: under 300)\n", "building the chips and a first frame", windowed.built);
  std::printf("%-52s %9.1f\n", "  every chip made at once", every.built);
  return 0;
}
