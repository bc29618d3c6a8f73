// The Payments page on its schedule tab with many payments: every scheduled payment is a row (no
// paging), and the two cards total the next seven days over the whole schedule. With 2,000 payments
// this times one redraw after a change the user makes (pausing a payment from its menu): the store's
// change, the rows' list and the cards recomputed, the rows' bindings and the layout, and a frame drawn
// offscreen. Also prints the pieces (the seven-day totals alone, the rows' list alone), the frames
// while the page scrolls through the whole schedule, and the time to build the page once, each beside
// the window's frame.
//   bench_pay_schedule [PAYMENTS] [PASSES]   (build in Release)

#include "Frames.h"
#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/AppRoot.h"
#include "app/host/QtMainExecutor.h"
#include "app/stores/PaymentsStore.h"
#include "cloud/client/CloudSettings.h"
#include "platform/UserDefaults.h"
#include "ui/Fonts.h"
#include "ui/fixtures/Doubles.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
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

  QTemporaryDir folder;
  app::QtMainExecutor main(application);
  const std::filesystem::path data = folder.path().toStdString();
  auto defaults = std::make_shared<platform::UserDefaults>(data / "defaults.json");
  cloud::CloudSettings cloudSettings(*defaults);
  const auto now = platform::Date::fromUnix(1780300800);  // a Monday morning in Berlin
  // The window's own root over fixtures: nothing but the schedule moves the page.
  auto parts = fixtures::rootParts(
      main, defaults, cloudSettings,
      [] {
        cloud::VeskAICloud::Options o;
        o.endpoints.apiHost = "127.0.0.1:1";
        return cloud::VeskAICloud(o);
      },
      std::make_shared<fixtures::SilentAgent>(), std::make_shared<fixtures::NeverLoadingWallets>(), data);
  parts.calendarData = app::CalendarData("Europe/Berlin", [now] { return now; });
  app::AppRoot root(std::move(parts));
  root.model()->setUser("Ada");
  auto& payments = *root.payments();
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

  // The Payments page itself on its schedule tab, in the page area of the window's default size.
  QQuickView view;
  view.engine()->addImportPath("qrc:/qt/qml");
  view.resize(1072, 822);
  QQmlComponent component(view.engine());
  component.setData("import QtQuick\nimport Brisel\nPaymentsPage { width: 1072; height: 822 }\n",
                    QUrl::fromLocalFile("/bench/pay_schedule.qml"));
  if (!component.isReady()) {
    std::fprintf(stderr, "bench_pay_schedule: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  view.show();
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"app", QVariant::fromValue(&root)}}));
  auto* page = qobject_cast<QQuickItem*>(object.get());
  if (!page) {
    std::fprintf(stderr, "bench_pay_schedule: the tab did not load: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  page->setParentItem(view.contentItem());
  QCoreApplication::processEvents();
  view.grabWindow();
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
    view.grabWindow();
    redraws.push_back(since(clock));
  }

  // Scrolling the page: each frame moves it by 40 points and is timed from the move to the swapped
  // frame, down to the end and back to the top.
  auto* flickable = qvariant_cast<QObject*>(page->property("flickable"));
  const auto frames = brisel::bench::scrollFrames(view, *flickable, brisel::bench::sized(600, 30));
  const auto over = std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.7; });

  std::printf("Schedule tab of the Payments page: %d payments, %d passes, page 1072 x 822 offscreen\n", count,
              passes);
  std::printf("%-52s %9s %9s %9s\n", "milliseconds", "median", "p95", "max");
  row("one redraw after pausing a payment", redraws);
  row("  of which the store's change, its rows and the cards", stores);
  row("  the seven-day totals and the dollars-only test", totals);
  row("  the upcoming order", lists);
  row("a frame while the page scrolls 40 points", frames);
  std::printf("%-52s %9.2f   (target: at most 16.7)\n", "  p99 of those frames", percentile(frames, 0.99));
  std::printf("%-52s %9lld of %zu\n", "  frames over 16.7 ms", static_cast<long long>(over), frames.size());
  std::printf("%-52s %9.1f   (target: under 300)\n", "building the page on its schedule tab once", built);
  return 0;
}
