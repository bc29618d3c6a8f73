// The transfer tab's payee chips: every saved payee is a chip in one wrapping flow, with no limit.
// With 2,000 payees this times one layout pass of the flow: the pure layout over the chips' sizes,
// and the flow item over 2,000 real chips (a logo and a name each), offscreen, which reads every
// chip's implicit size and places it. Also prints the time to build the 2,000 chips once.
//   bench_pay_flow [PAYEES] [PASSES]   (build in Release)

#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/kit/PayFlowLayout.h"
#include "ui/Fonts.h"
#include "ui/PayFlow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void row(const char* what, const std::vector<double>& micros) {
  std::printf("%-44s %10.1f %10.1f %10.1f\n", what, percentile(micros, 0.5), percentile(micros, 0.95),
              *std::max_element(micros.begin(), micros.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int payees = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(2000, 100);
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : brisel::bench::sized(50, 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();

  QQmlEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  QQmlComponent component(&engine);
  component.setData(QByteArray(R"(
import QtQuick
import Brisel
PayFlow {
    property int count: 0
    width: 860
    spacing: 6
    lineSpacing: 6
    Repeater {
        model: parent.count
        delegate: PayChip {
            id: chip
            required property int index
            text: ["Landlord ", "Ana Lopez ", "Studio rent ", "Mom ", "Payroll, Berlin office "][index % 5] + index
            on: index === 7
            PayLogo { name: chip.text; size: 16; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
)"),
                    QUrl::fromLocalFile("/bench/pay_flow.qml"));
  if (!component.isReady()) {
    std::fprintf(stderr, "bench_pay_flow: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  QQuickWindow window;
  window.resize(900, 800);
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QObject> object(component.createWithInitialProperties({{"count", payees}}));
  auto* flow = qobject_cast<brisel::ui::PayFlow*>(object.get());
  if (!flow) {
    std::fprintf(stderr, "bench_pay_flow: the flow did not load: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  flow->setParentItem(window.contentItem());
  QCoreApplication::processEvents();
  const double built = static_cast<double>(clock.nsecsElapsed()) / 1e6;

  // The chips' own sizes, for the pure layout.
  std::vector<brisel::app::PayFlowLayout::Size> sizes;
  for (QQuickItem* child : flow->childItems())
    if (!child->inherits("QQuickRepeater"))
      sizes.push_back({child->implicitWidth(), child->implicitHeight()});

  std::vector<double> pure;
  std::vector<double> item;
  std::vector<double> again;
  for (int i = 0; i < passes; ++i) {
    clock.restart();
    const auto placed = brisel::app::PayFlowLayout::layout(sizes, 860.0 - (i % 2) * 40, 6, 6);
    pure.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3);
    if (placed.positions.size() != sizes.size()) return 1;
    // A new width each pass, as a resize of the page brings.
    flow->setWidth(860 - (i % 2) * 40);
    clock.restart();
    flow->layoutNow();
    item.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3);
    // The same width again: every chip stays where it is.
    clock.restart();
    flow->layoutNow();
    again.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3);
  }

  std::printf("Payee chips in one flow: %zu chips, %d passes, %.0f rows at 860 points\n", sizes.size(),
              passes, std::ceil(flow->implicitHeight() / 34.0));
  std::printf("%-44s %10s %10s %10s\n", "one layout pass (microseconds)", "median", "p95", "max");
  row("layout function over the chip sizes", pure);
  row("flow item over the real chips, new width", item);
  row("flow item over the real chips, same width", again);
  std::printf("building the %d chips once: %.1f ms\n", payees, built);
  return 0;
}
