// The schedule tab with many payments: every scheduled payment is a row (no paging), and the
// two cards total the next seven days over the whole schedule. With 2,000 payments this times one
// redraw after a change the user makes (pausing a payment from its menu): the store's change, the
// rows' list and the cards recomputed, the rows' bindings and the layout, and a frame drawn
// offscreen. Also prints the pieces: the seven-day totals alone, the rows' list alone, and the time
// to build the tab once.
//   bench_pay_schedule [PAYMENTS] [PASSES]   (build in Release)

#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/payments/PayScheduleState.h"
#include "app/shell/Toasts.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "platform/MainExecutor.h"
#include "ui/Fonts.h"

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
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

using namespace brisel;

namespace {

class NoToasts : public app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

class Inline : public platform::MainExecutor {
 public:
  void post(Job job) override { job(); }
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void row(const char* what, const std::vector<double>& millis) {
  std::printf("%-52s %9.2f %9.2f %9.2f\n", what, percentile(millis, 0.5), percentile(millis, 0.95),
              *std::max_element(millis.begin(), millis.end()));
}

double since(QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(2000, 100);
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : brisel::bench::sized(30, 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  ui::registerFonts();
  app::registerQmlTypes();

  NoToasts toasts;
  Inline main;
  app::LocalJSON files(std::nullopt, toasts, main);
  const auto now = platform::Date::fromUnix(1780300800);  // a Monday morning in Berlin
  app::PaymentsStore payments(files, app::CalendarData("Europe/Berlin", [now] { return now; }), nullptr);
  const auto& cal = payments.calendar();
  std::vector<core::ScheduledPayment> schedule;
  const char* tokens[] = {"USDC", "USDT", "USDC", "SOL", "ETH"};
  const core::PayRepeat repeats[] = {core::PayRepeat::monthly, core::PayRepeat::weekly,
                                     core::PayRepeat::once};
  for (int i = 0; i < count; ++i) {
    core::ScheduledPayment p;
    p.id = platform::Uuid::random();
    p.payee = "Payee " + std::to_string(i % 400);
    p.addr = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    p.amount = 5 + (i % 97) * 12.5;
    p.token = tokens[i % 5];
    p.note = i % 3 == 0 ? "" : "Invoice " + std::to_string(i);
    p.next = cal.day(i % 45 - 5).adding((i % 24) * 3600.0);
    p.repeats = repeats[i % 3];
    schedule.push_back(std::move(p));
  }
  payments.setSchedule(schedule);
  app::PayScheduleState state;
  state.setPayments(&payments);

  QQmlEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  QQmlComponent component(&engine);
  component.setData(QByteArray(R"(
import QtQuick
import Brisel
Column {
    property PaymentsStore payments
    property PayScheduleState schedule
    width: 900
    spacing: 26
    PayCards {
        bars: schedule.bars
        weekTotal: schedule.weekTotal
        leavesOut: schedule.leavesOut
        dueCount: schedule.dueCount
        dueText: schedule.dueText
    }
    Column {
        width: parent.width
        PaySectionTitle { title: "Scheduled" }
        Repeater {
            model: payments.upcomingList
            delegate: PayScheduleRow {
                required property var model
                required property int index
                first: index === 0
                payee: model.payee
                detail: schedule.detailText(model.note, model.repeats)
                amountText: schedule.amountText(model.amount, model.token)
                whenText: model.whenText
                paused: model.paused
                late: model.paused || model.whenText === "Due"
                payable: schedule.payable(model.addr, model.amount)
            }
        }
    }
}
)"),
                    QUrl::fromLocalFile("/bench/pay_schedule.qml"));
  if (!component.isReady()) {
    std::fprintf(stderr, "bench_pay_schedule: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  QQuickWindow window;
  window.resize(960, 900);
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QObject> object(component.createWithInitialProperties(
      {{"payments", QVariant::fromValue(&payments)}, {"schedule", QVariant::fromValue(&state)}}));
  auto* tab = qobject_cast<QQuickItem*>(object.get());
  if (!tab) {
    std::fprintf(stderr, "bench_pay_schedule: the tab did not load: %s\n",
                 qPrintable(component.errorString()));
    return 1;
  }
  tab->setParentItem(window.contentItem());
  QCoreApplication::processEvents();
  window.grabWindow();
  const double built = since(clock);

  std::vector<double> totals;
  std::vector<double> lists;
  std::vector<double> redraws;
  std::vector<double> stores;
  for (int i = 0; i < passes; ++i) {
    clock.restart();
    const auto days = payments.next7Days();
    const bool leaves = payments.next7LeavesOut();
    totals.push_back(since(clock));
    if (days.size() != 7 || (!leaves && count > 5)) return 1;

    clock.restart();
    const auto upcoming = payments.upcoming();
    lists.push_back(since(clock));
    if (upcoming.size() != static_cast<std::size_t>(count)) return 1;

    // Pausing one payment, as from its menu: everything the tab shows follows, then a frame.
    clock.restart();
    payments.togglePause(upcoming[static_cast<std::size_t>(i * 37 % count)].id);
    stores.push_back(since(clock));
    QCoreApplication::processEvents();
    window.grabWindow();
    redraws.push_back(since(clock));
  }

  std::printf("Schedule tab: %d payments, %d passes, window 960 x 900 offscreen\n", count, passes);
  std::printf("%-52s %9s %9s %9s\n", "milliseconds", "median", "p95", "max");
  row("one redraw after pausing a payment", redraws);
  row("  of which the store's change, its rows and the cards", stores);
  row("  the seven-day totals and the dollars-only test", totals);
  row("  the upcoming order", lists);
  std::printf("building the tab once: %.1f ms\n", built);
  return 0;
}
