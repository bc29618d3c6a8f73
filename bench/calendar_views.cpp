// The calendar's views worked out and drawn again: the month grid over 2,000 items (each item's day
// worked out once, then the 42 cells' chips) and one day of the week holding 200 timed items, whose
// lanes compare every pair. Prints, per view, the time of the state's work alone and of one whole
// render of the view offscreen after its items change (the state's work, the view's bindings, the
// layout and a grabbed frame), as median, 95th percentile and maximum over the passes, each view's
// 95th percentile beside the window's frame. The day is also measured with one of its items edited
// and while it scrolls, the changes a user makes most.
//   bench_calendar_views [PASSES]   (build in Release)

#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/calendar/CalItemValues.h"
#include "app/calendar/CalMonthState.h"
#include "app/calendar/CalWeekState.h"
#include "app/stores/CalItemListModel.h"
#include "ui/Fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

using brisel::core::CalItem;

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void row(const char* what, const std::vector<double>& millis) {
  std::printf("%-52s %9.2f %9.2f %9.2f\n", what, percentile(millis, 0.5), percentile(millis, 0.95),
              *std::max_element(millis.begin(), millis.end()));
}

// `count` items over the 42 days around `start`, a third of them all day.
std::vector<CalItem> spread(brisel::platform::Date start, int count, int days) {
  std::vector<CalItem> out;
  for (int i = 0; i < count; ++i) {
    CalItem item;
    item.id = i + 1;
    item.t = "Item " + std::to_string(i + 1);
    item.date = start.adding(86400.0 * (i % days) + 3600);
    if (i % 3 != 0) item.time = 480 + (i * 37) % 660;
    item.dur = 30 + (i * 13) % 90;
    item.event = i % 2 == 0;
    item.hex = 0x2563EB;
    out.push_back(item);
  }
  return out;
}

// The time to one frame of `window` after `change`.
double render(QQuickWindow& window, const std::function<void()>& change) {
  QElapsedTimer timer;
  timer.start();
  change();
  QCoreApplication::processEvents();
  const auto image = window.grabWindow();
  (void)image;
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(30, 1);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  brisel::ui::registerFonts();
  brisel::app::registerQmlTypes();

  const auto cal = brisel::app::CalendarData::current();
  const auto now = cal.now();
  const auto first = cal.startOfWeek(cal.startOfMonth(now));
  const auto monthItems = spread(first, 2000, 42);
  std::vector<CalItem> dayItems;
  for (int i = 0; i < 200; ++i) {
    CalItem item;
    item.id = i + 1;
    item.t = "Meeting " + std::to_string(i + 1);
    item.date = cal.startOfDay(now);
    item.time = 480 + (i * 7) % 700;
    item.dur = 30 + (i * 11) % 120;
    dayItems.push_back(item);
  }

  brisel::app::CalItemListModel monthList, weekList;
  std::printf("%-52s %9s %9s %9s\n", "milliseconds", "median", "p95", "max");

  // The states' work alone.
  {
    brisel::app::CalMonthState month;
    month.setItems(&monthList);
    month.setCursor(brisel::app::toQDateTime(now));
    monthList.setItems(monthItems);
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) {
      QElapsedTimer timer;
      timer.start();
      const auto cells = month.cells();
      times.push_back(timer.nsecsElapsed() / 1e6);
      if (cells.size() != 42) return 1;
    }
    row("month state: 42 cells over 2,000 items", times);
    brisel::app::CalWeekState week;
    week.setItems(&weekList);
    weekList.setItems(dayItems);
    times.clear();
    const auto day = brisel::app::toQDateTime(cal.startOfDay(now));
    for (int i = 0; i < passes; ++i) {
      QElapsedTimer timer;
      timer.start();
      const auto blocks = week.blocks(day, 146);
      times.push_back(timer.nsecsElapsed() / 1e6);
      if (blocks.size() != 200) return 1;
    }
    row("week state: one day's lanes of 200 timed items", times);
  }

  // The views, offscreen: one render after their items change.
  QQmlEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  engine.rootContext()->setContextProperty("monthList", &monthList);
  engine.rootContext()->setContextProperty("weekList", &weekList);
  engine.rootContext()->setContextProperty("today", brisel::app::toQDateTime(now));
  const struct {
    const char* name;
    QByteArray qml;
    brisel::app::CalItemListModel* list;
    const std::vector<CalItem>* items;
  } views[] = {
      {"month view: a render over 2,000 items",
       "import QtQuick\nimport Brisel\nCalMonthView { width: 1000; items: monthList; cursor: today }\n",
       &monthList, &monthItems},
      {"week view: a render of a day with 200 timed items",
       "import QtQuick\nimport Brisel\nCalWeekView { width: 1000; items: weekList; selected: today; days: "
       "[today] }\n",
       &weekList, &dayItems},
  };
  const auto measure = [&](const char* name, const QByteArray& qml, int height,
                           const std::function<void(QQuickItem&, int)>& change) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl("qrc:/bench/view.qml"));
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
      std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
      return false;
    }
    QQuickWindow window;
    window.resize(1000, height);
    item->setParentItem(window.contentItem());
    window.show();
    QCoreApplication::processEvents();
    (void)window.grabWindow();
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) times.push_back(render(window, [&] { change(*item, i); }));
    row(name, times);
    std::printf("%-52s %9.2f   (a frame's budget: 16.7)\n", "  p95 of those renders", percentile(times, 0.95));
    return true;
  };
  for (const auto& view : views) {
    auto shifted = *view.items;
    // Every item's title changes, so every chip and block is drawn anew.
    const bool measured = measure(view.name, view.qml, 900, [&](QQuickItem&, int i) {
      for (auto& it : shifted) it.t = "Item " + std::to_string(it.id) + (i % 2 ? "" : " again");
      view.list->setItems(shifted);
    });
    if (!measured) return 1;
  }
  // What a user does more often in the day: one item edited, and the day scrolled.
  {
    weekList.setItems(dayItems);
    auto edited = dayItems;
    const bool measured = measure("week view: one of its 200 items' title changed", views[1].qml, 900,
                                  [&](QQuickItem&, int i) {
                                    edited[57].t = "Meeting 58" + std::string(i % 2 ? "" : ", moved");
                                    weekList.setItems(edited);
                                  });
    if (!measured) return 1;
  }
  {
    weekList.setItems(dayItems);
    const QByteArray qml =
        "import QtQuick\nimport Brisel\nFlickable { width: 1000; height: 400; contentHeight: view.height\n"
        "  CalWeekView { id: view; width: 1000; items: weekList; selected: today; days: [today] } }\n";
    const bool measured = measure("week view: the day of 200 items scrolled", qml, 400, [&](QQuickItem& flick, int i) {
      const double range = std::max(1.0, flick.property("contentHeight").toDouble() - flick.height());
      flick.setProperty("contentY", std::fmod(i * 37.0, range));
    });
    if (!measured) return 1;
  }
  return 0;
}
